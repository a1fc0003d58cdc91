// Script members of starling.animation.DelayedCall.
#include "animation/callback_members.h"
#include "animation/classes.h"
#include "animation/delayed_call.h"
#include "animation/juggler.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/vm.h"

namespace animation {

namespace {

using as3::Args;
using as3::Value;
using as3::Vm;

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

// repeatCount: the int32 conversion, modulo 2^32 (NaN and the infinities give 0).
double delayed_call_repeat_count(DelayedCall& delayed) {
  return delayed.repeat_count;
}
void delayed_call_set_repeat_count(DelayedCall& delayed, const Value& value) {
  delayed.repeat_count = as3::to_int32(value);
}

}  // namespace

void register_delayed_call_members(as3::NativeClass& cls) {
  namespace bind = as3::bind;
  cls.construct_hook = construct_hook<DelayedCall>(delayed_call_construct);
  bind::method<DelayedCall>(cls, "advanceTime", 1, delayed_call_advance_time);
  bind::method<DelayedCall>(cls, "complete", 0, delayed_call_complete);
  bind::getter<DelayedCall>(cls, "isComplete", delayed_call_is_complete);
  bind::getter<DelayedCall>(cls, "totalTime", delayed_call_total_time);
  bind::getter<DelayedCall>(cls, "currentTime", delayed_call_current_time);
  bind::prop<DelayedCall>(cls, "repeatCount", delayed_call_repeat_count, delayed_call_set_repeat_count);
}

}  // namespace animation
