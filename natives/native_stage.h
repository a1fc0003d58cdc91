// The flash stage of the window: size, pointer position and display state, written by the host and
// read by the script through the runtime object's nativeStage.
#pragma once

#include <string>

#include "script/event_dispatcher.h"
#include "script/native_class.h"

namespace natives {

class NativeStage : public as3::EventDispatcher {
 public:
  NativeStage(double width, double height) : width(width), height(height) {}
  const as3::NativeClass* native_class() const override;

  double width = 0;  // window pixels
  double height = 0;
  double mouseX = 0;  // the last pointer position, stage units
  double mouseY = 0;
  std::string displayState = "normal";

  // The window should be full screen: the display state begins with "fullScreen".
  bool wants_full_screen() const { return displayState.rfind("fullScreen", 0) == 0; }
};

}  // namespace natives
