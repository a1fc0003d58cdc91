// One frame of the default juggler's work: 10,000 running tweens, each animating two properties
// of its own target. The targets are plain script objects (dynamic properties), or sprites, whose
// x and y are native setters (the game's usual case). The counter ns_per_tween is the time of one
// frame divided by the number of tweens.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "animation/juggler.h"
#include "animation/register_animation.h"
#include "animation/tween.h"
#include "display/container.h"
#include "display/registration.h"
#include "script/abc_file.h"
#include "script/vm.h"

namespace {

constexpr int kTweens = 10000;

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
std::shared_ptr<animation::Juggler> juggler_of(const std::vector<as3::Value>& targets) {
  auto juggler = std::make_shared<animation::Juggler>();
  for (const as3::Value& target : targets) {
    auto tween = std::make_shared<animation::Tween>();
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
  state.counters["ns_per_tween"] = benchmark::Counter(
      kTweens * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TweensOfScriptObjects(benchmark::State& state) {
  as3::Vm& vm = machine();
  std::vector<as3::Value> targets;
  for (int i = 0; i < kTweens; ++i) {
    as3::Value target = as3::Value::object(std::make_shared<as3::Object>());
    as3::set_property_by_name(vm, target, "x", as3::Value::number(i));
    as3::set_property_by_name(vm, target, "y", as3::Value::number(-i));
    targets.push_back(target);
  }
  advance(state, targets);
}
BENCHMARK(BM_TweensOfScriptObjects)->Unit(benchmark::kMicrosecond);

void BM_TweensOfSprites(benchmark::State& state) {
  machine();
  std::vector<as3::Value> targets;
  for (int i = 0; i < kTweens; ++i)
    targets.push_back(as3::Value::object(std::make_shared<display::Sprite>()));
  advance(state, targets);
}
BENCHMARK(BM_TweensOfSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
