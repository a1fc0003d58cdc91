// Helpers shared by the level-file parsers (internal to the file module).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/byte_reader.h"
#include "files/file_io.h"

namespace files {

namespace level_detail {

// A reader over the whole file. The reader's offsets are 32-bit; read_whole_file already refuses
// anything near that, this guards direct callers of the byte parsers.
inline ByteReader reader_over(const std::vector<uint8_t>& bytes, const std::filesystem::path& path) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    throw std::runtime_error(path_to_string(path) + ": file too large");
  }
  return ByteReader(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// text: uint16 length, then that many bytes taken as they are.
inline std::string read_text(ByteReader& r) {
  const uint16_t length = r.u16();
  const uint8_t* p = r.read(length);
  return std::string(reinterpret_cast<const char*>(p), length);
}

// The most entries a table of a level file may hold (its sounds, its atlases, the regions of all its
// atlases, ...). Real files hold a few thousand; without a cap a hostile file of small records makes
// the parser build records many times the file's own size.
inline constexpr std::size_t kMaxTableEntries = 65536;

// Throws "<path>: more than 65536 <table>" when count is past the cap.
inline void check_table_size(std::size_t count, const char* table, const std::filesystem::path& path) {
  if (count > kMaxTableEntries) {
    throw std::runtime_error(path_to_string(path) + ": more than " + std::to_string(kMaxTableEntries) + " " +
                             table);
  }
}

[[noreturn]] inline void unknown_command(const std::filesystem::path& path, uint8_t command,
                                         uint32_t offset) {
  throw std::runtime_error(path_to_string(path) + ": command " + std::to_string(command) + " at " +
                           std::to_string(offset));
}

}  // namespace level_detail

}  // namespace files
