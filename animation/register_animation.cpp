// The classes of starling.animation, in their order, each with its members (X_members.cpp).
#include <string>

#include "animation/classes.h"
#include "animation/delayed_call.h"
#include "animation/juggler.h"
#include "animation/tween.h"
#include "animation/tween_function.h"
#include "animation/tween_sound.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/vm.h"

namespace animation {

void register_animation(as3::Vm& vm) {
  namespace bind = as3::bind;
  const std::string package(as3::package::starling_animation);

  // Only Juggler is based on Object. The four animation classes that follow are based on
  // EventDispatcher.
  as3::NativeClass& juggler = vm.add_class(juggler_native_class, package, "Juggler",
                                           &as3::object_native_class, bind::creates<Juggler>());
  // Each class gets its members right after it is added, before the next class.
  register_juggler_members(juggler);

  as3::NativeClass& tween = vm.add_class(tween_native_class, package, "Tween",
                                         &as3::event_dispatcher_native_class, bind::creates<Tween>());
  register_tween_members(tween);

  as3::NativeClass& sound = vm.add_class(tween_sound_native_class, package, "TweenSound",
                                         &as3::event_dispatcher_native_class, bind::creates<TweenSound>());
  register_tween_sound_members(sound);

  as3::NativeClass& function =
      vm.add_class(tween_function_native_class, package, "TweenFunction", &as3::event_dispatcher_native_class,
                   bind::creates<TweenFunction>());
  register_tween_function_members(function);

  as3::NativeClass& delayed = vm.add_class(delayed_call_native_class, package, "DelayedCall",
                                           &as3::event_dispatcher_native_class, bind::creates<DelayedCall>());
  register_delayed_call_members(delayed);
}

}  // namespace animation
