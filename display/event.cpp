#include "display/event.h"

#include <algorithm>
#include <utility>

#include "display/classes.h"
#include "display/container.h"
#include "display/display_object.h"
#include "script/cycle_collector.h"
#include "script/function.h"
#include "script/vm.h"

namespace display {

Event::Event(std::string type_, bool bubbles_, as3::Value data_)
    : type(std::move(type_)), bubbles(bubbles_), data(std::move(data_)) {}

Event::~Event() {
  as3::ReleaseScope scope;
  as3::ReleaseScope::release(currentTarget);
  as3::ReleaseScope::release(target);
  as3::ReleaseScope::release(data);
}

void Event::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::Object::visit_references(visitor);
  visitor.visit(data);
  visitor.visit(target);
  visitor.visit(currentTarget);
}

void Event::release_references() {
  as3::Object::release_references();
  as3::ReleaseScope::release(data);
  as3::ReleaseScope::release(target);
  as3::ReleaseScope::release(currentTarget);
}

const as3::NativeClass* Event::native_class() const {
  return &event_native_class;
}

EnterFrameEvent::EnterFrameEvent(std::string type_, double passed_time)
    : Event(std::move(type_), false, as3::Value()), passedTime(passed_time) {}

EnterFrameEvent::~EnterFrameEvent() = default;

const as3::NativeClass* EnterFrameEvent::native_class() const {
  return &enter_frame_event_native_class;
}

as3::Ref<Event> make_event(std::string type) {
  return as3::make_ref<Event>(std::move(type), false, as3::Value());
}

namespace {

constexpr std::size_t kInlineListeners = 4;

// The object as an Object value sharing its ownership (bad_weak_ptr for an object no shared
// pointer owns).
as3::Value value_of(as3::Object& object) {
  return as3::Value::object(object.shared_from_this());
}

// The listener's call: no argument, the event, or the event and its data.
void call_listener(as3::Vm& vm, const as3::Value& listener, const as3::Value& event_value,
                   const Event& event) {
  std::size_t count = 1;
  if (const auto* function = listener.object_as<as3::Function>()) {
    count = static_cast<std::size_t>(as3::function_length(*function, vm));
  }
  if (count == 0) {
    as3::call_function(vm, listener, as3::Value(), {});
  } else if (count == 1) {
    as3::call_function(vm, listener, as3::Value(), std::span<const as3::Value>(&event_value, 1));
  } else {
    const as3::Value args[2] = {event_value, event.data};  // data as it is at this call
    as3::call_function(vm, listener, as3::Value(), args);
  }
}

bool is_present(const as3::Value& value) {
  return !value.is_nullish();
}

bool invoke_listeners(as3::EventDispatcher& dispatcher, const std::vector<as3::Value>& list, Event& event);

}  // namespace

bool invoke_event(as3::EventDispatcher& dispatcher, Event& event) {
  auto found = dispatcher.listeners.find(event.type);
  if (found == dispatcher.listeners.end()) return false;
  return invoke_listeners(dispatcher, found->second, event);
}

namespace {

// invoke_event with the dispatcher's list for the event's type already looked up.
bool invoke_listeners(as3::EventDispatcher& dispatcher, const std::vector<as3::Value>& list, Event& event) {
  if (list.empty()) return false;
  // Listeners may change the list, drop the dispatcher's last other owner or dispatch this event
  // again elsewhere: the calls run over a copy, and the dispatcher and the event stay owned here.
  // Most lists hold a listener or two, copied without a heap allocation.
  const std::size_t count = list.size();
  as3::Value inline_copy[kInlineListeners];
  std::vector<as3::Value> heap_copy;
  const as3::Value* listeners = inline_copy;
  if (count <= kInlineListeners) {
    std::copy(list.begin(), list.end(), inline_copy);
  } else {
    heap_copy = list;
    listeners = heap_copy.data();
  }
  as3::Vm& vm = as3::running_vm();
  const as3::Value self = value_of(dispatcher);
  const as3::Value event_value = value_of(event);
  event.currentTarget = self;
  for (std::size_t i = 0; i < count; ++i) {
    call_listener(vm, listeners[i], event_value, event);
    if (event.stopsImmediatePropagation) return true;
  }
  return event.stopsPropagation;
}

}  // namespace

void dispatch_event(as3::EventDispatcher& dispatcher, Event& event) {
  auto found = dispatcher.listeners.end();
  if (!event.bubbles) {
    found = dispatcher.listeners.find(event.type);
    if (found == dispatcher.listeners.end()) return;
  }
  const as3::Value event_value = value_of(event);  // the event outlives every listener
  as3::Value previous_target = event.target;
  event.target = value_of(dispatcher);
  auto* object = event.bubbles ? dynamic_cast<DisplayObject*>(&dispatcher) : nullptr;
  if (object) {
    // Fixed before the first listener runs; its references keep every member alive.
    std::vector<as3::Ref<as3::EventDispatcher>> chain;
    for (DisplayObject* link = object; link; link = link->parent()) {
      chain.push_back(std::static_pointer_cast<as3::EventDispatcher>(link->shared_from_this()));
    }
    for (const auto& member : chain) {
      if (invoke_event(*member, event)) break;
    }
  } else if (!event.bubbles) {
    invoke_listeners(dispatcher, found->second, event);  // the target Value keeps the dispatcher
  } else {
    invoke_event(dispatcher, event);
  }
  if (is_present(previous_target)) event.target = std::move(previous_target);
}

void dispatch_event_with(as3::EventDispatcher& dispatcher, const std::string& type, bool bubbles,
                         const as3::Value& data) {
  if (!bubbles && !dispatcher.has_listener(type)) return;
  auto event = as3::make_ref<Event>(type, bubbles, data);
  dispatch_event(dispatcher, *event);
}

void collect_event_listeners(DisplayObject& root, const std::string& type,
                             std::vector<as3::Ref<as3::EventDispatcher>>& out) {
  // Pre-order without recursion, so a deep tree costs no native stack: each level remembers the
  // next child to visit. Nothing runs script code meanwhile, so the child lists cannot change.
  auto collect = [&](DisplayObject& object) {
    if (object.has_listener(type)) {
      out.push_back(std::static_pointer_cast<as3::EventDispatcher>(object.shared_from_this()));
    }
  };
  collect(root);
  auto* top = dynamic_cast<Container*>(&root);
  if (!top) return;
  std::vector<std::pair<Container*, std::size_t>> stack{{top, 0}};
  while (!stack.empty()) {
    auto& [container, next] = stack.back();
    if (next >= container->children().size()) {
      stack.pop_back();
      continue;
    }
    DisplayObject& child = *container->children()[next++];
    collect(child);
    if (auto* inner = dynamic_cast<Container*>(&child)) stack.emplace_back(inner, 0);
  }
}

void broadcast_event(DisplayObject& root, Event& event) {
  std::vector<as3::Ref<as3::EventDispatcher>> listening;
  collect_event_listeners(root, event.type, listening);
  const as3::Value event_value = value_of(event);
  for (const auto& object : listening) {
    dispatch_event(*object, event);
  }
}

}  // namespace display
