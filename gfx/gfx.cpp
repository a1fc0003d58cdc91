/*
 * A renderer over OpenGL ES 2.0 with three linked programs: textured quads, coloured shape
 * triangles and scrolling stars. Quads are queued in client memory (`batch_`) and drawn together
 * through one prebuilt index buffer. Shape and star meshes are uploaded once into GPU buffers and
 * drawn straight from them. A stack of colour transforms feeds the quad and shape programs. The
 * queued quads are flushed before anything that would change how they are drawn: another texture,
 * a colour push or pop, a shape or star draw, a texture upload or a pixel read; end_frame flushes
 * the rest. The constructor reads the GPU's limits and, if any step fails, frees what it has
 * already made.
 */
#include "gfx/gfx.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace gfx {

// glGenBuffers and glGenTextures write straight into the uint32_t fields of the records
// (`&mesh.vertex_buffer`, `&t.id`), which needs the types to be identical.
static_assert(std::is_same_v<GLuint, uint32_t> && std::is_same_v<GLint, int32_t>,
              "GL names are kept as 32-bit integers in the renderer's records");

namespace {

// Attribute locations, the same in every program.
constexpr GLuint kPos = 0;
constexpr GLuint kUv = 1;
constexpr GLuint kColor = 2;
constexpr GLuint kRange = 3;
// Locations 3 and 4 are fed only by the stars program; draw_stars disables them again after it
// draws.
constexpr GLuint kPhase = 4;

// A quad is four vertices, so a full batch holds this many quads, and the shared index buffer has
// six indices for each of them.
constexpr std::size_t kQuads = Gfx::kBatchVertices / 4;
// Per shape vertex: two position floats at offset 0, then four colour floats at offset 8, giving 8
// + 16 = 24 bytes.
constexpr GLsizei kShapeStride = 24;
// Per star vertex, four float pairs in order: position, uv, range, phase, at offsets 0, 8, 16 and
// 24.
constexpr GLsizei kStarStride = 32;
// The attribute pointers in flush walk `batch_` record by record, so the stride is the record's
// size.
constexpr GLsizei kQuadStride = sizeof(QuadVertex);

// Positions arrive already in frame pixels, because draw_quad applies the object matrix on the
// CPU; u_row0 and u_row1 are the two rows of the pixel-to-clip transform that set_rows fills in.
const char* const kQuadVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec3 u_row0;
uniform vec3 u_row1;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  vec3 p = vec3(a_pos, 1.0);
  gl_Position = vec4(dot(u_row0, p), dot(u_row1, p), 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";

// The third argument to texture2D is a level-of-detail bias: at -0.5, a mipmapped texture is
// sampled nearer its finer level.
const char* const kQuadFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
uniform vec4 u_mul;
uniform vec4 u_add;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv, -0.5) * v_color * u_mul + u_add;
}
)";

// Each vertex carries its own colour; only its alpha is scaled, by the u_alpha value that
// draw_shape passes.
const char* const kShapeVertexShader = R"(
attribute vec2 a_pos;
attribute vec4 a_color;
uniform vec3 u_row0;
uniform vec3 u_row1;
uniform float u_alpha;
varying vec4 v_color;
void main() {
  vec3 p = vec3(a_pos, 1.0);
  gl_Position = vec4(dot(u_row0, p), dot(u_row1, p), 0.0, 1.0);
  v_color = vec4(a_color.rgb, a_color.a * u_alpha);
}
)";

const char* const kShapeFragmentShader = R"(
precision mediump float;
uniform vec4 u_mul;
uniform vec4 u_add;
varying vec4 v_color;
void main() {
  gl_FragColor = v_color * u_mul + u_add;
}
)";

