// A runtime booted as the player boots it, and its end in the player's order, for the tests
// that run script code on a stage.
#pragma once

#include <memory>

#include "animation/juggler.h"
#include "display/container.h"
#include "player/runtime_driver.h"
#include "runtime/runtime_globals.h"
#include "runtime/starling.h"
#include "script/ref.h"
#include "script/vm.h"

// The runtime of the machine with a 400 x 300 stage, every native class registered.
inline as3::Ref<runtime::Starling> boot_test_runtime(as3::Vm& vm) {
  runtime::BootConfig config;
  config.width = 400;
  config.height = 300;
  return player::boot_runtime(vm, config);
}

// The stage's children disposed, the juggler purged, the runtime object released, then the
// runtime's shutdown (the game classes' statics with it), while the machine still exists.
inline void shut_down_runtime(as3::Ref<runtime::Starling>& runtime) {
  runtime->stage->dispose_children();
  animation::default_juggler()->purge();
  runtime.reset();
  player::shutdown_runtime();
}
