// The script errors raised by the game's own classes: X(kind, error class, format), as in
// script/error_messages.h, raised with as3::raise<game::ErrorKind::Kind>(arguments...).
#pragma once

#include "script/error_messages.h"

namespace game {

#define KORVANEL_GAME_ERROR_MESSAGES(X)                           \
  X(UnknownTimelineObject, "Error", "unknown timeline object {}") \
  X(UnknownFlashMovie, "Error", "Unknown FlashMovie with name: {}")

KORVANEL_ERROR_KINDS(KORVANEL_GAME_ERROR_MESSAGES)

}  // namespace game
