// The script classes DisplayObjectContainer, Sprite, Stage, Quad and Image of starling.display.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/classes.h"
#include "display/container.h"
#include "display/error_messages.h"
#include "display/quad.h"
#include "script/args.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace display {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

namespace {

// The display object an argument holds, shared, or null for any other value.
as3::Ref<DisplayObject> display_arg(Args args, std::size_t i) {
  const Value& v = as3::arg(args, i);
  if (!v.object_as<DisplayObject>()) return nullptr;
  return std::static_pointer_cast<DisplayObject>(v.as_object());
}

[[noreturn]] void throw_invalid_index() {
  as3::raise<ErrorKind::InvalidChildIndex>();
}

// numChildren.
double num_children(Container& c) {
  return static_cast<double>(c.num_children());
}

// mChildren: a new Vector of the children (element default null).
Value children_vector(Container& c) {
  std::vector<Value> elements;
  elements.reserve(c.num_children());
  for (const as3::Ref<DisplayObject>& child : c.children())
    elements.push_back(Value::object(child));
  return Value::object(as3::make_vector(std::move(elements)));
}

// addChild(child): appends (or moves to the top); returns the child.
Value add_child(Vm&, Container& c, Args args) {
  as3::Ref<DisplayObject> child = display_arg(args, 0);
  if (!child) as3::raise<ErrorKind::AddChildOfNull>();
  c.add_child_at(child, static_cast<int64_t>(c.num_children()));
  return Value::object(std::move(child));
}

// addChildAt(child, index = 0); returns the child.
Value add_child_at(Vm&, Container& c, Args args) {
  as3::Ref<DisplayObject> child = display_arg(args, 0);
  if (!child) as3::raise<ErrorKind::AddChildAtOfNull>();
  c.add_child_at(child, as3::saturating_arg<int64_t>(args, 1, 0));
  return Value::object(std::move(child));
}

// removeChild(child, dispose = false); returns the child, null when it is no display object.
Value remove_child(Vm&, Container& c, Args args) {
  as3::Ref<DisplayObject> child = display_arg(args, 0);
  if (!child) return Value::null();
  c.remove_child(child.get(), as3::bool_arg(args, 1, false));
  return Value::object(std::move(child));
}

// removeChildAt(index = 0, dispose = false); returns the removed child.
Value remove_child_at(Vm&, Container& c, Args args) {
  uint32_t index = as3::saturating_arg<uint32_t>(args, 0, 0);
  if (index >= c.num_children()) throw_invalid_index();
  as3::Ref<DisplayObject> child = c.children()[index];
  c.remove_child_at(index, as3::bool_arg(args, 1, false));
  return Value::object(std::move(child));
}

// removeChildren(begin = 0, end = last, dispose = false): the children from begin through end.
void remove_children(Vm&, Container& c, Args args) {
  int64_t n = static_cast<int64_t>(c.num_children());
  int64_t begin = as3::saturating_arg<int64_t>(args, 0, 0);
  int64_t end = as3::is_absent(args, 1) ? -1 : as3::saturating_arg<int64_t>(args, 1, 0);
  if (end < 0 || end >= n) end = n - 1;
  if (end < begin) return;
  bool dispose = as3::bool_arg(args, 2, false);
  if (begin < 0 || begin >= n) return;
  for (int64_t i = begin; i <= end; ++i)
    c.remove_child_at(static_cast<uint32_t>(begin), dispose);
}

// removeAllChildren(): every child removed and disposed.
void remove_all_children(Vm&, Container& c, Args) {
  c.dispose_children();
}

// removeAndDispose(): the receiver out of its parent, disposed.
void remove_and_dispose(Vm&, Container& c, Args) {
  c.remove_and_dispose();
}

// getChildAt(index = 0): negative counts from the end.
Value get_child_at(Vm&, Container& c, Args args) {
  int64_t n = static_cast<int64_t>(c.num_children());
  int64_t index = as3::saturating_arg<int64_t>(args, 0, 0);
  if (index < 0) index += n;
  if (index < 0 || index >= n) throw_invalid_index();
  return Value::object(c.children()[static_cast<std::size_t>(index)]);
}

// getChildByName(name): the first child of that name, or null.
Value get_child_by_name(Vm&, Container& c, Args args) {
  const Value& v = as3::arg(args, 0);
  std::string name = as3::string_or_empty(v);
  return Value::object(c.get_child_by_name(name));
}

// getChildIndex(child): its index, or -1.
double get_child_index(Vm&, Container& c, Args args) {
  return c.get_child_index(as3::arg(args, 0).object_as<DisplayObject>());
}

// setChildIndex(child, index = 0): moves an own child.
void set_child_index(Vm&, Container& c, Args args) {
  DisplayObject* child = as3::arg(args, 0).object_as<DisplayObject>();
  if (child) c.set_child_index(child, as3::saturating_arg<int64_t>(args, 1, 0));
}

// contains(child): the child is the receiver or one of its descendants.
bool contains(Vm&, Container& c, Args args) {
  return c.contains(as3::arg(args, 0).object_as<DisplayObject>());
}

// setTouchable(value = false): here and in every descendant container.
void set_touchable(Vm&, Container& c, Args args) {
  c.set_touchable(as3::bool_arg(args, 0, false));
}

// dispose(): the receiver's own native dispose.
void dispose(Vm&, Container& c, Args) {
  c.dispose();
}

// new Quad(width = 0, height = 0, color = 0xffffff): sizes stored as given, colour clamped.
void construct_quad(Vm&, Quad& q, Args args) {
  q.width = as3::number_arg(args, 0, 0.0);
  q.height = as3::number_arg(args, 1, 0.0);
  uint32_t color = as3::saturating_arg<uint32_t>(args, 2, 0xffffffu);
  q.set_color(static_cast<int32_t>(color));
}

}  // namespace

