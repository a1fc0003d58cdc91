// Pauses of the cycle collector: a full collection over a heap of live objects (held from outside,
// each pointing at its neighbours, and every tenth one in a cycle with the next), and a young
// collection of the objects made since the last one on top of such a heap, which the old objects do
// not slow down. Also the cost of making and freeing an object, which tracking adds to.
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "script/array.h"
#include "script/cycle_collector.h"
#include "script/object.h"
#include "script/value.h"

namespace {

using as3::Value;

// `count` live objects: an array holds them all; each has two slots naming its neighbours.
as3::Ref<as3::Array> live_heap(std::size_t count) {
  auto holder = as3::make_array({});
  holder->elements.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto object = as3::make_ref<as3::Object>();
    object->slots.resize(2);
    if (i > 0) {
      object->slots[0] = holder->elements[i - 1];
      if (i % 10 == 1) holder->elements[i - 1].object_ptr()->slots[1] = as3::make_object_value(object);
    }
    holder->elements.push_back(as3::make_object_value(std::move(object)));
  }
  as3::collect_cycles(true);  // everything is old now
  return holder;
}

void BM_FullCollection(benchmark::State& state) {
  as3::set_cycle_collection(false);
  auto heap = live_heap(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(as3::collect_cycles(true));
  state.counters["objects"] = static_cast<double>(as3::tracked_object_count());
  heap.reset();
  as3::collect_cycles(true);
  as3::set_cycle_collection(true);
}
BENCHMARK(BM_FullCollection)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// 8192 new objects, half of them in garbage pairs, over the live heap.
void BM_YoungCollection(benchmark::State& state) {
  as3::set_cycle_collection(false);
  auto heap = live_heap(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Value> kept;
    for (int i = 0; i < 2048; ++i) {
      auto a = as3::make_ref<as3::Object>();
      auto b = as3::make_ref<as3::Object>();
      a->slots.push_back(as3::make_object_value(b));
      b->slots.push_back(as3::make_object_value(a));
      kept.push_back(as3::make_object_value(as3::make_ref<as3::Object>()));
      kept.push_back(as3::make_object_value(as3::make_ref<as3::Object>()));
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(as3::collect_cycles(false));
    state.PauseTiming();
    kept.clear();
    state.ResumeTiming();
  }
  heap.reset();
  as3::collect_cycles(true);
  as3::set_cycle_collection(true);
}
BENCHMARK(BM_YoungCollection)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MakeAndFreeObject(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(as3::make_ref<as3::Object>());
}
BENCHMARK(BM_MakeAndFreeObject);

}  // namespace
