// The asset store: loading and unloading levels and the tables they fill, the pools of images,
// timeline objects and shapes, the lookups, the errors of each, and what objects taken from a level
// keep of it after the level is unloaded.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound.h"
#include "display/container.h"
#include "display/quad.h"
#include "files/symbol_list.h"
#include "files/texture_cache.h"
#include "game/timeline_movie.h"
#include "game/timeline_object.h"
#include "script/ref.h"
#include "tests/game/store_fixture.h"
#include "tests/support/error_of.h"

using namespace writers;

namespace {

using game::AssetStore;
using game::TimelineSprite;

// "alpha": a 4 x 4 red atlas "atlas" with region 7 (all of it) and region 8 (its lower right
// quarter), image names, the one-frame timeline 3 named "door" placing region 7, shape 5 over its
// one mesh, the sound "boom" (id 2) and a command-17 record (id 9), two strings and a blob.
LevelSet alpha_level() {
  LevelSet level;
  level.texture("atlas", solid_pixmap(4, 4, {255, 0, 0, 255}));
  // The level's only mesh. Shape 5 below refers to it as mesh index 0 with two triangles.
  level.desktop.meshes({square_mesh(16, 0, 0, 1)});
  level.full.name("alpha")
      .sound("boom", 2, {0xFF, 0xFB, 0x90, 0x00})
      .sound("skip", 9, {1, 2, 3}, true)
      .named_blob("alpha", {1, 2, 3})
      .named_blob("Stars", {4, 5})
      .strings({{0, "zero"}, {255, "last"}})
      .image_ids({{"hero", 7}, {"corner", 8}})
      .atlas({.name = "atlas",
              .regions = {{.id = 7, .x = 0, .y = 0, .width = 4, .height = 4},
                          {.id = 8, .x = 2, .y = 2, .width = 2, .height = 2}}})
      .timeline({.timelines = {{3, TimelineCodeWriter(1).place({.id = 7}).end_frame().bytes()}},
                 .shapes = {{.shape_id = 5, .mesh_index = 0, .first_index = 0, .triangle_count = 2}},
                 .object_names = {{3, "door"}}});
  return level;
}

using StoreLevelTest = StoreTest;

TEST_F(StoreLevelTest, LoadFillsTheTablesAndUnloadErasesWhatBelongsToTheLevel) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");

  ASSERT_TRUE(store->is_level_loaded("alpha"));
  EXPECT_EQ(store->strings[0], "zero");
  EXPECT_EQ(store->strings[255], "last");
  // A key with no string reads as empty. Keys run 0 to 255; key 256 fails in the failed-load test.
  EXPECT_EQ(store->strings[1], "");
  ASSERT_TRUE(store->regions.contains(7) && store->regions.contains(8));
  const game::ImageRegion& corner = store->regions.at(8);
  // Regions point into the level's own texture map, so these addresses live exactly as long as the
  // level record.
  EXPECT_EQ(corner.texture, &store->levels.at("alpha")->textures.at("atlas"));
  EXPECT_EQ(corner.texture->width, 4);
  EXPECT_EQ((std::array{corner.x, corner.y, corner.width, corner.height}), (std::array{2, 2, 2, 2}));
  EXPECT_EQ(store->image_ids.at("hero"), 7);
  ASSERT_TRUE(store->timelines.contains(3));
  EXPECT_EQ(store->timelines.at(3).code.size(), 9u);
  EXPECT_EQ(store->shapes.at(5).level, "alpha");
  EXPECT_EQ(store->shapes.at(5).ref.triangle_count, 2u);
  EXPECT_EQ(store->object_names.at(3), "door");
  EXPECT_EQ(store->object_ids.at("door"), 3);
  ASSERT_TRUE(store->sounds.contains(2));
  // Sound names get the level name and a slash in front, and sound_ids is keyed by that same
  // prefixed name.
  EXPECT_EQ(store->sounds.at(2)->name, "alpha/boom");
  EXPECT_FALSE(store->sounds.contains(9)) << "a command-17 record is no sound";
  EXPECT_EQ(store->sound_ids, (std::map<std::string, uint16_t>{{"alpha/boom", 2}}));
  EXPECT_EQ(store->levels.at("alpha")->meshes.size(), 1u);

