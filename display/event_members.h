// The script members of starling.events: EventDispatcher's on the built-in class, and the classes
// Event, EnterFrameEvent, Touch, TouchEvent and TouchProcessor.
#pragma once

namespace as3 {
class Vm;
}

namespace display {

// addEventListener, removeEventListener, removeEventListeners, hasEventListener, dispatchEvent,
// dispatchEventWith and cursor on starling.events.EventDispatcher.
void register_dispatcher(as3::Vm& vm);

// Event, EnterFrameEvent, Touch, TouchEvent and TouchProcessor with their members, in that order.
void register_events_classes(as3::Vm& vm);

}  // namespace display
