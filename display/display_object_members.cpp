// The script class starling.display.DisplayObject: its members over DisplayObject.
#include <memory>
#include <string>

#include "display/classes.h"
#include "display/container.h"
#include "display/display_object.h"
#include "natives/geom.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace display {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;
using natives::MatrixObject;
using natives::PointObject;
using natives::RectangleObject;

namespace {

// The display object an argument holds, or null for any other value.
DisplayObject* display_arg(Args args, std::size_t i) {
  return as3::arg(args, i).object_as<DisplayObject>();
}

// A Number property: the getter reads the field, the setter passes to_number of the value on.
void define_number(as3::NativeClass& cls, std::string_view name, double (DisplayObject::*get)() const,
                   void (DisplayObject::*set)(double)) {
  bind::prop<DisplayObject>(
      cls, name, [get](DisplayObject& o) { return (o.*get)(); },
      [set](DisplayObject& o, const Value& v) { (o.*set)(as3::to_number(v)); });
}

// Getter of name and mName: null for the empty name.
Value get_name(DisplayObject& o) {
  return o.name.empty() ? Value::null() : as3::make_string_value(o.name);
}
// Setter of name and mName: undefined and null store the empty name.
void set_name(DisplayObject& o, const Value& v) {
  o.name = as3::string_or_empty(v);
}

// scale: scale_x, and both scales on a write.
void set_scale(DisplayObject& o, const Value& v) {
  double s = as3::to_number(v);
  o.set_scale_x(s);
  o.set_scale_y(s);
}

// width and height: the bounds in the parent's space.
double get_width(DisplayObject& o) {
  return o.get_bounds(o.parent()).width;
}
double get_height(DisplayObject& o) {
  return o.get_bounds(o.parent()).height;
}

// The ancestor-or-self whose parent is the stage; null off the stage and for the stage itself.
Value get_root(DisplayObject& o) {
  for (DisplayObject* current = &o; current->parent(); current = current->parent()) {
    if (dynamic_cast<Stage*>(current->parent())) return as3::object_or_null(current);
  }
  return Value::null();
}

// Non-zero alpha and scales and visible (NaN counts as non-zero).
bool has_visible_area(DisplayObject& o) {
  return o.alpha() != 0.0 && o.visible && o.scale_x() != 0.0 && o.scale_y() != 0.0;
}

// A new Matrix holding the cached transformation.
Value get_transformation(DisplayObject& o) {
  return Value::object(as3::make_ref<MatrixObject>(o.transformation_matrix()));
}
// Takes a flash.geom.Matrix and decomposes it; any other value is the receiver TypeError.
void set_transformation(DisplayObject& o, const Value& v) {
  o.set_transformation_matrix(bind::receiver<MatrixObject>(v)->matrix);
}

// A new Rectangle with the bounds in the parent's space.
Value get_bounds_rect(DisplayObject& o) {
  return Value::object(as3::make_ref<RectangleObject>(o.get_bounds(o.parent())));
}

// getBounds(target, result): the bounds in target's space, into result when it is a Rectangle.
Value get_bounds_in(Vm&, DisplayObject& o, Args args) {
  gfx::Rect r = o.get_bounds(display_arg(args, 0));
  if (args.size() >= 2) {
    if (auto* out = args[1].object_as<RectangleObject>()) {
      out->rect = r;
      return args[1];
    }
  }
  return Value::object(as3::make_ref<RectangleObject>(r));
}

// getTransformationMatrix(target, result): into result when it is a Matrix.
Value get_transformation_to(Vm&, DisplayObject& o, Args args) {
  gfx::Matrix m = o.get_transformation_matrix(display_arg(args, 0));
  if (args.size() >= 2) {
    if (auto* out = args[1].object_as<MatrixObject>()) {
      out->matrix = m;
      return args[1];
    }
  }
  return Value::object(as3::make_ref<MatrixObject>(m));
}

// The converted point, into the Point argument 1 when there is one.
Value point_result(Args args, std::pair<double, double> p) {
  if (args.size() >= 2) {
    if (auto* out = args[1].object_as<PointObject>()) {
      out->x = p.first;
      out->y = p.second;
      return args[1];
    }
  }
  return Value::object(as3::make_ref<PointObject>(p.first, p.second));
}

// globalToLocal(point, result).
Value global_to_local(Vm&, DisplayObject& o, Args args) {
  PointObject* p = bind::argument<PointObject>(args, 0);
  return point_result(args, o.global_to_local(p->x, p->y));
}

// localToGlobal(point, result).
Value local_to_global(Vm&, DisplayObject& o, Args args) {
  PointObject* p = bind::argument<PointObject>(args, 0);
  return point_result(args, o.local_to_global(p->x, p->y));
}

// hitTest(point, forTouch): the object hit, or null.
Value hit_test(Vm&, DisplayObject& o, Args args) {
  PointObject* p = bind::argument<PointObject>(args, 0);
  return as3::object_or_null(o.hit_test(as3::bool_arg(args, 1, false), p->x, p->y));
}

// removeFromParent(dispose).
void remove_from_parent(Vm&, DisplayObject& o, Args args) {
  o.remove_from_parent(as3::bool_arg(args, 0, false));
}

// dispose(): the native dispose, never a script override (super.dispose() lands here).
void dispose(Vm&, DisplayObject& o, Args) {
  o.dispose();
}

// sHelperRect: one Rectangle for the whole process, made on the first read.
Value helper_rect(Vm&) {
  static const as3::Ref<RectangleObject> rect = as3::make_ref<RectangleObject>();
  return Value::object(rect);
}

}  // namespace

