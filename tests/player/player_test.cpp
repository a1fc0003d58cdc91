// The player end to end, in this process: the demo game (demo/game, compiled by haxe) on the demo
// data the build generated and converted runs headless through player::run with scripted clicks, moves
// and taps; its trace lines, errors, statuses, saved files and screenshots are checked.
#include <SDL3/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_engine.h"
#include "files/file_io.h"
#include "player/run.h"
#include "runtime/starling.h"
#include "tests/player/game_cache.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::string error;  // the message of an exception that left run, if any
};

// A colour expected at a point of a screenshot, or (with `absent`) a colour that must not be there.
struct Probe {
  int x, y;
  uint32_t rgb;
  const char* what;
  bool absent = false;
};

constexpr uint32_t kSky = 0x0D1B3E, kGround = 0x2E7D32, kSun = 0xFFC107, kOrange = 0xFF7043, kTeal = 0x26A69A,
                   kViolet = 0x7E57C2, kPip = 0xFFEB3B, kWhite = 0xFFFFFF, kSpark = 0xFFF59D;

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    fs::create_directories(dir / "save");
    cache = KORVANEL_DEMO_CACHE;
  }

  // A copy of the demo's cache whose "Main.abc" is that of a variant of the game.
  void install(const char* variant) {
    cache = dir / "cache";
    player_test::install_game(cache, variant);
  }

  RunResult run(std::vector<std::string> words) {
    std::vector<std::string> all = {"korvanel",     "--data", KORVANEL_DEMO_DATA,      "--cache",
                                    cache.string(), "--save", (dir / "save").string(), "--size",
                                    "320x240"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<const char*> argv;
    for (const std::string& w : all)
      argv.push_back(w.c_str());
    player::Options options;
    EXPECT_TRUE(player::parse_command_line(static_cast<int>(argv.size()), argv.data(), options));
    RunResult result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
      result.status = player::run(options);
    } catch (const std::exception& e) {
      result.error = e.what();
    }
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
  }

  // A file of the save directory as text.
  std::string saved_file(const std::string& name) const {
    const std::vector<uint8_t> bytes = files::read_whole_file(dir / "save" / name);
    return std::string(bytes.begin(), bytes.end());
  }

  std::string shot(const std::string& name) const { return (dir / (name + ".bmp")).string(); }

  // Checks each probe against the screenshot, allowing a difference of 2 per channel for the GL
  // driver's rounding.
  void expect_colours(const std::string& name, const std::vector<Probe>& probes) const {
    SDL_Surface* surface = SDL_LoadBMP(shot(name).c_str());
    ASSERT_NE(surface, nullptr) << "cannot read " << shot(name) << ": " << SDL_GetError();
    for (const Probe& p : probes) {
      Uint8 r = 0, g = 0, b = 0, a = 0;
      SDL_ReadSurfacePixel(surface, p.x, p.y, &r, &g, &b, &a);
      const int want[3] = {int(p.rgb >> 16), int(p.rgb >> 8 & 255), int(p.rgb & 255)};
      const int got[3] = {r, g, b};
      bool close = true;
      for (int c = 0; c < 3; ++c)
        close = close && std::abs(want[c] - got[c]) <= 2;
      char text[64];
      std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
      EXPECT_EQ(close, !p.absent) << name << ": " << p.what << " at " << p.x << "," << p.y << " is " << text;
    }
    SDL_DestroySurface(surface);
  }

  TempDir dir;
  fs::path cache;
};

// The lines every run of the plain game starts with.
const std::string kStartLines =
    "onResize\n"
    "added to stage\n"
    "scene 320x240 at scale 1\n"
    "size 320 by 240, diagonal 400, hex 255\n"
    "without vowels: K_rv_n_l d_m_ 320x240\n"
    "words 3: KORVANEL|DEMO|320X240, 'demo' at 9, K240\n"
    "geometry 5 false true 110 10,1 2 7\n"
    "logo 24x24\n"
    "running on a known system, player Desktop\n";
// Then, in the first frame, the levels' callback and the windmill's first named object.
const std::string kLevelLines =
    "levels loaded: Meadow true, Bonus false\n"
    "named object blade\n";

TEST_F(Player, ScriptedClicksMovesAndTapsPlayTheScene) {
  const RunResult r =
      run({"--frames", "300", "--shot-at", "2:" + shot("start"), "--click", "30:55:214", "--shot-at",
           "31:" + shot("pressed"), "--move", "40:100:100", "--click", "60:160:100", "--tap", "90:violet",
           "--move", "95:300:10", "--shot", shot("last")});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kStartLines + kLevelLines +
                       "frame 3\n"
                       "label spin of windmill\n"
                       "timeout after 16 frames\n"
                       "label half of windmill\n"
                       "button orange pressed at 55 214\n"
                       "saved 1 clicks: flushed\n"
                       "delayed call says hello\n"
                       "interval 1\n"
                       "interval 2\n"
                       "spark at 160 100\n"
                       "button violet pressed at 265 214\n"
                       "saved 2 clicks: flushed\n"
                       "windmill restarted\n"
                       "interval 3\n"
                       "bonus loaded at frame 123\n"
                       "the sun turns at frame 241\n"
                       "bonus unloaded at frame 242\n");
  EXPECT_EQ(saved_file("demo.sol"),
            "clicks\tn\t2\nlast\ts\tviolet\nsound\tb\ttrue\nvolume\tn\t0.8\nnothing\tz\tnull\n");
  expect_colours("start", {{5, 185, kSky, "sky"},
                           {40, 50, kSun, "sun"},
                           {160, 195, kGround, "ground"},
                           {55, 214, kOrange, "orange button"},
                           {160, 214, kTeal, "teal button"},
                           {265, 214, kViolet, "violet button"},
                           {8, 8, kPip, "no pip yet", true},
                           {90, 175, kSky, "the hill, a mesh shape", true},
                           {250, 175, kSky, "the windmill's tower, a mesh shape", true}});
