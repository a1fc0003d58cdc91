// The String paths the game's script runs most (charAt, indexOf, substr and substring, split,
// concatenation through add, Numbers turned into text) and Math.random, each through the native
// calling convention as script calls reach them; RegExp matching, on the matcher's own thread.
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "natives/classes.h"
#include "natives/regexp.h"
#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/interpreter_arith.h"
#include "script/native_class.h"
#include "script/value.h"
#include "script/vm.h"

namespace {

using as3::Value;

// One machine for the whole process, built on an empty AbcFile on the first call; every benchmark
// passes it to the natives as their calling convention requires.
as3::Vm& machine() {
  static as3::Vm vm{as3::AbcFile{}};
  return vm;
}

// Registers the flash natives into the machine once, on the first call, through the static's
// initializer; later calls only return the machine. Lookups of native members go through here
// first, so the classes are filled before they are searched.
as3::Vm& registered() {
  static bool done = [] {
    natives::register_flash_natives(machine(), runtime::BootConfig{});
    return true;
  }();
  (void)done;
  return machine();
}

// Looks up an instance method by name, after making sure registration has run.
const as3::NativeFunction& method(const as3::NativeClass& cls, const char* name) {
  registered();
  return cls.find_member(name)->method;
}

// The receiver for most String benchmarks: 31 characters, built once outside any timed loop.
const Value kLevelName = as3::make_string_value("levels/world3/level_12_boss.lvl");

void BM_CharAt(benchmark::State& state) {
  const auto& f = method(natives::string_native_class, "charAt");
  std::vector<Value> args = {Value::number(0)};
  double i = 0;
  for (auto _ : state) {
    args[0] = Value::number(i);
    benchmark::DoNotOptimize(f(machine(), kLevelName, args));
    // Counts 0, 1, ..., 30, then back to 0, so each call reads a different position and every
    // character of the level name is used in turn.
    i = i >= 30 ? 0 : i + 1;
  }
}
BENCHMARK(BM_CharAt);

void BM_IndexOf(benchmark::State& state) {
  const auto& f = method(natives::string_native_class, "indexOf");
  // The needle sits near the end of the receiver, so each search runs over most of it.
  const std::vector<Value> args = {as3::make_string_value("_boss")};
  for (auto _ : state)
    benchmark::DoNotOptimize(f(machine(), kLevelName, args));
}
BENCHMARK(BM_IndexOf);

void BM_Substr(benchmark::State& state) {
  const auto& f = method(natives::string_native_class, "substr");
  // By ActionScript's substr(start, length), this takes the six characters from index 7, "world3".
  const std::vector<Value> args = {Value::number(7), Value::number(6)};
  for (auto _ : state)
    benchmark::DoNotOptimize(f(machine(), kLevelName, args));
}
BENCHMARK(BM_Substr);

void BM_Substring(benchmark::State& state) {
  const auto& f = method(natives::string_native_class, "substring");
  // substring(start, end) stops before end: characters 14 to 21, "level_12".
  const std::vector<Value> args = {Value::number(14), Value::number(22)};
  for (auto _ : state)
    benchmark::DoNotOptimize(f(machine(), kLevelName, args));
}
BENCHMARK(BM_Substring);

void BM_Split(benchmark::State& state) {
  const auto& f = method(natives::string_native_class, "split");
  // Ten fields and nine separators, so each call builds a ten-element result.
  const Value csv = as3::make_string_value("12,40,0.5,enemy,true,3,7,1200,ice,99");
  const std::vector<Value> args = {as3::make_string_value(",")};
  for (auto _ : state)
    benchmark::DoNotOptimize(f(machine(), csv, args));
}
BENCHMARK(BM_Split);

// "score: " + n + "/" + total, as the add instruction builds it.
void BM_ConcatenationThroughAdd(benchmark::State& state) {
  const Value label = as3::make_string_value("score: ");
  const Value slash = as3::make_string_value("/");
  double n = 0;
  for (auto _ : state) {
    // Value(label) copies the constant so add_values can take it by value; each later step moves
    // the growing text back in.
    Value text = as3::add_values(Value(label), Value::number(n));
    text = as3::add_values(std::move(text), Value(slash));
    text = as3::add_values(std::move(text), Value::number(1500));
    benchmark::DoNotOptimize(text);
    // n runs from 0 to 1000, so the number part has one to four digits.
    n = n >= 1000 ? 0 : n + 1;
  }
}
BENCHMARK(BM_ConcatenationThroughAdd);

void BM_NumberToString(benchmark::State& state) {
  const auto& f = method(natives::number_native_class, "toString");
  // Start and step are both multiples of 1/8, so x stays exact and the outputs keep short
  // fractions, with an integer now and then (0.125 + 5 × 1.375 = 7).
  double x = 0.125;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(machine(), Value::number(x), {}));
    x += 1.375;
  }
}
BENCHMARK(BM_NumberToString);

void BM_NumberToStringRadix16(benchmark::State& state) {
  const auto& f = method(natives::number_native_class, "toString");
  const std::vector<Value> args = {Value::number(16)};
  double x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(machine(), Value::number(x), args));
    // 4097 is 0x1001, so successive values differ in more than one hex digit and their text
    // lengthens as x grows.
    x += 4097;
  }
}
BENCHMARK(BM_NumberToStringRadix16);

// A RegExp test of a short text: mostly the hand-over to the matcher's thread and back.
void BM_RegExpTestShort(benchmark::State& state) {
  natives::RegExpObject pattern;
  pattern.compile("_boss\\.lvl$", "");
  // Converted once, so the timed loop holds only the search.
  const std::string text = as3::to_string(kLevelName);
  for (auto _ : state)
    benchmark::DoNotOptimize(pattern.search(text));
}
BENCHMARK(BM_RegExpTestShort);

// Every match of a one-byte pattern replaced in a 3,300-byte text: one hand-over for 330 matches.
void BM_RegExpReplaceGlobal(benchmark::State& state) {
  natives::RegExpObject pattern;
  pattern.compile("x", "g");
  std::string text(3300, '.');
  for (std::size_t i = 0; i < text.size(); i += 10)
    text[i] = 'x';
  for (auto _ : state)
    benchmark::DoNotOptimize(pattern.replace(text, "y"));
}
BENCHMARK(BM_RegExpReplaceGlobal);

void BM_MathRandom(benchmark::State& state) {
  // Called directly because this lookup does not go through method(); random is a static member,
  // so it is called with a default Value as its receiver.
  registered();
  const auto& f = natives::math_native_class.find_static_member("random")->method;
  for (auto _ : state)
    benchmark::DoNotOptimize(f(machine(), Value(), {}));
}
BENCHMARK(BM_MathRandom);

}  // namespace
