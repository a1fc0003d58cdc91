// The star field: its update step, its class-wide speeds and time, and its drawing through the
// renderer on a real GL ES 2.0 context with the frame read back.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "display/container.h"
#include "display/quad.h"
#include "game/stars.h"
#include "gfx/gfx.h"
#include "script/ref.h"
#include "tests/gfx/gl_context.h"
#include "tests/gfx/pixel_check.h"

namespace {

using game::Stars;
using gfx::Matrix;

constexpr int kW = gl_test::kWindowWidth;
constexpr int kH = gl_test::kWindowHeight;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct StarVertex {
  float x, y, u, v, range_start, range_end, phase, speed;
};

template <class T>
std::vector<uint8_t> bytes_of(const std::vector<T>& items) {
  std::vector<uint8_t> bytes(items.size() * sizeof(T));
  std::memcpy(bytes.data(), items.data(), bytes.size());
  return bytes;
}

// One 16x16 star whose top-left corner sits at the pivot (1500, 1500), so it covers the 16 pixels
// right of and below the field's position. slide: its edges slide down by up to that many pixels,
// at phase 0 and one range per unit of time.
as3::Ref<Stars> one_star(gfx::Gfx& gfx, const gfx::Texture* texture, double base_scale = 1.0,
                         float slide = 0.0f) {
  const float speed = slide > 0 ? 1.0f : 0.0f;
  const std::vector<StarVertex> vertices = {
      {1500, 0, 0, 0, 1500, 1500 + slide, 0, speed},
      {1516, 0, 1, 0, 1500, 1500 + slide, 0, speed},
      {1500, 0, 0, 1, 1516, 1516 + slide, 0, speed},
      {1516, 0, 1, 1, 1516, 1516 + slide, 0, speed},
  };
  const std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2};
  return as3::make_ref<Stars>(gfx, bytes_of(vertices), bytes_of(indices), texture, nullptr, base_scale);
}

constexpr Rgb kStar{0, 200, 100};
constexpr Rgb kBackground{51, 102, 153};

class StarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test::context_error().empty()) << gl_test::context_error();
    gfx_ = std::make_unique<gfx::Gfx>();
    gfx::Pixmap star;
    star.width = 2;
    star.height = 2;
    for (int i = 0; i < 4; ++i)
      star.pixels.insert(star.pixels.end(), {0, 200, 100, 255});
    texture_ = gfx_->create_texture(star);
    stage_ = display::make_stage(kW, kH);
    auto background = display::make_quad(kW, kH, 0x336699);
    stage_->add_child_at(background, 0);
    Stars::speed = 0;
    Stars::time = 1.0;
  }
  void TearDown() override {
    Stars::speed = Stars::kDefaultSpeed;
    Stars::rotSpeed = Stars::kDefaultRotSpeed;
    Stars::time = 1.0;
    if (!gfx_) return;
    stage_.reset();
    fields_.clear();
    gfx_->delete_texture(texture_);
    gfx_->release();
    EXPECT_EQ(gl_test::take_gl_error(), static_cast<unsigned>(GL_NO_ERROR));
  }

  as3::Ref<Stars> field(double base_scale = 1.0, float slide = 0.0f) {
    fields_.push_back(one_star(*gfx_, &texture_, base_scale, slide));
    return fields_.back();
  }
  as3::Ref<Stars> on_stage(double base_scale = 1.0, float slide = 0.0f) {
    auto stars = field(base_scale, slide);
    stage_->add_child_at(stars, INT64_MAX);
    return stars;
  }

  std::vector<uint8_t> draw() {
    gfx_->begin_frame(kW, kH);
    stage_->render(*gfx_, Matrix{}, 1.0f);
    gfx_->end_frame();
    return gfx_->read_pixels(kW, kH);
  }

  std::unique_ptr<gfx::Gfx> gfx_;
  gfx::Texture texture_;
  as3::Ref<display::Stage> stage_;
  std::vector<as3::Ref<Stars>> fields_;
};

