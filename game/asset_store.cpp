#include "game/asset_store.h"

#include <utility>

#include "files/symbol_list.h"
#include "files/texture_cache.h"

namespace game {

AssetStore::AssetStore(host::Gfx& gfx, std::filesystem::path data_dir, std::filesystem::path cache_dir)
    : gfx(&gfx), data_dir(std::move(data_dir)), cache_dir(std::move(cache_dir)) {
  symbols = files::read_symbols_file(this->cache_dir);
}

AssetStore::~AssetStore() = default;

std::shared_ptr<const files::Pixmap> AssetStore::symbol_pixmap(const std::string& class_name) {
  if (auto cached = pixmaps.find(class_name); cached != pixmaps.end()) return cached->second;
  auto symbol = symbols.find(class_name);
  if (symbol == symbols.end()) return nullptr;
  auto pixmap = std::make_shared<const files::Pixmap>(files::read_texture_cache_file(symbol->second));
  pixmaps.emplace(class_name, pixmap);
  return pixmap;
}

}  // namespace game