  // Pool entries for image 7 and shape 5 are made first, so the unload can be seen dropping them.
  store->acquire_image(7, true);
  store->acquire_shape(5);
  store->unload_level("alpha");

  EXPECT_FALSE(store->is_level_loaded("alpha"));
  EXPECT_TRUE(store->regions.empty());
  EXPECT_TRUE(store->timelines.empty());
  EXPECT_TRUE(store->shapes.empty());
  EXPECT_TRUE(store->sounds.empty());
  EXPECT_TRUE(store->sound_ids.empty());
  EXPECT_FALSE(store->image_pool.contains(7));
  EXPECT_FALSE(store->shape_pool.contains(5));
  // Names and strings belong to no level.
  EXPECT_EQ(store->strings[255], "last");
  EXPECT_EQ(store->image_ids.at("hero"), 7);
  EXPECT_EQ(store->object_ids.at("door"), 3);
  EXPECT_EQ(store->object_names.at(3), "door");
}

TEST_F(StoreLevelTest, LoadingALoadedLevelReadsNothingAndUnloadingAnUnknownOneDoesNothing) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  // With the data gone, a second load that read any file would fail, so "no error" shows it read
  // nothing.
  std::filesystem::remove_all(dir / "data");
  EXPECT_EQ(error_of([&] { store->load_level("alpha"); }), "no error");
  // Unloading a level that was never loaded does nothing and leaves alpha loaded.
  store->unload_level("beta");
  EXPECT_TRUE(store->is_level_loaded("alpha"));
  // After an unload the files are read afresh.
  store->unload_level("alpha");
  EXPECT_NE(error_of([&] { store->load_level("alpha"); }), "no error");
}

TEST_F(StoreLevelTest, ALaterLevelReplacesAnIdAndUnloadingEitherErasesIt) {
  write(alpha_level(), "alpha");
  LevelSet beta;
  beta.texture("blue", solid_pixmap(2, 2, {0, 0, 255, 255}));
  // beta sets region 7 on its own texture and string key 0, both already set by alpha.
  beta.full.strings({{0, "beta"}}).atlas({.name = "blue", .regions = {{.id = 7, .width = 2, .height = 2}}});
  write(beta, "beta");
  store->load_level("alpha");
  store->load_level("beta");
  EXPECT_EQ(store->regions.at(7).texture, &store->levels.at("beta")->textures.at("blue"));
  // There is only one string table, and the later load overwrote key 0.
  EXPECT_EQ(store->strings[0], "beta");

  store->unload_level("alpha");
  EXPECT_FALSE(store->regions.contains(7)) << "erased by id, though beta set it last";
  // Unloading does not restore strings, so key 0 keeps beta's value.
  EXPECT_EQ(store->strings[0], "beta");
  // The id now gives the fallback quad though beta is loaded.
  EXPECT_EQ(std::dynamic_pointer_cast<display::Image>(store->acquire_image(7, true)), nullptr);
}

