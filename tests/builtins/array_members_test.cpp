// The members of Array and Vector called through the native calling convention, the hooks of
// Array and Vector, and the comparator and callback members with native function objects.
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/class_object.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/ref.h"
#include "script/string_limit.h"
#include "tests/builtins/builtin_vm.h"
#include "tests/builtins/values.h"

namespace {

using as3::Value;
using namespace builtins_test;

// A NaN start or count behaves as 0 in the cases below, and a NaN element never matches NaN in
// indexOf.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// receiver.member(args) on a receiver made of the elements: the result and the receiver after.
struct MemberCase {
  std::vector<Value> elements;
  const char* member;
  std::vector<Value> args;
  // This is the expected result as show() renders it: Arrays as [..], vectors as <..>, strings in
  // quotes.
  const char* result;
  // These are the receiver's contents after the call, in the same notation.
  const char* after;
  bool vector = false;  // a Vector.<int> (element default 0) instead of an Array
};

void run_cases(const std::vector<MemberCase>& cases) {
  for (const MemberCase& c : cases) {
    // Each case gets a fresh receiver, since many members change it; a vector gets 0 as its
    // element default.
    Value receiver = c.vector ? vector_of(c.elements, num(0)) : array_of(c.elements);
    std::string args = show_all(c.args);
    const as3::NativeClass& cls = c.vector ? as3::vector_native_class : as3::array_native_class;
    // The member is called through the class's native table, with the receiver as this.
    Value result = call(cls, c.member, receiver, c.args);
    // Failure messages name the case by its starting elements, not by the receiver the call may
    // have changed.
    EXPECT_EQ(show(result), c.result) << show(array_of(c.elements)) << "." << c.member << "(" << args << ")";
    EXPECT_EQ(show(receiver), c.after) << show(array_of(c.elements)) << "." << c.member << "(" << args << ")";
  }
}

std::vector<Value> abc() {
  return {num(1), num(2), num(3)};
}

TEST(ArrayMembers, PushPopShiftUnshift) {
  // pop and shift on an empty Array give undefined, but on an empty vector they give its element
  // default, 0. push and unshift return the new length, and a vector's push stores a String
  // unconverted.
  run_cases({
      {abc(), "push", {}, "3", "[1,2,3]"},
      {abc(), "push", {str("a"), null()}, "5", "[1,2,3,\"a\",null]"},
      {{}, "push", {undef()}, "1", "[undefined]"},
      {abc(), "pop", {}, "3", "[1,2]"},
      {{}, "pop", {}, "undefined", "[]"},
      {{}, "pop", {}, "0", "<>", true},
      {abc(), "shift", {}, "1", "[2,3]"},
      {{}, "shift", {}, "undefined", "[]"},
      {{}, "shift", {}, "0", "<>", true},
      {abc(), "unshift", {str("a"), str("b")}, "5", "[\"a\",\"b\",1,2,3]"},
      {abc(), "unshift", {}, "3", "[1,2,3]"},
      {{}, "push", {str("not coerced")}, "1", "<\"not coerced\">", true},
  });
}

TEST(ArrayMembers, IndexOfAndLastIndexOf) {
  // A negative fromIndex counts from the end (-1 on three elements starts at 2); below -length it
  // clamps to 0, and at or past length nothing is found. NaN and undefined give 0, 1.9 gives 1,
  // and the String "1" is read as 1.
  run_cases({
      {abc(), "indexOf", {num(3), num(-1)}, "2", "[1,2,3]"},
      {abc(), "indexOf", {num(1), num(-1)}, "-1", "[1,2,3]"},
      {abc(), "indexOf", {num(1), num(-10)}, "0", "[1,2,3]"},
      {abc(), "indexOf", {num(1), num(10)}, "-1", "[1,2,3]"},
      {abc(), "indexOf", {num(2), num(kNaN)}, "1", "[1,2,3]"},
      {abc(), "indexOf", {num(2), undef()}, "1", "[1,2,3]"},
      {abc(), "indexOf", {num(2), num(1.9)}, "1", "[1,2,3]"},
      {abc(), "indexOf", {num(1), str("1")}, "-1", "[1,2,3]"},
      {abc(), "indexOf", {str("2")}, "-1", "[1,2,3]"},  // strict: the String 2 is not the Number 2
      {abc(), "indexOf", {}, "-1", "[1,2,3]"},
      {{num(1), undef()}, "indexOf", {}, "1", "[1,undefined]"},
      {{num(kNaN)}, "indexOf", {num(kNaN)}, "-1", "[NaN]"},
      {{}, "indexOf", {undef()}, "-1", "[]"},
      {{num(1), num(2), num(1)}, "indexOf", {num(1), num(1)}, "2", "[1,2,1]"},
      {{num(1), num(2), num(1)}, "lastIndexOf", {num(1)}, "2", "[1,2,1]"},
      {{num(1), num(2), num(1)}, "lastIndexOf", {num(1), num(0)}, "2", "[1,2,1]"},  // second argument unread
      {{num(1), num(2), num(1)}, "lastIndexOf", {num(2), num(-100)}, "1", "[1,2,1]"},
      {abc(), "lastIndexOf", {num(4)}, "-1", "[1,2,3]"},
      {{}, "lastIndexOf", {}, "-1", "[]"},
      {{str("a"), undef()}, "lastIndexOf", {}, "1", "[\"a\",undefined]"},
  });
}

TEST(ArrayMembers, IndexOfFindsObjectsByIdentity) {
  // These are two distinct empty objects: only the object passed matches, never the other one of
  // equal content.
  Value o = make_object_value(as3::make_ref<as3::Object>());
  Value other = make_object_value(as3::make_ref<as3::Object>());
  Value a = array_of({other, o});
  EXPECT_EQ(show(call(as3::array_native_class, "indexOf", a, {o})), "1");
  EXPECT_EQ(show(call(as3::array_native_class, "lastIndexOf", a, {other})), "0");
}

TEST(ArrayMembers, RemoveAtAndInsertAt) {
  // Both count negative indices from the end and truncate fractions. removeAt outside
  // -length..length-1 returns undefined and changes nothing, while insertAt clamps its index to
  // 0..length, so -10 inserts first and 10 appends.
  run_cases({
      {abc(), "removeAt", {num(1)}, "2", "[1,3]"},
      {abc(), "removeAt", {num(-1)}, "3", "[1,2]"},
      {abc(), "removeAt", {num(-3)}, "1", "[2,3]"},
      {abc(), "removeAt", {num(-4)}, "undefined", "[1,2,3]"},
      {abc(), "removeAt", {num(3)}, "undefined", "[1,2,3]"},
      {abc(), "removeAt", {num(1.9)}, "2", "[1,3]"},
      {abc(), "removeAt", {str("2")}, "3", "[1,2]"},
      {abc(), "removeAt", {num(4294967297.0)}, "2", "[1,3]"},  // to_int32 wraps to 1
      {abc(), "removeAt", {}, "1", "[2,3]"},                   // a missing index is undefined: 0
      {{}, "removeAt", {}, "undefined", "[]"},
      {{}, "removeAt", {num(0)}, "undefined", "<>", true},  // out of range: undefined, not the default
      {abc(), "insertAt", {num(1), str("x")}, "undefined", "[1,\"x\",2,3]"},
      {abc(), "insertAt", {num(-1), str("x")}, "undefined", "[1,2,\"x\",3]"},
      {abc(), "insertAt", {num(-10), str("x")}, "undefined", "[\"x\",1,2,3]"},
      {abc(), "insertAt", {num(10), str("x")}, "undefined", "[1,2,3,\"x\"]"},
      {abc(), "insertAt", {num(3), str("x")}, "undefined", "[1,2,3,\"x\"]"},
      {abc(), "insertAt", {num(1)}, "undefined", "[1,undefined,2,3]"},
      {abc(), "insertAt", {}, "undefined", "[undefined,1,2,3]"},
      {{}, "insertAt", {num(5), str("x")}, "undefined", "<\"x\">", true},
  });
}

TEST(ArrayMembers, Splice) {
  // A missing delete count removes to the end, but an explicit undefined, NaN or negative count
  // removes nothing, and counts past the end (99, Infinity) stop at it. The start clamps like
  // insertAt's index: NaN and -10 give 0, and 5 on three elements appends.
  run_cases({
      {abc(), "splice", {num(1)}, "[2,3]", "[1]"},
      {abc(), "splice", {num(-1), num(0), str("x")}, "[]", "[1,2,\"x\",3]"},
      {abc(), "splice", {}, "[1,2,3]", "[]"},
      {abc(), "splice", {undef()}, "[1,2,3]", "[]"},
      {abc(), "splice", {num(0), num(1), str("a"), str("b")}, "[1]", "[\"a\",\"b\",2,3]"},
      {abc(), "splice", {num(0), num(3), str("a")}, "[1,2,3]", "[\"a\"]"},
      {abc(), "splice", {num(1), num(kNaN)}, "[]", "[1,2,3]"},
      {abc(), "splice", {num(1), undef()}, "[]", "[1,2,3]"},
      {abc(), "splice", {num(1), num(-2)}, "[]", "[1,2,3]"},
      {abc(), "splice", {num(1), num(1.9)}, "[2]", "[1,3]"},
      {abc(), "splice", {num(1), num(99)}, "[2,3]", "[1]"},
      {abc(), "splice", {num(1), num(INFINITY)}, "[2,3]", "[1]"},
      {abc(), "splice", {num(kNaN), num(1)}, "[1]", "[2,3]"},
      {abc(), "splice", {num(-10), num(1)}, "[1]", "[2,3]"},
      {abc(), "splice", {num(5), num(1), str("x")}, "[]", "[1,2,3,\"x\"]"},
      {{}, "splice", {num(0), num(0), num(7)}, "[]", "[7]"},
      // a vector's removed elements come back as a vector whose default is undefined
      {abc(), "splice", {num(0), num(1)}, "<1>", "<2,3>", true},
  });
  // The same call is made again outside the table to read the removed vector's default, which the
  // show() text cannot reveal.
  Value v = vector_of(abc(), num(0));
  Value removed = call(as3::vector_native_class, "splice", v, {num(0), num(1)});
  EXPECT_TRUE(removed.object_as<as3::Array>()->element_default.is_undefined());
}

TEST(ArrayMembers, Slice) {
  run_cases({
      {abc(), "slice", {num(-2)}, "[2,3]", "[1,2,3]"},
      {abc(), "slice", {num(2), num(1)}, "[]", "[1,2,3]"},
      {abc(), "slice", {num(kNaN), num(2)}, "[1,2]", "[1,2,3]"},
      {abc(), "slice", {}, "[1,2,3]", "[1,2,3]"},
      {abc(), "slice", {num(1), undef()}, "[2,3]", "[1,2,3]"},
      {abc(), "slice", {undef(), num(1)}, "[1]", "[1,2,3]"},
      {abc(), "slice", {num(-10), num(-1)}, "[1,2]", "[1,2,3]"},
      {abc(), "slice", {num(1), num(kNaN)}, "[]", "[1,2,3]"},
      {abc(), "slice", {num(0), num(99)}, "[1,2,3]", "[1,2,3]"},
      {abc(), "slice", {num(3)}, "[]", "[1,2,3]"},
      {{}, "slice", {num(-1)}, "[]", "[]"},
      {abc(), "slice", {num(1)}, "<2,3>", "<1,2,3>", true},
  });
  Value a = array_of(abc());
  // slice returns a new array even when it copies every element.
  EXPECT_NE(call(as3::array_native_class, "slice", a).object_ptr(), a.object_ptr());
  Value v = vector_of({}, num(0));
  Value part = call(as3::vector_native_class, "slice", v);
  // Unlike splice, a vector's slice keeps the receiver's element default.
  EXPECT_EQ(show(part.object_as<as3::Array>()->element_default), "0");
}

TEST(ArrayMembers, Concat) {
  Value inner = array_of({num(2), num(3)});
  // Array and vector arguments are flattened one level, while arrays nested inside them or inside
  // the receiver stay single elements. Other values, null and undefined included, are appended as
  // they are.
  run_cases({
      {{num(1), inner}, "concat", {num(4), array_of({num(5)})}, "[1,[2,3],4,5]", "[1,[2,3]]"},
      {abc(), "concat", {vector_of({num(4), num(5)}, num(0))}, "[1,2,3,4,5]", "[1,2,3]"},
      {abc(), "concat", {}, "[1,2,3]", "[1,2,3]"},
      {{}, "concat", {null(), undef(), str("s")}, "[null,undefined,\"s\"]", "[]"},
      {abc(), "concat", {array_of({})}, "[1,2,3]", "[1,2,3]"},
      {{num(1)}, "concat", {array_of({str("x")})}, "<1,\"x\">", "<1>", true},
  });
  Value a = array_of(abc());
  // Concatenating an array with itself doubles it into a new array and leaves the receiver
  // unchanged.
  Value joined = call(as3::array_native_class, "concat", a, {a});
  EXPECT_EQ(show(joined), "[1,2,3,1,2,3]");
  EXPECT_NE(joined.object_ptr(), a.object_ptr());
  Value v = vector_of({}, num(0));
  // A vector's concat keeps its element default, here 0.
  EXPECT_EQ(show(call(as3::vector_native_class, "concat", v).object_as<as3::Array>()->element_default), "0");
}

TEST(ArrayMembers, JoinAndToString) {
  std::vector<Value> mixed{num(1), null(), undef(), num(2)};
  // null and undefined elements join as empty text. An undefined or missing separator means ",", a
  // null one becomes the text null, and 0 becomes "0". Nested arrays join with "," whatever the
  // outer separator.
  run_cases({
      {mixed, "join", {str("-")}, "\"1---2\"", "[1,null,undefined,2]"},
      {mixed, "join", {null()}, "\"1nullnullnull2\"", "[1,null,undefined,2]"},
      {mixed, "join", {}, "\"1,,,2\"", "[1,null,undefined,2]"},
      {mixed, "join", {undef()}, "\"1,,,2\"", "[1,null,undefined,2]"},
      {abc(), "join", {num(0)}, "\"10203\"", "[1,2,3]"},
      {abc(), "join", {str("")}, "\"123\"", "[1,2,3]"},
      {{}, "join", {str("-")}, "\"\"", "[]"},
      {{num(1), array_of({num(2), num(3)}), str("a")}, "join", {str(";")}, "\"1;2,3;a\"", "[1,[2,3],\"a\"]"},
      {mixed, "toString", {}, "\"1,,,2\"", "[1,null,undefined,2]"},
      {{}, "toString", {}, "\"\"", "[]"},
      {abc(), "toString", {}, "\"1,2,3\"", "<1,2,3>", true},
  });
}

TEST(ArrayMembers, JoinOfASelfContainingArrayLeavesTheCycleEmpty) {
  // In the cycle, a holds 1, itself and outer, and outer holds a and 2.
  auto a = as3::make_array({num(1)});
  Value self = make_object_value(a);
  a->elements.push_back(self);
  auto outer = as3::make_array({self, num(2)});
  a->elements.push_back(make_object_value(outer));  // a -> outer -> a
  // Any array already being joined gives empty text. So a's own entry is empty, and outer gives ""
  // and 2 joined by ","; then 1, "" and ",2" joined by "-" make 1--,2.
  EXPECT_EQ(show(call(as3::array_native_class, "join", self, {str("-")})), "\"1--,2\"");
  EXPECT_EQ(show(call(as3::array_native_class, "toString", self)), "\"1,,,2\"");
  // Emptying a leaves the arrays no longer referring to each other in a cycle once the test ends.
  a->elements.clear();
}

// Arrays holding the next array twice double the text at each level: the join stops at the
// maximum string length with a RangeError instead of asking for ever more memory.
TEST(ArrayMembers, JoinStopsAtTheMaximumStringLength) {
  // Each level holds the same Value twice, so only 40 small arrays exist while the joined text
  // doubles per level. With the empty separator, four leaves reach at most the limit and eight
  // pass it.
  Value level = str(std::string(as3::kMaxStringLength / 4, 'x'));
  for (int i = 0; i < 40; ++i)
    level = array_of({level, level});
  EXPECT_EQ(error_of([&] {
              call(as3::array_native_class, "join", level, {str("")});
            }).rfind("RangeError: string length ", 0),
            0u);
  EXPECT_EQ(error_of([&] { call(as3::array_native_class, "toString", level); }).rfind("RangeError: ", 0), 0u);
}

TEST(ArrayMembers, ReverseReturnsTheReceiver) {
  run_cases({
      {abc(), "reverse", {}, "[3,2,1]", "[3,2,1]"},
      {{}, "reverse", {}, "[]", "[]"},
      {{num(1), num(2)}, "reverse", {}, "<2,1>", "<2,1>", true},
  });
  Value a = array_of(abc());
  // reverse works in place and returns the receiver itself.
  EXPECT_EQ(call(as3::array_native_class, "reverse", a).object_ptr(), a.object_ptr());
}

TEST(ArrayMembers, Length) {
  Value a = array_of(abc());
  const auto& cls = as3::array_native_class;
  EXPECT_EQ(show(get(cls, "length", a)), "3");
  // Writing length returns undefined; growing an Array pads it with undefined.
  EXPECT_EQ(show(set(cls, "length", a, num(5))), "undefined");
  EXPECT_EQ(show(a), "[1,2,3,undefined,undefined]");
  set(cls, "length", a, str("1"));
  // The String "1" is read as 1, which cuts the array to one element.
  EXPECT_EQ(show(a), "[1]");
  set(cls, "length", a, num(2.7));
  // 2.7 truncates to 2, and on the next write NaN gives length 0.
  EXPECT_EQ(show(a), "[1,undefined]");
  set(cls, "length", a, num(kNaN));
  EXPECT_EQ(show(a), "[]");

  Value v = vector_of({num(7)}, num(0));
  set(as3::vector_native_class, "length", v, num(3));
  // A vector pads with its element default, 0, rather than undefined.
  EXPECT_EQ(show(v), "<7,0,0>");
  EXPECT_EQ(show(get(as3::vector_native_class, "length", v)), "3");

  // -1 becomes 4294967295: far beyond what an array may hold.
  EXPECT_EQ(error_of([&] { set(cls, "length", a, num(-1)); }).rfind("RangeError: ", 0), 0u);
  // The failing write leaves the array as it was.
  EXPECT_EQ(show(a), "[]");
}

// Every way to grow stops at the length an index write stops at, with the same error, before the
// receiver changes; members that do not grow it still work on a full array.
TEST(ArrayMembers, NoMemberGrowsAnArrayPastTheLimit) {
  // The message names limit + 1, the length that any one-element growth of a full array asks for.
  const uint64_t limit = as3::kMaxArrayLength;
  const std::string too_long = "RangeError: array length " + std::to_string(limit + 1) +
                               " exceeds the limit of " + std::to_string(limit);
  auto full = as3::make_array({});
  // One array filled to the limit serves every case, and no case may change its size.
  full->set_length(limit);
  const Value a = make_object_value(full);
  struct Case {
    const char* member;
    std::vector<Value> args;
    const char* error;  // null: no error
    bool vector = false;
  };
  const Value one = array_of({num(1)});
  // The last two cases do not grow the array: a push of nothing, and a splice replacing one
  // element with one.
  const std::vector<Case> cases = {
      {"push", {num(1)}, too_long.c_str()},
      {"push", {num(1)}, too_long.c_str(), true},
      {"unshift", {num(1)}, too_long.c_str()},
      {"insertAt", {num(0), num(1)}, too_long.c_str()},
      {"splice", {num(0), num(0), num(1)}, too_long.c_str()},
      {"concat", {num(1)}, too_long.c_str()},
      {"concat", {one}, too_long.c_str()},
      {"push", {}, nullptr},
      {"splice", {num(0), num(1), num(1)}, nullptr},
  };
  for (const Case& c : cases) {
    // The same object is tried both as an Array and as a vector by flipping is_vector.
    full->is_vector = c.vector;
    const auto& cls = c.vector ? as3::vector_native_class : as3::array_native_class;
    const std::string error = error_of([&] { call(cls, c.member, a, c.args); });
    EXPECT_EQ(error, c.error ? c.error : "no error") << c.member << "(" << show_all(c.args) << ")";
    EXPECT_EQ(full->elements.size(), limit) << c.member << "(" << show_all(c.args) << ")";
  }
  full->is_vector = false;
  EXPECT_EQ(error_of([&] { set(as3::array_native_class, "length", a, num(double(limit + 1))); }), too_long);
  // An index write at index limit would make the length limit + 1, and it fails with the same
  // text.
  EXPECT_EQ(error_of([&] { full->set_dynamic(num(double(limit)), num(1)); }), too_long);
}

TEST(ArrayMembers, EveryMemberRefusesAReceiverThatIsNotAnArray) {
  // None of these is an Array: undefined, null, a Number, a String that looks like a list, and a
  // plain Object.
  const Value receivers[] = {undef(), null(), num(3), str("1,2"),
                             make_object_value(as3::make_ref<as3::Object>())};
  const char* methods[] = {"push",     "pop",      "shift",   "unshift", "indexOf", "lastIndexOf",
                           "removeAt", "insertAt", "splice",  "slice",   "concat",  "join",
                           "reverse",  "sort",     "forEach", "toString"};
  for (const auto* cls : {&as3::array_native_class, &as3::vector_native_class}) {
    for (const Value& r : receivers) {
      for (const char* m : methods) {
        EXPECT_EQ(error_of([&] { call(*cls, m, r, {num(1)}); }), "TypeError: not an Array")
            << m << " on " << show(r);
      }
      EXPECT_EQ(error_of([&] { get(*cls, "length", r); }), "TypeError: not an Array");
      EXPECT_EQ(error_of([&] { set(*cls, "length", r, num(1)); }), "TypeError: not an Array");
    }
  }
  // fixed is a vector member but applies the same receiver check.
  EXPECT_EQ(error_of([&] { get(as3::vector_native_class, "fixed", num(1)); }), "TypeError: not an Array");
  EXPECT_EQ(error_of([&] { set(as3::vector_native_class, "fixed", num(1), boolean(true)); }),
            "TypeError: not an Array");
}

TEST(ArrayMembers, MembersTakeEitherKindOfReceiver) {
  // One table serves both classes: an Array member works on a vector and the other way round.
  Value v = vector_of(abc(), num(0));
  // pop through the Array table on a vector returns that vector's last element.
  EXPECT_EQ(show(call(as3::array_native_class, "pop", v)), "3");
  Value a = array_of(abc());
  EXPECT_EQ(show(call(as3::vector_native_class, "pop", a)), "3");
}

// ---- sort ----

// A native function object comparing as the given body does, counting its calls.
struct Comparator {
  // This counts every call of the native function.
  int calls = 0;
  // This is the native function object that gets passed to sort.
  Value function;
};

template <class F>
as3::Ref<Comparator> comparator(F body) {
  // The returned Ref owns the Comparator, while the closure keeps only a raw pointer to it, so
  // calls are valid only while that Ref lives.
  auto c = as3::make_ref<Comparator>();
  Comparator* raw = c.get();
  c->function = make_object_value(as3::make_native_function(
      [raw, body](as3::Vm&, const Value& self, std::span<const Value> args) -> Value {
        ++raw->calls;
        // sort calls the comparator with undefined as this and exactly two arguments.
        EXPECT_TRUE(self.is_undefined());
        EXPECT_EQ(args.size(), 2u);
        return body(args[0], args[1]);
      },
      2));
  return c;
}

TEST(ArraySort, OptionsAndReceiver) {
  // Without options, elements sort as text, so 10 comes before 9. By these cases, 16 sorts by
  // number and 18 by number descending, while 1 keeps the text order of these numbers. A String
  // "16" reads as 16, and a second argument after a Number is ignored. null and undefined land
  // after the rest, undefined last.
  run_cases({
      {{num(10), num(9), num(1)}, "sort", {}, "[1,10,9]", "[1,10,9]"},
      {{num(10), num(9), num(1)}, "sort", {num(16)}, "[1,9,10]", "[1,9,10]"},
      {{num(10), num(9), num(1)}, "sort", {num(18)}, "[10,9,1]", "[10,9,1]"},
      {{num(10), num(9), num(1)}, "sort", {num(1)}, "[1,10,9]", "[1,10,9]"},
      {{num(10), num(9), num(1)}, "sort", {undef()}, "[1,10,9]", "[1,10,9]"},
      {{num(10), num(9), num(1)}, "sort", {str("16")}, "[1,9,10]", "[1,9,10]"},
      {{num(10), num(9), num(1)}, "sort", {num(16), num(2)}, "[1,9,10]", "[1,9,10]"},
      // an object that is not a function gives the options 0
      {{num(10), num(9), num(1)},
       "sort",
       {make_object_value(as3::make_ref<as3::Object>())},
       "[1,10,9]",
       "[1,10,9]"},
      {{str("b"), undef(), null(), str("a")},
       "sort",
       {},
       "[\"a\",\"b\",null,undefined]",
       "[\"a\",\"b\",null,undefined]"},
      {{num(3), num(1), num(2)}, "sort", {num(16)}, "<1,2,3>", "<1,2,3>", true},
  });
  Value a = array_of(abc());
  // sort returns the receiver itself.
  EXPECT_EQ(call(as3::array_native_class, "sort", a).object_ptr(), a.object_ptr());
}

TEST(ArraySort, ComparatorFunctions) {
  auto by_number =
      comparator([](const Value& a, const Value& b) { return num(as3::to_number(a) - as3::to_number(b)); });
  auto always_zero = comparator([](const Value&, const Value&) { return num(0); });
  auto by_text = comparator([](const Value& a, const Value& b) {
    // results that are not Numbers go through to_number: "-1" comes first, "x" (NaN) does not
    return as3::to_string(a) < as3::to_string(b) ? str("-1") : str("x");
  });
  auto reversed =
      comparator([](const Value& a, const Value& b) { return num(as3::to_number(b) - as3::to_number(a)); });
  struct Case {
    std::vector<Value> elements;
    as3::Ref<Comparator> by;
    const char* after;
  };
  // always_zero keeps the original order, and by_text orders 1, 10, 9 as text.
  const Case cases[] = {
      {{num(10), num(9), num(1), num(9)}, by_number, "[1,9,9,10]"},
      {{num(3), str("a"), num(1), str("b")}, always_zero, "[3,\"a\",1,\"b\"]"},
      {{num(10), num(9), num(1)}, by_text, "[1,10,9]"},
      {{num(1), num(3), num(2)}, reversed, "[3,2,1]"},
      // stable: equal keys (1 and "1", 2 and "2") keep their order
      {{str("2"), num(1), num(2), str("1"), num(0)}, by_number, "[0,1,\"1\",\"2\",2]"},
      {{str("2"), num(1), num(2), str("1"), num(0)}, reversed, "[\"2\",2,1,\"1\",0]"},
      {{}, by_number, "[]"},
      {{num(5)}, by_number, "[5]"},
  };
  for (const Case& c : cases) {
    Value a = array_of(c.elements);
    Value result = call(as3::array_native_class, "sort", a, {c.by->function, num(16)});
    EXPECT_EQ(result.object_ptr(), a.object_ptr());
    EXPECT_EQ(show(a), c.after) << show(array_of(c.elements));
  }
  // Only one case uses always_zero, and four elements already in order need three comparisons.
  EXPECT_EQ(always_zero->calls, 3);  // in order already: one comparison per neighbour pair
}

TEST(ArraySort, AShuffleComparatorKeepsEveryElement) {
  // The common random-shuffle comparator is no ordering at all; the sort must still end with the
  // same elements.
  std::mt19937 rng(11);
  // Each call returns a random number in -1..1, so the answers contradict each other from call to
  // call.
  auto shuffle = comparator(
      [&](const Value&, const Value&) { return num(std::uniform_real_distribution<>(-1, 1)(rng)); });
  for (int n : {2, 9, 50, 500}) {
    std::vector<Value> elements;
    for (int i = 0; i < n; ++i)
      elements.push_back(num(i));
    Value a = array_of(elements);
    call(as3::array_native_class, "sort", a, {shuffle->function});
    // The numeric sort afterwards gives 0..n-1 exactly when no element was lost or duplicated by
    // the shuffle sort.
    call(as3::array_native_class, "sort", a, {num(16)});
    EXPECT_EQ(show(a), show(array_of(elements))) << n;
  }
}

TEST(ArraySort, AComparatorThatChangesTheArray) {
  // The comparator empties the array and refills it with junk on every call; the sort works on a
  // copy, so the sorted elements replace whatever the comparator left behind.
  auto target = as3::make_array({});
  Value a = make_object_value(target);
  std::vector<Value> elements;
  for (int i = 40; i > 0; --i)
    elements.push_back(num(i));
  target->elements = elements;
  // The lambda captures target by reference, so each call clears and refills the very array being
  // sorted.
  auto meddler = comparator([&](const Value& x, const Value& y) {
    target->elements.clear();
    target->elements.resize(3, str("junk"));
    return num(as3::to_number(x) - as3::to_number(y));
  });
  call(as3::array_native_class, "sort", a, {meddler->function});
  // The sorted elements replace the three junk ones, giving 1 to 40 in order.
  ASSERT_EQ(target->elements.size(), 40u);
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(show(target->elements[i]), std::to_string(i + 1));
}

TEST(ArraySort, AComparatorErrorPassesThroughAndLeavesTheArray) {
  int calls = 0;
  Value failing = make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value>) -> Value {
        // The function throws on the fifth comparison, partway through sorting six elements.
        if (++calls == 5) throw as3::Error("TypeError: comparator failed");
        return num(-1);
      },
      2));
  Value a = array_of({num(5), num(4), num(3), num(2), num(1), num(0)});
  EXPECT_EQ(error_of([&] { call(as3::array_native_class, "sort", a, {failing}); }),
            "TypeError: comparator failed");
  EXPECT_EQ(calls, 5);
  // The array keeps its original order, since nothing was written back before the error.
  EXPECT_EQ(show(a), "[5,4,3,2,1,0]");
}

