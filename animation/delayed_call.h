// DelayedCall: calls a script function once its delay has passed, once, a given number of times,
// or for ever.
#pragma once

#include <cstdint>

#include "animation/juggler.h"
#include "script/value.h"

namespace animation {

class DelayedCall final : public JugglerAnimation {
 public:
  ~DelayedCall() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the call and its arguments.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // Waits the delay (at least 0.0001 s) before calling the call with the arguments; one call.
  void reset(const as3::Value& call, const as3::Value& args, double delay);
  // One step, every interval it covers included (each makes its call, in order).
  void advance_time(double seconds) override;
  // One pass: at most one call. When the call repeats, returns the time left after its interval
  // (which the step goes on with); otherwise returns a negative number.
  double advance_pass(double seconds, bool& used_repeat);
  // Advances by the time left in the current interval.
  void complete();
  void clear_references() override;
  bool is_complete() const { return repeat_count == 1 && current_time >= total_time; }

  double current_time = 0;
  double total_time = 0;
  as3::Value call;
  as3::Value args;
  int32_t repeat_count = 1;  // 1: the next call is the last; 0: for ever
};

}  // namespace animation
