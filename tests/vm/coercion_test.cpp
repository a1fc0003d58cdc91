// Constants, slot defaults, coercion to declared types and the type test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "script/array.h"
#include "script/class_object.h"
#include "script/ref.h"
#include "tests/vm/vm_fixture.h"

namespace {

using as3::Value;

// Expected result for Number defaults and failed numeric conversions.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares by kind and content; NaN equals NaN here.
void expect_same(const Value& got, const Value& want, const std::string& what) {
  // The kind is checked with ASSERT, so a mismatch stops before as_number or object_ptr is read;
  // objects must be the same instance.
  ASSERT_EQ(got.kind(), want.kind()) << what << ": got " << as3::to_string(got);
  if (want.is_number() && std::isnan(want.as_number())) {
    EXPECT_TRUE(std::isnan(got.as_number())) << what;
  } else if (want.is_object()) {
    EXPECT_EQ(got.object_ptr(), want.object_ptr()) << what;
  } else {
    EXPECT_TRUE(as3::strict_equals(got, want)) << what << ": got " << as3::to_string(got);
  }
}

// Holds multinames for the built-in type names, a package class game.Hero and int under a private
// namespace, plus a few constants. The constructor adds a script that only returns, so the fixture
// can load.
struct Types {
  AbcAssembler a;
  uint32_t t_int = a.qname("int"), t_uint = a.qname("uint"), t_number = a.qname("Number");
  uint32_t t_string = a.qname("String"), t_boolean = a.qname("Boolean"), t_any = a.qname("*");
  uint32_t t_object = a.qname("Object"), t_class = a.qname(a.ns(as3::kNsPackage, "game"), "Hero");
  uint32_t t_int_elsewhere = a.qname(a.ns(as3::kNsPrivate, "x"), "int");  // the namespace is ignored
  AbcConst c_int = a.int_value(-7), c_uint = a.uint_value(4000000000u), c_double = a.double_value(2.5);
  AbcConst c_string = a.string_value("false");
  Types() { a.script(AbcCode().returnvoid()); }
};

// constant_value takes a constant's kind and pool index. The uint constant 4000000000 keeps its
// value even though it is above the int range.
TEST(Coercion, ConstantValues) {
  Types t;
  VmFixture f(t.a);
  struct Case {
    AbcConst constant;
    Value expected;
  } cases[] = {
      {t.c_int, num(-7)},
      {t.c_uint, num(4000000000.0)},
      {t.c_double, num(2.5)},
      {t.c_string, str("false")},
      {AbcConst::false_value(), Value::boolean(false)},
      {AbcConst::true_value(), Value::boolean(true)},
      {AbcConst::null_value(), Value::null()},
      {AbcConst::undefined_value(), Value()},
      {{as3::kNsPackage, 1}, Value()},  // namespace constants read as undefined
  };
  for (const Case& c : cases) {
    expect_same(f->constant_value({c.constant.kind, static_cast<int>(c.constant.index)}), c.expected,
                "kind " + std::to_string(c.constant.kind));
  }
}

// With no constant, the slot gets its type's default: undefined when untyped, 0 for int and uint,
// NaN for Number, false for Boolean, and null for String, Object, * and classes. A declared
// constant is coerced to the slot's type, so null becomes 0 for int and 2.5 becomes 2. An untyped
// slot keeps "false" as a string.
TEST(Coercion, SlotDefaults) {
  Types t;
  VmFixture f(t.a);
  struct Case {
    uint32_t type;
    AbcConst constant;
    Value expected;
  } cases[] = {
      {0, {}, Value()},
      {t.t_int, {}, num(0)},
      {t.t_uint, {}, num(0)},
      {t.t_number, {}, num(kNaN)},
      {t.t_boolean, {}, Value::boolean(false)},
      {t.t_string, {}, Value::null()},
      {t.t_object, {}, Value::null()},
      {t.t_any, {}, Value::null()},
      {t.t_class, {}, Value::null()},
      {t.t_int, AbcConst::null_value(), num(0)},  // the declared constant is coerced
      {t.t_string, AbcConst::null_value(), Value::null()},
      {t.t_int, t.c_double, num(2)},
      {0, t.c_string, str("false")},
  };
  for (const Case& c : cases) {
    expect_same(f->slot_default_value(static_cast<int>(c.type),
                                      {c.constant.kind, static_cast<int>(c.constant.index)}),
                c.expected, "type " + std::to_string(c.type));
  }
}

// 3.7 becomes 3 for int, and -1 wraps to 4294967295 (2^32 minus 1) for uint. The int type is found
// by name whatever its namespace. undefined becomes 0 for int and null for String, Object and
// class types, and stays undefined for * and untyped. The non-empty string "false" is true as a
// Boolean. A class type converts only undefined and lets "s" through unchecked.
TEST(Coercion, CoerceToDeclaredTypes) {
  Types t;
  VmFixture f(t.a);
  auto object = as3::make_ref<as3::Object>();
  Value obj = Value::object(object);
  struct Case {
    Value value;
    uint32_t type;
    Value expected;
  } cases[] = {
      {num(3.7), t.t_int, num(3)},
      {num(-1), t.t_uint, num(4294967295.0)},
      {str("12"), t.t_int, num(12)},
      {str("12"), t.t_int_elsewhere, num(12)},
      {Value(), t.t_int, num(0)},
      {str("x"), t.t_number, num(kNaN)},
      {Value::boolean(true), t.t_number, num(1)},
      {Value(), t.t_string, Value::null()},
      {Value::null(), t.t_string, Value::null()},
      {num(5), t.t_string, str("5")},
      {str("false"), t.t_boolean, Value::boolean(true)},
      {num(0), t.t_boolean, Value::boolean(false)},
      {Value(), t.t_any, Value()},
      {Value(), 0, Value()},
      {Value(), t.t_object, Value::null()},
      {Value(), t.t_class, Value::null()},
      {str("s"), t.t_class, str("s")},  // no test of the class
      {obj, t.t_class, obj},
      {num(2), t.t_object, num(2)},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    expect_same(f->coerce(cases[i].value, static_cast<int>(cases[i].type)), cases[i].expected,
                "case " + std::to_string(i));
  }
}

// These descriptors serve TypeTests; point3_class is registered as a subclass of point_class.
as3::NativeClass int_class, uint_class, number_class, string_class, boolean_class, point_class, point3_class;

// Reports point3_class as its native class, so type tests start from Point3 and walk up to Point
// even though the object came from Point's factory.
class PointObject : public as3::Object {
 public:
  const as3::NativeClass* native_class() const override { return &point3_class; }
};

TEST(Coercion, TypeTests) {
  AbcAssembler a;
  uint32_t hero_name = a.qname("Hero"), knight_name = a.qname("Knight"), shape_name = a.qname("Shape");
  uint32_t iface_name = a.qname("IThing");
  uint32_t hero = a.add_class({.name = hero_name});
  uint32_t knight = a.add_class({.name = knight_name, .super_name = hero_name});
  uint32_t shape = a.add_class({.name = shape_name});
  uint32_t iface = a.add_class({.name = iface_name, .flags = as3::kInstanceInterface});
  uint32_t sprite_name = a.qname("Sprite");
  // Sprite is a script class whose base, Point3, is a native class added to the VM only after the
  // fixture loads.
  uint32_t sprite = a.add_class({.name = sprite_name, .super_name = a.qname("Point3")});
  AbcCode init;
  class_script(a, {{hero_name, hero},
                   {knight_name, knight, hero_name},
                   {shape_name, shape},
                   {iface_name, iface},
                   {sprite_name, sprite, a.qname("Point3")}});
  VmFixture f(a);
  as3::Vm& vm = f.vm();
  // The built-in type classes are registered with Object as base and no factory, since only their
  // class objects are used as types.
  for (auto [cls, name] : {std::pair{&int_class, "int"},
                           {&uint_class, "uint"},
                           {&number_class, "Number"},
                           {&string_class, "String"},
                           {&boolean_class, "Boolean"}}) {
    vm.add_class(*cls, "", name, &as3::object_native_class, {});
  }
  vm.add_class(point_class, "flash.geom", "Point", &as3::object_native_class,
               [](as3::Vm&) -> as3::Ref<as3::Object> { return as3::make_ref<PointObject>(); });
  // Point3 reuses Point's factory, so its instances, and Sprite's, are PointObjects.
  vm.add_class(point3_class, "", "Point3", &point_class, point_class.factory);

  Value int_t = Value::object(int_class.class_object), uint_t = Value::object(uint_class.class_object);
  Value number_t = Value::object(number_class.class_object),
        string_t = Value::object(string_class.class_object);
  Value boolean_t = Value::object(boolean_class.class_object);
  Value object_t = Value::object(as3::object_native_class.class_object);
  Value class_t = Value::object(as3::class_native_class.class_object);
  Value point_t = Value::object(point_class.class_object);
  Value hero_t = vm.get_definition("Hero"), knight_t = vm.get_definition("Knight");
  Value shape_t = vm.get_definition("Shape"), iface_t = vm.get_definition("IThing");
  Value sprite_t = vm.get_definition("Sprite");
  // Vectors of int and of String, used to show that a vector passes another specialisation.
  Value vec_int = vm.apply_type(Value::object(as3::vector_native_class.class_object), {{int_t}});
  Value vec_str = vm.apply_type(Value::object(as3::vector_native_class.class_object), {{string_t}});

  Value knight_obj = vm.construct(knight_t, {});
  Value sprite_obj = vm.construct(sprite_t, {});
  Value plain = Value::object(as3::make_ref<as3::Object>());
  // An int vector built with no arguments.
  Value vector = vm.construct(vec_int, {});

  // int accepts -0.0 but not NaN, 2147483648 (2^31) or 1.5, and uint rejects -5. A numeric string
  // is not a Number. null and undefined fail Object while the number 0 passes, and any object
  // passes an interface. A type that is null, undefined or a number fails here.
  struct Case {
    Value value;
    Value type;
    bool expected;
  } cases[] = {
      {num(5), uint_t, true},
      {num(-5), uint_t, false},
      {num(-0.0), int_t, true},
      {num(kNaN), int_t, false},
      {num(2147483648.0), int_t, false},
      {num(1.5), int_t, false},
      {num(1.5), number_t, true},
      {str("1"), number_t, false},
      {str("1"), string_t, true},
      {Value::boolean(false), boolean_t, true},
      {Value::null(), object_t, false},
      {Value(), object_t, false},
      {num(0), object_t, true},
      {plain, iface_t, true},  // any object passes an interface
      {num(1), iface_t, false},
      {str("Hero"), hero_t, false},
      {knight_obj, hero_t, true},
      {knight_obj, knight_t, true},
      {knight_obj, shape_t, false},
      {plain, hero_t, false},
      {sprite_obj, sprite_t, true},
      {sprite_obj, point_t, true},  // through the native object's descriptor chain
      {plain, point_t, false},
      {hero_t, class_t, true},
      {vector, vec_str, true},  // every Vector passes every specialisation
      {knight_obj, Value::null(), false},
      {knight_obj, Value(), false},
      {knight_obj, num(1), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(vm.is_type(cases[i].value, cases[i].type), cases[i].expected) << "case " << i;
  }
}

}  // namespace
