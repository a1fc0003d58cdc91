// Ending a run from outside: SIGINT and SIGTERM. The first one asks the frame loop to quit after the
// frame it is in; a frame that never ends (a script that never returns) cannot do that, so the
// process ends with the signal's default action (status 128 + the signal's number) at once on a
// second signal, and otherwise as soon as the current frame has run for kStuckFrameSeconds with a
// request pending, whenever in the frame the first signal came: a watchdog thread, woken by the
// first signal, waits for that moment. The teardown after the last frame is no frame: it may take
// its time (a software GL driver finishing the queued frames).
#pragma once

#include <thread>

namespace player {

inline constexpr int kStuckFrameSeconds = 3;

class StopSignals {
 public:
  // Installs the handlers and starts the watchdog for the object's life; the previous handlers come
  // back afterwards.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether a signal asked the run to end.
  static bool requested();
  // Marks the start of a frame (or of the start-up calls): the time the stuck rule counts from.
  static void frame_started();
  // Marks the end of the frames: the teardown after them is no frame, so a request made then waits
  // for it to finish (a second signal still ends the process at once).
  static void frames_ended();

 private:
  std::thread watchdog_;
};

}  // namespace player