void register_containers(Vm& vm) {
  std::string package(as3::package::starling_display);

  as3::NativeClass& container = vm.add_class(container_native_class, package, "DisplayObjectContainer",
                                             &display_object_native_class, bind::creates<Container>());
  bind::getter<Container>(container, "numChildren", num_children);
  bind::getter<Container>(container, "mChildren", children_vector);
  bind::method<Container>(container, "addChild", 1, add_child);
  bind::method<Container>(container, "addChildAt", 2, add_child_at);
  bind::method<Container>(container, "removeChild", 2, remove_child);
  bind::method<Container>(container, "removeChildAt", 2, remove_child_at);
  bind::method<Container>(container, "removeChildren", 3, remove_children);
  bind::method<Container>(container, "removeAllChildren", 0, remove_all_children);
  bind::method<Container>(container, "removeAndDispose", 0, remove_and_dispose);
  bind::method<Container>(container, "getChildAt", 1, get_child_at);
  bind::method<Container>(container, "getChildByName", 1, get_child_by_name);
  bind::method<Container>(container, "getChildIndex", 1, get_child_index);
  bind::method<Container>(container, "setChildIndex", 2, set_child_index);
  bind::method<Container>(container, "contains", 1, contains);
  bind::method<Container>(container, "setTouchable", 1, set_touchable);
  bind::method<Container>(container, "dispose", 0, dispose);

  vm.add_class(sprite_native_class, package, "Sprite", &container_native_class, bind::creates<Sprite>());

  as3::NativeClass& stage = vm.add_class(stage_native_class, package, "Stage", &container_native_class, {});
  bind::field<Stage>(stage, "stageWidth", &Stage::stage_width);
  bind::field<Stage>(stage, "stageHeight", &Stage::stage_height);
  bind::prop<Stage>(
      stage, "color", [](Stage&) { return 0.0; }, [](Stage&, const Value&) {});

  as3::NativeClass& quad =
      vm.add_class(quad_native_class, package, "Quad", &display_object_native_class,
                   [](Vm&) -> as3::Ref<as3::Object> { return make_quad(0, 0, 0xffffff); });
  quad.construct_hook = [](Vm& v, const Value& self, Args args) -> Value {
    construct_quad(v, *bind::receiver<Quad>(self), args);
    return Value();
  };
  bind::prop<Quad>(
      quad, "color", [](Quad& q) { return q.color(); },
      [](Quad& q, const Value& v) { q.set_color(static_cast<int32_t>(as3::to_uint32(v))); });

  as3::NativeClass& image = vm.add_class(image_native_class, package, "Image", &quad_native_class, {});
  bind::prop<Image>(
      image, "smoothing", [](Image&) { return "bilinear"; }, [](Image&, const Value&) {});
}

}  // namespace display
