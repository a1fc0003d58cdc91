// The script members of starling.display and flash.geom called through their registered native
// functions: conversions, results, error messages and the class descriptors.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/classes.h"
#include "display/container.h"
#include "display/quad.h"
#include "natives/classes.h"
#include "natives/geom.h"
#include "script/array.h"
#include "script/class_object.h"
#include "script/error.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/support/script_fixture.h"

namespace {

using namespace display;
using as3::Value;
using natives::MatrixObject;
using natives::PointObject;
using natives::RectangleObject;
using script_test::num;
using script_test::str;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

as3::Vm& vm() {
  // One virtual machine serves the whole test binary. It is built on first use with empty bytecode
  // and the geom, display-object and container natives registered, and it is never deleted.
  static as3::Vm* machine = [] {
    auto* m = new as3::Vm(as3::AbcFile{});
    natives::register_geom(*m);
    register_display_object(*m);
    register_containers(*m);
    return m;
  }();
  return *machine;
}

const as3::NativeMember& member(const as3::NativeClass& cls, const std::string& name) {
  // vm() runs first so the natives are registered before the class's member table is searched. An
  // unknown name throws std::logic_error.
  vm();
  const as3::NativeMember* m = cls.find_member(name);
  if (!m) throw std::logic_error("no member " + name);
  return *m;
}
Value call(const as3::NativeClass& cls, const std::string& name, const Value& self,
           std::vector<Value> args = {}) {
  // Invokes the registered native method function with self as the receiver. Any receiver checks
  // come from that function.
  return member(cls, name).method(vm(), self, args);
}
Value get(const as3::NativeClass& cls, const std::string& name, const Value& self) {
  return member(cls, name).getter(vm(), self, {});
}
void set(const as3::NativeClass& cls, const std::string& name, const Value& self, const Value& v) {
  // A setter is always handed exactly one argument, as a span over v.
  member(cls, name).setter(vm(), self, std::span<const Value>(&v, 1));
}
Value get_static(const as3::NativeClass& cls, const std::string& name) {
  vm();
  return cls.find_static_member(name)->getter(vm(), Value(), {});
}
// new <class>(args) through the virtual machine.
Value construct(const as3::NativeClass& cls, std::vector<Value> args = {}) {
  vm();
  // Construction goes through the machine with the class object. Classes without a factory then
  // fail as they would from script.
  return vm().construct(Value::object(cls.class_object), args);
}

// Short aliases for the two classes whose members are called most often.
const as3::NativeClass& DO = display_object_native_class;
const as3::NativeClass& CONTAINER = container_native_class;

Value new_sprite(const std::string& name = {}) {
  auto s = as3::make_ref<Sprite>();
  s->name = name;
  return Value::object(s);
}
Value new_quad(const std::string& name = {}) {
  auto q = make_quad(10, 10, 0xffffff);
  q->name = name;
  return Value::object(q);
}
Value new_point(double x, double y) {
  return Value::object(as3::make_ref<PointObject>(x, y));
}
template <class T>
T& as(const Value& v) {
  return *v.object_as<T>();
}
std::string names(const Value& container) {
  std::string out;
  for (const auto& c : as<Container>(container).children())
    out += (out.empty() ? "" : " ") + c->name;
  return out;
}
// A sprite holding children named by the letters of the text.
Value filled(const std::string& letters) {
  Value s = new_sprite();
  // Each child is added through the script addChild member, the same path the container tests
  // exercise.
  for (char c : letters)
    call(CONTAINER, "addChild", s, {new_quad(std::string(1, c))});
  return s;
}

TEST(Descriptors, PackagesNamesAndBases) {
  vm();
  struct Case {
    const as3::NativeClass* cls;
    const char* name;
    const as3::NativeClass* base;
    bool constructible;
  };
  const Case cases[] = {
      {&display_object_native_class, "DisplayObject", &as3::event_dispatcher_native_class, false},
      {&sprite_native_class, "Sprite", &container_native_class, true},
      {&container_native_class, "DisplayObjectContainer", &display_object_native_class, true},
      {&stage_native_class, "Stage", &container_native_class, false},
      {&quad_native_class, "Quad", &display_object_native_class, true},
      {&image_native_class, "Image", &quad_native_class, false},
  };
  // Each descriptor is checked for its package, name and base, for whether it has a factory, for
  // its class object, and for not being dynamic.
  for (const Case& c : cases) {
    EXPECT_EQ(c.cls->package, "starling.display");
    EXPECT_EQ(c.cls->name, c.name);
    EXPECT_EQ(c.cls->base, c.base) << c.name;
    EXPECT_EQ(static_cast<bool>(c.cls->factory), c.constructible) << c.name;
    EXPECT_TRUE(c.cls->class_object) << c.name;
    EXPECT_FALSE(c.cls->dynamic);
  }
  // Stage and Image have no factory, so constructing either one raises a TypeError that names the
  // full class.
  EXPECT_EQ(error_of([] { construct(stage_native_class); }),
            "TypeError: starling.display.Stage cannot be instantiated");
  EXPECT_EQ(error_of([] { construct(image_native_class); }),
            "TypeError: starling.display.Image cannot be instantiated");
  // Each object answers its own class, containers included.
  EXPECT_EQ(make_stage(1, 1)->native_class(), &stage_native_class);
  EXPECT_EQ(as3::make_ref<Sprite>()->native_class(), &sprite_native_class);
  EXPECT_EQ(as3::make_ref<Container>()->native_class(), &container_native_class);
}

TEST(Receivers, WrongReceiverNamesItsClass) {
  // A wrong receiver is reported by its class name. null is reported as "null", and a geom object
  // by its flash.geom name.
  EXPECT_EQ(error_of([] { call(CONTAINER, "addChild", new_quad(), {new_quad()}); }),
            "TypeError: receiver is starling.display.Quad");
  EXPECT_EQ(error_of([] { get(stage_native_class, "stageWidth", new_quad()); }),
            "TypeError: receiver is starling.display.Quad");
  EXPECT_EQ(error_of([] { get(DO, "x", Value::null()); }), "TypeError: receiver is null");
  EXPECT_EQ(error_of([] { get(DO, "x", new_point(1, 2)); }), "TypeError: receiver is flash.geom.Point");
}

// ---- DisplayObject ----

TEST(DisplayObjectMembers, NumberPropertiesConvertAndClamp) {
  struct Case {
    const char* write;
    Value value;
    const char* read;
    double want;
  };
  // Writes convert by script number rules: "12.5" parses, null becomes 0, and undefined becomes
  // NaN. mNumId truncates and wraps at 2^32: 3.9 gives 3, −1.5 gives −1, and 4294967297 gives 1.
  // mAlpha is the raw field, so it skips alpha's clamp.
  const Case cases[] = {
      {"alpha", num(2), "alpha", 1},
      {"alpha", num(-1), "alpha", 0},
      {"mAlpha", num(2), "mAlpha", 2},
      {"rotation", num(7), "rotation", 0.7168146928204138},
      {"x", str("12.5"), "x", 12.5},
      {"scale", num(3), "scaleY", 3},
      {"mNumId", num(3.9), "mNumId", 3},
      {"mNumId", num(-1.5), "mNumId", -1},
      {"mNumId", num(4294967297.0), "mNumId", 1},
      {"pivotY", Value::null(), "pivotY", 0},
  };
  for (const Case& c : cases) {
    Value q = new_quad();
    set(DO, c.write, q, c.value);
    EXPECT_EQ(to_number(get(DO, c.read, q)), c.want) << c.write;
  }
  Value q = new_quad();
  set(DO, "y", q, Value());
  EXPECT_TRUE(std::isnan(to_number(get(DO, "y", q))));
  set(DO, "scaleY", q, num(5));
  EXPECT_EQ(to_number(get(DO, "scale", q)), 1);
}

TEST(DisplayObjectMembers, RawStoresDoNotMoveUntilFlagged) {
  Value q = new_quad();
  set(DO, "x", q, num(5));
  EXPECT_EQ(as<MatrixObject>(get(DO, "transformationMatrix", q)).matrix.tx, 5);
  set(DO, "mX", q, num(9));
  EXPECT_EQ(as<MatrixObject>(get(DO, "transformationMatrix", q)).matrix.tx, 5);
  EXPECT_FALSE(get(DO, "mOrientationChanged", q).as_boolean());
  set(DO, "mOrientationChanged", q, num(1));
  EXPECT_EQ(as<MatrixObject>(get(DO, "transformationMatrix", q)).matrix.tx, 9);
}

TEST(DisplayObjectMembers, NameAndFlags) {
  Value q = new_quad();
  EXPECT_TRUE(get(DO, "name", q).is_null());
  // An empty string, null and undefined in mName all read back through name as null. A number
  // written through name is stored as its string, "5".
  for (const Value& v : {str(""), Value::null(), Value()}) {
    set(DO, "name", q, str("x"));
    set(DO, "mName", q, v);
    EXPECT_TRUE(get(DO, "name", q).is_null());
  }
  set(DO, "name", q, num(5));
  EXPECT_EQ(get(DO, "mName", q).as_string(), "5");

  set(DO, "useHandCursor", q, Value::boolean(true));
  // useHandCursor reads false even right after true was written.
  EXPECT_FALSE(get(DO, "useHandCursor", q).as_boolean());
  set(DO, "mVisible", q, num(0));
  EXPECT_FALSE(get(DO, "visible", q).as_boolean());
  EXPECT_FALSE(get(DO, "hasVisibleArea", q).as_boolean());
  set(DO, "visible", q, str("yes"));
  EXPECT_TRUE(get(DO, "hasVisibleArea", q).as_boolean());
  set(DO, "scaleX", q, num(kNaN));
  EXPECT_TRUE(get(DO, "hasVisibleArea", q).as_boolean());
  set(DO, "touchable", q, Value::boolean(false));
  EXPECT_FALSE(get(DO, "mTouchable", q).as_boolean());
}

TEST(DisplayObjectMembers, ParentStageBaseAndRoot) {
  auto stage = make_stage(100, 100);
  Value stage_value = Value::object(stage);
  Value top = new_sprite();
  Value child = new_quad();
  call(CONTAINER, "addChild", stage_value, {top});
  call(CONTAINER, "addChild", top, {child});
  // root is the ancestor directly below the stage: top for both top and its child. The stage
  // itself and a loose quad have a null root.
  EXPECT_EQ(get(DO, "root", top).object_ptr(), top.object_ptr());
  EXPECT_EQ(get(DO, "root", child).object_ptr(), top.object_ptr());
  EXPECT_TRUE(get(DO, "root", stage_value).is_null());
  EXPECT_EQ(get(DO, "stage", stage_value).object_ptr(), stage.get());
  EXPECT_EQ(get(DO, "stage", child).object_ptr(), stage.get());
  EXPECT_EQ(get(DO, "mParent", child).object_ptr(), top.object_ptr());
  EXPECT_TRUE(get(DO, "parent", stage_value).is_null());
  Value loose = new_quad();
  EXPECT_TRUE(get(DO, "root", loose).is_null());
  EXPECT_TRUE(get(DO, "stage", loose).is_null());
  // A loose object has no stage, and its base is itself.
  EXPECT_EQ(get(DO, "base", loose).object_ptr(), loose.object_ptr());
}

TEST(DisplayObjectMembers, GeometryResultsAndTargets) {
  Value parent = new_sprite();
  Value q = new_quad();
  call(CONTAINER, "addChild", parent, {q});
  set(DO, "x", q, num(3));
  set(DO, "scaleX", q, num(2));
  // width reads the size in the parent: 10 × scaleX 2 = 20. Setting height 40 on a 10-high quad
  // gives scaleY 4.
  EXPECT_EQ(to_number(get(DO, "width", q)), 20);
  set(DO, "height", q, num(40));
  EXPECT_EQ(to_number(get(DO, "scaleY", q)), 4);

  Value b1 = get(DO, "bounds", q);
  Value b2 = get(DO, "bounds", q);
  // Each read of bounds builds a new Rectangle.
  EXPECT_NE(b1.object_ptr(), b2.object_ptr());
  EXPECT_EQ(as<RectangleObject>(b1).rect.x, 3);

  Value r = construct(natives::rectangle_native_class);
  // getBounds fills and returns a Rectangle passed as the second argument. A second argument that
  // is not a Rectangle is ignored, and a new one is made.
  EXPECT_EQ(call(DO, "getBounds", q, {parent, r}).object_ptr(), r.object_ptr());
  EXPECT_EQ(as<RectangleObject>(r).rect.width, 20);
  Value own = call(DO, "getBounds", q, {q, str("no rectangle")});
  EXPECT_NE(own.object_ptr(), r.object_ptr());
  EXPECT_EQ(as<RectangleObject>(own).rect.width, 10);
  // A target that is no display object counts as none.
  set(DO, "x", parent, num(100));
  // With no display-object target, the bounds go up to the top and include parent's x of 100: 100
  // + 3 = 103.
  EXPECT_EQ(as<RectangleObject>(call(DO, "getBounds", q, {str("stage")})).rect.x, 103);

  Value m = construct(natives::matrix_native_class);
  // The passed Matrix is filled and returned. a is q's scaleX of 2.
  EXPECT_EQ(call(DO, "getTransformationMatrix", q, {parent, m}).object_ptr(), m.object_ptr());
  EXPECT_EQ(as<MatrixObject>(m).matrix.a, 2);

  Value p = new_point(1, 1);
  Value out = new_point(0, 0);
  // (1, 1) through q's matrix gives x = 2·1 + 3 = 5. The result is written into out, which is
  // returned.
  EXPECT_EQ(call(DO, "localToGlobal", q, {p, out}).object_ptr(), out.object_ptr());
  EXPECT_EQ(as<PointObject>(out).x, 5);  // the topmost ancestor's own matrix is left out
  // Without an output point, a new Point is returned, and mapping it back gives (1, 1).
  Value back = call(DO, "globalToLocal", q, {out});
  EXPECT_DOUBLE_EQ(as<PointObject>(back).x, 1);
  EXPECT_DOUBLE_EQ(as<PointObject>(back).y, 1);

  set(DO, "transformationMatrix", q,
      Value::object(as3::make_ref<MatrixObject>(gfx::Matrix{1, 0, 0, 1, 7, 8})));
  // Setting transformationMatrix decomposes it into the fields, so y reads the matrix's ty of 8.
  EXPECT_EQ(to_number(get(DO, "y", q)), 8);
  EXPECT_EQ(error_of([&] { set(DO, "transformationMatrix", q, Value::null()); }),
            "TypeError: receiver is null");
  // A value that is not a Matrix fails with the receiver wording. Neither failed set changes y.
  EXPECT_EQ(error_of([&] { set(DO, "transformationMatrix", q, r); }),
            "TypeError: receiver is flash.geom.Rectangle");
  EXPECT_EQ(to_number(get(DO, "y", q)), 8);
}

TEST(DisplayObjectMembers, HitTestArguments) {
  Value q = new_quad();
  set(DO, "touchable", q, Value::boolean(false));
  // The second argument defaults to false, so an untouchable quad is still hit. x 10 on a 10-wide
  // quad is outside.
  EXPECT_EQ(call(DO, "hitTest", q, {new_point(5, 5)}).object_ptr(), q.object_ptr());
  EXPECT_TRUE(call(DO, "hitTest", q, {new_point(5, 5), Value::boolean(true)}).is_null());
  EXPECT_TRUE(call(DO, "hitTest", q, {new_point(10, 5)}).is_null());
  EXPECT_EQ(error_of([&] { call(DO, "hitTest", q); }), "ArgumentError: missing argument 1");
  // A point argument that is not a Point is reported as a wrong receiver, naming its value or
  // class.
  EXPECT_EQ(error_of([&] { call(DO, "globalToLocal", q, {num(1)}); }), "TypeError: receiver is 1");
  EXPECT_EQ(error_of([&] { call(DO, "localToGlobal", q, {new_quad()}); }),
            "TypeError: receiver is starling.display.Quad");
}

TEST(DisplayObjectMembers, HelperRectIsOneObject) {
  // sHelperRect is one shared static object. A change made through one read shows through the
  // next.
  Value a = get_static(DO, "sHelperRect");
  as<RectangleObject>(a).rect.x = 4;
  Value b = get_static(DO, "sHelperRect");
  EXPECT_EQ(a.object_ptr(), b.object_ptr());
  EXPECT_EQ(as<RectangleObject>(b).rect.x, 4);
}

// ---- DisplayObjectContainer ----

TEST(ContainerMembers, AddingAndItsErrors) {
  Value s = filled("ABC");
  // addChild refuses any value that is not a display object, and a missing argument, with the same
  // "addChild of null" message.
  for (const Value& bad : {Value::null(), num(5), Value(), new_point(0, 0)})
    EXPECT_EQ(error_of([&] { call(CONTAINER, "addChild", s, {bad}); }), "ArgumentError: addChild of null");
  EXPECT_EQ(error_of([&] { call(CONTAINER, "addChild", s); }), "ArgumentError: addChild of null");
  EXPECT_EQ(error_of([&] {
              call(CONTAINER, "addChildAt", s, {Value::null(), num(0)});
            }),
            "ArgumentError: addChildAt of null");

  struct Case {
    std::vector<Value> index;  // empty: no index argument
    const char* want;
  };
  // A missing index means 0, and a negative index counts from the end. Huge values clamp either
  // way, and NaN gives 0. 1.9 truncates to 1, and the string "2" parses to 2.
  const std::vector<Case> cases = {
      {{}, "D A B C"},           {{num(-1)}, "A B D C"},     {{num(99)}, "A B C D"},
      {{num(1e300)}, "A B C D"}, {{num(-1e300)}, "D A B C"}, {{num(kNaN)}, "D A B C"},
      {{num(1.9)}, "A D B C"},   {{str("2")}, "A B D C"},
  };
  for (const Case& c : cases) {
    Value t = filled("ABC");
    Value d = new_quad("D");
    std::vector<Value> args{d};
    args.insert(args.end(), c.index.begin(), c.index.end());
    EXPECT_EQ(call(CONTAINER, "addChildAt", t, args).object_ptr(), d.object_ptr());
    EXPECT_EQ(names(t), c.want);
  }
  // A container into itself or its subtree.
  const std::string refused =
      "ArgumentError: An object cannot be added as a child to itself or one of its children";
  Value inner = new_sprite("inner");
  call(CONTAINER, "addChild", s, {inner});
  // The cycle rule from the display list holds through script too. The failed calls leave s as A B
  // C inner.
  EXPECT_EQ(error_of([&] { call(CONTAINER, "addChild", s, {s}); }), refused);
  EXPECT_EQ(error_of([&] { call(CONTAINER, "addChildAt", inner, {s, num(0)}); }), refused);
  EXPECT_EQ(names(s), "A B C inner");
}

TEST(ContainerMembers, RemovingByChildAndIndex) {
  Value s = filled("ABC");
  Value other = filled("X");
  Value x = call(CONTAINER, "getChildAt", other, {num(0)});
  // Removing another container's child returns that child but changes neither list. A value that
  // is not a display object returns null.
  EXPECT_EQ(call(CONTAINER, "removeChild", s, {x}).object_ptr(), x.object_ptr());
  EXPECT_EQ(names(s), "A B C");
  EXPECT_EQ(names(other), "X");
  EXPECT_TRUE(call(CONTAINER, "removeChild", s, {str("a")}).is_null());

  EXPECT_EQ(as<DisplayObject>(call(CONTAINER, "removeChildAt", s, {num(-1)})).name, "A");
  EXPECT_EQ(as<DisplayObject>(call(CONTAINER, "removeChildAt", s)).name, "B");
  EXPECT_EQ(names(s), "C");
  // With one child left, 1 equals the count, and 1e20 and 2^32 are also out of range. Each raises
  // a RangeError and leaves C.
  for (const Value& bad : {num(1), num(1e20), num(4294967296.0)})
    EXPECT_EQ(error_of([&] { call(CONTAINER, "removeChildAt", s, {bad}); }),
              "RangeError: Invalid child index");
  EXPECT_EQ(names(s), "C");

  Value c = call(CONTAINER, "getChildAt", s, {num(0)});
  as<DisplayObject>(c).has_color_transform = true;
  // A true second argument disposes the removed child.
  call(CONTAINER, "removeChild", s, {c, Value::boolean(true)});
  EXPECT_FALSE(as<DisplayObject>(c).has_color_transform);
}

TEST(ContainerMembers, RemoveChildrenRanges) {
  struct Case {
    std::vector<Value> args;
    const char* left;
  };
  // The range is inclusive, and end −1 means the last child. (1, 1) removes only B, and (2, 99)
  // clamps the end. (3, 1), a negative begin, and a begin at the count remove nothing. With no
  // arguments, all children go.
  const std::vector<Case> cases = {
      {{}, ""},
      {{num(1), num(1)}, "A C D"},
      {{num(3), num(1)}, "A B C D"},
      {{num(1)}, "A"},
      {{num(2), num(99)}, "A B"},
      {{num(0), num(-1)}, ""},
      {{num(-2), num(1)}, "A B C D"},
      {{num(4)}, "A B C D"},
  };
  for (const Case& c : cases) {
    Value s = filled("ABCD");
    call(CONTAINER, "removeChildren", s, c.args);
    EXPECT_EQ(names(s), c.left);
  }
  Value s = filled("AB");
  Value a = call(CONTAINER, "getChildAt", s, {num(0)});
  as<DisplayObject>(a).has_color_transform = true;
  // By default the removed children are not disposed. A true third argument disposes them.
  call(CONTAINER, "removeChildren", s);
  EXPECT_TRUE(as<DisplayObject>(a).has_color_transform);  // not disposed
  s = filled("AB");
  a = call(CONTAINER, "getChildAt", s, {num(0)});
  as<DisplayObject>(a).has_color_transform = true;
  call(CONTAINER, "removeChildren", s, {num(0), num(-1), Value::boolean(true)});
  EXPECT_FALSE(as<DisplayObject>(a).has_color_transform);

  Value empty = new_sprite();
  call(CONTAINER, "removeChildren", empty);
  EXPECT_EQ(names(empty), "");
}

TEST(ContainerMembers, LookupsAndIndexes) {
  Value s = filled("ABC");
  // −1 counts from the end and gives C, and a missing index means 0. −4, 3 and −1e300 are out of
  // range, as is any index in an empty sprite.
  EXPECT_EQ(as<DisplayObject>(call(CONTAINER, "getChildAt", s, {num(-1)})).name, "C");
  EXPECT_EQ(as<DisplayObject>(call(CONTAINER, "getChildAt", s)).name, "A");
  for (const Value& bad : {num(-4), num(3), num(-1e300)})
    EXPECT_EQ(error_of([&] { call(CONTAINER, "getChildAt", s, {bad}); }), "RangeError: Invalid child index");
  EXPECT_EQ(error_of([] { call(CONTAINER, "getChildAt", new_sprite()); }), "RangeError: Invalid child index");

  EXPECT_EQ(as<DisplayObject>(call(CONTAINER, "getChildByName", s, {str("B")})).name, "B");
  // A null name matches no named child. Once an unnamed quad is added at index 3, null finds it.
  EXPECT_TRUE(call(CONTAINER, "getChildByName", s, {Value::null()}).is_null());
  call(CONTAINER, "addChild", s, {new_quad()});
  EXPECT_EQ(call(CONTAINER, "getChildByName", s, {Value::null()}).object_ptr(),
            call(CONTAINER, "getChildAt", s, {num(3)}).object_ptr());

  Value b = call(CONTAINER, "getChildAt", s, {num(1)});
  EXPECT_EQ(to_number(call(CONTAINER, "getChildIndex", s, {b})), 1);
  // A value that is not a display object has index −1.
  EXPECT_EQ(to_number(call(CONTAINER, "getChildIndex", s, {str("B")})), -1);
  call(CONTAINER, "setChildIndex", s, {b, num(-1)});
  // Moving B to −1 in A B C plus the unnamed quad: without B, the list is A C and the unnamed
  // quad, so index 2 puts B before the unnamed quad. Its empty name leaves the trailing space.
  EXPECT_EQ(names(s), "A C B ");
  // A number in place of the child moves nothing, and the count below stays 4.
  call(CONTAINER, "setChildIndex", s, {num(1), num(0)});
  EXPECT_TRUE(call(CONTAINER, "contains", s, {b}).as_boolean());
  EXPECT_FALSE(call(CONTAINER, "contains", s, {num(1)}).as_boolean());
  EXPECT_EQ(to_number(get(CONTAINER, "numChildren", s)), 4);

  Value vec = get(CONTAINER, "mChildren", s);
  auto& array = as<as3::Array>(vec);
  // mChildren returns a Vector with a null default. It holds the children at the time of the read,
  // so a later removal leaves its four elements.
  EXPECT_TRUE(array.is_vector);
  EXPECT_TRUE(array.element_default.is_null());
  ASSERT_EQ(array.elements.size(), 4u);
  EXPECT_EQ(array.elements[2].object_ptr(), b.object_ptr());
  call(CONTAINER, "removeChildAt", s, {num(0)});
  EXPECT_EQ(array.elements.size(), 4u);  // a copy
}

TEST(ContainerMembers, DisposalMembers) {
  Value s = filled("AB");
  Value a = call(CONTAINER, "getChildAt", s, {num(0)});
  as<DisplayObject>(a).has_color_transform = true;
  // removeAllChildren both empties the list and disposes each removed child.
  call(CONTAINER, "removeAllChildren", s);
  EXPECT_EQ(names(s), "");
  EXPECT_FALSE(as<DisplayObject>(a).has_color_transform);

  Value parent = new_sprite();
  Value child = filled("C");
  call(CONTAINER, "addChild", parent, {child});
  // removeAndDispose takes the child out of its parent and also empties it.
  call(CONTAINER, "removeAndDispose", child);
  EXPECT_EQ(names(parent), "");
  EXPECT_EQ(names(child), "");

  Value t = filled("D");
  // setTouchable with no argument clears touchable.
  call(CONTAINER, "setTouchable", t);
  EXPECT_FALSE(as<DisplayObject>(t).touchable);
  call(CONTAINER, "dispose", t);
  EXPECT_EQ(names(t), "");
  Value q = new_quad();
  as<DisplayObject>(q).has_color_transform = true;
  call(DO, "dispose", q);
  EXPECT_FALSE(as<DisplayObject>(q).has_color_transform);
}

// ---- Stage, Quad, Image ----

TEST(StageQuadImageMembers, FixedAndConvertedValues) {
  Value stage = Value::object(make_stage(640, 480));
  EXPECT_EQ(to_number(get(stage_native_class, "stageWidth", stage)), 640);
  set(stage_native_class, "stageWidth", stage, str("abc"));
  EXPECT_TRUE(std::isnan(as<Stage>(stage).stage_width));
  set(stage_native_class, "stageHeight", stage, num(200));
  EXPECT_EQ(as<Stage>(stage).stage_height, 200);
  set(stage_native_class, "color", stage, num(0xff0000));
  EXPECT_EQ(to_number(get(stage_native_class, "color", stage)), 0);

  gfx::Texture texture{1, 4, 4};
  Value image = Value::object(make_image(&texture, gfx::PixelRegion{0, 0, 4, 4}));
  set(image_native_class, "smoothing", image, str("none"));
  // smoothing reads "bilinear" whatever is written. An image answers Quad's color member with its
  // white colour.
  EXPECT_EQ(get(image_native_class, "smoothing", image).as_string(), "bilinear");
  EXPECT_EQ(to_number(get(quad_native_class, "color", image)), 0xffffff);
}

TEST(StageQuadImageMembers, QuadConstructionAndColour) {
  struct Case {
    std::vector<Value> args;
    double width, height, color;
  };
  // A missing or undefined width or height gives 0, a negative width is kept, and a missing colour
  // gives white. 0x1ff00ff keeps its low 24 bits as 0xff00ff. 1e10 gives 0xffffff, and both −1 and
  // NaN give 0.
  const std::vector<Case> cases = {
      {{}, 0, 0, 0xffffff},
      {{num(10), num(20)}, 10, 20, 0xffffff},
      {{num(10), num(20), num(-1)}, 10, 20, 0},
      {{num(-5), Value(), num(0x1ff00ff)}, -5, 0, 0xff00ff},
      {{num(1), num(2), num(1e10)}, 1, 2, 0xffffff},
      {{num(1), num(2), num(kNaN)}, 1, 2, 0},
      {{num(1), num(2), num(0x123456)}, 1, 2, 0x123456},
  };
  for (const Case& c : cases) {
    Value q = construct(quad_native_class, c.args);
    EXPECT_EQ(as<Quad>(q).width, c.width);
    EXPECT_EQ(as<Quad>(q).height, c.height);
    EXPECT_EQ(to_number(get(quad_native_class, "color", q)), c.color);
  }
  Value q = construct(quad_native_class);
  set(quad_native_class, "color", q, num(-1));
  EXPECT_EQ(to_number(get(quad_native_class, "color", q)), 16777215);
  set(quad_native_class, "color", q, Value());
  EXPECT_EQ(to_number(get(quad_native_class, "color", q)), 0);
  Value sprite = construct(sprite_native_class);
  EXPECT_NE(sprite.object_as<Sprite>(), nullptr);
}

// ---- flash.geom ----

const as3::NativeClass& POINT = natives::point_native_class;
const as3::NativeClass& RECT = natives::rectangle_native_class;
const as3::NativeClass& MATRIX = natives::matrix_native_class;

Value call_static(const as3::NativeClass& cls, const std::string& name, std::vector<Value> args) {
  vm();
  // Static methods are called with an undefined receiver.
  return cls.find_static_member(name)->method(vm(), Value(), args);
}
std::pair<double, double> xy(const Value& p) {
  return {as<PointObject>(p).x, as<PointObject>(p).y};
}
gfx::Matrix mat(const Value& m) {
  return as<MatrixObject>(m).matrix;
}
void expect_matrix(const gfx::Matrix& m, const gfx::Matrix& want) {
  EXPECT_DOUBLE_EQ(m.a, want.a);
  EXPECT_DOUBLE_EQ(m.b, want.b);
  EXPECT_DOUBLE_EQ(m.c, want.c);
  EXPECT_DOUBLE_EQ(m.d, want.d);
  EXPECT_DOUBLE_EQ(m.tx, want.tx);
  EXPECT_DOUBLE_EQ(m.ty, want.ty);
}

TEST(Geom, PointMembers) {
  using P = std::pair<double, double>;
  // Missing constructor arguments are 0, and an undefined x given first is 0 as well.
  EXPECT_EQ(xy(construct(POINT)), P(0, 0));
  EXPECT_EQ(xy(construct(POINT, {num(3)})), P(3, 0));
  EXPECT_EQ(xy(construct(POINT, {Value(), num(4)})), P(0, 4));
  Value p = construct(POINT, {num(3), num(4)});
  EXPECT_EQ(to_number(get(POINT, "length", p)), 5);
  // normalize(10) scales (3, 4), whose length is 5, to length 10: (6, 8). With no argument the
  // length is 0, giving (0, 0).
  call(POINT, "normalize", p, {num(10)});
  EXPECT_EQ(xy(p), P(6, 8));
  call(POINT, "normalize", p);
  EXPECT_EQ(xy(p), P(0, 0));
  call(POINT, "normalize", p, {num(5)});  // zero length: unchanged
  EXPECT_EQ(xy(p), P(0, 0));
  set(POINT, "x", p, Value());
  EXPECT_TRUE(std::isnan(as<PointObject>(p).x));

  EXPECT_EQ(call(POINT, "toString", construct(POINT, {num(1.5), num(-2)})).as_string(), "(x=1.5, y=-2)");
  // interpolate with f 0.25 gives 10·0.25 + 0·0.75 = 2.5 for x.
  EXPECT_EQ(xy(call_static(POINT, "interpolate", {new_point(10, 0), new_point(0, 0), num(0.25)})), P(2.5, 0));
  EXPECT_EQ(xy(call_static(POINT, "polar", {num(2), num(0)})), P(2, 0));
  EXPECT_EQ(to_number(call_static(POINT, "distance", {new_point(0, 0), new_point(3, 4)})), 5);
  // A missing second point raises an ArgumentError that names argument 2.
  EXPECT_EQ(error_of([] { call_static(POINT, "distance", {new_point(0, 0)}); }),
            "ArgumentError: missing argument 2");
  Value a = new_point(1, 2);
  EXPECT_EQ(xy(call(POINT, "add", a, {new_point(10, 20)})), P(11, 22));
  EXPECT_EQ(xy(call(POINT, "subtract", a, {new_point(10, 20)})), P(-9, -18));
  // With dy missing, offset moves only x: (1, 2) becomes (2, 2).
  call(POINT, "offset", a, {num(1)});
  EXPECT_EQ(xy(a), P(2, 2));
  Value c = call(POINT, "clone", a);
  EXPECT_NE(c.object_ptr(), a.object_ptr());
  call(POINT, "copyFrom", c, {new_point(7, 8)});
  EXPECT_EQ(xy(c), P(7, 8));
  // A failed copyFrom leaves c at (7, 8).
  EXPECT_EQ(error_of([&] { call(POINT, "copyFrom", c, {num(1)}); }), "TypeError: receiver is 1");
  EXPECT_EQ(xy(c), P(7, 8));
}

TEST(Geom, RectangleMembers) {
  Value r = construct(RECT, {num(0), num(0), num(10), num(10)});
  struct Case {
    double x, y;
    bool inside;
  };
  // The test is half-open, x in [x, x + width) and y in [y, y + height), so 10 on either axis is
  // outside.
  for (const Case& c : {Case{10, 5, false}, Case{0, 0, true}, Case{9.999, 9.999, true}, Case{5, 10, false}}) {
    EXPECT_EQ(call(RECT, "contains", r, {num(c.x), num(c.y)}).as_boolean(), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(call(RECT, "containsPoint", r, {new_point(c.x, c.y)}).as_boolean(), c.inside);
  }
  // Width 0 counts as empty, but a NaN width does not.
  EXPECT_TRUE(call(RECT, "isEmpty", construct(RECT, {num(0), num(0), num(0), num(5)})).as_boolean());
  EXPECT_FALSE(call(RECT, "isEmpty", construct(RECT, {num(0), num(0), num(kNaN), num(5)})).as_boolean());
  Value s = construct(RECT, {num(1), num(2), num(3), num(4)});
  // right = x + width = 4 and bottom = y + height = 6. right has no setter.
  EXPECT_EQ(to_number(get(RECT, "right", s)), 4);
  EXPECT_EQ(to_number(get(RECT, "bottom", s)), 6);
  EXPECT_EQ(to_number(get(RECT, "left", s)), 1);
  EXPECT_EQ(to_number(get(RECT, "top", s)), 2);
  EXPECT_FALSE(member(RECT, "right").setter);
  Value t = call(RECT, "clone", s);
  // setTo with only x given sets the missing fields to 0. The earlier clone keeps width 3.
  call(RECT, "setTo", s, {num(9)});
  EXPECT_EQ(as<RectangleObject>(s).rect.width, 0);
  EXPECT_EQ(as<RectangleObject>(t).rect.width, 3);
  set(RECT, "height", t, num(8));
  EXPECT_EQ(as<RectangleObject>(t).rect.height, 8);
}

TEST(Geom, MatrixMembers) {
  expect_matrix(mat(construct(MATRIX)), {1, 0, 0, 1, 0, 0});
  // A single constructor argument sets only a; the rest stay at the identity.
  expect_matrix(mat(construct(MATRIX, {num(2)})), {2, 0, 0, 1, 0, 0});
  Value m = construct(MATRIX, {num(1), num(2), num(3), num(4), num(5), num(6)});
  // With sy missing, scale(2) multiplies a, c and tx by 2 and b, d and ty by 0: (1, 2, 3, 4, 5, 6)
  // becomes (2, 0, 6, 0, 10, 0).
  call(MATRIX, "scale", m, {num(2)});
  expect_matrix(mat(m), {2, 0, 6, 0, 10, 0});

  Value t = construct(MATRIX, {num(1), num(0), num(0), num(1), num(5), num(0)});
  // Concatenating a uniform scale of 2 doubles the translation: tx 5 becomes 10. The inverse is
  // (0.5, 0, 0, 0.5, −5, 0).
  call(MATRIX, "concat", t, {construct(MATRIX, {num(2), num(0), num(0), num(2), num(0), num(0)})});
  expect_matrix(mat(t), {2, 0, 0, 2, 10, 0});
  call(MATRIX, "invert", t);
  expect_matrix(mat(t), {0.5, 0, 0, 0.5, -5, 0});
  // The determinant is 1·4 − 2·2 = 0, and inverting this singular matrix leaves the identity.
  Value singular = construct(MATRIX, {num(1), num(2), num(2), num(4), num(3), num(3)});
  call(MATRIX, "invert", singular);
  expect_matrix(mat(singular), {1, 0, 0, 1, 0, 0});
  Value n = construct(MATRIX, {num(kNaN)});
  call(MATRIX, "invert", n);
  EXPECT_TRUE(std::isnan(mat(n).a) && std::isnan(mat(n).tx));

  Value p = call(MATRIX, "transformPoint",
                 construct(MATRIX, {num(2), num(0), num(0), num(3), num(10), num(20)}), {new_point(1, 1)});
  EXPECT_EQ(xy(p), std::make_pair(12.0, 23.0));

  Value r = construct(MATRIX, {num(1), num(0), num(0), num(1), num(1), num(0)});
  // A quarter turn also rotates the translation: tx 1 and ty 0 become 0 and 1. translate(1, 2)
  // then adds 2 to ty.
  call(MATRIX, "rotate", r, {num(M_PI / 2)});
  EXPECT_NEAR(mat(r).a, 0, 1e-15);
  EXPECT_DOUBLE_EQ(mat(r).b, 1);
  EXPECT_DOUBLE_EQ(mat(r).c, -1);
  EXPECT_NEAR(mat(r).tx, 0, 1e-15);
  EXPECT_DOUBLE_EQ(mat(r).ty, 1);
  call(MATRIX, "translate", r, {num(1), num(2)});
  EXPECT_DOUBLE_EQ(mat(r).ty, 3);
  call(MATRIX, "identity", r);
  expect_matrix(mat(r), {1, 0, 0, 1, 0, 0});
  call(MATRIX, "copyFrom", r, {m});
  expect_matrix(mat(r), mat(m));

  // The failed concat and identity calls leave r as copied from m.
  EXPECT_EQ(error_of([&] { call(MATRIX, "concat", r); }), "ArgumentError: missing argument 1");
  EXPECT_EQ(error_of([&] { call(MATRIX, "concat", r, {new_point(0, 0)}); }),
            "TypeError: receiver is flash.geom.Point");
  EXPECT_EQ(error_of([&] { call(MATRIX, "identity", new_point(0, 0)); }),
            "TypeError: receiver is flash.geom.Point");
  expect_matrix(mat(r), mat(m));
}

}  // namespace
