/*
 * Turns the command line and the environment into Options. parse_command_line works on a copy and
 * commits it only once the whole line is accepted, so a rejected line leaves the caller's options
 * unchanged. read_options then fills each directory the line did not give from an override
 * variable, an XDG variable or the home directory. Integers are read by a hand-written scanner
 * that saturates instead of overflowing. Because --shot means the last frame, it is resolved only
 * after every argument is read and --frames is known.
 */
#include "player/options.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace player {

namespace fs = std::filesystem;

namespace {

const char* home_from_password_database() {
  const passwd* entry = getpwuid(getuid());
  // Null both when there is no entry and when its directory is empty, so an empty directory is
  // treated like an unknown one.
  return entry && entry->pw_dir && entry->pw_dir[0] ? entry->pw_dir : nullptr;
}

fs::path home_directory(const Environment& env) {
  const char* home = env("HOME");
  // process_environment already falls back to the password database, so with it this throws only
  // when both sources are empty.
  if (!home || !home[0]) {
    throw std::runtime_error(
        "cannot find the home directory: HOME is not set and the account has none; set HOME, or give "
        "--data, --cache and --save (or KORVANEL_DATA, KORVANEL_CACHE and KORVANEL_SAVE)");
  }
  return home;
}

// A base-10 integer after optional white space and sign, saturating at the int32 limits; trailing
// text is left at p. False when no digit follows.
bool scan_int(const char*& p, int32_t& out) {
  const char* s = p;
  while (std::isspace(static_cast<unsigned char>(*s)))
    ++s;
  bool negative = false;
  // Only one sign is taken: "+-5" fails because no digit follows the first sign.
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  int64_t value = 0;
  // The limit is 2^31, the magnitude of the int32 minimum. Digits stop accumulating once it is
  // reached, so the int64 never overflows. Example: "-2147483648" comes out exact, while
  // "3000000000" becomes the int32 maximum through the clamp below.
  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (std::isdigit(static_cast<unsigned char>(*s))) {
    if (value < limit) value = value * 10 + (*s - '0');
    ++s;
  }
  if (value > limit) value = limit;
  value = negative ? -value : value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  out = static_cast<int32_t>(value);
  // p moves only on success; on failure it stays where the caller left it.
  p = s;
  return true;
}

// The integer at the start of text, or 0 when it has no digits.
int32_t leading_int(const char* text) {
  int32_t value = 0;
  return scan_int(text, value) ? value : 0;
}

// A floating-point number as scanf's %lf reads it (leading white space allowed).
bool scan_double(const char*& p, double& out) {
  char* end = nullptr;
  // strtod also accepts forms such as "inf", "nan" and hexadecimal, so those pass as coordinates
  // too.
  out = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  return true;
}

// FRAME:X:Y with trailing text ignored.
bool scan_frame_point(const char* text, int32_t& frame, double& x, double& y) {
  const char* p = text;
  // Example: "12:3.5:7abc" gives frame 12, x 3.5 and y 7, and the trailing "abc" is ignored.
  if (!scan_int(p, frame) || *p++ != ':') return false;
  if (!scan_double(p, x) || *p++ != ':') return false;
  return scan_double(p, y);
}

// Used for the release six frames after a click; the sum is computed in 64 bits and capped, so a
// click near the int32 maximum releases at that maximum.
int32_t frames_after(int32_t frame, int32_t count) {
  const int64_t sum = int64_t{frame} + count;
  return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(sum);
}

}  // namespace

Environment process_environment() {
  return [](const char* name) -> const char* {
    const char* value = std::getenv(name);
    // Only HOME gets the fallback; every other name is exactly what getenv reports.
    if (std::string_view(name) == "HOME" && (!value || !value[0])) return home_from_password_database();
    return value;
  };
}

fs::path env_directory(const Environment& env, const char* override_name, const char* xdg_name,
                       const char* default_relative) {
  if (const char* value = env(override_name)) return value;
  const char* xdg = env(xdg_name);
  const fs::path base =
      xdg && fs::path(xdg).is_absolute() ? fs::path(xdg) : home_directory(env) / default_relative;
  return base / "korvanel";
}

void set_default_directories(const Environment& env, Options& options, const GivenDirectories& given) {
  if (!given.data) {
    if (const char* data = env("KORVANEL_DATA")) {
      options.data_dir = data;
    } else {
      // Reached only when neither --data nor KORVANEL_DATA gave a directory, and it throws when
      // the home directory is unknown.
      options.data_dir = home_directory(env) / "Games/kesh/korvanel-1/drive_c/KESH Games/Korvanel 1/Data";
    }
  }
  if (!given.cache) options.cache_dir = env_directory(env, "KORVANEL_CACHE", "XDG_CACHE_HOME", ".cache");
  if (!given.save) options.save_dir = env_directory(env, "KORVANEL_SAVE", "XDG_DATA_HOME", ".local/share");
}

