// The descriptors of the script classes of starling.animation (kept with the other Starling
// descriptors), filled by register_animation.
#pragma once

#include "display/native_classes.h"

namespace animation {

using display::delayed_call_native_class;
using display::juggler_native_class;
using display::tween_function_native_class;
using display::tween_native_class;
using display::tween_sound_native_class;

}  // namespace animation