// Each vertex keeps its x and slides along its y range, wrapping to the start, at its own phase
// (a_phase.x) and speed (a_phase.y).
const char* const kStarsVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec2 a_range;
attribute vec2 a_phase;
uniform vec3 u_row0;
uniform vec3 u_row1;
uniform float u_time;
varying vec2 v_uv;
void main() {
  float f = fract(a_phase.x + a_phase.y * u_time);
  vec3 p = vec3(a_pos.x, a_range.x + (a_range.y - a_range.x) * f, 1.0);
  gl_Position = vec4(dot(u_row0, p), dot(u_row1, p), 0.0, 1.0);
  v_uv = a_uv;
}
)";

// Declares no u_mul or u_add, so the star draw ignores the colour stack.
const char* const kStarsFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv);
}
)";

// The logs are zero-filled arrays of this size, so a log stays terminated even when GL writes
// nothing into it.
constexpr std::size_t kLogSize = 1024;

// Returns a compiled shader, or deletes it and throws with the driver's compile log.
GLuint compile_shader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[kLogSize] = {};
    GLsizei length = 0;
    glGetShaderInfoLog(shader, kLogSize, &length, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("shader: ") + log);
  }
  return shader;
}

// A colour channel from 0 to 1 as a byte; NaN gives 0.
inline uint8_t color_byte(float v) {
  // The negated test sends both negatives and NaN to 0. For example, 0.5 gives 127.5 + 0.5 = 128
  // after truncation.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

inline bool is_power_of_two(uint32_t n) {
  // Subtracting 1 and masking clears the lowest set bit: 64 & 63 = 0 passes, while 96 & 95 = 64
  // fails.
  return n != 0 && (n & (n - 1)) == 0;
}

// Buffer sizes go to GL as GLsizeiptr, which is 32-bit on armhf.
void check_buffer_size(std::size_t bytes, const char* what) {
  // The comparison is made in 64 bits, so neither side is narrowed, whatever the widths of size_t
  // and GLsizeiptr.
  if (static_cast<uint64_t>(bytes) > static_cast<uint64_t>(std::numeric_limits<GLsizeiptr>::max())) {
    throw std::runtime_error(std::string(what) + ": too large");
  }
}

// Every index that a draw can reach must name a vertex that the vertex data holds: GL ES 2.0 does not
// bound its reads, so an index past the end would read outside the buffer.
void check_indices(const void* indices, std::size_t count, std::size_t vertex_count, const char* what) {
  // Indices are read two bytes at a time through memcpy, so the caller's pointer need not be
  // aligned. With 10 vertices, index 10 throws; with 0 vertices, any index throws; with a count of
  // 0, nothing is checked.
  const auto* bytes = static_cast<const unsigned char*>(indices);
  for (std::size_t i = 0; i < count; ++i) {
    uint16_t index;
    std::memcpy(&index, bytes + i * 2, sizeof index);
    if (index >= vertex_count) {
      throw std::runtime_error(std::string(what) + ": index " + std::to_string(index) + " at position " +
                               std::to_string(i) + " is past the last of " + std::to_string(vertex_count) +
                               " vertices");
    }
  }
}

// Leaves both new buffers bound; flush, draw_shape and draw_stars each bind their own buffers
// before they draw.
void upload_buffers(uint32_t& vertex_buffer, uint32_t& index_buffer, const void* vertices,
                    std::size_t vertex_bytes, const void* indices, std::size_t index_bytes) {
  glGenBuffers(1, &vertex_buffer);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_bytes), vertices, GL_STATIC_DRAW);
  glGenBuffers(1, &index_buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_bytes), indices, GL_STATIC_DRAW);
}

// While a buffer is bound, GL takes the pointer arguments of glVertexAttribPointer and
// glDrawElements as byte offsets into that buffer.
const void* byte_offset(std::uintptr_t offset) {
  return reinterpret_cast<const void*>(offset);
}

}  // namespace

