// For the level-file fuzz targets: a span handed out by a parser must lie inside the file's bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Traps unless the span lies inside the bytes, then reads every byte of it (so the sanitizers see
// any read outside); returns their sum.
inline uint32_t touch_span(const std::vector<uint8_t>& bytes, std::span<const uint8_t> span) {
  const uint8_t* begin = bytes.data();
  if (span.data() < begin || span.data() + span.size() > begin + bytes.size()) __builtin_trap();
  uint32_t sum = 0;
  for (uint8_t b : span)
    sum += b;
  return sum;
}
