// Desktop level files: "LVL" followed by the level's encoded textures and triangle meshes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/level_file.h"

namespace files {

struct DesktopTexture {
  std::string name{};
  bool isAtf = false;  // format byte 1; anything else is PNG
  ByteSpan data{};     // the encoded image
};

// Vertices are 24 bytes each (float32 x, y, r, g, b, a, little-endian); indices are uint16.
struct MeshBlock {
  ByteSpan vertices{};
  ByteSpan indices{};
};

struct DesktopLevelData {
  std::vector<uint8_t> bytes{};  // the whole file; every span points into it
  std::vector<DesktopTexture> textures{};
  std::vector<MeshBlock> meshes{};

  DesktopLevelData() = default;
  DesktopLevelData(DesktopLevelData&&) = default;
  DesktopLevelData& operator=(DesktopLevelData&&) = default;
  DesktopLevelData(const DesktopLevelData&) = delete;
  DesktopLevelData& operator=(const DesktopLevelData&) = delete;
};

// Reads and parses a desktop level file (at most kMaxLevelFileSize bytes); errors are
// std::runtime_error, "<path>: more than 65536 textures" or "... mesh blocks" among them.
DesktopLevelData parse_desktop_level_file(const std::filesystem::path& path);

// Parses a desktop level file already in memory; path only names the file in messages.
DesktopLevelData parse_desktop_level_bytes(std::vector<uint8_t> bytes, const std::filesystem::path& path);

}  // namespace files
