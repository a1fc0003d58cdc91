// Desktop level files: any input parses or fails with std::runtime_error; every span lies inside
// the file's bytes and every mesh holds whole vertices and indices.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "files/desktop_level_file.h"

namespace {

uint32_t touch(const DesktopLevelData& level, ByteSpan span) {
  const uint8_t* begin = level.bytes.data();
  if (span.data() < begin || span.data() + span.size() > begin + level.bytes.size()) __builtin_trap();
  uint32_t sum = 0;
  for (uint8_t b : span)
    sum += b;
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const DesktopLevelData level =
        parse_desktop_level_bytes(std::vector<uint8_t>(data, data + size), "fuzz.lvl");
    volatile uint32_t sum = 0;
    for (const DesktopTexture& texture : level.textures)
      sum = sum + touch(level, texture.data);
    for (const MeshBlock& mesh : level.meshes) {
      if (mesh.vertices.size() % 24 != 0 || mesh.indices.size() % 2 != 0) __builtin_trap();
      sum = sum + touch(level, mesh.vertices) + touch(level, mesh.indices);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
