// The levels the tests of the game's script classes load: "Univerzal" with the star field's blocks
// and image, and "alpha" with regions, a named timeline, a shape and a sound.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/game/store_fixture.h"

template <class T>
inline writers::Bytes bytes_of(const std::vector<T>& items) {
  writers::Bytes bytes(items.size() * sizeof(T));
  std::memcpy(bytes.data(), items.data(), bytes.size());
  return bytes;
}

// "Univerzal": one 16 x 16 star at the pivot and the 2 x 2 green image "Univerzal/Radodu/H0".
inline writers::LevelSet univerzal_level(bool with_image = true) {
  const std::vector<float> vertices = {1500, 0, 0, 0, 1500, 1500, 0, 0, 1516, 0, 1, 0, 1500, 1500, 0, 0,
                                       1500, 0, 0, 1, 1516, 1516, 0, 0, 1516, 0, 1, 1, 1516, 1516, 0, 0};
  const std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
  writers::LevelSet level;
  level.texture("stars", writers::solid_pixmap(2, 2, {0, 200, 100, 255}));
  level.full.name("Univerzal")
      .named_blob("RadoduVB", bytes_of(vertices))
      .named_blob("RadoduIB", bytes_of(indices));
  if (with_image) {
    level.full.image_ids({{"Univerzal/Radodu/H0", 1}})
        .atlas({.name = "stars", .regions = {{.id = 1, .x = 0, .y = 0, .width = 2, .height = 2}}});
  }
  return level;
}

// "alpha": regions 7 (named "hero"), 0 (named "zero"), 4464 and 65535 of different widths, the
// timeline 3 named "door", shape 5 and the sound "boom" of id 2.
inline writers::LevelSet alpha_level() {
  writers::LevelSet level;
  level.texture("atlas", writers::solid_pixmap(4, 4, {255, 0, 0, 255}));
  level.desktop.meshes({square_mesh(16, 0, 0, 1)});
  level.full.name("alpha")
      .sound("boom", 2, {0xFF, 0xFB, 0x90, 0x00})
      .image_ids({{"hero", 7}, {"zero", 0}})
      .atlas({.name = "atlas",
              .regions = {{.id = 7, .x = 0, .y = 0, .width = 4, .height = 4},
                          {.id = 0, .x = 0, .y = 0, .width = 1, .height = 1},
                          {.id = 4464, .x = 0, .y = 0, .width = 2, .height = 2},
                          {.id = 65535, .x = 0, .y = 0, .width = 3, .height = 3}}})
      .timeline({.timelines = {{3, writers::TimelineCodeWriter(1).place({.id = 7}).end_frame().bytes()}},
                 .shapes = {{.shape_id = 5, .mesh_index = 0, .first_index = 0, .triangle_count = 2}},
                 .object_names = {{3, "door"}}});
  return level;
}
