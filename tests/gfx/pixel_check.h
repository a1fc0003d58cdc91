// The check of one pixel of a frame read back from the test window (RGBA rows of
// gl_test::kWindowWidth pixels).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/gfx/gl_context.h"

struct Rgb {
  int r, g, b;
};

// Whether each channel of the pixel at (x, y) lies within tolerance of want; vertex colours,
// texels and blending each round to bytes, so the default two units cover a chain of them.
inline ::testing::AssertionResult pixel_near(const std::vector<uint8_t>& frame, int x, int y, Rgb want,
                                             int tolerance = 2) {
  const uint8_t* p = &frame[(static_cast<std::size_t>(y) * gl_test::kWindowWidth + x) * 4];
  if (std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
      std::abs(p[2] - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
         << ", expected " << want.r << " " << want.g << " " << want.b;
}
