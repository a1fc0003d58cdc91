// The display list drawn through the renderer on a real GL ES 2.0 context (Mesa's llvmpipe through
// SDL's offscreen driver), with the frame read back: combined matrices and alphas, skipped
// subtrees, colour transforms, tinted images and the batching of quads by texture.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/container.h"
#include "display/quad.h"
#include "gfx/gfx.h"
#include "script/ref.h"
#include "tests/gfx/gl_context.h"
#include "tests/gfx/pixel_check.h"

namespace {

using namespace display;
using gfx::PixelRegion;
using gfx::Pixmap;
using gfx::Texture;

constexpr int kW = gl_test::kWindowWidth;
constexpr int kH = gl_test::kWindowHeight;

Pixmap solid_pixmap(int width, int height, std::array<uint8_t, 4> rgba) {
  Pixmap p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < width * height; ++i)
    p.pixels.insert(p.pixels.end(), rgba.begin(), rgba.end());
  return p;
}

as3::Ref<Quad> solid(double x, double y, double w, double h, int32_t color) {
  auto q = make_quad(0, 0, color);
  q->width = w;
  q->height = h;
  q->set_x(x);
  q->set_y(y);
  return q;
}

class DisplayRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test::context_error().empty()) << gl_test::context_error();
    gfx_ = std::make_unique<gfx::Gfx>();
    stage_ = make_stage(kW, kH);
  }
  void TearDown() override {
    if (!gfx_) return;
    for (Texture& t : textures_)
      gfx_->delete_texture(t);
    gfx_->release();
    EXPECT_EQ(gl_test::take_gl_error(), static_cast<unsigned>(GL_NO_ERROR));
  }

  // One frame as the runtime draws it: the stage with the identity matrix and alpha 1.
  std::vector<uint8_t> draw() {
    gfx_->begin_frame(kW, kH);
    stage_->render(*gfx_, Matrix{}, 1.0f);
    gfx_->end_frame();
    return gfx_->read_pixels(kW, kH);
  }

  const Texture* texture(const Pixmap& p) {
    textures_.push_back(gfx_->create_texture(p));
    return &textures_.back();
  }

  void add(const as3::Ref<DisplayObject>& child, Container* parent = nullptr) {
    (parent ? parent : stage_.get())->add_child_at(child, INT64_MAX);
  }

  std::unique_ptr<gfx::Gfx> gfx_;
  as3::Ref<Stage> stage_;
  std::deque<Texture> textures_;  // images keep pointers into it
};

TEST_F(DisplayRenderTest, MatricesAndAlphasCombineDownTheTree) {
  // Half alpha in a half-alpha sprite: colour alpha 0.25, byte 64, over black.
  auto faded = as3::make_ref<Sprite>();
  faded->set_alpha(0.5);
  add(faded);
  auto red = solid(0, 0, 32, 32, 0xff0000);
  red->set_alpha(0.5);
  add(red, faded.get());

  // Translated and scaled by 2: the 8x8 quad at (4, 4) covers (72..88, 8..24).
  auto scaled = as3::make_ref<Sprite>();
  scaled->set_x(64);
  scaled->set_scale_x(2);
  scaled->set_scale_y(2);
  add(scaled);
  add(solid(4, 4, 8, 8, 0x00ff00), scaled.get());

  // A pivot with a rotation of a quarter turn: (0, 0)..(20, 10) around pivot (0, 10) at (20, 60).
  auto turned = solid(20, 60, 20, 10, 0x0000ff);
  turned->set_pivot_y(10);
  turned->set_rotation(M_PI / 2);
  add(turned);

  stage_->set_x(40);  // the stage's own position does not move the frame
  const auto f = draw();
  EXPECT_TRUE(pixel_near(f, 16, 16, {64, 0, 0}));
  EXPECT_TRUE(pixel_near(f, 80, 16, {0, 255, 0}));
  EXPECT_TRUE(pixel_near(f, 70, 16, {0, 0, 0}));
  EXPECT_TRUE(pixel_near(f, 90, 16, {0, 0, 0}));
  // Local (x, y) lands at (30 - y, 60 + x): x from 20 to 30, y from 60 to 80.
  EXPECT_TRUE(pixel_near(f, 25, 70, {0, 0, 255}));
  EXPECT_TRUE(pixel_near(f, 15, 70, {0, 0, 0}));
  EXPECT_TRUE(pixel_near(f, 25, 85, {0, 0, 0}));
}

