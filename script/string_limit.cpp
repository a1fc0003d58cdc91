#include "script/string_limit.h"

#include "script/error.h"

namespace as3 {

void throw_string_too_long(std::size_t length) {
  throw Error("RangeError: string length " + std::to_string(length) + " exceeds the limit of " +
              std::to_string(kMaxStringLength));
}

}  // namespace as3
