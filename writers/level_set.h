// A level in the three places the player reads it from: the full level file
// "<data>/<name>.lvl", the desktop level file "<data>/desktop/<name>.lvl" and one texture-cache
// file "<cache>/<name>/<texture>.tex" per texture of the desktop file.
//
//   LevelSet level;
//   level.texture("atlas", solid_pixmap(4, 4, {255, 0, 0, 255}));
//   level.full.atlas({.name = "atlas", .regions = {{.id = 7, .width = 4, .height = 4}}});
//   level.write(data_dir, cache_dir, "intro");
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/pixmap.h"
#include "writers/level_writer.h"

namespace writers {

struct LevelSet {
  LevelFileWriter full;
  DesktopLevelFileWriter desktop;  // without its closing record: write() adds it
  std::vector<std::pair<std::string, files::Pixmap>> cache_textures;

  // A texture record of the desktop file (its encoded bytes are a placeholder the player does not
  // read) and its decoded image in the texture cache.
  LevelSet& texture(const std::string& name, files::Pixmap pixmap);
  // A texture record whose cache file is left out.
  LevelSet& texture_without_cache(const std::string& name);

  // Writes the level `name` to its three places. Each cache file's path is made by
  // files::texture_cache_path, whose error a level or texture name it refuses throws.
  void write(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir,
             const std::string& name) const;
};

files::Pixmap solid_pixmap(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba);

}  // namespace writers
