/*
 * Parses a desktop level file held whole in memory. After the "LVL" magic, a loop reads one
 * command byte per record and dispatches on it, collecting textures and mesh blocks as spans into
 * the file's bytes, which DesktopLevelData owns. parse_desktop_level_file reads the file under
 * kMaxLevelFileSize and hands the bytes to parse_desktop_level_bytes. Command End returns at once,
 * so bytes after it are never read; running out of bytes without End returns what was read so far.
 */
#include "files/desktop_level_file.h"

#include <stdexcept>
#include <string>

#include "files/file_io.h"
#include "files/level_reader.h"
#include "files/level_records.h"

namespace files {

namespace fs = std::filesystem;
using level_detail::check_table_size;
using level_detail::read_text;

namespace {

// count elements of element_size bytes; the byte size is computed in 64 bits so that no count
// wraps, and a size beyond the rest of the file fails like any other read at this offset.
ByteSpan read_array(ByteReader& r, uint32_t count, uint32_t element_size) {
  // For example, a count of 200,000,000 vertices gives 4,800,000,000 bytes here, which is refused
  // by the check below instead of wrapping in 32 bits.
  const uint64_t length = uint64_t{count} * element_size;
  if (length > r.remaining()) {
    throw std::runtime_error("read past end at " + std::to_string(r.pos));
  }
  return r.bytes(static_cast<uint32_t>(length));
}

void read_meshes(ByteReader& r, DesktopLevelData& level, const fs::path& path) {
  // The tag byte only decides whether another block follows; its value is otherwise ignored.
  while (r.u8() != desktop_command::kEndOfMeshes) {
    MeshBlock mesh;
    const uint32_t vertex_count = r.u32();
    mesh.vertices = read_array(r, vertex_count, 24);
    const uint32_t index_count = r.u32();
    mesh.indices = read_array(r, index_count, 2);
    level.meshes.push_back(mesh);
    check_table_size(level.meshes.size(), "mesh blocks", path);
  }
}

}  // namespace

DesktopLevelData parse_desktop_level_file(const fs::path& path) {
  return parse_desktop_level_bytes(read_whole_file(path, kMaxLevelFileSize), path);
}

DesktopLevelData parse_desktop_level_bytes(std::vector<uint8_t> bytes, const fs::path& path) {
  DesktopLevelData level;
  // The bytes are moved in before any span is made, so every span points into level.bytes, and
  // moving the vector on return keeps the same buffer.
  level.bytes = std::move(bytes);
  ByteReader r = level_detail::reader_over(level.bytes, path);
  check_level_magic(r, path);
  while (r.pos < r.size) {
    // The position of the command byte itself, for the unknown-command message.
    const uint32_t offset = r.pos;
    const uint8_t command = r.u8();
    switch (command) {
      case desktop_command::kEnd:
        return level;
      case desktop_command::kName:
        // Read only to advance past the name; the text is discarded.
        read_text(r);
        break;
      case desktop_command::kTexture: {
        DesktopTexture texture;
        texture.name = read_text(r);
        texture.isAtf = r.u8() == desktop_command::kAtfTexture;
        const uint32_t length = r.u32();
        // A view into level.bytes, not a copy, which is why DesktopLevelData cannot be copied.
        texture.data = r.bytes(length);
        level.textures.push_back(std::move(texture));
        check_table_size(level.textures.size(), "textures", path);
        break;
      }
      case desktop_command::kMeshes:
        read_meshes(r, level, path);
        break;
      default:
        level_detail::unknown_command(path, command, offset);
    }
  }
  return level;
}

}  // namespace files
