// The gamepad pointer (fed the states SDL would report) and the cursor drawer on a real GL context.
#include <GLES2/gl2.h>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "player/cursor_renderer.h"
#include "player/gamepad_pointer.h"
#include "script/ref.h"
#include "tests/gfx/gl_context.h"

using namespace gfx;
using namespace player;
using namespace runtime;

namespace {

TEST(GamepadPointer, StickHasADeadZoneAndASquareResponse) {
  struct Case {
    int16_t stick_x;
    bool moved;
    double dx;  // after one 1/60 s step in a 750-pixel-high window
  };
  const Case cases[] = {
      {3277, false, 0},                                  // 0.1: inside the dead zone
      {32767, true, 12.5},                               // full right
      {-32767, true, -12.5},                             // full left
      {static_cast<int16_t>(0.6 * 32767), true, 3.125},  // (0.4/0.8)^2 = 0.25 of full speed
  };
  for (const Case& c : cases) {
    GamepadPointer pointer;
    double x = 400;
    double y = 300;
    GamepadState state;
    state.stick_x = c.stick_x;
    EXPECT_EQ(pointer.move_pointer_by(state, x, y, 1.0 / 60, 950, 750), c.moved) << c.stick_x;
    EXPECT_NEAR(x - 400, c.dx, 1e-3) << c.stick_x;
    EXPECT_EQ(y, 300);
  }
}

TEST(GamepadPointer, DpadRampsUpAndStopsAtTheEdges) {
  GamepadPointer pointer;
  double x = 100;
  double y = 100;
  GamepadState right;
  right.right = true;
  ASSERT_TRUE(pointer.move_pointer_by(right, x, y, 0.1, 200, 100));
  EXPECT_NEAR(x, 100 + 0.5 * 100 * 0.1, 1e-9);  // speed 0.4 + the first step
  for (int i = 0; i < 20; ++i)
    pointer.move_pointer_by(right, x, y, 0.1, 200, 100);
  EXPECT_EQ(x, 199);  // pushed past the right edge
  EXPECT_NEAR(pointer.dpad_time, 2.1, 1e-9);
  GamepadState both;
  both.right = both.left = true;
  EXPECT_FALSE(pointer.move_pointer_by(both, x, y, 0.1, 200, 100));  // opposite directions cancel
  EXPECT_EQ(pointer.dpad_time, 0);                                   // and reset the ramp
  GamepadState up;
  up.up = true;
  ASSERT_TRUE(pointer.move_pointer_by(up, x, y, 1.0, 200, 100));
  EXPECT_EQ(y, 0);
}

TEST(GamepadPointer, SouthAndEastActAsOneButton) {
  GamepadPointer pointer;
  EXPECT_TRUE(pointer.button_as_mouse(SDL_GAMEPAD_BUTTON_SOUTH, true));
  EXPECT_FALSE(pointer.button_as_mouse(SDL_GAMEPAD_BUTTON_EAST, true));
  EXPECT_FALSE(pointer.button_as_mouse(SDL_GAMEPAD_BUTTON_SOUTH, false));
  EXPECT_TRUE(pointer.button_as_mouse(SDL_GAMEPAD_BUTTON_EAST, false));
  EXPECT_FALSE(pointer.button_as_mouse(SDL_GAMEPAD_BUTTON_EAST, false));  // nothing held
  EXPECT_FALSE(pointer.button_as_mouse(SDL_GAMEPAD_BUTTON_START, true));
  EXPECT_EQ(pointer.held_buttons, 0);
  GamepadPointer none;
  double x = 1;
  double y = 1;
  EXPECT_FALSE(none.move_pointer(x, y, 1, 10, 10));  // no gamepad open
}

as3::Ref<const files::Pixmap> solid_image(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  auto image = as3::make_ref<files::Pixmap>();
  image->width = width;
  image->height = height;
  for (uint32_t i = 0; i < width * height; ++i)
    image->pixels.insert(image->pixels.end(), {r, g, b, 255});
  return image;
}

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test::context_error().empty()) << gl_test::context_error();
    gfx = std::make_unique<Gfx>();
  }
  void TearDown() override {
    cursor.reset();
    gfx->release();
    EXPECT_EQ(gl_test::take_gl_error(), static_cast<unsigned>(GL_NO_ERROR));
  }
  // The colour at (x, y) of a frame with the cursor drawn over black, as 0xRRGGBB.
  std::vector<uint8_t> draw(const NativeCursor& c, double x, double y, double time) {
    gfx->begin_frame(gl_test::kWindowWidth, gl_test::kWindowHeight);
    gfx->end_frame();
    cursor->draw(c, x, y, time);
    return gfx->read_pixels(gl_test::kWindowWidth, gl_test::kWindowHeight);
  }
  static uint32_t at(const std::vector<uint8_t>& pixels, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * gl_test::kWindowWidth + x) * 4;
    return (uint32_t{pixels[i]} << 16) | (uint32_t{pixels[i + 1]} << 8) | pixels[i + 2];
  }

  std::unique_ptr<Gfx> gfx;
  std::unique_ptr<CursorRenderer> cursor = nullptr;
};

TEST_F(Cursor, FrameFollowsGameTimeAndTheHotSpotIsRounded) {
  cursor = std::make_unique<CursorRenderer>(*gfx);
  NativeCursor c;
  c.frames = {solid_image(4, 4, 255, 0, 0), solid_image(4, 4, 0, 255, 0), solid_image(4, 4, 0, 0, 255)};
  c.frameRate = 10;
  c.hotX = 8;
  c.hotY = 8;
  // At 0.25 s frame 2 (blue); top-left corner at (round(100.4 - 8), round(50.6 - 8)) = (92, 43).
  auto pixels = draw(c, 100.4, 50.6, 0.25);
  EXPECT_EQ(at(pixels, 92, 43), 0x0000FFu);
  EXPECT_EQ(at(pixels, 95, 46), 0x0000FFu);
  EXPECT_EQ(at(pixels, 91, 43), 0u);
  EXPECT_EQ(at(pixels, 92, 47), 0u);
  pixels = draw(c, 100.4, 50.6, 0.35);  // frame 0
  EXPECT_EQ(at(pixels, 92, 43), 0xFF0000u);
  // Script-controlled NaN positions and times draw frame 0 at the origin side, never fail.
  c.hotX = NAN;
  c.hotY = 0;
  pixels = draw(c, 10, 10, NAN);
  EXPECT_EQ(at(pixels, 0, 10), 0xFF0000u);
}

TEST_F(Cursor, TexturesAreKeyedByTheImageAndUploadedOnce) {
  cursor = std::make_unique<CursorRenderer>(*gfx);
  auto shared = solid_image(2, 2, 255, 255, 255);
  NativeCursor a;
  a.frames = {shared};
  NativeCursor b = a;
  draw(a, 10, 10, 0);
  draw(b, 20, 20, 0);
  EXPECT_EQ(cursor->textures.size(), 1u);
  NativeCursor empty;
  draw(empty, 5, 5, 0);
  EXPECT_EQ(cursor->textures.size(), 1u);
}

}  // namespace
