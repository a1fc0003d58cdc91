// Texture-cache files: "SMTX", version 1, width, height, then width * height RGBA pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "files/pixmap.h"

namespace files {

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
