// The script errors raised by the core and Flash classes: X(kind, error class, format), as in
// script/error_messages.h, raised with as3::raise<natives::ErrorKind::Kind>(arguments...).
#pragma once

#include "script/error_messages.h"

namespace natives {

#define KORVANEL_NATIVES_ERROR_MESSAGES(X)                                                     \
  X(RadixOutOfRange, "RangeError", "radix {} is outside the range 2 to 36")                    \
  X(RegExpPatternTooLong, "RangeError", "RegExp pattern of {} bytes is too long (at most {})") \
  X(RegExpSubjectTooLong, "RangeError",                                                        \
    "text of {} bytes is too long for a RegExp of {} bytes (at most {})")                      \
  X(SharedObjectName, "Error", "the shared object name \"{}\" is not a plain file name")       \
  X(NoRuntimeForCursor, "Error", "no runtime object for the mouse cursor")                     \
  X(NoRuntimeForTimers, "Error", "no runtime object for the timers")

KORVANEL_ERROR_KINDS(KORVANEL_NATIVES_ERROR_MESSAGES)

}  // namespace natives
