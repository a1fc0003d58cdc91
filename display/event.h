// Events and their delivery: the Event object every listener receives, the frame event, and the four
// operations that call listeners (one dispatcher, a bubble chain, or a whole display subtree).
//
// Delivery is re-entrant. A listener may add or remove listeners, dispatch other events or the same
// one again, change the display list or drop the last script reference to the object it listens on:
// every delivery walks a copy of the listener list and holds strong references to the event and to
// every dispatcher it is about to call, so nothing it walks can change or go away under it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/event_dispatcher.h"
#include "script/object.h"
#include "script/value.h"

namespace display {

class DisplayObject;

class Event : public as3::Object {
 public:
  Event(std::string type, bool bubbles, as3::Value data);
  ~Event() override;

  // starling.events.Event (also for events made through flash.events.Event).
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the data, target and currentTarget.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  std::string type;
  bool bubbles = false;
  as3::Value data;
  as3::Value target;         // the dispatcher of the first (or outer) dispatch; undefined before
  as3::Value currentTarget;  // the dispatcher whose listeners run (or ran last)
  bool stopsPropagation = false;
  bool stopsImmediatePropagation = false;
};

// The "enterFrame" event of one frame.
class EnterFrameEvent : public Event {
 public:
  EnterFrameEvent(std::string type, double passed_time);
  ~EnterFrameEvent() override;

  const as3::NativeClass* native_class() const override;

  double passedTime = 0;  // the frame's time step, seconds
};

// A new Event of that type: not bubbling, data undefined.
as3::Ref<Event> make_event(std::string type);

// Calls the dispatcher's listeners for the event's type over a copy of the list, each with no
// argument, (event) or (event, data) by its declared parameter count. True: propagation is to stop.
// Script errors of a listener travel out unchanged; the rest of the listeners are not called.
bool invoke_event(as3::EventDispatcher& dispatcher, Event& event);

// Delivers the event from the dispatcher: to it alone, or up its bubble chain when it is a display
// object and the event bubbles. Returns at once when the event does not bubble and the dispatcher
// has no entry (even an empty one) for the type.
void dispatch_event(as3::EventDispatcher& dispatcher, Event& event);

// Makes and dispatches an Event, unless it does not bubble and nobody listens for the type.
void dispatch_event_with(as3::EventDispatcher& dispatcher, const std::string& type, bool bubbles,
                         const as3::Value& data);

// Appends, in pre-order over the subtree (an object before its children, children bottom to top),
// every object that has a non-empty listener list for the type.
void collect_event_listeners(DisplayObject& root, const std::string& type,
                             std::vector<as3::Ref<as3::EventDispatcher>>& out);

// Dispatches the event to every listening object of the subtree, collected before the first
// listener runs.
void broadcast_event(DisplayObject& root, Event& event);

}  // namespace display
