
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/classes.h"
#include "display/display_object.h"
#include "display/event.h"
#include "display/touch.h"
#include "natives/geom.h"
#include "script/array.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace display {

using as3::Args;
using as3::Value;

namespace {

// ---- Argument rules shared by the members ----

// A phase: the argument's text unless it is missing, undefined or null (then no phase).
std::optional<std::string> phase_arg(Args args, std::size_t i) {
  const Value& v = as3::arg(args, i);
  if (v.is_nullish()) return std::nullopt;
  return as3::to_string(v);
}

// A point written into the Point object given as argument i (returned), or a new Point.
Value point_result(Args args, std::size_t i, double x, double y) {
  const Value& given = as3::arg(args, i);
  if (auto* point = given.object_as<natives::PointObject>()) {
    point->x = x;
    point->y = y;
    return given;
  }
  auto point = as3::make_ref<natives::PointObject>();
  point->x = x;
  point->y = y;
  return Value::object(std::move(point));
}

// The point (x, y) in the space of argument i when that is a display object, else unchanged.
std::pair<double, double> in_space(Args args, std::size_t i, double x, double y) {
  if (auto* space = as3::arg(args, i).object_as<DisplayObject>()) return space->global_to_local(x, y);
  return {x, y};
}

// ---- starling.events.EventDispatcher ----

// addEventListener(type, listener): registers the listener (no strictly equal duplicate).
void dispatcher_add_listener(as3::Vm&, as3::EventDispatcher& self, Args args) {
  self.add_listener(as3::string_or_empty_arg(args, 0), as3::arg(args, 1));
}
// removeEventListener(type, listener): removes the first strictly equal listener.
void dispatcher_remove_listener(as3::Vm&, as3::EventDispatcher& self, Args args) {
  self.remove_listener(as3::string_or_empty_arg(args, 0), as3::arg(args, 1));
}
// removeEventListeners(type): drops that type's entry; without a type (or undefined, null) all.
void dispatcher_remove_listeners(as3::Vm&, as3::EventDispatcher& self, Args args) {
  if (as3::arg(args, 0).is_nullish()) {
    // A delivery in progress walks its own copy of the list it took.
    auto dropped = std::move(self.listeners);
    self.listeners.clear();
  } else {
    self.remove_listeners(as3::to_string(args[0]));
  }
}
// hasEventListener(type): the type has a non-empty list.
bool dispatcher_has_listener(as3::Vm&, as3::EventDispatcher& self, Args args) {
  return self.has_listener(as3::string_or_empty_arg(args, 0));
}
// dispatchEvent(event): dispatch_event for an Event; anything else is ignored.
void dispatcher_dispatch_event(as3::Vm&, as3::EventDispatcher& self, Args args) {
  if (auto* event = as3::arg(args, 0).object_as<Event>()) dispatch_event(self, *event);
}
// dispatchEventWith(type, bubbles = false, data = undefined).
void dispatcher_dispatch_event_with(as3::Vm&, as3::EventDispatcher& self, Args args) {
  dispatch_event_with(self, as3::string_or_empty_arg(args, 0), as3::bool_arg(args, 1, false),
                      as3::arg(args, 2));
}
// cursor: the stored value; storing undefined stores null.
Value dispatcher_cursor(as3::EventDispatcher& self) {
  return self.cursor;
}
void dispatcher_set_cursor(as3::EventDispatcher& self, const Value& value) {
  self.cursor = value.is_undefined() ? Value::null() : value;
}

// ---- Event ----

// new Event(type = "", bubbles = false, data = null).
Value event_construct(as3::Vm&, const Value& self, Args args) {
  Event* event = as3::bind::receiver<Event>(self);
  event->type = as3::string_or_empty_arg(args, 0);
  event->bubbles = as3::bool_arg(args, 1, false);
  event->data = as3::is_absent(args, 2) ? Value::null() : args[2];
  return Value();
}
// stopPropagation(): no ancestor after the current dispatcher.
void event_stop_propagation(as3::Vm&, Event& event, Args) {
  event.stopsPropagation = true;
}
// stopImmediatePropagation(): no further listener at all.
void event_stop_immediate_propagation(as3::Vm&, Event& event, Args) {
  event.stopsPropagation = true;
  event.stopsImmediatePropagation = true;
}

// ---- Touch ----

// The touch's target, or null.
Value touch_target(Touch& touch) {
  return touch.target ? Value::object(touch.target) : Value::null();
}
// A new Vector of the bubble chain, target first.
Value touch_bubble_chain(Touch& touch) {
  std::vector<Value> members;
  members.reserve(touch.bubbleChain.size());
  for (const auto& member : touch.bubbleChain)
    members.push_back(Value::object(member));
  return Value::object(as3::make_vector(std::move(members)));
}
// getLocation(space, out) / getPreviousLocation(space, out): the position in the space.
template <double Touch::*X, double Touch::*Y>
Value touch_location(as3::Vm&, Touch& touch, Args args) {
  auto [x, y] = in_space(args, 0, touch.*X, touch.*Y);
  return point_result(args, 1, x, y);
}
// getMovement(space, out): current minus previous position, both in the space.
Value touch_movement(as3::Vm&, Touch& touch, Args args) {
  auto [x, y] = in_space(args, 0, touch.globalX, touch.globalY);
  auto [px, py] = in_space(args, 0, touch.previousGlobalX, touch.previousGlobalY);
  return point_result(args, 1, x - px, y - py);
}
// isTouching(object): the object is in the bubble chain.
bool touch_is_touching(as3::Vm&, Touch& touch, Args args) {
  return touch.is_touching(as3::arg(args, 0).object_ptr());
}
// Touch.sHelperPoint: one Point for the whole process, made on the first read.
Value touch_helper_point(as3::Vm&) {
  static const Value point = Value::object(as3::make_ref<natives::PointObject>());
  return point;
}

// ---- TouchEvent ----

std::vector<as3::Ref<Touch>> selected_touches(const TouchEvent& event, Args args) {
  std::optional<std::string> phase = phase_arg(args, 1);
  return event.get_touches(as3::arg(args, 0).object_ptr(),
                           phase ? std::optional<std::string_view>(*phase) : std::nullopt);
}
// getTouches(target, phase, result): the selected touches appended to the given array (returned)
// or in a new Vector.
Value touch_event_get_touches(as3::Vm&, TouchEvent& event, Args args) {
  auto touches = selected_touches(event, args);
  const Value& given = as3::arg(args, 2);
  if (auto* list = given.object_as<as3::Array>()) {
    for (auto& touch : touches)
      list->elements.push_back(Value::object(std::move(touch)));
    return given;
  }
  std::vector<Value> elements;
  for (auto& touch : touches)
    elements.push_back(Value::object(std::move(touch)));
  return Value::object(as3::make_vector(std::move(elements)));
}
// getTouch(target, phase, id = -1): the first selected touch (of that id unless negative), or null.
Value touch_event_get_touch(as3::Vm&, TouchEvent& event, Args args) {
  const int32_t id = as3::saturating_arg<int32_t>(args, 2, -1);
  for (auto& touch : selected_touches(event, args)) {
    if (id < 0 || touch->id == id) return Value::object(std::move(touch));
  }
  return Value::null();
}
// interactsWith(target): a touch over the target is in any phase but "ended".
bool touch_event_interacts_with(as3::Vm&, TouchEvent& event, Args args) {
  for (const auto& touch : event.get_touches(as3::arg(args, 0).object_ptr(), std::nullopt)) {
    if (touch->phase != phase::ended) return true;
  }
  return false;
}
// touches: a new Vector copying the touch list.
Value touch_event_touches(TouchEvent& event) {
  const auto* list = event.data.object_as<as3::Array>();
  return Value::object(as3::make_vector(list ? list->elements : std::vector<Value>{}));
}

// ---- TouchProcessor ----

// cancelTouches(): ends every pressed touch and forgets all touches and inputs.
void processor_cancel_touches(as3::Vm&, TouchProcessor& processor, Args) {
  processor.cancel_touches();
}
// enqueue(id = 0, phase = "", x = 0, y = 0): queues an input for the next advance.
void processor_enqueue(as3::Vm&, TouchProcessor& processor, Args args) {
  processor.enqueue(as3::saturating_arg<int32_t>(args, 0, 0), phase_arg(args, 1).value_or(std::string()),
                    as3::number_arg(args, 2, 0), as3::number_arg(args, 3, 0));
}

}  // namespace

