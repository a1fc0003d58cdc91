// Where the run's default juggler lives.
#include <memory>

#include "animation/juggler.h"

namespace animation {

Juggler* default_juggler() {
  static const std::shared_ptr<Juggler> juggler = std::make_shared<Juggler>();
  return juggler.get();
}

}  // namespace animation
