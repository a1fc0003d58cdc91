// Script members of starling.animation.TweenFunction (after the family of callback_members.h).
#include "animation/callback_members.h"
#include "animation/classes.h"
#include "animation/tween_function.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"

namespace animation {

namespace {

using as3::Args;
using as3::Value;
using as3::Vm;

// roundToInt: a Boolean.
bool tween_function_round_to_int(TweenFunction& tween) {
  return tween.round_to_int;
}
void tween_function_set_round_to_int(TweenFunction& tween, const Value& value) {
  // Stored as 0 or 1 from the script truthiness of the value.
  tween.round_to_int = as3::to_boolean(value);
}

// reset(function, time, transition): returns the tween.
Value tween_function_reset(Vm& vm, TweenFunction& tween, const Value& self, Args args) {
  reset_from_args(vm, tween, args);
  // Returning the receiver lets script chain calls on the reset tween.
  return self;
}

// animate(from, to): only once a function is set.
void tween_function_animate(Vm&, TweenFunction& tween, Args args) {
  // With no function set, the call is ignored and the previous start and end values stay.
  if (tween.target.is_nullish()) return;
  // A missing argument counts as 0.
  tween.start_value = as3::number_arg(args, 0, 0);
  tween.end_value = as3::number_arg(args, 1, 0);
}

// dispose()
void tween_function_dispose(Vm&, TweenFunction& tween, Args) {
  tween.dispose();
}

}  // namespace

void register_tween_function_members(as3::NativeClass& cls) {
  namespace bind = as3::bind;
  // new TweenFunction(...) goes through the same reset_from_args as the reset method, so both take
  // their arguments alike.
  cls.construct_hook = construct_hook<TweenFunction>(reset_from_args<TweenFunction>);
  callbacks<TweenFunction>(cls);
  bind::prop<TweenFunction>(cls, "roundToInt", tween_function_round_to_int, tween_function_set_round_to_int);
  // method_self hands the receiver value to tween_function_reset, which needs it in order to
  // return the tween itself.
  bind::method_self<TweenFunction>(cls, "reset", 3, tween_function_reset);
  bind::method<TweenFunction>(cls, "animate", 2, tween_function_animate);
  bind::method<TweenFunction>(cls, "dispose", 0, tween_function_dispose);
}

}  // namespace animation
