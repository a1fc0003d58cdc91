// The frame loop's event handling in a real interactive run on SDL's offscreen driver: events are
// pushed into SDL's queue before an iteration, and the input test game (input_game/) traces what
// reached its script.
#include <SDL3/SDL.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "player/cursor_renderer.h"
#include "player/frame_loop.h"
#include "player/game.h"
#include "player/gamepad_pointer.h"
#include "player/run.h"
#include "runtime/runtime_globals.h"
#include "tests/player/game_cache.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What run() sets up around the loop, with the input game, and the lines its script traces.
class InputRun {
 public:
  InputRun(const fs::path& dir, player::Options options) : options_(std::move(options)) {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    const fs::path cache = dir / "cache";
    player_test::install_game(cache, "input_game");
    options_.data_dir = KORVANEL_DEMO_DATA;
    options_.cache_dir = cache;
    options_.save_dir = dir / "save";
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) throw std::runtime_error(SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    window_ = SDL_CreateWindow("Korvanel", options_.width, options_.height, flags);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_) throw std::runtime_error(SDL_GetError());
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    player::keep_libraries_loaded();
    gfx_.emplace();
    game_.emplace(options_, *gfx_, width, height);
    trace_line_ =
        std::exchange(game_->vm.trace_sink, [this](std::string_view text) { lines_.emplace_back(text); });
    cursor_.emplace(*gfx_);
    loop_.emplace(options_, *game_, *gfx_, window_, *cursor_, gamepad_);
  }
  ~InputRun() {
    loop_.reset();
    gamepad_.close();
    cursor_.reset();
    game_.reset();
    runtime::runtime_globals() = runtime::RuntimeGlobals{};
    gfx_->release();
    SDL_GL_DestroyContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // One iteration; whether the loop goes on.
  bool frame() { return loop_->run_frame(); }
  // The lines traced since the last call.
  std::vector<std::string> take_lines() { return std::exchange(lines_, {}); }
  SDL_Window* window() const { return window_; }
  // The game state's own trace output, which the run prints on standard output.
  void trace_line(std::string_view text) const { trace_line_(text); }

 private:
  player::Options options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::optional<gfx::Gfx> gfx_;
  std::optional<player::Game> game_;
  std::optional<player::CursorRenderer> cursor_;
  player::GamepadPointer gamepad_;
  std::optional<player::FrameLoop> loop_;
  std::vector<std::string> lines_;
  std::function<void(std::string_view)> trace_line_;
};

void push(SDL_Event event) {
  ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
}

void key(SDL_Keycode code, SDL_Keymod mod = SDL_KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = code;
  e.key.mod = mod;
  e.key.down = true;
  push(e);
}

void wheel(float y) {
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_WHEEL;
  e.wheel.y = y;
  push(e);
}

void motion(float x, float y) {
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_MOTION;
  e.motion.x = x;
  e.motion.y = y;
  push(e);
}

void button(Uint8 which, bool down, float x, float y) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  e.button.button = which;
  e.button.down = down;
  e.button.x = x;
  e.button.y = y;
  push(e);
}

void pad(SDL_GamepadButton which, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
  e.gbutton.button = static_cast<Uint8>(which);
  e.gbutton.down = down;
  push(e);
}

struct FrameCase {
  const char* what;
  std::function<void(InputRun&)> input;  // before the iteration
  std::vector<std::string> lines;        // what the script traces in that iteration
  bool goes_on = true;
};

