// Texture-cache files: any input reads or fails with std::runtime_error, and a read image always
// holds exactly width * height * 4 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "files/texture_cache.h"

using namespace files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const Pixmap pixmap = parse_texture_cache_bytes(std::span<const uint8_t>(data, size), "fuzz.tex");
    if (uint64_t{pixmap.width} * pixmap.height * 4 != pixmap.pixels.size()) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
