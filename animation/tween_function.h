// TweenFunction: calls a script function on every step with a number moving from a start value to
// an end value along a named transition.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "animation/juggler.h"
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
  as3::Value on_start, on_update, on_complete;
  as3::Value on_start_args, on_update_args, on_complete_args;

 private:
  // Every Value field, for the destructor and the cycle collector.
  template <class Self>
  static auto held_values(Self& self) {
    return std::array{&self.target,        &self.on_start,       &self.on_update,       &self.on_complete,
                      &self.on_start_args, &self.on_update_args, &self.on_complete_args};
  }
};

}  // namespace animation
