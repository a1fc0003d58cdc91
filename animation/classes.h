// The descriptors of the script classes of starling.animation, filled by register_animation.
#pragma once

#include "script/native_class.h"

namespace animation {

extern as3::NativeClass juggler_native_class;
extern as3::NativeClass tween_native_class;
extern as3::NativeClass tween_sound_native_class;
extern as3::NativeClass tween_function_native_class;
extern as3::NativeClass delayed_call_native_class;

}  // namespace animation
