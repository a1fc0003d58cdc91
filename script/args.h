// Arguments as native members read them. An argument that was not passed reads as undefined; one
// that was not passed or is undefined is absent (null is present) and gives the member's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

}  // namespace as3