// The attribute locations are bound before linking, so they take effect at the link; a program
// without one of these attributes simply does not use that binding.
GfxProgram Gfx::link_program(const char* vertex_source, const char* fragment_source) {
  GfxProgram p;
  p.program = glCreateProgram();
  GLuint vertex = 0;
  GLuint fragment = 0;
  try {
    vertex = compile_shader(GL_VERTEX_SHADER, vertex_source);
    fragment = compile_shader(GL_FRAGMENT_SHADER, fragment_source);
  } catch (...) {
    // If the fragment shader failed, this frees the vertex shader; if the vertex shader failed,
    // `vertex` is still 0, which glDeleteShader ignores.
    glDeleteShader(vertex);
    glDeleteProgram(p.program);
    throw;
  }
  glAttachShader(p.program, vertex);
  glAttachShader(p.program, fragment);
  glBindAttribLocation(p.program, kPos, "a_pos");
  glBindAttribLocation(p.program, kUv, "a_uv");
  glBindAttribLocation(p.program, kColor, "a_color");
  glBindAttribLocation(p.program, kRange, "a_range");
  glBindAttribLocation(p.program, kPhase, "a_phase");
  glLinkProgram(p.program);
  // Once attached, the shaders are only flagged here and are freed together with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[kLogSize] = {};
    GLsizei length = 0;
    glGetProgramInfoLog(p.program, kLogSize, &length, log);
    glDeleteProgram(p.program);
    throw std::runtime_error(std::string("program: ") + log);
  }
  // A uniform that a program does not declare (the quad program has no u_alpha or u_time) gets
  // location -1, and GL ignores glUniform calls made with -1.
  p.u_row0 = glGetUniformLocation(p.program, "u_row0");
  p.u_row1 = glGetUniformLocation(p.program, "u_row1");
  p.u_mul = glGetUniformLocation(p.program, "u_mul");
  p.u_add = glGetUniformLocation(p.program, "u_add");
  p.u_alpha = glGetUniformLocation(p.program, "u_alpha");
  p.u_time = glGetUniformLocation(p.program, "u_time");
  // glUniform writes to the program in use, so the program is bound first; every texture the
  // renderer binds goes to unit 0.
  glUseProgram(p.program);
  glUniform1i(glGetUniformLocation(p.program, "u_tex"), 0);
  return p;
}

Gfx::Gfx() {
  // The stack starts with one identity entry, which pop_color_transform never removes.
  color_stack_.reserve(16);
  color_stack_.emplace_back();
  // Many GL ES 2.0 handheld GPUs stop at 4096 and sample a larger texture as black, silently.
  GLint max_side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
  max_texture_size_ = max_side;
  // A frame larger than these makes some drivers write past their buffers instead of failing.
  GLint viewport[2] = {0, 0};
  GLint renderbuffer = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  // Each side takes the smaller limit: viewport dimensions of 8192x8192 with a renderbuffer limit
  // of 4096 allow at most 4096x4096.
  max_frame_width_ = std::min(viewport[0], renderbuffer);
  max_frame_height_ = std::min(viewport[1], renderbuffer);
  try {
    quad_program_ = link_program(kQuadVertexShader, kQuadFragmentShader);
    shape_program_ = link_program(kShapeVertexShader, kShapeFragmentShader);
    stars_program_ = link_program(kStarsVertexShader, kStarsFragmentShader);

    // Quad q is the triangles (c, c+1, c+2) and (c+1, c+3, c+2) with c = 4q.
    std::vector<uint16_t> indices(kQuads * 6);
    // For q = 1, c = 4 and the indices are 4,5,6 and 5,7,6. With draw_quad's corner order (top
    // left, top right, bottom left, bottom right), that makes the triangles TL-TR-BL and TR-BR-BL.
    for (std::size_t q = 0; q < kQuads; ++q) {
      const auto c = static_cast<uint16_t>(q * 4);
      uint16_t* out = &indices[q * 6];
      out[0] = c;
      out[1] = static_cast<uint16_t>(c + 1);
      out[2] = static_cast<uint16_t>(c + 2);
      out[3] = static_cast<uint16_t>(c + 1);
      out[4] = static_cast<uint16_t>(c + 3);
      out[5] = static_cast<uint16_t>(c + 2);
    }
    glGenBuffers(1, &quad_index_buffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_index_buffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);

    // draw_quad flushes once the batch reaches kBatchVertices, so this capacity is enough for a
    // full frame of batches.
    batch_.reserve(kBatchVertices);

    // A texel that is 1 in every channel, so a quad drawn with it shows its vertex colour under
    // the colour transform.
    Pixmap white;
    white.width = 1;
    white.height = 1;
    white.pixels = {255, 255, 255, 255};
    white_ = create_texture(white);
  } catch (...) {
    // release skips ids that are still 0, so only the objects made before the failure are freed.
    release();
    throw;
  }
}

