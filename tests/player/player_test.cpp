// The player end to end, in this process: a small game compiled by haxe runs headless through
// host::run with scripted clicks and taps; its trace lines, errors, statuses and screenshots are
// checked.
#include <SDL3/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/swf_reader.h"
#include "files/file_io.h"
#include "host/run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::string error;  // the message of an exception that left run, if any
};

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "save");
  }

  // Puts the game variant's bytecode into the cache directory as "Main.abc".
  void install(const char* variant) {
    const auto movie =
        files::read_whole_file(fs::path(KORVANEL_PLAYER_GAMES) / (std::string(variant) + ".swf"));
    const auto contents = convert::read_swf_file(movie.data(), movie.size());
    fs::create_directories(dir / "cache");
    files::write_file_atomically(dir / "cache" / "Main.abc", contents.abc.data(), contents.abc.size());
  }

  RunResult run(std::vector<std::string> words) {
    std::vector<std::string> all = {"korvanel",
                                    "--data",
                                    (dir / "data").string(),
                                    "--cache",
                                    (dir / "cache").string(),
                                    "--save",
                                    (dir / "save").string(),
                                    "--size",
                                    "200x100"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<const char*> argv;
    for (const std::string& w : all)
      argv.push_back(w.c_str());
    host::Options options;
    EXPECT_TRUE(host::parse_command_line(static_cast<int>(argv.size()), argv.data(), options));
    RunResult result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
      result.status = host::run(options);
    } catch (const std::exception& e) {
      result.error = e.what();
    }
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
  }

  // The colour at (x, y) of a screenshot as 0xRRGGBB.
  static std::uint32_t pixel(const fs::path& bmp, int x, int y) {
    SDL_Surface* surface = SDL_LoadBMP(bmp.string().c_str());
    if (!surface) {
      ADD_FAILURE() << "cannot read " << bmp << ": " << SDL_GetError();
      return 0;
    }
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
    SDL_DestroySurface(surface);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }

  TempDir dir;
};

TEST_F(Player, ClickPressesTheBoxAndScreenshotsShowIt) {
  install("game");
  const RunResult r = run({"--frames", "12", "--click", "5:70:50", "--shot-at",
                           "2:" + (dir / "before.bmp").string(), "--shot", (dir / "last.bmp").string()});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "onResize\nadded to stage\nframe 3\nbox pressed at 70 50\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(pixel(dir / "before.bmp", 70, 50), 0xFF0000u);
  EXPECT_EQ(pixel(dir / "last.bmp", 10, 10), 0x3366CCu);
  EXPECT_EQ(pixel(dir / "last.bmp", 70, 50), 0x00FF00u);
}

TEST_F(Player, FirstFramesShowTheUnpressedBox) {
  install("game");
  const RunResult r = run({"--frames", "3", "--click", "5:70:50", "--shot", (dir / "shot.bmp").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "onResize\nadded to stage\nframe 3\n");
  EXPECT_EQ(pixel(dir / "shot.bmp", 70, 50), 0xFF0000u);
  EXPECT_EQ(pixel(dir / "shot.bmp", 199, 99), 0x3366CCu);
}

TEST_F(Player, TapPressesTheSensorsCentreAndReportsUnknownSensors) {
  install("game");
  const RunResult r = run({"--frames", "4", "--verbose", "--tap", "1:box", "--tap", "2:door"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("     1 [tap] box\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box pressed at 70 50\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "korvanel: frame 2: no enabled sensor door\n");
}

TEST_F(Player, StartUpErrorsLeaveRun) {
  // No "Main.abc" at all.
  RunResult missing = run({"--frames", "1"});
  EXPECT_EQ(missing.error, "cannot open " + (dir / "cache" / "Main.abc").string());
  install("start_error");
  RunResult failing = run({"--frames", "1"});
  EXPECT_EQ(failing.error, "ReferenceError: noSuchFunction is not defined");
  EXPECT_EQ(failing.out, "onResize\nadded to stage\n");
}

TEST_F(Player, AFrameErrorIsPrintedOnceAndTheRunGoesOn) {
  install("frame_error");
  const RunResult r = run({"--frames", "8", "--shot", (dir / "shot.bmp").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "korvanel: ReferenceError: noSuchFunction is not defined\n");
  EXPECT_EQ(pixel(dir / "shot.bmp", 10, 10), 0x3366CCu);
}

TEST_F(Player, AScreenshotThatCannotBeWrittenMakesTheStatusOne) {
  install("game");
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
  const std::vector<std::uint8_t> saved = files::read_whole_file(dir / "save" / "resume.sol");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "level\ts\tice-2\nseen\tb\ttrue\n");
}

}  // namespace
