/*
 * Adds the three event classes to the script machine and gives the host two helpers that make
 * events directly. `register_flash_events` registers Event first, then MouseEvent and
 * KeyboardEvent under it. Each class gets a factory that builds a default C++ object. For Event
 * and MouseEvent, a construct hook then fills that object from the script's constructor arguments.
 * Getters read the C++ fields straight. The propagation methods only set flags on the event, and
 * no code in this file reads them.
 */
#include "natives/flash_events.h"

#include <string>
#include <utility>

#include "natives/classes.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/vm.h"

namespace natives {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;
using display::Event;

// Filled in by `vm.add_class` in `register_flash_events`; each `native_class()` override returns
// one of these addresses, so an event made by the host helpers reports the same class as one made
// by script.
as3::NativeClass flash_event_native_class;
as3::NativeClass flash_mouse_event_native_class;
as3::NativeClass flash_keyboard_event_native_class;

// Host-made mouse events always bubble; a script `new MouseEvent` starts from this too, and its
// construct hook may then reset bubbles.
MouseEvent::MouseEvent(std::string type_, double stage_x, double stage_y, int32_t delta_)
    : Event(std::move(type_), true, Value()), stageX(stage_x), stageY(stage_y), delta(delta_) {}
MouseEvent::~MouseEvent() = default;
const as3::NativeClass* MouseEvent::native_class() const {
  return &flash_mouse_event_native_class;
}

// Host-made keyboard events never bubble, and no construct hook changes that for script-made ones.
KeyboardEvent::KeyboardEvent(std::string type_, int32_t key_code)
    : Event(std::move(type_), false, Value()), keyCode(key_code) {}
KeyboardEvent::~KeyboardEvent() = default;
const as3::NativeClass* KeyboardEvent::native_class() const {
  return &flash_keyboard_event_native_class;
}

as3::Ref<MouseEvent> new_mouse_event(std::string type, double stage_x, double stage_y, int32_t delta) {
  return as3::make_ref<MouseEvent>(std::move(type), stage_x, stage_y, delta);
}

as3::Ref<KeyboardEvent> new_keyboard_event(std::string type, int32_t key_code) {
  return as3::make_ref<KeyboardEvent>(std::move(type), key_code);
}

namespace {

// ---- Event ----

// Event(type, bubbles, cancelable): type and bubbles (false when absent); cancelable is ignored.
Value event_construct(Vm&, const Value& self, Args args) {
  // `self` is the object the class factory already made, so the hook only overwrites its fields.
  Event& e = *bind::receiver<Event>(self);
  e.type = as3::string_or_empty_arg(args, 0);
  // Only a missing argument means false; a passed value, even undefined, goes through
  // `to_boolean`: `new Event("a", 1)` bubbles, `new Event("a")` does not.
  e.bubbles = as3::is_absent(args, 1) ? false : as3::to_boolean(as3::arg(args, 1));
  return Value();
}
// Stops delivery to further dispatchers.
void event_stop_propagation(Vm&, Event& e, Args) {
  e.stopsPropagation = true;
}
// Stops delivery to further listeners, and to further dispatchers.
void event_stop_immediate_propagation(Vm&, Event& e, Args) {
  // Both flags are set, so code that tests only `stopsPropagation` also stops after an immediate
  // stop.
  e.stopsPropagation = true;
  e.stopsImmediatePropagation = true;
}
// No effect: nothing the runtime does by default can be prevented.
void event_prevent_default(Vm&, Event&, Args) {}

// ---- MouseEvent ----

// MouseEvent(type, bubbles, cancelable, localX, localY, relatedObject, ctrlKey, altKey, shiftKey,
// buttonDown, delta): sets type, bubbles (true when absent), the position and the delta.
Value mouse_event_construct(Vm&, const Value& self, Args args) {
  MouseEvent& e = *bind::receiver<MouseEvent>(self);
  e.type = as3::string_or_empty_arg(args, 0);
  // Unlike Event, a missing bubbles argument means true, matching the host-made mouse events.
  e.bubbles = as3::is_absent(args, 1) ? true : as3::to_boolean(as3::arg(args, 1));
  // localX and localY (arguments 3 and 4) are stored as the stage position; there are no separate
  // local coordinates, so arguments 2 and 5 to 9 are ignored.
  e.stageX = as3::number_arg(args, 3, 0.0);
  e.stageY = as3::number_arg(args, 4, 0.0);
  e.delta = as3::saturating_arg<int32_t>(args, 10, 0);
  return Value();
}

// ---- KeyboardEvent ----

// Marks the event; no reader.
void keyboard_prevent_default(Vm&, KeyboardEvent& e, Args) {
  // This overrides Event's no-op `preventDefault` for keyboard events only.
  e.defaultPrevented = true;
}

}  // namespace

void register_flash_events(Vm& vm) {
  std::string package(as3::package::flash_events);

  // The factory makes an event with an empty type; the construct hook then sets the real type from
  // argument 0.
  as3::NativeClass& event =
      vm.add_class(flash_event_native_class, package, "Event", &as3::object_native_class,
                   [](Vm&) -> as3::Ref<as3::Object> { return display::make_event(std::string()); });
  event.construct_hook = event_construct;
  bind::getter<Event>(event, "type", [](Event& e) { return e.type; });
  bind::getter<Event>(event, "bubbles", [](Event& e) { return e.bubbles; });
  bind::getter<Event>(event, "target", [](Event& e) { return e.target; });
  bind::getter<Event>(event, "currentTarget", [](Event& e) { return e.currentTarget; });
  bind::method<Event>(event, "stopPropagation", 0, event_stop_propagation);
  bind::method<Event>(event, "stopImmediatePropagation", 0, event_stop_immediate_propagation);
  bind::method<Event>(event, "preventDefault", 0, event_prevent_default);

  // Naming Event's class as parent gives MouseEvent the Event getters and the stop methods; Event
  // is added above, before either subclass names it.
  as3::NativeClass& mouse =
      vm.add_class(flash_mouse_event_native_class, package, "MouseEvent", &flash_event_native_class,
                   [](Vm&) -> as3::Ref<as3::Object> { return new_mouse_event(std::string(), 0, 0, 0); });
  mouse.construct_hook = mouse_event_construct;
  // localX and stageX both read the one stored position, so they are always equal, and so are
  // localY and stageY.
  bind::getter<MouseEvent>(mouse, "localX", [](MouseEvent& e) { return e.stageX; });
  bind::getter<MouseEvent>(mouse, "localY", [](MouseEvent& e) { return e.stageY; });
  bind::getter<MouseEvent>(mouse, "stageX", [](MouseEvent& e) { return e.stageX; });
  bind::getter<MouseEvent>(mouse, "stageY", [](MouseEvent& e) { return e.stageY; });
  bind::getter<MouseEvent>(mouse, "delta", [](MouseEvent& e) { return e.delta; });

  // No construct hook: `new KeyboardEvent(...)` keeps the factory's empty type and key code 0.
  as3::NativeClass& keyboard =
      vm.add_class(flash_keyboard_event_native_class, package, "KeyboardEvent", &flash_event_native_class,
                   [](Vm&) -> as3::Ref<as3::Object> { return new_keyboard_event(std::string(), 0); });
  bind::getter<KeyboardEvent>(keyboard, "keyCode", [](KeyboardEvent& e) { return e.keyCode; });
  // charCode answers the key code, so both getters return the same number.
  bind::getter<KeyboardEvent>(keyboard, "charCode", [](KeyboardEvent& e) { return e.keyCode; });
  // No modifier state is kept, so ctrl, shift and alt always read false.
  bind::getter<KeyboardEvent>(keyboard, "ctrlKey", [](KeyboardEvent&) { return false; });
  bind::getter<KeyboardEvent>(keyboard, "shiftKey", [](KeyboardEvent&) { return false; });
  bind::getter<KeyboardEvent>(keyboard, "altKey", [](KeyboardEvent&) { return false; });
  bind::method<KeyboardEvent>(keyboard, "preventDefault", 0, keyboard_prevent_default);
}

}  // namespace natives
