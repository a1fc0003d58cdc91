/*
 * Turns queued pointer inputs into touches and "touch" events. enqueue queues inputs, and
 * advance_time drains them in batches of at most one input per touch id. For each batch,
 * create_or_update_touch merges every input into the live Touch of its id. process_touches then
 * calls the core.Global hooks, hit-tests the stage to retarget hover and began touches, and sends
 * one shared TouchEvent along the affected chains. Ended touches are forgotten after their batch.
 * cancel_touches ends every pressed touch through the same path.
 */
#include "display/touch.h"

#include <algorithm>
#include <utility>

#include "display/classes.h"
#include "display/container.h"
#include "display/display_object.h"
#include "script/array.h"
#include "script/cycle_collector.h"
#include "script/vm.h"

namespace display {

namespace {

as3::Ref<DisplayObject> shared_display_object(DisplayObject* object) {
  if (!object) return nullptr;
  // The object must already be owned by an as3::Ref, so the returned Ref shares that ownership
  // rather than starting a new one.
  return std::static_pointer_cast<DisplayObject>(object->shared_from_this());
}

bool same_owner(const as3::WeakRef<const as3::Object>& a, const as3::Ref<const as3::Object>& b) {
  // The two handles share an owner when neither orders before the other, so an expired weak entry
  // still matches only its own former object.
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// ---- Touch ----

Touch::Touch(int32_t id_) : id(id_) {}

Touch::~Touch() = default;

void Touch::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::Object::visit_references(visitor);
  visitor.visit(target);
  for (const as3::Ref<DisplayObject>& link : bubbleChain)
    visitor.visit(link);
}

void Touch::release_references() {
  as3::Object::release_references();
  target.reset();
  bubbleChain.clear();
}

const as3::NativeClass* Touch::native_class() const {
  return &touch_native_class;
}

void Touch::set_target(as3::Ref<DisplayObject> t) {
  // The chain is built from the parents present when the target is set, and keeping the same
  // target leaves it as it is.
  if (t == target) return;
  target = std::move(t);
  bubbleChain.clear();
  // For example, a target inside a sprite on the stage gives the chain [target, sprite, stage],
  // innermost first.
  for (DisplayObject* link = target.get(); link; link = link->parent()) {
    bubbleChain.push_back(shared_display_object(link));
  }
}

bool Touch::is_touching(const as3::Object* object) const {
  if (!object) return false;
  return std::any_of(bubbleChain.begin(), bubbleChain.end(),
                     [object](const auto& member) { return member.get() == object; });
}

// ---- TouchEvent ----

TouchEvent::TouchEvent(std::string type_, as3::Ref<as3::Array> touches, bool bubbles_)
    : Event(std::move(type_), bubbles_, as3::Value::object(touches)) {
  // With a null list or no Touch elements, timestamp stays at -1, and elements that are not
  // Touches are skipped.
  if (!touches) return;
  for (const as3::Value& element : touches->elements) {
    if (const auto* touch = element.object_as<Touch>()) timestamp = std::max(timestamp, touch->timestamp);
  }
}

TouchEvent::~TouchEvent() = default;

const as3::NativeClass* TouchEvent::native_class() const {
  return &touch_event_native_class;
}

std::vector<as3::Ref<Touch>> TouchEvent::get_touches(const as3::Object* object,
                                                     std::optional<std::string_view> phase) const {
  std::vector<as3::Ref<Touch>> selected;
  const auto* list = data.object_as<as3::Array>();
  // Returns an empty list when data holds no array or the object is null.
  if (!list || !object) return selected;
  for (const as3::Value& element : list->elements) {
    auto* touch = element.object_as<Touch>();
    if (!touch || (phase && touch->phase != *phase) || !touch->is_touching(object)) continue;
    selected.push_back(std::static_pointer_cast<Touch>(touch->shared_from_this()));
  }
  return selected;
}

void TouchEvent::dispatch(const std::vector<as3::Ref<DisplayObject>>& chain) {
  if (chain.empty()) return;
  // The caller's chain may be rebuilt by a listener (a nested pass of the processor); the copy
  // keeps the members and their order for this delivery.
  const std::vector<as3::Ref<DisplayObject>> members = chain;
  // A listener may drop every other reference to the event, so this keeps it alive until delivery
  // ends.
  const as3::Value keep_event = as3::Value::object(shared_from_this());
  // The previous target is restored afterwards, so a later chain or an outer delivery sees its own
  // target again.
  as3::Value remembered = target;
  target = as3::Value::object(members.front());
  // A non-bubbling event reaches only the innermost member.
  const std::size_t n = bubbles ? members.size() : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const as3::Ref<DisplayObject>& member = members[i];
    const bool visited = std::any_of(visitedDispatchers.begin(), visitedDispatchers.end(),
                                     [&](const auto& seen) { return same_owner(seen, member); });
    if (visited) continue;
    const bool stop = invoke_event(*member, *this);
    // The member is recorded even when it stops propagation, so no later chain of this event
    // reaches it again.
    visitedDispatchers.emplace_back(member);
    if (stop) break;
  }
  target = std::move(remembered);
}

// ---- TouchProcessor ----

TouchProcessor::TouchProcessor(Stage* root_) : root(root_) {}

TouchProcessor::~TouchProcessor() = default;

void TouchProcessor::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::Object::visit_references(visitor);
  for (const as3::Ref<Touch>& touch : currentTouches)
    visitor.visit(touch);
}

void TouchProcessor::release_references() {
  as3::Object::release_references();
  currentTouches.clear();
}

const as3::NativeClass* TouchProcessor::native_class() const {
  return &touch_processor_native_class;
}

as3::Ref<TouchProcessor> make_touch_processor(Stage* root) {
  return as3::make_ref<TouchProcessor>(root);
}

