#include "files/file_io.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace files {

namespace fs = std::filesystem;

std::string path_to_string(const fs::path& path) {
  return path.string();
}

std::vector<uint8_t> read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (in.fail() || in.bad()) {
    throw std::runtime_error("cannot open " + path_to_string(path));
  }
  const std::uintmax_t size = fs::file_size(path);
  if (size > kMaxWholeFileSize) {
    throw std::runtime_error(path_to_string(path) + ": file too large (" + std::to_string(size) +
                             " bytes, limit " + std::to_string(kMaxWholeFileSize) + ")");
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (in.fail() || in.bad()) {
    throw std::runtime_error("cannot read " + path_to_string(path));
  }
  return bytes;
}

void write_file_atomically(const fs::path& path, const void* data, std::size_t length) {
  fs::path temp = path;
  temp += ".part";
  const std::string failure = "cannot write " + path_to_string(temp);

  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  // Written in pieces so that no single length overflows std::streamsize on 32-bit targets.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  const char* p = static_cast<const char*>(data);
  std::size_t left = length;
  while (out && left > 0) {
    const std::size_t n = std::min(left, kChunk);
    out.write(p, static_cast<std::streamsize>(n));
    p += n;
    left -= n;
  }
  out.flush();
  if (out.fail() || out.bad()) {
    throw std::runtime_error(failure);
  }
  out.close();
  // Closing flushes the last buffered bytes; a failure there must not pass for success.
  if (out.fail()) {
    throw std::runtime_error(failure);
  }
  fs::rename(temp, path);
}

}  // namespace files
