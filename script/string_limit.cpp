/*
 * Raises the RangeError for script text longer than kMaxStringLength.
 */
#include "script/string_limit.h"

#include "script/error_messages.h"

namespace as3 {

void throw_string_too_long(std::size_t length) {
  raise<ErrorKind::StringTooLong>(length, kMaxStringLength);
}

}  // namespace as3
