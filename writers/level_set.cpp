/*
 * Keeps a full level file and a desktop level file alongside a list of decoded textures, then
 * writes all three outputs. Desktop texture records get only a PNG signature prefix as data, while
 * the pixels go to the cache list.
 */
#include "writers/level_set.h"

#include "files/data_layout.h"
#include "files/texture_cache.h"

namespace writers {

LevelSet& LevelSet::texture(const std::string& name, files::Pixmap pixmap) {
  desktop.texture(name, Bytes{0x89, 'P', 'N', 'G'});
  cache_textures.emplace_back(name, std::move(pixmap));
  return *this;
}

LevelSet& LevelSet::texture_without_cache(const std::string& name) {
  desktop.texture(name, Bytes{0x89, 'P', 'N', 'G'});
  return *this;
}

void LevelSet::write(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir,
                     const std::string& name) const {
  full.write(files::level_file_path(data_dir, name));
  // Closing a copy leaves `desktop` open. write() can then be const and be called again, or be
  // followed by more records, without doubling the End record.
  DesktopLevelFileWriter closed = desktop;
  closed.end();
  closed.write(files::desktop_level_file_path(data_dir, name));
  // One cache file per texture() call, in call order. Names given to texture_without_cache appear
  // only in the desktop file.
  for (const auto& [texture_name, pixmap] : cache_textures) {
    files::write_texture_cache_file(files::texture_cache_path(cache_dir, name, texture_name), pixmap);
  }
}

files::Pixmap solid_pixmap(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
  files::Pixmap pixmap{width, height, {}};
  // The reserve matches the final size of width*height*4 bytes, tightly packed RGBA.
  pixmap.pixels.reserve(std::size_t{width} * height * 4);
  for (uint32_t i = 0; i < width * height; ++i)
    pixmap.pixels.insert(pixmap.pixels.end(), rgba.begin(), rgba.end());
  return pixmap;
}

}  // namespace writers
