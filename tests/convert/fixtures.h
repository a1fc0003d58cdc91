// Paths of the converter fixtures made at build time, and small helpers of the converter tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/pixmap.h"
#include "files/texture_cache.h"
#include "tests/support/error_of.h"
#include "tests/support/slurp.h"

using namespace files;

// Joins relative onto the fixture directory that the build defines as a macro; whether the file
// exists is not checked here.
inline std::filesystem::path fixture(const std::string& relative) {
  return std::filesystem::path(KORVANEL_CONVERT_FIXTURES) / relative;
}

// EXPECT rather than ASSERT: a missing fixture is recorded as a failure, and slurp is still
// called.
inline std::vector<uint8_t> fixture_bytes(const std::string& relative) {
  EXPECT_TRUE(std::filesystem::exists(fixture(relative))) << "missing fixture " << relative;
  return slurp(fixture(relative));
}

inline void expect_same_image(const Pixmap& actual, const Pixmap& expected) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
  // Steps one RGBA pixel at a time. p is the pixel number, reported as x = p % width and y = p /
  // width, so with width 5, i = 28 gives p = 7 and pixel 2,1.
  for (std::size_t i = 0; i < actual.pixels.size(); i += 4) {
    const std::size_t p = i / 4;
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(int{actual.pixels[i + c]}, int{expected.pixels[i + c]})
          << "pixel " << p % actual.width << "," << p / actual.width << " channel " << c;
    }
  }
}
