// Where the two programs keep their files. The data directory is the game's own: "Main.swf", the
// full level files "<level>.lvl" and the desktop level files "desktop/<level>.lvl". The cache
// directory is the converter's: "Main.abc", the movie's images "Main/<id>.tex" with their list
// "Main/symbols.txt", and each level's textures "<level>/<texture>.tex".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace files {

// The name of the bytecode file in the cache directory.
inline constexpr char kAbcFileName[] = "Main.abc";

// The extension of the full and the desktop level files.
inline constexpr std::string_view kLevelFileExtension = ".lvl";

// <data_dir>/Main.swf
std::filesystem::path movie_file_path(const std::filesystem::path& data_dir);

// <data_dir>/<level>.lvl and <data_dir>/desktop/<level>.lvl. The level name is not checked here:
// check_level_name does that before a level's files are read.
std::filesystem::path level_file_path(const std::filesystem::path& data_dir, std::string_view level);
std::filesystem::path desktop_level_file_path(const std::filesystem::path& data_dir, std::string_view level);

// <cache_dir>/Main.abc
std::filesystem::path abc_file_path(const std::filesystem::path& cache_dir);

// <cache_dir>/Main/symbols.txt
std::filesystem::path symbols_file_path(const std::filesystem::path& cache_dir);

// <cache_dir>/Main/<id>.tex
std::filesystem::path swf_image_cache_path(const std::filesystem::path& cache_dir, uint16_t id);

// <cache_dir>/<group>/<image>.tex, the group being a level's name. Both names must be plain file
// names (not empty, ".", "..", no '/', '\\' or NUL), and the group must not be one of the movie's
// own entries of the cache directory ("Main", "Main.abc", "Main.abc.part"); otherwise throws
// std::runtime_error "bad texture cache level name "<name>": ..." or
// "bad texture cache image name "<name>" of level "<level>": not a plain file name".
std::filesystem::path texture_cache_path(const std::filesystem::path& cache_dir, std::string_view group,
                                         std::string_view image);

// The level-name check of texture_cache_path on its own, with the same errors.
void check_texture_cache_level_name(std::string_view group);

// The same rules for a level name before its files are read: std::runtime_error
// "bad level name "<name>": not a plain file name" or "...: the movie's own entry in the cache
// directory".
void check_level_name(std::string_view name);

}  // namespace files
