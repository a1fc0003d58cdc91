#include "player/stop_signals.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace player {

namespace {

// Read by the handler, which may run on any thread: lock-free atomics, and a semaphore to wake the
// watchdog (sem_post is async-signal-safe).
std::atomic<int> g_signals{0};
std::atomic<int> g_first_signal{0};
std::atomic<int64_t> g_frame_start_ns{0};
std::atomic<bool> g_closing{false};
sem_t g_wake;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
constexpr int64_t kStuckFrameNs = int64_t{kStuckFrameSeconds} * 1000000000;
constexpr int64_t kNoFrame = INT64_MAX;  // the frame start once the frames have ended
struct sigaction g_previous[2];

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Ends the process with the signal's default action, from the handler or from the watchdog.
// Async-signal-safe.
[[noreturn]] void end_by(int signo) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signo, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
  _exit(128 + signo);  // not reached: the default action of both signals ends the process
}

void on_stop_signal(int signo) {
  int none = 0;
  g_first_signal.compare_exchange_strong(none, signo);
  const int count = g_signals.fetch_add(1) + 1;
  const int64_t start = g_frame_start_ns.load();
  if (count >= 2 || (start != kNoFrame && monotonic_ns() - start > kStuckFrameNs)) end_by(signo);
  sem_post(&g_wake);
}

// Sleeps until the first request, then until the frame running at each moment has run the stuck
// limit, or until the handlers are taken down.
void watch_stuck_frames() {
  while (sem_wait(&g_wake) != 0) {
  }
  while (!g_closing.load()) {
    const int64_t start = g_frame_start_ns.load();
    if (start == kNoFrame) {
      sem_wait(&g_wake);
      continue;
    }
    const int64_t deadline = start + kStuckFrameNs;
    if (monotonic_ns() >= deadline) end_by(g_first_signal.load());
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / 1000000000);
    until.tv_nsec = static_cast<long>(deadline % 1000000000);
    sem_clockwait(&g_wake, CLOCK_MONOTONIC, &until);
  }
}

}  // namespace

StopSignals::StopSignals() {
  g_signals.store(0);
  g_first_signal.store(0);
  g_closing.store(false);
  sem_init(&g_wake, 0, 0);
  frame_started();
  // The watchdog takes none of the signals: they go to the other threads, which run the handler.
  sigset_t stop_set;
  sigset_t previous_mask;
  sigemptyset(&stop_set);
  for (int signo : kStopSignals)
    sigaddset(&stop_set, signo);
  pthread_sigmask(SIG_BLOCK, &stop_set, &previous_mask);
  watchdog_ = std::thread(watch_stuck_frames);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i)
    sigaction(kStopSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
  g_closing.store(true);
  sem_post(&g_wake);
  watchdog_.join();
  for (int i = 0; i < 2; ++i)
    sigaction(kStopSignals[i], &g_previous[i], nullptr);
  sem_destroy(&g_wake);
}

bool StopSignals::requested() {
  return g_signals.load() > 0;
}

void StopSignals::frame_started() {
  g_frame_start_ns.store(monotonic_ns());
}

void StopSignals::frames_ended() {
  g_frame_start_ns.store(kNoFrame);
}

}  // namespace player
