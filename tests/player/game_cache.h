// The player tests' games: the demo's converted cache with the "Main.abc" of a test game's movie.
#pragma once

#include <filesystem>
#include <string>

#include "convert/swf_reader.h"
#include "files/data_layout.h"
#include "files/file_io.h"

namespace player_test {

// Copies the demo's cache to `cache` and puts the bytecode of the movie NAME.swf (compiled by the
// build into the player tests' folder) in it as "Main.abc".
inline void install_game(const std::filesystem::path& cache, const std::string& name) {
  std::filesystem::copy(KORVANEL_DEMO_CACHE, cache, std::filesystem::copy_options::recursive);
  const auto movie = files::read_whole_file(std::filesystem::path(KORVANEL_PLAYER_GAMES) / (name + ".swf"));
  const auto contents = convert::read_swf_file(movie.data(), movie.size());
  files::write_file_atomically(files::abc_file_path(cache), contents.abc.data(), contents.abc.size());
}

}  // namespace player_test
