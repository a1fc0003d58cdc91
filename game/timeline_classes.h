// The script classes of the timeline display objects (package display): their descriptors and the
// registration that fills them.
#pragma once

#include "script/native_class.h"

namespace as3 {
class Vm;
}

namespace game {

extern as3::NativeClass timeline_object_native_class;  // display.TimelineObject
extern as3::NativeClass timeline_movie_native_class;   // display.TimelineMovie
extern as3::NativeClass timeline_sprite_native_class;  // display.TimelineSprite
extern as3::NativeClass timeline_shape_native_class;   // display.TimelineShape2

// Defines display.TimelineObject (base starling.display.Sprite), display.TimelineMovie,
// display.TimelineSprite and display.TimelineShape2 (base starling.display.DisplayObject) with
// their members. None of them can be constructed by script: the objects come from the asset store.
// Needs the starling classes registered first.
void register_timelines(as3::Vm& vm);

}  // namespace game