void register_dispatcher(as3::Vm&) {
  using as3::EventDispatcher;
  as3::NativeClass& c = as3::event_dispatcher_native_class;
  as3::bind::method<EventDispatcher>(c, "addEventListener", 2, dispatcher_add_listener);
  as3::bind::method<EventDispatcher>(c, "removeEventListener", 2, dispatcher_remove_listener);
  as3::bind::method<EventDispatcher>(c, "removeEventListeners", 1, dispatcher_remove_listeners);
  as3::bind::method<EventDispatcher>(c, "hasEventListener", 1, dispatcher_has_listener);
  as3::bind::method<EventDispatcher>(c, "dispatchEvent", 1, dispatcher_dispatch_event);
  as3::bind::method<EventDispatcher>(c, "dispatchEventWith", 3, dispatcher_dispatch_event_with);
  as3::bind::prop<EventDispatcher>(c, "cursor", dispatcher_cursor, dispatcher_set_cursor);
}

void register_events_classes(as3::Vm& vm) {
  using namespace as3::bind;
  using as3::NativeClass;
  const std::string events(as3::package::starling_events);

  NativeClass& event = vm.add_class(event_native_class, events, "Event", &as3::object_native_class,
                                    [](as3::Vm&) -> as3::Ref<as3::Object> { return make_event(""); });
  event.construct_hook = event_construct;
  getter<Event>(event, "type", [](Event& e) { return Value(as3::make_string_value(e.type)); });
  getter<Event>(event, "bubbles", [](Event& e) { return e.bubbles; });
  getter<Event>(event, "data", [](Event& e) { return e.data; });
  getter<Event>(event, "target", [](Event& e) { return e.target; });
  getter<Event>(event, "currentTarget", [](Event& e) { return e.currentTarget; });
  method<Event>(event, "stopPropagation", 0, event_stop_propagation);
  method<Event>(event, "stopImmediatePropagation", 0, event_stop_immediate_propagation);

  NativeClass& frame =
      vm.add_class(enter_frame_event_native_class, events, "EnterFrameEvent", &event_native_class, {});
  getter<EnterFrameEvent>(frame, "passedTime", [](EnterFrameEvent& e) { return e.passedTime; });

  NativeClass& touch = vm.add_class(touch_native_class, events, "Touch", &as3::object_native_class, {});
  auto id = [](Touch& t) { return t.id; };
  auto global_x = [](Touch& t) { return t.globalX; };
  auto global_y = [](Touch& t) { return t.globalY; };
  auto previous_x = [](Touch& t) { return t.previousGlobalX; };
  auto previous_y = [](Touch& t) { return t.previousGlobalY; };
  auto touch_phase = [](Touch& t) { return Value(as3::make_string_value(t.phase)); };
  getter<Touch>(touch, "id", id);
  getter<Touch>(touch, "mID", id);
  getter<Touch>(touch, "globalX", global_x);
  getter<Touch>(touch, "mGlobalX", global_x);
  getter<Touch>(touch, "globalY", global_y);
  getter<Touch>(touch, "mGlobalY", global_y);
  getter<Touch>(touch, "previousGlobalX", previous_x);
  getter<Touch>(touch, "mPreviousGlobalX", previous_x);
  getter<Touch>(touch, "previousGlobalY", previous_y);
  getter<Touch>(touch, "mPreviousGlobalY", previous_y);
  getter<Touch>(touch, "phase", touch_phase);
  getter<Touch>(touch, "mPhase", touch_phase);
  getter<Touch>(touch, "target", touch_target);
  getter<Touch>(touch, "mTarget", touch_target);
  getter<Touch>(touch, "tapCount", [](Touch& t) { return t.tapCount; });
  getter<Touch>(touch, "timestamp", [](Touch& t) { return t.timestamp; });
  getter<Touch>(touch, "cancelled", [](Touch& t) { return t.cancelled; });
  getter<Touch>(touch, "mBubbleChain", touch_bubble_chain);
  method<Touch>(touch, "getLocation", 2, touch_location<&Touch::globalX, &Touch::globalY>);
  method<Touch>(touch, "getPreviousLocation", 2,
                touch_location<&Touch::previousGlobalX, &Touch::previousGlobalY>);
  method<Touch>(touch, "getMovement", 2, touch_movement);
  method<Touch>(touch, "isTouching", 1, touch_is_touching);
  static_getter(touch, "sHelperPoint", touch_helper_point);

  NativeClass& touch_event =
      vm.add_class(touch_event_native_class, events, "TouchEvent", &event_native_class, {});
  method<TouchEvent>(touch_event, "getTouches", 3, touch_event_get_touches);
  method<TouchEvent>(touch_event, "getTouch", 3, touch_event_get_touch);
  method<TouchEvent>(touch_event, "interactsWith", 1, touch_event_interacts_with);
  getter<TouchEvent>(touch_event, "touches", touch_event_touches);
  getter<TouchEvent>(touch_event, "timestamp", [](TouchEvent& e) { return e.timestamp; });
  getter<TouchEvent>(touch_event, "shiftKey", [](TouchEvent& e) { return e.shiftKey; });
  getter<TouchEvent>(touch_event, "ctrlKey", [](TouchEvent& e) { return e.ctrlKey; });

  NativeClass& processor =
      vm.add_class(touch_processor_native_class, events, "TouchProcessor", &as3::object_native_class, {});
  method<TouchProcessor>(processor, "cancelTouches", 0, processor_cancel_touches);
  method<TouchProcessor>(processor, "enqueue", 4, processor_enqueue);
}

}  // namespace display