#if !defined(__arm__)
  // An image from a level's atlas. Mesa's llvmpipe under qemu-arm computes floor() wrongly, which
  // breaks the texture coordinates of linearly filtered images, so the armhf run leaves this out.
  expect_colours("start", {{66, 176, kPip, "the heart of the bouquet's flower"}});
#endif
  expect_colours("pressed", {{55, 214, kWhite, "lit orange button"},
                             {17, 214, kWhite, "orange button grown by the pulse"},
                             {8, 8, kPip, "first pip"},
                             {16, 8, kPip, "no second pip", true}});
  expect_colours("last", {{55, 214, kOrange, "orange button"},
                          {265, 214, kViolet, "violet button"},
                          {8, 8, kPip, "first pip"},
                          {16, 8, kPip, "second pip"},
                          {24, 8, kPip, "no third pip", true},
                          {160, 60, kSpark, "the spark is gone", true}});
}

TEST_F(Player, ASecondRunRestoresTheSavedClicks) {
  const RunResult first = run({"--frames", "30", "--click", "5:55:214", "--tap", "15:teal"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(saved_file("demo.sol"),
            "clicks\tn\t2\nlast\ts\tteal\nsound\tb\ttrue\nvolume\tn\t0.8\nnothing\tz\tnull\n");
  const RunResult second = run({"--frames", "2", "--shot", shot("restored")});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, kStartLines + "restored 2 clicks, last teal\n" + kLevelLines);
  expect_colours("restored",
                 {{8, 8, kPip, "first pip"}, {16, 8, kPip, "second pip"}, {24, 8, kPip, "no third", true}});
  // A third run that clicks once more saves three.
  const RunResult third = run({"--frames", "3", "--click", "1:265:214", "--level", "Bonus"});
  EXPECT_EQ(third.status, 0) << third.err;
  EXPECT_NE(third.out.find("resume level Bonus\nrestored 2 clicks, last teal\n"), std::string::npos)
      << third.out;
  EXPECT_NE(third.out.find("saved 3 clicks: flushed\n"), std::string::npos) << third.out;
  // The level goes to the game through the "resume" object in memory; nothing flushes it.
  EXPECT_FALSE(fs::exists(dir / "save" / "resume.sol"));
}

TEST_F(Player, TapPressesTheSensorsCentreAndReportsUnknownSensors) {
  const RunResult r = run({"--frames", "4", "--verbose", "--tap", "1:teal", "--tap", "2:door"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("     1 [tap] teal\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("button teal pressed at 160 214\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "korvanel: frame 2: no enabled sensor door\n");
}

TEST_F(Player, StartUpErrorsLeaveRun) {
  cache = dir / "empty";
  RunResult missing = run({"--frames", "1"});
  EXPECT_EQ(missing.error, "cannot open " + (cache / "Main.abc").string());
  install("start_error");
  RunResult failing = run({"--frames", "1"});
  EXPECT_EQ(failing.error, "ReferenceError: noSuchFunction is not defined");
  EXPECT_EQ(failing.out, "onResize\nadded to stage\n");
  // The booted runtime was torn down on the way out: nothing of it outlives the run.
  EXPECT_EQ(runtime::current_starling(), nullptr);
  EXPECT_TRUE(audio::AudioEngine::instance().channels().empty());
  // And the next run in this process plays.
  cache = KORVANEL_DEMO_CACHE;
  const RunResult next = run({"--frames", "2"});
  EXPECT_EQ(next.error, "");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, kStartLines + kLevelLines);
}

TEST_F(Player, AFrameErrorIsPrintedOnceAndTheRunGoesOn) {
  install("frame_error");
  const RunResult r = run({"--frames", "40", "--click", "30:55:214", "--shot", shot("last")});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "korvanel: ReferenceError: noSuchFunction is not defined\n");
  // The game fails on every tenth frame from frame 3 on; input, timers and the juggler go on in the
  // frames between.
  EXPECT_NE(r.out.find("button orange pressed at 55 214\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("timeout after 16 frames\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("delayed call says hello\n"), std::string::npos) << r.out;
  expect_colours("last", {{5, 185, kSky, "sky"}, {8, 8, kPip, "pip of the click"}});
}

TEST_F(Player, AScreenshotThatCannotBeWrittenMakesTheStatusOne) {
  const RunResult r = run({"--frames", "2", "--shot", (dir / "no-such-dir" / "x.bmp").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("shot: ", 0), 0u) << r.err;
}

// --level reaches the game through the "resume" save, which the game flushes into the save
// directory; System.exit ends the run after the frame that asked, with status 0.
TEST_F(Player, TheResumeLevelReachesTheGameAndTheGameCanExit) {
  install("system_game");
  const RunResult r = run({"--frames", "10", "--level", "ice-2"});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "resume level ice-2\nflush flushed\nframe 1\nframe 2\n");
  EXPECT_EQ(r.err, "");
  const std::vector<uint8_t> saved = files::read_whole_file(dir / "save" / "resume.sol");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "level\ts\tice-2\nseen\tb\ttrue\n");
}

}  // namespace
