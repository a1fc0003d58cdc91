// Fuzz target: the ATF texture decoder (LZMA index streams, JPEG XR planes, BC3 expansion).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "convert/texture_decoders.h"

using namespace convert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const Pixmap image = decode_atf_texture(data, size);
    (void)image;
  } catch (const std::exception&) {
  }
  return 0;
}
