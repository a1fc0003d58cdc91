// Number to text and text to Number, by the one rule every part of the script world shares.
#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/value.h"

namespace as3 {

namespace {

// Writes the digits of a non-negative integer below 1e21 held exactly by the double.
char* write_integer(char* out, char* end, double magnitude) {
  if (magnitude < 9007199254740992.0) {
    return std::to_chars(out, end, static_cast<uint64_t>(magnitude)).ptr;
  }
  return std::to_chars(out, end, magnitude, std::chars_format::fixed, 0).ptr;
}

}  // namespace

std::string number_to_string(double x) {
  if (x != x) return "NaN";
  if (x == 0) return "0";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";

  char buf[64];
  char* p = buf;
  double magnitude = std::fabs(x);
  if (x < 0) *p++ = '-';
  if (magnitude < 1e21 && magnitude == std::trunc(magnitude)) {
    p = write_integer(p, buf + sizeof buf, magnitude);
    return std::string(buf, p);
  }

  // Shortest round-trip digits in scientific form: d[.ddd]e(+|-)xx
  char sci[40];
  char* sci_end = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific).ptr;
  char digits[24];
  int k = 0;
  const char* s = sci;
  for (; s < sci_end && *s != 'e'; ++s) {
    if (*s != '.') digits[k++] = *s;
  }
  int e = 0;
  std::from_chars(s + 1 + (s[1] == '+' ? 1 : 0), sci_end, e);
  int n = e + 1;

  if (k <= n && n <= 21) {
    std::memcpy(p, digits, k);
    p += k;
    std::memset(p, '0', n - k);
    p += n - k;
  } else if (0 < n && n <= 21) {
    std::memcpy(p, digits, n);
    p += n;
    *p++ = '.';
    std::memcpy(p, digits + n, k - n);
    p += k - n;
  } else if (-6 < n && n <= 0) {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', -n);
    p += -n;
    std::memcpy(p, digits, k);
    p += k;
  } else {
    *p++ = digits[0];
    if (k > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, k - 1);
      p += k - 1;
    }
    *p++ = 'e';
    *p++ = e >= 0 ? '+' : '-';
    p = std::to_chars(p, buf + sizeof buf, e >= 0 ? e : -e).ptr;
  }
  return std::string(buf, p);
}

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits after "0x": the nearest double, however many digits there are; NaN for anything but digits.
double hex_to_number(const char* p, const char* end) {
  if (p == end) return std::nan("");
  for (const char* q = p; q < end; ++q) {
    if (hex_digit(*q) < 0) return std::nan("");
  }
  while (p < end && *p == '0')
    ++p;
  // Keep the top 64 bits; fold every lower bit into a sticky bit so that rounding to 53 bits
  // (done by the conversion below) breaks ties the right way.
  uint64_t top = 0;
  int shift = 0;
  bool sticky = false;
  for (; p < end; ++p) {
    unsigned d = static_cast<unsigned>(hex_digit(*p));
    if (top >> 60 == 0) {
      top = (top << 4) | d;
    } else {
      sticky |= d != 0;
      shift += 4;
      if (shift > 2048) return HUGE_VAL;  // far beyond the largest double
    }
  }
  // top holds at least 61 significant bits here whenever digits were dropped, so a sticky low bit
  // is far enough below the rounding position.
  if (sticky) top |= 1;
  return std::ldexp(static_cast<double>(top), shift);
}

locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

double decimal_to_number(const char* p, std::size_t n) {
  // Plain digit strings short enough to be exact need no library parse.
  {
    std::size_t i = 0;
    bool negative = false;
    if (p[0] == '-' || p[0] == '+') {
      negative = p[0] == '-';
      i = 1;
    }
    if (i < n && n - i <= 15) {
      uint64_t value = 0;
      std::size_t j = i;
      for (; j < n && p[j] >= '0' && p[j] <= '9'; ++j)
        value = value * 10 + static_cast<unsigned>(p[j] - '0');
      if (j == n) {
        double d = static_cast<double>(value);
        return negative ? -d : d;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == 'n' || p[i] == 'N') return std::nan("");
  }
  char small[64];
  std::string large;
  char* text = small;
  if (n >= sizeof small) {
    large.assign(p, n);
    text = large.data();
  } else {
    std::memcpy(small, p, n);
    small[n] = 0;
  }
  char* end = nullptr;
  double d = strtod_l(text, &end, c_locale());
  if (end != text + n) return std::nan("");
  return d;
}

}  // namespace

double string_to_number(std::size_t length, const char* bytes) {
  const char* p = bytes;
  const char* end = bytes + length;
  while (p < end && is_space(*p))
    ++p;
  if (p == end) return 0;
  while (end > p && is_space(end[-1]))
    --end;
  std::size_t n = static_cast<std::size_t>(end - p);
  if (n >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return hex_to_number(p + 2, end);
  std::string_view text(p, n);
  if (text == "Infinity" || text == "+Infinity") return HUGE_VAL;
  if (text == "-Infinity") return -HUGE_VAL;
  return decimal_to_number(p, n);
}

}  // namespace as3
