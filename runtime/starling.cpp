#include "runtime/starling.h"

#include <algorithm>

#include <utility>
#include "script/saturating_cast.h"

#include "animation/juggler.h"
#include "audio/audio_engine.h"
#include "display/classes.h"
#include "display/container.h"
#include "display/event.h"
#include "display/touch.h"
#include "game/classes.h"
#include "game/game_classes.h"
#include "gfx/gfx.h"
#include "natives/classes.h"
#include "natives/flash_system.h"
#include "natives/native_stage.h"
#include "script/cycle_collector.h"
#include "script/vm.h"

namespace runtime {

using audio::AudioEngine;

namespace {
as3::Ref<Starling>& global_starling() {
  static as3::Ref<Starling> instance;
  return instance;
}
}  // namespace

Starling::Starling(double width, double height)
    : stage(display::make_stage(width, height)),
      touch_processor(display::make_touch_processor(stage.get())),
      native_stage(as3::make_ref<natives::NativeStage>(width, height)) {}

Starling::~Starling() {
  as3::ReleaseScope scope;
  for (auto& [id, timer] : timers) {
    as3::ReleaseScope::release(timer.closure);
    for (as3::Value& value : timer.args)
      as3::ReleaseScope::release(value);
  }
  timers.clear();
  cursors.clear();
  native_stage.reset();
  touch_processor.reset();
  stage.reset();
}

void Starling::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::EventDispatcher::visit_references(visitor);
  visitor.visit(stage);
  visitor.visit(touch_processor);
  visitor.visit(native_stage);
  for (const auto& [id, timer] : timers) {
    visitor.visit(timer.closure);
    visitor.visit(timer.args);
  }
}

void Starling::release_references() {
  as3::EventDispatcher::release_references();
  // The stage and the processors stay for the runtime's own teardown; the timers go.
  for (auto& [id, timer] : timers) {
    as3::ReleaseScope::release(timer.closure);
    as3::ReleaseScope::release(timer.args);
  }
}

const as3::NativeClass* Starling::native_class() const {
  return &display::starling_native_class;
}

void Starling::advance_time(double dt) {
  elapsed += dt;
  touch_processor->advance_time(dt);
  auto enter_frame = as3::make_ref<display::EnterFrameEvent>("enterFrame", dt);
  display::broadcast_event(*stage, *enter_frame);
  animation::default_juggler()->advance_time(dt);
  fire_due_timers();
  AudioEngine::instance().update(dt);
}

void Starling::mouse_to_touch(const std::string& name, double x, double y) {
  std::string phase = "hover";
  if (name == "mouseDown") {
    button_down = true;
    phase = "began";
  } else if (name == "mouseUp") {
    button_down = false;
    phase = "ended";
  } else if (name == "mouseMove" && button_down) {
    phase = "moved";
  }
  touch_processor->enqueue(0, phase, x, y);
  if (name == "mouseUp") touch_processor->enqueue(0, "hover", x, y);
}

void Starling::set_stage_size(double width, double height) {
  stage->stage_width = width;
  stage->stage_height = height;
  native_stage->width = width;
  native_stage->height = height;
}

void Starling::render(gfx::Gfx& gfx) {
  gfx.begin_frame(as3::saturating_cast<int>(stage->stage_width),
                  as3::saturating_cast<int>(stage->stage_height));
  stage->render(gfx, gfx::Matrix{}, 1.0f);
  gfx.end_frame();
}

uint32_t Starling::add_timer(const as3::Value& closure, std::vector<as3::Value> args, bool repeat,
                             double interval) {
  uint32_t id = next_timer_id++;
  timers[id] = ScriptTimer{closure, std::move(args), interval + elapsed * 1000, interval, repeat};
  return id;
}

void Starling::fire_due_timers() {
  double now = elapsed * 1000;
  std::vector<std::pair<double, uint32_t>> due;
  for (const auto& [id, timer] : timers) {
    if (timer.due <= now) due.emplace_back(timer.due, id);
  }
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : due) {
    auto it = timers.find(entry.second);
    if (it == timers.end()) continue;  // cleared by an earlier callback of this step
    as3::Value closure = it->second.closure;
    std::vector<as3::Value> args = it->second.args;
    if (it->second.repeat) {
      // An interval below 1 ms (or NaN) counts as 1: a late interval catches up one firing per frame.
      double step = it->second.interval;
      it->second.due += step >= 1 ? step : 1;
    } else {
      timers.erase(it);
    }
    as3::call_function(*as3::current_vm, closure, as3::Value(), args);
  }
}

Starling* current_starling() {
  return global_starling().get();
}

void set_current_starling(as3::Ref<Starling> starling) {
  as3::Ref<Starling> previous = std::exchange(global_starling(), std::move(starling));
}

as3::Ref<Starling> boot_runtime(as3::Vm& vm, const BootConfig& config) {
  set_current_starling(as3::make_ref<Starling>(config.width, config.height));
  natives::register_flash_natives(vm, config);
  display::register_starling(vm);
  game::register_game_classes(vm);
  return global_starling();
}

void shutdown_runtime() {
  game::reset_game_class_statics();
  AudioEngine::instance().stop_all();
  natives::forget_shared_objects();
  set_current_starling(nullptr);
}

}  // namespace runtime