// ---- forEach ----

TEST(ArrayForEach, CallsWithElementIndexAndReceiverOverASnapshot) {
  std::vector<std::string> seen;
  Value a = array_of({str("x"), num(7)});
  Value this_value = str("this");
  Value callback = make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value& self, std::span<const Value> args) -> Value {
        // Each call records this, then the arguments: element, index and receiver.
        seen.push_back(show(self) + " " + show_all({args.begin(), args.end()}));
        // growing the array does not extend the walk
        a.object_as<as3::Array>()->elements.push_back(num(99));
        return num(123);
      },
      3));
  // forEach returns undefined, whatever the callback returns.
  EXPECT_EQ(show(call(as3::array_native_class, "forEach", a, {callback, this_value})), "undefined");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "\"this\" \"x\" 0 [\"x\",7]");
  // The receiver passed on the second call already holds the 99 added by the first, yet the walk
  // stops after the two original elements.
  EXPECT_EQ(seen[1], "\"this\" 7 1 [\"x\",7,99]");

  seen.clear();
  a = array_of({num(1)});
  call(as3::array_native_class, "forEach", a, {callback});
  ASSERT_EQ(seen.size(), 1u);
  // Without a this argument, the callback gets undefined as this.
  EXPECT_EQ(seen[0].substr(0, 12), "undefined 1 ");
}

