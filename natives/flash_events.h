// flash.events.Event, MouseEvent and KeyboardEvent. Every flash event is a display::Event, so the
// display list's dispatch and propagation flags work on it unchanged; the host makes the
// "mouseWheel" and "keyDown" events of window input with new_mouse_event and new_keyboard_event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/event.h"
#include "script/native_class.h"
#include "script/ref.h"

namespace as3 {
class Vm;
}

namespace natives {

class MouseEvent : public display::Event {
 public:
  MouseEvent(std::string type, double stage_x, double stage_y, int32_t delta);
  ~MouseEvent() override;
  const as3::NativeClass* native_class() const override;

  double stageX = 0;  // window pixels
  double stageY = 0;
  int32_t delta = 0;  // wheel steps
};

class KeyboardEvent : public display::Event {
 public:
  KeyboardEvent(std::string type, int32_t key_code);
  ~KeyboardEvent() override;
  const as3::NativeClass* native_class() const override;

  int32_t keyCode = 0;
  bool defaultPrevented = false;  // set by preventDefault; nothing reads it
};

// A bubbling MouseEvent at that stage position with that wheel delta.
as3::Ref<MouseEvent> new_mouse_event(std::string type, double stage_x, double stage_y, int32_t delta);
// A non-bubbling KeyboardEvent with that key code.
as3::Ref<KeyboardEvent> new_keyboard_event(std::string type, int32_t key_code);

}  // namespace natives
