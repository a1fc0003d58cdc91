// The registration of every Starling script class at boot, and the script class
// starling.core.Starling, whose one object is the host's runtime object.
#pragma once

namespace as3 {
class Vm;
}

namespace display {

// In this order: the EventDispatcher members, starling.display, starling.events,
// starling.animation, then starling.core.Starling and starling.extensions.GaplessLoopedSound.
void register_starling(as3::Vm& vm);

// starling.core.Starling (not constructible from script) with its members, and the empty
// starling.extensions.GaplessLoopedSound.
void register_core(as3::Vm& vm);

}  // namespace display
