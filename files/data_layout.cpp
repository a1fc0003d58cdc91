#include "files/data_layout.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace files {

namespace fs = std::filesystem;

namespace {

// The directory of the movie's images and their list in the cache directory.
constexpr char kMovieImageDirectory[] = "Main";

// The name quoted, with control bytes (NUL included) shown as \xNN.
std::string quoted(std::string_view name) {
  std::string text = "\"";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The rules of a level name, which becomes a file name under the data directory and a directory
// under the cache directory; `what` begins the error message.
void check_plain_level_name(std::string_view name, const char* what) {
  if (!is_plain_file_name(name)) {
    throw std::runtime_error(what + quoted(name) + ": not a plain file name");
  }
  // The ".part" file is the one write_file_atomically writes "Main.abc" through.
  if (name == kMovieImageDirectory || name == kAbcFileName || name == std::string(kAbcFileName) + ".part") {
    throw std::runtime_error(what + quoted(name) + ": the movie's own entry in the cache directory");
  }
}

fs::path with_level_extension(std::string_view level) {
  return fs::path(std::string(level) + std::string(kLevelFileExtension));
}

}  // namespace

fs::path movie_file_path(const fs::path& data_dir) {
  return data_dir / "Main.swf";
}

fs::path level_file_path(const fs::path& data_dir, std::string_view level) {
  return data_dir / with_level_extension(level);
}

fs::path desktop_level_file_path(const fs::path& data_dir, std::string_view level) {
  return data_dir / "desktop" / with_level_extension(level);
}

fs::path abc_file_path(const fs::path& cache_dir) {
  return cache_dir / kAbcFileName;
}

fs::path symbols_file_path(const fs::path& cache_dir) {
  return cache_dir / kMovieImageDirectory / "symbols.txt";
}

fs::path swf_image_cache_path(const fs::path& cache_dir, uint16_t id) {
  return cache_dir / kMovieImageDirectory / (std::to_string(id) + ".tex");
}

// Group names come from level names (the player's script, the data directory's file names) and
// image names from level files: each must stay one plain element under the cache directory, and a
// group must not be one of the movie's own entries there.
void check_texture_cache_level_name(std::string_view group) {
  check_plain_level_name(group, "bad texture cache level name ");
}

void check_level_name(std::string_view name) {
  check_plain_level_name(name, "bad level name ");
}

fs::path texture_cache_path(const fs::path& cache_dir, std::string_view group, std::string_view image) {
  check_texture_cache_level_name(group);
  if (!is_plain_file_name(image)) {
    throw std::runtime_error("bad texture cache image name " + quoted(image) + " of level " + quoted(group) +
                             ": not a plain file name");
  }
  return cache_dir / fs::path(group) / fs::path(std::string(image) + ".tex");
}

}  // namespace files
