// One loaded level: its parsed full level file (whose bytes hold the timelines' byte code and the
// named data blocks), its GL textures and its shape meshes, owned together.
//
// A Level is shared: the asset store holds it while the level is loaded, and every object made
// from it (images, sprites, movies, shapes, copies of image regions) holds it as long as it lives,
// so texture records, meshes and byte spans taken from it never dangle. The GL objects are deleted
// when the last holder lets go (always on the main thread, where display objects live), or earlier
// by release_gl when the store itself goes while objects still hold the level.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/level_file.h"
#include "gfx/gfx.h"
#include "script/ref.h"

namespace game {

using files::ByteSpan;

struct Level {
  explicit Level(gfx::Gfx& gfx) : gfx(&gfx) {}
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  // Deletes the GL objects unless release_gl ran before.
  ~Level();

  // Deletes every texture (ascending name order) and every mesh (in order), zeroing their records,
  // and forgets the renderer; later calls do nothing.
  void release_gl() noexcept;

  gfx::Gfx* gfx;  // null once the GL objects are released
  std::string name;
  files::LevelData data;
  // Texture name -> GL texture. Entries never move, so pointers to the records stay valid.
  std::map<std::string, gfx::Texture> textures;
  // One per mesh block of the desktop file, in file order; a ShapeRef's mesh index indexes it.
  std::vector<gfx::ShapeMesh> meshes;
};

using LevelPtr = as3::Ref<const Level>;

// A rectangle of a level's texture. `level` keeps the texture record alive for every copy.
struct ImageRegion {
  LevelPtr level;
  const gfx::Texture* texture = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A shape of a level: the name of the level that defined it and its reference into the meshes.
struct ShapeEntry {
  std::string level;
  files::ShapeRef ref;
};

// A timeline's byte code inside the bytes of the level that defined it.
struct TimelineCode {
  LevelPtr level;
  ByteSpan code;
};

}  // namespace game
