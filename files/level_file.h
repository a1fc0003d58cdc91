// Full level files: "LVL" followed by command records (sounds, named blocks, strings, image ids,
// texture atlases, timeline byte code, shapes and object names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "files/byte_reader.h"

namespace files {

// A view into the bytes of a parsed file; valid as long as the parsed record exists.
using ByteSpan = std::span<const uint8_t>;

struct SoundEntry {
  std::string name{};
  uint16_t id = 0;
  bool flagged = false;  // true for a level_command::kFlaggedSound record
  ByteSpan data{};
};

struct AtlasRegion {
  uint16_t id = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const AtlasRegion&, const AtlasRegion&) = default;
};

struct AtlasItem {
  uint32_t values[4] = {};
  uint8_t kind = 0;  // 0 or 1
  uint32_t extra[4] = {};
  friend bool operator==(const AtlasItem&, const AtlasItem&) = default;
};

struct AtlasLabel {
  uint16_t value = 0;
  std::string text{};
  friend bool operator==(const AtlasLabel&, const AtlasLabel&) = default;
};

struct AtlasGroup {
  std::string name{};
  std::vector<AtlasItem> items{};
  std::vector<AtlasLabel> labels{};
  friend bool operator==(const AtlasGroup&, const AtlasGroup&) = default;
};

struct Atlas {
  std::string name{};  // a texture of the level's desktop file
  std::vector<AtlasRegion> regions{};
  std::vector<AtlasGroup> groups{};
  friend bool operator==(const Atlas&, const Atlas&) = default;
};

struct ShapeRef {
  uint16_t shape_id = 0;
  uint8_t mesh_index = 0;    // index into DesktopLevelData::meshes
  uint32_t first_index = 0;  // in 16-bit indices
  uint32_t triangle_count = 0;
  friend bool operator==(const ShapeRef&, const ShapeRef&) = default;
};

struct LevelData {
  std::vector<uint8_t> bytes{};  // the whole file; every span below points into it
  std::string name{};
  std::vector<SoundEntry> sounds{};
  std::map<std::string, ByteSpan> named_blobs{};
  std::map<uint16_t, std::string> strings{};
  std::map<std::string, uint16_t> image_ids{};
  std::vector<Atlas> atlases{};
  std::map<uint16_t, ByteSpan> timelines{};
  std::vector<ShapeRef> shape_refs{};
  std::map<uint16_t, std::string> object_names{};
  std::map<std::string, uint8_t> name_values{};

  LevelData() = default;
  LevelData(LevelData&&) = default;
  LevelData& operator=(LevelData&&) = default;
  LevelData(const LevelData&) = delete;
  LevelData& operator=(const LevelData&) = delete;
};

// Reads and parses a full level file (at most kMaxLevelFileSize bytes). Errors are
// std::runtime_error (see the file format, and "<path>: more than 65536 <table>" for a table
// past the cap on entries: sounds, named blocks, image ids, atlases, the regions, groups, items and
// labels of all atlases, shape references, name values); read errors of read_whole_file propagate.
LevelData parse_level_file(const std::filesystem::path& path);

// Parses a full level file already in memory; path only names the file in messages.
LevelData parse_level_bytes(std::vector<uint8_t> bytes, const std::filesystem::path& path);

// Reads the 3-byte magic "LVL"; throws "<path>: bad magic" on a difference.
void check_level_magic(ByteReader& reader, const std::filesystem::path& path);

}  // namespace files
