// Timeline objects, sprites and shapes: the tint and how it reaches quads and nested timelines,
// the static build of a one-frame timeline with its place ops and errors, shape bounds, and what
// images, tinted sprites and shapes look like on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "display/container.h"
#include "display/quad.h"
#include "game/timeline_object.h"
#include "script/ref.h"
#include "tests/game/store_fixture.h"
#include "tests/support/abc_assembler.h"
#include "tests/support/error_of.h"
#include "tests/support/script_fixture.h"

using namespace writers;

namespace {

using game::TimelineObject;
using game::TimelineSprite;

// ---- Tints (no store needed) ----

TEST(TimelineTint, TintColourTruncatesSaturatesAndSpills) {
  // The NaN case goes through the same truncation as the others and is expected to come out as a
  // zero channel.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case gives three channel multipliers and the packed 0xRRGGBB that tint_color is expected
  // to return; each channel is taken as value * 255, truncated.
  struct Case {
    double r, g, b;
    uint32_t color;
  } cases[] = {
      {0.5, 1, 1, 0x7fffff},      // 127.5 cut to 127
      {1, 1, 1, 0xffffff},        // white
      {0, 0, 0, 0x000000},        //
      {nan, 1, 0, 0x00ff00},      // NaN is 0
      {0, 0, 2, 0x0001fe},        // 510 spills into green
      {0, 2, 0, 0x01fe00},        //
      {1e300, 0, 0, 0xffff0000},  // saturated at 0x7fffffff, shifted as unsigned
      {0, 0, -1, 0xffffff01},     // -255 as it comes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::tint_color(c.r, c.g, c.b), c.color) << c.r << " " << c.g << " " << c.b;
  }
}

// The parent holds a quad at index 0, a timeline child at 1 (which holds its own quad) and a shape
// at 2, so each test can see how a tint reaches each kind of child.
struct Tree {
  as3::Ref<TimelineObject> parent = as3::make_ref<TimelineObject>();
  as3::Ref<TimelineObject> child = as3::make_ref<TimelineObject>();
  as3::Ref<display::Quad> image = display::make_quad(1, 1, 0xffffff);
  as3::Ref<display::Quad> grandchild_image = display::make_quad(1, 1, 0xffffff);
  as3::Ref<game::TimelineShape> shape = game::make_timeline_shape(nullptr, nullptr, 0, 0);
  Tree() {
    parent->add_child_at(image, 0);
    parent->add_child_at(child, 1);
    parent->add_child_at(shape, 2);
    child->add_child_at(grandchild_image, 0);
  }
};

// A tint of (0.5, 1, 1) becomes 0x7fffff on every quad, nested ones included, and the timeline
// child gets the same values and its flag set.
TEST(TimelineTint, SetColorTransformPassesTheTintDown) {
  Tree t;
  t.parent->set_color_transform(0.5, 1, 1, 7);
  EXPECT_TRUE(t.parent->hasTint);
  EXPECT_EQ(t.image->color(), 0x7fffffu);
  EXPECT_EQ(t.grandchild_image->color(), 0x7fffffu);
  EXPECT_TRUE(t.child->hasTint);
  EXPECT_EQ(t.child->tintR, 0.5);
  EXPECT_EQ(t.child->tintRealR, 0.5);
  EXPECT_EQ(t.shape->color_transform.multiplier[0], 1.0f) << "shapes are left alone";
}

// The child's own tint is set and then its flag is cleared, so only update_tint can show on it.
TEST(TimelineTint, UpdateTintMultipliesDownTheTree) {
  Tree t;
  t.child->set_color_transform(0.5, 1, 1, 0);
  t.child->hasTint = false;
  t.parent->update_tint(0.5, 1, 1);
  EXPECT_EQ(t.parent->tintRealR, 0.5);
  EXPECT_EQ(t.parent->tintR, 1.0) << "the set tint stays";
  // The child's real tint is its own 0.5 times the parent's 0.5, which is 0.25; its quad then gets
  // 0.25 * 255 = 63.75, cut to 0x3f.
  EXPECT_EQ(t.child->tintRealR, 0.25);
  EXPECT_FALSE(t.parent->hasTint);
  EXPECT_FALSE(t.child->hasTint);
  EXPECT_EQ(t.image->color(), 0x7fffffu);
  EXPECT_EQ(t.grandchild_image->color(), 0x3fffffu);  // 63.75
}

// In the first half the real tint is changed by hand with no flag set, so remove_tint only resets
// the value and leaves the quad's colour alone.
TEST(TimelineTint, RemoveTintTouchesChildrenOnlyWhenATintWasSet) {
  Tree t;
  t.image->set_color(0x123456);
  t.parent->tintRealG = 0.5;
  t.parent->remove_tint();
  EXPECT_EQ(t.parent->tintRealG, 1.0);
  EXPECT_EQ(t.image->color(), 0x123456u);
  EXPECT_FALSE(t.child->hasTint);

  // Once a tint has been set, remove_tint whitens every quad in the tree but leaves the child
  // timeline flagged with tint 1.
  t.parent->set_color_transform(0, 0, 0, 1);
  t.parent->remove_tint();
  EXPECT_FALSE(t.parent->hasTint);
  EXPECT_EQ(t.image->color(), 0xffffffu);
  EXPECT_EQ(t.grandchild_image->color(), 0xffffffu);
  EXPECT_TRUE(t.child->hasTint) << "a timeline child keeps tint 1 with its flag set";
  EXPECT_EQ(t.child->tintRealB, 1.0);
}

// has_color_transform is set by hand so that dispose can be seen clearing it along with the name,
// the tint and the children.
TEST(TimelineTint, DisposeResetsNameTintAndChildren) {
  Tree t;
  t.parent->name = "door";
  t.parent->has_color_transform = true;
  t.parent->set_color_transform(0.5, 0.5, 0.5, 1);
  t.parent->dispose();
  EXPECT_EQ(t.parent->name, "");
  EXPECT_FALSE(t.parent->has_color_transform);
  EXPECT_FALSE(t.parent->hasTint);
  EXPECT_EQ(t.parent->tintRealR, 1.0);
  EXPECT_EQ(t.parent->num_children(), 0u);
}

// The square is always -100..100 on both axes, whatever the target space (the shape itself, its
// parent, or null) and despite the x of 500 and the scale of 3.
TEST(TimelineShapeBounds, AlwaysTheSameSquare) {
  auto shape = game::make_timeline_shape(nullptr, nullptr, 0, 0);
  auto holder = as3::make_ref<display::Sprite>();
  holder->add_child_at(shape, 0);
  shape->set_x(500);
  shape->set_scale_x(3);
  const std::array<display::DisplayObject*, 3> targets = {shape.get(), holder.get(), nullptr};
  for (display::DisplayObject* target : targets) {
    const gfx::Rect r = shape->get_bounds(target);
    EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}), (std::array{-100.0, -100.0, 200.0, 200.0}));
  }
  // The local point (99, -99) lies inside the square; (101, 0) lies just past its right edge at
  // 100.
  EXPECT_EQ(shape->hit_test(false, 99, -99), shape.get());
  EXPECT_EQ(shape->hit_test(false, 101, 0), nullptr);
}

