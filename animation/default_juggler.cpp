// Where the run's default juggler lives: the runtime globals, which get one on first use.
#include "animation/juggler.h"
#include "runtime/runtime_globals.h"

namespace animation {

Juggler* default_juggler() {
  as3::Ref<Juggler>& juggler = runtime::runtime_globals().juggler;
  if (!juggler) juggler = as3::make_ref<Juggler>();
  return juggler.get();
}

}  // namespace animation
