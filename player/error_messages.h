// The script errors raised by the player: X(kind, error class, format), as in
// script/error_messages.h, raised with as3::raise<player::ErrorKind::Kind>(arguments...).
#pragma once

#include "script/error_messages.h"

namespace player {

#define KORVANEL_PLAYER_ERROR_MESSAGES(X) \
  X(DocumentClassNotDisplayObject, "TypeError", "the document class Korvanel1 is not a display object")

KORVANEL_ERROR_KINDS(KORVANEL_PLAYER_ERROR_MESSAGES)

}  // namespace player
