// The Array members behind the game's lists: sort by options and by comparison functions, and the
// element members that must stay cheap (push/pop, indexOf, splice near the end).
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "script/abc_file.h"
#include "script/array.h"
#include "script/function.h"
#include "script/native_class.h"
#include "script/object.h"
#include "script/value.h"
#include "script/vm.h"
#include "tests/support/abc_assembler.h"

namespace {

using as3::Value;

// One Vm over an empty file, made at the first call and shared by every benchmark here that uses
// the call helper or calls the natives with machine().
as3::Vm& machine() {
  static as3::Vm vm{as3::AbcFile{}};
  return vm;
}

// Looks up the named member in the Array descriptor and runs its native method on the receiver;
// the member is expected to exist.
Value call(const char* member, const Value& receiver, std::vector<Value> args) {
  return as3::array_native_class.find_member(member)->method(machine(), receiver, args);
}

// The fixed seed gives the same values on every run, uniform between -1e6 and 1e6.
std::vector<Value> random_numbers(std::size_t n) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  std::vector<Value> values;
  for (std::size_t i = 0; i < n; ++i)
    values.push_back(Value::number(d(rng)));
  return values;
}

// Seed 43 gives a fixed set of 3 to 12 lowercase letters per string.
std::vector<Value> random_strings(std::size_t n) {
  std::mt19937 rng(43);
  std::uniform_int_distribution<int> letter('a', 'z'), length(3, 12);
  std::vector<Value> values;
  for (std::size_t i = 0; i < n; ++i) {
    std::string s(static_cast<std::size_t>(length(rng)), ' ');
    for (char& c : s)
      c = static_cast<char>(letter(rng));
    values.push_back(as3::make_string_value_from_string(std::move(s)));
  }
  return values;
}

// Objects with a dynamic property key holding a random Number.
std::vector<Value> random_objects(std::size_t n) {
  std::vector<Value> values;
  const Value key = as3::make_string_value("key");
  // Reuses random_numbers, so the keys are the same seed-42 values that the number sorts use.
  for (const Value& number : random_numbers(n)) {
    auto o = as3::make_ref<as3::Object>();
    o->set_dynamic(key, number);
    values.push_back(as3::make_object_value(std::move(o)));
  }
  return values;
}

// Sorts a fresh copy of the values per iteration; the copy is not timed.
void sort_loop(benchmark::State& state, const std::vector<Value>& values, const Value& option) {
  // Makes the shared Vm here, so that its construction does not fall into the first timed
  // iteration.
  machine();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh array per iteration, since sort reorders it in place; its construction is excluded
    // from the timing.
    Value array = as3::make_object_value(as3::make_array(values));
    state.ResumeTiming();
    call("sort", array, {option});
    benchmark::DoNotOptimize(array);
  }
  state.SetComplexityN(state.range(0));
}

void BM_SortNumbersNumeric(benchmark::State& state) {
  sort_loop(state, random_numbers(static_cast<std::size_t>(state.range(0))), Value::number(16));
}
// Runs 100, 1,000 and 10,000 elements and fits the times to n log n.
BENCHMARK(BM_SortNumbersNumeric)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oNLogN);

void BM_SortNumbersAsText(benchmark::State& state) {
  // The same numbers as the numeric benchmark, but with a default Value instead of 16 as the
  // argument.
  sort_loop(state, random_numbers(static_cast<std::size_t>(state.range(0))), Value());
}
BENCHMARK(BM_SortNumbersAsText)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oNLogN);

void BM_SortStrings(benchmark::State& state) {
  sort_loop(state, random_strings(static_cast<std::size_t>(state.range(0))), Value());
}
BENCHMARK(BM_SortStrings)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oNLogN);

void BM_SortObjectsNativeComparator(benchmark::State& state) {
  const Value key = as3::make_string_value("key");
  Value comparator = as3::make_object_value(as3::make_native_function(
      [key](as3::Vm&, const Value&, std::span<const Value> args) -> Value {
        Value a, b;
        args[0].object_ptr()->get_dynamic(key, a);
        args[1].object_ptr()->get_dynamic(key, b);
        // The comparison returns the difference of the two keys: negative when the first is
        // smaller, for example keys 3 and 5 give -2.
        return Value::number(a.as_number() - b.as_number());
      },
      2));
  sort_loop(state, random_objects(static_cast<std::size_t>(state.range(0))), comparator);
}
// Smaller sizes (10 to 1,000) than the option sorts, since each comparison is a function call.
BENCHMARK(BM_SortObjectsNativeComparator)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Complexity(benchmark::oNLogN);

