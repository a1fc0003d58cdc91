/*
 * A bounds-checked cursor that hands out the next n bytes and advances pos past them.
 */
#include "files/byte_reader.h"

#include <stdexcept>
#include <string>

namespace files {

const uint8_t* ByteReader::read(uint32_t n) {
  // Comparing n with size - pos avoids the wrap that pos + n could cause with a huge n.
  if (n > size - pos) {
    throw std::runtime_error("read past end at " + std::to_string(pos));
  }
  const uint8_t* p = data + pos;
  pos += n;
  return p;
}

}  // namespace files
