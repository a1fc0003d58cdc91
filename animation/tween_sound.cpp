/*
 * Fades a target's sound volume over time as a juggler animation. reset sets the target,
 * transition and duration, fade_to sets the two volumes, and each advance_time step eases between
 * them. Each step writes the eased volume into the tween's own SoundTransform and assigns that
 * transform to the target's soundTransform property. The target, the transform and the callbacks
 * are the references reported to and released for the cycle collector.
 */
#include "animation/tween_sound.h"

#include <algorithm>

#include "animation/classes.h"
#include "animation/eased_step.h"
#include "animation/transitions.h"
#include "animation/tween.h"
#include "script/array.h"
#include "script/cycle_collector.h"
#include "script/vm.h"

namespace animation {

TweenSound::~TweenSound() {
  as3::ReleaseScope scope;
  as3::ReleaseScope::release(target);
  as3::ReleaseScope::release(sound_transform);
}

void TweenSound::visit_references(as3::ReferenceVisitor& visitor) const {
  JugglerAnimation::visit_references(visitor);
  callbacks.visit(visitor);
  visitor.visit(target);
  visitor.visit(sound_transform);
}

void TweenSound::release_references() {
  JugglerAnimation::release_references();
  callbacks.release();
  as3::ReleaseScope::release(target);
  as3::ReleaseScope::release(sound_transform);
}

const as3::NativeClass* TweenSound::native_class() const {
  return &tween_sound_native_class;
}

void TweenSound::reset(const as3::Value& new_target, const std::string& transition_name, double time) {
  as3::ReleaseScope scope;
  target = new_target;
  current_time = 0;
  delay = 0;
  // A zero or negative time becomes kMinimumTime, so is_complete is false right after a reset
  // (0.0001 <= 0 fails).
  total_time = time <= 0 ? kMinimumTime : time;
  transition = transition_name;
  callbacks.clear();
  // Only a missing transform is made, so one SoundTransform object serves every reset; the volumes
  // also survive a reset.
  if (sound_transform.is_nullish()) {
    as3::Vm& vm = as3::running_vm();
    sound_transform = vm.construct(vm.get_definition("flash.media.SoundTransform"), {});
  }
}

void TweenSound::fade_to(double volume) {
  as3::Vm& vm = as3::running_vm();
  // The start volume is read now, when fade_to is called, not at the first step.
  as3::Value transform = as3::get_property_by_name(vm, target, "soundTransform");
  start_volume = as3::to_number(as3::get_property_by_name(vm, transform, "volume"));
  end_volume = volume;
}

void TweenSound::advance_time(double seconds) {
  if (seconds == 0) return;
  // Holds a strong reference, since a callback or remove_from_juggler may drop every other
  // reference during the step.
  as3::Ref<as3::Object> keep = shared_from_this();
  double previous = 0;
  const std::optional<double> eased = eased_step(*this, seconds, previous);
  // No eased value: no volume is written and no callback runs.
  if (!eased) return;
  // Example: start 1, end 0.2, eased 0.5 gives 1 + 0.5 * -0.8 = 0.6.
  double volume = start_volume + *eased * (end_volume - start_volume);
  as3::Vm& vm = as3::running_vm();
  as3::Value transform = sound_transform;  // a setter may replace the fields
  as3::Value receiver = target;
  as3::set_property_by_name(vm, transform, "volume", as3::Value::number(volume));
  // Assigning the transform back through the target's setter is what hands the new volume to the
  // target.
  as3::set_property_by_name(vm, receiver, "soundTransform", transform);
  invoke_callback(callbacks.on_update, as3::Value(), callbacks.on_update_args);

  // Fires only on the step that takes current_time from below total_time to it or beyond, so
  // further steps do not complete again.
  if (previous < total_time && current_time >= total_time) {
    invoke_callback(callbacks.on_complete, as3::Value(), callbacks.on_complete_args);
    remove_from_juggler();
  }
}

void TweenSound::clear_references() {
  as3::ReleaseScope scope;
  if (auto* array = callbacks.on_complete_args.object_as<as3::Array>()) {
    // The arguments are moved out and the Array left empty before any is released.
    std::vector<as3::Value> dropped = std::move(array->elements);
    array->elements.clear();
    for (as3::Value& v : dropped)
      as3::ReleaseScope::release(v);
  }
  callbacks.clear();
  target = as3::Value::null();
  drop_listeners();
}

}  // namespace animation
