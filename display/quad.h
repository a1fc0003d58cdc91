// The leaves drawn through the renderer's quad batch: a rectangle of one colour and a region of a
// texture.
#pragma once

#include <cstdint>
#include <memory>

#include "display/display_object.h"
#include "gfx/gfx.h"
#include "script/ref.h"

namespace display {

using gfx::PixelRegion;
using gfx::Texture;

class Quad : public DisplayObject {
 public:
  // A 0 by 0 white quad.
  Quad() { set_color(0xffffff); }
  Quad(double width, double height, int32_t color) : width(width), height(height) { set_color(color); }
  ~Quad() override;

  // The starling.display.Quad descriptor.
  const as3::NativeClass* native_class() const override;

  void render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) override;
  // Its own rectangle (0, 0, width, height) when target is itself, else the box of its mapped corners.
  Rect get_bounds(DisplayObject* target) override;

  // Keeps the low 24 bits as 0xRRGGBB and the channels as fractions of 255.
  void set_color(int32_t color);
  uint32_t color() const { return color_; }
  float red() const { return red_; }
  float green() const { return green_; }
  float blue() const { return blue_; }

  // Own size in local units (not the script width, which is the bounds in the parent's space).
  double width = 0.0;
  double height = 0.0;

 private:
  uint32_t color_ = 0;
  float red_ = 0.0f;
  float green_ = 0.0f;
  float blue_ = 0.0f;
};

// A quad showing a region of a texture that someone else owns (a loaded level), stretched over the
// quad's size; white-tinted unless its colour is changed.
class Image : public Quad {
 public:
  // texture must not be null and must outlive the image.
  Image(const Texture* texture, PixelRegion region);
  ~Image() override;

  // The starling.display.Image descriptor.
  const as3::NativeClass* native_class() const override;

  void render(Gfx& gfx, const Matrix& parent_matrix, float parent_alpha) override;

  const Texture* texture() const { return texture_; }
  const PixelRegion& region() const { return region_; }

 private:
  const Texture* texture_;
  PixelRegion region_;
};

as3::Ref<Quad> make_quad(int32_t width, int32_t height, int32_t color);
as3::Ref<Image> make_image(const Texture* texture, PixelRegion region);

}  // namespace display
