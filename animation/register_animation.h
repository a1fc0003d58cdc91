// Registration of the script classes of starling.animation.
#pragma once

namespace as3 {
class Vm;
}

namespace animation {

// Defines Juggler, Tween, TweenSound, TweenFunction and DelayedCall with their members.
void register_animation(as3::Vm& vm);

}  // namespace animation
