// The OpenGL ES 2.0 renderer: batched textured quads, level shapes, the star field, colour transforms,
// the GL textures and buffers that other parts own, and the frame read-back for screenshots.
//
// Every call runs on the main thread with the GL context current. GL names are kept as 32-bit
// integers so that users of the records need no GL headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/pixmap.h"
#include "gfx/geometry.h"

namespace gfx {

using files::Pixmap;

// A GL texture and the pixel size of the image uploaded into it; all zero means no texture.
struct Texture {
  uint32_t id = 0;
  int width = 0;
  int height = 0;
};

// A rectangle of texture pixels, x to the right and y down from the image's first row.
struct PixelRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Coloured triangles: 24-byte vertices (float x, y, then float r, g, b, a from 0 to 1) and 16-bit
// indices. index_count is the number of indices in the index buffer; draws never reach past it.
struct ShapeMesh {
  uint32_t vertex_buffer = 0;
  uint32_t index_buffer = 0;
  uint32_t index_count = 0;
};

// The star field: 32-byte vertices (float x, y, u, v, range start, range end, phase, speed) and
// 16-bit indices, three per triangle.
struct StarMesh {
  uint32_t vertex_buffer = 0;
  uint32_t index_buffer = 0;
  int triangle_count = 0;
};

// A linked program and its uniform locations (-1 where the program has no such uniform).
struct GfxProgram {
  uint32_t program = 0;
  int32_t u_row0 = -1;
  int32_t u_row1 = -1;
  int32_t u_mul = -1;
  int32_t u_add = -1;
  int32_t u_alpha = -1;
  int32_t u_time = -1;
};

// One vertex of the quad batch, laid out as GL reads it: position in frame pixels, texture
// coordinates from 0 to 1, colour bytes (not premultiplied).
struct QuadVertex {
  float x;
  float y;
  float u;
  float v;
  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;
};
static_assert(sizeof(QuadVertex) == 20);

class Gfx {
 public:
  // Vertices of one batch: 4096 quads, the reach of the static 16-bit index buffer.
  static constexpr std::size_t kBatchVertices = 16384;

  // Builds the programs, the quad index buffer and the white texture. Throws std::runtime_error
  // "shader: <log>" or "program: <log>" when a program does not build.
  Gfx();
  Gfx(const Gfx&) = delete;
  Gfx& operator=(const Gfx&) = delete;

  // Deletes the renderer's own GL objects; call before the GL context goes away. Textures and
  // meshes made for others stay with their owners.
  void release();

  void begin_frame(int width, int height);
  void end_frame();
  void flush();

  // Appends one quad of the given size in local units, mapped by the matrix, showing the region of
  // the texture, tinted by the colour (not premultiplied; alpha already includes inherited alpha).
  void draw_quad(const Texture& texture, const PixelRegion& region, const Matrix& matrix, double width,
                 double height, float r, float g, float b, float a);

  void push_color_transform(const ColorTransform& transform);
  void pop_color_transform();

  // Draws triangle_count triangles of the mesh's indices from position first_index on. A range that
  // does not lie inside the mesh's index buffer draws nothing.
  void draw_shape(const ShapeMesh& mesh, uint32_t first_index, uint32_t triangle_count, float alpha,
                  const Matrix& matrix);
  void draw_stars(const StarMesh& mesh, const Texture& texture, const Matrix& matrix, float time);

  // Draws the pending quads first. Throws std::runtime_error when the pixmap holds fewer than
  // width * height * 4 bytes, or when a side is larger than max_texture_size() ("texture: <w>x<h> is
  // larger than this GPU's largest texture, <n> pixels a side (GL_MAX_TEXTURE_SIZE)").
  Texture create_texture(const Pixmap& pixmap);
  void delete_texture(Texture& texture);

  // The creators throw std::runtime_error when an index refers past the vertices given, or when the
  // data is too large for GL.
  ShapeMesh create_shape_mesh(const void* vertices, std::size_t vertex_bytes, const void* indices,
                              std::size_t index_bytes);
  StarMesh create_star_mesh(const void* vertices, std::size_t vertex_bytes, const void* indices,
                            std::size_t index_bytes);
  void delete_shape_mesh(ShapeMesh& mesh);
  void delete_star_mesh(StarMesh& mesh);

  // Throws std::runtime_error when a frame of that many pixels is larger than the GL context can
  // draw (its viewport and renderbuffer limits, queried once at construction).
  void check_frame_size(int width, int height) const;

  // The frame's pixels as RGBA rows, top row first.
  std::vector<uint8_t> read_pixels(int width, int height);

  // A 1x1 opaque white texture: solid quads draw it with the region (0, 0, 1, 1).
  const Texture& white_texture() const { return white_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // GL_MAX_TEXTURE_SIZE, queried once at construction.
  int max_texture_size() const { return max_texture_size_; }
  // Draw calls since the last begin_frame.
  int draw_count() const { return draw_count_; }

  // Compiles and links one program with the renderer's attribute locations. Throws
  // std::runtime_error "shader: <log>" or "program: <log>".
  static GfxProgram link_program(const char* vertex_source, const char* fragment_source);

 private:
  void set_rows(const GfxProgram& program, const Matrix& m) const;
  void set_color_uniforms(const GfxProgram& program) const;

  GfxProgram quad_program_;
  GfxProgram shape_program_;
  GfxProgram stars_program_;
  Texture white_;
  uint32_t quad_index_buffer_ = 0;
  std::vector<QuadVertex> batch_;
  uint32_t bound_texture_ = 0;
  std::vector<ColorTransform> color_stack_;
  int width_ = 0;
  int height_ = 0;
  int draw_count_ = 0;
  int max_texture_size_ = 0;
  int max_frame_width_ = 0;
  int max_frame_height_ = 0;
};

}  // namespace gfx