TEST_F(DisplayRenderTest, HiddenSubtreesAreNotVisited) {
  struct Case {
    const char* what;
    void (*hide)(Sprite&);
  };
  const Case cases[] = {
      {"invisible", [](Sprite& s) { s.visible = false; }},
      {"alpha 0", [](Sprite& s) { s.set_alpha(0); }},
      {"scale x 0", [](Sprite& s) { s.set_scale_x(0); }},
      {"scale y 0", [](Sprite& s) { s.set_scale_y(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage_ = make_stage(kW, kH);
    auto group = as3::make_ref<Sprite>();
    add(group);
    add(solid(0, 0, 64, 64, 0xffffff), group.get());
    c.hide(*group);
    const auto f = draw();
    EXPECT_TRUE(pixel_near(f, 10, 10, {0, 0, 0}));
    EXPECT_EQ(gfx_->draw_count(), 0);
  }
}

TEST_F(DisplayRenderTest, ColourTransformsNestAroundTheirObjects) {
  auto outer = as3::make_ref<Sprite>();
  outer->color_transform.multiplier = {0.5f, 1, 1, 1};
  outer->has_color_transform = true;
  add(outer);
  auto inner = solid(0, 0, 32, 32, 0xffff00);
  inner->color_transform.multiplier = {1, 0.5f, 1, 1};
  inner->color_transform.offset = {0, 0, 0.25f, 0};
  inner->has_color_transform = true;
  add(inner, outer.get());
  add(solid(32, 0, 32, 32, 0xffffff), outer.get());  // the outer transform only
  add(solid(64, 0, 32, 32, 0xffffff));               // none: popped again
  auto flagless = solid(96, 0, 32, 32, 0xffffff);
  flagless->color_transform.multiplier = {0, 0, 0, 1};  // ignored while the flag is clear
  add(flagless);

  const auto f = draw();
  EXPECT_TRUE(pixel_near(f, 16, 16, {128, 128, 64}));
  EXPECT_TRUE(pixel_near(f, 48, 16, {128, 255, 255}));
  EXPECT_TRUE(pixel_near(f, 80, 16, {255, 255, 255}));
  EXPECT_TRUE(pixel_near(f, 112, 16, {255, 255, 255}));
}

TEST_F(DisplayRenderTest, ImagesAreTintedByTheirColour) {
  const Texture* t = texture(solid_pixmap(4, 4, {200, 100, 50, 255}));
  auto plain = make_image(t, PixelRegion{0, 0, 4, 4});
  plain->set_scale_x(8);
  plain->set_scale_y(8);
  add(plain);
  auto tinted = make_image(t, PixelRegion{0, 0, 4, 4});
  tinted->set_x(64);
  tinted->set_scale_x(8);
  tinted->set_scale_y(8);
  tinted->set_color(0x80ff00);
  add(tinted);
  auto half = make_image(t, PixelRegion{0, 0, 4, 4});
  half->set_y(64);
  half->set_scale_x(8);
  half->set_scale_y(8);
  half->set_alpha(0.5);
  add(half);

  const auto f = draw();
  EXPECT_TRUE(pixel_near(f, 16, 16, {200, 100, 50}));
  EXPECT_TRUE(pixel_near(f, 80, 16, {100, 100, 0}));  // 200 * 128 / 255, 100 * 1, 50 * 0
  EXPECT_TRUE(pixel_near(f, 16, 80, {100, 50, 25}));
}

TEST_F(DisplayRenderTest, ImagesShowTheirRegion) {
  if (!gl_test::shader_floor_works())
    GTEST_SKIP() << "this GL computes floor() wrongly (llvmpipe under qemu-arm)";
  // Left half red, right half blue; the image shows the right half, one texel per 8 pixels.
  Pixmap p;
  p.width = 8;
  p.height = 2;
  const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x)
      p.pixels.insert(p.pixels.end(), (x < 4 ? red : blue).begin(), (x < 4 ? red : blue).end());
  auto image = make_image(texture(p), PixelRegion{4, 0, 4, 2});
  image->set_scale_x(8);
  image->set_scale_y(8);
  add(image);
  const auto f = draw();
  // Away from the region's edge, where linear filtering blends in the neighbouring texel.
  EXPECT_TRUE(pixel_near(f, 8, 8, {0, 0, 255}));
  EXPECT_TRUE(pixel_near(f, 24, 8, {0, 0, 255}));
  EXPECT_TRUE(pixel_near(f, 40, 8, {0, 0, 0}));
  EXPECT_TRUE(pixel_near(f, 8, 20, {0, 0, 0}));
}

TEST_F(DisplayRenderTest, ImagesOfOneTextureShareADrawCall) {
  const Texture* a = texture(solid_pixmap(2, 2, {255, 0, 0, 255}));
  const Texture* b = texture(solid_pixmap(2, 2, {0, 0, 255, 255}));
  struct Case {
    const char*
        layout;  // A, B: images of those textures; Q: a quad; T: an image of A under a colour transform
    int draws;
  };
  const Case cases[] = {{"AAA", 1}, {"AAB", 2}, {"ABA", 3}, {"AAQ", 2}, {"ATA", 3}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    stage_ = make_stage(kW, kH);
    auto group = as3::make_ref<Sprite>();
    add(group);
    double x = 0;
    for (const char* l = c.layout; *l; ++l, x += 8) {
      as3::Ref<DisplayObject> child;
      if (*l == 'Q') {
        child = solid(0, 0, 8, 8, 0xffffff);
      } else {
        auto image = make_image(*l == 'B' ? b : a, PixelRegion{0, 0, 2, 2});
        if (*l == 'T') image->has_color_transform = true;
        child = image;
      }
      child->set_x(x);
      add(child, group.get());
    }
    draw();
    EXPECT_EQ(gfx_->draw_count(), c.draws);
  }
}

// ---- Native stack use of the deepest tree ----

// A leaf that notes how far down the native stack each recursive operation reaches it.
class StackProbe : public DisplayObject {
 public:
  static std::uintptr_t frame() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }
  void render(gfx::Gfx&, const Matrix&, float) override { render_at = frame(); }
  Rect get_bounds(DisplayObject*) override {
    bounds_at = frame();
    return {};
  }
  DisplayObject* hit_test(bool, double, double) override {
    hit_at = frame();
    return nullptr;
  }
  void dispose() override { dispose_at = frame(); }

  std::uintptr_t render_at = 0, bounds_at = 0, hit_at = 0, dispose_at = 0;
};

// A leaf that draws nothing and is never hit.
class Blank : public DisplayObject {
 public:
  void render(gfx::Gfx&, const Matrix&, float) override {}
};

TEST_F(DisplayRenderTest, TheDeepestTreeDrawsMeasuresHitTestsAndDisposesWithinAQuarterOfTheMainStack) {
  // A chain of containers whose leaf has the most ancestors the display list allows. Each holds a
  // blank leaf after the next container, so that no level ends in a call that could reuse its frame.
  auto root = as3::make_ref<Sprite>();
  Container* bottom = root.get();
  for (std::size_t level = 1; level < kMaxDisplayDepth; ++level) {
    auto next = as3::make_ref<Sprite>();
    bottom->add_child_at(next, 0);
    bottom->add_child_at(as3::make_ref<Blank>(), 1);
    bottom = next.get();
  }
  auto probe = as3::make_ref<StackProbe>();
  bottom->add_child_at(probe, 0);

  const std::uintptr_t top = StackProbe::frame();
  gfx_->begin_frame(kW, kH);
  root->render(*gfx_, Matrix{}, 1.0f);
  gfx_->end_frame();
  root->get_bounds(root.get());
  root->hit_test(false, 0, 0);
  root->dispose();
  const std::pair<const char*, std::uintptr_t> reached[] = {{"render", probe->render_at},
                                                            {"bounds", probe->bounds_at},
                                                            {"hit test", probe->hit_at},
                                                            {"dispose", probe->dispose_at}};
  constexpr std::uintptr_t kMainStack = 8u << 20;
  for (const auto& [operation, at] : reached) {
    ASSERT_NE(at, 0u) << operation;
    const std::uintptr_t used = top - at;
    std::printf("%s: %zu bytes per level\n", operation, static_cast<std::size_t>(used / kMaxDisplayDepth));
    EXPECT_LT(used, kMainStack / 4) << operation;
  }
}

}  // namespace