// One run started in full screen; each case is one iteration, in order.
TEST(FrameEvents, InputReachesTheScriptFrameByFrame) {
  TempDir dir;
  player::Options options;
  options.width = 320;
  options.height = 240;
  options.fullscreen = true;
  InputRun run(dir.path(), options);
  const FrameCase cases[] = {
      {"first frame", [](InputRun&) {}, {"displayState fullScreenInteractive"}},
      {"Escape in full screen leaves it and sends no key",
       [](InputRun&) { key(SDLK_ESCAPE); },
       {"displayState normal"}},
      {"the window left full screen: the stage takes its size again", [](InputRun&) {}, {"onResize 320x240"}},
      {"key table",
       [](InputRun&) {
         for (SDL_Keycode k : {SDLK_A, SDLK_Z, SDLK_0, SDLK_9, SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE,
                               SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_END, SDLK_HOME, SDLK_LEFT, SDLK_UP,
                               SDLK_RIGHT, SDLK_DOWN, SDLK_F1, SDLK_TAB, SDLK_Q})
           key(k);
         key(SDLK_B, SDL_KMOD_LSHIFT);
       },
       {"key 65", "key 90", "key 48", "key 57", "key 13", "key 27", "key 32", "key 33", "key 34", "key 35",
        "key 36", "key 37", "key 38", "key 39", "key 40", "key 81", "key 66"}},
      {"wheel notches at the stage's mouse position, truncated toward zero",
       [](InputRun&) {
         motion(10, 20);
         wheel(1);
         wheel(0.2f);
         wheel(-1.5f);
       },
       {"wheel 3 at 10 20", "wheel 0 at 10 20", "wheel -4 at 10 20", "touch hover 10 20"}},
      {"left button only",
       [](InputRun&) {
         button(SDL_BUTTON_RIGHT, true, 50, 60);
         button(SDL_BUTTON_MIDDLE, true, 50, 60);
         button(SDL_BUTTON_LEFT, true, 30, 40);
         button(SDL_BUTTON_LEFT, false, 31, 41);
       },
       {"touch began 30 40", "touch ended 31 41", "touch hover 31 41"}},
      {"south and east act as one button at the pointer",
       [](InputRun&) {
         pad(SDL_GAMEPAD_BUTTON_SOUTH, true);
         pad(SDL_GAMEPAD_BUTTON_EAST, true);
         pad(SDL_GAMEPAD_BUTTON_SOUTH, false);
         pad(SDL_GAMEPAD_BUTTON_EAST, false);
       },
       {"touch began 31 41", "touch ended 31 41", "touch hover 31 41"}},
      {"start opens the menu", [](InputRun&) { pad(SDL_GAMEPAD_BUTTON_START, true); }, {"menu open true"}},
      {"start closes it again, its release does nothing",
       [](InputRun&) {
         pad(SDL_GAMEPAD_BUTTON_START, false);
         pad(SDL_GAMEPAD_BUTTON_START, true);
       },
       {"menu close"}},
      {"resize: the stage first, then onResize",
       [](InputRun& r) { ASSERT_TRUE(SDL_SetWindowSize(r.window(), 200, 100)) << SDL_GetError(); },
       {"onResize 200x100"}},
      {"Ctrl+Q ends the loop before the frame", [](InputRun&) { key(SDLK_Q, SDL_KMOD_RCTRL); }, {}, false},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The driver's own pointer motion (at window creation and size changes) is left out.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_EVENT_MOUSE_MOTION);
    c.input(run);
    EXPECT_EQ(run.frame(), c.goes_on);
    EXPECT_EQ(run.take_lines(), c.lines);
  }
}

// A trace line is written whole, zero bytes included, with the frame number in verbose mode.
TEST(FrameEvents, TraceLinesKeepZeroBytes) {
  for (const bool verbose : {false, true}) {
    TempDir dir;
    player::Options options;
    options.frames = 2;
    options.verbose = verbose;
    InputRun run(dir.path(), options);
    run.frame();
    testing::internal::CaptureStdout();
    run.trace_line(std::string_view("a\0b\0", 4));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(verbose ? "     1 a\0b\0\n" : "a\0b\0\n", verbose ? 12 : 5));
  }
}

// Every 300 frames one line of frame timings, in its fixed form, then the process's own figures.
TEST(FrameEvents, StatisticsEvery300Frames) {
  TempDir dir;
  player::Options options;
  options.width = 64;
  options.height = 48;
  options.frames = 600;
  options.stats = true;
  InputRun run(dir.path(), options);
  testing::internal::CaptureStdout();
  int frames = 0;
  while (run.frame())
    ++frames;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(frames, 600);
  const std::string number = R"(\d+\.\d)";
  const std::string pair = number + "/" + number;
  const std::regex lines("(stats: fps " + number + "  interval " + pair + "  update " + pair + "  render " +
                         pair + "  swap " + pair + R"( ms  draws 1/1\n)" +
                         R"(process: cpu \d+\.\d\d/\d+\.\d\d ms  rss \d+/\d+ KB\n){2})");
  EXPECT_TRUE(std::regex_match(out, lines)) << out;
}

}  // namespace
