// Ending a run from outside: SIGINT and SIGTERM. The first one asks the frame loop to quit after the
// frame it is in; a frame that never ends (a script that never returns) cannot do that, so a second
// signal, or the first one after the current frame has run for more than kStuckFrameSeconds, ends
// the process at once with the signal's default action (status 128 + the signal's number).
#pragma once

namespace player {

inline constexpr int kStuckFrameSeconds = 3;

class StopSignals {
 public:
  // Installs the handlers for the object's life; the previous ones come back afterwards.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Whether a signal asked the run to end.
  static bool requested();
  // Marks the start of a frame (or of the start-up calls): the time the stuck rule counts from.
  static void frame_started();
};

}  // namespace player
