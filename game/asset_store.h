// The asset store behind the game's core.Assets class: the levels' textures, meshes, sounds, image
// regions, timelines and shapes, the pools of display objects made from them, and the movie's
// images by script class name.
//
// Interface in short:
//  - load_level(name) / unload_level(name): a level is loaded exactly when `levels` holds its name.
//    Loading reads "<data_dir>/<name>.lvl", "<data_dir>/desktop/<name>.lvl" and the level's
//    texture-cache files, then fills the tables; it either succeeds whole or leaves the tables as
//    they were (what it made is deleted). Level names must be plain file names.
//  - Each level is one shared block (game/level.h). Every object made from it holds the block, so
//    unloading only erases the table entries and the pools; the GL objects go with the last holder.
//  - Pools: acquire_image, acquire_timeline_object(_by_name), acquire_shape hand out a pooled
//    object that is free (no parent, not in its init) or make a new one. A new timeline object runs
//    its init before it is pooled; one top-level acquire may nest at most kMaxTimelineNesting
//    timeline objects deep and make at most kMaxNewObjectsPerAcquire new objects, and the pools
//    together hold at most kMaxPooledObjects. Every way for timelines to grow the display list
//    needs new objects (a pooled one is reused only once it has left the list), so this bound ends
//    any such growth with an error.
//  - Lookups: image_id_by_name, sound_by_id, named_image_region, level_blob, symbol_pixmap.
//  - The timeline classes (game/timeline_object.h) reach the store through
//    runtime::runtime_globals().asset_store.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/pixmap.h"
#include "game/level.h"
#include "script/ref.h"

namespace audio {
class Sound;
}
namespace gfx {
class Gfx;
}

namespace display {
class DisplayObject;
}

namespace game {

using DisplayObjectPtr = as3::Ref<display::DisplayObject>;

class AssetStore {
 public:
  // Nested timeline objects built by one top-level acquire, the outermost counting as 1.
  static constexpr int kMaxTimelineNesting = 32;
  // New objects (images, timeline objects, shapes) made while one top-level acquire runs.
  static constexpr int kMaxNewObjectsPerAcquire = 100000;
  // Objects (images, timeline objects, shapes) the pools of all loaded levels hold at once. A level
  // needs a few thousand at most; this leaves a wide margin while keeping the memory of a runaway
  // timeline well within a small device's.
  static constexpr int kMaxPooledObjects = 200000;

  // Reads the symbol list of the cache directory (a missing list gives no symbols); errors of that
  // read propagate.
  AssetStore(gfx::Gfx& gfx, std::filesystem::path data_dir, std::filesystem::path cache_dir);
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;
  // Unloads every level in ascending name order, then releases the GL objects of unloaded levels
  // that objects still hold.
  ~AssetStore();

  // ---- Levels ----
  // Loads the named level unless it is loaded already. Throws std::runtime_error "bad level name
  // ..." for a name that is not a plain file name, the file readers' errors, std::out_of_range for
  // a string-table key of 256 or more, and std::runtime_error "<name>: atlas <atlas> has no
  // texture". On any error the store is as it was before the call.
  void load_level(const std::string& name);
  // Erases the level and every table entry and pool it defined; a name not loaded is ignored.
  void unload_level(const std::string& name) noexcept;
  bool is_level_loaded(const std::string& name) const { return levels.contains(name); }

  // ---- Pooled factories ----
  // An Image of the region, or a 10 x 10 green Quad when the region is unknown.
  DisplayObjectPtr acquire_image(uint16_t id, bool touchable);
  // A TimelineSprite (frame count 1) or a TimelineMovie, restarted by its init. Throws
  // "unknown timeline object <id>", the reader's error for code under 2 bytes, the nesting,
  // fan-out and pool limit errors, and whatever init raises.
  DisplayObjectPtr acquire_timeline_object(uint16_t id, bool touchable);
  // Throws "unknown timeline object <name>" for a name no level defined.
  DisplayObjectPtr acquire_timeline_object_by_name(const std::string& name, bool touchable);
  // Throws "unknown shape <id>", std::out_of_range "map::at" when the shape's level is not loaded,
  // and the vector range-check error for a mesh index past the level's meshes.
  DisplayObjectPtr acquire_shape(uint16_t id);

  // ---- Lookups ----
  // 65536 + region id for a known image name, else 0.
  int32_t image_id_by_name(const std::string& name) const;
  // Empty when no loaded level defines the id.
  as3::Ref<audio::Sound> sound_by_id(uint16_t id) const;
  // Throws "unknown named image <name>", or std::out_of_range "unordered_map::at" when the
  // region's level is gone.
  ImageRegion named_image_region(const std::string& name) const;
  // "level/block", or "name" for the block of that name in the level of that name. Throws
  // std::out_of_range "map::at". The bytes stay valid while the level is loaded (hold
  // level_holder(level name) to keep them longer).
  ByteSpan level_blob(const std::string& path) const;
  // The loaded level of that name, or null.
  LevelPtr level_holder(const std::string& name) const;
  // The image of the movie registered under that script class name, read from its texture-cache
  // file on first use and kept for the store's lifetime; null for a name the symbol list lacks.
  // File errors propagate.
  as3::Ref<const files::Pixmap> symbol_pixmap(const std::string& class_name);

  // ---- Tables ----
  gfx::Gfx* gfx;
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;
  std::map<std::string, as3::Ref<Level>> levels;
  std::array<std::string, 256> strings;
  std::unordered_map<uint16_t, ImageRegion> regions;
  std::unordered_map<std::string, uint16_t> image_ids;
  std::unordered_map<uint16_t, TimelineCode> timelines;
  std::unordered_map<uint16_t, ShapeEntry> shapes;
  std::unordered_map<uint16_t, std::string> object_names;
  std::unordered_map<std::string, uint16_t> object_ids;
  std::unordered_map<uint16_t, std::vector<DisplayObjectPtr>> timeline_pool;
  std::unordered_map<uint16_t, std::vector<DisplayObjectPtr>> image_pool;
  std::unordered_map<uint16_t, std::vector<DisplayObjectPtr>> shape_pool;
  std::unordered_map<uint16_t, as3::Ref<audio::Sound>> sounds;
  std::map<std::string, uint16_t> sound_ids;
  std::map<std::string, std::filesystem::path> symbols;
  std::map<std::string, as3::Ref<const files::Pixmap>> pixmaps;

 private:
  // Counts one new object against the pools' bound and the running top-level acquire's budget.
  void count_new_object(uint16_t id);
  // Appends a new object to its pool.
  void add_to_pool(std::vector<DisplayObjectPtr>& pool, const DisplayObjectPtr& object);
  // Erases the pool of the id.
  void erase_pool(std::unordered_map<uint16_t, std::vector<DisplayObjectPtr>>& pools, uint16_t id) noexcept;
  friend class AcquireScope;

  // Unloaded levels that objects may still hold; their GL objects are released with the store.
  std::vector<as3::WeakRef<Level>> retired_;
  int acquire_depth_ = 0;   // timeline-object acquires running, one inside the other
  int new_objects_ = 0;     // new objects made since the outermost of them began
  uint16_t top_id_ = 0;     // the id the outermost one was asked for
  int pooled_objects_ = 0;  // objects in all pools
};

}  // namespace game