// Every error of a load leaves the store as it was, whatever the load made before it failed.
TEST_F(StoreLevelTest, AFailedLoadLeavesTheStoreAsItWas) {
  struct Case {
    const char* what;
    std::function<void(LevelSet&)> spoil;
    std::string error;  // the message, or its start when it ends with "*"
  };
  const std::string data = (dir / "data").string();
  const std::string cache = (dir / "cache").string();
  // Each spoil breaks gamma at a different stage: the string table, the atlas texture lookup, the
  // texture cache file, the full or desktop parse, or building a mesh whose indices run past its
  // single vertex.
  const std::vector<Case> cases = {
      {"string key 256",
       [](LevelSet& l) {
         // The expected message is std::array::at's, so key 256 falls past a 256-slot string
         // table.
         l.full.strings({{4, "four"}, {256, "past"}});
       },
       "array::at: __n (which is 256) >= _Nm (which is 256)"},
      {"atlas without texture", [](LevelSet& l) { l.full.atlas({.name = "nope", .regions = {{.id = 21}}}); },
       "gamma: atlas nope has no texture"},
      {"missing texture-cache file", [](LevelSet& l) { l.texture_without_cache("lost"); },
       "cannot open " + cache + "/gamma/lost.tex"},
      {"malformed full file", [](LevelSet& l) { l.full.raw({77}); }, data + "/gamma.lvl*"},
      {"malformed desktop file", [](LevelSet& l) { l.desktop.raw({77}); }, data + "/desktop/gamma.lvl*"},
      {"bad mesh",
       [](LevelSet& l) {
         l.desktop.meshes({{.vertices = {{}}, .indices = {0, 1, 2}}});
       },
       "*"},
  };
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // gamma: a first atlas whose region 20 (and the replaced region 7) would point at its texture.
    LevelSet gamma;
    // gamma's own records, valid on their own: each spoil is applied on top of them.
    gamma.texture("green", solid_pixmap(2, 2, {0, 255, 0, 255}));
    gamma.desktop.meshes({square_mesh(4, 1, 1, 1)});
    gamma.full.strings({{0, "gamma"}})
        .image_ids({{"gamma-image", 20}})
        .atlas({.name = "green", .regions = {{.id = 20, .width = 2, .height = 2}, {.id = 7}}})
        .sound("gamma-sound", 30, {1});
    c.spoil(gamma);
    write(gamma, "gamma");

    // probe takes the next free texture name, so the first texture the load makes would be probe +
    // 1.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    const std::string error = error_of([&] { store->load_level("gamma"); });
    // A trailing * marks a prefix match, because the parsers add details after the path.
    if (c.error.ends_with("*")) {
      EXPECT_TRUE(error.starts_with(c.error.substr(0, c.error.size() - 1))) << error;
      EXPECT_NE(error, "no error");
    } else {
      EXPECT_EQ(error, c.error);
    }
    // Each table gamma would have touched still shows alpha's state: string 0, region 7 and its
    // texture, and no region 20, image name or sound 30.
    EXPECT_FALSE(store->is_level_loaded("gamma"));
    EXPECT_EQ(store->strings[0], "zero");
    EXPECT_FALSE(store->regions.contains(20));
    EXPECT_EQ(store->regions.at(7).texture, &store->levels.at("alpha")->textures.at("atlas"));
    EXPECT_FALSE(store->image_ids.contains("gamma-image"));
    EXPECT_FALSE(store->sounds.contains(30));
    // The textures the load made are gone again (GL hands out names in increasing order).
    EXPECT_EQ(glIsTexture(probe + 1), GL_FALSE);
    glDeleteTextures(1, &probe);
    // Clears gamma's cache so that the next case writes its own files into it.
    std::filesystem::remove_all(dir / "cache" / "gamma");
  }
}

TEST_F(StoreLevelTest, LevelNamesMustBePlainFileNames) {
  // A level "x" beside the data directory would be reached by "../x" were the name not checked. The
  // level set refuses to write through such a name too, so its files go where "../x" leads.
  const LevelSet beside = alpha_level();
  // The full file goes beside data and a desktop file goes into data. data/../x.lvl and
  // data/desktop/../x.lvl therefore both exist, and only the name check stands in the way.
  beside.full.write(dir / "x.lvl");
  // A copy, because beside is const and end() changes the writer.
  DesktopLevelFileWriter desktop = beside.desktop;
  desktop.end().write(dir / "data" / "x.lvl");
  // The empty name, dot names, a slash, a backslash and an embedded NUL all get the same message
  // prefix.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                                  std::string("a\\b"), std::string("a\0b", 3)}) {
    EXPECT_EQ(error_of([&] { store->load_level(name); }).substr(0, 15), "bad level name ") << name;
  }
  EXPECT_EQ(error_of([&] { store->load_level("../x"); }), "bad level name \"../x\": not a plain file name");
  EXPECT_EQ(error_of([&] { store->load_level(std::string("a\0b", 3)); }),
            "bad level name \"a\\x00b\": not a plain file name");
  // Main is refused because that entry in the cache directory holds the symbol list and its
  // images.
  EXPECT_EQ(error_of([&] { store->load_level("Main"); }),
            "bad level name \"Main\": the movie's own entry in the cache directory");
  // None of the refused names added an entry to levels.
  EXPECT_TRUE(store->levels.empty());
}

