#include "game/stars.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "game/asset_store.h"
#include "game/class_objects.h"
#include "game/classes.h"

namespace game {

namespace {

// Every star field that exists, for release_all_meshes.
std::vector<Stars*>& live_star_fields() {
  static std::vector<Stars*> fields;
  return fields;
}

// The time as the shader's float: beyond the float range it saturates to an infinity (which the
// shader's fract turns into no motion), so no conversion leaves the range.
float shader_time(double t) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (t > kMax) return std::numeric_limits<float>::infinity();
  if (t < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(t);
}

// Whether every entry of the matrix converts to a finite float. A scale or position a script pushed
// to infinity, NaN or beyond the float range puts the stars nowhere on screen: nothing is drawn.
bool drawable(const gfx::Matrix& m) {
  constexpr double kLimit = 1e30;  // leaves headroom for the renderer's scaling to clip space
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
    if (!(std::fabs(v) <= kLimit)) return false;
  }
  return true;
}

}  // namespace

Stars::Stars(gfx::Gfx& gfx, std::span<const uint8_t> vertices, std::span<const uint8_t> indices,
             const gfx::Texture* texture, LevelPtr texture_level, double base_scale)
    : baseScale(base_scale),
      gfx_(&gfx),
      mesh_(gfx.create_star_mesh(vertices.data(), vertices.size(), indices.data(), indices.size())),
      texture_(texture),
      texture_level_(std::move(texture_level)) {
  live_star_fields().push_back(this);
  reset();
  set_pivot_x(kPivot);
  set_pivot_y(kPivot);
}

Stars::~Stars() {
  release_mesh();
  auto& fields = live_star_fields();
  fields.erase(std::remove(fields.begin(), fields.end(), this), fields.end());
}

const as3::NativeClass* Stars::native_class() const {
  return &radodu_native_class;
}

void Stars::render(gfx::Gfx& gfx, const gfx::Matrix& parent_matrix, float) {
  time = speed * 20 + time;
  if (!gfx_ || !texture_ || !drawable(parent_matrix)) return;
  gfx.draw_stars(mesh_, *texture_, parent_matrix, shader_time(time));
}

gfx::Rect Stars::get_bounds(display::DisplayObject*) {
  return gfx::Rect{};
}

void Stars::reset() {
  centerX = kStartCenterX;
  centerY = kStartCenterY;
  visible = true;
  speed = kDefaultSpeed;
  rotSpeed = kDefaultRotSpeed;
}

void Stars::update(double a, double b, double c, double d, double e) {
  rotate_step();
  const double s = e * 0.05 + baseScale;
  set_scale_x(s);
  set_scale_y(s);
  const double k = e * 0.05 + 1;
  set_x(centerX * s + a * (c * 0.05 + (k * 850 - 850)));
  set_y(centerY * s + b * (d * 0.05 + (k * 600 - 600)));
}

void Stars::rotate_step() {
  set_rotation(rotation() + rotSpeed);
}

void Stars::release_mesh() {
  if (!gfx_) return;
  gfx_->delete_star_mesh(mesh_);
  gfx_ = nullptr;
}

as3::Ref<Stars> make_stars(AssetStore& store, double base_scale) {
  const ByteSpan vertices = store.level_blob("Univerzal/RadoduVB");
  const ByteSpan indices = store.level_blob("Univerzal/RadoduIB");
  ImageRegion region = store.named_image_region("Univerzal/Radodu/H0");
  return as3::make_ref<Stars>(*store.gfx, vertices, indices, region.texture, std::move(region.level),
                              base_scale);
}

void Stars::release_all_meshes() {
  for (Stars* field : live_star_fields())
    field->release_mesh();
}

}  // namespace game
