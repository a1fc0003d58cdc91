/*
 * Loads each level into one shared Level block and copies its strings, regions, image ids,
 * timelines, shapes, sounds and object names into the store's tables. Every entry that points into
 * the level holds the block. The acquire methods hand out a free pooled object or build a new one;
 * each new one is counted by count_new_object. An AcquireScope around every timeline acquire
 * tracks how deep acquires nest and the new-object budget of the outermost one. Unloading erases
 * the level's entries and pools, and keeps a weak reference to a level that objects still hold, so
 * the destructor can release its GL objects.
 */
#include "game/asset_store.h"

#include <stdexcept>
#include <utility>

#include "audio/sound.h"
#include "display/quad.h"
#include "files/data_layout.h"
#include "files/desktop_level_file.h"
#include "files/symbol_list.h"
#include "files/texture_cache.h"
#include "game/timeline_object.h"
#include "gfx/gfx.h"

namespace game {

namespace {

// An image of a level's texture; holds the level so that the texture record outlives the unload.
class LevelImage : public display::Image {
 public:
  LevelImage(LevelPtr level, const gfx::Texture* texture, gfx::PixelRegion region)
      : display::Image(texture, region), level_(std::move(level)) {}
  ~LevelImage() override = default;

 private:
  // Keeps the level, and with it the texture the base Image points to, alive while this image
  // exists.
  LevelPtr level_;
};

// Free for the pool: on no display list and not in the middle of its own init.
bool is_free(const display::DisplayObject& object) {
  return object.parent() == nullptr;
}
bool is_free(const TimelineObject& object) {
  // Excluding an object in its init means an acquire of the same id, made from script inside that
  // init, builds or finds another object instead of handing out the one being set up.
  return object.parent() == nullptr && !object.initializing;
}

// Marks the object as in its init while init runs.
void run_init(TimelineObject& object) {
  // The destructor restores the earlier flag even when init throws. Restoring `before`, not false,
  // keeps an outer run's mark when runs nest.
  struct Mark {
    TimelineObject& object;
    bool before;
    ~Mark() { object.initializing = before; }
  } mark{object, object.initializing};
  object.initializing = true;
  object.init();
}

}  // namespace

// One acquire of a timeline object, nested inside the acquires that are running: checks the depth
// and, at the outermost level, opens a new budget of new objects.
class AcquireScope {
 public:
  AcquireScope(AssetStore& store, uint16_t id) : store_(store) {
    // Depth 0 means this is the outermost acquire, so the budget restarts and its id is kept for
    // the error messages.
    if (store.acquire_depth_ == 0) {
      store.new_objects_ = 0;
      store.top_id_ = id;
    }
    // The check comes before the increment: with a limit of 32, acquires at depths 0 to 31 pass
    // and the 33rd nested one throws. A throw here skips the destructor, so the depth stays as it
    // was.
    if (store.acquire_depth_ >= AssetStore::kMaxTimelineNesting) {
      throw std::runtime_error("timeline object " + std::to_string(store.top_id_) +
                               " nests timeline objects more than " +
                               std::to_string(AssetStore::kMaxTimelineNesting) +
                               " deep (at timeline object " + std::to_string(id) + ")");
    }
    ++store.acquire_depth_;
  }
  // Runs during unwinding too, so an exception from init or a nested acquire still restores the
  // depth.
  ~AcquireScope() { --store_.acquire_depth_; }
  AcquireScope(const AcquireScope&) = delete;
  AcquireScope& operator=(const AcquireScope&) = delete;