// ---- The static build ----

Bytes first_bytes(const Bytes& bytes, size_t n) {
  // Copies the first n bytes; n must not exceed the size, or the iterator runs past the end.
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Each test writes and loads level "static" once the base fixture has made the store.
class StaticBuildTest : public StoreTest {
 protected:
  // Level "static": a 4 x 4 atlas (region 7), shape 5, the strings 1 "lamp", and timeline 3 with
  // the code given.
  void load(const Bytes& code) {
    LevelSet level;
    // The white 4 x 4 texture is the atlas, and region 7 covers the whole of it.
    level.texture("atlas", solid_pixmap(4, 4, {255, 255, 255, 255}));
    // Shape 5 draws this green 16 x 16 square, two triangles.
    level.desktop.meshes({square_mesh(16, 0, 1, 0)});
    level.full.strings({{1, "lamp"}})
        .atlas({.name = "atlas", .regions = {{.id = 7, .width = 4, .height = 4}}})
        .timeline({.timelines = {{3, code}, {4, TimelineCodeWriter(1).end_frame().bytes()}},
                   .shapes = {{.shape_id = 5, .triangle_count = 2}}});
    write(level, "static");
    store->load_level("static");
  }
  as3::Ref<TimelineSprite> build() {
    // Gives null when the object acquired for id 3 is not a TimelineSprite.
    return std::dynamic_pointer_cast<TimelineSprite>(store->acquire_timeline_object(3, true));
  }
};

TEST_F(StaticBuildTest, PlacesAnImageAtItsTranslation) {
  load(TimelineCodeWriter(1).place({.id = 7, .depth = 0, .translate = {{10, 20}}}).end_frame().bytes());
  auto sprite = build();
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->num_children(), 1u);
  const auto& image = sprite->children()[0];
  EXPECT_NE(std::dynamic_pointer_cast<display::Image>(image), nullptr);
  EXPECT_EQ(image->x(), 10);
  EXPECT_EQ(image->y(), 20);
  EXPECT_EQ(image->alpha(), 1);
  // num_id is the region id from the place op.
  EXPECT_EQ(image->num_id, 7);
  EXPECT_FALSE(image->touchable) << "placed with the sprite's flag during the build";
}

