// The script errors raised by the juggler, the transitions and the tweens: X(kind, error class,
// format), as in script/error_messages.h, raised with
// as3::raise<animation::ErrorKind::Kind>(arguments...).
#pragma once

#include "script/error_messages.h"

namespace animation {

#define KORVANEL_ANIMATION_ERROR_MESSAGES(X)                                                            \
  X(NotAnimatable, "TypeError", "object is not animatable")                                             \
  X(InvalidTransition, "ArgumentError", "Invalid transiton: {}")                                        \
  X(TransitionNotStringOrFunction, "ArgumentError", "Transition must be either a string or a function") \
  X(PropertyNotAnimated, "ArgumentError", "The property '{}' is not animated")

KORVANEL_ERROR_KINDS(KORVANEL_ANIMATION_ERROR_MESSAGES)

}  // namespace animation
