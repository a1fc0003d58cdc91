#include "files/texture_cache.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "files/byte_reader.h"
#include "files/file_io.h"

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMagic = 0x58544D53;  // "SMTX"
constexpr uint32_t kVersion = 1;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

void write_texture_cache_file(const fs::path& path, const Pixmap& pixmap) {
  std::vector<uint8_t> buffer;
  buffer.reserve(16 + pixmap.pixels.size());
  put_u32(buffer, kMagic);
  put_u32(buffer, kVersion);
  put_u32(buffer, pixmap.width);
  put_u32(buffer, pixmap.height);
  buffer.insert(buffer.end(), pixmap.pixels.begin(), pixmap.pixels.end());
  if (path.has_parent_path()) {
    // The group directory (a level's, or "Main") is made by the converter: one that is a link was
    // planted by someone else and would send the files elsewhere.
    const fs::path directory = path.parent_path();
    if (fs::is_symlink(fs::symlink_status(directory))) {
      throw std::runtime_error(path_to_string(directory) + ": a symbolic link, not a cache directory");
    }
    fs::create_directories(directory);
  }
  write_file_atomically(path, buffer.data(), buffer.size());
}

Pixmap read_texture_cache_file(const fs::path& path) {
  // The header says how much of the file is needed; bytes past the pixels are never read, and an
  // image larger than any texture is refused before its pixels are.
  const std::vector<uint8_t> header = read_file_start(path, 16);
  ByteReader r(header.data(), static_cast<uint32_t>(header.size()));
  if (r.u32() != kMagic || r.u32() != kVersion) {
    throw std::runtime_error(path_to_string(path) + ": not a texture cache file of this version");
  }
  const uint32_t width = r.u32();
  const uint32_t height = r.u32();
  const uint64_t pixel_count = uint64_t{width} * height;
  if (pixel_count > (fs::file_size(path) - 16) / 4) {
    throw std::runtime_error("read past end at 16");  // as the parser below reports short pixels
  }
  if (pixel_count > kMaxTextureCachePixels) {
    throw std::runtime_error(path_to_string(path) + ": image too large (" + std::to_string(width) + "x" +
                             std::to_string(height) + ")");
  }
  return parse_texture_cache_bytes(read_file_start(path, 16 + pixel_count * 4), path);
}

Pixmap parse_texture_cache_bytes(std::span<const uint8_t> bytes, const fs::path& path) {
  if (bytes.size() > UINT32_MAX) {
    throw std::runtime_error(path_to_string(path) + ": file too large");
  }
  ByteReader r(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (r.u32() != kMagic || r.u32() != kVersion) {
    throw std::runtime_error(path_to_string(path) + ": not a texture cache file of this version");
  }
  Pixmap pixmap;
  pixmap.width = r.u32();
  pixmap.height = r.u32();
  // width * height fits in 64 bits; times 4 may not, so compare the pixel count with the bytes
  // left instead. Nothing is allocated before the file is known to hold all the pixels.
  const uint64_t pixel_count = uint64_t{pixmap.width} * pixmap.height;
  if (pixel_count > r.remaining() / 4) {
    throw std::runtime_error("read past end at " + std::to_string(r.pos));
  }
  const auto length = static_cast<uint32_t>(pixel_count * 4);
  const uint8_t* pixels = r.read(length);
  pixmap.pixels.assign(pixels, pixels + length);
  return pixmap;
}

}  // namespace files
