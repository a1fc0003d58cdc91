// The player's directories and command line.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/options.h"

using namespace player;

namespace {

namespace fs = std::filesystem;

// Wraps a map as an Environment lookup that returns nullptr for an unset name, so tests can tell
// an unset variable from an empty one. The lambda owns the moved map, so each returned c_str()
// stays valid while the lookup lives.
Environment env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// Each case gives an environment and the three directories expected. The data directory comes only
// from KORVANEL_DATA or HOME: in the "xdg" case XDG_DATA_HOME=/xd moves the save directory but the
// data stays /h/ plus the default.
TEST(Directories, FollowTheOverridesXdgAndHome) {
  const std::string data_default = "Games/kesh/korvanel-1/drive_c/KESH Games/Korvanel 1/Data";
  struct Case {
    const char* what;
    std::map<std::string, std::string> vars;
    std::string data, cache, save;
  };
  const Case cases[] = {
      {"home only",
       {{"HOME", "/home/u"}},
       "/home/u/" + data_default,
       "/home/u/.cache/korvanel",
       "/home/u/.local/share/korvanel"},
      {"xdg",
       {{"HOME", "/h"}, {"XDG_CACHE_HOME", "/xc"}, {"XDG_DATA_HOME", "/xd"}},
       "/h/" + data_default,
       "/xc/korvanel",
       "/xd/korvanel"},
      // Empty or relative XDG values count as unset.
      {"xdg empty or relative",
       {{"HOME", "/h"}, {"XDG_CACHE_HOME", ""}, {"XDG_DATA_HOME", "rel"}},
       "/h/" + data_default,
       "/h/.cache/korvanel",
       "/h/.local/share/korvanel"},
      // Overrides are used as they are, even empty, with no subdirectory.
      {"overrides",
       {{"HOME", "/h"},
        {"KORVANEL_DATA", "d"},
        {"KORVANEL_CACHE", ""},
        {"KORVANEL_SAVE", "/s"},
        {"XDG_DATA_HOME", "/x"}},
       "d",
       "",
       "/s"},
      // With every override set, no home directory is needed.
      {"no home needed",
       {{"KORVANEL_DATA", "/d"}, {"KORVANEL_CACHE", "/c"}, {"KORVANEL_SAVE", "/s"}},
       "/d",
       "/c",
       "/s"},
      {"xdg without home",
       {{"KORVANEL_DATA", "/d"}, {"XDG_CACHE_HOME", "/xc"}, {"XDG_DATA_HOME", "/xd"}},
       "/d",
       "/xc/korvanel",
       "/xd/korvanel"},
  };
  // A fresh Options per case keeps one case's directories from leaking into the next. SCOPED_TRACE
  // names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o;
    set_default_directories(env_of(c.vars), o);
    EXPECT_EQ(o.data_dir, fs::path(c.data));
    EXPECT_EQ(o.cache_dir, fs::path(c.cache));
    EXPECT_EQ(o.save_dir, fs::path(c.save));
  }
}

// Three environments must each throw: nothing set, HOME set but empty, and overrides that leave
// the save directory to HOME. ADD_FAILURE is reached only when no exception was thrown.
TEST(Directories, UnknownHomeIsAClearErrorNotTheWorkingDirectory) {
  Options o;
  for (auto vars : {std::map<std::string, std::string>{}, std::map<std::string, std::string>{{"HOME", ""}},
                    std::map<std::string, std::string>{{"KORVANEL_DATA", "/d"}, {"KORVANEL_CACHE", "/c"}}}) {
    try {
      set_default_directories(env_of(vars), o);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot find the home directory"), std::string::npos);
    }
  }
}

// Without a home directory the command line is read first: a rejected line is a usage error, and
// only a directory that neither the line nor the environment gives is an error.
TEST(Directories, CommandLineComesBeforeTheHomeDirectory) {
  struct Case {
    std::vector<const char*> words;
    std::map<std::string, std::string> vars;
    const char* outcome;  // "accepted", "rejected" or "no home"
  };
  // "--cache B --save C" with no HOME ends in "no home", because the data directory has no XDG
  // fallback. A missing cache directory can come from KORVANEL_CACHE or XDG_CACHE_HOME instead.
  const Case cases[] = {
      {{"--data", "A", "--cache", "B", "--save", "C"}, {}, "accepted"},
      {{"--data", "A", "--save", "C"}, {{"KORVANEL_CACHE", "/c"}}, "accepted"},
      {{"--data", "A", "--save", "C"}, {{"XDG_CACHE_HOME", "/xc"}}, "accepted"},
      {{"--help"}, {}, "rejected"},
      {{"--data", "A", "--cache", "B", "--frames"}, {}, "rejected"},
      {{"--data", "A", "--cache", "B"}, {}, "no home"},
      {{"--cache", "B", "--save", "C"}, {}, "no home"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> words = c.words;
    // The program name comes first, because read_options reads argv from index 1.
    words.insert(words.begin(), "korvanel");
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(words.begin(), words.end())));
    Options o;
    std::string outcome;
    try {
      // read_options reports accepted or rejected through its bool, and a missing home directory
      // through a runtime_error. A line that ends in "--frames" with no value is therefore
      // rejected before any home lookup.
      outcome = read_options(static_cast<int>(words.size()), words.data(), env_of(c.vars), o) ? "accepted"
                                                                                              : "rejected";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot find the home directory"), std::string::npos);
      outcome = "no home";
    }
    EXPECT_EQ(outcome, c.outcome);
  }
  Options o;
  const char* words[] = {"korvanel", "--data", "A", "--cache", "", "--save", "C"};
  // Both KORVANEL_CACHE and HOME are set here, so only the empty "--cache" word can leave
  // cache_dir empty.
  ASSERT_TRUE(read_options(7, words, env_of({{"KORVANEL_CACHE", "/c"}, {"HOME", "/h"}}), o));
  EXPECT_EQ(o.data_dir, "A");
  EXPECT_EQ(o.cache_dir, "");  // given, even empty: the environment does not replace it
  EXPECT_EQ(o.save_dir, "C");
}

