// The run's state: the runtime object with the stage, the flash stage, game time, script timers, the
// pointer's button and the Mouse cursor state, which the native classes reach through
// current_starling(). The members that need the display list (making the stage and the touch
// processor, the script class, the cycle-collection visits, the touch input and the stage size) are
// defined beside the Starling core's script face in display/starling_core.cpp; the player boots the
// runtime, advances it, draws it and shuts it down (player/runtime_driver.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/pixmap.h"

#include "script/event_dispatcher.h"
#include "script/value.h"

namespace display {
class Stage;
class TouchProcessor;
}  // namespace display
namespace natives {
class NativeStage;
}

namespace gfx {
class Gfx;
}

namespace runtime {

// What the game state hands to the runtime boot.
struct BootConfig {
  gfx::Gfx* renderer = nullptr;
  std::filesystem::path save_directory;  // where the shared objects keep their files
  double width = 0;                      // window size in pixels
  double height = 0;
};

// One pending setTimeout or setInterval call.
struct ScriptTimer {
  as3::Value closure;            // the function to call; not tested when the timer is made
  std::vector<as3::Value> args;  // the extra arguments
  double due = 0;                // game time in milliseconds at which it fires next
  double interval = 0;           // milliseconds, as given to add_timer
  bool repeat = false;           // setInterval
};

// What the pointer's button did: pressed, released, moved (a drag while pressed, else a hover), or a
// hover whatever the button's state.
enum class MouseAction : uint8_t { down, up, move, hover };

// One cursor registered through flash.ui.Mouse.
struct NativeCursor {
  std::vector<as3::Ref<const files::Pixmap>> frames;
  double hotX = 0;
  double hotY = 0;
  double frameRate = 0;
};

class Starling : public as3::EventDispatcher {
 public:
  // A stage and a flash stage of that size (pixels).
  explicit Starling(double width = 0, double height = 0);
  ~Starling() override;

  // The starling.core.Starling descriptor.
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the stage, the touch processor, the flash stage and the timers.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  // The window's pixel size changed.
  void set_stage_size(double width, double height);
  // Turns a mouse action at a stage position into touch input for touch 0, processed by the next
  // advance: down "began", up "ended" then "hover", move "moved" while the button is down.
  void mouse_to_touch(MouseAction action, double x, double y);

  // Stores a timer due `interval` ms of game time from now; ids start at 1 and are never reused.
  uint32_t add_timer(const as3::Value& closure, std::vector<as3::Value> args, bool repeat, double interval);
  // The timer step of the frame advance: fires every timer due at `elapsed`, earliest first (equal
  // due times in id order), each at most once. Timers added by the callbacks wait for a later step.
  // A callback's error leaves at once; the timers not yet fired stay pending.
  void fire_due_timers();

  as3::Ref<display::Stage> stage;
  as3::Ref<display::TouchProcessor> touch_processor;
  as3::Ref<natives::NativeStage> native_stage;
  std::string cursor = "auto";
  std::map<std::string, NativeCursor> cursors;
  bool cursor_hidden = false;
  bool exit_requested = false;
  double elapsed = 0;  // game time, seconds
  bool button_down = false;
  uint32_t next_timer_id = 1;
  std::map<uint32_t, ScriptTimer> timers;
};

// The global runtime object, or null before boot and after shutdown.
Starling* current_starling();
// Makes `starling` the global runtime object (null clears it); a previous one is released.
void set_current_starling(as3::Ref<Starling> starling);

}  // namespace runtime
