// Desktop level files: any input parses or fails with std::runtime_error; every span lies inside
// the file's bytes and every mesh holds whole vertices and indices.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "files/desktop_level_file.h"
#include "fuzz/span_check.h"

using namespace files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const DesktopLevelData level =
        parse_desktop_level_bytes(std::vector<uint8_t>(data, data + size), "fuzz.lvl");
    volatile uint32_t sum = 0;
    for (const DesktopTexture& texture : level.textures)
      sum = sum + touch_span(level.bytes, texture.data);
    for (const MeshBlock& mesh : level.meshes) {
      if (mesh.vertices.size() % 24 != 0 || mesh.indices.size() % 2 != 0) __builtin_trap();
      sum = sum + touch_span(level.bytes, mesh.vertices) + touch_span(level.bytes, mesh.indices);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
