/*
 * Serializes level files by appending records to a LeBytes buffer. Each writer method emits a
 * command byte from files/level_records.h followed by its fields. Integers are little-endian,
 * strings are 16-bit-length text and payloads are 32-bit-length blocks. Both writers begin with
 * "LVL" and do not reorder records, so the caller's call order is the file order.
 * write_fixture_file puts the finished buffer on disk.
 */
#include "writers/level_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "files/level_records.h"

namespace writers {

namespace atlas_subcommand = files::atlas_subcommand;
namespace desktop_command = files::desktop_command;
namespace level_command = files::level_command;
namespace timeline_subcommand = files::timeline_subcommand;

LeBytes& LeBytes::u8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

LeBytes& LeBytes::u16(uint16_t v) {
  // Low byte first: 0x1234 becomes 34 12.
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

LeBytes& LeBytes::u32(uint32_t v) {
  // Shifts 0, 8, 16 and 24 emit the four bytes least significant first.
  for (int shift = 0; shift < 32; shift += 8)
    bytes_.push_back(static_cast<uint8_t>(v >> shift));
  return *this;
}

LeBytes& LeBytes::f32(float v) {
  uint32_t bits;
  // memcpy takes the float's bit pattern without aliasing through a pointer cast; with IEEE
  // floats, 1.0f is 0x3F800000, written 00 00 80 3F.
  std::memcpy(&bits, &v, 4);
  return u32(bits);
}

// Byte by byte: a range insert here trips GCC 12's -O3 bounds warnings (false positives). No
// reserve of the exact size either: appending many small pieces would copy the buffer each time.
LeBytes& LeBytes::raw(const Bytes& b) {
  for (uint8_t byte : b)
    bytes_.push_back(byte);
  return *this;
}

LeBytes& LeBytes::raw(std::string_view s) {
  for (char c : s)
    bytes_.push_back(static_cast<uint8_t>(c));
  return *this;
}

LeBytes& LeBytes::text(std::string_view s) {
  // The length prefix is 16 bits, so longer text throws before anything is appended. Empty text
  // writes just 00 00.
  if (s.size() > 0xFFFF) throw std::length_error("level text longer than 65535 bytes");
  return u16(static_cast<uint16_t>(s.size())).raw(s);
}

LeBytes& LeBytes::block(const Bytes& b) {
  // A 3-byte payload becomes 03 00 00 00 followed by the bytes.
  return u32(static_cast<uint32_t>(b.size())).raw(b);
}

void write_fixture_file(const std::filesystem::path& path, const Bytes& bytes) {
  // Only paths with a directory part create directories; a bare file name is written relative to
  // the current directory.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the stream, so a failed flush also sets the error state and
  // throws.
  out.close();
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

// Full level files.

LevelFileWriter::LevelFileWriter() {
  // Every full level file begins with these three bytes, with no length or terminator.
  out_.raw("LVL");
}

LevelFileWriter& LevelFileWriter::name(std::string_view name) {
  out_.u8(level_command::kName).text(name);
  return *this;
}

LevelFileWriter& LevelFileWriter::sound(std::string_view name, uint16_t id, const Bytes& data, bool flagged) {
  // Flagged and plain sounds differ only in the command byte: name, 16-bit id, then the data as a
  // 32-bit-length block.
  out_.u8(flagged ? level_command::kFlaggedSound : level_command::kSound).text(name).u16(id).block(data);
  return *this;
}

LevelFileWriter& LevelFileWriter::named_blob(std::string_view name, const Bytes& data) {
  out_.u8(level_command::kNamedBlob).text(name).block(data);
  return *this;
}

LevelFileWriter& LevelFileWriter::image_ids(const std::vector<std::pair<std::string, uint16_t>>& entries) {
  // A 16-bit entry count, then each entry as name text followed by its id.
  out_.u8(level_command::kImageIds).u16(static_cast<uint16_t>(entries.size()));
  for (const auto& [name, id] : entries)
    out_.text(name).u16(id);
  return *this;
}

LevelFileWriter& LevelFileWriter::strings(const std::vector<std::pair<uint16_t, std::string>>& entries) {
  out_.u8(level_command::kStrings).u16(static_cast<uint16_t>(entries.size()));
  for (const auto& [key, text] : entries)
    out_.u16(key).text(text);
  return *this;
}

LevelFileWriter& LevelFileWriter::timeline(const TimelineSection& section) {
  // All code blocks are written before all shapes, whatever order the section was filled in.
  out_.u8(level_command::kTimelines).u32(section.unused);
  for (const auto& [id, code] : section.timelines)
    out_.u8(timeline_subcommand::kCode).u16(id).block(code);
  for (const files::ShapeRef& shape : section.shapes) {
    out_.u8(timeline_subcommand::kShape)
        .u16(shape.shape_id)
        .u8(shape.mesh_index)
        .u32(shape.first_index)
        .u32(shape.triangle_count);
  }
  // End closes the subcommands and is followed directly by two tables with 32-bit counts, unlike
  // the 16-bit counts of image_ids and strings.
  out_.u8(timeline_subcommand::kEnd).u32(static_cast<uint32_t>(section.object_names.size()));
  for (const auto& [id, name] : section.object_names)
    out_.u16(id).text(name);
  out_.u32(static_cast<uint32_t>(section.name_values.size()));
  for (const auto& [name, value] : section.name_values)
    out_.u8(value).text(name);
  return *this;
}

LevelFileWriter& LevelFileWriter::atlas(const files::Atlas& atlas) {
  // The body is built in its own buffer first, because atlas_raw must prefix it with its byte
  // length.
  LeBytes body;
  for (const files::AtlasRegion& r : atlas.regions) {
    body.u8(atlas_subcommand::kRegion)
        .u16(r.id)
        .u16(static_cast<uint16_t>(r.x))
        .u16(static_cast<uint16_t>(r.y));
    // Positions and sizes are narrowed to 16 bits, the width the Region subcommand holds.
    body.u16(static_cast<uint16_t>(r.width)).u16(static_cast<uint16_t>(r.height));
  }
  for (const files::AtlasGroup& group : atlas.groups) {
    body.u8(atlas_subcommand::kGroup).text(group.name);
    for (const files::AtlasItem& item : group.items) {
      // Kind 0 selects the plain Item. Any other kind selects the extended form, whose extras
      // follow the values: two 32-bit fields, then two 16-bit fields.
      body.u8(item.kind == 0 ? atlas_subcommand::kItem : atlas_subcommand::kExtendedItem);
      for (uint32_t v : item.values)
        body.u16(static_cast<uint16_t>(v));
      if (item.kind != 0) {
        body.u32(item.extra[0]).u32(item.extra[1]);
        body.u16(static_cast<uint16_t>(item.extra[2])).u16(static_cast<uint16_t>(item.extra[3]));
      }
    }
    // Labels closes each group even when it has no labels; it then writes a zero count.
    body.u8(atlas_subcommand::kLabels).u16(static_cast<uint16_t>(group.labels.size()));
    for (const files::AtlasLabel& label : group.labels)
      body.u16(label.value).text(label.text);
  }
  // A single End follows the last group and terminates the whole atlas.
  body.u8(atlas_subcommand::kEnd);
  return atlas_raw(atlas.name, body.bytes());
}

LevelFileWriter& LevelFileWriter::atlas_raw(std::string_view name, const Bytes& body) {
  out_.u8(level_command::kAtlas).text(name).block(body);
  return *this;
}

LevelFileWriter& LevelFileWriter::skip() {
  // A lone command byte with no fields.
  out_.u8(level_command::kSkip);
  return *this;
}

LevelFileWriter& LevelFileWriter::raw(const Bytes& b) {
  out_.raw(b);
  return *this;
}

// Desktop level files.

Bytes encode_vertices(const std::vector<MeshVertex>& vertices) {
  LeBytes out;
  for (const MeshVertex& v : vertices)
    out.f32(v.x).f32(v.y).f32(v.r).f32(v.g).f32(v.b).f32(v.a);
  return out.bytes();
}

Bytes encode_indices(const std::vector<uint16_t>& indices) {
  LeBytes out;
  for (uint16_t i : indices)
    out.u16(i);
  return out.bytes();
}

DesktopLevelFileWriter::DesktopLevelFileWriter() {
  // Same magic as full level files, so the first bytes alone do not tell the two kinds apart.
  out_.raw("LVL");
}

DesktopLevelFileWriter& DesktopLevelFileWriter::name(std::string_view name) {
  out_.u8(desktop_command::kName).text(name);
  return *this;
}

DesktopLevelFileWriter& DesktopLevelFileWriter::texture(std::string_view name, const Bytes& data, bool atf) {
  // PNG uses format 0; texture_with_format lets callers write any other format byte.
  return texture_with_format(name, atf ? desktop_command::kAtfTexture : 0, data);
}

DesktopLevelFileWriter& DesktopLevelFileWriter::texture_with_format(std::string_view name, uint8_t format,
                                                                    const Bytes& data) {
  out_.u8(desktop_command::kTexture).text(name).u8(format).block(data);
  return *this;
}

DesktopLevelFileWriter& DesktopLevelFileWriter::meshes(const std::vector<MeshDesc>& blocks) {
  out_.u8(desktop_command::kMeshes);
  for (const MeshDesc& mesh : blocks) {
    // A tag equal to kEndOfMeshes would read as the terminator, so it is replaced by 1, the
    // default tag.
    out_.u8(mesh.tag == desktop_command::kEndOfMeshes ? 1 : mesh.tag);
    // Counts are of elements, not bytes: 3 vertices write 03 00 00 00 and then 72 bytes.
    out_.u32(static_cast<uint32_t>(mesh.vertices.size())).raw(encode_vertices(mesh.vertices));
    out_.u32(static_cast<uint32_t>(mesh.indices.size())).raw(encode_indices(mesh.indices));
  }
  // The terminator is written even when the list is empty.
  out_.u8(desktop_command::kEndOfMeshes);
  return *this;
}

DesktopLevelFileWriter& DesktopLevelFileWriter::end() {
  // Appends unconditionally, so calling end() twice writes two End records.
  out_.u8(desktop_command::kEnd);
  return *this;
}

DesktopLevelFileWriter& DesktopLevelFileWriter::raw(const Bytes& b) {
  out_.raw(b);
  return *this;
}

}  // namespace writers
