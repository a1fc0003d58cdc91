// The star field of the game's display.Radodu class: one triangle mesh of stars, drawn with the
// renderer's stars program, whose shader slides each star along its range as the class-wide time
// advances. The mesh and texture come from the level "Univerzal".
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "display/display_object.h"
#include "game/level.h"
#include "gfx/gfx.h"
#include "script/ref.h"

namespace game {

class AssetStore;

class Stars : public display::DisplayObject {
 public:
  static constexpr double kDefaultSpeed = 2.5e-07;
  static constexpr double kDefaultRotSpeed = 0.0006;
  static constexpr double kStartCenterX = 860.0;
  static constexpr double kStartCenterY = -800.0;
  static constexpr double kPivot = 1500.0;

  // Class-wide, shared by every star field and visible to scripts as statics of display.Radodu.
  static inline double speed = kDefaultSpeed;        // added to time, times 20, at every render
  static inline double rotSpeed = kDefaultRotSpeed;  // radians added by update and rotate_step
  static inline double time = 1.0;                   // the animation time handed to the shader

  // Uploads the mesh (32-byte vertices, 16-bit indices; the renderer's errors propagate), then
  // resets as reset() does and sets the pivot to (1500, 1500). texture_level, when given, is the
  // level that owns the texture: the field holds it, so the texture record outlives an unload.
  Stars(gfx::Gfx& gfx, std::span<const uint8_t> vertices, std::span<const uint8_t> indices,
        const gfx::Texture* texture, LevelPtr texture_level, double base_scale);
  Stars(const Stars&) = delete;
  Stars& operator=(const Stars&) = delete;
  // Deletes the mesh unless it was released before.
  ~Stars() override;

  // The display.Radodu descriptor.
  const as3::NativeClass* native_class() const override;
  // Advances time by speed * 20, then draws the mesh (nothing once the mesh is released).
  void render(gfx::Gfx& gfx, const gfx::Matrix& parent_matrix, float parent_alpha) override;
  // Always the empty rectangle at (0, 0): the field is never hit.
  gfx::Rect get_bounds(display::DisplayObject* target) override;

  // Centre (860, -800), visible, and the class-wide speed and rotSpeed back to their defaults;
  // time is left alone.
  void reset();
  // The rotation, scale and position step: turns by rotSpeed, scales to e * 0.05 + baseScale and
  // places the field around the scaled centre, offset by a and b times the parallax of c, d and e.
  void update(double a, double b, double c, double d, double e);
  // Turns by rotSpeed.
  void rotate_step();

  // Deletes the GL buffers now, while the renderer lives; the field then draws nothing.
  void release_mesh();
  // release_mesh on every star field that exists: the shutdown calls it before the renderer goes,
  // whoever still holds a field.
  static void release_all_meshes();

  const gfx::StarMesh& mesh() const { return mesh_; }
  const gfx::Texture* texture() const { return texture_; }

  double centerX = kStartCenterX;
  double centerY = kStartCenterY;
  double baseScale;

 private:
  gfx::Gfx* gfx_;  // not owned; null once the mesh is released
  gfx::StarMesh mesh_;
  const gfx::Texture* texture_;  // owned by texture_level_
  LevelPtr texture_level_;
};

// The star field of the level "Univerzal": its blocks "RadoduVB" and "RadoduIB" and the region of
// its image "Univerzal/Radodu/H0", drawn with the store's renderer. The store's lookup errors
// ("map::at", "unknown named image ...") and the renderer's propagate.
as3::Ref<Stars> make_stars(AssetStore& store, double base_scale);

}  // namespace game
