// Draws the game's own animated bitmap cursor on top of each frame at the pointer.
#pragma once

#include <map>
#include <memory>

#include "files/pixmap.h"
#include "gfx/gfx.h"
#include "runtime/starling.h"
#include "script/ref.h"

namespace player {

using gfx::Gfx;
using gfx::Texture;
using runtime::NativeCursor;

class CursorRenderer {
 public:
  explicit CursorRenderer(Gfx& gfx) : renderer(&gfx) {}
  CursorRenderer(const CursorRenderer&) = delete;
  CursorRenderer& operator=(const CursorRenderer&) = delete;
  // Deletes every cached texture; the GL context must still be current.
  ~CursorRenderer();

  // Draws the cursor's frame for that game time with its hot spot at (x, y), then flushes.
  void draw(const NativeCursor& cursor, double x, double y, double time);

  Gfx* renderer;
  // Keyed by the image itself, kept alive here: a new image can never find an old image's texture.
  std::map<as3::Ref<const files::Pixmap>, Texture> textures;
};

}  // namespace player