void TouchProcessor::enqueue(int32_t touch_id, std::string phase_, double global_x, double global_y) {
  // Entering at the front and leaving at the back keeps the inputs in arrival order.
  queue.push_front(QueuedTouch{touch_id, std::move(phase_), global_x, global_y});
}

void TouchProcessor::advance_time(double seconds) {
  elapsedTime += seconds;
  while (!queue.empty()) {
    for (const auto& touch : currentTouches) {
      // Touches that began or moved in the previous batch become stationary before the new inputs
      // apply.
      if (touch->phase == phase::began || touch->phase == phase::moved) touch->phase = phase::stationary;
    }
    std::vector<as3::Ref<Touch>> batch;
    auto id_taken = [&batch](int32_t id) {
      return std::any_of(batch.begin(), batch.end(), [id](const auto& t) { return t->id == id; });
    };
    // Draining stops at the first input whose id is already in the batch. mouse_to_touch's up, for
    // example, queues ended then hover for id 0, which become two batches with two events.
    while (!queue.empty() && !id_taken(queue.back().touchID)) {
      QueuedTouch input = std::move(queue.back());
      queue.pop_back();
      // A dropped input is consumed but adds nothing to the batch.
      if (auto touch = create_or_update_touch(input)) batch.push_back(std::move(touch));
    }
    process_touches(batch);
    // Ended touches are removed only after the event, so listeners still find them in its touch
    // list.
    std::erase_if(currentTouches, [](const auto& touch) { return touch->phase == phase::ended; });
  }
}

as3::Ref<Touch> TouchProcessor::create_or_update_touch(const QueuedTouch& input) {
  auto found = std::find_if(currentTouches.begin(), currentTouches.end(),
                            [&](const auto& touch) { return touch->id == input.touchID; });
  as3::Ref<Touch> touch;
  if (found != currentTouches.end()) {
    if (input.phase == phase::began && (*found)->phase == phase::stationary) return nullptr;
    touch = *found;
  } else {
    touch = as3::make_ref<Touch>(input.touchID);
    currentTouches.push_back(touch);
  }
  // A new touch records (0, 0) as its previous position.
  touch->previousGlobalX = touch->globalX;
  touch->previousGlobalY = touch->globalY;
  touch->globalX = input.globalX;
  touch->globalY = input.globalY;
  touch->phase = input.phase;
  touch->timestamp = elapsedTime;
  touch->pressure = touch->width = touch->height = 1.0;
  return touch;
}

void TouchProcessor::process_touches(const std::vector<as3::Ref<Touch>>& touches) {
  // A hook may drop the runtime's last other reference, and with it the stage it owns.
  const auto keep_self = shared_from_this();
  const as3::Ref<as3::Object> keep_root = root ? root->shared_from_this() : nullptr;
  // One event serves the whole batch, and its data lists every current touch, not only the
  // batch's.
  auto event = as3::make_ref<TouchEvent>("touch", touches_array(), true);
  as3::Vm& vm = as3::running_vm();
  const as3::Value global = vm.get_definition("core.Global");

  struct Hover {
    as3::Ref<Touch> touch;
    as3::Ref<DisplayObject> old_target;
    std::vector<as3::Ref<DisplayObject>> old_chain;
  };
  std::vector<Hover> hovers;
  for (const auto& touch : touches) {
    if (touch->phase == phase::began) {
      as3::call_property_by_name(vm, global, "onMouseDown", {});
    } else if (touch->phase == phase::ended) {
      const as3::Value target = as3::object_or_null(touch->target);
      as3::call_property_by_name(vm, global, "onMouseUp", std::span<const as3::Value>(&target, 1));
    }
    const bool hover = touch->phase == phase::hover;
    // The old target and a copy of its chain are saved before the hit test below replaces them.
    if (hover && touch->target) hovers.push_back(Hover{touch, touch->target, touch->bubbleChain});
    if (hover || touch->phase == phase::began) {
      // Only hover and began touches are hit-tested, so moved and ended touches keep the target
      // found when they began.
      DisplayObject* hit = root ? root->hit_test(true, touch->globalX, touch->globalY) : nullptr;
      touch->set_target(shared_display_object(hit));
    }
  }
  for (const Hover& record : hovers) {
    if (record.touch->target) {
      const as3::Value target = as3::Value::object(record.touch->target);
      as3::call_property_by_name(vm, global, "onHover", std::span<const as3::Value>(&target, 1));
    }
    // The chain just left also hears the event, and the visited list keeps those objects from
    // hearing it a second time from the loop below.
    if (record.touch->target != record.old_target) event->dispatch(record.old_chain);
  }
  for (const auto& touch : touches) {
    if (touch->target) event->dispatch(touch->bubbleChain);
  }
}

void TouchProcessor::cancel_touches() {
  if (!currentTouches.empty()) {
    for (const auto& touch : currentTouches) {
      // Hover touches are not pressed, so they stay as they are.
      if (touch->phase == phase::began || touch->phase == phase::moved || touch->phase == phase::stationary) {
        touch->phase = phase::ended;
        touch->cancelled = true;
      }
    }
    // The copy keeps the batch fixed while hooks and listeners run, and clearing waits until after
    // delivery so the event's list still holds the ended touches.
    const std::vector<as3::Ref<Touch>> touches = currentTouches;
    process_touches(touches);
    currentTouches.clear();
  }
  // Queued inputs are dropped even when no touch is live.
  queue.clear();
}

as3::Ref<as3::Array> TouchProcessor::touches_array() const {
  std::vector<as3::Value> elements;
  elements.reserve(currentTouches.size());
  for (const auto& touch : currentTouches)
    elements.push_back(as3::Value::object(touch));
  return as3::make_vector(std::move(elements));
}

}  // namespace display
