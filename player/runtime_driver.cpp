/*
 * Boot makes the runtime object at the configured size and publishes it as the global one before
 * the native, display and game classes are registered. Shutdown clears game statics, sounds and
 * shared objects before releasing that object. advance_time runs one step of game time over it,
 * and render draws its stage inside one renderer frame.
 */
#include "player/runtime_driver.h"

#include "animation/juggler.h"
#include "audio/audio_engine.h"
#include "display/classes.h"
#include "display/container.h"
#include "display/event.h"
#include "display/touch.h"
#include "game/class_objects.h"
#include "game/classes.h"
#include "gfx/gfx.h"
#include "natives/classes.h"
#include "natives/flash_system.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace player {

using runtime::Starling;

as3::Ref<Starling> boot_runtime(as3::Vm& vm, const runtime::BootConfig& config) {
  as3::Ref<Starling> starling = as3::make_ref<Starling>(config.width, config.height);
  // The object is published before registration, so any registration step that reaches
  // current_starling() finds the new object.
  runtime::set_current_starling(starling);
  natives::register_flash_natives(vm, config);
  display::register_starling(vm);
  game::register_game_classes(vm);
  return starling;
}

void shutdown_runtime() {
  game::reset_game_class_statics();
  audio::AudioEngine::instance().stop_all();
  natives::forget_shared_objects();
  // This is cleared last, so the resets above run while the global object still exists.
  runtime::set_current_starling(nullptr);
}

void advance_time(Starling& starling, double dt) {
  starling.elapsed += dt;
  starling.touch_processor->advance_time(dt);
  auto enter_frame = as3::make_ref<display::EnterFrameEvent>("enterFrame", dt);
  display::broadcast_event(*starling.stage, *enter_frame);
  animation::default_juggler()->advance_time(dt);
  starling.fire_due_timers();
  audio::AudioEngine::instance().update(dt);
}

void render(Starling& starling, gfx::Gfx& gfx) {
  // The stage size is a double; saturating_cast turns an out-of-range width or height into an int
  // bound instead of overflowing.
  gfx.begin_frame(as3::saturating_cast<int>(starling.stage->stage_width),
                  as3::saturating_cast<int>(starling.stage->stage_height));
  starling.stage->render(gfx, gfx::Matrix{}, 1.0f);
  gfx.end_frame();
}

}  // namespace player