// function (a, b) { return a.key - b.key; } in bytecode, run by the interpreter.
void BM_SortObjectsScriptComparator(benchmark::State& state) {
  AbcAssembler a;
  const uint32_t key = a.qname("key");
  AbcCode body;
  body.getlocal_1().getproperty(key).getlocal_2().getproperty(key).subtract().returnvalue();
  // Both parameters are untyped; the body reads key from locals 1 and 2 and returns their
  // difference.
  const uint32_t m = a.method({.params = {0, 0}, .name = "byKey"}, body);
  AbcCode init;
  init.returnvoid();
  a.script(init);
  // A Vm of its own, parsed from the assembled file, so that the Function's method index refers to
  // this method.
  as3::Vm vm{a.parse()};
  auto f = as3::make_ref<as3::Function>();
  f->method_index = static_cast<int>(m);
  f->scope_chain = as3::make_ref<const std::vector<Value>>();
  const Value comparator = as3::make_object_value(std::move(f));
  const std::vector<Value> values = random_objects(static_cast<std::size_t>(state.range(0)));
  // The sort is called directly with this vm, since the call helper always passes the shared
  // machine.
  const as3::NativeFunction& sort = as3::array_native_class.find_member("sort")->method;
  for (auto _ : state) {
    state.PauseTiming();
    Value array = as3::make_object_value(as3::make_array(values));
    state.ResumeTiming();
    sort(vm, array, std::span<const Value>(&comparator, 1));
    benchmark::DoNotOptimize(array);
  }
  state.SetComplexityN(state.range(0));
  // vm is destroyed on return; current_vm is set back to the shared machine for the benchmarks
  // that follow.
  as3::current_vm = &machine();
}
BENCHMARK(BM_SortObjectsScriptComparator)
    ->RangeMultiplier(10)
    ->Range(10, 1000)
    ->Complexity(benchmark::oNLogN);

// One push and one pop on an array of n elements: constant time whatever n.
void BM_PushPop(benchmark::State& state) {
  Value array =
      as3::make_object_value(as3::make_array(random_numbers(static_cast<std::size_t>(state.range(0)))));
  const as3::NativeFunction& push = as3::array_native_class.find_member("push")->method;
  const as3::NativeFunction& pop = as3::array_native_class.find_member("pop")->method;
  const Value x = Value::number(1);
  for (auto _ : state) {
    push(machine(), array, std::span<const Value>(&x, 1));
    // Each push is undone by a pop, so the array stays at n elements in every iteration.
    benchmark::DoNotOptimize(pop(machine(), array, {}));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PushPop)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::o1);

// splice(length - 1, 1, x): removes and inserts at the end; constant time whatever n.
void BM_SpliceAtTheEnd(benchmark::State& state) {
  const auto n = static_cast<double>(state.range(0));
  Value array =
      as3::make_object_value(as3::make_array(random_numbers(static_cast<std::size_t>(state.range(0)))));
  const as3::NativeFunction& splice = as3::array_native_class.find_member("splice")->method;
  // Start n - 1, delete count 1, one new element 7: for n = 10 it removes the element at index 9
  // and puts 7 there, leaving the length at 10.
  const Value args[3] = {Value::number(n - 1), Value::number(1), Value::number(7)};
  for (auto _ : state)
    benchmark::DoNotOptimize(splice(machine(), array, args));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SpliceAtTheEnd)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::o1);

// indexOf of a missing value: one pass over the elements.
void BM_IndexOfMissing(benchmark::State& state) {
  Value array =
      as3::make_object_value(as3::make_array(random_numbers(static_cast<std::size_t>(state.range(0)))));
  const as3::NativeFunction& index_of = as3::array_native_class.find_member("indexOf")->method;
  // A string among Numbers is never found, so every call compares against all n elements.
  const Value missing = as3::make_string_value("missing");
  for (auto _ : state)
    benchmark::DoNotOptimize(index_of(machine(), array, std::span<const Value>(&missing, 1)));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IndexOfMissing)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);

}  // namespace