void register_display_object(Vm& vm) {
  as3::NativeClass& cls =
      vm.add_class(display_object_native_class, std::string(as3::package::starling_display), "DisplayObject",
                   &as3::event_dispatcher_native_class, {});
  using D = DisplayObject;
  define_number(cls, "x", &D::x, &D::set_x);
  define_number(cls, "y", &D::y, &D::set_y);
  define_number(cls, "pivotX", &D::pivot_x, &D::set_pivot_x);
  define_number(cls, "pivotY", &D::pivot_y, &D::set_pivot_y);
  define_number(cls, "scaleX", &D::scale_x, &D::set_scale_x);
  define_number(cls, "scaleY", &D::scale_y, &D::set_scale_y);
  define_number(cls, "skewX", &D::skew_x, &D::set_skew_x);
  define_number(cls, "skewY", &D::skew_y, &D::set_skew_y);
  define_number(cls, "rotation", &D::rotation, &D::set_rotation);
  define_number(cls, "alpha", &D::alpha, &D::set_alpha);
  define_number(cls, "mX", &D::x, &D::store_x);
  define_number(cls, "mY", &D::y, &D::store_y);
  define_number(cls, "mPivotX", &D::pivot_x, &D::store_pivot_x);
  define_number(cls, "mPivotY", &D::pivot_y, &D::store_pivot_y);
  define_number(cls, "mScaleX", &D::scale_x, &D::store_scale_x);
  define_number(cls, "mScaleY", &D::scale_y, &D::store_scale_y);
  define_number(cls, "mAlpha", &D::alpha, &D::store_alpha);
  bind::prop<D>(cls, "scale", &D::scale_x, set_scale);
  bind::prop<D>(cls, "width", get_width, [](D& o, const Value& v) { o.set_width(as3::to_number(v)); });
  bind::prop<D>(cls, "height", get_height, [](D& o, const Value& v) { o.set_height(as3::to_number(v)); });
  bind::field<D>(cls, "visible", &D::visible);
  bind::field<D>(cls, "mVisible", &D::visible);
  bind::field<D>(cls, "touchable", &D::touchable);
  bind::field<D>(cls, "mTouchable", &D::touchable);
  bind::prop<D>(cls, "name", get_name, set_name);
  bind::prop<D>(cls, "mName", get_name, set_name);
  bind::prop<D>(
      cls, "mNumId", [](D& o) { return o.num_id; },
      [](D& o, const Value& v) { o.num_id = as3::to_int32(v); });
  bind::prop<D>(cls, "mOrientationChanged", &D::orientation_changed,
                [](D& o, const Value& v) { o.set_orientation_changed(as3::to_boolean(v)); });
  auto get_parent = [](D& o) { return as3::object_or_null(o.parent()); };
  bind::getter<D>(cls, "parent", get_parent);
  bind::getter<D>(cls, "mParent", get_parent);
  bind::getter<D>(cls, "stage", [](D& o) { return as3::object_or_null(o.stage()); });
  bind::getter<D>(cls, "base", [](D& o) { return as3::object_or_null(o.base()); });
  bind::getter<D>(cls, "root", get_root);
  bind::getter<D>(cls, "hasVisibleArea", has_visible_area);
  bind::prop<D>(
      cls, "useHandCursor", [](D&) { return false; }, [](D&, const Value&) {});
  bind::prop<D>(cls, "transformationMatrix", get_transformation, set_transformation);
  bind::getter<D>(cls, "bounds", get_bounds_rect);
  bind::method<D>(cls, "getBounds", 2, get_bounds_in);
  bind::method<D>(cls, "getTransformationMatrix", 2, get_transformation_to);
  bind::method<D>(cls, "globalToLocal", 2, global_to_local);
  bind::method<D>(cls, "localToGlobal", 2, local_to_global);
  bind::method<D>(cls, "hitTest", 2, hit_test);
  bind::method<D>(cls, "removeFromParent", 1, remove_from_parent);
  bind::method<D>(cls, "dispose", 0, dispose);
  bind::static_getter(cls, "sHelperRect", helper_rect);
}

}  // namespace display