TEST_F(StoreLevelTest, ARepeatedTextureNameKeepsTheLaterTextureAndDeletesTheEarlier) {
  LevelSet level;
  level.texture("atlas", solid_pixmap(1, 1, {255, 0, 0, 255}));
  // Both texture records name atlas, so the single cache file atlas.tex is read for each of them.
  level.desktop.texture("atlas", {1});  // the same name again: the one cache file is read twice
  write(level, "twice");
  GLuint probe = 0;
  glGenTextures(1, &probe);
  store->load_level("twice");
  EXPECT_EQ(store->levels.at("twice")->textures.size(), 1u);
  // The first texture got probe + 1 and the second probe + 2. Only the second is kept, and the
  // first is deleted.
  EXPECT_EQ(store->levels.at("twice")->textures.at("atlas").id, probe + 2);
  EXPECT_EQ(glIsTexture(probe + 1), GL_FALSE);
  glDeleteTextures(1, &probe);
}

TEST_F(StoreLevelTest, DestroyingTheStoreDeletesEveryLevelsGlObjects) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  const GLuint texture = store->levels.at("alpha")->textures.at("atlas").id;
  const GLuint buffer = store->levels.at("alpha")->meshes.at(0).vertex_buffer;
  ASSERT_EQ(glIsTexture(texture), GL_TRUE);
  // Destroying the store with alpha still loaded must delete its texture and its vertex buffer.
  store.reset();
  EXPECT_EQ(glIsTexture(texture), GL_FALSE);
  EXPECT_EQ(glIsBuffer(buffer), GL_FALSE);
}

// ---- Pools ----

using StorePoolTest = StoreTest;

TEST_F(StorePoolTest, ImagesAreReusedWhileFreeLastMadeFirst) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  auto parent = as3::make_ref<display::Sprite>();

  // A new image takes the touchable flag passed here.
  auto first = store->acquire_image(7, false);
  EXPECT_FALSE(first->touchable);
  ASSERT_NE(std::dynamic_pointer_cast<display::Image>(first), nullptr);
  EXPECT_EQ(store->acquire_image(7, true), first) << "free: handed out again";
  EXPECT_FALSE(first->touchable) << "a reused image keeps its touchable flag";

  // A parented image is in use, so the next acquire has to make a second one.
  parent->add_child_at(first, 0);
  auto second = store->acquire_image(7, true);
  EXPECT_NE(second, first);
  EXPECT_EQ(store->image_pool.at(7).size(), 2u);

  parent->remove_child_at(0, false);
  // Set so the test can show that a reused image gets its cursor reset to null.
  second->cursor = as3::Value::number(3);
  EXPECT_EQ(store->acquire_image(7, true), second) << "both free: the one made last";
  EXPECT_TRUE(second->cursor.is_null());
  EXPECT_EQ(store->image_pool.at(7).size(), 2u);
}

TEST_F(StorePoolTest, AnUnknownRegionGivesAPooledGreenQuad) {
  // Region 99 was never loaded. A 10 by 10 green quad stands in for it, is not an Image, and is
  // pooled under id 99 like an image.
  auto quad = std::dynamic_pointer_cast<display::Quad>(store->acquire_image(99, false));
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<display::Image>(quad), nullptr);
  EXPECT_EQ(quad->width, 10.0);
  EXPECT_EQ(quad->height, 10.0);
  EXPECT_EQ(quad->color(), 0x00ff00u);
  EXPECT_TRUE(quad->touchable) << "the fallback keeps the quad's default";
  EXPECT_EQ(store->acquire_image(99, true), quad);
}

