/*
 * Runs a script call after a delay, once, a set number of times or for ever. reset arms one
 * interval with a single call, and advance_time repeats advance_pass so that a step covering
 * several intervals makes each of their calls in order. The final call first takes the object out
 * of the default juggler. The destructor and the cycle-collection hooks give up call and args
 * through the release queue.
 */
#include "animation/delayed_call.h"

#include "animation/classes.h"
#include "animation/tween.h"
#include "script/cycle_collector.h"

namespace animation {

DelayedCall::~DelayedCall() {
  as3::ReleaseScope scope;
  as3::ReleaseScope::release(call);
  as3::ReleaseScope::release(args);
}

void DelayedCall::visit_references(as3::ReferenceVisitor& visitor) const {
  JugglerAnimation::visit_references(visitor);
  visitor.visit(call);
  visitor.visit(args);
}

void DelayedCall::release_references() {
  JugglerAnimation::release_references();
  as3::ReleaseScope::release(call);
  as3::ReleaseScope::release(args);
}

const as3::NativeClass* DelayedCall::native_class() const {
  return &delayed_call_native_class;
}

void DelayedCall::reset(const as3::Value& new_call, const as3::Value& new_args, double delay) {
  as3::ReleaseScope scope;
  current_time = 0;
  // A delay of zero or below becomes kMinimumTime, so an interval is never empty.
  total_time = delay < kMinimumTime ? kMinimumTime : delay;
  call = new_call;
  args = new_args;
  repeat_count = 1;
}

void DelayedCall::advance_time(double seconds) {
  // A repeating call hands the time beyond its interval on to the next pass; a pass that used up
  // no time and no finite repeat would be followed by the same pass again, without end.
  for (;;) {
    bool used_repeat = false;
    double surplus = advance_pass(seconds, used_repeat);
    // A negative surplus means no repeat happened. Example: for ever, interval 1, step 2.5 from 0:
    // first pass calls and leaves 1.5, second calls and leaves 0.5, third crosses nothing and
    // stops.
    if (!(surplus > 0)) return;
    if (surplus >= seconds && !used_repeat) return;
    seconds = surplus;
  }
}

double DelayedCall::advance_pass(double seconds, bool& used_repeat) {
  // The callback or the removal may drop the last outside reference to this object.
  as3::Ref<as3::Object> keep = shared_from_this();
  const double previous = current_time;
  const double reached = previous + seconds;
  current_time = reached > total_time ? total_time : reached;
  // Nothing happens unless this pass moves the time from before the end to the end.
  if (!(previous < total_time && current_time >= total_time)) return -1;

  // 0 repeats for ever, so it is never counted down.
  if (repeat_count == 0 || repeat_count >= 2) {
    invoke_callback(call, as3::Value(), args);
    current_time = 0;
    if (repeat_count >= 1) {
      --repeat_count;
      used_repeat = true;
    }
    return reached - total_time;
  }
  // Copied first: for a juggler-made call, remove_from_juggler clears call and args.
  as3::Value saved_call = call;
  as3::Value saved_args = args;
  remove_from_juggler();
  invoke_callback(saved_call, as3::Value(), saved_args);
  return -1;
}

void DelayedCall::complete() {
  double remaining = total_time - current_time;
  if (remaining > 0) advance_time(remaining);
}

void DelayedCall::clear_references() {
  as3::ReleaseScope scope;
  args = as3::Value::null();
  call = as3::Value::null();
  drop_listeners();
}

}  // namespace animation
