// Pauses of the cycle collector: a full collection over a heap of live objects (held from outside,
// each pointing at its neighbours, and every tenth one in a cycle with the next), and a young
// collection of the objects made since the last one on top of such a heap, which the old objects do
// not slow down. Also the cost of making and freeing an object, which tracking adds to.
//
// Then the heap of a game, made by compiled script code (bench/game_heap/GameHeap.hx): frames of
// steady garbage over boxes of mixed objects, over a heap of closures, and after a burst of objects
// made in one call. Each such benchmark runs a fixed number of frames; its time is the processor
// time of a frame (script and collection), and its counters give the pauses of the collections.
#include <cstddef>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#ifdef KORVANEL_GAME_HEAP_MOVIE
#include "bench/game_heap.h"
#endif
#include "player/memory_policy.h"
#include "script/array.h"
#include "script/cycle_collector.h"
#include "script/object.h"
#include "script/value.h"

namespace {

// The player's allocator settings, made before the benchmarks allocate, as the player's main does.
[[maybe_unused]] const bool player_allocator = (player::keep_freed_memory(), true);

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

#ifdef KORVANEL_GAME_HEAP_MOVIE

// Twenty seconds at 60 frames a second: long enough for the rings that die old to bring on a
// collection of the whole heap of a million objects.
constexpr int kGameFrames = 2400;

using HeapStep = std::function<void(bench::GameHeap&)>;

// kGameFrames frames of GameHeap's steady garbage over the heap `build` makes before the timing
// (then collected in full, so that it is old). `in_first_frame` runs inside the first frame's call.
void run_game_frames(benchmark::State& state, const HeapStep& build, const HeapStep& in_first_frame) {
  as3::Vm vm(bench::read_movie(KORVANEL_GAME_HEAP_MOVIE));
  bench::GameHeap heap(vm);
  build(heap);
  as3::collect_cycles(true);
  state.counters["heap_objects"] = static_cast<double>(as3::tracked_object_count());
  bench::Pauses pauses;
  bool first = true;
  for (auto _ : state) {
    const double before_ms = pauses.script_ms + pauses.collecting_ms;
    bench::run_and_collect(pauses, [&] {
      if (first && in_first_frame) in_first_frame(heap);
      heap.frame();
    });
    first = false;
    state.SetIterationTime((pauses.script_ms + pauses.collecting_ms - before_ms) / 1e3);
  }
  state.counters["end_objects"] = static_cast<double>(as3::tracked_object_count());
  state.counters["collections"] = pauses.collections;
  state.counters["worst_pause_ms"] = pauses.worst_ms;
  state.counters["mean_pause_ms"] = pauses.mean_ms();
  state.counters["p999_pause_ms"] = pauses.quantile_ms(0.999);
  state.counters["collect_per_frame_ms"] = pauses.collecting_ms / pauses.frames;
  state.counters["script_per_frame_ms"] = pauses.script_ms / pauses.frames;
  heap.reset();
  as3::collect_cycles(true);
}

// A benchmark of run_game_frames: a fixed number of frames, each timed by the frame itself.
void game_frames(benchmark::internal::Benchmark* run) {
  run->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kGameFrames);
}

// Boxes of mixed objects making about range(0) objects.
void BM_MixedHeapFrames(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  run_game_frames(
      state, [objects](bench::GameHeap& heap) { heap.add_box_objects(objects); }, nullptr);
}
BENCHMARK(BM_MixedHeapFrames)->ArgName("objects")->Arg(100000)->Arg(1000000)->Apply(game_frames);

// range(0) closures, each with a scope of its own (two objects a closure).
void BM_ClosureHeapFrames(benchmark::State& state) {
  const auto closures = static_cast<std::size_t>(state.range(0));
  run_game_frames(
      state, [closures](bench::GameHeap& heap) { heap.add_closures(closures); }, nullptr);
}
BENCHMARK(BM_ClosureHeapFrames)->ArgName("closures")->Arg(300000)->Apply(game_frames);

// Boxes of about range(0) objects made by the first frame's call, as a level load makes them,
// and the frames after it.
void BM_BurstFrames(benchmark::State& state) {
  const auto objects = static_cast<std::size_t>(state.range(0));
  run_game_frames(
      state, [](bench::GameHeap&) {}, [objects](bench::GameHeap& heap) { heap.add_box_objects(objects); });
}
BENCHMARK(BM_BurstFrames)->ArgName("objects")->Arg(450000)->Apply(game_frames);

#endif

}  // namespace
