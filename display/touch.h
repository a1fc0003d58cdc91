// Pointer input as touches: the queue of raw inputs, one Touch per touch id with its phase, position,
// target and bubble chain, the hit test of the stage, the game's core.Global hooks and the "touch"
// event along the chains of the touched objects.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/event.h"
#include "script/array.h"
#include "script/event_dispatcher.h"
#include "script/object.h"
#include "script/value.h"

namespace display {

class DisplayObject;
class Stage;

namespace phase {
inline constexpr std::string_view hover = "hover";
inline constexpr std::string_view began = "began";
inline constexpr std::string_view moved = "moved";
inline constexpr std::string_view stationary = "stationary";
inline constexpr std::string_view ended = "ended";
}  // namespace phase

class Touch : public as3::Object {
 public:
  explicit Touch(int32_t id);
  ~Touch() override;

  const as3::NativeClass* native_class() const override;
  // Cycle collection: the target and the bubble chain.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // A new target rebuilds the chain (target, its parent, ... up to the object without parent); the
  // same target (or null again) changes nothing.
  void set_target(as3::Ref<DisplayObject> t);
  // The object is a member of the bubble chain (identity).
  bool is_touching(const as3::Object* object) const;

  int32_t id = 0;
  double globalX = 0, globalY = 0;
  double previousGlobalX = 0, previousGlobalY = 0;
  int32_t tapCount = 0;  // never changed
  std::string phase{phase::hover};
  as3::Ref<DisplayObject> target;
  double timestamp = 0;
  double pressure = 1.0, width = 1.0, height = 1.0;
  bool cancelled = false;
  std::vector<as3::Ref<DisplayObject>> bubbleChain;
};

class TouchEvent : public Event {
 public:
  // data = the touch list (null when none is given); timestamp = the latest of its touches', -1
  // when it holds none.
  TouchEvent(std::string type, as3::Ref<as3::Array> touches, bool bubbles);
  ~TouchEvent() override;

  const as3::NativeClass* native_class() const override;

  // The touches of `data` in its order whose chain holds the object (none for null) and whose
  // phase is the given one, when one is given.
  std::vector<as3::Ref<Touch>> get_touches(const as3::Object* object,
                                           std::optional<std::string_view> phase) const;
  // Delivers the event along a chain, each dispatcher at most once per event (innermost first, all
  // members when the event bubbles, else only the first).
  void dispatch(const std::vector<as3::Ref<DisplayObject>>& chain);

  double timestamp = -1;
  bool shiftKey = false;
  bool ctrlKey = false;
  // Compared by owner only and never dereferenced: an entry neither keeps its dispatcher alive nor
  // can match a later object that happens to reuse the address of a freed one.
  std::vector<as3::WeakRef<const as3::Object>> visitedDispatchers;
};

struct QueuedTouch {
  int32_t touchID = 0;
  std::string phase;
  double globalX = 0, globalY = 0;
};

class TouchProcessor : public as3::Object {
 public:
  explicit TouchProcessor(Stage* root);
  ~TouchProcessor() override;

  const as3::NativeClass* native_class() const override;
  // Cycle collection: the current touches.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // Queues one input for the next advance_time (or a later batch of the running one).
  void enqueue(int32_t touch_id, std::string phase, double global_x, double global_y);
  // Adds the time step and drains the queue in batches of at most one input per touch id.
  void advance_time(double seconds);
  // Ends every pressed touch (cancelled), tells the game and the listeners, then forgets all
  // touches and queued inputs.
  void cancel_touches();
  // The live touch of the input's id updated by it (a new one when none lives); null when the
  // input is dropped (a second "began" for a pressed touch).
  as3::Ref<Touch> create_or_update_touch(const QueuedTouch& input);
  // The hooks, hit tests and one touch event for the touches of one batch.
  void process_touches(const std::vector<as3::Ref<Touch>>& touches);
  // A new Vector of every current touch, in creation order.
  as3::Ref<as3::Array> touches_array() const;

  Stage* root = nullptr;  // the runtime object owns both the stage and the processor
  double elapsedTime = 0;
  std::deque<QueuedTouch> queue;  // in at the front, out at the back
  std::vector<as3::Ref<Touch>> currentTouches;
};

as3::Ref<TouchProcessor> make_touch_processor(Stage* root);

}  // namespace display
