// The longest String the natives build.
#pragma once

#include <cstddef>
#include <string>

#include "script/error.h"

namespace natives {

inline constexpr std::size_t kMaxTextLength = std::size_t{1} << 28;

// "RangeError: ..." when a String of that many bytes would exceed the limit.
inline void check_text_length(std::size_t length) {
  if (length > kMaxTextLength) {
    throw as3::Error("RangeError: string length " + std::to_string(length) + " exceeds the limit of " +
                     std::to_string(kMaxTextLength));
  }
}

}  // namespace natives
