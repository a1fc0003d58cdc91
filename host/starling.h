// The runtime object of a run: game time, script timers and the per-frame advance. Natives reach
// it through current_starling().
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "script/event_dispatcher.h"
#include "script/value.h"

namespace host {

class Gfx;

// What the game state hands to the runtime boot.
struct BootConfig {
  Gfx* renderer = nullptr;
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

class Starling : public as3::EventDispatcher {
 public:
  ~Starling() override;

  // Stores a timer due `interval` ms of game time from now; ids start at 1 and are never reused.
  std::uint32_t add_timer(const as3::Value& closure, std::vector<as3::Value> args, bool repeat,
                          double interval);
  // The timer step of the frame advance: fires every timer due at `elapsed`, earliest first (equal
  // due times in id order), each at most once. Timers added by the callbacks wait for a later step.
  // A callback's error leaves at once; the timers not yet fired stay pending.
  void fire_due_timers();

  double elapsed = 0;  // game time, seconds
  std::uint32_t next_timer_id = 1;
  std::map<std::uint32_t, ScriptTimer> timers;
};

// The global runtime object, or null before boot and after shutdown.
Starling* current_starling();
// Makes `starling` the global runtime object (null clears it); a previous one is released.
void set_current_starling(std::shared_ptr<Starling> starling);

}  // namespace host
