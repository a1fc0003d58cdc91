// Speed of the bytecode interpreter on small assembled programs. Each benchmark calls one method
// that runs a loop of kLoop iterations; the "per_iter" counter is the time of one iteration of that
// loop in seconds (one fib call for the recursive benchmark).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "script/function.h"
#include "script/vm.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/script_fixture.h"

namespace {

constexpr int kLoop = 10000;

// A machine over the assembled file, whose methods run as plain functions.
using Bench = script_test::ScriptMachine;

void report(benchmark::State& state, double per_run) {
  state.counters["per_iter"] = benchmark::Counter(static_cast<double>(state.iterations()) * per_run,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// for (i = 0; i < n; i++) {} around `body`, with i in register 1 and n the int pool's kLoop.
AbcCode counted_loop(AbcAssembler& a, const std::function<void(AbcCode&)>& body,
                     const std::function<void(AbcCode&)>& setup = {}) {
  AbcCode code;
  AbcLabel top = code.new_label(), test = code.new_label();
  if (setup) setup(code);
  code.pushbyte(0).setlocal_1().jump(test);
  code.bind(top);
  body(code);
  code.inclocal_i(1);
  code.bind(test).getlocal_1().pushint(a.int32(kLoop)).iflt(top);
  code.returnvoid();
  return code;
}

void BM_CountingLoop(benchmark::State& state) {
  AbcAssembler a;
  const uint32_t m = a.method({.name = "count"}, counted_loop(a, [](AbcCode&) {}));
  Bench b(a);
  for (auto _ : state)
    b.call(m);
  report(state, kLoop);
}
BENCHMARK(BM_CountingLoop);

// class Fib { static function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } }
void BM_RecursiveFib25(benchmark::State& state) {
  AbcAssembler a;
  const uint32_t fib = a.qname("fib"), Fib = a.qname("Fib");
  AbcCode code;
  AbcLabel small = code.new_label();
  code.getlocal_1().pushbyte(2).iflt(small);
  code.getlocal_0().getlocal_1().decrement().callproperty(fib, 1);
  code.getlocal_0().getlocal_1().pushbyte(2).subtract().callproperty(fib, 1);
  code.add().returnvalue();
  code.bind(small).getlocal_1().returnvalue();
  const uint32_t fib_method = a.method({.params = {0}, .name = "fib"}, code);
  const uint32_t cls = a.add_class({.name = Fib, .class_traits = AbcTraits().method(fib, fib_method)});
  AbcCode make;
  make.pushnull().newclass(cls).returnvalue();
  const uint32_t make_class = a.method({.name = "make"}, make);
  Bench b(a);
  const as3::Value fib_class = b.call(make_class);
  const as3::Value n = as3::Value::number(25);
  // fib(25) makes 242785 calls.
  for (auto _ : state)
    benchmark::DoNotOptimize(b.call(fib_method, std::span<const as3::Value>(&n, 1), fib_class));
  report(state, 242785);
}
BENCHMARK(BM_RecursiveFib25)->Unit(benchmark::kMillisecond);

// class Counter { var x; function add(v) { return v + 1; } }: instance calls, slot and dynamic
// property reads and writes. The loops run with the object as their receiver (register 0).
struct ScriptObjects {
  AbcAssembler a;
  uint32_t x = a.qname("x"), add = a.qname("add"), Counter = a.qname("Counter");
  uint32_t make_instance = 0, make_dynamic = 0;
  ScriptObjects() {
    AbcCode add_code;
    add_code.getlocal_1().increment().returnvalue();
    const uint32_t add_method = a.method({.params = {0}, .name = "add"}, add_code);
    const uint32_t cls =
        a.add_class({.name = Counter, .instance_traits = AbcTraits().slot(x).method(add, add_method)});
    AbcCode instance;
    instance.pushnull().newclass(cls).construct(0).dup().pushbyte(0).setproperty(x).returnvalue();
    make_instance = a.method({.name = "makeInstance"}, instance);
    AbcCode dynamic;
    dynamic.newobject(0).dup().pushbyte(0).setproperty(x).returnvalue();
    make_dynamic = a.method({.name = "makeDynamic"}, dynamic);
  }
  uint32_t loop(const std::function<void(AbcCode&)>& body) {
    return a.method({.name = "loop"}, counted_loop(a, body));
  }
};

void run_on(benchmark::State& state, ScriptObjects& s, uint32_t make, uint32_t loop) {
  Bench b(s.a);
  const as3::Value object = b.call(make);
  for (auto _ : state)
    b.call(loop, {}, object);
  report(state, kLoop);
}

void BM_MethodCallOnInstance(benchmark::State& state) {
  ScriptObjects s;
  const uint32_t m = s.loop([&](AbcCode& c) { c.getlocal_0().getlocal_1().callproperty(s.add, 1).pop(); });
  run_on(state, s, s.make_instance, m);
}
BENCHMARK(BM_MethodCallOnInstance);

void BM_SlotReadWriteOnInstance(benchmark::State& state) {
  ScriptObjects s;
  const uint32_t m =
      s.loop([&](AbcCode& c) { c.getlocal_0().getlocal_0().getproperty(s.x).increment().setproperty(s.x); });
  run_on(state, s, s.make_instance, m);
}
BENCHMARK(BM_SlotReadWriteOnInstance);

void BM_DynamicReadWrite(benchmark::State& state) {
  ScriptObjects s;
  const uint32_t m =
      s.loop([&](AbcCode& c) { c.getlocal_0().getlocal_0().getproperty(s.x).increment().setproperty(s.x); });
  run_on(state, s, s.make_dynamic, m);
}
BENCHMARK(BM_DynamicReadWrite);

// a.push(i), then a[i] read back, on an Array.
void BM_ArrayPushAndIndex(benchmark::State& state) {
  AbcAssembler a;
  const uint32_t push = a.qname("push");
  const uint32_t element = a.multiname_l(a.ns_set({a.package_ns()}));
  const uint32_t m = a.method({.name = "loop"},
                              counted_loop(
                                  a,
                                  [&](AbcCode& c) {
                                    c.getlocal_2().getlocal_1().callpropvoid(push, 1);
                                    c.getlocal_2().getlocal_1().getproperty(element).pop();
                                  },
                                  [](AbcCode& c) { c.newarray(0).setlocal_2(); }),
                              {.local_count = 3});
  Bench b(a);
  for (auto _ : state)
    b.call(m);
  report(state, kLoop);
}
BENCHMARK(BM_ArrayPushAndIndex);

// t = s + i with a short string s: one new String per iteration.
void BM_StringConcatenation(benchmark::State& state) {
  AbcAssembler a;
  const uint32_t m = a.method({.name = "loop"},
                              counted_loop(
                                  a, [&](AbcCode& c) { c.getlocal_2().getlocal_1().add().setlocal_3(); },
                                  [&](AbcCode& c) { c.pushstring(a.str("item number ")).setlocal_2(); }),
                              {.local_count = 4});
  Bench b(a);
  for (auto _ : state)
    b.call(m);
  report(state, kLoop);
}
BENCHMARK(BM_StringConcatenation);

// g read by name (getlex) in a closure whose captured scope, an activation, does not declare g:
// the global lookup cache answers every read.
void BM_GlobalReadInClosure(benchmark::State& state) {
  AbcAssembler a;
  const uint32_t g = a.qname("g");
  AbcCode init;
  init.returnvoid();
  a.script(init, AbcTraits().slot(g));
  const uint32_t loop = a.method({.name = "loop"}, counted_loop(a, [&](AbcCode& c) { c.getlex(g).pop(); }));
  AbcCode make;
  make.newactivation().pushscope().newfunction(loop).returnvalue();
  const uint32_t maker = a.method({.name = "make", .flags = as3::kMethodNeedActivation}, make);
  Bench b(a);
  const as3::Value closure = b.call(maker);
  for (auto _ : state)
    as3::call_function(b.vm(), closure, as3::Value(), {});
  report(state, kLoop);
}
BENCHMARK(BM_GlobalReadInClosure);

}  // namespace
