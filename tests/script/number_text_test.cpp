// Number to text and text to Number.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "script/value.h"

namespace {

using as3::number_to_string;
using as3::string_to_number;

constexpr double kInf = std::numeric_limits<double>::infinity();

// One expected formatting: the double and the exact text it must produce.
struct NumberText {
  double value;
  const char* text;
};

// Covers the sign of zero, NaN and the infinities, and plain decimals. Exponent form starts below
// 1e-6 (0.000001 stays plain, 0.0000001 becomes 1e-7) and at 1e21. The extreme finite doubles are
// also covered.
TEST(NumberToString, FormatsEveryRange) {
  const NumberText cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {std::nan(""), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
      {1, "1"},
      {-1, "-1"},
      {100, "100"},
      {100.5, "100.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {123.456, "123.456"},
      {0.000001, "0.000001"},
      {0.0000001, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e-7, "1e-7"},
      {-1.2345e-10, "-1.2345e-10"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {-1e21, "-1e+21"},
      {1e100, "1e+100"},
      // Integers below 1e21 print every exact digit of the double, not shortest digits padded.
      {123456789012345680000.0, "123456789012345683968"},
      {999999999999999868928.0, "999999999999999868928"},
      {1152921504606846976.0, "1152921504606846976"},
      {9007199254740994.0, "9007199254740994"},
      {-9007199254740993.0, "-9007199254740992"},
      {4294967295.0, "4294967295"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      // Fractions with the decimal point inside the digits, and the 21-digit boundary.
      {12345678901234567.5, "12345678901234568"},
      {1.25e20 + 0.5, "125000000000000000000"},
      {123456.789e10, "1234567890000000"},
      {0.5, "0.5"},
      {0.0000015, "0.0000015"},
  };
  for (const NumberText& c : cases) {
    EXPECT_EQ(number_to_string(c.value), c.text) << "value " << c.value;
  }
}

// Shortest output must parse back to the identical double, including the smallest denormal and the
// largest finite value.
TEST(NumberToString, ReadsBackExactly) {
  const double values[] = {0.1,     1.0 / 3, 2.0 / 3,    1e-7, 5e-324, 1.7976931348623157e308,
                           123.456, 1e21,    0.000001234};
  for (double v : values) {
    EXPECT_EQ(string_to_number(number_to_string(v)), v) << number_to_string(v);
  }
}

// Reinterprets 64 random bits as a double. Patterns with an all-ones exponent are NaN or infinite
// and are skipped.
TEST(NumberToString, RoundTripsArbitraryDoubles) {
  // Random bit patterns cover every exponent, so every layout branch and both integer paths.
  std::mt19937_64 random(12345);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double x;
    // memcpy gives a defined bit copy where a pointer cast would not.
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    std::string text = number_to_string(x);
    double back = string_to_number(text);
    ASSERT_EQ(back, x) << text;
    // A '+' sign appears exactly when the magnitude is at least 1e21, the only range that uses
    // positive-exponent form.
    ASSERT_EQ(text.find('+') == std::string::npos, !(std::fabs(x) >= 1e21)) << text;
    ++checked;
  }
  // About one pattern in 2048 has the all-ones exponent, so far more than 19000 of the 20000 stay
  // finite.
  EXPECT_GT(checked, 19000);
  // Integers near the 2^53 and 1e21 boundaries.
  for (double base : {9007199254740992.0, 1e21, 1e20, 4294967296.0}) {
    // For k from -40 to 40, x ends |k| representable doubles from base: toward zero when k < 0,
    // toward infinity when k > 0. For example, k = -2 takes two steps down. When k is 0, the first
    // step is undone by resetting x to base.
    for (int k = -40; k <= 40; ++k) {
      double x = std::nextafter(base, k < 0 ? 0.0 : INFINITY);
      for (int step = 1; step < std::abs(k); ++step)
        x = std::nextafter(x, k < 0 ? 0.0 : INFINITY);
      if (k == 0) x = base;
      ASSERT_EQ(string_to_number(number_to_string(x)), x) << number_to_string(x);
    }
  }
}

// Expected result of parsing one text. NaN marks texts that must not parse.
struct TextNumber {
  std::string text;
  double value;  // NaN expects NaN
};

// Only ASCII white space is trimmed, and all-blank text reads as 0. Accepted forms are signed
// decimals with an optional point or exponent, hexadecimal with an optional sign, and exactly the
// three Infinity spellings. Anything else, including NaN and other spellings, gives NaN.
TEST(StringToNumber, ReadsEveryForm) {
  const TextNumber cases[] = {
      // empty and white space
      {"", 0},
      {" \t\n\v\f\r", 0},
      {" 12 ", 12},
      {"\t\r\n12\f\v", 12},
      {"\xC2\xA0"
       "12",
       NAN},  // only the six ASCII blanks count
      {"1 2", NAN},
      // decimal forms and signs
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {".5", 0.5},
      {"5.", 5},
      {"-.5e1", -5},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"1e-3", 0.001},
      {"1e", NAN},
      {"e1", NAN},
      {"-", NAN},
      {"+", NAN},
      {"12abc", NAN},
      {"1.2.3", NAN},
      {"123456789012345678", 123456789012345678.0},
      // hexadecimal
      {"0x1F", 31},
      {"0X1f", 31},
      {"0x0000000A", 10},
      {"0x", NAN},
      {"0x1G", NAN},
      {"0x 1", NAN},
      {"0x1p3", NAN},
      {"-0x10", -16},
      {"-0x1A", -26},
      {"+0x10", 16},
      {"0xFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      // infinities: the exact texts only
      {"Infinity", INFINITY},
      {"+Infinity", INFINITY},
      {"-Infinity", -INFINITY},
      {" Infinity ", INFINITY},
      {"infinity", NAN},
      {"inf", NAN},
      {"-inf", NAN},
      {"INF", NAN},
      {"NaN", NAN},
      {"nan", NAN},
      {"Infinityx", NAN},
      // overflow and underflow
      {"1e400", INFINITY},
      {"-1e400", -INFINITY},
      {"1e-400", 0},
  };
  for (const TextNumber& c : cases) {
    double got = string_to_number(c.text);
    // NaN never equals itself, so an expected NaN is checked with isnan instead of EXPECT_EQ.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << "'" << c.text << "' gave " << got;
    } else {
      EXPECT_EQ(got, c.value) << "'" << c.text << "'";
    }
  }
}

// Negative zero compares equal to zero, so signbit is the only way to check it.
TEST(StringToNumber, KeepsTheSignOfZero) {
  EXPECT_TRUE(std::signbit(string_to_number("-0")));
  EXPECT_TRUE(std::signbit(string_to_number("-0.0")));
  EXPECT_FALSE(std::signbit(string_to_number("0")));
}

// The length overload reads only the first n characters: 2 of "12345" gives 12, and 0 gives the
// empty-text value 0. An embedded zero byte is an invalid character. A text far longer than the
// number itself still parses, and trailing zeros after the fraction leave 3.25 unchanged.
TEST(StringToNumber, ReadsOnlyTheGivenLength) {
  const char text[] = "12345";
  EXPECT_EQ(string_to_number(2, text), 12);
  EXPECT_EQ(string_to_number(0, text), 0);
  const std::string with_zero(
      "1\0"
      "2",
      3);
  EXPECT_TRUE(std::isnan(string_to_number(with_zero)));
  const std::string long_text = std::string(100, ' ') + "3.25" + std::string(100, '0');
  EXPECT_EQ(string_to_number(long_text), 3.25);
}

// Hexadecimal digits beyond 64 bits are rounded to the nearest double rather than cut off.
TEST(StringToNumber, LongHexadecimalGivesTheNearestDouble) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      // 2^64 and beyond: more than 64 bits
      {"0x10000000000000000", 18446744073709551616.0},
      {"0x" + std::string(40, 'F'), std::ldexp(1.0, 160)},
      {"0x0000000000000000000000000000001", 1},
      // 2^64 + 2^11 lies halfway between two doubles: ties to even (down); one more bit rounds up.
      {"0x10000000000000800", 18446744073709551616.0},
      {"0x10000000000000801", 18446744073709555712.0},
      {"0x100000000000008000000000001", std::ldexp(1.0, 104) + std::ldexp(1.0, 52)},
      {"0x100000000000008000000000000", std::ldexp(1.0, 104)},
      {"0x" + std::string(256, 'F'), INFINITY},
      {"0x1" + std::string(255, '0'), std::ldexp(1.0, 1020)},
      {"0x1" + std::string(256, '0'), INFINITY},
      {"0x1" + std::string(255, '0') + "G", NAN},
  };
  for (const Case& c : cases) {
    double got = string_to_number(c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(got)) << c.text;
    } else {
      EXPECT_EQ(got, c.value) << c.text;
    }
  }
}

}  // namespace