// Every record is zeroed, so a second call deletes nothing. Any queued quads are dropped without
// being drawn.
void Gfx::release() {
  for (GfxProgram* p : {&quad_program_, &shape_program_, &stars_program_}) {
    if (p->program != 0) glDeleteProgram(p->program);
    *p = GfxProgram{};
  }
  if (quad_index_buffer_ != 0) glDeleteBuffers(1, &quad_index_buffer_);
  quad_index_buffer_ = 0;
  if (white_.id != 0) delete_texture(white_);
  white_ = Texture{};
  bound_texture_ = 0;
  batch_.clear();
}

void Gfx::begin_frame(int width, int height) {
  width_ = width;
  height_ = height;
  // width_ and height_ also drive set_rows for every draw in the frame.
  glViewport(0, 0, width, height);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The frame buffer's alpha stays 1 for the rest of the frame.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_BLEND);
  // Source-over blending: result = src * a + dst * (1 - a).
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Drops any colour entries and quads left over from a frame that was never ended.
  color_stack_.clear();
  color_stack_.emplace_back();
  batch_.clear();
  draw_count_ = 0;
}

void Gfx::end_frame() {
  flush();
}

// Frame pixels (origin top left, y down) to clip space, through the matrix first.
void Gfx::set_rows(const GfxProgram& program, const Matrix& m) const {
  // Example: at 800x600, x = 0 maps to -1 and x = 800 to +1, while y = 0 maps to +1 and y = 600 to
  // -1. Before begin_frame, or with a zero size, every vertex lands on the clip point (-1, 1), so
  // draws cover no area.
  double sx = 0.0;
  double sy = 0.0;
  if (width_ > 0 && height_ > 0) {
    sx = 2.0 / width_;
    sy = -2.0 / height_;
  }
  glUniform3f(program.u_row0, static_cast<float>(sx * m.a), static_cast<float>(sx * m.c),
              static_cast<float>(sx * m.tx - 1.0));
  glUniform3f(program.u_row1, static_cast<float>(sy * m.b), static_cast<float>(sy * m.d),
              static_cast<float>(sy * m.ty + 1.0));
}

void Gfx::set_color_uniforms(const GfxProgram& program) const {
  const ColorTransform& top = color_stack_.back();
  glUniform4f(program.u_mul, top.multiplier[0], top.multiplier[1], top.multiplier[2], top.multiplier[3]);
  glUniform4f(program.u_add, top.offset[0], top.offset[1], top.offset[2], top.offset[3]);
}

// The identity matrix is used because draw_quad has already transformed each corner. All queued
// quads share the texture and the colour stack's top at this moment, which is why texture changes
// and colour pushes and pops flush first.
void Gfx::flush() {
  if (batch_.empty()) return;
  glUseProgram(quad_program_.program);
  set_rows(quad_program_, Matrix{});
  set_color_uniforms(quad_program_);
  glBindTexture(GL_TEXTURE_2D, bound_texture_);
  // The attributes read the batch from client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(kPos);
  glEnableVertexAttribArray(kUv);
  glEnableVertexAttribArray(kColor);
  const QuadVertex* v = batch_.data();
  glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, kQuadStride, &v->x);
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, kQuadStride, &v->u);
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kQuadStride, &v->r);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_index_buffer_);
  // For example, 12 vertices make 3 quads, which is 18 indices.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
  glDisableVertexAttribArray(kColor);
  ++draw_count_;
  batch_.clear();
}

