// The longest text a script may build. Concatenation, join and every other place where script code
// grows a string check against it, so a loop that doubles a string ends in a RangeError instead of
// exhausting memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace as3 {

// 2^28 bytes (256 MiB): far beyond any text the game builds, yet allocatable on the 32-bit device.
inline constexpr std::size_t kMaxStringLength = std::size_t{1} << 28;

// Raises "RangeError: string length N exceeds the limit of 268435456".
[[noreturn]] void throw_string_too_long(std::size_t length);

// Raises the RangeError above when a text of that length would exceed the limit.
inline void check_string_length(std::size_t length) {
  if (length > kMaxStringLength) [[unlikely]]
    throw_string_too_long(length);
}

// Appends more to text, first raising the RangeError if the result would exceed the limit.
inline void append_checked(std::string& text, std::string_view more) {
  // Each part is checked on its own first, so the sum cannot wrap around on a 32-bit size_t.
  check_string_length(more.size());
  check_string_length(text.size() + more.size());
  text.append(more);
}

}  // namespace as3
