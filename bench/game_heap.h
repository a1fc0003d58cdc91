// The game-like heap of bench/game_heap/GameHeap.hx driven from outside, frame by frame, for the
// cycle collector's benchmarks and cycles-soak. A frame runs its script with the automatic
// collections off, then times the collection that would follow it (collect_cycles_when_due), so
// that the figures hold for any collector behind that call.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/swf_reader.h"
#include "script/abc_file.h"
#include "script/cycle_collector.h"
#include "script/value.h"
#include "script/vm.h"
#include "tests/support/slurp.h"

namespace bench {

inline as3::AbcFile read_movie(const char* path) {
  const std::vector<uint8_t> movie = slurp(path);
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, convert::read_swf_file(movie.data(), movie.size()).abc);
  return abc;
}

// Processor time of the calling thread, in milliseconds.
inline double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The pauses of the collections after a run of frames. A frame's collection counts as one when it
// freed something: every frame leaves garbage rings, so a collection that looks at them frees some.
struct Pauses {
  int frames = 0;
  int collections = 0;
  double worst_ms = 0;
  double collecting_ms = 0;  // all frames' collection time, collections or not
  double in_collections_ms = 0;
  double script_ms = 0;
  std::vector<double> all_ms;  // every pause, collection or not

  void add(double script, double pause, bool collected) {
    ++frames;
    script_ms += script;
    add_pause(pause, collected);
  }
  // A pause of the frame's besides the one after its script.
  void add_pause(double pause, bool collected) {
    collecting_ms += pause;
    worst_ms = std::max(worst_ms, pause);
    all_ms.push_back(pause);
    if (collected) {
      ++collections;
      in_collections_ms += pause;
    }
  }
  // The pause that this fraction of all pauses (a number below 1) do not exceed.
  double quantile_ms(double fraction) const {
    if (all_ms.empty()) return 0.0;
    std::vector<double> sorted = all_ms;
    const auto at =
        sorted.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(sorted.size() - 1));
    std::nth_element(sorted.begin(), at, sorted.end());
    return *at;
  }
  double mean_ms() const { return collections ? in_collections_ms / collections : 0.0; }
  double frame_ms() const { return frames ? (script_ms + collecting_ms) / frames : 0.0; }
};

// Times the collection that is due after a script call made with the collections off, the call
// itself, and the step the frame loop takes between two frames.
template <class ScriptCall>
void run_and_collect(Pauses& pauses, ScriptCall&& call) {
  as3::set_cycle_collection(false);
  const double t0 = thread_cpu_ms();
  call();
  const double t1 = thread_cpu_ms();
  as3::set_cycle_collection(true);
  const std::size_t before = as3::tracked_object_count();
  as3::collect_cycles_when_due();
  const double t2 = thread_cpu_ms();
  const std::size_t between = as3::tracked_object_count();
  pauses.add(t1 - t0, t2 - t1, between < before);
  as3::collect_cycles_between_frames();
  pauses.add_pause(thread_cpu_ms() - t2, as3::tracked_object_count() < between);
}

// The static functions of GameHeap in a machine that runs the movie.
class GameHeap {
 public:
  explicit GameHeap(as3::Vm& vm) : vm_(vm), class_(vm.get_definition("GameHeap")) { call("reset"); }

  void add_boxes(std::size_t count) { call("addBoxes", static_cast<double>(count)); }
  void add_closures(std::size_t count) { call("addClosures", static_cast<double>(count)); }
  // Boxes that make about `objects` tracked objects.
  void add_box_objects(std::size_t objects) { add_boxes(objects / kObjectsPerBox); }
  void frame() { call("frame"); }
  void reset() { call("reset"); }

  static constexpr std::size_t kObjectsPerBox = 5;

 private:
  void call(const char* name) { as3::call_property_by_name(vm_, class_, name, {}); }
  void call(const char* name, double argument) {
    const as3::Value value = as3::Value::number(argument);
    as3::call_property_by_name(vm_, class_, name, std::span(&value, 1));
  }

  as3::Vm& vm_;
  as3::Value class_;
};

}  // namespace bench
