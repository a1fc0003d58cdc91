// Full level files: any input parses or fails with std::runtime_error, and every span handed out
// lies inside the file's bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "files/level_file.h"
#include "fuzz/span_check.h"

using namespace files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const LevelData level = parse_level_bytes(std::vector<uint8_t>(data, data + size), "fuzz.lvl");
    volatile uint32_t sum = 0;
    for (const SoundEntry& sound : level.sounds)
      sum = sum + touch_span(level.bytes, sound.data);
    for (const auto& [name, span] : level.named_blobs)
      sum = sum + touch_span(level.bytes, span);
    for (const auto& [id, span] : level.timelines)
      sum = sum + touch_span(level.bytes, span);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
