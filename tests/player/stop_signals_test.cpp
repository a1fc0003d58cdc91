// SIGINT and SIGTERM sent to the player program, run as a child process on the input test game: a
// running loop quits cleanly at the first; a frame that never ends is cut short by a second signal,
// or by the first once the frame has run the stuck limit, whenever in the frame that one came.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "player/stop_signals.h"
#include "tests/player/game_cache.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct SignalCase {
  const char* name;
  const char* game;
  std::vector<int> signals;  // sent one after the other, 200 ms apart
  double first_after;        // seconds between the game's first frame and the first signal
  int killed_by;             // the signal that ends the process, or 0 for a normal exit with status 0
};

class StopSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignals, EndTheRun) {
  const SignalCase& c = GetParam();
  const std::string emulator = KORVANEL_EMULATOR;
  // Emulated, the software GL driver falls seconds behind the loop: a frame waiting for it can run
  // past the stuck limit, and then one signal rightly ends the process by the signal.
  if (c.killed_by == 0 && !emulator.empty())
    GTEST_SKIP() << "a clean quit needs frames shorter than the limit";
  TempDir dir;
  player_test::install_game(dir.path() / "cache", c.game);
  const fs::path save = dir.path() / "save";
  std::vector<std::string> words;
  if (!emulator.empty()) words.push_back(emulator);
  for (const std::string& w :
       {std::string(KORVANEL_PLAYER), std::string("--frames"), std::string("1000000"), std::string("--size"),
        std::string("64x48"), std::string("--data"), std::string(KORVANEL_DEMO_DATA), std::string("--cache"),
        (dir.path() / "cache").string(), std::string("--save"), save.string()})
    words.push_back(w);
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
  pid_t child = 0;
  ASSERT_EQ(posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  // The game saves "ready" in its first frame.
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (!fs::exists(save / "ready.sol") && Clock::now() < deadline) {
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the player ended early, status " << status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool ready = fs::exists(save / "ready.sol");
  EXPECT_TRUE(ready) << "the game's first frame never came";
  const auto frame_seen = Clock::now();  // a little after the frame's start
  std::this_thread::sleep_for(std::chrono::duration<double>(c.first_after));
  for (std::size_t i = 0; ready && i < c.signals.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, c.signals[i]);
  }
  if (!ready) kill(child, SIGKILL);

  pid_t done = 0;
  const auto end_by = Clock::now() + std::chrono::seconds(30);
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < end_by)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the player did not end";
  }
  if (c.killed_by != 0) {
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.killed_by);
    // Ended by the signal itself: a stuck frame never ends on its own, so the player would still be
    // running at the 30 s deadline above. It ends at once on a second signal, and on a first one
    // when the frame has run the stuck limit; the late bound leaves room for a machine busy with
    // other tests, or emulated.
    const double due = c.signals.size() > 1 ? c.first_after + 0.2
                                            : std::max(c.first_after, double{player::kStuckFrameSeconds});
    const double ended = std::chrono::duration<double>(Clock::now() - frame_seen).count();
    EXPECT_GT(ended, due - 1.0);
    EXPECT_LT(ended, due + 4.0);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Player, StopSignals,
    ::testing::Values(
        SignalCase{"term_quits_a_running_loop", "input_game", {SIGTERM}, 0.2, 0},
        SignalCase{"int_quits_a_running_loop", "input_game", {SIGINT}, 0.2, 0},
        // Seconds of unthrottled frames leave a software GL driver a queue to finish at the
        // teardown, which is no frame.
        SignalCase{"term_quits_a_loop_with_a_slow_teardown", "input_game", {SIGTERM}, 4.0, 0},
        SignalCase{"second_int_ends_a_stuck_frame", "input_game_stuck", {SIGINT, SIGINT}, 0.2, SIGINT},
        SignalCase{"int_then_term", "input_game_stuck", {SIGINT, SIGTERM}, 0.2, SIGTERM},
        SignalCase{"first_term_ends_a_frame_stuck_too_long",
                   "input_game_stuck",
                   {SIGTERM},
                   player::kStuckFrameSeconds + 0.5,
                   SIGTERM},
        // One signal early in a stuck frame, as docker stop, systemd or one Ctrl+C sends it:
        // nothing reads the request while the frame runs.
        SignalCase{"early_term_ends_a_stuck_frame", "input_game_stuck", {SIGTERM}, 0.5, SIGTERM},
        SignalCase{"later_int_ends_a_stuck_frame", "input_game_stuck", {SIGINT}, 2.0, SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
