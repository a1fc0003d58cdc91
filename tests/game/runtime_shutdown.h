// The end of a booted runtime in the player's order, for the tests that boot one.
#pragma once

#include <memory>

#include "display/container.h"
#include "host/runtime_globals.h"
#include "host/starling.h"

// The stage's children disposed, the juggler purged, the runtime object released, then the
// runtime's shutdown (the game classes' statics with it), while the machine still exists.
inline void shut_down_runtime(std::shared_ptr<host::Starling>& runtime) {
  runtime->stage->dispose_children();
  host::runtime_globals().juggler->purge();
  runtime.reset();
  host::shutdown_runtime();
}