 private:
  AssetStore& store_;
};

AssetStore::AssetStore(gfx::Gfx& gfx, std::filesystem::path data_dir, std::filesystem::path cache_dir)
    : gfx(&gfx), data_dir(std::move(data_dir)), cache_dir(std::move(cache_dir)) {
  symbols = files::read_symbols_file(this->cache_dir);
}

AssetStore::~AssetStore() {
  // unload_level erases the first entry each time, so the loop ends and visits names in the map's
  // ascending order.
  while (!levels.empty())
    unload_level(levels.begin()->first);
  for (const as3::WeakRef<Level>& retired : retired_) {
    // Only retired levels that some object still holds are locked here; expired ones are skipped.
    if (as3::Ref<Level> level = retired.lock()) level->release_gl();
  }
}

void AssetStore::load_level(const std::string& name) {
  // An already loaded level is not re-read, even if its files changed.
  if (levels.contains(name)) return;
  files::check_level_name(name);

  // Everything is made on the side first; until the tables are written, an error drops the new
  // level, whose destructor deletes the GL objects made so far.
  auto level = as3::make_ref<Level>(*gfx);
  level->name = name;
  level->data = files::parse_level_file(files::level_file_path(data_dir, name));
  const files::DesktopLevelData desktop =
      files::parse_desktop_level_file(files::desktop_level_file_path(data_dir, name));
  for (const files::DesktopTexture& record : desktop.textures) {
    const files::Pixmap pixmap =
        files::read_texture_cache_file(files::texture_cache_path(cache_dir, name, record.name));
    // operator[] makes an empty slot for a new name. The texture is created before the old one is
    // deleted, so a failed create leaves the slot as it was.
    gfx::Texture& slot = level->textures[record.name];
    const gfx::Texture texture = gfx->create_texture(pixmap);
    if (slot.id != 0) gfx->delete_texture(slot);  // a repeated name: the earlier texture is unreachable
    slot = texture;
  }
  level->meshes.reserve(desktop.meshes.size());
  for (const files::MeshBlock& block : desktop.meshes) {
    level->meshes.push_back(gfx->create_shape_mesh(block.vertices.data(), block.vertices.size(),
                                                   block.indices.data(), block.indices.size()));
  }
  const files::LevelData& data = level->data;
  // Every key is checked before any table is written, so a key of 256 or more throws while the
  // store is still untouched.
  for (const auto& [key, text] : data.strings) {
    (void)strings.at(key);  // a key past the table throws the array's out-of-range error
  }
  for (const files::Atlas& atlas : data.atlases) {
    if (!level->textures.contains(atlas.name)) {
      throw std::runtime_error(name + ": atlas " + atlas.name + " has no texture");
    }
  }
  // The entry pointers point into level->data, which this local level keeps alive until it moves
  // into `levels`.
  std::vector<std::pair<const files::SoundEntry*, as3::Ref<audio::Sound>>> new_sounds;
  for (const files::SoundEntry& entry : data.sounds) {
    if (entry.flagged) continue;
    new_sounds.emplace_back(&entry,
                            audio::make_sound(name + "/" + entry.name, entry.data.data(), entry.data.size()));
  }

  // The tables. Every entry that points into the level holds it.
  for (const auto& [key, text] : data.strings)
    strings[key] = text;
  for (const files::Atlas& atlas : data.atlases) {
    const gfx::Texture* texture = &level->textures.at(atlas.name);
    for (const files::AtlasRegion& region : atlas.regions) {
      // A region id that an earlier level also defines is overwritten, and the new entry holds
      // this level.
      regions[region.id] = ImageRegion{level,
                                       texture,
                                       static_cast<int32_t>(region.x),
                                       static_cast<int32_t>(region.y),
                                       static_cast<int32_t>(region.width),
                                       static_cast<int32_t>(region.height)};
    }
  }
  for (const auto& [image_name, id] : data.image_ids)
    image_ids[image_name] = id;
  for (const auto& [id, code] : data.timelines)
    timelines[id] = TimelineCode{level, code};
  // Shapes keep only the level's name; acquire_shape finds the level again through `levels`.
  for (const files::ShapeRef& ref : data.shape_refs)
    shapes[ref.shape_id] = ShapeEntry{name, ref};
  for (auto& [entry, sound] : new_sounds) {
    sounds[entry->id] = std::move(sound);
    sound_ids[name + "/" + entry->name] = entry->id;
  }
  for (const auto& [id, object_name] : data.object_names) {
    object_names[id] = object_name;
    object_ids[object_name] = id;
  }
  // Only now is the level counted as loaded.
  levels.emplace(name, std::move(level));
}

void AssetStore::unload_level(const std::string& name) noexcept {
  auto found = levels.find(name);
  if (found == levels.end()) return;
  // The level is moved out before the erase so its data stays readable for the clean-up below.
  as3::Ref<Level> level = std::move(found->second);
  levels.erase(found);
  const files::LevelData& data = level->data;
  for (const files::Atlas& atlas : data.atlases) {
    for (const files::AtlasRegion& region : atlas.regions) {
      regions.erase(region.id);
      erase_pool(image_pool, region.id);
    }
  }
  for (const auto& [id, code] : data.timelines) {
    timelines.erase(id);
    erase_pool(timeline_pool, id);
  }
  for (const files::ShapeRef& ref : data.shape_refs) {
    shapes.erase(ref.shape_id);
    erase_pool(shape_pool, ref.shape_id);
  }
  for (const files::SoundEntry& entry : data.sounds) {
    if (entry.flagged) continue;
    sounds.erase(entry.id);
    sound_ids.erase(level->name + "/" + entry.name);  // `name` may be the erased key itself
  }
  // Objects still holding the level keep its GL objects until they go, or until the store goes.
  if (level.use_count() > 1) {
    try {
      // Expired entries are pruned first, so retired_ holds only levels that are still held
      // somewhere.
      std::erase_if(retired_, [](const as3::WeakRef<Level>& retired) { return retired.expired(); });
      retired_.push_back(level);
    } catch (...) {
      level->release_gl();  // no room to remember it: better no texture than a leaked or dangling one
    }
  }
}

void AssetStore::count_new_object(uint16_t id) {
  // The pool bound applies to every new object, including images and shapes acquired outside any
  // timeline acquire.
  if (pooled_objects_ >= kMaxPooledObjects) {
    throw std::runtime_error("the levels' objects exceed the limit of " + std::to_string(kMaxPooledObjects) +
                             " (at object " + std::to_string(id) + ")");
  }
  if (acquire_depth_ == 0) return;
  // The count is raised before the comparison: the 100000th new object passes and the 100001st
  // throws.
  if (++new_objects_ > kMaxNewObjectsPerAcquire) {
    throw std::runtime_error("timeline object " + std::to_string(top_id_) + " makes more than " +
                             std::to_string(kMaxNewObjectsPerAcquire) + " new objects (at object " +
                             std::to_string(id) + ")");
  }
}

void AssetStore::add_to_pool(std::vector<DisplayObjectPtr>& pool, const DisplayObjectPtr& object) {
  pool.push_back(object);
  ++pooled_objects_;
}

void AssetStore::erase_pool(std::unordered_map<uint16_t, std::vector<DisplayObjectPtr>>& pools,
                            uint16_t id) noexcept {
  if (auto pool = pools.find(id); pool != pools.end()) {
    // Keeps pooled_objects_ equal to the sum of all pool sizes, the counterpart of add_to_pool.
    pooled_objects_ -= static_cast<int>(pool->second.size());
    pools.erase(pool);
  }
}

DisplayObjectPtr AssetStore::acquire_image(uint16_t id, bool touchable) {
  {
    // operator[] leaves an empty pool for an unknown id. The search runs from the back, so the
    // newest free image is reused first.
    std::vector<DisplayObjectPtr>& pool = image_pool[id];
    for (auto entry = pool.rbegin(); entry != pool.rend(); ++entry) {
      if (is_free(**entry)) {
        (*entry)->cursor = as3::Value::null();
        return *entry;
      }
    }
  }
  // Counted before anything is built, so a limit error makes nothing.
  count_new_object(id);
  DisplayObjectPtr object;
  if (auto region = regions.find(id); region != regions.end()) {
    const ImageRegion& r = region->second;
    object = as3::make_ref<LevelImage>(r.level, r.texture, gfx::PixelRegion{r.x, r.y, r.width, r.height});
    object->touchable = touchable;
  } else {
    object = display::make_quad(10, 10, 0x00ff00);
  }
  // The pool is looked up again here, since the reference from the search block ended with that
  // block.
  add_to_pool(image_pool[id], object);
  return object;
}

DisplayObjectPtr AssetStore::acquire_timeline_object(uint16_t id, bool touchable) {
  // The scope lasts through init, so acquires made from script inside init count as nested ones.
  AcquireScope scope(*this, id);
  as3::Ref<TimelineObject> reused;
  {
    std::vector<DisplayObjectPtr>& pool = timeline_pool[id];  // holds timeline objects only
    for (auto entry = pool.rbegin(); entry != pool.rend(); ++entry) {
      // The static cast relies on timeline_pool holding only timeline objects.
      if (is_free(static_cast<const TimelineObject&>(**entry))) {
        reused = std::static_pointer_cast<TimelineObject>(*entry);
        break;
      }
    }
  }
  // A reused object is not counted against the budget or the pool bound.
  if (reused) {
    // init may run script that changes the pools: the pool is not touched after it.
    run_init(*reused);
    reused->touchable = touchable;
    return reused;
  }

  auto code = timelines.find(id);
  if (code == timelines.end()) throw std::runtime_error("unknown timeline object " + std::to_string(id));
  // A copy, because init can erase or replace the map entry while the copy keeps the level and its
  // code alive.
  const TimelineCode timeline = code->second;  // holds the level through init
  files::ByteReader reader(timeline.code.data(), static_cast<uint32_t>(timeline.code.size()));
  // The first 16-bit value of the code is its frame count: 1 gives a sprite, any other value a
  // movie.
  const uint16_t frame_count = reader.u16();
  count_new_object(id);
  as3::Ref<TimelineObject> object = frame_count == 1 ? make_timeline_sprite(timeline.level, timeline.code)
                                                     : make_timeline_movie(timeline.level, timeline.code);
  run_init(*object);
  object->num_id = id;
  auto object_name = object_names.find(id);
  object->name = object_name != object_names.end() ? object_name->second : std::string();
  // Pooled only while its level still defines the id: an unload during init erased the pool.
  if (auto still = timelines.find(id); still != timelines.end() && still->second.level == timeline.level) {
    add_to_pool(timeline_pool[id], object);
  }
  object->touchable = touchable;
  return object;
}

DisplayObjectPtr AssetStore::acquire_timeline_object_by_name(const std::string& name, bool touchable) {
  auto id = object_ids.find(name);
  if (id == object_ids.end()) throw std::runtime_error("unknown timeline object " + name);
  return acquire_timeline_object(id->second, touchable);
}

DisplayObjectPtr AssetStore::acquire_shape(uint16_t id) {
  {
    std::vector<DisplayObjectPtr>& pool = shape_pool[id];
    for (const DisplayObjectPtr& entry : pool) {
      // Shapes have no init, so only the parent is checked; the search runs from the front.
      if (is_free(*entry)) return entry;
    }
  }
  auto shape = shapes.find(id);
  if (shape == shapes.end()) throw std::runtime_error("unknown shape " + std::to_string(id));
  // Throws std::out_of_range when the level named by the shape entry is no longer loaded.
  const as3::Ref<Level>& level = levels.at(shape->second.level);
  const files::ShapeRef& ref = shape->second.ref;
  const gfx::ShapeMesh& mesh = level->meshes.at(ref.mesh_index);
  count_new_object(id);
  // The mesh pointer points into level->meshes, and the shape holds the level, so the pointer
  // stays valid.
  DisplayObjectPtr object = make_timeline_shape(level, &mesh, ref.first_index, ref.triangle_count);
  add_to_pool(shape_pool[id], object);
  return object;
}

int32_t AssetStore::image_id_by_name(const std::string& name) const {
  auto found = image_ids.find(name);
  // The offset keeps region id 0 apart from "not found": for example, id 5 gives 65541, while an
  // unknown name gives 0.
  return found == image_ids.end() ? 0 : 0x10000 + found->second;
}

as3::Ref<audio::Sound> AssetStore::sound_by_id(uint16_t id) const {
  auto found = sounds.find(id);
  return found == sounds.end() ? nullptr : found->second;
}

ImageRegion AssetStore::named_image_region(const std::string& name) const {
  auto id = image_ids.find(name);
  if (id == image_ids.end()) throw std::runtime_error("unknown named image " + name);
  return regions.at(id->second);
}

ByteSpan AssetStore::level_blob(const std::string& path) const {
  const std::size_t slash = path.find('/');
  // For "a/b" the level is "a" and the block "b"; for "a" both are "a"; for "a/b/c" the level is
  // "a" and the block "b/c".
  const std::string level_name = slash == std::string::npos ? path : path.substr(0, slash);
  const std::string block_name = slash == std::string::npos ? path : path.substr(slash + 1);
  return levels.at(level_name)->data.named_blobs.at(block_name);
}

LevelPtr AssetStore::level_holder(const std::string& name) const {
  auto found = levels.find(name);
  return found == levels.end() ? nullptr : found->second;
}

as3::Ref<const files::Pixmap> AssetStore::symbol_pixmap(const std::string& class_name) {
  // Cached pixmaps are never evicted, even when the levels are unloaded.
  if (auto cached = pixmaps.find(class_name); cached != pixmaps.end()) return cached->second;
  auto symbol = symbols.find(class_name);
  if (symbol == symbols.end()) return nullptr;
  // A file error throws before the emplace, so a failed read caches nothing and is retried on the
  // next call.
  auto pixmap = as3::make_ref<const files::Pixmap>(files::read_texture_cache_file(symbol->second));
  pixmaps.emplace(class_name, pixmap);
  return pixmap;
}

}  // namespace game
