// The registration of the script classes of starling.animation, and their descriptors (kept with
// the other Starling descriptors), filled by register_animation.
#pragma once

#include "display/classes.h"

namespace as3 {
class Vm;
}

namespace animation {

// Juggler, Tween, TweenSound, TweenFunction and DelayedCall, in that order, each with its members.
void register_animation(as3::Vm& vm);

// The steps of register_animation: each class's construct hook, members and statics.
// Juggler's: add, remove, contains, removeTweens, containsTweens, purge, advanceTime, elapsedTime,
// delayCall, repeatCall, tween.
void register_juggler_members(as3::NativeClass& cls);
// Tween's (after the shared family of callback_members.h).
void register_tween_members(as3::NativeClass& cls);
// TweenSound's (after the shared family).
void register_tween_sound_members(as3::NativeClass& cls);
// TweenFunction's (after the shared family).
void register_tween_function_members(as3::NativeClass& cls);
// DelayedCall's.
void register_delayed_call_members(as3::NativeClass& cls);

using display::delayed_call_native_class;
using display::juggler_native_class;
using display::tween_function_native_class;
using display::tween_native_class;
using display::tween_sound_native_class;

}  // namespace animation
