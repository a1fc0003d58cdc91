// Number text that toString(radix), toFixed, parseInt and parseFloat make and read. Everything here
// works in the C locale whatever locale the process has set.
#pragma once

#include <string>
#include <string_view>

namespace natives {

// The exact digits of the value's integer part (truncated toward zero) in radix 2 to 36, lower-case,
// with a minus sign for a negative integer part, for every finite value up to the largest double.
std::string radix_text(double value, int radix);

// The value with `precision` (0 to 20) decimals, exactly rounded (ties of the exact value to even),
// never with an exponent; "nan", "inf" and "-inf" for the special values.
std::string fixed_text(double value, int precision);

// parseInt's scan: white space, an optional sign, then digits of the radix. Radix 0 chooses by the
// prefix (0x or 0X: 16, 0b or 0B: 2, another leading 0: 8, else 10); radix 16 also takes a 0x prefix
// and radix 2 a 0b prefix. The value saturates at the ends of the signed 64-bit range. NaN when no
// digit was read or the radix is neither 0 nor 2 to 36.
double parse_int(std::string_view text, int radix);

// parseFloat's scan of the longest number prefix (decimal, hexadecimal after 0x, inf, infinity or
// nan in any case) after leading white space; NaN when there is none.
double parse_float(std::string_view text);

// White space as the C locale's isspace sees it.
inline bool is_c_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace natives