TEST(ArrayForEach, ErrorsEndTheLoopAndAMissingCallbackIsUndefined) {
  int calls = 0;
  Value failing = make_object_value(as3::make_native_function(
      [&](as3::Vm&, const Value&, std::span<const Value>) -> Value {
        if (++calls == 2) throw as3::Error("Error: stop");
        return Value();
      },
      3));
  Value a = array_of(abc());
  EXPECT_EQ(error_of([&] { call(as3::array_native_class, "forEach", a, {failing}); }), "Error: stop");
  // The error ends the loop, so the third element is never visited.
  EXPECT_EQ(calls, 2);

  // No callback: undefined is called, which is not a function; on an empty array nothing is called.
  EXPECT_EQ(error_of([&] { call(as3::array_native_class, "forEach", a); }).rfind("TypeError: ", 0), 0u);
  EXPECT_EQ(error_of([&] { call(as3::array_native_class, "forEach", array_of({})); }), "no error");
}

// ---- hooks of Array and Vector ----

TEST(ArrayHooks, ConstructHook) {
  struct Case {
    std::vector<Value> args;
    const char* made;
  };
  // A single Number gives that many undefined elements, truncated (2.5 makes 2). Any other single
  // argument, or two or more arguments, become the elements.
  const Case cases[] = {
      {{num(3)}, "[undefined,undefined,undefined]"},
      {{str("3")}, "[\"3\"]"},
      {{num(2.5)}, "[undefined,undefined]"},
      {{num(0)}, "[]"},
      {{}, "[]"},
      {{num(1), num(2)}, "[1,2]"},
      {{num(3), undef()}, "[3,undefined]"},
      {{null()}, "[null]"},
      {{array_of({num(1)})}, "[[1]]"},
  };
  for (const Case& c : cases) {
    Value made = vm().construct(make_object_value(as3::array_native_class.class_object), c.args);
    ASSERT_TRUE(made.object_as<as3::Array>()) << show_all(c.args);
    EXPECT_FALSE(made.object_as<as3::Array>()->is_vector);
    EXPECT_EQ(show(made), c.made) << show_all(c.args);
  }
  // A single -1 as the length fails with a RangeError.
  EXPECT_EQ(error_of([] {
              vm().construct(make_object_value(as3::array_native_class.class_object),
                             std::vector<Value>{num(-1)});
            }).rfind("RangeError: ", 0),
            0u);
  const Value plain = make_object_value(as3::make_ref<as3::Object>());
  // Calling the hook directly with a plain object as the new instance fails the Array check.
  EXPECT_EQ(error_of([&] { as3::array_native_class.construct_hook(vm(), plain, {}); }),
            "TypeError: not an Array");
}