TEST_F(StorePoolTest, ShapesAreReusedFirstMadeFirst) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  auto parent = as3::make_ref<display::Sprite>();
  auto first = store->acquire_shape(5);
  parent->add_child_at(first, 0);
  auto second = store->acquire_shape(5);
  ASSERT_NE(second, first);
  parent->remove_child_at(0, false);
  // The x set here survives reuse: a pooled shape comes back without any reset.
  first->set_x(12);
  EXPECT_EQ(store->acquire_shape(5), first) << "both free: the one made first, unchanged";
  EXPECT_EQ(first->x(), 12);
  auto shape = std::dynamic_pointer_cast<game::TimelineShape>(first);
  ASSERT_NE(shape, nullptr);
  // The shape points at the level's mesh record and takes its triangle count from shape record 5.
  EXPECT_EQ(shape->mesh, &store->levels.at("alpha")->meshes.at(0));
  EXPECT_EQ(shape->triangle_count, 2u);
}

TEST_F(StorePoolTest, TimelineObjectsAreRestartedWhenReused) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  // Timeline 3 builds a TimelineSprite named after its object name, with one child for its one
  // placement.
  auto door = std::dynamic_pointer_cast<TimelineSprite>(store->acquire_timeline_object(3, false));
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->name, "door");
  EXPECT_EQ(door->num_id, 3);
  EXPECT_FALSE(door->touchable);
  EXPECT_EQ(door->num_children(), 1u);
  // The by-name acquire goes through object_ids to id 3 and finds the same pooled, free sprite.
  EXPECT_EQ(store->acquire_timeline_object_by_name("door", true), door);
  EXPECT_TRUE(door->touchable) << "a reused timeline object takes the new flag";
  EXPECT_EQ(door->name, "") << "its init restored the display state";
  EXPECT_EQ(door->num_children(), 2u) << "the build adds after the children present";
  // dispose empties the sprite, so the next build starts from no children and ends with one.
  door->dispose();
  EXPECT_EQ(store->acquire_timeline_object(3, true), door);
  EXPECT_EQ(door->num_children(), 1u);
  EXPECT_EQ(store->timeline_pool.at(3).size(), 1u);
}

TEST_F(StorePoolTest, FactoryErrors) {
  LevelSet level = alpha_level();
  // Timeline 40's code is one byte and 41's is empty, both too short to read. Shape 6 names mesh
  // index 3 in a level with one mesh.
  level.full.timeline({.timelines = {{40, {1}}, {41, {}}},
                       .shapes = {{.shape_id = 6, .mesh_index = 3, .first_index = 0, .triangle_count = 1}}});
  write(level, "alpha");
  store->load_level("alpha");
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object(77, true); }), "unknown timeline object 77");
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object(40, true); }), "read past end at 0");
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object(41, true); }), "read past end at 0");
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object_by_name("window", true); }),
            "unknown timeline object window");
  EXPECT_EQ(error_of([&] { store->acquire_shape(77); }), "unknown shape 77");
  // The message is std::vector::at's, raised while the shape's mesh is looked up.
  EXPECT_EQ(error_of([&] { store->acquire_shape(6); }),
            "vector::_M_range_check: __n (which is 3) >= this->size() (which is 1)");
  // A failing factory pools nothing.
  EXPECT_TRUE(store->timeline_pool.at(40).empty());
  // The pool entries exist for both ids, which is why at does not throw here, but both are empty.
  EXPECT_TRUE(store->shape_pool.at(6).empty());
}

// ---- Lookups ----

using StoreLookupTest = StoreTest;

