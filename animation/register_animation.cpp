// The classes of starling.animation, and the members of TweenSound, TweenFunction and DelayedCall.
#include "animation/register_animation.h"

#include "animation/callback_members.h"
#include "animation/classes.h"
#include "animation/delayed_call.h"
#include "animation/juggler.h"
#include "animation/members.h"
#include "animation/tween.h"
#include "animation/tween_function.h"
#include "animation/tween_sound.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace animation {

namespace {

using as3::Args;
using as3::Value;
using as3::Vm;

// The transition name of the TweenSound and TweenFunction constructors and resets: the String
// conversion of the argument, "linear" when it is missing or undefined (checked only when easing).
std::string transition_name_arg(Args args, std::size_t i) {
  return as3::string_arg(args, i, "linear");
}

// ---- TweenSound ----

// new TweenSound(target, time, transition)
void tween_sound_construct(Vm&, TweenSound& tween, Args args) {
  tween.reset(as3::arg(args, 0), transition_name_arg(args, 2), as3::number_arg(args, 1, 0));
}

// reset(target, time, transition): returns the tween.
Value tween_sound_reset(Vm& vm, TweenSound& tween, const Value& self, Args args) {
  tween_sound_construct(vm, tween, args);
  return self;
}

// fadeTo(volume): from the target's current volume.
void tween_sound_fade_to(Vm&, TweenSound& tween, Args args) {
  tween.fade_to(as3::number_arg(args, 0, 0));
}

// fadeFrom(from, to): both volumes as given.
void tween_sound_fade_from(Vm&, TweenSound& tween, Args args) {
  tween.start_volume = as3::number_arg(args, 0, 0);
  tween.end_volume = as3::number_arg(args, 1, 0);
}

// TweenSound.fromPool(target, time, transition): a new tween, reset as by the constructor.
Value tween_sound_from_pool(Vm& vm, Args args) {
  auto tween = as3::make_ref<TweenSound>();
  tween_sound_construct(vm, *tween, args);
  return Value::object(tween);
}

// TweenSound.toPool(tween): drops a TweenSound's references; nothing is pooled.
void tween_sound_to_pool(Vm&, Args args) {
  if (auto* tween = as3::arg(args, 0).object_as<TweenSound>()) tween->clear_references();
}

// ---- TweenFunction ----

// new TweenFunction(function, time, transition)
void tween_function_construct(Vm&, TweenFunction& tween, Args args) {
  tween.reset(as3::arg(args, 0), transition_name_arg(args, 2), as3::number_arg(args, 1, 0));
}

// roundToInt: a Boolean.
bool tween_function_round_to_int(TweenFunction& tween) {
  return tween.round_to_int;
}
void tween_function_set_round_to_int(TweenFunction& tween, const Value& value) {
  tween.round_to_int = as3::to_boolean(value);
}

// reset(function, time, transition): returns the tween.
Value tween_function_reset(Vm& vm, TweenFunction& tween, const Value& self, Args args) {
  tween_function_construct(vm, tween, args);
  return self;
}

// animate(from, to): only once a function is set.
void tween_function_animate(Vm&, TweenFunction& tween, Args args) {
  if (tween.target.is_nullish()) return;
  tween.start_value = as3::number_arg(args, 0, 0);
  tween.end_value = as3::number_arg(args, 1, 0);
}

// dispose()
void tween_function_dispose(Vm&, TweenFunction& tween, Args) {
  tween.dispose();
}

// ---- DelayedCall ----

// new DelayedCall(call, delay, args): args must be an Array or a Vector (else no arguments);
// without a third argument the call gets an empty Array.
void delayed_call_construct(Vm&, DelayedCall& delayed, Args args) {
  Value list;
  if (args.size() < 3) {
    list = Value::object(as3::make_array({}));
  } else {
    list = holds_array(args[2]) ? args[2] : Value::null();
  }
  delayed.reset(as3::arg(args, 0), list, as3::number_arg(args, 1, 0));
}

// advanceTime(seconds)
void delayed_call_advance_time(Vm&, DelayedCall& delayed, Args args) {
  delayed.advance_time(as3::number_arg(args, 0, 0));
}

// complete(): advances to the end of the current interval.
void delayed_call_complete(Vm&, DelayedCall& delayed, Args) {
  delayed.complete();
}

// isComplete, totalTime, currentTime
bool delayed_call_is_complete(DelayedCall& delayed) {
  return delayed.is_complete();
}
double delayed_call_total_time(DelayedCall& delayed) {
  return delayed.total_time;
}
double delayed_call_current_time(DelayedCall& delayed) {
  return delayed.current_time;
}

// repeatCount: the Number saturated to 32 bits (NaN gives 0).
double delayed_call_repeat_count(DelayedCall& delayed) {
  return delayed.repeat_count;
}
void delayed_call_set_repeat_count(DelayedCall& delayed, const Value& value) {
  delayed.repeat_count = as3::to_saturating<std::int32_t>(value);
}

// A construct hook running body on the receiver as a T.
template <class T, class F>
as3::NativeFunction construct_hook(F body) {
  return [body](Vm& vm, const Value& self, Args args) {
    body(vm, *as3::bind::receiver<T>(self), args);
    return Value();
  };
}

}  // namespace

