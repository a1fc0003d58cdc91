// Whole-file input, output through a temporary file and a rename, and path text for messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace files {

// The largest file read_whole_file accepts: far above any level, movie or cache file, and low
// enough that a bogus or hostile file cannot exhaust a 32-bit address space.
inline constexpr std::uintmax_t kMaxWholeFileSize = std::uintmax_t{1} << 30;  // 1 GiB

// Reads the whole file as bytes. Throws std::runtime_error "cannot open <path>" or
// "cannot read <path>", and "<path>: file too large (<size> bytes, limit <limit>)" above
// kMaxWholeFileSize; a failed size query throws std::filesystem::filesystem_error.
std::vector<uint8_t> read_whole_file(const std::filesystem::path& path);

// Writes length bytes to "<path>.part", then renames that over path, so path only ever holds a
// complete file. Whatever is at "<path>.part" is removed first and the file is created anew
// without following links, so a link planted there (or at path) never redirects the write.
// Throws std::runtime_error "cannot write <path>.part" when removing, creating, writing or
// closing fails; rename errors are std::filesystem::filesystem_error. Creates no directory.
void write_file_atomically(const std::filesystem::path& path, const void* data, std::size_t length);

// The path's native text exactly as the caller formed it.
std::string path_to_string(const std::filesystem::path& path);

}  // namespace files