void Gfx::draw_quad(const Texture& texture, const PixelRegion& region, const Matrix& m, double width,
                    double height, float r, float g, float b, float a) {
  // bound_texture_ records the texture of the queued quads, not GL's current binding.
  if (texture.id != bound_texture_ || batch_.size() >= kBatchVertices) flush();
  bound_texture_ = texture.id;

  float u_left = 0.0f;
  float u_right = 0.0f;
  float v_top = 0.0f;
  float v_bottom = 0.0f;
  if (texture.width > 0 && texture.height > 0) {
    const auto tw = static_cast<float>(texture.width);
    const auto th = static_cast<float>(texture.height);
    u_left = static_cast<float>(region.x) / tw;
    // The sums are taken in 64 bits. For example, a 256-wide texture with region x 64 and width 32
    // gives u from 0.25 to 0.375; a texture with a zero side leaves every uv at 0.
    u_right = static_cast<float>(static_cast<int64_t>(region.x) + region.width) / tw;
    v_top = static_cast<float>(region.y) / th;
    v_bottom = static_cast<float>(static_cast<int64_t>(region.y) + region.height) / th;
  }
  const uint8_t rb = color_byte(r);
  const uint8_t gb = color_byte(g);
  const uint8_t bb = color_byte(b);
  const uint8_t ab = color_byte(a);

  auto corner = [&](double x, double y, float u, float v) {
    batch_.push_back(QuadVertex{static_cast<float>(m.a * x + m.c * y + m.tx),
                                static_cast<float>(m.b * x + m.d * y + m.ty), u, v, rb, gb, bb, ab});
  };
  corner(0.0, 0.0, u_left, v_top);
  corner(width, 0.0, u_right, v_top);
  corner(0.0, height, u_left, v_bottom);
  corner(width, height, u_right, v_bottom);
}

void Gfx::push_color_transform(const ColorTransform& t) {
  flush();
  // The new entry applies t first and then the old top: (c * tm + to) * Tm + To. With a top of
  // multiplier 0.5 and offset 0.1, and t of multiplier 2 and offset 0.2, the result is multiplier
  // 1.0 and offset 0.2.
  const ColorTransform top = color_stack_.back();
  ColorTransform next;
  for (std::size_t i = 0; i < 4; ++i) {
    next.multiplier[i] = t.multiplier[i] * top.multiplier[i];
    next.offset[i] = t.offset[i] * top.multiplier[i] + top.offset[i];
  }
  color_stack_.push_back(next);
}

void Gfx::pop_color_transform() {
  // Quads queued under the entry about to be popped are drawn with that entry.
  flush();
  // The frame's own identity entry stays, so an unmatched pop cannot empty the stack.
  if (color_stack_.size() > 1) color_stack_.pop_back();
}

void Gfx::draw_shape(const ShapeMesh& mesh, uint32_t first_index, uint32_t triangle_count, float alpha,
                     const Matrix& matrix) {
  // Ranges come from level files: one that leaves the index buffer is not drawn.
  const uint64_t end = uint64_t{first_index} + uint64_t{triangle_count} * 3;
  if (end > mesh.index_count) return;

  flush();
  glUseProgram(shape_program_.program);
  set_rows(shape_program_, matrix);
  set_color_uniforms(shape_program_);
  glUniform1f(shape_program_.u_alpha, alpha);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
  glEnableVertexAttribArray(kPos);
  glEnableVertexAttribArray(kColor);
  // The shape program has no a_uv, so the array enabled by flush is turned off here.
  glDisableVertexAttribArray(kUv);
  glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, kShapeStride, byte_offset(0));
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, kShapeStride, byte_offset(8));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangle_count * 3), GL_UNSIGNED_SHORT,
                 byte_offset(std::uintptr_t{first_index} * 2));
  glDisableVertexAttribArray(kColor);
  ++draw_count_;
}

