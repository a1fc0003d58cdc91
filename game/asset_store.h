// The asset store behind the game's core.Assets class: the levels' textures, meshes, sounds, image
// regions and timelines, and the movie's images by script class name.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "files/pixmap.h"

namespace host {
class Gfx;
}

namespace game {

class AssetStore {
 public:
  // Reads the symbol list of the cache directory (a missing list gives no symbols).
  AssetStore(host::Gfx& gfx, std::filesystem::path data_dir, std::filesystem::path cache_dir);
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;
  ~AssetStore();

  // The image of the movie registered under that script class name, read from its texture-cache
  // file on first use and kept for the store's lifetime; null for a name the symbol list lacks.
  // File errors propagate.
  std::shared_ptr<const files::Pixmap> symbol_pixmap(const std::string& class_name);

  host::Gfx* gfx;
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;
  std::map<std::string, std::filesystem::path> symbols;
  std::map<std::string, std::shared_ptr<const files::Pixmap>> pixmaps;
};

}  // namespace game
