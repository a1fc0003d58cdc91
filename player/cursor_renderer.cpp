/*
 * Picks the cursor's animation frame for a game time, turns each frame image into a texture the
 * first time it is drawn and keeps it in a map keyed by the image, then draws that texture as one
 * quad whose corner sits at the pointer minus the hot spot.
 */
#include "player/cursor_renderer.h"

#include <cmath>
#include <cstdint>

#include "script/saturating_cast.h"

namespace player {

using gfx::Matrix;
using gfx::PixelRegion;

CursorRenderer::~CursorRenderer() {
  // Each cached texture is handed back to the renderer before the map drops its image references.
  for (auto& [image, texture] : textures)
    renderer->delete_texture(texture);
  textures.clear();
}

void CursorRenderer::draw(const NativeCursor& cursor, double x, double y, double time) {
  if (cursor.frames.empty()) return;
  uint32_t index = 0;
  if (cursor.frameRate > 0) {
    // With a frame rate of 10, time 2.5 s and 4 frames, 25 % 4 picks frame 1; a zero or negative
    // rate keeps frame 0.
    index =
        as3::saturating_cast<uint32_t>(time * cursor.frameRate) % static_cast<uint32_t>(cursor.frames.size());
  }
  const as3::Ref<const files::Pixmap>& image = cursor.frames[index];
  // A null frame image draws nothing.
  if (!image) return;
  auto found = textures.find(image);
  // Only the first draw of an image creates a texture; later draws reuse the cached one.
  if (found == textures.end()) found = textures.emplace(image, renderer->create_texture(*image)).first;
  Matrix placement;
  // Script-controlled positions: rounded half away from zero, NaN to 0, saturated.
  placement.tx = as3::saturating_cast<int32_t>(std::round(x - cursor.hotX));
  placement.ty = as3::saturating_cast<int32_t>(std::round(y - cursor.hotY));
  renderer->draw_quad(found->second, PixelRegion{0, 0, found->second.width, found->second.height}, placement,
                      image->width, image->height, 1, 1, 1, 1);
  // Called by the frame loop after the scene is rendered and before the window swap.
  renderer->end_frame();
}

}  // namespace player