TEST_F(StoreLookupTest, ImageIdsSoundsRegionsAndBlobs) {
  LevelSet level = alpha_level();
  level.full.image_ids({{"origin", 0}});
  write(level, "alpha");
  store->load_level("alpha");

  // Ids by name are the region id plus 0x10000, so hero (7) gives 65543 and origin (0) gives
  // 65536, while 0 itself stays free to mean an unknown name.
  EXPECT_EQ(store->image_id_by_name("hero"), 0x10000 + 7);
  EXPECT_EQ(store->image_id_by_name("origin"), 0x10000);
  EXPECT_EQ(store->image_id_by_name("nobody"), 0);

  EXPECT_EQ(store->sound_by_id(2), store->sounds.at(2));
  // Id 9 is the flagged record, which the store keeps no sound for.
  EXPECT_EQ(store->sound_by_id(9), nullptr);

  const game::ImageRegion corner = store->named_image_region("corner");
  EXPECT_EQ(corner.texture, store->regions.at(8).texture);
  EXPECT_EQ(corner.level, store->levels.at("alpha"));
  EXPECT_EQ(error_of([&] { store->named_image_region("nobody"); }), "unknown named image nobody");

  // Blobs are keyed level/name; the bare name alpha finds the blob that alpha_level named alpha.
  auto blob = store->level_blob("alpha/Stars");
  EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.end()), (std::vector<uint8_t>{4, 5}));
  blob = store->level_blob("alpha");
  EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.end()), (std::vector<uint8_t>{1, 2, 3}));
  // A missing blob and a level that was never loaded both surface as std::map::at's error.
  EXPECT_EQ(error_of([&] { store->level_blob("alpha/Moon"); }), "map::at");
  EXPECT_EQ(error_of([&] { store->level_blob("beta/Stars"); }), "map::at");

  store->unload_level("alpha");
  EXPECT_EQ(store->image_id_by_name("hero"), 0x10000 + 7) << "image names outlive their level";
  // The name still maps to an id after the unload, but the region lookup now throws from
  // unordered_map::at.
  EXPECT_EQ(error_of([&] { store->named_image_region("hero"); }), "unordered_map::at");
  EXPECT_EQ(store->sound_by_id(2), nullptr);
}

TEST_F(StoreLookupTest, SymbolImagesAreReadOnce) {
  files::write_texture_cache_file(dir / "cache" / "Main" / "5.tex", solid_pixmap(1, 2, {1, 2, 3, 4}));
  files::write_symbols_file(dir / "cache", {{"Logo", 5}});
  // Makes the store again so that it sees the symbol list and texture written here.
  make_store();
  auto logo = store->symbol_pixmap("Logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->height, 2u);
  // With the file gone, the second call can only return the pixmap kept from the first.
  std::filesystem::remove(dir / "cache" / "Main" / "5.tex");
  EXPECT_EQ(store->symbol_pixmap("Logo"), logo);
  EXPECT_EQ(store->symbol_pixmap("Other"), nullptr);
}

// ---- Lifetime: objects hold their level ----

using StoreLifetimeTest = StoreTest;

TEST_F(StoreLifetimeTest, ObjectsDrawTheirLevelAfterItIsUnloaded) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  auto root = as3::make_ref<display::Sprite>();
  auto image = store->acquire_image(7, true);
  image->set_scale_x(8);
  image->set_scale_y(8);  // 32 x 32 pixels of red
  root->add_child_at(image, 0);
  auto shape = store->acquire_shape(5);  // 16 x 16 of blue at (40, 40)
  shape->set_x(40);
  shape->set_y(40);
  root->add_child_at(shape, 1);
  const GLuint texture = store->levels.at("alpha")->textures.at("atlas").id;

  // The unload drops the store's hold on alpha; the image and the shape keep its record and GL
  // objects alive.
  store->unload_level("alpha");
  // A level loaded now gets GL names of its own, not the ones the old level still holds.
  LevelSet beta;
  beta.texture("blue", solid_pixmap(2, 2, {0, 0, 255, 255}));
  write(beta, "beta");
  store->load_level("beta");
  EXPECT_NE(store->levels.at("beta")->textures.at("blue").id, texture);

  // Pixel (16, 16) lies inside the scaled image and (48, 48) inside the shape placed at (40, 40).
  const auto frame = draw(*root);
  EXPECT_TRUE(pixel_near(frame, 16, 16, {255, 0, 0}));
  EXPECT_TRUE(pixel_near(frame, 48, 48, {0, 0, 255}));
  EXPECT_EQ(glIsTexture(texture), GL_TRUE);

  // root holds the image and the shape as children, so all three references must go before the
  // level's GL objects are deleted.
  root.reset();
  image.reset();
  shape.reset();
  EXPECT_EQ(glIsTexture(texture), GL_FALSE) << "the last holder took the level's GL objects with it";
}

