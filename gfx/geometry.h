// Plain value records shared by the renderer, the geometry classes, the display list and the timelines.
#pragma once

#include <array>
#include <type_traits>

namespace gfx {

// A 2D affine transform: (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty). Default: the identity.
struct Matrix {
  double a = 1.0;
  double b = 0.0;
  double c = 0.0;
  double d = 1.0;
  double tx = 0.0;
  double ty = 0.0;
};

struct Rect {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// Colour channels run from 0 to 1 and become channel * multiplier + offset, the offsets on the same
// 0 to 1 scale. Index 0..3 is red, green, blue, alpha. Default: the identity.
struct ColorTransform {
  std::array<float, 4> multiplier{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> offset{0.0f, 0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(Matrix) == 6 * sizeof(double) && std::is_standard_layout_v<Matrix>);
static_assert(sizeof(Rect) == 4 * sizeof(double) && std::is_standard_layout_v<Rect>);
static_assert(sizeof(ColorTransform) == 8 * sizeof(float) && std::is_standard_layout_v<ColorTransform>);

}  // namespace gfx
