// Script members of starling.animation.TweenSound (after the family of callback_members.h).
#include "animation/callback_members.h"
#include "animation/classes.h"
#include "animation/tween_sound.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"

namespace animation {

namespace {

using as3::Args;
using as3::Value;
using as3::Vm;

// reset(target, time, transition): returns the tween.
Value tween_sound_reset(Vm& vm, TweenSound& tween, const Value& self, Args args) {
  reset_from_args(vm, tween, args);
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
  reset_from_args(vm, *tween, args);
  return Value::object(tween);
}

// TweenSound.toPool(tween): drops a TweenSound's references; nothing is pooled.
void tween_sound_to_pool(Vm&, Args args) {
  if (auto* tween = as3::arg(args, 0).object_as<TweenSound>()) tween->clear_references();
}

}  // namespace

void register_tween_sound_members(as3::NativeClass& cls) {
  namespace bind = as3::bind;
  cls.construct_hook = construct_hook<TweenSound>(reset_from_args<TweenSound>);
  callbacks<TweenSound>(cls);
  bind::method_self<TweenSound>(cls, "reset", 3, tween_sound_reset);
  bind::method<TweenSound>(cls, "fadeTo", 1, tween_sound_fade_to);
  bind::method<TweenSound>(cls, "fadeFrom", 2, tween_sound_fade_from);
  bind::static_method(cls, "fromPool", 3, tween_sound_from_pool);
  bind::static_method(cls, "toPool", 1, tween_sound_to_pool);
}

}  // namespace animation
