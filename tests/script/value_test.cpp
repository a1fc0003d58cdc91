// Script values: makers, copies, conversions, equality and array indexes.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/object.h"
#include "script/value.h"
#include "tests/support/error_of.h"

namespace {

using as3::Value;

constexpr double kInf = std::numeric_limits<double>::infinity();

Value num(double d) {
  return Value::number(d);
}
Value str(const char* s) {
  return as3::make_string_value(s);
}
Value obj() {
  return as3::make_object_value(as3::make_ref<as3::Object>());
}
// Builds an array holding the given elements, moved in, and wraps it as an object value.
Value arr(std::vector<Value> elements) {
  return as3::make_object_value(as3::make_array(std::move(elements)));
}

// index() reports which alternative is active, in the fixed order undefined, null, Boolean,
// Number, String, Object.
TEST(Value, AlternativesKeepTheirOrder) {
  EXPECT_EQ(Value().index(), 0u);
  EXPECT_EQ(Value::null().index(), 1u);
  EXPECT_EQ(Value::boolean(false).index(), 2u);
  EXPECT_EQ(num(0).index(), 3u);
  EXPECT_EQ(str("").index(), 4u);
  EXPECT_EQ(obj().index(), 5u);
}

// A null object pointer or a null string pointer yields the null value, not an object or string
// holding nothing.
TEST(Value, NullPointersBecomeNull) {
  EXPECT_TRUE(as3::make_object_value(nullptr).is_null());
  EXPECT_TRUE(Value::string(nullptr).is_null());
}

// use_count starts at 2, one for the local ref and one for the Value. Copying a Value adds an
// owner and leaving scope removes it. A move transfers ownership without changing the count and
// leaves the source undefined.
TEST(Value, CopiesShareAndMovesLeaveUndefined) {
  auto object = as3::make_ref<as3::Object>();
  Value a = as3::make_object_value(object);
  EXPECT_EQ(object.use_count(), 2);
  {
    Value b = a;
    EXPECT_EQ(object.use_count(), 3);
    EXPECT_EQ(b.object_ptr(), object.get());
  }
  EXPECT_EQ(object.use_count(), 2);

  Value moved = std::move(a);
  EXPECT_TRUE(a.is_undefined());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_EQ(object.use_count(), 2);

  // Copies of a string value share one buffer rather than copying the characters.
  Value s = as3::make_string_value_from_string(std::string(100, 'x'));
  Value t = s;
  EXPECT_EQ(s.string_ptr().get(), t.string_ptr().get());

  // Assignment between alternatives releases what the target held.
  t = num(3);
  EXPECT_EQ(s.string_ptr().use_count(), 1);
  moved = t;
  // moved held the last Value reference to object, so assigning it a number drops the count to the
  // local ref alone.
  EXPECT_EQ(object.use_count(), 1);
  EXPECT_EQ(moved.as_number(), 3);
}

TEST(Value, AssignmentFromInsideTheReleasedObjectIsSafe) {
  // v holds the only reference to an array; assigning one of its elements to v releases the array
  // while the element is being read.
  Value v = arr({str("survivor")});
  // The element is read out of an array that this assignment then frees. The new value must be
  // taken before the old payload is released.
  v = static_cast<as3::Array*>(v.object_ptr())->elements[0];
  EXPECT_EQ(v.as_string(), "survivor");
  Value w = arr({str("moved")});
  // The same rule holds for move assignment: the element must be taken out before the array that
  // holds it is destroyed.
  w = std::move(static_cast<as3::Array*>(w.object_ptr())->elements[0]);
  EXPECT_EQ(w.as_string(), "moved");
}

// Reading the wrong alternative is a script TypeError, never a C++ exception of another type.
TEST(Value, WrongAlternativeAccessRaisesATypeError) {
  struct Case {
    const char* name;
    void (*read)();
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"object of undefined", [] { Value().as_object(); },        "TypeError: null object reference"},
      {"object of null",      [] { Value::null().as_object(); },  "TypeError: null object reference"},
      {"object of a number",  [] { num(1).as_object(); },         "TypeError: expected an Object, got a Number"},
      {"number of undefined", [] { Value().as_number(); },        "TypeError: expected a Number, got undefined"},
      {"boolean of a string", [] { str("a").as_boolean(); },      "TypeError: expected a Boolean, got a String"},
      {"string of null",      [] { Value::null().as_string(); },  "TypeError: expected a String, got null"},
      {"shared string of an object",
       [] { arr({}).string_ptr(); },                              "TypeError: expected a String, got an Object"},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(error_of(c.read), c.message) << c.name;
  // object_ptr, unlike as_object, returns null for a non-object instead of raising.
  EXPECT_EQ(num(1).object_ptr(), nullptr);
}

TEST(Value, SizeIsThePayloadAndATag) {
  // Allows the payload plus at most 8 bytes for the tag and padding.
  EXPECT_LE(sizeof(Value), sizeof(as3::Ref<as3::Object>) + 8);
}

// to_int32 and to_uint32 truncate, reduce modulo 2^32, and read the low 32 bits as signed or
// unsigned. NaN and the infinities give 0. For example, 4294967297.5 truncates to 4294967297,
// which wraps to 1, and -1.9 truncates to -1, which reads unsigned as 4294967295. The largest
// double is a multiple of 2^32, so it wraps to 0 rather than clamping.
TEST(ToInt32, WrapsModulo2To32) {
  struct Case {
    double in;
    int32_t i32;
    uint32_t u32;
  };
  const Case cases[] = {
      {0, 0, 0},
      {-0.0, 0, 0},
      {1.9, 1, 1},
      {-1.9, -1, 4294967295u},
      {-1, -1, 4294967295u},
      {2147483647, 2147483647, 2147483647u},
      {2147483648.0, -2147483647 - 1, 2147483648u},
      {-2147483648.0, -2147483647 - 1, 2147483648u},
      {-2147483649.0, 2147483647, 2147483647u},
      {4294967295.0, -1, 4294967295u},
      {4294967296.0, 0, 0},
      {4294967297.5, 1, 1},
      {-4294967297.0, -1, 4294967295u},
      {1e20, 1661992960, 1661992960u},
      {-1e20, -1661992960, 2632974336u},
      {std::nan(""), 0, 0},
      {kInf, 0, 0},
      {-kInf, 0, 0},
      {std::numeric_limits<double>::max(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(as3::to_int32(num(c.in)), c.i32) << c.in;
    EXPECT_EQ(as3::to_uint32(num(c.in)), c.u32) << c.in;
  }
  // Other alternatives become numbers first. Strings are trimmed and may be hexadecimal, true is
  // 1, undefined is NaN and so 0, and a one-element array converts through its element.
  EXPECT_EQ(as3::to_int32(str(" 0x10 ")), 16);
  EXPECT_EQ(as3::to_uint32(str("-1")), 4294967295u);
  EXPECT_EQ(as3::to_int32(Value::boolean(true)), 1);
  EXPECT_EQ(as3::to_int32(Value()), 0);
  EXPECT_EQ(as3::to_int32(arr({num(7)})), 7);
}

// undefined is NaN but null is 0. Arrays give what their comma-joined text would: [] is 0, [5] is
// 5, ["0x10"] is 16, and [1,2] is NaN.
TEST(ToNumber, ConvertsEveryAlternative) {
  EXPECT_TRUE(std::isnan(as3::to_number(Value())));
  EXPECT_EQ(as3::to_number(Value::null()), 0);
  EXPECT_EQ(as3::to_number(Value::boolean(true)), 1);
  EXPECT_EQ(as3::to_number(Value::boolean(false)), 0);
  EXPECT_EQ(as3::to_number(str(" 2.5 ")), 2.5);
  EXPECT_TRUE(std::isnan(as3::to_number(obj())));
  EXPECT_EQ(as3::to_number(arr({})), 0);
  EXPECT_EQ(as3::to_number(arr({num(5)})), 5);
  EXPECT_EQ(as3::to_number(arr({str("0x10")})), 16);
  EXPECT_TRUE(std::isnan(as3::to_number(arr({num(1), num(2)}))));
}

// Only undefined, null, false, both zeros, NaN and the empty string are false. Any non-empty
// string, even "0" or "false", is true, and so is any object, including an empty array.
TEST(ToBoolean, ConvertsEveryAlternative) {
  struct Case {
    Value v;
    bool expected;
  };
  const Case cases[] = {
      {Value(), false},
      {Value::null(), false},
      {Value::boolean(true), true},
      {Value::boolean(false), false},
      {num(0), false},
      {num(-0.0), false},
      {num(std::nan("")), false},
      {num(0.5), true},
      {num(-kInf), true},
      {str(""), false},
      {str("0"), true},
      {str("false"), true},
      {obj(), true},
      {arr({}), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(as3::to_boolean(c.v), c.expected) << as3::to_string(c.v);
}

// Negative zero prints as 0, and arrays join their elements with commas. to_string_value returns
// the same shared buffer for an existing string and makes a new string for other alternatives.
TEST(ToString, ConvertsEveryAlternative) {
  EXPECT_EQ(as3::to_string(Value()), "undefined");
  EXPECT_EQ(as3::to_string(Value::null()), "null");
  EXPECT_EQ(as3::to_string(Value::boolean(true)), "true");
  EXPECT_EQ(as3::to_string(Value::boolean(false)), "false");
  EXPECT_EQ(as3::to_string(num(-0.0)), "0");
  EXPECT_EQ(as3::to_string(num(0.1)), "0.1");
  EXPECT_EQ(as3::to_string(str("text")), "text");
  EXPECT_EQ(as3::to_string(obj()), "[object Object]");
  EXPECT_EQ(as3::to_string(arr({num(1), str("a")})), "1,a");

  Value s = str("shared");
  EXPECT_EQ(as3::to_string_value(s).string_ptr().get(), s.string_ptr().get());
  EXPECT_EQ(as3::to_string_value(num(2)).as_string(), "2");
}

// strict_equals never converts, so values of different alternatives are unequal. Numbers compare
// as doubles, so 0 equals -0 and NaN equals nothing. Strings compare by content and objects by
// identity.
TEST(StrictEquals, ComparesWithinOneAlternative) {
  Value o = obj();
  struct Case {
    Value a, b;
    bool expected;
  };
  const Case cases[] = {
      {Value(), Value(), true},
      {Value::null(), Value::null(), true},
      {Value(), Value::null(), false},
      {Value::boolean(true), Value::boolean(true), true},
      {Value::boolean(true), Value::boolean(false), false},
      {num(1), num(1), true},
      {num(0), num(-0.0), true},
      {num(std::nan("")), num(std::nan("")), false},
      {str("abc"), str("abc"), true},  // stored apart, equal by content
      {str("abc"), str("abd"), false},
      {str("ab"), str("abc"), false},
      {o, o, true},
      {o, obj(), false},
      {num(1), str("1"), false},
      {num(1), Value::boolean(true), false},
      {Value::null(), num(0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(as3::strict_equals(c.a, c.b), c.expected)
        << as3::to_string(c.a) << " === " << as3::to_string(c.b);
  }
}

// undefined and null equal each other and nothing else. A Boolean acts as a number, so true == "1"
// but not "true". A number against a string parses the string. An object against a primitive
// converts the object first, so [5] == 5 and an object equals "[object Object]". Two objects
// compare by identity.
TEST(LooseEquals, CoversEveryPairOfAlternatives) {
  Value o = obj();
  Value five = arr({num(5)});
  struct Case {
    Value a, b;
    bool expected;
  };
  // Each row is checked both ways round.
  const Case cases[] = {
      // undefined and null against everything
      {Value(), Value(), true},
      {Value(), Value::null(), true},
      {Value::null(), Value::null(), true},
      {Value(), Value::boolean(false), false},
      {Value::null(), num(0), false},
      {Value(), num(std::nan("")), false},
      {Value::null(), str(""), false},
      {Value::null(), str("null"), false},
      {Value(), str("undefined"), false},
      {Value::null(), o, false},
      {Value(), arr({}), false},
      // Boolean
      {Value::boolean(true), Value::boolean(true), true},
      {Value::boolean(true), Value::boolean(false), false},
      {Value::boolean(true), num(1), true},
      {Value::boolean(false), num(0), true},
      {Value::boolean(true), num(2), false},
      {Value::boolean(true), str("1"), true},
      {Value::boolean(false), str(""), true},
      {Value::boolean(true), str("true"), false},
      {Value::boolean(true), arr({num(1)}), true},
      {Value::boolean(true), o, false},
      // Number
      {num(1), num(1), true},
      {num(std::nan("")), num(std::nan("")), false},
      {num(1), str("1"), true},
      {num(0), str(""), true},
      {num(16), str(" 0x10 "), true},
      {num(1), str("one"), false},
      {num(5), five, true},
      {num(0), arr({}), true},
      {num(5), arr({num(5), num(6)}), false},
      {num(1), o, false},
      {num(std::nan("")), o, false},
      // String
      {str("abc"), str("abc"), true},
      {str("1"), str("1.0"), false},
      {str("5"), five, true},
      {str(""), arr({}), true},
      {str("1,2"), arr({num(1), num(2)}), true},
      {str("[object Object]"), o, true},
      {str("x"), o, false},
      // Object
      {o, o, true},
      {o, obj(), false},
      {five, arr({num(5)}), false},
  };
  // Each row is run in both orders to show every rule is symmetric.
  for (const Case& c : cases) {
    EXPECT_EQ(as3::loose_equals(c.a, c.b), c.expected)
        << as3::to_string(c.a) << " == " << as3::to_string(c.b);
    EXPECT_EQ(as3::loose_equals(c.b, c.a), c.expected)
        << as3::to_string(c.b) << " == " << as3::to_string(c.a);
  }
}

// Returns the index, or -1 for anything that is not one. A string counts only in canonical decimal
// form: no sign, point, exponent, blanks or leading zero except "0" itself. A number must be a
// non-negative integer. In both cases the largest index is 4294967294, and 4294967295 and above
// give -1. Every other alternative gives -1.
TEST(ToArrayIndex, AcceptsExactlyTheIndexes) {
  struct Case {
    Value v;
    int64_t expected;
  };
  const Case cases[] = {
      {str("0"), 0},
      {str("7"), 7},
      {str("00"), -1},
      {str("01"), -1},
      {str("-1"), -1},
      {str("1.0"), -1},
      {str(" 1"), -1},
      {str("1 "), -1},
      {str(""), -1},
      {str("4294967294"), 4294967294},
      {str("4294967295"), -1},
      {str("9999999999"), -1},
      {str("10000000000"), -1},
      {str("1e3"), -1},
      {num(0), 0},
      {num(-0.0), 0},
      {num(3.0), 3},
      {num(3.5), -1},
      {num(-1), -1},
      {num(4294967294.0), 4294967294},
      {num(4294967295.0), -1},
      {num(std::nan("")), -1},
      {num(kInf), -1},
      {Value::boolean(true), -1},
      {Value(), -1},
      {Value::null(), -1},
      {arr({num(1)}), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(as3::to_array_index(c.v), c.expected) << as3::to_string(c.v);
}

}  // namespace
