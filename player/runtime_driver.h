// What drives the run's state: the boot that makes the runtime object and registers every native
// class, the frame advance, the drawing of the stage and the shutdown.
#pragma once

#include "runtime/starling.h"
#include "script/ref.h"

namespace as3 {
class Vm;
}
namespace gfx {
class Gfx;
}

namespace player {

// Makes the runtime object of the run (the global one) and registers every native class.
as3::Ref<runtime::Starling> boot_runtime(as3::Vm& vm, const runtime::BootConfig& config);
// Resets the game classes' statics, stops every sound and releases the global runtime object.
void shutdown_runtime();

// The frame advance: game time, touches, the enterFrame broadcast, the default juggler, the due
// timers, the audio update, in that order. A script error leaves at once, skipping the rest.
void advance_time(runtime::Starling& starling, double dt);
// Draws the stage in a renderer frame of the stage's size.
void render(runtime::Starling& starling, gfx::Gfx& gfx);

}  // namespace player