TEST_F(StarsTest, StartsCentredPivotedAndResetsTheClassWideSpeeds) {
  Stars::speed = 5;
  Stars::rotSpeed = 7;
  Stars::time = 3;
  auto stars = field(0.75);
  EXPECT_EQ(stars->centerX, 860);
  EXPECT_EQ(stars->centerY, -800);
  EXPECT_EQ(stars->baseScale, 0.75);
  EXPECT_EQ(stars->pivot_x(), 1500);
  EXPECT_EQ(stars->pivot_y(), 1500);
  EXPECT_EQ(Stars::speed, Stars::kDefaultSpeed);
  EXPECT_EQ(Stars::rotSpeed, Stars::kDefaultRotSpeed);
  EXPECT_EQ(Stars::time, 3);  // only rendering and the script's setter change the time

  stars->centerX = 1;
  stars->visible = false;
  Stars::speed = 5;
  Stars::rotSpeed = 7;
  stars->reset();
  EXPECT_EQ(stars->centerX, 860);
  EXPECT_EQ(stars->centerY, -800);
  EXPECT_TRUE(stars->visible);
  EXPECT_EQ(Stars::speed, Stars::kDefaultSpeed);
  EXPECT_EQ(Stars::rotSpeed, Stars::kDefaultRotSpeed);
  EXPECT_EQ(Stars::time, 3);
}

TEST_F(StarsTest, UpdateTurnsScalesAndPlacesAroundTheScaledCentre) {
  struct Case {
    double base_scale, a, b, c, d, e;
    double scale, x, y;
  };
  const Case cases[] = {
      // Only the parallax of c and d moves it: 860 + 10 * 30 * 0.05, -800 + 20 * 40 * 0.05.
      {1, 10, 20, 30, 40, 0, 1, 875, -760},
      // e scales by e * 0.05 and widens the parallax by (k * 850 - 850) and (k * 600 - 600).
      {1, 1, 1, 0, 0, 2, 1.1, 860 * 1.1 + (1.1 * 850 - 850), -800 * 1.1 + (1.1 * 600 - 600)},
      {0.5, 0, 0, 0, 0, 0, 0.5, 430, -400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_scale + c.e);
    auto stars = field(c.base_scale);
    stars->update(c.a, c.b, c.c, c.d, c.e);
    EXPECT_DOUBLE_EQ(stars->rotation(), Stars::kDefaultRotSpeed);
    EXPECT_DOUBLE_EQ(stars->scale_x(), c.scale);
    EXPECT_DOUBLE_EQ(stars->scale_y(), c.scale);
    EXPECT_DOUBLE_EQ(stars->x(), c.x);
    EXPECT_DOUBLE_EQ(stars->y(), c.y);
  }
}

TEST_F(StarsTest, RotationWrapsFromJustBelowPiToJustAboveMinusPi) {
  auto stars = field();
  Stars::rotSpeed = 0.5;
  stars->set_rotation(3.0);
  stars->rotate_step();
  EXPECT_NEAR(stars->rotation(), 3.5 - 2 * std::numbers::pi, 1e-12);
}

TEST_F(StarsTest, NonFiniteSpeedsAndScalesNeitherHangNorDraw) {
  // A huge but finite rotation speed is reduced in one step; infinities and NaN store NaN, and a
  // field turned, scaled or placed to a non-finite value draws nothing.
  struct Case {
    double rot_speed, base_scale, e;
    bool draws;
  };
  const Case cases[] = {
      {1e300, 1, 0, true}, {kInf, 1, 0, false}, {kNaN, 1, 0, false},
      {0, kInf, 0, false}, {0, 1, kNaN, false}, {0, 1e300, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rot_speed + c.base_scale + c.e);
    auto stars = on_stage(c.base_scale);
    Stars::rotSpeed = c.rot_speed;
    stars->centerX = 0;
    stars->centerY = 0;
    stars->update(0, 0, 0, 0, c.e);
    stars->rotate_step();
    if (c.draws) {
      EXPECT_TRUE(std::isfinite(stars->rotation()));
      EXPECT_LE(std::fabs(stars->rotation()), std::numbers::pi);
    }
    // Put the field where its star would show; the step above decides whether it can be drawn.
    stars->set_x(40);
    stars->set_y(40);
    stars->set_rotation(c.draws ? 0.0 : stars->rotation());
    const auto frame = draw();
    EXPECT_TRUE(pixel_near(frame, 48, 48, c.draws ? kStar : kBackground));
    stage_->remove_child_at(static_cast<uint32_t>(stage_->num_children() - 1), false);
  }
}

