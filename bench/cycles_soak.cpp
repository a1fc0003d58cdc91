// cycles-soak MOVIE PATTERN [off]: runs one pattern of tests/cycles/haxe/Patterns.hx (a class name
// there, such as Pairs) for 20,000 frames of the booted runtime (one round of the pattern, 40
// instances, every tenth frame) and prints the resident memory after the first 5,000 frames and at
// the end, the live objects and the slowest frame. With "off" the automatic cycle collections are
// switched off, which shows what the pattern leaks without them. One pattern per process, so that
// memory freed by one run does not hide the growth of the next.
//
// cycles-soak MOVIE mixed OBJECTS: the game-like heap of bench/game_heap/GameHeap.hx for 24,000
// frames: boxes of mixed objects making about OBJECTS objects, built by the first frame, and every
// frame's garbage rings (some die young, some old). Prints the peak resident memory after 6,000
// frames and at the end, and the pauses of the collections after the first frame.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/game_heap.h"
#include "player/memory_policy.h"
#include "player/resident_memory.h"
#include "player/runtime_driver.h"
#include "script/cycle_collector.h"
#include "script/vm.h"
#include "tests/support/booted_runtime.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kWarmFrames = 5000;
constexpr int kRoundEvery = 10;

constexpr int kMixedFrames = 24000;
constexpr int kMixedWarmFrames = 6000;

void soak(const char* path, const char* pattern) {
  as3::Vm vm(bench::read_movie(path));
  as3::Ref<runtime::Starling> runtime = boot_test_runtime(vm);
  const as3::Value pattern_class = vm.get_definition(pattern);
  long warm_kb = 0;
  double slowest_ms = 0;
  for (int frame = 1; frame <= kFrames; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    if (frame % kRoundEvery == 0) vm.construct(pattern_class, {});
    player::advance_time(*runtime, 1.0 / 60);
    as3::collect_cycles_between_frames();  // as the player's frame loop does
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (frame > kWarmFrames) slowest_ms = std::max(slowest_ms, took.count());
    if (frame == kWarmFrames) warm_kb = player::read_resident_memory().current_kb;
  }
  const long end_kb = player::read_resident_memory().current_kb;
  std::printf(
      "%-18s rss after %d frames %7ld KB, after %d %7ld KB, growth %7ld KB; objects %7zu; slowest frame %.2f "
      "ms\n",
      pattern, kWarmFrames, warm_kb, kFrames, end_kb, end_kb - warm_kb, as3::tracked_object_count(),
      slowest_ms);
  shut_down_runtime(runtime);
}

void soak_mixed(const char* path, std::size_t objects) {
  as3::Vm vm(bench::read_movie(path));
  as3::Ref<runtime::Starling> runtime = boot_test_runtime(vm);
  bench::GameHeap heap(vm);
  bench::Pauses build;
  bench::run_and_collect(build, [&] {
    heap.add_box_objects(objects);
    heap.frame();
    player::advance_time(*runtime, 1.0 / 60);
  });
  bench::Pauses pauses;
  long warm_peak_kb = 0;
  for (int frame = 2; frame <= kMixedFrames; ++frame) {
    bench::run_and_collect(pauses, [&] {
      heap.frame();
      player::advance_time(*runtime, 1.0 / 60);
    });
    if (frame == kMixedWarmFrames) warm_peak_kb = player::read_resident_memory().peak_kb;
  }
  const long end_peak_kb = player::read_resident_memory().peak_kb;
  std::printf(
      "mixed %zu: peak rss after %d frames %7ld KB, after %d %7ld KB, growth %7ld KB; objects %7zu; build "
      "frame "
      "%.1f ms, its collection %.1f ms; after it %d collections, worst %.2f ms, 99.9%% within %.2f ms, mean "
      "%.2f ms; frame %.3f ms\n",
      objects, kMixedWarmFrames, warm_peak_kb, kMixedFrames, end_peak_kb, end_peak_kb - warm_peak_kb,
      as3::tracked_object_count(), build.script_ms, build.worst_ms, pauses.collections, pauses.worst_ms,
      pauses.quantile_ms(0.999), pauses.mean_ms(), pauses.frame_ms());
  heap.reset();
  shut_down_runtime(runtime);
}

int usage() {
  std::fprintf(stderr, "usage: cycles-soak MOVIE PATTERN [off]\n       cycles-soak MOVIE mixed OBJECTS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  player::keep_freed_memory();  // as the player does
  if (argc < 3 || argc > 4) return usage();
  const bool mixed = std::strcmp(argv[2], "mixed") == 0;
  std::size_t objects = 0;
  if (mixed) {
    if (argc != 4 || !std::isdigit(static_cast<unsigned char>(argv[3][0]))) return usage();
    char* end = nullptr;
    objects = std::strtoul(argv[3], &end, 10);
    if (*end != '\0') return usage();
  } else if (argc == 4) {
    if (std::strcmp(argv[3], "off") != 0) return usage();
    as3::set_cycle_collection(false);
  }
  try {
    if (mixed) {
      soak_mixed(argv[1], objects);
    } else {
      soak(argv[1], argv[2]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cycles-soak: %s: %s\n", argv[2], e.what());
    return 1;
  }
  return 0;
}