void register_animation(Vm& vm) {
  namespace bind = as3::bind;
  const std::string package(as3::package::starling_animation);

  as3::NativeClass& juggler = vm.add_class(juggler_native_class, package, "Juggler",
                                           &as3::object_native_class, bind::creates<Juggler>());
  register_juggler_members(juggler);

  as3::NativeClass& tween = vm.add_class(tween_native_class, package, "Tween",
                                         &as3::event_dispatcher_native_class, bind::creates<Tween>());
  register_tween_members(tween);

  as3::NativeClass& sound = vm.add_class(tween_sound_native_class, package, "TweenSound",
                                         &as3::event_dispatcher_native_class, bind::creates<TweenSound>());
  sound.construct_hook = construct_hook<TweenSound>(tween_sound_construct);
  callbacks<TweenSound>(sound);
  bind::method_self<TweenSound>(sound, "reset", 3, tween_sound_reset);
  bind::method<TweenSound>(sound, "fadeTo", 1, tween_sound_fade_to);
  bind::method<TweenSound>(sound, "fadeFrom", 2, tween_sound_fade_from);
  bind::static_method(sound, "fromPool", 3, tween_sound_from_pool);
  bind::static_method(sound, "toPool", 1, tween_sound_to_pool);

  as3::NativeClass& function =
      vm.add_class(tween_function_native_class, package, "TweenFunction", &as3::event_dispatcher_native_class,
                   bind::creates<TweenFunction>());
  function.construct_hook = construct_hook<TweenFunction>(tween_function_construct);
  callbacks<TweenFunction>(function);
  bind::prop<TweenFunction>(function, "roundToInt", tween_function_round_to_int,
                            tween_function_set_round_to_int);
  bind::method_self<TweenFunction>(function, "reset", 3, tween_function_reset);
  bind::method<TweenFunction>(function, "animate", 2, tween_function_animate);
  bind::method<TweenFunction>(function, "dispose", 0, tween_function_dispose);

  as3::NativeClass& delayed = vm.add_class(delayed_call_native_class, package, "DelayedCall",
                                           &as3::event_dispatcher_native_class, bind::creates<DelayedCall>());
  delayed.construct_hook = construct_hook<DelayedCall>(delayed_call_construct);
  bind::method<DelayedCall>(delayed, "advanceTime", 1, delayed_call_advance_time);
  bind::method<DelayedCall>(delayed, "complete", 0, delayed_call_complete);
  bind::getter<DelayedCall>(delayed, "isComplete", delayed_call_is_complete);
  bind::getter<DelayedCall>(delayed, "totalTime", delayed_call_total_time);
  bind::getter<DelayedCall>(delayed, "currentTime", delayed_call_current_time);
  bind::prop<DelayedCall>(delayed, "repeatCount", delayed_call_repeat_count, delayed_call_set_repeat_count);
}

}  // namespace animation
