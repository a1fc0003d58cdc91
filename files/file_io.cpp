#include "files/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace files {

namespace fs = std::filesystem;

std::string path_to_string(const fs::path& path) {
  return path.string();
}

namespace {

// Opens the file and reads min(its size, max_bytes) bytes. With refuse_larger, a file above
// max_bytes is refused before anything is allocated.
std::vector<uint8_t> read_file(const fs::path& path, std::uintmax_t max_bytes, bool refuse_larger) {
  std::ifstream in(path, std::ios::binary);
  if (in.fail() || in.bad()) {
    throw std::runtime_error("cannot open " + path_to_string(path));
  }
  std::error_code size_error;
  const std::uintmax_t size = fs::file_size(path, size_error);
  if (size_error) throw std::runtime_error("cannot read " + path_to_string(path));
  if (refuse_larger && size > max_bytes) {
    throw std::runtime_error(path_to_string(path) + ": file too large (" + std::to_string(size) +
                             " bytes, limit " + std::to_string(max_bytes) + ")");
  }
  const std::uintmax_t count = std::min(size, max_bytes);
  if (count > static_cast<std::uintmax_t>(PTRDIFF_MAX)) {
    throw std::runtime_error(path_to_string(path) + ": file too large (" + std::to_string(size) + " bytes)");
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  if (in.fail() || in.bad()) {
    throw std::runtime_error("cannot read " + path_to_string(path));
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> read_whole_file(const fs::path& path, std::uintmax_t max_size) {
  return read_file(path, max_size, true);
}

std::vector<uint8_t> read_file_start(const fs::path& path, std::uintmax_t max_bytes) {
  return read_file(path, max_bytes, false);
}

void write_file_atomically(const fs::path& path, const void* data, std::size_t length) {
  fs::path temp = path;
  temp += ".part";
  const std::string failure = "cannot write " + path_to_string(temp);

  // Whatever lies at the temporary path (a leftover of a crash, or a link someone planted to make
  // us overwrite a file elsewhere) is removed, then the file is created anew: O_EXCL refuses
  // anything that appeared in between, links included, so no write ever goes through a link.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) throw std::runtime_error(failure);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error(failure);
  const char* p = static_cast<const char*>(data);
  std::size_t left = length;
  while (left > 0) {
    // Pieces of at most 1 GiB: no single count comes near SSIZE_MAX on 32-bit targets.
    const ssize_t n = ::write(fd, p, std::min(left, std::size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error(failure);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // A failed close can be the only sign of a failed write-back (for instance on NFS).
  if (::close(fd) != 0) throw std::runtime_error(failure);
  fs::rename(temp, path);
}

}  // namespace files
