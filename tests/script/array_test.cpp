// Arrays and vectors: index keys, growth, enumeration, text form and the length limit.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/error.h"
#include "script/native_class.h"
#include "script/ref.h"

namespace {

using as3::Value;

Value num(double d) {
  return Value::number(d);
}
Value str(const char* s) {
  return as3::make_string_value(s);
}

// A plain array flagged as a vector whose element default is 0, so slots created by growth read 0
// rather than undefined.
as3::Ref<as3::Array> int_vector() {
  auto v = as3::make_array({});
  v->is_vector = true;
  v->element_default = num(0);
  return v;
}

// Writing index 5 on an empty array grows it to 6. The plain array fills the gap with undefined,
// while the vector fills it with its default 0 and stores the written string without converting it
// to a number.
TEST(Array, WritesPastTheEndGrowWithTheElementDefault) {
  auto a = as3::make_array({});
  a->set_dynamic(num(5), str("x"));
  ASSERT_EQ(a->elements.size(), 6u);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(a->elements[i].is_undefined());
  EXPECT_EQ(a->elements[5].as_string(), "x");

  auto v = int_vector();
  v->set_dynamic(str("5"), str("not coerced"));
  ASSERT_EQ(v->elements.size(), 6u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(v->elements[i].as_number(), 0);
  EXPECT_EQ(v->elements[5].as_string(), "not coerced");
}

// The string "1" and the number 1 reach the same element, and a read past the end reports absence.
// "01" is not the canonical text of an index, so it becomes a named property and the length stays
// 5.
TEST(Array, IndexKeysReachElementsOthersAreNamedProperties) {
  auto a = as3::make_array({str("a"), str("b"), str("c"), str("d"), str("e")});
  Value out;
  EXPECT_FALSE(a->get_dynamic(num(10), out));
  ASSERT_TRUE(a->get_dynamic(str("1"), out));
  EXPECT_EQ(out.as_string(), "b");
  ASSERT_TRUE(a->get_dynamic(num(1), out));
  EXPECT_EQ(out.as_string(), "b");

  a->set_dynamic(str("01"), str("named"));
  EXPECT_EQ(a->elements.size(), 5u);
  EXPECT_TRUE(a->has_dynamic(str("01")));
  EXPECT_FALSE(a->has_dynamic(num(5)));
  EXPECT_TRUE(a->has_dynamic(num(4)));
  // An index key never reaches the named table, even when a same-text entry could exist.
  a->set_dynamic(str("4294967295"), str("not an index"));
  EXPECT_EQ(a->elements.size(), 5u);
  ASSERT_TRUE(a->get_dynamic(num(4294967295.0), out));
  EXPECT_EQ(out.as_string(), "not an index");
}

// Deleting an index leaves the length alone and makes that slot undefined. Deleting past the end
// still returns true and does not grow the array. A named property deletes once and then reports
// false.
TEST(Array, DeletingAnIndexClearsTheElement) {
  auto a = as3::make_array({num(0), num(1), num(2)});
  EXPECT_TRUE(a->delete_dynamic(num(2)));
  EXPECT_EQ(a->elements.size(), 3u);
  EXPECT_TRUE(a->elements[2].is_undefined());
  EXPECT_TRUE(a->delete_dynamic(num(99)));
  EXPECT_EQ(a->elements.size(), 3u);
  a->set_dynamic(str("p"), num(1));
  EXPECT_TRUE(a->delete_dynamic(str("p")));
  EXPECT_FALSE(a->delete_dynamic(str("p")));
}

// Cursor walk: next_name_index(0) gives the first cursor, 0 marks the end, and each non-zero
// cursor is passed to next_name.
std::vector<Value> names_of(const as3::Object& o) {
  std::vector<Value> names;
  for (uint32_t c = o.next_name_index(0); c != 0; c = o.next_name_index(c))
    names.push_back(o.next_name(c));
  return names;
}

// Cursors are 1-based: with two elements and one named property, cursor 3 is "p" and cursor 2 is
// the undefined element. Array element names are strings; vector element names are numbers.
TEST(Array, EnumeratesElementsThenNamedProperties) {
  auto a = as3::make_array({str("x"), Value()});
  a->set_dynamic(str("p"), str("pv"));
  std::vector<Value> names = names_of(*a);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].as_string(), "0");
  EXPECT_EQ(names[1].as_string(), "1");
  EXPECT_EQ(names[2].as_string(), "p");
  EXPECT_EQ(a->next_value(3).as_string(), "pv");
  EXPECT_TRUE(a->next_value(2).is_undefined());

  auto v = int_vector();
  v->elements = {num(4), num(5)};
  names = names_of(*v);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].is_number());
  EXPECT_EQ(names[1].as_number(), 1);
}

