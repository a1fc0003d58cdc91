/*
 * Drives a script function rather than a property: each step eases the progress, maps it between
 * start_value and end_value, and passes the number to the function stored in target. The
 * completing step leaves the default juggler before onComplete runs.
 */
#include "animation/tween_function.h"

#include <cmath>

#include "animation/classes.h"
#include "animation/eased_step.h"
#include "animation/transitions.h"
#include "animation/tween.h"
#include "script/cycle_collector.h"
#include "script/saturating_cast.h"
#include "script/vm.h"

namespace animation {

TweenFunction::~TweenFunction() {
  as3::ReleaseScope scope;
  as3::ReleaseScope::release(target);
}

void TweenFunction::visit_references(as3::ReferenceVisitor& visitor) const {
  JugglerAnimation::visit_references(visitor);
  callbacks.visit(visitor);
  visitor.visit(target);
}

void TweenFunction::release_references() {
  JugglerAnimation::release_references();
  callbacks.release();
  as3::ReleaseScope::release(target);
}

const as3::NativeClass* TweenFunction::native_class() const {
  return &tween_function_native_class;
}

void TweenFunction::reset(const as3::Value& function, const std::string& transition_name, double time) {
  as3::ReleaseScope scope;
  target = function;
  current_time = 0;
  delay = 0;
  // NaN fails the comparison too, so 0, negative times and NaN all become 0.0001.
  total_time = time > kMinimumTime ? time : kMinimumTime;
  transition = transition_name;
  round_to_int = 0;
  callbacks.clear();
  start_value = 0;
  end_value = 0;
}

void TweenFunction::advance_time(double seconds) {
  if (seconds == 0) return;
  // Holds the tween alive while the function and callbacks run, even if they drop every other
  // reference to it.
  as3::Ref<as3::Object> keep = shared_from_this();
  double previous = 0;
  const std::optional<double> eased = eased_step(*this, seconds, previous);
  if (!eased) return;
  // For example, start 10, end 20 and eased 0.25 give 12.5, which roundToInt turns into 13.
  double value = start_value + *eased * (end_value - start_value);
  if (round_to_int) value = std::round(value);
  as3::Value function = target;  // the call may replace the field
  as3::Value argument = as3::Value::number(value);
  as3::call_function(as3::running_vm(), function, as3::Value(), {&argument, 1});
  invoke_callback(callbacks.on_update, as3::Value(), callbacks.on_update_args);

  if (previous < total_time && current_time >= total_time) {
    remove_from_juggler();
    invoke_callback(callbacks.on_complete, as3::Value(), callbacks.on_complete_args);
  }
}

void TweenFunction::dispose() {
  // Leaving the juggler first stops further steps from calling the function that is dropped below.
  if (Juggler* juggler = default_juggler()) juggler->remove(this);
  as3::ReleaseScope scope;
  callbacks.clear();
  target = as3::Value::null();
}

}  // namespace animation
