// TweenFunction: calls a script function on every step with a number moving from a start value to
// an end value along a named transition.
#pragma once

#include <cstdint>
#include <string>

#include "animation/juggler.h"
#include "animation/tween_callbacks.h"
#include "script/value.h"

namespace animation {

class TweenFunction final : public JugglerAnimation {
 public:
  ~TweenFunction() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the target, the callbacks and their arguments.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // The start for that function, transition name (checked at the first step) and time (at least
  // 0.0001); callbacks null, numbers 0, no rounding.
  void reset(const as3::Value& function, const std::string& transition_name, double time);
  // One step: calls the function with the eased number, then onUpdate; the completing step leaves
  // the default juggler, then calls onComplete. Surplus time is dropped.
  void advance_time(double seconds) override;
  // Nothing to drop: a function tween keeps its references when it finishes.
  void clear_references() override {}
  // Leaves the default juggler at once and drops the function, the callbacks and their arguments.
  void dispose();
  bool is_complete() const { return total_time <= current_time; }

  as3::Value target;
  std::string transition;
  double start_value = 0;
  double end_value = 0;
  double total_time = 0;
  double current_time = 0;
  double delay = 0;
  uint8_t round_to_int = 0;
  TweenCallbacks callbacks;
};

}  // namespace animation
