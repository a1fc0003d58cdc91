// A decoded image: 8-bit RGBA, alpha not premultiplied, rows top-down with no padding.
#pragma once

#include <cstdint>
#include <vector>

namespace files {

struct Pixmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

}  // namespace files
