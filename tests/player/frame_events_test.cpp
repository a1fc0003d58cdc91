// The frame loop's event handling in a real interactive run on SDL's offscreen driver: events are
// pushed into SDL's queue before an iteration, and the input test game (input_game/) traces what
// reached its script; and how its trace lines reach standard output, next to abc-run's.
#include <SDL3/SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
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
#include "tests/support/abc_assembler.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What run() sets up around the loop, with the input game (or a variant), and the lines its script
// traces.
class InputRun {
 public:
  InputRun(const fs::path& dir, player::Options options, const char* game = "input_game")
      : options_(std::move(options)) {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    const fs::path cache = dir / "cache";
    player_test::install_game(cache, game);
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
  std::optional<player::GameState> game_;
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

// The driver's own pointer motion (at window creation and size changes) is left out of a test's input.
void drop_driver_motion() {
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_EVENT_MOUSE_MOTION);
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
    drop_driver_motion();
    c.input(run);
    EXPECT_EQ(run.frame(), c.goes_on);
    EXPECT_EQ(run.take_lines(), c.lines);
  }
}

// The scripted inputs reach the game as the same mouse actions as the window's: a replayed click,
// tap or move and its counterpart in SDL events give the same touches in the same frames. Catches a
// replay that skips the pointer's position, a press, or the release six frames later. One run
// replays every case, another gets their window events; each case owns the frames from its first
// to the next case's.
TEST(FrameEvents, ScriptedInputsTouchAsTheMouseDoes) {
  struct Case {
    const char* what;
    int first_frame;
    std::vector<const char*> words;                // the replay's command line
    std::function<void(int frame)> window_events;  // the same input from the window, before a frame
    std::vector<std::string> lines;                // "FRAME: LINE", from both runs
  };
  // The window's click at the pad's centre: the pointer moves there and presses in that frame, and
  // releases six frames later.
  auto window_click = [](int at) {
    return [at](int frame) {
      if (frame == at) motion(110, 110);
      if (frame == at || frame == at + 6) button(SDL_BUTTON_LEFT, frame == at, 110, 110);
    };
  };
  const Case cases[] = {
      {"a click",
       1,
       {"--click", "2:110:110"},
       window_click(2),
       {"2: touch hover 110 110", "2: touch began 110 110", "8: touch ended 110 110",
        "8: touch hover 110 110"}},
      {"a tap on the sensor's centre",
       10,
       {"--tap", "11:pad"},
       window_click(11),
       {"11: touch hover 110 110", "11: touch began 110 110", "17: touch ended 110 110",
        "17: touch hover 110 110"}},
      {"a move",
       20,
       {"--move", "21:50:60"},
       [](int frame) {
         if (frame == 21) motion(50, 60);
       },
       {"21: touch hover 50 60"}},
  };
  constexpr int kFrames = 25;
  // Each run's lines, "FRAME: LINE", by frame: the replayed run's first.
  std::vector<std::vector<std::string>> runs[2];
  for (const bool replayed : {true, false}) {
    SCOPED_TRACE(replayed ? "replayed" : "from the window");
    TempDir dir;
    player::Options options;
    std::vector<const char*> argv = {"korvanel", "--frames", "25", "--size", "320x240"};
    for (const Case& c : cases) {
      if (replayed) argv.insert(argv.end(), c.words.begin(), c.words.end());
    }
    ASSERT_TRUE(player::parse_command_line(static_cast<int>(argv.size()), argv.data(), options));
    InputRun run(dir.path(), options);
    std::vector<std::vector<std::string>>& frames = runs[replayed ? 0 : 1];
    frames.resize(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
      drop_driver_motion();
      if (!replayed) {
        for (const Case& c : cases)
          c.window_events(frame);
      }
      ASSERT_TRUE(run.frame());
      for (const std::string& line : run.take_lines())
        frames[frame].push_back(std::to_string(frame) + ": " + line);
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int end = i + 1 < std::size(cases) ? cases[i + 1].first_frame : kFrames;
    std::vector<std::string> seen;
    for (int frame = c.first_frame; frame < end; ++frame)
      seen.insert(seen.end(), runs[0][frame].begin(), runs[0][frame].end());
    EXPECT_EQ(seen, c.lines);
  }
}

// An error from any kind of input is reported as "korvanel: MESSAGE" once per message, after the
// game saw the input, and the run goes on. Catches an input kind whose error leaves the loop or is
// swallowed unreported.
TEST(FrameEvents, EachKindOfInputReportsItsErrorOnce) {
  TempDir dir;
  player::Options options;
  options.width = 320;
  options.height = 240;
  InputRun run(dir.path(), options, "input_game_failing");
  struct Case {
    const char* what;
    std::function<void(InputRun&)> input;
    std::vector<std::string> lines;
    std::string reported;
  };
  const Case cases[] = {
      {"first frame", [](InputRun&) {}, {"displayState normal"}, ""},
      {"key",
       [](InputRun&) { key(SDLK_A); },
       {"key 65"},
       "korvanel: ReferenceError: keyFailed is not defined\n"},
      {"the same error again is not reported again", [](InputRun&) { key(SDLK_B); }, {"key 66"}, ""},
      {"wheel",
       [](InputRun&) { wheel(1); },
       {"wheel 3 at 0 0"},
       "korvanel: ReferenceError: wheelFailed is not defined\n"},
      {"mouse, whose touch reaches the game in the frame's advance",
       [](InputRun&) { button(SDL_BUTTON_LEFT, true, 30, 40); },
       {"touch began 30 40"},
       "korvanel: ReferenceError: touchFailed is not defined\n"},
      {"resize",
       [](InputRun& r) { ASSERT_TRUE(SDL_SetWindowSize(r.window(), 200, 100)) << SDL_GetError(); },
       {"onResize 200x100"},
       "korvanel: ReferenceError: resizeFailed is not defined\n"},
      {"menu toggle",
       [](InputRun&) { pad(SDL_GAMEPAD_BUTTON_START, true); },
       {"menu open true"},
       "korvanel: ReferenceError: menuFailed is not defined\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drop_driver_motion();
    c.input(run);
    testing::internal::CaptureStderr();
    const bool goes_on = run.frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.reported);
    EXPECT_TRUE(goes_on);
    EXPECT_EQ(run.take_lines(), c.lines);
  }
}

// What the player's trace sink writes for one line, in a verbose run or not.
std::string player_writes(std::string_view line, bool verbose) {
  TempDir dir;
  player::Options options;
  options.frames = 2;
  options.verbose = verbose;
  InputRun run(dir.path(), options);
  run.frame();
  testing::internal::CaptureStdout();
  run.trace_line(line);
  return testing::internal::GetCapturedStdout();
}

// What abc-run prints for a program whose script traces that line.
std::string abc_run_writes(std::string_view line) {
  AbcAssembler a;
  const uint32_t trace = a.qname("trace");
  const uint32_t name = a.qname("Korvanel1");
  const uint32_t game_class = a.add_class({.name = name});
  AbcCode init;
  init.getlocal_0().pushscope().findpropstrict(trace).pushstring(a.str(line)).callpropvoid(trace, 1);
  init.getscopeobject(0).pushnull().newclass(game_class).initproperty(name).returnvoid();
  a.script(init, AbcTraits().class_(name, game_class));
  TempDir dir;
  const fs::path program = dir.path() / "trace.abc";
  const fs::path printed = dir.path() / "printed";
  const std::vector<uint8_t> bytes = a.bytes();
  std::ofstream(program, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::vector<std::string> words;
  if (!std::string(KORVANEL_EMULATOR).empty()) words.emplace_back(KORVANEL_EMULATOR);
  words.emplace_back(KORVANEL_ABC_RUN);
  words.push_back(program.string());
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  if (spawned == 0) waitpid(child, &status, 0);
  EXPECT_TRUE(spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "abc-run: status " << status;
  return slurp_text(printed);
}

// A trace line is written whole, zero bytes included: by the player, with the frame number in
// verbose mode, and by abc-run, whose output the compiled test programs are compared by.
TEST(FrameEvents, TraceLinesKeepZeroBytes) {
  const std::string_view line("a\0b\0", 4);
  struct WriterCase {
    const char* what;
    std::function<std::string()> write;
    std::string expected;
  };
  const WriterCase cases[] = {
      {"player", [&] { return player_writes(line, false); }, std::string("a\0b\0\n", 5)},
      {"player, verbose", [&] { return player_writes(line, true); }, std::string("     1 a\0b\0\n", 12)},
      {"abc-run", [&] { return abc_run_writes(line); }, std::string("a\0b\0\n", 5)},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.write(), c.expected);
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