TEST_F(StarsTest, DrawsItsStarAtThePositionAndTurnAroundThePivot) {
  auto stars = on_stage();
  stars->set_x(40);
  stars->set_y(30);
  auto frame = draw();
  EXPECT_TRUE(pixel_near(frame, 48, 38, kStar));
  EXPECT_TRUE(pixel_near(frame, 36, 38, kBackground));
  EXPECT_TRUE(pixel_near(frame, 48, 50, kBackground));

  // update() moves it to the scaled centre and turns it a quarter turn around the pivot: the star
  // square (0..16, 0..16) from the pivot now spans x -16..0 and y 0..16 from the position.
  stars->centerX = 80;
  stars->centerY = 60;
  Stars::rotSpeed = std::numbers::pi / 2;
  stars->update(0, 0, 0, 0, 0);
  frame = draw();
  EXPECT_TRUE(pixel_near(frame, 72, 68, kStar));
  EXPECT_TRUE(pixel_near(frame, 88, 68, kBackground));
  EXPECT_TRUE(pixel_near(frame, 48, 38, kBackground));
}

TEST_F(StarsTest, TimeAdvancesPerDrawnFrameAndSlidesTheStars) {
  if (!gl_test::shader_floor_works())
    GTEST_SKIP() << "this GL computes fract() wrongly (llvmpipe under qemu-arm)";
  // The star's edges slide 64 pixels per unit of time, wrapping: at time t its top is 64 * fract(t)
  // below the position.
  auto stars = on_stage(1.0, 64.0f);
  stars->set_x(40);
  stars->set_y(20);
  Stars::speed = 0.25 / 20;  // a quarter unit per drawn frame
  Stars::time = 0;
  struct Step {
    double time;
    int top;
  };
  for (const Step s : {Step{0.25, 16}, Step{0.5, 32}, Step{0.75, 48}, Step{1.0, 0}}) {
    SCOPED_TRACE(s.time);
    const auto frame = draw();
    EXPECT_DOUBLE_EQ(Stars::time, s.time);
    EXPECT_TRUE(pixel_near(frame, 48, 20 + s.top + 8, kStar));
    EXPECT_TRUE(pixel_near(frame, 48, 20 + (s.top + 24) % 64, kBackground));
  }
}

TEST_F(StarsTest, OnlyDrawnFramesAdvanceTheTime) {
  auto stars = on_stage();
  Stars::speed = 0.5;
  Stars::time = 1;
  draw();
  EXPECT_EQ(Stars::time, 11);
  stars->visible = false;
  draw();
  stars->visible = true;
  stars->set_alpha(0);
  draw();
  EXPECT_EQ(Stars::time, 11);
  // Beyond the float range the shader gets an infinity rather than an out-of-range conversion.
  stars->set_alpha(1);
  Stars::time = 1e300;
  draw();
  EXPECT_EQ(Stars::time, 1e300);
}

TEST_F(StarsTest, IsNeverHitAndHasEmptyBounds) {
  auto stars = on_stage();
  stars->set_x(40);
  stars->set_y(30);
  const gfx::Rect bounds = stars->get_bounds(stage_.get());
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.y, 0);
  EXPECT_EQ(bounds.width, 0);
  EXPECT_EQ(bounds.height, 0);
  EXPECT_EQ(stage_->hit_test(true, 48, 38), stage_->children().front().get());  // the background below it
}

TEST_F(StarsTest, ReleasedMeshesDrawNothingAndAreNotDeletedAgain) {
  auto a = on_stage();
  auto b = field();
  a->set_x(40);
  a->set_y(30);
  Stars::release_all_meshes();
  EXPECT_EQ(a->mesh().vertex_buffer, 0u);
  EXPECT_EQ(b->mesh().index_buffer, 0u);
  const auto frame = draw();
  EXPECT_TRUE(pixel_near(frame, 48, 38, kBackground));
  a->release_mesh();
}

TEST_F(StarsTest, RejectsIndicesPastTheVertices) {
  const std::vector<StarVertex> vertices(3);
  const std::vector<uint16_t> indices = {0, 1, 3};
  EXPECT_THROW(Stars(*gfx_, bytes_of(vertices), bytes_of(indices), &texture_, nullptr, 1.0),
               std::runtime_error);
}

}  // namespace