// Removes HOME so process_environment has to find the home directory some other way.
TEST(Directories, ProcessEnvironmentFallsBackToThePasswordDatabase) {
  const char* saved = std::getenv("HOME");
  // The value is copied because unsetenv may invalidate the pointer getenv returned.
  std::string keep = saved ? saved : "";
  unsetenv("HOME");
  const char* home = process_environment()("HOME");
  // HOME is restored before any assertion, so a failing ASSERT cannot return and leave it unset
  // for later tests.
  if (saved) setenv("HOME", keep.c_str(), 1);
  // Every account running the tests has a password-database entry with a home directory.
  ASSERT_NE(home, nullptr);
  EXPECT_NE(std::string(home), "");
}

struct Parsed {
  bool accepted;
  Options options;
};

// Seeds data_dir with "D" so callers can see whether a rejected line left the options untouched.
Parsed parse(std::vector<const char*> words) {
  words.insert(words.begin(), "korvanel");
  Options o;
  o.data_dir = "D";
  const bool ok = parse_command_line(static_cast<int>(words.size()), words.data(), o);
  return {ok, o};
}

TEST(CommandLine, RejectsWhatTheRulesReject) {
  // Examples: "--shot" without "--frames" is rejected, and so is "--frames 0" with "--shot-at".
  // "--tap 3" has no colon and "--tap 3:" has an empty sensor. "1048577x1" is one past the largest
  // side that 1x1048577's twin test accepts, 1048576.
  const std::vector<std::vector<const char*>> rejected = {
      {"--shot", "a.bmp"},
      {"--click", "1:2:3"},
      {"--frames", "0", "--shot-at", "1:a.bmp"},
      {"--level"},
      {"--size"},
      {"--frames", "3", "--tap", "2"},
      {"--size", "800x"},
      // Sides that make no window, or whose pixel sides and area overflow on the way to the GPU
      // check (a stage of -2147483648 pixels a side once passed it).
      {"--size", "0x600"},
      {"--size", "800x0"},
      {"--size", "-800x600"},
      {"--size", "800x-1"},
      {"--size", "2147483647x2147483647"},
      {"--size", "2147483647x1"},
      {"--size", "1x99999999999"},
      {"--size", "-99999999999x-99999999999"},
      {"--size", "1048577x1"},
      {"--size", "1x1048577"},
      {"--frames", "3", "--tap", "3:"},
      {"--frames", "3", "--tap", "3"},
      {"--frames", "3", "--shot-at", "3"},
      {"--frames", "3", "--click", "1:2"},
      {"--frames", "3", "--move", "x:1:2"},
      {"positional"},
      {"-v"},
      {"--frames=3"},
      {"--unknown"},
  };
  for (const auto& words : rejected) {
    std::string joined;
    for (const char* w : words)
      joined += std::string(w) + " ";
    SCOPED_TRACE(joined);
    Parsed p = parse(words);
    EXPECT_FALSE(p.accepted);
    EXPECT_EQ(p.options.data_dir, "D");  // a rejected line changes nothing
  }
}

