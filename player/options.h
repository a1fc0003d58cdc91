// The player's options: the three directories from the environment and the command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/starling.h"

namespace player {

// One input the frame loop replays in a scripted run: a mouse action at a window position, or a tap
// on a sensor of the game.
struct ScriptedInput {
  int32_t frame = 0;                                         // frame index, from 0
  runtime::MouseAction action = runtime::MouseAction::move;  // a mouse input's; unused for a tap
  double x = 0;                                              // window pixels; 0 for a tap
  double y = 0;
  std::string sensor;  // a tap's sensor name, never empty; empty for a mouse input
};

// The largest window side --size accepts, in points: 32 times the largest GL viewport in use, so
// the GPU check still names the real limit of every size it cannot draw, while the window's pixel
// sides (points times the display scale) and its area stay far inside the integer types that count
// them.
inline constexpr int32_t kLargestWindowSide = 1 << 20;

struct Options {
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;
  std::filesystem::path save_dir;
  int32_t width = 950;  // window points, 1 to kLargestWindowSide
  int32_t height = 750;
  bool fullscreen = false;
  bool verbose = false;
  bool stats = false;
  std::string level;                               // written into the "resume" shared object at start-up
  int32_t frames = 0;                              // below 1: an interactive run
  std::map<int32_t, std::filesystem::path> shots;  // frame index -> BMP file
  std::vector<ScriptedInput> inputs;               // in command-line order
};

// Reads an environment variable: its value, or null when it is not set.
using Environment = std::function<const char*(const char* name)>;
// The process environment, with the account's home directory from the password database standing
// in for HOME when HOME is unset or empty.
Environment process_environment();

// The cache and save directory rule: the override variable's value when it is set (even empty);
// otherwise the XDG variable's value when it is an absolute path (empty or relative counts as
// unset), else the home directory joined with default_relative; then joined with "korvanel".
// Throws std::runtime_error when the home directory is needed and unknown.
std::filesystem::path env_directory(const Environment& env, const char* override_name, const char* xdg_name,
                                    const char* default_relative);

// The directories a command line gave.
struct GivenDirectories {
  bool data = false;
  bool cache = false;
  bool save = false;
};

// Fills data_dir, cache_dir and save_dir from the environment, except those given.
void set_default_directories(const Environment& env, Options& options, const GivenDirectories& given = {});

// Reads the arguments after the program name into options (whose directories are already set).
// Returns false when the command line is rejected (a --size side below 1 or above
// kLargestWindowSide included); `given`, when not null, tells which directories it gave.
bool parse_command_line(int argc, const char* const* argv, Options& options,
                        GivenDirectories* given = nullptr);

// The options of the player's command line: false when the line is rejected, whatever the
// environment holds. The directories the line does not give come from the environment; throws
// std::runtime_error when one of them needs the home directory and there is none.
bool read_options(int argc, const char* const* argv, const Environment& env, Options& options);

// The usage text for that program name, three lines.
std::string usage_text(const char* program);

}  // namespace player
