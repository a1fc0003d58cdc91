// Native code that calls native code nests on the native stack as script calls do: every way a
// native body is entered counts in the machine's call depth, so endless native recursion ends in
// "Error: stack overflow" (not in a crash), and the depth is whole again afterwards.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interp_fixture.h"
#include "script/array.h"
#include "script/interpreter.h"
#include "script/ref.h"

namespace interp_test {
namespace {

using as3::Value;

// An Array holding `member` of itself (a method bound to the array): a chain back to the array
// that the case breaks at its end.
struct SelfArray {
  as3::Ref<as3::Array> array = as3::make_array({});
  Value value = as3::make_object_value(array);
  Value member;

  SelfArray(as3::Vm& vm, const char* name, std::size_t copies) {
    member = as3::get_property_by_name(vm, value, name);
    array->elements.assign(copies, member);
  }
  ~SelfArray() { array->elements.clear(); }
};

TEST(InterpNativeDepth, NativeRecursionEndsInStackOverflow) {
  struct Case {
    const char* path;
    std::function<void(as3::Vm&)> run;
  };
  const std::vector<Case> cases = {
      {"a native function calling itself through call_function",
       [](as3::Vm& vm) {
         Value self;
         self = as3::make_object_value(as3::make_native_function(
             [&self](as3::Vm& m, const Value&, std::span<const Value>) {
               return as3::call_function(m, self, {}, {});
             },
             0));
         as3::call_function(vm, self, {}, {});
       }},
      {"Function.call of Function.call, 1000 deep",
       [](as3::Vm& vm) {
         Value g = as3::make_object_value(as3::make_native_function(
             [](as3::Vm&, const Value&, std::span<const Value>) { return Value(); }, 0));
         for (int i = 0; i < 1000; ++i)
           g = as3::get_property_by_name(vm, g, "call");
         as3::call_function(vm, g, {}, {});
       }},
      {"forEach given itself",
       [](as3::Vm& vm) {
         SelfArray a(vm, "forEach", 1);
         as3::call_function(vm, a.member, {}, {&a.member, 1});
       }},
      {"a sort comparator that sorts",
       [](as3::Vm& vm) {
         SelfArray a(vm, "sort", 2);
         as3::call_function(vm, a.member, {}, {&a.member, 1});
       }},
      {"forEach called by name (the native-method path of a property call)",
       [](as3::Vm& vm) {
         SelfArray a(vm, "forEach", 1);
         as3::call_property_by_name(vm, a.value, "forEach", {&a.member, 1});
       }},
  };
  for (const Case& c : cases) {
    Program p;
    as3::Vm& vm = p.build();
    EXPECT_EQ(error_of([&] { c.run(vm); }), "Error: stack overflow") << c.path;
    EXPECT_EQ(vm.call_depth, 0) << c.path;
  }
}

// Natives that nest less deeply than the limit run as before.
TEST(InterpNativeDepth, ShallowNativeNestingRuns) {
  Program p;
  as3::Vm& vm = p.build();
  Value g = as3::make_object_value(as3::make_native_function(
      [](as3::Vm&, const Value&, std::span<const Value>) { return Value::number(7); }, 0));
  for (int i = 0; i < as3::kMaxCallDepth - 1; ++i)
    g = as3::get_property_by_name(vm, g, "call");
  EXPECT_EQ(describe(as3::call_function(vm, g, {}, {})), "number 7");
  EXPECT_EQ(vm.call_depth, 0);
}

}  // namespace
}  // namespace interp_test