void Gfx::draw_stars(const StarMesh& mesh, const Texture& texture, const Matrix& matrix, float time) {
  flush();
  // Blending is off for the stars, so their texels replace the frame's pixels, alpha included.
  glDisable(GL_BLEND);
  glUseProgram(stars_program_.program);
  set_rows(stars_program_, matrix);
  // Example: with phase 0.25 and speed 0.5, time 1.5 gives fract(1.0) = 0, placing the vertex at
  // the start of its range; time 2.0 gives 0.25, a quarter of the way along.
  glUniform1f(stars_program_.u_time, time);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  // flush binds the batch's texture itself before it draws, so the stars texture left bound here
  // never reaches later quads.
  bound_texture_ = 0;
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer);
  const GLuint attributes[] = {kPos, kUv, kRange, kPhase};
  for (std::uintptr_t i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(attributes[i]);
    glVertexAttribPointer(attributes[i], 2, GL_FLOAT, GL_FALSE, kStarStride, byte_offset(i * 8));
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer);
  // A negative triangle count becomes an empty draw. create_star_mesh keeps the count at or below
  // INT_MAX / 3, so the product fits an int.
  glDrawElements(GL_TRIANGLES, std::max(mesh.triangle_count, 0) * 3, GL_UNSIGNED_SHORT, nullptr);
  // Position and uv stay enabled, as the quad program uses them too.
  glDisableVertexAttribArray(kRange);
  glDisableVertexAttribArray(kPhase);
  glEnable(GL_BLEND);
  ++draw_count_;
}

Texture Gfx::create_texture(const Pixmap& pixmap) {
  // The product is taken in 64 bits; 70000x70000x4, for instance, does not fit 32 bits. Sides are
  // capped at INT_MAX because glTexImage2D takes them as signed sizes, and pixel bytes beyond
  // `need` are ignored.
  const uint64_t need = uint64_t{pixmap.width} * pixmap.height * 4;
  if (pixmap.width > static_cast<uint32_t>(INT_MAX) || pixmap.height > static_cast<uint32_t>(INT_MAX) ||
      pixmap.pixels.size() < need) {
    throw std::runtime_error("texture: " + std::to_string(pixmap.pixels.size()) + " pixel bytes for a " +
                             std::to_string(pixmap.width) + "x" + std::to_string(pixmap.height) + " image");
  }
  if (pixmap.width > static_cast<uint32_t>(max_texture_size_) ||
      pixmap.height > static_cast<uint32_t>(max_texture_size_)) {
    throw std::runtime_error("texture: " + std::to_string(pixmap.width) + "x" +
                             std::to_string(pixmap.height) + " is larger than this GPU's largest texture, " +
                             std::to_string(max_texture_size_) + " pixels a side (GL_MAX_TEXTURE_SIZE)");
  }
  // Binding the new texture changes what pending quads would be drawn with.
  flush();
  Texture t;
  glGenTextures(1, &t.id);
  t.width = static_cast<int>(pixmap.width);
  t.height = static_cast<int>(pixmap.height);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // GL ES 2.0 mipmaps only power-of-two textures and requires clamp-to-edge wrapping on the
  // others, so mipmaps are limited to power-of-two sides and both wraps are clamped.
  const bool mipmapped = is_power_of_two(pixmap.width) && is_power_of_two(pixmap.height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of width * 4 bytes are always 4-byte aligned, the default unpack alignment.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixmap.pixels.data());
  if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
  bound_texture_ = 0;
  return t;
}

void Gfx::delete_texture(Texture& texture) {
  // The record is zeroed, so release's id check skips it afterwards.
  glDeleteTextures(1, &texture.id);
  texture = Texture{};
}

