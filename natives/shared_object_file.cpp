#include "natives/shared_object_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "files/file_io.h"
#include "script/value.h"

namespace natives {

namespace fs = std::filesystem;

namespace {

constexpr char kEscapedType = 'e';

bool needs_escaping(std::string_view name, const SolValue& value) {
  if (name.find_first_of("\t\n") != std::string_view::npos) return true;
  const auto* text = std::get_if<std::string>(&value);
  return text && text->find('\n') != std::string::npos;
}

void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
}

// The text an escaped field stands for, or false for a backslash that starts no known escape.
bool unescape(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        return false;
    }
  }
  return true;
}

// The value of a type letter and its value text.
SolValue typed_value(char type, std::string_view text) {
  switch (type) {
    case 'b':
      return text == "true";
    case 's':
      return std::string(text);
    case 'n':
      return as3::string_to_number(text);
    default:
      return std::monostate{};
  }
}

// The value text of a plain line.
void append_value_text(std::string& out, const SolValue& value) {
  if (std::holds_alternative<std::monostate>(value)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else if (const double* n = std::get_if<double>(&value)) {
    out += as3::number_to_string(*n);
  } else {
    out += std::get<std::string>(value);
  }
}

char type_letter(const SolValue& value) {
  static constexpr char kLetters[] = {'z', 'b', 'n', 's'};
  return kLetters[value.index()];
}

// One line (without its line feed) as an entry, or false when the line is skipped.
bool parse_line(std::string_view line, SolEntry& entry) {
  const std::size_t first = line.find('\t');
  if (first == std::string_view::npos || first + 1 == line.size()) return false;
  const std::size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view name = line.substr(0, first);
  const std::string_view type = line.substr(first + 1, second - first - 1);
  const std::string_view text = line.substr(second + 1);
  if (type.size() != 1) {
    entry.name.assign(name);
    entry.value = std::monostate{};
    return true;
  }
  if (type[0] != kEscapedType) {
    entry.name.assign(name);
    entry.value = typed_value(type[0], text);
    return true;
  }
  // Escaped: the real type letter, then the escaped value.
  if (text.empty() || std::string_view("zbns").find(text[0]) == std::string_view::npos) return false;
  std::string value;
  if (!unescape(name, entry.name) || !unescape(text.substr(1), value)) return false;
  entry.value = typed_value(text[0], value);
  return true;
}

std::string errno_text(int error) {
  return std::generic_category().message(error);
}

// Whether a failure to reach a path says that no file of that name can be there.
bool no_such_file(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

}  // namespace

void parse_sol(std::string_view bytes, const std::function<void(SolEntry&)>& add) {
  std::size_t start = 0;
  SolEntry entry;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (parse_line(bytes.substr(start, end - start), entry)) add(entry);
    start = end + 1;
  }
}

std::vector<SolEntry> parse_sol(std::string_view bytes) {
  std::vector<SolEntry> entries;
  parse_sol(bytes, [&entries](SolEntry& entry) { entries.push_back(std::move(entry)); });
  return entries;
}

void append_sol_line(std::string& out, std::string_view name, const SolValue& value) {
  if (!needs_escaping(name, value)) {
    out += name;
    out += '\t';
    out += type_letter(value);
    out += '\t';
    append_value_text(out, value);
  } else {
    append_escaped(out, name);
    out += '\t';
    out += kEscapedType;
    out += '\t';
    out += type_letter(value);
    std::string text;
    append_value_text(text, value);
    append_escaped(out, text);
  }
  out += '\n';
}

std::string read_sol_file(const fs::path& path, const std::function<void(SolEntry&)>& add) {
  // Non-blocking, so that a FIFO planted there cannot stall the game; regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return no_such_file(errno) ? std::string() : errno_text(errno);
  }
  struct stat info {};
  std::string bytes;
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return "not a regular file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > files::kMaxWholeFileSize) {
    error = EFBIG;
  } else {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        break;
      }
      if (n == 0) {  // the file shrank meanwhile: what is there is the file
        bytes.resize(done);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (error != 0) return errno_text(error);
  parse_sol(bytes, add);
  return std::string();
}

std::string remove_sol_file(const fs::path& path) {
  if (std::remove(path.c_str()) == 0 || no_such_file(errno)) return std::string();
  return errno_text(errno);
}

fs::path sol_temporary_path(const fs::path& path) {
  // FNV-1a of the file name: the same on every build and platform.
  uint64_t hash = 14695981039346656037u;
  const fs::path file_name = path.filename();
  for (const char c : file_name.native()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".sol-";
  for (int shift = 60; shift >= 0; shift -= 4)
    name += kHex[(hash >> shift) & 0xf];
  name += ".tmp";
  return path.parent_path() / name;
}

std::string write_sol_file(const fs::path& path, std::string_view bytes) {
  const fs::path directory = path.parent_path();
  if (!directory.empty()) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return error.message();
  }
  const fs::path temp = sol_temporary_path(path);
  // A leftover of an earlier crash, or a link planted there, is removed; O_EXCL and O_NOFOLLOW then
  // make sure the write goes to a new file of our own.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return errno_text(errno);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno_text(errno);
  // Every failure from here on removes the temporary file; the old file is untouched until the rename.
  const auto fail = [&temp](int error) {
    ::unlink(temp.c_str());
    return errno_text(error);
  };
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, std::min(left, std::size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(error);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error);
  }
  // A failed close can be the only sign of a failed write-back (NFS).
  if (::close(fd) != 0) return fail(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the directory; a failure here leaves a complete file
  // either way, so it is not reported.
  const int dir_fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return std::string();
}

}  // namespace natives