bool read_options(int argc, const char* const* argv, const Environment& env, Options& options) {
  GivenDirectories given;
  if (!parse_command_line(argc, argv, options, &given)) return false;
  set_default_directories(env, options, given);
  return true;
}

bool parse_command_line(int argc, const char* const* argv, Options& options, GivenDirectories* given) {
  Options o = options;
  GivenDirectories g;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Flags take no value, and repeating a flag just sets it again.
    auto is_flag = [&](std::string_view name, bool& field) {
      if (option != name) return false;
      field = true;
      return true;
    };
    if (is_flag("--fullscreen", o.fullscreen) || is_flag("--verbose", o.verbose) ||
        is_flag("--stats", o.stats)) {
      continue;
    }
    static constexpr std::string_view valued[] = {"--data",  "--cache",  "--save", "--size",
                                                  "--level", "--frames", "--shot", "--shot-at",
                                                  "--click", "--move",   "--tap"};
    bool known = false;
    for (std::string_view name : valued)
      known = known || option == name;
    // An unknown option, or a valued option given as the last argument, rejects the whole line.
    if (!known || i + 1 >= argc) return false;
    const char* value = argv[++i];
    const std::string_view text = value;
    if (option == "--data") {
      o.data_dir = value;
      g.data = true;
    } else if (option == "--cache") {
      o.cache_dir = value;
      g.cache = true;
    } else if (option == "--save") {
      o.save_dir = value;
      g.save = true;
    } else if (option == "--level") {
      o.level = value;
    } else if (option == "--frames") {
      // Text with no leading digits gives 0, which means an interactive run; the checks after the
      // loop then reject any shots or inputs.
      o.frames = leading_int(value);
    } else if (option == "--shot") {
      // Key -1 stands for "the last frame" until --frames is known after the loop.
      o.shots[-1] = value;
    } else if (option == "--size") {
      const char* p = value;
      int32_t w = 0;
      int32_t h = 0;
      // "800x600" is accepted. "800 x600" is rejected because 'x' must follow the digits at once.
      // Text after the height is ignored.
      if (!scan_int(p, w) || *p++ != 'x' || !scan_int(p, h)) return false;
      // Numbers past the int range arrive saturated, so beyond the largest side too.
      if (w < 1 || h < 1 || w > kLargestWindowSide || h > kLargestWindowSide) return false;
      o.width = w;
      o.height = h;
    } else if (option == "--shot-at" || option == "--tap") {
      const std::size_t colon = text.find(':');
      if (colon == std::string_view::npos) return false;
      // A frame part without digits means frame 0. The part after the first colon is kept whole,
      // further colons included. A repeated --shot-at for the same frame keeps the later file.
      const int32_t frame = leading_int(std::string(text.substr(0, colon)).c_str());
      const std::string rest(text.substr(colon + 1));
      if (option == "--shot-at") {
        o.shots[frame] = rest;
      } else {
        if (rest.empty()) return false;
        // A tap's position stays 0; only its sensor name is used.
        o.inputs.push_back({frame, runtime::MouseAction::move, 0, 0, rest});
      }
    } else {  // --click, --move
      int32_t frame = 0;
      double x = 0;
      double y = 0;
      if (!scan_frame_point(value, frame, x, y)) return false;
      // Example: "--click 10:100:200" queues a move and a press at frame 10 and a release at frame
      // 16.
      o.inputs.push_back({frame, runtime::MouseAction::move, x, y, {}});
      if (option == "--click") {
        o.inputs.push_back({frame, runtime::MouseAction::down, x, y, {}});
        o.inputs.push_back({frames_after(frame, 6), runtime::MouseAction::up, x, y, {}});
      }
    }
  }
  if (auto last = o.shots.find(-1); last != o.shots.end()) {
    // Example: --frames 100 puts the --shot file at frame 99, replacing any --shot-at given for
    // frame 99.
    if (o.frames < 1) return false;
    fs::path file = std::move(last->second);
    o.shots.erase(last);
    o.shots[o.frames - 1] = std::move(file);
  } else if (o.frames < 1 && (!o.shots.empty() || !o.inputs.empty())) {
    return false;
  }
  options = std::move(o);
  if (given) *given = g;
  return true;
}

std::string usage_text(const char* program) {
  return std::string("usage: ") + program +
         " [--data DIR] [--cache DIR] [--save DIR] [--size WxH] [--fullscreen] [--level NAME]\n"
         "       [--verbose] [--frames N [--shot FILE.bmp]] [--shot-at FRAME:FILE.bmp]...\n"
         "       [--click FRAME:X:Y]... [--move FRAME:X:Y]... [--tap FRAME:SENSOR]... [--stats]\n";
}

}  // namespace player