TEST(ArrayHooks, CallHookAlwaysHoldsTheArguments) {
  const Value array_class = make_object_value(as3::array_native_class.class_object);
  struct Case {
    std::vector<Value> args;
    const char* made;
  };
  // When called rather than constructed, Array(3) holds 3 instead of making three elements.
  const Case cases[] = {{{num(3)}, "[3]"}, {{}, "[]"}, {{num(1), str("b")}, "[1,\"b\"]"}};
  for (const Case& c : cases) {
    Value made = call_function(vm(), array_class, undef(), c.args);
    EXPECT_EQ(show(made), c.made);
  }
}

TEST(VectorHooks, CallHookCopiesAListUnchanged) {
  // This class object is built by hand rather than through apply_type: it uses the vector table,
  // has element default 0 and is marked ready.
  auto int_class = as3::make_ref<as3::ClassObject>();
  int_class->descriptor = &as3::vector_native_class;
  int_class->element_default = num(0);
  int_class->ready = true;
  const Value vector_int = make_object_value(int_class);
  Value source = array_of({num(1), str("2")});
  struct Case {
    std::vector<Value> args;
    const char* made;
  };
  // Array and vector arguments are copied element for element without conversion, so the String
  // "2" stays a String. A Number, null or no argument gives an empty vector.
  const Case cases[] = {
      {{source}, "<1,\"2\">"}, {{vector_of({num(4)}, null())}, "<4>"}, {{num(5)}, "<>"}, {{}, "<>"},
      {{null()}, "<>"},
  };
  for (const Case& c : cases) {
    Value made = call_function(vm(), vector_int, undef(), c.args);
    ASSERT_TRUE(made.object_as<as3::Array>());
    EXPECT_EQ(show(made), c.made);
    EXPECT_EQ(show(made.object_as<as3::Array>()->element_default), "0");
    // Each result is a new object, never the source itself.
    EXPECT_NE(made.object_ptr(), source.object_ptr());
  }
  // the copy is not shared with the source
  Value made = call_function(vm(), vector_int, undef(), std::vector<Value>{source});
  // Clearing the source afterwards leaves the copy as it was.
  source.object_as<as3::Array>()->elements.clear();
  EXPECT_EQ(show(made), "<1,\"2\">");
  // A call with no arguments makes an empty vector, whose pop gives the default 0.
  EXPECT_EQ(show(call(as3::vector_native_class, "pop", call_function(vm(), vector_int, undef(), {}))), "0");
}

