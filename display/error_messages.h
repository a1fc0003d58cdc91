// The script errors raised by the display list: X(kind, error class, format), as in
// script/error_messages.h, raised with as3::raise<display::ErrorKind::Kind>(arguments...).
#pragma once

#include "script/error_messages.h"

namespace display {

#define KORVANEL_DISPLAY_ERROR_MESSAGES(X)                                                                   \
  X(InvalidChildIndex, "RangeError", "Invalid child index")                                                  \
  X(AddChildOfNull, "ArgumentError", "addChild of null")                                                     \
  X(AddChildAtOfNull, "ArgumentError", "addChildAt of null")                                                 \
  X(ChildOfItself, "ArgumentError", "An object cannot be added as a child to itself or one of its children") \
  X(DisplayListTooDeep, "ArgumentError", "the display list would be more than {} levels deep")

KORVANEL_ERROR_KINDS(KORVANEL_DISPLAY_ERROR_MESSAGES)

}  // namespace display
