// Where the run's default juggler lives: the runtime globals.
#include "animation/juggler.h"
#include "runtime/runtime_globals.h"

namespace animation {

Juggler* default_juggler() {
  return runtime::runtime_globals().juggler.get();
}

}  // namespace animation