TEST(VectorHooks, CallHookTakesTheDefaultOfTheCalledClass) {
  // Vector.<*> (applytype with null) starts elements at null; the bare Vector class at undefined.
  const Value vector_class = make_object_value(as3::vector_native_class.class_object);
  const Value vector_any = vm().apply_type(vector_class, std::vector<Value>{null()});
  struct Case {
    Value cls;
    const char* element_default;
  };
  for (const Case& c : {Case{vector_any, "null"}, Case{vector_class, "undefined"}}) {
    Value made = call_function(vm(), c.cls, undef(), std::vector<Value>{array_of({num(1)})});
    ASSERT_TRUE(made.object_as<as3::Array>());
    EXPECT_TRUE(made.object_as<as3::Array>()->is_vector);
    EXPECT_EQ(show(made), "<1>");
    // The made vector's default follows the class that was called, not the argument's default.
    EXPECT_EQ(show(made.object_as<as3::Array>()->element_default), c.element_default);
  }
}

TEST(VectorHooks, FixedIsAlwaysFalse) {
  Value v = vector_of(abc(), num(0));
  EXPECT_EQ(show(get(as3::vector_native_class, "fixed", v)), "false");
  // Setting fixed returns undefined and changes nothing.
  EXPECT_EQ(show(set(as3::vector_native_class, "fixed", v, boolean(true))), "undefined");
  EXPECT_EQ(show(get(as3::vector_native_class, "fixed", v)), "false");
  // push still grows the vector, returning the new length 4.
  EXPECT_EQ(show(call(as3::vector_native_class, "push", v, {num(4)})), "4");
}

}  // namespace
