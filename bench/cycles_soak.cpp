// cycles-soak MOVIE PATTERN [off]: runs one pattern of tests/cycles/haxe/Patterns.hx (a class name
// there, such as Pairs) for 20,000 frames of the booted runtime (one round of the pattern, 40
// instances, every tenth frame) and prints the resident memory after the first 5,000 frames and at
// the end, the live objects and the slowest frame. With "off" the automatic cycle collections are
// switched off, which shows what the pattern leaks without them. One pattern per process, so that
// memory freed by one run does not hide the growth of the next.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/swf_reader.h"
#include "player/memory_policy.h"
#include "player/resident_memory.h"
#include "player/runtime_driver.h"
#include "script/cycle_collector.h"
#include "script/vm.h"
#include "tests/support/booted_runtime.h"
#include "tests/support/slurp.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kWarmFrames = 5000;
constexpr int kRoundEvery = 10;

as3::AbcFile read_movie(const char* path) {
  const std::vector<uint8_t> movie = slurp(path);
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, convert::read_swf_file(movie.data(), movie.size()).abc);
  return abc;
}

void soak(const char* path, const char* pattern) {
  as3::Vm vm(read_movie(path));
  as3::Ref<runtime::Starling> runtime = boot_test_runtime(vm);
  const as3::Value pattern_class = vm.get_definition(pattern);
  long warm_kb = 0;
  double slowest_ms = 0;
  for (int frame = 1; frame <= kFrames; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    if (frame % kRoundEvery == 0) vm.construct(pattern_class, {});
    player::advance_time(*runtime, 1.0 / 60);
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

}  // namespace

int main(int argc, char** argv) {
  player::keep_freed_memory();  // as the player does
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "off") != 0)) {
    std::fprintf(stderr, "usage: cycles-soak MOVIE PATTERN [off]\n");
    return 2;
  }
  if (argc == 4) as3::set_cycle_collection(false);
  try {
    soak(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cycles-soak: %s: %s\n", argv[2], e.what());
    return 1;
  }
  return 0;
}
