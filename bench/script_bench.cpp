// Hot paths of the script object model: value copies, conversions, dynamic properties.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "script/array.h"
#include "script/object.h"
#include "script/value.h"

namespace {

using as3::Value;

void BM_ValueCopyNumber(benchmark::State& state) {
  Value v = Value::number(1.5);
  for (auto _ : state) {
    // Set against BM_ValueCopyObject, this shows what copying an object reference costs over
    // copying a number.
    Value copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyNumber);

void BM_ValueCopyObject(benchmark::State& state) {
  Value v = as3::make_object_value(as3::make_ref<as3::Object>());
  for (auto _ : state) {
    Value copy = v;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyObject);

void BM_ValueMoveObject(benchmark::State& state) {
  Value a = as3::make_object_value(as3::make_ref<as3::Object>());
  Value b;
  for (auto _ : state) {
    // Two moves per iteration leave the object back in a, so every iteration starts from the same
    // state.
    b = std::move(a);
    a = std::move(b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_ValueMoveObject);

void BM_OperandStackPushPop(benchmark::State& state) {
  // What the interpreter does most: copy a local onto the stack, move it off again.
  std::vector<Value> stack;
  // The stack goes from zero elements to one and back each iteration, so with this capacity
  // push_back never reallocates inside the timed loop.
  stack.reserve(16);
  Value local = as3::make_string_value("text");
  for (auto _ : state) {
    stack.push_back(local);
    Value top = std::move(stack.back());
    stack.pop_back();
    benchmark::DoNotOptimize(top);
  }
}
BENCHMARK(BM_OperandStackPushPop);

void BM_NumberToString(benchmark::State& state) {
  // Integers, a negative, exact and inexact fractions and a repeating 1/3; i++ % 10 cycles through
  // them so that no single case dominates.
  const double values[] = {0, 7, 42, 1000, 123456, -3, 0.5, 0.1, 3.14159, 1.0 / 3};
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s = as3::number_to_string(values[i++ % 10]);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_NumberToString);

void BM_NumberToStringInteger(benchmark::State& state) {
  double d = 0;
  for (auto _ : state) {
    std::string s = as3::number_to_string(d);
    // Counts 0 to 100000, then wraps, so the integers have one to six digits.
    d = d < 100000 ? d + 1 : 0;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_NumberToStringInteger);

void BM_StringToNumber(benchmark::State& state) {
  // Includes surrounding spaces and a hexadecimal form as well as plain decimals.
  const std::string texts[] = {"0", "7", "42", "1000", "123456", "-3", "0.5", "3.14159", " 12 ", "0x1F"};
  std::size_t i = 0;
  for (auto _ : state) {
    double d = as3::string_to_number(texts[i++ % 10]);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_StringToNumber);

void BM_ToInt32(benchmark::State& state) {
  Value v = Value::number(123456.75);
  for (auto _ : state) {
    // Hides v's value from the compiler, so the conversion of a constant cannot be folded away.
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(as3::to_int32(v));
  }
}
BENCHMARK(BM_ToInt32);

// An object with twenty dynamic properties, each set to 1, whose key Values are built once here so
// the timed loops look up without making strings.
struct TwentyProperties {
  as3::Object object;
  std::vector<Value> keys;
  TwentyProperties() {
    const char* names[] = {"x",      "y",      "width",    "height", "alpha", "visible", "name",
                           "scaleX", "scaleY", "rotation", "state",  "score", "lives",   "level",
                           "speed",  "target", "timer",    "frame",  "data",  "id"};
    for (const char* n : names) {
      keys.push_back(as3::make_string_value(n));
      object.set_dynamic(keys.back(), Value::number(1));
    }
  }
};

void BM_DynamicGet20(benchmark::State& state) {
  TwentyProperties t;
  std::size_t i = 0;
  Value out;
  for (auto _ : state) {
    // Every key exists, so found is always true; the index cycles through all twenty.
    bool found = t.object.get_dynamic(t.keys[i++ % 20], out);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DynamicGet20);

void BM_DynamicSet20(benchmark::State& state) {
  TwentyProperties t;
  std::size_t i = 0;
  double d = 0;
  for (auto _ : state) {
    // Each key already exists, so the object keeps twenty properties and every call overwrites a
    // value.
    t.object.set_dynamic(t.keys[i++ % 20], Value::number(d));
    d += 1;
  }
  // Placed after the loop so the stores count as observed.
  benchmark::DoNotOptimize(t.object);
}
BENCHMARK(BM_DynamicSet20);

void BM_DynamicGetNumberKey(benchmark::State& state) {
  as3::Object o;
  for (int k = 0; k < 20; ++k)
    o.set_dynamic(Value::number(k), Value::number(k));
  int k = 0;
  Value out;
  for (auto _ : state) {
    // The key Value is made inside the loop, so its construction is part of what is timed.
    o.get_dynamic(Value::number(k), out);
    k = (k + 1) % 20;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DynamicGetNumberKey);

void BM_ArrayIndexGet(benchmark::State& state) {
  std::vector<Value> elements(100, Value::number(1));
  auto a = as3::make_array(std::move(elements));
  double i = 0;
  Value out;
  for (auto _ : state) {
    a->get_dynamic(Value::number(i), out);
    // i walks indices 0 to 99, each within the array's 100 elements.
    i = i < 99 ? i + 1 : 0;
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ArrayIndexGet);

}  // namespace