TEST_F(StoreLifetimeTest, ASpriteOfAnUnloadedLevelStillBuildsFromItsBytes) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  auto door = std::static_pointer_cast<TimelineSprite>(store->acquire_timeline_object(3, true));
  store->unload_level("alpha");
  door->dispose();
  door->init();
  EXPECT_EQ(door->num_children(), 1u) << "region 7 is gone: the green fallback";
}

TEST_F(StoreLifetimeTest, TheStoreReleasesTheGlObjectsOfLevelsStillHeldWhenItGoes) {
  write(alpha_level(), "alpha");
  store->load_level("alpha");
  auto image = store->acquire_image(7, true);
  const GLuint texture = store->levels.at("alpha")->textures.at("atlas").id;
  store->unload_level("alpha");
  // Destroying the store deletes the GL objects even of a level the image still holds; the image
  // keeps only the level record.
  store.reset();
  EXPECT_EQ(glIsTexture(texture), GL_FALSE);
  draw(*image);  // draws nothing useful, but touches no freed record
  image.reset();
}

// ---- Limits on nested timelines ----

using StoreNestingTest = StoreTest;

TEST_F(StoreNestingTest, SelfPlacingTimelinesAreRefusedAndPlacingLoopsStopAtTheNestingLimit) {
  LevelSet level;
  // Code for a one-frame timeline that places the timeline with the given id.
  auto places = [](uint16_t id) {
    return TimelineCodeWriter(1).place({.id = id, .kind = Placed::timeline}).end_frame().bytes();
  };
  // 1 places itself directly, while 2 and 3 place each other, a loop that is stopped only by the
  // depth limit.
  level.full.timeline({.timelines = {{1, places(1)}, {2, places(3)}, {3, places(2)}}});
  write(level, "loops");
  store->load_level("loops");
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object(1, true); }),
            "timeline object 1 is placed inside itself");
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object(2, true); }),
            "timeline object 2 nests timeline objects more than 32 deep (at timeline object 2)");
  // The refused object is not pooled.
  EXPECT_TRUE(store->timeline_pool.at(1).empty());
}

TEST_F(StoreNestingTest, AMovieThatPlacesItselfInALaterFrameFailsThereInsteadOfDoublingEveryPass) {
  // The whole level file: timeline 1 of two frames, the second placing timeline 1.
  LevelSet level;
  level.full.timeline({.timelines = {{1, TimelineCodeWriter(2)
                                             .end_frame()
                                             .place({.id = 1, .kind = Placed::timeline})
                                             .end_frame()
                                             .end()
                                             .bytes()}}});
  // The byte count pins down the layout of the whole level file.
  ASSERT_EQ(level.full.bytes().size(), 35u);
  write(level, "twice");
  store->load_level("twice");
  auto movie = std::static_pointer_cast<game::TimelineMovie>(store->acquire_timeline_object(1, true));
  // Frame one places nothing, so the self-placement is only found when advancing builds the second
  // frame.
  EXPECT_EQ(error_of([&] { movie->advance_time(0.05); }), "timeline object 1 is placed inside itself");
  EXPECT_EQ(movie->num_children(), 0u);
  // The movie stays pooled and empty after the failed frame.
  EXPECT_EQ(store->timeline_pool.at(1).size(), 1u);
}

