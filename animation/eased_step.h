// The opening of one step of a tween that runs once from a start value to an end value (TweenFunction,
// TweenSound): the time moves on, the first step calls onStart, and the eased ratio follows.
#pragma once

#include <algorithm>
#include <optional>

#include "animation/juggler.h"
#include "animation/transitions.h"

namespace animation {

// Adds seconds to the tween's current_time. Nothing more when the tween is before its start or was
// already complete (nullopt). Otherwise calls onStart on the step that crosses the start and gives
// the transition's value at the reached ratio. `previous` receives the time before the step.
template <class T>
std::optional<double> eased_step(T& tween, double seconds, double& previous) {
  previous = tween.current_time;
  tween.current_time = previous + seconds;
  if (tween.current_time < 0 || previous >= tween.total_time) return std::nullopt;
  if (tween.current_time >= 0 && previous <= 0 && !tween.callbacks.on_start.is_nullish()) {
    invoke_callback(tween.callbacks.on_start, as3::Value(), tween.callbacks.on_start_args);
  }
  const double ratio = std::min(tween.current_time, tween.total_time) / tween.total_time;
  return apply_transition(tween.transition, ratio);
}

}  // namespace animation
