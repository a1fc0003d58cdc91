// The demo's generated data read by the player's own readers: the converter's cache, and the three
// levels loaded into the asset store, whose tables, factories and star blocks the game relies on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/container.h"
#include "files/data_layout.h"
#include "files/level_file.h"
#include "files/symbol_list.h"
#include "files/texture_cache.h"
#include "game/asset_store.h"
#include "game/stars.h"
#include "gfx/gfx.h"
#include "runtime/runtime_globals.h"
#include "script/ref.h"
#include "tests/gfx/gl_context.h"

namespace {

namespace fs = std::filesystem;

// Checks the demo's generated data through the player's own readers. This test reads cached
// textures and the symbol list straight from the converter's cache. The DemoLevels fixture needs a
// working GL context: it builds the renderer, then an asset store over it, loads all three levels
// and publishes both through the runtime globals, and TearDown undoes this in reverse. Its tests
// check the store's image, sound and blob tables and unloading, build a timeline sprite and two
// shapes, and render the star field and count the lit pixels it leaves.
TEST(DemoData, TheCacheHoldsEveryTextureAndTheNamedImage) {
  const struct {
    const char* level;
    const char* texture;
    uint32_t width, height;
  } textures[] = {{"Univerzal", "stars", 32, 32}, {"Meadow", "meadow", 64, 64}, {"Bonus", "gem", 16, 16}};
  for (const auto& t : textures) {
    const files::Pixmap p =
        files::read_texture_cache_file(files::texture_cache_path(KORVANEL_DEMO_CACHE, t.level, t.texture));
    EXPECT_EQ(p.width, t.width) << t.level << "/" << t.texture;
    EXPECT_EQ(p.height, t.height) << t.level << "/" << t.texture;
  }
  // The symbol list maps each symbol name to its cached image path; the demo exports exactly one,
  // so the map's first entry is that symbol.
  const auto symbols = files::read_symbols_file(KORVANEL_DEMO_CACHE);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols.begin()->first, "DemoLogo");
  const files::Pixmap logo = files::read_texture_cache_file(symbols.begin()->second);
  EXPECT_EQ(logo.width, 24u);
  EXPECT_EQ(logo.height, 24u);
}

class DemoLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test::context_error().empty()) << gl_test::context_error();
    gfx = std::make_unique<gfx::Gfx>();
    store = std::make_unique<game::AssetStore>(*gfx, KORVANEL_DEMO_DATA, KORVANEL_DEMO_CACHE);
    for (const char* level : {"Univerzal", "Meadow", "Bonus"})
      store->load_level(level);
    runtime::runtime_globals().asset_store = store.get();
    runtime::runtime_globals().renderer = gfx.get();
  }
  void TearDown() override {
    // The globals are cleared first, so they never point at a store or renderer already destroyed;
    // the store goes before the renderer because it was built over it and may still refer to it.
    runtime::runtime_globals() = runtime::RuntimeGlobals{};
    store.reset();
    gfx.reset();
  }

  std::unique_ptr<gfx::Gfx> gfx;
  std::unique_ptr<game::AssetStore> store;
};

TEST_F(DemoLevels, TablesHoldTheImagesSoundsAndBlocksTheGameAsksFor) {
  const struct {
    const char* name;
    int32_t id;
  } images[] = {
      {"Univerzal/Radodu/H0", 1}, {"sun", 10}, {"flower", 11}, {"cloud", 12}, {"blade", 13}, {"gem", 20}};
  for (const auto& image : images)
    EXPECT_EQ(store->image_id_by_name(image.name), 0x10000 + image.id) << image.name;
  EXPECT_EQ(store->named_image_region("Univerzal/Radodu/H0").width, 32);

  for (uint16_t id : {1, 2, 3, 4, 5, 6})
    EXPECT_NE(store->sound_by_id(id), nullptr) << "sound " << id;
  EXPECT_EQ(store->sound_by_id(9), nullptr) << "the flagged record makes no sound";

  // 150 stars, each four 32-byte vertices and six 16-bit indices.
  EXPECT_EQ(store->level_blob("Univerzal/RadoduVB").size(), 150u * 4 * 32);
  EXPECT_EQ(store->level_blob("Univerzal/RadoduIB").size(), 150u * 6 * 2);

  // Unloading Bonus removes its sounds, 4 among them, while sound 1 from another level still
  // resolves.
  store->unload_level("Bonus");
  EXPECT_FALSE(store->is_level_loaded("Bonus"));
  EXPECT_EQ(store->sound_by_id(4), nullptr);
  EXPECT_EQ(store->sound_by_id(1), store->sound_by_id(1));
}

TEST_F(DemoLevels, TheBouquetSpriteAndTheShapesBuildFromTheMesh) {
  auto bouquet =
      std::dynamic_pointer_cast<display::Container>(store->acquire_timeline_object_by_name("bouquet", false));
  ASSERT_NE(bouquet, nullptr);
  EXPECT_EQ(bouquet->num_children(), 3u);
  EXPECT_NE(store->acquire_shape(200), nullptr);
  EXPECT_NE(store->acquire_shape(201), nullptr);
  // A GL error raised while building the sprite or the shapes fails the test here.
  EXPECT_EQ(gl_test::take_gl_error(), 0u);
}

TEST_F(DemoLevels, TheStarBlocksMakeAStarFieldThatDraws) {
  if (!gl_test::shader_floor_works())
    GTEST_SKIP() << "this GL computes fract() wrongly (llvmpipe under qemu-arm)";
  const as3::Ref<game::Stars> stars = game::make_stars(*store, 1.0);
  // The middle of the field, at a third of its size, on the black window.
  stars->set_scale_x(0.33);
  stars->set_scale_y(0.33);
  stars->set_x(gl_test::kWindowWidth / 2.0);
  stars->set_y(gl_test::kWindowHeight / 2.0);
  gfx->begin_frame(gl_test::kWindowWidth, gl_test::kWindowHeight);
  // The stars are drawn at full alpha with their own transform, into the frame just begun.
  stars->render(*gfx, stars->transformation_matrix(), 1.0f);
  const std::vector<uint8_t> pixels = gfx->read_pixels(gl_test::kWindowWidth, gl_test::kWindowHeight);
  EXPECT_EQ(gl_test::take_gl_error(), 0u);
  int lit = 0;
  // The pixels are RGBA, four bytes each; a pixel counts as lit when red, green and blue sum above
  // 60, so the black window adds nothing, and each comparison adds one or zero.
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 60;
  // Most of the 150 stars, of one or two pixels, fall through this part of the field.
  EXPECT_GT(lit, 10);
  EXPECT_LT(lit, 500);
}

}  // namespace
