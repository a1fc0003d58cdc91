// Writers of full and desktop level files: the demo's data, the tests' fixtures and the benchmarks'
// inputs are made with them.
//
// Build a file record by record, in file order, then take its bytes or write it:
//
//   LevelFileWriter level;
//   level.name("intro").sound("boom", 3, {0xFF, 0xFB}).image_ids({{"hero", 7}});
//   level.atlas({.name = "tex0", .regions = {{.id = 7, .x = 0, .y = 0, .width = 16, .height = 8}}});
//   level.timeline({.timelines = {{1, {0x00}}}, .shapes = {{.shape_id = 2, .triangle_count = 1}}});
//   level.write(dir / "intro.lvl");
//
//   DesktopLevelFileWriter desktop;
//   desktop.texture("tex0", png_bytes).meshes({triangle_mesh()}).end();
//   desktop.write(dir / "desktop" / "intro.lvl");
//
// The records are those of files/level_records.h. raw() appends bytes as they are, for malformed
// files; LeBytes is the little-endian emitter of both writers, also for files made by hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/level_file.h"

namespace writers {

using Bytes = std::vector<uint8_t>;

// Little-endian byte emitter with the level files' compound encodings.
class LeBytes {
 public:
  LeBytes& u8(uint8_t v);
  LeBytes& u16(uint16_t v);
  LeBytes& u32(uint32_t v);
  LeBytes& f32(float v);
  LeBytes& raw(const Bytes& b);
  LeBytes& raw(std::string_view s);
  LeBytes& text(std::string_view s);  // uint16 length + bytes
  LeBytes& block(const Bytes& b);     // uint32 length + bytes

  const Bytes& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// Creates the parent directories and writes bytes to path (plainly, not through a ".part" file).
void write_fixture_file(const std::filesystem::path& path, const Bytes& bytes);

// One command Timelines: timeline code blocks (subcommand Code), then shapes (Shape), then the
// closing subcommand End with object names and name values.
struct TimelineSection {
  std::vector<std::pair<uint16_t, Bytes>> timelines{};
  std::vector<files::ShapeRef> shapes{};  // mesh_index, first_index and triangle_count as in the file
  std::vector<std::pair<uint16_t, std::string>> object_names{};
  std::vector<std::pair<std::string, uint8_t>> name_values{};
  uint32_t unused = 0;  // the uint32 after the command byte
};

class LevelFileWriter {
 public:
  LevelFileWriter();  // starts with the magic "LVL"

  LevelFileWriter& name(std::string_view name);  // Name
  LevelFileWriter& sound(std::string_view name, uint16_t id, const Bytes& data,
                         bool flagged = false);                                              // (Flagged)Sound
  LevelFileWriter& named_blob(std::string_view name, const Bytes& data);                     // NamedBlob
  LevelFileWriter& image_ids(const std::vector<std::pair<std::string, uint16_t>>& entries);  // ImageIds
  LevelFileWriter& strings(const std::vector<std::pair<uint16_t, std::string>>& entries);    // Strings
  LevelFileWriter& timeline(const TimelineSection& section);                                 // Timelines
  // Atlas: regions (subcommand Region), then each group (Group, Item or ExtendedItem by kind,
  // Labels), then End. Group values and extras are written as uint16 where the file holds uint16.
  LevelFileWriter& atlas(const files::Atlas& atlas);
  LevelFileWriter& atlas_raw(std::string_view name, const Bytes& body);  // Atlas with a given body
  LevelFileWriter& skip();                                               // Skip
  LevelFileWriter& raw(const Bytes& b);

  const Bytes& bytes() const { return out_.bytes(); }
  void write(const std::filesystem::path& path) const { write_fixture_file(path, bytes()); }

 private:
  LeBytes out_;
};

struct MeshVertex {
  float x = 0, y = 0;
  float r = 1, g = 1, b = 1, a = 1;
};

struct MeshDesc {
  std::vector<MeshVertex> vertices{};
  std::vector<uint16_t> indices{};
  uint8_t tag = 1;  // any non-zero tag starts a block
};

// The 24-byte vertex encoding of a desktop mesh, for comparing with MeshBlock::vertices.
Bytes encode_vertices(const std::vector<MeshVertex>& vertices);
Bytes encode_indices(const std::vector<uint16_t>& indices);

class DesktopLevelFileWriter {
 public:
  DesktopLevelFileWriter();  // starts with the magic "LVL"

  DesktopLevelFileWriter& name(std::string_view name);  // Name (read and discarded)
  // Texture: format byte kAtfTexture for ATF, 0 for PNG.
  DesktopLevelFileWriter& texture(std::string_view name, const Bytes& data, bool atf = false);
  DesktopLevelFileWriter& texture_with_format(std::string_view name, uint8_t format, const Bytes& data);
  DesktopLevelFileWriter& meshes(const std::vector<MeshDesc>& blocks);  // Meshes, blocks, kEndOfMeshes
  DesktopLevelFileWriter& end();                                        // End
  DesktopLevelFileWriter& raw(const Bytes& b);

  const Bytes& bytes() const { return out_.bytes(); }
  void write(const std::filesystem::path& path) const { write_fixture_file(path, bytes()); }

 private:
  LeBytes out_;
};

}  // namespace writers
