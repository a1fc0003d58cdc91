// Texture-cache files: "SMTX", version 1, width, height, then width * height RGBA pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "files/pixmap.h"

namespace files {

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

// <cache_dir>/Main/<id>.tex
std::filesystem::path swf_image_cache_path(const std::filesystem::path& cache_dir, uint16_t id);

// Creates the parent directories and writes the file through write_file_atomically. A parent
// directory that is a symbolic link is refused: "<directory>: a symbolic link, not a cache directory".
void write_texture_cache_file(const std::filesystem::path& path, const Pixmap& pixmap);

// The most pixels a texture-cache file may hold: the converter's largest image, 8192 x 8192.
inline constexpr uint64_t kMaxTextureCachePixels = uint64_t{8192} * 8192;

// Reads a texture-cache file: its header, then only the pixels the header announces. Errors are
// std::runtime_error, "<path>: image too large (<w>x<h>)" above kMaxTextureCachePixels among them.
Pixmap read_texture_cache_file(const std::filesystem::path& path);

// Parses the bytes of a texture-cache file; path only names the file in messages.
Pixmap parse_texture_cache_bytes(std::span<const uint8_t> bytes, const std::filesystem::path& path);

}  // namespace files
