#include "natives/number_format.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace natives {

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The value of a digit character in radices up to 36, or 36 for any other byte.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 36;
}

locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string radix_text(double value, int radix) {
  const double magnitude = std::trunc(std::fabs(value));
  const bool negative = value < 0 && magnitude > 0;
  const auto k = static_cast<uint32_t>(radix);
  std::string digits;
  if (magnitude < 18446744073709551616.0) {  // 2^64: exact in 64-bit integers
    auto a = static_cast<uint64_t>(magnitude);
    do {
      digits.push_back(kDigits[a % k]);
      a /= k;
    } while (a != 0);
  } else {
    // The exact integer mantissa * 2^shift in 32-bit limbs, least significant first, divided by the
    // radix limb by limb for each digit.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = exponent - 53;  // at least 12 here
    std::vector<uint32_t> limbs(static_cast<std::size_t>(shift / 32) + 3, 0);
    const unsigned bits = static_cast<unsigned>(shift % 32);
    const std::size_t low = static_cast<std::size_t>(shift / 32);
    limbs[low] = static_cast<uint32_t>(mantissa << bits);
    limbs[low + 1] = static_cast<uint32_t>(mantissa >> (32 - bits));
    limbs[low + 2] = bits == 0 ? 0 : static_cast<uint32_t>(mantissa >> (64 - bits));
    while (!limbs.empty()) {
      uint64_t remainder = 0;
      for (std::size_t i = limbs.size(); i-- > 0;) {
        const uint64_t part = (remainder << 32) | limbs[i];
        limbs[i] = static_cast<uint32_t>(part / k);
        remainder = part % k;
      }
      digits.push_back(kDigits[remainder]);
      while (!limbs.empty() && limbs.back() == 0)
        limbs.pop_back();
    }
  }
  if (negative) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

std::string fixed_text(double value, int precision) {
  // The longest text: a sign, 309 integer digits, the point and 20 decimals.
  char buffer[1 + 309 + 1 + 20 + 8];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (ec != std::errc()) return {};  // cannot happen with the buffer above
  return std::string(buffer, end);
}

double parse_int(std::string_view text, int radix) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (radix != 0 && (radix < 2 || radix > 36)) return std::nan("");
  while (p < end && is_c_space(*p))
    ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // A prefix counts only when a digit of its radix follows it; otherwise its 0 is the one digit read.
  auto prefix = [&](char letter, int base) {
    return end - p >= 3 && p[0] == '0' && (p[1] | 0x20) == letter && digit_value(p[2]) < base;
  };
  if (radix == 0) {
    if (prefix('x', 16)) {
      radix = 16;
      p += 2;
    } else if (prefix('b', 2)) {
      radix = 2;
      p += 2;
    } else {
      radix = p < end && *p == '0' ? 8 : 10;
    }
  } else if ((radix == 16 && prefix('x', 16)) || (radix == 2 && prefix('b', 2))) {
    p += 2;
  }
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  bool any = false;
  for (; p < end; ++p) {
    const int d = digit_value(*p);
    if (d >= radix) break;
    any = true;
    if (magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(radix)) {
      magnitude = limit;  // saturated; the remaining digits are still part of the number
    } else {
      magnitude = magnitude * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
  }
  if (!any) return std::nan("");
  // The value is a 64-bit integer, converted as one: it has no sign of its own at zero ("-0" is 0).
  if (!negative) return static_cast<double>(static_cast<int64_t>(magnitude));
  if (magnitude == limit) return static_cast<double>(INT64_MIN);
  return static_cast<double>(-static_cast<int64_t>(magnitude));
}

double parse_float(std::string_view text) {
  // strtod needs a terminated text; it stops at the first byte that cannot continue a number, so
  // an embedded zero byte ends the number like any other.
  const std::string terminated(text);
  const char* start = terminated.c_str();
  char* stop = nullptr;
  const double value = strtod_l(start, &stop, c_locale());
  return stop == start ? std::nan("") : value;
}

}  // namespace natives