TEST_F(StoreNestingTest, AnObjectInItsInitIsNotFree) {
  LevelSet level;
  level.full.timeline({.timelines = {{4, TimelineCodeWriter(1).end_frame().bytes()}}});
  write(level, "once");
  store->load_level("once");
  auto four = std::static_pointer_cast<TimelineSprite>(store->acquire_timeline_object(4, true));
  // Its next build places timeline 4: the pooled object is the one being built, so a new one comes.
  const Bytes places_itself =
      TimelineCodeWriter(1).place({.id = 4, .kind = Placed::timeline}).end_frame().bytes();
  // Points the sprite at code placing timeline 4 for its next build. places_itself must outlive
  // that build.
  four->code = files::ByteSpan(places_itself.data(), places_itself.size());
  // The pooled 4 is free, so it is reused. While it is being built it is not free, so its child 4
  // is a new object.
  EXPECT_EQ(store->acquire_timeline_object(4, true), four);
  ASSERT_EQ(four->num_children(), 1u);
  EXPECT_NE(four->children()[0], four);
  EXPECT_EQ(store->timeline_pool.at(4).size(), 2u);
}

TEST_F(StoreNestingTest, AFanOutBombStopsAtTheObjectLimit) {
  // 1000 copies of a timeline of 1000 images: a million objects from one acquire.
  TimelineCodeWriter outer(1), inner(1);
  // Each outer placement brings the whole inner timeline. The level has no atlas, so each of the
  // inner ids becomes a fallback quad.
  for (uint16_t i = 0; i < 1000; ++i) {
    outer.place({.id = 2, .depth = 0, .kind = Placed::timeline});
    inner.place({.id = i, .depth = 0});
  }
  LevelSet level;
  level.full.timeline({.timelines = {{1, outer.end_frame().bytes()}, {2, inner.end_frame().bytes()}}});
  write(level, "bomb");
  store->load_level("bomb");
  // 1 + 99 x 1001 objects, then the 100th copy and its first 900 images.
  EXPECT_EQ(error_of([&] { store->acquire_timeline_object(1, true); }),
            "timeline object 1 makes more than 100000 new objects (at object 899)");
  // The next top-level acquire starts with a full budget.
  EXPECT_EQ(store->acquire_timeline_object(2, true)->num_id, 2);
}

TEST_F(StoreNestingTest, ThePoolsOfAllLevelsHoldABoundedNumberOfObjects) {
  // Each copy of sprite 1 is 1001 new objects (itself and 1000 fallback quads), all kept in use.
  TimelineCodeWriter sprite(1);
  for (uint16_t i = 0; i < 1000; ++i)
    sprite.place({.id = i, .depth = 0});
  LevelSet level;
  level.full.timeline({.timelines = {{1, sprite.end_frame().bytes()}}});
  write(level, "many");
  store->load_level("many");
  auto holder = as3::make_ref<display::Sprite>();
  // All 199 copies stay children of holder, so none is free for reuse.
  for (int copy = 0; copy < 199; ++copy)
    holder->add_child_at(store->acquire_timeline_object(1, true), 0);
  // 199 x 1001 pooled, then the 200th copy's first 801 quads reach 200000.
  EXPECT_EQ(error_of([&] { holder->add_child_at(store->acquire_timeline_object(1, true), 0); }),
            "the levels' objects exceed the limit of 200000 (at object 801)");
  // Once the total is at the limit, even a single new image for an unseen id is refused.
  EXPECT_EQ(error_of([&] { store->acquire_image(5000, true); }),
            "the levels' objects exceed the limit of 200000 (at object 5000)");
  // Pooled objects are reused without counting, and unloading gives back the room of the level's
  // pools (here the 199 sprites; the quads stay pooled under their ids).
  holder->remove_child_at(0, true);
  // The copy just removed is reused without counting and still has its 1000 children.
  EXPECT_EQ(std::static_pointer_cast<TimelineSprite>(store->acquire_timeline_object(1, true))->num_children(),
            1000u);
  store->unload_level("many");
  // The unload gave back the room of the 199 sprites, so a new image fits again.
  EXPECT_NO_THROW(store->acquire_image(5000, true));
}

}  // namespace
