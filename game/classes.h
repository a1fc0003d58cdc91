// The registration of the game's own script classes (core.Assets, the timeline classes of package
// display, display.Radodu, Main and the global function log), and their descriptors: empty until the
// registration fills them. Every native object of these classes answers its own.
#pragma once

#include "script/native_class.h"

namespace as3 {
class Vm;
}

namespace game {

// Registers core.Assets, the timeline classes, display.Radodu, Main and the global log, in that
// order. Needs the Starling classes registered first.
void register_game_classes(as3::Vm& vm);

// The steps of register_game_classes.
void register_assets(as3::Vm& vm);
// Defines display.TimelineObject (base starling.display.Sprite), display.TimelineMovie,
// display.TimelineSprite and display.TimelineShape2 (base starling.display.DisplayObject) with
// their members. None of them can be constructed by script: the objects come from the asset store.
void register_timelines(as3::Vm& vm);
void register_radodu(as3::Vm& vm);
void register_main(as3::Vm& vm);

extern as3::NativeClass assets_native_class;           // core.Assets
extern as3::NativeClass radodu_native_class;           // display.Radodu
extern as3::NativeClass main_native_class;             // Main
extern as3::NativeClass timeline_object_native_class;  // display.TimelineObject
extern as3::NativeClass timeline_sprite_native_class;  // display.TimelineSprite
extern as3::NativeClass timeline_movie_native_class;   // display.TimelineMovie
extern as3::NativeClass timeline_shape_native_class;   // display.TimelineShape2

}  // namespace game
