// The descriptors of the game's own native script classes: empty until register_game_classes fills
// them, then fixed. Every native object of these classes answers its own.
#pragma once

#include "script/native_class.h"

namespace game {

extern as3::NativeClass timeline_object_native_class;  // display.TimelineObject
extern as3::NativeClass timeline_sprite_native_class;  // display.TimelineSprite
extern as3::NativeClass timeline_movie_native_class;   // display.TimelineMovie
extern as3::NativeClass timeline_shape_native_class;   // display.TimelineShape2
extern as3::NativeClass assets_native_class;           // core.Assets
extern as3::NativeClass radodu_native_class;           // display.Radodu
extern as3::NativeClass main_native_class;             // Main

}  // namespace game
