// Arguments as native members read them. An argument that was not passed reads as undefined; one
// that was not passed or is undefined is absent (null is present) and gives the member's default.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/saturating_cast.h"
#include "script/value.h"

namespace as3 {

using Args = std::span<const Value>;

inline const Value& arg(Args args, std::size_t i) noexcept {
  return i < args.size() ? args[i] : undefined_value();
}
inline bool is_absent(Args args, std::size_t i) noexcept {
  return i >= args.size() || args[i].is_undefined();
}

// to_number of the argument, or the fallback when it is absent.
inline double number_arg(Args args, std::size_t i, double fallback) {
  return is_absent(args, i) ? fallback : to_number(args[i]);
}
// to_int32 of the argument, or the fallback when it is absent.
inline int32_t int_arg(Args args, std::size_t i, int32_t fallback) {
  return is_absent(args, i) ? fallback : to_int32(args[i]);
}
// to_uint32 of the argument, or the fallback when it is absent.
inline uint32_t uint_arg(Args args, std::size_t i, uint32_t fallback) {
  return is_absent(args, i) ? fallback : to_uint32(args[i]);
}
// to_boolean of the argument, or the fallback when it is absent.
inline bool bool_arg(Args args, std::size_t i, bool fallback) {
  return is_absent(args, i) ? fallback : to_boolean(args[i]);
}
// to_string of the argument, or the fallback when it is absent.
inline std::string string_arg(Args args, std::size_t i, std::string_view fallback) {
  return is_absent(args, i) ? std::string(fallback) : to_string(args[i]);
}

// to_string of the value, or empty text for undefined and null.
inline std::string string_or_empty(const Value& v) {
  return v.is_nullish() ? std::string() : to_string(v);
}
// to_string of the argument, or empty text when it is absent or null.
inline std::string string_or_empty_arg(Args args, std::size_t i) {
  return string_or_empty(arg(args, i));
}

// to_number of the value as a T, truncated toward zero, saturating at T's limits, NaN 0.
template <std::integral T>
T to_saturating(const Value& v) {
  return saturating_cast<T>(to_number(v));
}
// to_saturating<T> of the argument, or the fallback when it is absent.
template <std::integral T>
T saturating_arg(Args args, std::size_t i, T fallback) {
  return is_absent(args, i) ? fallback : to_saturating<T>(args[i]);
}

}  // namespace as3