ShapeMesh Gfx::create_shape_mesh(const void* vertices, std::size_t vertex_bytes, const void* indices,
                                 std::size_t index_bytes) {
  // Every check runs before any GL object exists, so a throw leaves nothing to free.
  check_buffer_size(vertex_bytes, "shape mesh");
  check_buffer_size(index_bytes, "shape mesh");
  // An odd trailing byte is left out of the count but still uploaded. The count is capped at
  // INT_MAX because draw counts go to GL as signed sizes.
  const std::size_t index_count = index_bytes / 2;
  if (index_count > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("shape mesh: too large");
  // The vertex count rounds down: 100 bytes make 4 vertices, so index 4 throws.
  check_indices(indices, index_count, vertex_bytes / kShapeStride, "shape mesh");
  ShapeMesh mesh;
  upload_buffers(mesh.vertex_buffer, mesh.index_buffer, vertices, vertex_bytes, indices, index_bytes);
  mesh.index_count = static_cast<uint32_t>(index_count);
  return mesh;
}

StarMesh Gfx::create_star_mesh(const void* vertices, std::size_t vertex_bytes, const void* indices,
                               std::size_t index_bytes) {
  check_buffer_size(vertex_bytes, "star mesh");
  check_buffer_size(index_bytes, "star mesh");
  // Example: 20 index bytes make 3 triangles, so 9 indices are checked and the last 2 bytes are
  // uploaded unused.
  const std::size_t triangles = index_bytes / 6;
  if (triangles > static_cast<std::size_t>(INT_MAX / 3)) throw std::runtime_error("star mesh: too large");
  check_indices(indices, triangles * 3, vertex_bytes / kStarStride, "star mesh");
  StarMesh mesh;
  upload_buffers(mesh.vertex_buffer, mesh.index_buffer, vertices, vertex_bytes, indices, index_bytes);
  mesh.triangle_count = static_cast<int>(triangles);
  return mesh;
}

void Gfx::delete_shape_mesh(ShapeMesh& mesh) {
  glDeleteBuffers(1, &mesh.vertex_buffer);
  glDeleteBuffers(1, &mesh.index_buffer);
  mesh = ShapeMesh{};
}

void Gfx::delete_star_mesh(StarMesh& mesh) {
  glDeleteBuffers(1, &mesh.vertex_buffer);
  glDeleteBuffers(1, &mesh.index_buffer);
  mesh = StarMesh{};
}

void Gfx::check_frame_size(int width, int height) const {
  // The limits are the ones the constructor read; the check fails if either side exceeds its
  // limit.
  if (width <= max_frame_width_ && height <= max_frame_height_) return;
  throw std::runtime_error(
      "the window is " + std::to_string(width) + "x" + std::to_string(height) +
      " pixels, more than this GPU can draw: " + std::to_string(max_frame_width_) + "x" +
      std::to_string(max_frame_height_) +
      " at most (GL_MAX_VIEWPORT_DIMS, GL_MAX_RENDERBUFFER_SIZE); choose a smaller --size");
}

std::vector<uint8_t> Gfx::read_pixels(int width, int height) {
  // Quads still queued are drawn first, so they appear in the pixels read.
  flush();
  if (width <= 0 || height <= 0) return {};
  const uint64_t row = uint64_t(width) * 4;
  const uint64_t total = row * uint64_t(height);
  // The cap keeps the buffer and the iterator offsets below half of size_t's range.
  if (total > std::numeric_limits<std::size_t>::max() / 2)
    throw std::runtime_error("read_pixels: frame too large");
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> pixels(static_cast<std::size_t>(total));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL delivers the bottom row first; the caller gets the top row first.
  const auto row_bytes = static_cast<std::size_t>(row);
  // Example: with a height of 3, rows 0 and 2 are swapped and row 1 stays in place. A height of 1
  // swaps nothing.
  for (std::size_t top = 0, bottom = static_cast<std::size_t>(height) - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * row_bytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * row_bytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row_bytes));
  }
  return pixels;
}

}  // namespace gfx
