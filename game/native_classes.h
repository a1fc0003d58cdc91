// The descriptors of the game's own native script classes: empty until register_game_classes fills
// them, then fixed. Every native object of these classes answers its own.
#pragma once

#include "script/native_class.h"

namespace game {

extern as3::NativeClass assets_native_class;  // core.Assets
extern as3::NativeClass radodu_native_class;  // display.Radodu
extern as3::NativeClass main_native_class;    // Main

}  // namespace game
