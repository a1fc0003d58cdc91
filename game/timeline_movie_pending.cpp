// Stands in for the movie class until it is built: a timeline of more than one frame cannot be
// made yet.
#include <stdexcept>

#include "game/timeline_object.h"

namespace game {

std::shared_ptr<TimelineObject> make_timeline_movie(LevelPtr, ByteSpan) {
  throw std::runtime_error("timeline movies are not built yet");
}

}  // namespace game
