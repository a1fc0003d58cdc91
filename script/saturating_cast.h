// Conversion of doubles that scripts or files control (sizes, counts, indices) to integers without
// undefined behaviour: values beyond the target's range give its limit, NaN gives 0, and everything
// else is truncated toward zero as a plain cast would.
#pragma once

#include <concepts>
#include <limits>

namespace as3 {

template <std::integral T>
requires(!std::same_as<T, bool>) constexpr T saturating_cast(double v) noexcept {
  if (v != v) return 0;  // NaN
  // Both limits compare exactly: the minimum is 0 or a negative power of two, and the maximum, once
  // rounded to a double, is a power of two at or just above the true maximum for 64-bit types.
  constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
  if (v <= lowest) return std::numeric_limits<T>::min();
  if (v >= highest) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

}  // namespace as3
