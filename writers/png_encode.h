// PNG images from libpng's encoder, in any of its layouts.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

#include "writers/level_writer.h"

namespace writers {

struct PngImage {
  uint32_t width = 0, height = 0;
  int color_type = PNG_COLOR_TYPE_RGBA;
  int bit_depth = 8;
  bool interlaced = false;
  bool srgb = false;
  std::vector<png_color> palette{};
  Bytes trns{};
  std::vector<Bytes> rows{};  // packed as the file holds them
};

// The PNG file of the image; throws std::runtime_error when libpng fails.
Bytes encode_png(const PngImage& image);

// An 8-bit RGBA image from width * height * 4 bytes, rows top-down.
PngImage png_rgba(uint32_t width, uint32_t height, const Bytes& rgba);

}  // namespace writers
