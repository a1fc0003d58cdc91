// The descriptors of the game's timeline script classes: empty until the game's registration fills
// them. Every native object of these classes answers its own.
#pragma once

#include "script/native_class.h"

namespace game {

extern as3::NativeClass timeline_object_native_class;  // display.TimelineObject
extern as3::NativeClass timeline_sprite_native_class;  // display.TimelineSprite
extern as3::NativeClass timeline_movie_native_class;   // display.TimelineMovie
extern as3::NativeClass timeline_shape_native_class;   // display.TimelineShape2

}  // namespace game
