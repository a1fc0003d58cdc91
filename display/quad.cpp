/*
 * Implements the plain-colour and texture-region display leaves. The colour is kept as a 24-bit
 * value and as float channels that render hands to the gfx quad draw. Bounds map the four local
 * corners through the transformation matrix to the target. Image takes its size from the region,
 * draws its own texture, and keeps the Quad tint.
 */
#include "display/quad.h"

#include <limits>

#include "display/classes.h"

namespace display {

Quad::~Quad() = default;

const as3::NativeClass* Quad::native_class() const {
  return &quad_native_class;
}

void Quad::set_color(int32_t color) {
  uint32_t bits = static_cast<uint32_t>(color);
  // Only the low 24 bits count. For example, 0xFF336699 gives color_ 0x336699 and channels 51/255
  // = 0.2, 102/255 = 0.4 and 153/255 = 0.6.
  color_ = bits & 0xffffffu;
  red_ = static_cast<float>((bits >> 16) & 255u) / 255.0f;
  green_ = static_cast<float>((bits >> 8) & 255u) / 255.0f;
  blue_ = static_cast<float>(bits & 255u) / 255.0f;
}

Rect Quad::get_bounds(DisplayObject* target) {
  // In its own space the quad's corners are the rectangle itself, so no matrix is needed.
  if (target == this) return Rect{0.0, 0.0, width, height};
  Matrix m = get_transformation_matrix(target);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting from the infinities lets the first mapped corner set both the minimum and the
  // maximum.
  double min_x = inf, min_y = inf, max_x = -inf, max_y = -inf;
  const double xs[4] = {0.0, width, 0.0, width};
  const double ys[4] = {0.0, 0.0, height, height};
  for (int i = 0; i < 4; ++i) {
    double px = m.a * xs[i] + m.c * ys[i] + m.tx;
    double py = m.b * xs[i] + m.d * ys[i] + m.ty;
    if (px < min_x) min_x = px;
    if (px > max_x) max_x = px;
    if (py < min_y) min_y = py;
    if (py > max_y) max_y = py;
  }
  return Rect{min_x, min_y, max_x - min_x, max_y - min_y};
}

void Quad::render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) {
  float a = parent_alpha * static_cast<float>(alpha());
  // The white 1 by 1 texture stretched over width by height and tinted by the channels gives a
  // solid rectangle of the set colour.
  gfx.draw_quad(gfx.white_texture(), PixelRegion{0, 0, 1, 1}, parent_matrix, width, height, red_, green_,
                blue_, a);
}

Image::Image(const Texture* texture, PixelRegion region)
    : Quad(static_cast<double>(region.width), static_cast<double>(region.height), 0xffffff),
      texture_(texture),
      region_(region) {}

Image::~Image() = default;

const as3::NativeClass* Image::native_class() const {
  return &image_native_class;
}

void Image::render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) {
  float a = parent_alpha * static_cast<float>(alpha());
  gfx.draw_quad(*texture_, region_, parent_matrix, width, height, red(), green(), blue(), a);
}

as3::Ref<Quad> make_quad(int32_t width, int32_t height, int32_t color) {
  return as3::make_ref<Quad>(static_cast<double>(width), static_cast<double>(height), color);
}

as3::Ref<Image> make_image(const Texture* texture, PixelRegion region) {
  return as3::make_ref<Image>(texture, region);
}

}  // namespace display