// Cursor 0 and every cursor past the last entry read undefined. next_name_index at 0xFFFFFFFF
// returns 0, so adding one does not wrap around to the start.
TEST(Array, OutOfRangeCursorsReadUndefined) {
  auto a = as3::make_array({num(1), num(2)});
  a->set_dynamic(str("p"), num(3));
  for (uint32_t cursor : {0u, 4u, 100u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(a->next_name(cursor).is_undefined()) << cursor;
    EXPECT_TRUE(a->next_value(cursor).is_undefined()) << cursor;
  }
  EXPECT_EQ(a->next_name_index(0xFFFFFFFFu), 0u);
  // A cursor kept after the array emptied.
  uint32_t held = 2;
  a->elements.clear();
  a->delete_dynamic(str("p"));
  EXPECT_TRUE(a->next_name(held).is_undefined());
  EXPECT_TRUE(a->next_value(held).is_undefined());
  EXPECT_EQ(a->next_name_index(held), 0u);
}

TEST(Array, TextFormJoinsElements) {
  struct Case {
    std::vector<Value> elements;
    const char* text;
  };
  // Null and undefined elements join as empty text, a nested array is flattened into the same
  // comma list, and numbers and booleans use their own text forms.
  const Case cases[] = {
      {{}, ""},
      {{num(1), Value::null(), Value(), str("a")}, "1,,,a"},
      {{num(1), as3::make_object_value(as3::make_array({num(2), num(3)}))}, "1,2,3"},
      {{num(0.5), Value::boolean(true)}, "0.5,true"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(as3::make_array(c.elements)->to_string(), c.text);
  EXPECT_EQ(as3::make_array({num(1), Value(), num(2)})->join("-"), "1--2");
}

// An array reached again while it is still being converted contributes empty text, so a
// self-reference gives "1,". For the pair b and c, each string starts from the array asked for and
// stops when it meets that array again.
TEST(Array, CyclesContributeEmptyText) {
  auto a = as3::make_array({num(1)});
  a->elements.push_back(as3::make_object_value(a));
  EXPECT_EQ(a->to_string(), "1,");
  EXPECT_EQ(as3::to_string(as3::make_object_value(a)), "1,");
  EXPECT_TRUE(std::isnan(as3::to_number(as3::make_object_value(a))));
  EXPECT_FALSE(as3::loose_equals(as3::make_object_value(a), str("x")));

  // Two arrays holding each other.
  auto b = as3::make_array({num(2)});
  auto c = as3::make_array({num(3), as3::make_object_value(b)});
  b->elements.push_back(as3::make_object_value(c));
  EXPECT_EQ(b->to_string(), "2,3,");
  EXPECT_EQ(c->to_string(), "3,2,");

  // The same array twice side by side is not a cycle.
  auto leaf = as3::make_array({num(7)});
  auto twice = as3::make_array({as3::make_object_value(leaf), as3::make_object_value(leaf)});
  EXPECT_EQ(twice->to_string(), "7,7");

  // Break the cycles so the arrays are released.
  a->elements.clear();
  b->elements.clear();
}

// 100000 levels of nesting convert to empty text instead of recursing through every level.
TEST(Array, DeepNestingStopsInsteadOfExhaustingTheStack) {
  auto inner = as3::make_array({num(1)});
  Value outer = as3::make_object_value(inner);
  for (int i = 0; i < 100000; ++i)
    outer = as3::make_object_value(as3::make_array({outer}));
  EXPECT_EQ(as3::to_string(outer), "");
  // Release iteratively, from the outside in.
  while (auto* array = outer.object_as<as3::Array>()) {
    if (array->elements.empty()) break;
    // The inner value is moved out before outer is reassigned, so each array is destroyed after
    // its nested value has been taken out of it, one level per pass.
    Value next = std::move(array->elements[0]);
    outer = std::move(next);
  }
}

// Each failing write must throw a RangeError whose message names kMaxArrayLength, and it must
// leave the array empty rather than half grown. An ordinary index of 1000 still grows the array to
// 1001.
TEST(Array, LengthIsBoundedByARangeError) {
  auto a = as3::make_array({});
  // The first index whose write would need more than the limit, and one far beyond.
  for (double index : {4294967294.0, double(as3::kMaxArrayLength)}) {
    try {
      a->set_dynamic(num(index), num(1));
      ADD_FAILURE() << "no error for index " << index;
    } catch (const as3::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("RangeError: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::to_string(as3::kMaxArrayLength)), std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(a->elements.empty());
  }
  EXPECT_THROW(a->set_length(uint64_t{as3::kMaxArrayLength} + 1), as3::Error);
  EXPECT_THROW(a->set_length(4294967295u), as3::Error);
  a->set_dynamic(num(1000), num(1));
  EXPECT_EQ(a->elements.size(), 1001u);
}

// Growing a vector fills the new slots with its default 0. Shrinking keeps the leading elements.
TEST(Array, SetLengthGrowsAndShrinks) {
  auto v = int_vector();
  v->set_length(3);
  ASSERT_EQ(v->elements.size(), 3u);
  EXPECT_EQ(v->elements[2].as_number(), 0);
  v->elements[0] = str("keep");
  v->set_length(1);
  ASSERT_EQ(v->elements.size(), 1u);
  EXPECT_EQ(v->elements[0].as_string(), "keep");
}

// The native class is chosen from is_vector, and a new array starts as a plain array with an
// undefined element default.
TEST(Array, NativeClassFollowsTheVectorFlag) {
  auto a = as3::make_array({});
  EXPECT_EQ(a->native_class(), &as3::array_native_class);
  EXPECT_FALSE(a->is_vector);
  EXPECT_TRUE(a->element_default.is_undefined());
  EXPECT_EQ(int_vector()->native_class(), &as3::vector_native_class);
}

}  // namespace
