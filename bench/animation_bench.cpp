// One frame of the default juggler's work: 10,000 running tweens (and 1,000, which fit the caches
// better), each animating two properties of its own target. The targets are plain script objects (dynamic
// properties), or sprites, whose x and y are native setters (the game's usual case). The counter ns_per_tween
// is the time of one frame divided by the number of tweens.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "animation/classes.h"
#include "animation/juggler.h"
#include "animation/tween.h"
#include "display/classes.h"
#include "display/container.h"
#include "script/abc_file.h"
#include "script/ref.h"
#include "script/vm.h"

namespace {

as3::Vm& machine() {
  static as3::Vm vm{as3::AbcFile{}};
  static const bool registered = [] {
    display::register_display_object(vm);
    display::register_containers(vm);
    animation::register_animation(vm);
    return true;
  }();
  (void)registered;
  return vm;
}

// A juggler of tweens that run for far longer than the benchmark, each started by one step.
as3::Ref<animation::Juggler> juggler_of(const std::vector<as3::Value>& targets) {
  auto juggler = as3::make_ref<animation::Juggler>();
  for (const as3::Value& target : targets) {
    auto tween = as3::make_ref<animation::Tween>();
    tween->reset(target, as3::make_string_value("easeInOut"), 1e9);
    tween->animate("x", 500);
    tween->animate("y", -250);
    juggler->add(tween);
  }
  juggler->advance_time(1.0 / 60);  // reads the start values
  return juggler;
}

void advance(benchmark::State& state, const std::vector<as3::Value>& targets) {
  auto juggler = juggler_of(targets);
  for (auto _ : state) {
    juggler->advance_time(1.0 / 60);
  }
  // Shown in seconds by the library's formatting: the figure is nanoseconds per tween.
  state.counters["ns_per_tween"] =
      benchmark::Counter(static_cast<double>(targets.size()) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TweensOfScriptObjects(benchmark::State& state) {
  as3::Vm& vm = machine();
  std::vector<as3::Value> targets;
  for (int i = 0; i < state.range(0); ++i) {
    as3::Value target = as3::Value::object(as3::make_ref<as3::Object>());
    as3::set_property_by_name(vm, target, "x", as3::Value::number(i));
    as3::set_property_by_name(vm, target, "y", as3::Value::number(-i));
    targets.push_back(target);
  }
  advance(state, targets);
}
BENCHMARK(BM_TweensOfScriptObjects)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TweensOfSprites(benchmark::State& state) {
  machine();
  std::vector<as3::Value> targets;
  for (int i = 0; i < state.range(0); ++i)
    targets.push_back(as3::Value::object(as3::make_ref<display::Sprite>()));
  advance(state, targets);
}
BENCHMARK(BM_TweensOfSprites)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
