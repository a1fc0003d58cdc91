/*
 * Checks saturating_cast from double to integer types. NaN gives 0, infinities and out-of-range
 * values clamp to the target's limits, and in-range values truncate toward zero. Cases cover
 * signed and unsigned 32-bit targets and 8- and 16-bit targets. They also cover 64-bit edges,
 * where no double equals INT64_MAX, and use in a constant expression.
 */
#include "script/saturating_cast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace as3;

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SaturatingCast, ToInt32) {
  struct Case {
    double in;
    int32_t out;
  };
  const Case cases[] = {
      {kNan, 0},
      {kInf, INT32_MAX},
      {-kInf, INT32_MIN},
      {1e300, INT32_MAX},
      {-1e300, INT32_MIN},
      {2147483647.0, INT32_MAX},
      {2147483648.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {3.9, 3},
      {-3.9, -3},
      {-0.0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(saturating_cast<int32_t>(c.in), c.out) << c.in;
}

// Negative input to an unsigned type clamps to 0, and a fraction just under the maximum truncates
// to that maximum.
TEST(SaturatingCast, ToUnsignedAndNarrowTypes) {
  EXPECT_EQ(saturating_cast<uint32_t>(-1.0), 0u);
  EXPECT_EQ(saturating_cast<uint32_t>(-0.5), 0u);
  EXPECT_EQ(saturating_cast<uint32_t>(kNan), 0u);
  EXPECT_EQ(saturating_cast<uint32_t>(4294967295.5), UINT32_MAX);
  EXPECT_EQ(saturating_cast<uint32_t>(4294967296.0), UINT32_MAX);
  EXPECT_EQ(saturating_cast<uint32_t>(123456789.75), 123456789u);
  EXPECT_EQ(saturating_cast<uint16_t>(70000.0), 65535);
  EXPECT_EQ(saturating_cast<int8_t>(-200.0), -128);
  EXPECT_EQ(saturating_cast<uint8_t>(255.9), 255);
}

TEST(SaturatingCast, To64BitTypesAtTheEdgeOfDoublePrecision) {
  // 2^63 is the first double past INT64_MAX; the double just below it converts exactly.
  EXPECT_EQ(saturating_cast<int64_t>(9223372036854775808.0), INT64_MAX);
  // Doubles are 1024 apart just below 2^63, so 2^63 - 1024 is the largest double under it and
  // converts with no clamping.
  EXPECT_EQ(saturating_cast<int64_t>(9223372036854774784.0), INT64_C(9223372036854774784));
  EXPECT_EQ(saturating_cast<int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(saturating_cast<int64_t>(-1e19), INT64_MIN);
  EXPECT_EQ(saturating_cast<uint64_t>(18446744073709551616.0), UINT64_MAX);
  EXPECT_EQ(saturating_cast<uint64_t>(kNan), 0u);
  // Usable in constant expressions.
  static_assert(saturating_cast<int>(1e10) == INT32_MAX);
}

}  // namespace
