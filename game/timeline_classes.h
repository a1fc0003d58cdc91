// The script classes of the timeline display objects (package display): the registration that fills
// their descriptors (game/native_classes.h).
#pragma once

#include "game/native_classes.h"

namespace as3 {
class Vm;
}

namespace game {

// Defines display.TimelineObject (base starling.display.Sprite), display.TimelineMovie,
// display.TimelineSprite and display.TimelineShape2 (base starling.display.DisplayObject) with
// their members. None of them can be constructed by script: the objects come from the asset store.
// Needs the starling classes registered first.
void register_timelines(as3::Vm& vm);

}  // namespace game
