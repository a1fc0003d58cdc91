#include "player/stop_signals.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace player {

namespace {

// Read by the handler, which may run on any thread: lock-free atomics only.
std::atomic<int> g_signals{0};
std::atomic<int64_t> g_frame_start_ns{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
struct sigaction g_previous[2];

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void on_stop_signal(int signo) {
  const int count = g_signals.fetch_add(1) + 1;
  const int64_t running = monotonic_ns() - g_frame_start_ns.load();
  if (count < 2 && running <= int64_t{kStuckFrameSeconds} * 1000000000) return;
  // The default action, delivered as soon as this handler returns and unblocks the signal.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signo, &default_action, nullptr);
  raise(signo);
}

}  // namespace

StopSignals::StopSignals() {
  g_signals.store(0);
  frame_started();
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i)
    sigaction(kStopSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 2; ++i)
    sigaction(kStopSignals[i], &g_previous[i], nullptr);
}

bool StopSignals::requested() {
  return g_signals.load() > 0;
}

void StopSignals::frame_started() {
  g_frame_start_ns.store(monotonic_ns());
}

}  // namespace player
