// Script members of starling.animation.Tween (after the family of callback_members.h).
#include "animation/callback_members.h"
#include "animation/classes.h"
#include "animation/tween.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"

namespace animation {

namespace {

using as3::Args;
using as3::Value;
using as3::Vm;

// The transition argument of the constructor, reset and fromPool: "linear" when it is missing or
// undefined.
Value transition_arg(Args args, std::size_t i) {
  return as3::is_absent(args, i) ? as3::make_string_value("linear") : args[i];
}

// new Tween(target, time, transition): resets the new tween.
void tween_construct(Vm&, Tween& tween, Args args) {
  tween.reset(as3::arg(args, 0), transition_arg(args, 2), as3::number_arg(args, 1, 0));
}

// onRepeat: stored as given, undefined included.
Value tween_on_repeat(Tween& tween) {
  return tween.callbacks.on_repeat;
}
void tween_set_on_repeat(Tween& tween, const Value& value) {
  tween.callbacks.on_repeat = value;
}

// transition: the name ("custom" for a function); the setter validates the new name.
std::string tween_transition(Tween& tween) {
  return tween.transition;
}
void tween_set_transition(Tween& tween, const Value& value) {
  tween.set_transition(as3::to_string(value));
}

// transitionFunc: any value, unchecked, makes the transition "custom".
Value tween_transition_func(Tween& tween) {
  return tween.transition_func;
}
void tween_set_transition_func(Tween& tween, const Value& value) {
  tween.set_transition_function(value);
}

// repeatCount: the int32 conversion, modulo 2^32 (NaN and the infinities give 0).
double tween_repeat_count(Tween& tween) {
  return tween.repeat_count;
}
void tween_set_repeat_count(Tween& tween, const Value& value) {
  tween.repeat_count = as3::to_int32(value);
}

// reverse, roundToInt: Booleans.
bool tween_reverse(Tween& tween) {
  return tween.reverse;
}
void tween_set_reverse(Tween& tween, const Value& value) {
  tween.reverse = as3::to_boolean(value);
}
bool tween_round_to_int(Tween& tween) {
  return tween.round_to_int;
}
void tween_set_round_to_int(Tween& tween, const Value& value) {
  tween.round_to_int = as3::to_boolean(value);
}

// nextTween: any value, undefined stored as null.
Value tween_next_tween(Tween& tween) {
  return tween.next_tween;
}
void tween_set_next_tween(Tween& tween, const Value& value) {
  tween.next_tween = value.is_undefined() ? Value::null() : value;
}

// progress
double tween_progress(Tween& tween) {
  return tween.progress;
}

// reset(target, time, transition): returns the tween.
Value tween_reset(Vm&, Tween& tween, const Value& self, Args args) {
  tween.reset(as3::arg(args, 0), transition_arg(args, 2), as3::number_arg(args, 1, 0));
  return self;
}

// animate(name, end)
void tween_animate(Vm&, Tween& tween, Args args) {
  tween.animate(as3::string_or_empty_arg(args, 0), as3::number_arg(args, 1, 0));
}

// scaleTo(factor): scaleX and scaleY.
void tween_scale_to(Vm&, Tween& tween, Args args) {
  double factor = as3::number_arg(args, 0, 0);
  tween.animate("scaleX", factor);
  tween.animate("scaleY", factor);
}

// moveTo(x, y)
void tween_move_to(Vm&, Tween& tween, Args args) {
  tween.animate("x", as3::number_arg(args, 0, 0));
  tween.animate("y", as3::number_arg(args, 1, 0));
}

// fadeTo(alpha)
void tween_fade_to(Vm&, Tween& tween, Args args) {
  tween.animate("alpha", as3::number_arg(args, 0, 0));
}

// rotateTo(angle, unit): degrees when the unit is "deg", radians otherwise.
void tween_rotate_to(Vm&, Tween& tween, Args args) {
  bool degrees = as3::string_or_empty_arg(args, 1) == "deg";
  tween.animate(degrees ? "rotation#deg" : "rotation#rad", as3::number_arg(args, 0, 0));
}

// getEndValue(name)
double tween_get_end_value(Vm&, Tween& tween, Args args) {
  return tween.get_end_value(as3::string_or_empty_arg(args, 0));
}

// Tween.fromPool(target, time, transition): a new tween, reset as by the constructor, in no juggler.
Value tween_from_pool(Vm& vm, Args args) {
  auto tween = as3::make_ref<Tween>();
  tween_construct(vm, *tween, args);
  return Value::object(tween);
}

// Tween.toPool(tween): nothing is pooled.
void tween_to_pool(Vm&, Args) {}

}  // namespace

void register_tween_members(as3::NativeClass& cls) {
  namespace bind = as3::bind;
  cls.construct_hook = [](Vm& vm, const Value& self, Args args) {
    tween_construct(vm, *bind::receiver<Tween>(self), args);
    return Value();
  };
  callbacks<Tween>(cls);
  bind::prop<Tween>(cls, "onRepeat", tween_on_repeat, tween_set_on_repeat);
  callback_value_member<Tween>(cls, "onRepeatArgs", &TweenCallbacks::on_repeat_args, true);
  bind::prop<Tween>(cls, "transition", tween_transition, tween_set_transition);
  bind::prop<Tween>(cls, "transitionFunc", tween_transition_func, tween_set_transition_func);
  bind::prop<Tween>(cls, "repeatCount", tween_repeat_count, tween_set_repeat_count);
  bind::field<Tween>(cls, "repeatDelay", &Tween::repeat_delay);
  bind::prop<Tween>(cls, "reverse", tween_reverse, tween_set_reverse);
  bind::prop<Tween>(cls, "roundToInt", tween_round_to_int, tween_set_round_to_int);
  bind::prop<Tween>(cls, "nextTween", tween_next_tween, tween_set_next_tween);
  bind::getter<Tween>(cls, "progress", tween_progress);
  bind::method_self<Tween>(cls, "reset", 3, tween_reset);
  bind::method<Tween>(cls, "animate", 2, tween_animate);
  bind::method<Tween>(cls, "scaleTo", 1, tween_scale_to);
  bind::method<Tween>(cls, "moveTo", 2, tween_move_to);
  bind::method<Tween>(cls, "fadeTo", 1, tween_fade_to);
  bind::method<Tween>(cls, "rotateTo", 2, tween_rotate_to);
  bind::method<Tween>(cls, "getEndValue", 1, tween_get_end_value);
  bind::static_method(cls, "fromPool", 3, tween_from_pool);
  bind::static_method(cls, "toPool", 1, tween_to_pool);
}

}  // namespace animation
