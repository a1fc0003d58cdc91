// A store over a fresh data and cache directory, with a renderer on the test program's GL context,
// set as the runtime globals' store for the timeline objects.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/asset_store.h"
#include "gfx/gfx.h"
#include "runtime/runtime_globals.h"
#include "tests/gfx/gl_context.h"
#include "tests/gfx/pixel_check.h"
#include "tests/support/temp_dir.h"
#include "writers/level_set.h"
#include "writers/timeline_code.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test::context_error().empty()) << gl_test::context_error();
    gfx = std::make_unique<gfx::Gfx>();
    make_store();
  }
  void TearDown() override {
    store.reset();
    runtime::runtime_globals() = runtime::RuntimeGlobals{};
    if (gfx) gfx->release();
    EXPECT_EQ(gl_test::take_gl_error(), static_cast<unsigned>(GL_NO_ERROR));
  }
  void make_store() {
    store = std::make_unique<game::AssetStore>(*gfx, dir / "data", dir / "cache");
    runtime::runtime_globals().asset_store = store.get();
  }
  void write(const writers::LevelSet& level, const std::string& name) {
    level.write(dir / "data", dir / "cache", name);
  }

  // One frame of the object drawn with the identity matrix, read back.
  std::vector<uint8_t> draw(display::DisplayObject& object) {
    gfx->begin_frame(gl_test::kWindowWidth, gl_test::kWindowHeight);
    object.render(*gfx, object.transformation_matrix(), 1.0f);
    gfx->end_frame();
    return gfx->read_pixels(gl_test::kWindowWidth, gl_test::kWindowHeight);
  }

  TempDir dir;
  std::unique_ptr<gfx::Gfx> gfx;
  std::unique_ptr<game::AssetStore> store;
};

// A square of two triangles from (0, 0) to (size, size) in one colour.
inline writers::MeshDesc square_mesh(float size, float r, float g, float b) {
  writers::MeshDesc mesh;
  mesh.vertices = {
      {0, 0, r, g, b, 1}, {size, 0, r, g, b, 1}, {0, size, r, g, b, 1}, {size, size, r, g, b, 1}};
  mesh.indices = {0, 1, 2, 1, 3, 2};
  return mesh;
}
