// The juggler: the list of objects that one time step advances, in the order they were added, and
// the base of the animations it drives (tweens, sound and function tweens, delayed calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script/event_dispatcher.h"
#include "script/object.h"
#include "script/value.h"

namespace as3 {
class Vm;
}

namespace animation {

// Whatever a juggler can advance. Always the second base of a script object, so the view is found
// by a cross cast from the as3::Object.
class Animatable {
 public:
  virtual ~Animatable() = default;
  virtual void advance_time(double seconds) = 0;
};

// The common base of Tween, TweenSound, TweenFunction and DelayedCall.
class JugglerAnimation : public as3::EventDispatcher, public Animatable {
 public:
  // Drops what a finished animation refers to.
  virtual void clear_references() = 0;
  void advance_time(double seconds) override = 0;

  // Takes a finished animation out of the default juggler (only there); an animation that a
  // juggler's factory made then also drops its references.
  void remove_from_juggler();

  uint8_t made_by_juggler = 0;

 protected:
  // Empties the listener table (every type, every listener).
  void drop_listeners();
};

struct JugglerEntry {
  as3::Object* object = nullptr;  // identity of what was added; null once removed
  as3::Ref<as3::Object> owner;
  Animatable* animatable = nullptr;
};

class Juggler : public as3::Object, public Animatable {
 public:
  ~Juggler() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the entries.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // Appends the object unless it is null or already here; "TypeError: object is not animatable"
  // when it has no Animatable view. A juggler that is this one, or that contains this one directly
  // or through other jugglers, is refused without a word: advancing it would never end.
  void add(const as3::Ref<as3::Object>& object);
  bool contains(const as3::Object* object) const;
  // Nulls the object's entry (compacted by the next pass); calls nothing on the object.
  void remove(const as3::Object* object);
  // Removes every Tween, TweenSound and TweenFunction whose target is strictly equal to the value,
  // last entry first; a TweenSound drops its references first.
  void remove_tweens(const as3::Value& target);
  // Whether some Tween (only Tween) animates the target.
  bool contains_tweens(const as3::Value& target) const;
  // Nulls every entry.
  void purge();
  // Adds the step to elapsed_time and advances every object present when the pass began, in order.
  void advance_time(double seconds) override;
  // The removal of a finished animation from this (the default) juggler: its entry is nulled, then
  // a completed Tween's next tween is added, or a TweenSound drops its references.
  void on_animation_removed(JugglerAnimation& animation);

  double elapsed_time = 0;
  std::vector<JugglerEntry> entries;

 private:
  // Whether this juggler holds `other`, directly or through the jugglers it holds.
  bool reaches(const Juggler* other) const;
  // Drops an entry's ownership through the release queue and nulls its fields.
  static void clear_entry(JugglerEntry& entry);

  int passes_running_ = 0;  // > 0 while advance_time runs (a pass started from inside a pass)
};

// The default juggler of the run (the one the player advances every frame), made on first use for
// each runtime record.
Juggler* default_juggler();

// Calls the callback unless it is undefined or null, with the receiver and, when args holds an
// Array or a Vector, its elements as arguments (none otherwise); the result is dropped.
void invoke_callback(const as3::Value& callback, const as3::Value& receiver, const as3::Value& args);

// Whether the value holds an Array or a Vector (both are as3::Array).
bool holds_array(const as3::Value& value);

}  // namespace animation
