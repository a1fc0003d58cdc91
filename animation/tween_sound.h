// TweenSound: fades a sound's volume from a start value to an end value along a named transition,
// writing the volume through a flash.media.SoundTransform of its own into the target's
// soundTransform property on every step.
#pragma once

#include <string>

#include "animation/juggler.h"
#include "animation/tween_callbacks.h"
#include "script/value.h"

namespace animation {

class TweenSound final : public JugglerAnimation {
 public:
  ~TweenSound() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the target, the callbacks and their arguments.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // The start for that target, transition name (checked at the first step) and time (0 or less:
  // 0.0001); callbacks null. Makes the tween's SoundTransform on first use; keeps the volumes.
  void reset(const as3::Value& target, const std::string& transition_name, double time);
  // The target's current volume as the start, the given one as the end.
  void fade_to(double volume);
  // One step: writes the eased volume, then onUpdate; the completing step calls onComplete, then
  // leaves the default juggler. Surplus time is dropped.
  void advance_time(double seconds) override;
  // Drops the callbacks (emptying the onComplete arguments Array in place), the target and every
  // listener.
  void clear_references() override;
  bool is_complete() const { return total_time <= current_time; }

  as3::Value target;
  std::string transition;
  double start_volume = 0;
  double end_volume = 0;
  double total_time = 0;
  double current_time = 0;
  double delay = 0;
  as3::Value sound_transform;
  TweenCallbacks callbacks;
};

}  // namespace animation