TEST(CommandLine, ReadsValuesAndDefaults) {
  Parsed none = parse({});
  ASSERT_TRUE(none.accepted);
  EXPECT_EQ(none.options.width, 950);
  EXPECT_EQ(none.options.height, 750);
  EXPECT_EQ(none.options.frames, 0);

  // Each option takes the next word as its value even when that word looks like an option. So
  // "--data --verbose" sets data_dir to "--verbose" and leaves verbose false. "800x600junk" keeps
  // 800 and 600, " +12abc" reads 12, and the second --level replaces the first.
  Parsed p = parse({"--data", "--verbose", "--size", "800x600junk", "--frames", " +12abc", "--level", "two",
                    "--level", "three", "--fullscreen", "--stats", "--cache", "c", "--save", "s"});
  ASSERT_TRUE(p.accepted);
  EXPECT_EQ(p.options.data_dir, "--verbose");
  EXPECT_FALSE(p.options.verbose);
  EXPECT_EQ(p.options.width, 800);
  EXPECT_EQ(p.options.height, 600);
  EXPECT_EQ(p.options.frames, 12);
  EXPECT_EQ(p.options.level, "three");
  EXPECT_TRUE(p.options.fullscreen && p.options.stats);
  EXPECT_EQ(p.options.cache_dir, "c");
  EXPECT_EQ(p.options.save_dir, "s");

  struct SizeCase {
    const char* text;
    int32_t width, height;
  };
  for (const SizeCase& c :
       {SizeCase{"1x1", 1, 1}, SizeCase{"+1048576x1048576", kLargestWindowSide, kLargestWindowSide}}) {
    Parsed z = parse({"--size", c.text});
    ASSERT_TRUE(z.accepted) << c.text;
    EXPECT_EQ(z.options.width, c.width) << c.text;
    EXPECT_EQ(z.options.height, c.height) << c.text;
  }

  struct FramesCase {
    const char* text;
    int32_t frames;
  };
  for (const FramesCase& c :
       {FramesCase{"abc", 0}, FramesCase{"-4", -4}, FramesCase{"99999999999", 2147483647},
        FramesCase{"-99999999999", -2147483647 - 1}}) {
    Parsed f = parse({"--frames", c.text});
    ASSERT_TRUE(f.accepted) << c.text;
    EXPECT_EQ(f.options.frames, c.frames) << c.text;
  }
}

TEST(CommandLine, ShotsByFrame) {
  struct Case {
    std::vector<const char*> words;
    std::map<int32_t, fs::path> shots;
  };
  // --shot files at the last frame, frames - 1: 10 gives 9, and it replaces an earlier --shot-at
  // for that frame. A later --shot-at replaces an earlier one for the same frame. "x:c:d.bmp"
  // reads frame 0 and keeps every colon after the first in the path, and "2:" gives an empty path.
  const Case cases[] = {
      {{"--frames", "10", "--shot", "out.bmp"}, {{9, "out.bmp"}}},
      {{"--frames", "5", "--shot-at", "4:a.bmp", "--shot", "b.bmp"}, {{4, "b.bmp"}}},
      {{"--frames", "5", "--shot-at", "1:a.bmp", "--shot-at", "1:b.bmp"}, {{1, "b.bmp"}}},
      {{"--frames", "5", "--shot-at", "x:c:d.bmp", "--shot-at", "2:"}, {{0, "c:d.bmp"}, {2, ""}}},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.words);
    ASSERT_TRUE(p.accepted);
    EXPECT_EQ(p.options.shots, c.shots);
  }
}

TEST(CommandLine, ScriptedInputsInOrder) {
  // A click becomes a move and a down at its frame, then an up six frames later (7 to 13). A move
  // is one input. ":door:" reads frame 0 with sensor "door:". Inputs keep command-line order, so
  // frame 13 comes before frame 7.
  Parsed p = parse({"--frames", "20", "--click", "7:1.5:2.5", "--move", "7:3:4", "--tap", ":door:", "--click",
                    "2147483647:0:0"});
  ASSERT_TRUE(p.accepted);
  struct Expected {
    int32_t frame;
    runtime::MouseAction action;  // checked for a mouse input only
    double x, y;
    const char* sensor;
  };
  const Expected expected[] = {
      {7, runtime::MouseAction::move, 1.5, 2.5, ""},
      {7, runtime::MouseAction::down, 1.5, 2.5, ""},
      {13, runtime::MouseAction::up, 1.5, 2.5, ""},
      {7, runtime::MouseAction::move, 3, 4, ""},
      {0, {}, 0, 0, "door:"},
      {2147483647, runtime::MouseAction::move, 0, 0, ""},
      {2147483647, runtime::MouseAction::down, 0, 0, ""},
      {2147483647, runtime::MouseAction::up, 0, 0, ""},  // six frames later saturates instead of wrapping
  };
  ASSERT_EQ(p.options.inputs.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ScriptedInput& in = p.options.inputs[i];
    EXPECT_EQ(in.frame, expected[i].frame) << i;
    // A tap's action is not set by its expected row, so it is compared only for mouse inputs.
    if (in.sensor.empty()) {
      EXPECT_EQ(in.action, expected[i].action) << i;
    }
    EXPECT_EQ(in.x, expected[i].x) << i;
    EXPECT_EQ(in.y, expected[i].y) << i;
    EXPECT_EQ(in.sensor, expected[i].sensor) << i;
  }
}

TEST(CommandLine, UsageText) {
  // The given program name appears in the first line. The rest of the text is fixed.
  EXPECT_EQ(usage_text("./k"),
            "usage: ./k [--data DIR] [--cache DIR] [--save DIR] [--size WxH] [--fullscreen] [--level NAME]\n"
            "       [--verbose] [--frames N [--shot FILE.bmp]] [--shot-at FRAME:FILE.bmp]...\n"
            "       [--click FRAME:X:Y]... [--move FRAME:X:Y]... [--tap FRAME:SENSOR]... [--stats]\n");
}

}  // namespace
