// Fuzz target: PNG decoding to RGBA.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "convert/texture_decoders.h"

using namespace convert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Any std::exception from decoding counts as an answer; only crashes and sanitizer reports are
  // findings.
  try {
    const Pixmap image = decode_png_image(data, size);
    (void)image;
  } catch (const std::exception&) {
  }
  return 0;
}