TEST_F(StaticBuildTest, PlaceFieldsAndOps) {
  TimelineCodeWriter code(1);
  // An alpha byte of 51 is 51 / 255 = 0.2.
  code.place({.id = 7, .depth = 0, .scale = {{2, 3}}, .skew = {{0, 0}}, .alpha = 51})  // alpha 0.2
      .place({.id = 5, .depth = 0, .kind = Placed::shape, .color = {{0.5f, 1, 1, 1, 0, 0, 0, 0}}})
      .place({.id = 4,
              .depth = 5,
              .kind = Placed::timeline,
              .translate = {{1, 2}},
              .color = {{1, 1, 1, 0.25f, 0, 0, 0, 0}},
              .flags = 0x49 | 0x80})  // 0x40 and 0x80: no alpha byte
      .place_named(1, {.id = 7, .depth = 1})
      .place_replacing({.id = 7, .depth = 0, .translate = {{9, 9}}})
      .remove(1)
      .label(1)
      .op(0x23)
      .op(0x24)
      .end_frame();
  load(code.bytes());
  auto sprite = build();
  // After the ops there are three children: the replacement standing where the shape was, the
  // scaled image and the nested timeline; remove(1) took the named image.
  ASSERT_EQ(sprite->num_children(), 3u);
  const auto& replaced = sprite->children()[0];
  EXPECT_EQ(replaced->x(), 9) << "0x05 took the shape's place";
  const auto& first_image = sprite->children()[1];
  EXPECT_DOUBLE_EQ(first_image->scale_x(), 2);
  EXPECT_DOUBLE_EQ(first_image->scale_y(), 3);
  EXPECT_NEAR(first_image->alpha(), 0.2, 1e-9);
  const auto& nested = sprite->children()[2];
  EXPECT_NE(std::dynamic_pointer_cast<TimelineSprite>(nested), nullptr);
  EXPECT_TRUE(nested->has_color_transform);
  // The place's colour multiplier is kept on the nested sprite's colour transform, and its alpha()
  // stays 1.
  EXPECT_EQ(nested->color_transform.multiplier[3], 0.25f);
  EXPECT_EQ(nested->alpha(), 1);
  EXPECT_EQ(nested->x(), 1);
  // These two flags are what the sprite is expected to hold after ops 0x23 and 0x24.
  EXPECT_TRUE(sprite->touchable);
  EXPECT_FALSE(sprite->visible);
  // The named image went with remove(1); the shape was disposed by the replacement.
  EXPECT_EQ(store->shape_pool.at(5).size(), 1u);
  EXPECT_EQ(store->shape_pool.at(5)[0]->parent(), nullptr);
}

TEST_F(StaticBuildTest, NamedPlacesGetTheirName) {
  // Place names come from the level's strings: string 1 is "lamp".
  load(TimelineCodeWriter(1).place_named(1, {.id = 7, .depth = 0}).op(0x25).end_frame().bytes());
  auto sprite = build();
  ASSERT_EQ(sprite->num_children(), 1u);
  EXPECT_EQ(sprite->children()[0]->name, "lamp");
  EXPECT_TRUE(sprite->visible);
}

// children_left counts the places that finished before the error.
TEST_F(StaticBuildTest, Errors) {
  struct Case {
    Bytes code;
    std::string error;
    size_t children_left;
  };
  const Case cases[] = {
      {TimelineCodeWriter(1).place({.id = 7}).op(0x02).end_frame().bytes(),
       "unexpected op 2 in a static timeline", 1},
      {TimelineCodeWriter(1).op(0x00).bytes(), "unexpected op 0 in a static timeline", 0},
      {TimelineCodeWriter(1).op(0x06).bytes(), "unexpected op 6 in a static timeline", 0},
      {TimelineCodeWriter(1).op(0x1e).bytes(), "unexpected op 30 in a static timeline", 0},
      {TimelineCodeWriter(1).op(0x22).bytes(), "unexpected op 34 in a static timeline", 0},
      {TimelineCodeWriter(1).op(0xff).bytes(), "unexpected op 255 in a static timeline", 0},
      {TimelineCodeWriter(1).place({.id = 9, .flags = 3}).bytes(), "unknown timeline object 9", 0},
      {TimelineCodeWriter(1).place({.id = 8, .kind = Placed::timeline}).bytes(), "unknown timeline object 8",
       0},
      {TimelineCodeWriter(1).place({.id = 6, .kind = Placed::shape}).bytes(), "unknown shape 6", 0},
      {TimelineCodeWriter(1).place({.id = 7}).bytes(), "read past end at 8", 1},
      {first_bytes(TimelineCodeWriter(1).place({.id = 7, .translate = {{1, 1}}}).bytes(), 14),
       "read past end at 12", 0},
  };
  for (const Case& c : cases) {
    // Each case unloads and reloads so that timeline 3 holds that case's code.
    store->unload_level("static");
    load(c.code);
    // The build runs in the pool's init: check what a sprite over the code keeps.
    auto sprite = game::make_timeline_sprite(store->timelines.at(3).level, store->timelines.at(3).code);
    EXPECT_EQ(error_of([&] { sprite->init(); }), c.error);
    EXPECT_EQ(sprite->num_children(), c.children_left) << c.error;
  }
}

