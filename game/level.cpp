/*
 * Deletes a level's GL textures and meshes at most once, either in the destructor or earlier
 * through release_gl.
 */
#include "game/level.h"

namespace game {

Level::~Level() {
  release_gl();
}

void Level::release_gl() noexcept {
  if (gfx == nullptr) return;
  for (auto& [texture_name, texture] : textures) {
    if (texture.id != 0) gfx->delete_texture(texture);
  }
  for (gfx::ShapeMesh& mesh : meshes) {
    if (mesh.vertex_buffer != 0 || mesh.index_buffer != 0) gfx->delete_shape_mesh(mesh);
  }
  // Nulling the renderer makes later calls and the destructor do nothing.
  gfx = nullptr;
}

}  // namespace game
