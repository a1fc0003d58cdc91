// A bounded little-endian reader over bytes it does not own.
#pragma once

#include <cstdint>
#include <span>

namespace files {

struct ByteReader {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t pos = 0;

  ByteReader() = default;
  ByteReader(const uint8_t* bytes, uint32_t length) : data(bytes), size(length) {}

  // Returns a pointer to the next n bytes and moves past them; throws std::runtime_error
  // "read past end at <pos>" when fewer than n bytes remain, leaving pos unchanged.
  const uint8_t* read(uint32_t n);

  uint8_t u8() { return *read(1); }
  uint16_t u16() {
    const uint8_t* p = read(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t u32() {
    const uint8_t* p = read(4);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  std::span<const uint8_t> bytes(uint32_t n) { return {read(n), n}; }
  uint32_t remaining() const { return size - pos; }
};

}  // namespace files