as3::NativeClass global_class;  // core.Global as the game declares it, for these tests

// The script hook records each object it receives: its name and whether it already had a parent at
// the time of the call.
TEST_F(StaticBuildTest, NamedPlacesAreReportedToTheGameWithTheirName) {
  AbcAssembler assembler;
  script_test::ScriptMachine machine{assembler};
  std::vector<std::string> seen;
  bool fail = false;
  as3::NativeClass& global =
      machine->add_class(global_class, "core", "Global", &as3::object_native_class, {});
  global.add_static_method("onAddNamedObject", 1, [&](as3::Vm&, const as3::Value&, as3::Args args) {
    auto* object = as3::arg(args, 0).object_as<display::DisplayObject>();
    seen.push_back(object ? object->name + (object->parent() ? " placed" : " not placed") : "null");
    if (fail) throw std::runtime_error("from the script");
    return as3::Value();
  });
  load(TimelineCodeWriter(1)
           .place_named(1, {.id = 7, .depth = 0})
           .place({.id = 7, .depth = 1})
           .end_frame()
           .bytes());
  auto sprite = build();
  // Only the named place reaches the hook, and by then it is already a child of the sprite.
  EXPECT_EQ(seen, std::vector<std::string>{"lamp placed"});
  // A null object reaches the hook as a null argument.
  game::notify_add_named_object(nullptr);
  EXPECT_EQ(seen.back(), "null");

  // When the hook throws, the exception leaves init; the named image is already placed, and the
  // unnamed place after it never runs.
  fail = true;
  sprite->dispose();
  EXPECT_EQ(error_of([&] { sprite->init(); }), "from the script");
  EXPECT_EQ(sprite->num_children(), 1u) << "what was placed stays";
}

// ---- Pixels ----

using TimelinePixelTest = StaticBuildTest;

// The 4 x 4 region scaled by 4 covers 16 x 16 pixels; an alpha byte of 128 over the black clear
// colour gives about 128.
TEST_F(TimelinePixelTest, ImagesTintedSpritesAndShapes) {
  // White at (0, 0) as 16 x 16, a green shape at (32, 0), half-transparent white at (64, 0), in a
  // sprite tinted later.
  TimelineCodeWriter code(1);
  code.place({.id = 7, .depth = 0, .scale = {{4, 4}}})
      .place({.id = 5, .depth = 1, .kind = Placed::shape, .translate = {{32, 0}}})
      .place({.id = 7, .depth = 2, .translate = {{64, 0}}, .scale = {{4, 4}}, .alpha = 128})
      .end_frame();
  load(code.bytes());
  auto sprite = build();
  auto frame = draw(*sprite);
  EXPECT_TRUE(pixel_near(frame, 8, 8, {255, 255, 255}));
  EXPECT_TRUE(pixel_near(frame, 40, 8, {0, 255, 0}));
  EXPECT_TRUE(pixel_near(frame, 72, 8, {128, 128, 128}));
  EXPECT_TRUE(pixel_near(frame, 8, 40, {0, 0, 0}));

  // The tint of (1, 0.5, 0) turns white into (255, 127, 0), since 127.5 is cut, and turns the
  // half-transparent image into about (128, 64, 0).
  sprite->set_color_transform(1, 0.5, 0, 1);
  frame = draw(*sprite);
  EXPECT_TRUE(pixel_near(frame, 8, 8, {255, 127, 0}));
  EXPECT_TRUE(pixel_near(frame, 40, 8, {0, 255, 0})) << "shapes take no tint";
  EXPECT_TRUE(pixel_near(frame, 72, 8, {128, 64, 0}));

  // A half-transparent shape.
  sprite->children()[1]->set_alpha(0.5);
  frame = draw(*sprite);
  EXPECT_TRUE(pixel_near(frame, 40, 8, {0, 128, 0}));
}

}  // namespace
