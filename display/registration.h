// Registration of the starling.display classes on a virtual machine, in this order: the
// DisplayObject members, then DisplayObjectContainer, Sprite, Stage, Quad and Image.
#pragma once

namespace as3 {
class Vm;
}

namespace display {

// starling.display.DisplayObject (base starling.events.EventDispatcher) and its members.
void register_display_object(as3::Vm& vm);
// DisplayObjectContainer, Sprite, Stage, Quad and Image with their members.
void register_containers(as3::Vm& vm);

}  // namespace display
