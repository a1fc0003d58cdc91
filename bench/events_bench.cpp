// One touch per frame hit-tested and dispatched through a tree of 5,000 display objects, and the
// enterFrame broadcast to 1,000 listening objects. Listeners are native functions, so the figures
// are the cost of finding, collecting and calling them, not of running script code.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "display/container.h"
#include "display/event.h"
#include "display/quad.h"
#include "display/touch.h"
#include "script/function.h"
#include "script/ref.h"
#include "script/vm.h"

namespace {

as3::NativeClass global_class;  // core.Global with hooks that do nothing

as3::Value counting_listener(int64_t& calls) {
  auto body = [&calls](as3::Vm&, const as3::Value&, std::span<const as3::Value>) {
    ++calls;
    return as3::Value();
  };
  return as3::Value::object(as3::make_native_function(body, 1));
}

void register_global(as3::Vm& vm) {
  as3::NativeClass& g = vm.add_class(global_class, "core", "Global", &as3::object_native_class, {});
  auto nothing = [](as3::Vm&, const as3::Value&, std::span<const as3::Value>) { return as3::Value(); };
  g.add_static_method("onMouseDown", 0, nothing);
  g.add_static_method("onMouseUp", 1, nothing);
  g.add_static_method("onHover", 1, nothing);
}

template <class T>
as3::Ref<T> add(display::Container& parent, as3::Ref<T> child) {
  parent.add_child_at(child, static_cast<int64_t>(parent.num_children()));
  return child;
}

// 50 sprites side by side, each holding 99 quads of 4 x 4 in a grid: 5,000 objects under the stage.
// The touch alternates between the first two quads of the bottom-most sprite, so the hit test
// passes over every other object first and each frame moves the hover from one quad to the other
// (hover-out along the old chain, a new chain, onHover).
void BM_TouchThroughTree(benchmark::State& state) {
  as3::Vm vm{as3::AbcFile{}};
  register_global(vm);
  auto stage = display::make_stage(2000, 2000);
  int64_t calls = 0;
  as3::Ref<display::Quad> first_quads[2];
  for (int s = 0; s < 50; ++s) {
    auto sprite = add(*stage, as3::make_ref<display::Sprite>());
    sprite->set_x(s * 40.0);
    for (int q = 0; q < 99; ++q) {
      auto quad = add(*sprite, display::make_quad(4, 4, 0xff0000));
      quad->set_x((q % 9) * 4.0);
      quad->set_y((q / 9) * 4.0);
      if (s == 0 && q < 2) first_quads[q] = quad;
    }
    if (s == 0) sprite->add_listener("touch", counting_listener(calls));
  }
  for (auto& quad : first_quads)
    quad->add_listener("touch", counting_listener(calls));
  stage->add_listener("touch", counting_listener(calls));
  auto processor = display::make_touch_processor(stage.get());
  int frame = 0;
  for (auto _ : state) {
    processor->enqueue(0, "hover", (frame++ % 2) * 4.0 + 1.0, 1.0);
    processor->advance_time(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["listener_calls_per_touch"] =
      benchmark::Counter(static_cast<double>(calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TouchThroughTree);

// 10 sprites of 100 sprites each, every one of the 1,000 inner sprites listening for enterFrame
// (the 11 containers above them do not).
void BM_EnterFrameBroadcast(benchmark::State& state) {
  as3::Vm vm{as3::AbcFile{}};
  auto stage = display::make_stage(800, 600);
  int64_t calls = 0;
  as3::Value listener = counting_listener(calls);
  for (int g = 0; g < 10; ++g) {
    auto group = add(*stage, as3::make_ref<display::Sprite>());
    for (int i = 0; i < 100; ++i)
      add(*group, as3::make_ref<display::Sprite>())->add_listener("enterFrame", listener);
  }
  for (auto _ : state) {
    auto event = as3::make_ref<display::EnterFrameEvent>("enterFrame", 1.0 / 60);
    display::broadcast_event(*stage, *event);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  if (calls != state.iterations() * 1000) state.SkipWithError("a listener was missed");
}
BENCHMARK(BM_EnterFrameBroadcast);

}  // namespace
