// Whole-file input, output through a temporary file and a rename, and path text for messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace files {

// The largest files read whole, by type: far above any real file (the game's largest are a few
// tens of megabytes), and low enough that a bogus or hostile file cannot exhaust a 32-bit
// handheld. Texture-cache files are bounded by the image size their header gives instead.
inline constexpr std::uintmax_t kMaxLevelFileSize = std::uintmax_t{256} << 20;  // full and desktop
inline constexpr std::uintmax_t kMaxMovieFileSize = std::uintmax_t{256} << 20;  // "Main.swf"
inline constexpr std::uintmax_t kMaxAbcFileSize = std::uintmax_t{256} << 20;    // "Main.abc"
// The limit of read_whole_file when the caller names none.
inline constexpr std::uintmax_t kMaxWholeFileSize = std::uintmax_t{256} << 20;

// Reads the whole file as bytes. Throws std::runtime_error "cannot open <path>" or
// "cannot read <path>", and "<path>: file too large (<size> bytes, limit <limit>)" above
// max_size (a failed size query is "cannot read <path>" too).
std::vector<uint8_t> read_whole_file(const std::filesystem::path& path,
                                     std::uintmax_t max_size = kMaxWholeFileSize);

// Reads the first min(size of the file, max_bytes) bytes, with the errors of read_whole_file
// (without its size limit: nothing past max_bytes is read).
std::vector<uint8_t> read_file_start(const std::filesystem::path& path, std::uintmax_t max_bytes);

// Writes length bytes to "<path>.part", then renames that over path, so path only ever holds a
// complete file. Whatever is at "<path>.part" is removed first and the file is created anew
// without following links, so a link planted there (or at path) never redirects the write.
// Throws std::runtime_error "cannot write <path>.part" when removing, creating, writing or
// closing fails; rename errors are std::filesystem::filesystem_error. Creates no directory.
void write_file_atomically(const std::filesystem::path& path, const void* data, std::size_t length);

// The path's native text exactly as the caller formed it.
std::string path_to_string(const std::filesystem::path& path);

}  // namespace files
