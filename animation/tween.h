// Tween: animates numeric properties of one script object from their current values to end
// values, with a named or scripted transition, delay, repeats, reversal, rounding, colour and
// angle hints, four callbacks and a follow-up tween.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/juggler.h"
#include "animation/transitions.h"
#include "animation/tween_callbacks.h"
#include "script/native_class.h"
#include "script/value.h"

namespace animation {

enum class PropertyHint : int32_t { plain = 0, rgb = 1, rad = 2, deg = 3 };

struct TweenProperty {
  std::string name;  // without the hint suffix
  double start;      // NaN until the first step that runs the property reads the target
  double end;
  PropertyHint hint;

  // How a write reaches a target of the native class `written_class` (resolved on the first write
  // to such a target): through the member's setter, or as a dynamic property under `key`.
  const as3::NativeClass* written_class = nullptr;
  const as3::NativeFunction* setter = nullptr;
  as3::Value key;
};

// The outcome of one pass of a step.
struct StepPass {
  double carry = 0;          // time left over for the next cycle; 0 for none
  bool used_repeat = false;  // a finite repeat count was lowered
};

class Tween final : public JugglerAnimation {
 public:
  Tween();
  ~Tween() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the target, the callbacks and their arguments.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // The initial state for the target, transition (undefined: "linear"; a String: that name; a
  // function: "custom") and time (0 or less: 0.0001). Raises "ArgumentError: Transition must be
  // either a string or a function" or the invalid-transition error after the times, callbacks and
  // counters were reset, the old transition and properties kept.
  void reset(const as3::Value& target, const as3::Value& transition, double time);
  // "ArgumentError: Invalid transiton: <name>" for a name outside the table, changing nothing.
  void set_transition(const std::string& name);
  // A script function as the transition ("custom").
  void set_transition_function(const as3::Value& function);
  // Adds a property (nothing when the target is undefined or null); a "#rgb", "#rad" or "#deg"
  // suffix, or "color"/"Color" in the name, selects the interpolation.
  void animate(std::string_view name, double end);
  // The end of the first property of exactly that name; "ArgumentError: The property '<name>' is
  // not animated" when there is none.
  double get_end_value(std::string_view name) const;
  double eased_ratio(double ratio);
  // Computes property i's value from progress and writes it to the target.
  void update_property(std::size_t index);
  // One time step, cycles that the time covers included.
  void advance_time(double seconds) override;
  // One pass of the step: at most one cycle ends; the time beyond it is returned as the carry.
  StepPass advance_pass(double seconds);
  void clear_references() override;
  // total_time <= current_time with repeat_count 1.
  bool is_complete() const { return total_time <= current_time && repeat_count == 1; }

  as3::Value target;
  std::string transition = "linear";
  as3::Value transition_func;
  double total_time = 0;
  double current_time = 0;
  double progress = 0;
  double delay = 0;
  double repeat_delay = 0;
  int32_t repeat_count = 1;
  int32_t current_cycle = -1;
  uint8_t round_to_int = 0;
  uint8_t reverse = 0;
  TweenCallbacks callbacks;
  as3::Value next_tween;
  std::vector<TweenProperty> properties;

 private:
  // Every Value field but the callbacks, for the destructor and the cycle collector.
  template <class Self>
  static auto held_values(Self& self) {
    return std::array{&self.target, &self.transition_func, &self.next_tween};
  }
  EasingFunction easing_;  // the function `transition` names; null for "custom"
};

// The shortest time an animation lasts.
inline constexpr double kMinimumTime = 0.0001;

}  // namespace animation
