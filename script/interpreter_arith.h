// The value arithmetic and comparisons of the interpreter that are more than one C++ operator:
// the relational comparison shared by the branch and comparison instructions, and add.
#pragma once

#include <cmath>
#include <cstdint>

#include "script/value.h"

namespace as3 {

// Outcome of the relational comparison: undefined when a NaN took part.
enum class Compare : uint8_t { False, True, Undefined };

// x < y: two Strings compare by their bytes (unsigned, a prefix sorts first); everything else by
// to_number, where a NaN on either side gives Undefined.
Compare less_than_values(const Value& x, const Value& y);
inline Compare less_than(const Value& x, const Value& y) {
  if (x.is_number() && y.is_number()) {
    const double nx = x.as_number(), ny = y.as_number();
    if (nx < ny) return Compare::True;
    return nx >= ny ? Compare::False : Compare::Undefined;  // neither: a NaN took part
  }
  return less_than_values(x, y);
}

// The conversions with their Number case inline.
// The Number case is marked likely: without the mark the compiler may move it out of the
// dispatch loop's straight line, and the common case then jumps away and back.
inline double number_of(const Value& v) {
  if (v.is_number()) [[likely]]
    return v.as_number();
  return to_number(v);
}
inline int32_t int32_of(const Value& v) {
  if (v.is_number()) [[likely]] {
    const double d = v.as_number();
    if (d > -2147483649.0 && d < 2147483648.0) [[likely]]
      return static_cast<int32_t>(d);  // truncates
  }
  return to_int32(v);
}
inline uint32_t uint32_of(const Value& v) {
  if (v.is_number()) [[likely]] {
    const double d = v.as_number();
    if (d > -1.0 && d < 4294967296.0) [[likely]]
      return static_cast<uint32_t>(d);
  }
  return to_uint32(v);
}

// The add instruction: two Numbers add; otherwise objects become their text, and when either side
// is then a String the texts are joined, else their Numbers add. The operands are consumed.
Value add_values(Value&& a, Value&& b);

// The remainder of x / y as fmod gives it. A non-negative int dividend (not -0) and a positive int
// divisor, the common case, take the integer remainder, which is the same number.
inline double modulo(double x, double y) {
  if (!std::signbit(x) && x <= 2147483647.0 && y >= 1 && y <= 2147483647.0) {
    const auto xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
    if (xi == x && yi == y) return xi % yi;
  }
  return std::fmod(x, y);
}

// Wrapping 32-bit integer arithmetic on int32 operands (no signed overflow in C++).
inline int32_t wrap_add(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t shift_left(int32_t a, uint32_t count) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << (count & 31));
}
// Arithmetic right shift (sign copied in), defined for negative values since C++20.
inline int32_t shift_right(int32_t a, uint32_t count) noexcept {
  return a >> (count & 31);
}
inline uint32_t shift_right_unsigned(uint32_t a, uint32_t count) noexcept {
  return a >> (count & 31);
}

}  // namespace as3
