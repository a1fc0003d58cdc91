// The member tables of the starling.animation classes, registered by register_animation.
#pragma once

#include <cstdint>
#include <span>

#include "script/native_class.h"
#include "script/value.h"

namespace as3 {
class Vm;
}

namespace animation {

class Juggler;

// Juggler's members: add, remove, contains, removeTweens, containsTweens, purge, advanceTime,
// elapsedTime, delayCall, repeatCall, tween.
void register_juggler_members(as3::NativeClass& cls);
// Tween's construct hook, members (after the shared family) and statics.
void register_tween_members(as3::NativeClass& cls);

// A DelayedCall of the call with the further arguments as one Array, the delay and the repeat
// count, made by the juggler and added to it; null (nothing made) for an undefined or null call.
as3::Value make_delayed_call(Juggler& juggler, const as3::Value& call, double delay, int32_t repeat_count,
                             std::span<const as3::Value> further);

}  // namespace animation
