// Script members of starling.animation.Juggler.
#include <set>
#include <string>

#include "animation/classes.h"
#include "animation/delayed_call.h"
#include "animation/juggler.h"
#include "animation/tween.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/ref.h"
#include "script/vm.h"

namespace animation {

namespace {

using as3::Args;
using as3::Value;
using as3::Vm;

// A DelayedCall of the call with the further arguments as one Array, the delay and the repeat
// count, made by the juggler and added to it; null (nothing made) for an undefined or null call.
Value make_delayed_call(Juggler& juggler, const Value& call, double delay, int32_t repeat_count,
                        std::span<const Value> further) {
  if (call.is_nullish()) return Value::null();
  auto delayed = as3::make_ref<DelayedCall>();
  Value arguments = Value::object(as3::make_array(std::vector<Value>(further.begin(), further.end())));
  delayed->reset(call, arguments, delay);
  delayed->repeat_count = repeat_count;
  delayed->made_by_juggler = 1;
  juggler.add(delayed);
  return Value::object(delayed);
}

// add(object): Juggler::add for an object; any other value does nothing.
void juggler_add(Vm&, Juggler& juggler, Args args) {
  if (as3::arg(args, 0).is_object()) juggler.add(args[0].as_object());
}

// remove(object): Juggler::remove for an object; any other value does nothing.
void juggler_remove(Vm&, Juggler& juggler, Args args) {
  if (as3::Object* object = as3::arg(args, 0).object_ptr()) juggler.remove(object);
}

// contains(object): false for anything but an object held by the juggler.
bool juggler_contains(Vm&, Juggler& juggler, Args args) {
  return juggler.contains(as3::arg(args, 0).object_ptr());
}

// removeTweens(target)
void juggler_remove_tweens(Vm&, Juggler& juggler, Args args) {
  juggler.remove_tweens(as3::arg(args, 0));
}

// containsTweens(target)
bool juggler_contains_tweens(Vm&, Juggler& juggler, Args args) {
  return juggler.contains_tweens(as3::arg(args, 0));
}

// purge()
void juggler_purge(Vm&, Juggler& juggler, Args) {
  juggler.purge();
}

// advanceTime(seconds): 0 when missing or undefined.
void juggler_advance_time(Vm&, Juggler& juggler, Args args) {
  juggler.advance_time(as3::number_arg(args, 0, 0));
}

// elapsedTime
double juggler_elapsed_time(Juggler& juggler) {
  return juggler.elapsed_time;
}

// delayCall(call, delay, ...args): one call after the delay.
Value juggler_delay_call(Vm&, Juggler& juggler, Args args) {
  return make_delayed_call(juggler, as3::arg(args, 0), as3::number_arg(args, 1, 0), 1,
                           args.size() > 2 ? args.subspan(2) : Args());
}

// repeatCall(call, interval, repeatCount, ...args): the count saturates to 32 bits; 0 (for ever)
// when missing or undefined.
Value juggler_repeat_call(Vm&, Juggler& juggler, Args args) {
  int32_t count = as3::saturating_arg<int32_t>(args, 2, 0);
  return make_delayed_call(juggler, as3::arg(args, 0), as3::number_arg(args, 1, 0), count,
                           args.size() > 3 ? args.subspan(3) : Args());
}

// The keys of tween()'s properties object that configure the tween instead of naming a property.
const std::set<std::string, std::less<>>& tween_special_keys() {
  static const std::set<std::string, std::less<>> keys{
      "transition",  "transitionFunc", "delay",        "repeatCount",   "repeatDelay", "reverse",
      "roundToInt",  "nextTween",      "onStart",      "onUpdate",      "onRepeat",    "onComplete",
      "onStartArgs", "onUpdateArgs",   "onRepeatArgs", "onCompleteArgs"};
  return keys;
}

// tween(target, time, properties): a linear tween made by the juggler, configured and animated by
// the properties object's keys in their order, then added.
Value juggler_tween(Vm& vm, Juggler& juggler, Args args) {
  const auto& special = tween_special_keys();
  auto tween = as3::make_ref<Tween>();
  tween->reset(as3::arg(args, 0), as3::make_string_value("linear"), as3::number_arg(args, 1, 0));
  tween->made_by_juggler = 1;
  Value self = as3::Value::object(tween);
  if (const Value& properties = as3::arg(args, 2); properties.is_object()) {
    const as3::Object& object = *properties.object_ptr();
    Value keep = properties;  // a setter may drop the caller's reference
    for (uint32_t cursor = object.next_name_index(0); cursor != 0; cursor = object.next_name_index(cursor)) {
      std::string name = as3::to_string(object.next_name(cursor));
      Value value = object.next_value(cursor);
      if (special.contains(name)) {
        as3::set_property_by_name(vm, self, name, value);
      } else {
        tween->animate(name, as3::to_number(value));
      }
    }
  }
  juggler.add(tween);
  return self;
}

}  // namespace

void register_juggler_members(as3::NativeClass& cls) {
  namespace bind = as3::bind;
  bind::method<Juggler>(cls, "add", 1, juggler_add);
  bind::method<Juggler>(cls, "remove", 1, juggler_remove);
  bind::method<Juggler>(cls, "contains", 1, juggler_contains);
  bind::method<Juggler>(cls, "removeTweens", 1, juggler_remove_tweens);
  bind::method<Juggler>(cls, "containsTweens", 1, juggler_contains_tweens);
  bind::method<Juggler>(cls, "purge", 0, juggler_purge);
  bind::method<Juggler>(cls, "advanceTime", 1, juggler_advance_time);
  bind::getter<Juggler>(cls, "elapsedTime", juggler_elapsed_time);
  bind::method<Juggler>(cls, "delayCall", 2, juggler_delay_call);
  bind::method<Juggler>(cls, "repeatCall", 3, juggler_repeat_call);
  bind::method<Juggler>(cls, "tween", 3, juggler_tween);
}

}  // namespace animation
