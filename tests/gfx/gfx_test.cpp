// The renderer driven as the player drives it, on a real OpenGL ES 2.0 context (Mesa's llvmpipe
// through SDL's offscreen driver); results are read back from the frame buffer.
#include "gfx/gfx.h"

#include <GLES2/gl2.h>
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/gfx/gl_context.h"

using namespace gfx;

namespace {

constexpr int kW = gl_test::kWindowWidth;
constexpr int kH = gl_test::kWindowHeight;

// Expected colours are computed in exact arithmetic from the renderer's formulas. The GL pipeline
// works on 8-bit channels: vertex colours and texels are stored as bytes, llvmpipe blends in 8-bit
// fixed point and writes bytes, so each step may be off by one unit; two units cover the chain.
constexpr double kTolerance = 2.0;

// A colour on the 0..255 scale.
struct Rgb {
  double r, g, b;
};

// Source-over blending as the renderer sets it up: src * alpha + dst * (1 - alpha).
Rgb blend(Rgb src, double alpha, Rgb dst) {
  return {src.r * alpha + dst.r * (1 - alpha), src.g * alpha + dst.g * (1 - alpha),
          src.b * alpha + dst.b * (1 - alpha)};
}

// The byte a colour channel from 0 to 1 becomes: v * 255 + 0.5, truncated.
double byte_of(double v) {
  return std::floor(v * 255 + 0.5);
}

// A background colour as bytes, given on the 0..1 scale.
Rgb bytes_of(double r, double g, double b) {
  return {byte_of(r), byte_of(g), byte_of(b)};
}

constexpr Rgb kBlack{0, 0, 0};

class Frame {
 public:
  explicit Frame(std::vector<uint8_t> pixels) : pixels_(std::move(pixels)) {}
  const uint8_t* at(int x, int y) const { return &pixels_[(static_cast<std::size_t>(y) * kW + x) * 4]; }
  const std::vector<uint8_t>& bytes() const { return pixels_; }

 private:
  std::vector<uint8_t> pixels_;
};

::testing::AssertionResult pixel_near(const Frame& frame, int x, int y, Rgb want,
                                      double tolerance = kTolerance) {
  const uint8_t* p = frame.at(x, y);
  if (std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
      std::abs(p[2] - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2])
         << ", expected " << want.r << " " << want.g << " " << want.b << " within " << tolerance;
}

Pixmap solid_pixmap(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
  Pixmap p;
  p.width = width;
  p.height = height;
  for (uint32_t i = 0; i < width * height; ++i)
    p.pixels.insert(p.pixels.end(), rgba.begin(), rgba.end());
  return p;
}

// 4x4 texels: red, green over blue, half-transparent white (alpha byte 128).
Pixmap quadrant_pixmap() {
  const std::array<uint8_t, 4> tl{255, 0, 0, 255}, tr{0, 255, 0, 255}, bl{0, 0, 255, 255},
      br{255, 255, 255, 128};
  Pixmap p;
  p.width = 4;
  p.height = 4;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const auto& c = y < 2 ? (x < 2 ? tl : tr) : (x < 2 ? bl : br);
      p.pixels.insert(p.pixels.end(), c.begin(), c.end());
    }
  }
  return p;
}

Matrix translate(double x, double y) {
  Matrix m;
  m.tx = x;
  m.ty = y;
  return m;
}

ColorTransform color_transform(std::array<float, 4> multiplier, std::array<float, 4> offset) {
  ColorTransform t;
  t.multiplier = multiplier;
  t.offset = offset;
  return t;
}

struct ShapeVertex {
  float x, y, r, g, b, a;
};
static_assert(sizeof(ShapeVertex) == 24);

struct StarVertex {
  float x, y, u, v, range_start, range_end, phase, speed;
};
static_assert(sizeof(StarVertex) == 32);

template <typename T>
std::size_t byte_size(const std::vector<T>& v) {
  return v.size() * sizeof(T);
}

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_test::context_error().empty()) << gl_test::context_error();
    gfx_ = std::make_unique<Gfx>();
  }

  void TearDown() override {
    if (!gfx_) return;
    for (Texture& t : textures_)
      gfx_->delete_texture(t);
    for (ShapeMesh& m : shapes_)
      gfx_->delete_shape_mesh(m);
    for (StarMesh& m : stars_)
      gfx_->delete_star_mesh(m);
    gfx_->release();
    // The renderer queries no GL errors itself; every test checks that it caused none.
    EXPECT_EQ(gl_test::take_gl_error(), static_cast<unsigned>(GL_NO_ERROR));
  }

  Gfx& gfx() { return *gfx_; }

  Texture texture(const Pixmap& p) {
    textures_.push_back(gfx_->create_texture(p));
    return textures_.back();
  }

  ShapeMesh shape(const std::vector<ShapeVertex>& vertices, const std::vector<uint16_t>& indices) {
    shapes_.push_back(
        gfx_->create_shape_mesh(vertices.data(), byte_size(vertices), indices.data(), byte_size(indices)));
    return shapes_.back();
  }

  StarMesh stars(const std::vector<StarVertex>& vertices, const std::vector<uint16_t>& indices) {
    stars_.push_back(
        gfx_->create_star_mesh(vertices.data(), byte_size(vertices), indices.data(), byte_size(indices)));
    return stars_.back();
  }

  // A solid rectangle: the white texture tinted, as the display list draws a Quad.
  void solid(double x, double y, double w, double h, float r, float g, float b, float a = 1.0f) {
    gfx_->draw_quad(gfx_->white_texture(), {0, 0, 1, 1}, translate(x, y), w, h, r, g, b, a);
  }

  Frame frame() { return Frame(gfx_->read_pixels(kW, kH)); }

  std::unique_ptr<Gfx> gfx_;
  std::vector<Texture> textures_;
  std::vector<ShapeMesh> shapes_;
  std::vector<StarMesh> stars_;
};

TEST_F(GfxTest, QuadsShowTheirRegionThroughTheMatrixAndBlendWithAlpha) {
  if (!gl_test::shader_floor_works())
    GTEST_SKIP() << "this GL computes floor() wrongly (llvmpipe under qemu-arm)";
  const Texture t = texture(quadrant_pixmap());
  const Rgb bg = bytes_of(0.2, 0.4, 0.6);
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, kH, 0.2f, 0.4f, 0.6f);
  // The whole texture on 64x64 pixels at the top left: the pixmap's first row is at the top.
  gfx().draw_quad(t, {0, 0, 4, 4}, translate(0, 0), 64, 64, 1, 1, 1, 1);
  // The red quadrant only, at half alpha.
  gfx().draw_quad(t, {0, 0, 2, 2}, translate(64, 0), 32, 32, 1, 1, 1, 0.5f);
  // The green quadrant, 16x16 local units scaled by 2.
  Matrix scaled = translate(64, 64);
  scaled.a = 2;
  scaled.d = 2;
  gfx().draw_quad(t, {2, 0, 2, 2}, scaled, 16, 16, 1, 1, 1, 1);
  // Turned by 90 degrees: local (x, y) lands at (120 - y, 96 + x).
  const Matrix turned{0, 1, -1, 0, 120, 96};
  gfx().draw_quad(t, {0, 0, 4, 4}, turned, 32, 16, 1, 1, 1, 1);
  gfx().end_frame();
  const Frame f = frame();

  EXPECT_TRUE(pixel_near(f, 16, 16, red));
  EXPECT_TRUE(pixel_near(f, 48, 16, green));
  EXPECT_TRUE(pixel_near(f, 16, 48, blue));
  EXPECT_TRUE(pixel_near(f, 48, 48, blend(white, 128 / 255.0, bg)));  // texel alpha
  EXPECT_TRUE(pixel_near(f, 80, 16, blend(red, 128 / 255.0, bg)));    // vertex alpha 0.5 -> byte 128
  EXPECT_TRUE(pixel_near(f, 80, 80, green));
  EXPECT_TRUE(pixel_near(f, 100, 80, bg));  // right of the scaled quad's 32 pixels
  EXPECT_TRUE(pixel_near(f, 116, 104, red));
  EXPECT_TRUE(pixel_near(f, 116, 120, green));
  EXPECT_TRUE(pixel_near(f, 108, 104, blue));
  EXPECT_TRUE(pixel_near(f, 100, 104, bg));  // left of the turned quad's 16 pixels
}

TEST_F(GfxTest, ColourChannelsBecomeRoundedClampedBytes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int byte;
  };
  const Case cases[] = {{1.0f, 255}, {0.5f, 128}, {-1.0f, 0},  {2.0f, 255},
                        {0.0f, 0},   {nan, 0},    {0.25f, 64}, {0.75f, 191}};

  gfx().begin_frame(kW, kH);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Top half: the value as the red channel of an opaque quad. Bottom half: the value as the alpha
    // of a white quad over the black clear colour.
    solid(i * 8.0, 0, 8, 64, cases[i].value, 0, 0, 1);
    solid(i * 8.0, 64, 8, 64, 1, 1, 1, cases[i].value);
  }
  gfx().end_frame();
  const Frame f = frame();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("value " + std::to_string(cases[i].value));
    const int x = static_cast<int>(i * 8 + 4);
    // Opaque draws store the byte unchanged: no tolerance, or 127 and 128 could not be told apart.
    EXPECT_TRUE(pixel_near(f, x, 32, {double(cases[i].byte), 0, 0}, 0.0));
    // Blending with alpha byte A over black gives 255 * A / 255 in 8-bit fixed point.
    const double v = cases[i].byte;
    EXPECT_TRUE(pixel_near(f, x, 96, {v, v, v}, 1.0));
  }
}

TEST_F(GfxTest, OneDrawCallPerRunOfOneTexture) {
  const Texture a = texture(solid_pixmap(2, 2, {255, 0, 0, 255}));
  const Texture b = texture(solid_pixmap(2, 2, {0, 0, 255, 255}));
  struct Case {
    std::string textures;  // one quad per letter
    int draws;
  };
  const Case cases[] = {{"", 0}, {"A", 1}, {"AA", 1}, {"ABA", 3}, {"AAB", 2}, {"WAAW", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("quads " + c.textures);
    gfx().begin_frame(kW, kH);
    for (std::size_t i = 0; i < c.textures.size(); ++i) {
      const char letter = c.textures[i];
      const Texture& t = letter == 'A' ? a : letter == 'B' ? b : gfx().white_texture();
      gfx().draw_quad(t, {0, 0, 2, 2}, translate(i * 16.0, 0), 16, 16, 1, 1, 1, 1);
    }
    gfx().end_frame();
    EXPECT_EQ(gfx().draw_count(), c.draws);
    // The cursor's pass ends the frame a second time; with nothing pending it draws nothing.
    gfx().end_frame();
    EXPECT_EQ(gfx().draw_count(), c.draws);
  }
}

TEST_F(GfxTest, QuadsAfterAFullBatchGoIntoASecondDrawCall) {
  // 4097 one-pixel quads of one texture, each on its own pixel: the 4097th does not fit the batch.
  constexpr int kQuads = 4097;
  gfx().begin_frame(kW, kH);
  for (int i = 0; i < kQuads; ++i)
    solid(i % kW, i / kW, 1, 1, 1, 1, 1);
  gfx().end_frame();
  EXPECT_EQ(gfx().draw_count(), 2);

  // Both draw calls reached the screen in full.
  const Frame f = frame();
  int lit = 0;
  for (int i = 0; i < kW * kH; ++i)
    lit += f.bytes()[static_cast<std::size_t>(i) * 4] == 255 ? 1 : 0;
  EXPECT_EQ(lit, kQuads);
  EXPECT_TRUE(pixel_near(f, (kQuads - 1) % kW, (kQuads - 1) / kW, {255, 255, 255}, 0));
  EXPECT_TRUE(pixel_near(f, kQuads % kW, kQuads / kW, kBlack, 0));
}

TEST_F(GfxTest, BeginFrameDropsPendingQuads) {
  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, kH, 1, 1, 1);
  gfx().begin_frame(kW, kH);
  gfx().end_frame();
  EXPECT_EQ(gfx().draw_count(), 0);
  EXPECT_TRUE(pixel_near(frame(), 64, 64, kBlack, 0));
}

TEST_F(GfxTest, ColourTransformsNestAndPopBack) {
  const ColorTransform outer = color_transform({0.5f, 0.5f, 1.0f, 1.0f}, {0.25f, 0.0f, 0.1f, 0.0f});
  const ColorTransform inner = color_transform({0.5f, 1.0f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.0f, 0.0f});
  // What a transform does to a colour, channel by channel: colour * multiplier + offset.
  auto apply = [](const ColorTransform& t, std::array<double, 4> c) {
    for (int i = 0; i < 4; ++i)
      c[i] = c[i] * t.multiplier[i] + t.offset[i];
    return c;
  };
  // The frame buffer stores each channel clamped to 0..1.
  auto rgb = [](std::array<double, 4> c) {
    for (double& v : c)
      v = std::clamp(v, 0.0, 1.0);
    return Rgb{c[0] * 255, c[1] * 255, c[2] * 255};
  };
  const std::array<double, 4> white{1, 1, 1, 1};
  const std::array<double, 4> in_outer = apply(outer, white);
  const std::array<double, 4> in_both = apply(outer, apply(inner, white));  // inner first

  gfx().begin_frame(kW, kH);
  solid(0, 0, 16, 16, 1, 1, 1);
  gfx().push_color_transform(outer);
  solid(16, 0, 16, 16, 1, 1, 1);
  gfx().push_color_transform(inner);
  solid(32, 0, 16, 16, 1, 1, 1);
  gfx().pop_color_transform();
  solid(48, 0, 16, 16, 1, 1, 1);
  gfx().pop_color_transform();
  solid(64, 0, 16, 16, 1, 1, 1);
  gfx().pop_color_transform();  // unmatched: the frame's identity entry stays
  solid(80, 0, 16, 16, 1, 1, 1);
  gfx().end_frame();
  // Every push and pop draws the quads before it.
  EXPECT_EQ(gfx().draw_count(), 6);

  const Frame f = frame();
  const Rgb white_rgb{255, 255, 255};
  EXPECT_TRUE(pixel_near(f, 8, 8, white_rgb));
  EXPECT_TRUE(pixel_near(f, 24, 8, rgb(in_outer)));
  // The inner alpha multiplier halves the alpha: the quad blends with the black clear colour.
  EXPECT_NEAR(in_both[3], 0.5, 1e-6);
  EXPECT_TRUE(pixel_near(f, 40, 8, blend(rgb(in_both), in_both[3], kBlack)));
  EXPECT_TRUE(pixel_near(f, 56, 8, rgb(in_outer)));
  EXPECT_TRUE(pixel_near(f, 72, 8, white_rgb));
  EXPECT_TRUE(pixel_near(f, 88, 8, white_rgb));
}

// Three squares of two triangles each: square k spans x 8+40k..40+40k and y 8..40, and its six
// indices start at position 6k.
std::vector<ShapeVertex> three_squares() {
  const std::array<std::array<float, 4>, 3> colours{{{1, 0, 0, 1}, {0.8f, 0.6f, 0.2f, 1}, {0, 0, 1, 1}}};
  std::vector<ShapeVertex> v;
  for (int k = 0; k < 3; ++k) {
    const float x0 = 8.0f + 40 * k, x1 = x0 + 32;
    const auto& c = colours[k];
    for (auto [x, y] : {std::pair{x0, 8.0f}, {x1, 8.0f}, {x0, 40.0f}, {x1, 40.0f}}) {
      v.push_back({x, y, c[0], c[1], c[2], c[3]});
    }
  }
  return v;
}

std::vector<uint16_t> square_indices(int squares) {
  std::vector<uint16_t> indices;
  for (int k = 0; k < squares; ++k) {
    const auto c = static_cast<uint16_t>(4 * k);
    for (int d : {0, 1, 2, 1, 3, 2})
      indices.push_back(static_cast<uint16_t>(c + d));
  }
  return indices;
}

TEST_F(GfxTest, ShapeDrawsItsIndexRangeWithAlphaMatrixAndColourTransform) {
  const ShapeMesh mesh = shape(three_squares(), square_indices(3));
  EXPECT_EQ(mesh.index_count, 18u);
  Matrix m;
  m.d = 2;
  m.ty = 10;  // y 8..40 becomes 26..90

  gfx().begin_frame(kW, kH);
  gfx().push_color_transform(color_transform({1, 0.5f, 1, 1}, {0, 0, 0.2f, 0}));
  gfx().draw_shape(mesh, 6, 2, 0.5f, m);  // indices 6 to 11: the middle square
  gfx().pop_color_transform();
  gfx().end_frame();
  EXPECT_EQ(gfx().draw_count(), 1);

  const Frame f = frame();
  // Vertex colour (0.8, 0.6, 0.2) transformed to (0.8, 0.3, 0.4); alpha 1 * 0.5 over black.
  const Rgb drawn = blend({0.8 * 255, 0.3 * 255, 0.4 * 255}, 0.5, kBlack);
  EXPECT_TRUE(pixel_near(f, 64, 58, drawn));
  EXPECT_TRUE(pixel_near(f, 64, 88, drawn));
  EXPECT_TRUE(pixel_near(f, 64, 93, kBlack, 0));
  EXPECT_TRUE(pixel_near(f, 24, 58, kBlack, 0));   // first square: not in the range
  EXPECT_TRUE(pixel_near(f, 104, 58, kBlack, 0));  // last square: not in the range
}

TEST_F(GfxTest, ShapeRangesOutsideTheIndexBufferDrawNothing) {
  const ShapeMesh mesh = shape(three_squares(), square_indices(2));  // 12 indices
  struct Case {
    uint32_t first, count;
    bool drawn;
  };
  const Case cases[] = {
      {0, 4, true},             // all of it
      {6, 2, true},             // ends at the last index
      {12, 0, true},            // empty range at the end
      {10, 1, false},           // runs one index past the end
      {0, 5, false},            // three indices past the end
      {13, 0, false},           // starts past the end
      {0xFFFFFFFFu, 1, false},  // first index at the top of the range
      {0, 0x55555556u, false},  // count * 3 wraps around in 32 bits to 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("first " + std::to_string(c.first) + " count " + std::to_string(c.count));
    gfx().begin_frame(kW, kH);
    gfx().draw_shape(mesh, c.first, c.count, 1.0f, Matrix{});
    gfx().end_frame();
    EXPECT_EQ(gfx().draw_count(), c.drawn ? 1 : 0);
  }
  // A deleted mesh has no indices left to draw.
  ShapeMesh deleted = mesh;
  gfx().delete_shape_mesh(deleted);
  shapes_.clear();
  EXPECT_EQ(deleted.vertex_buffer, 0u);
  EXPECT_EQ(deleted.index_buffer, 0u);
  EXPECT_EQ(deleted.index_count, 0u);
  EXPECT_FALSE(glIsBuffer(mesh.vertex_buffer));
  EXPECT_FALSE(glIsBuffer(mesh.index_buffer));
  gfx().begin_frame(kW, kH);
  gfx().draw_shape(deleted, 0, 2, 1.0f, Matrix{});
  gfx().end_frame();
  EXPECT_EQ(gfx().draw_count(), 0);
}

TEST_F(GfxTest, MeshCreatorsRefuseIndicesPastTheVertices) {
  auto bytes = [](std::size_t n) { return std::vector<uint8_t>(n, 0); };
  auto index_bytes = [](std::vector<uint16_t> indices, std::size_t extra = 0) {
    std::vector<uint8_t> out(indices.size() * 2 + extra, 0);
    std::memcpy(out.data(), indices.data(), indices.size() * 2);
    return out;
  };
  struct Case {
    const char* name;
    bool star;
    std::vector<uint8_t> vertices, indices;
    const char* error;  // beginning of the message, or null when the mesh is made
    int triangles;      // star mesh: expected triangle count
  };
  const Case cases[] = {
      {"shape: all indices inside", false, bytes(4 * 24), index_bytes({0, 1, 2, 1, 3, 2}), nullptr, 0},
      {"shape: index 4 of 4 vertices", false, bytes(4 * 24), index_bytes({0, 1, 4}), "shape mesh: index 4 ",
       0},
      {"shape: a partial fifth vertex does not count", false, bytes(4 * 24 + 23), index_bytes({4, 0, 1}),
       "shape mesh: index 4 ", 0},
      {"shape: a trailing odd byte is no index", false, bytes(3 * 24), index_bytes({0, 1, 2}, 1), nullptr, 0},
      {"shape: no data at all", false, bytes(0), bytes(0), nullptr, 0},
      {"star: all indices inside", true, bytes(4 * 32), index_bytes({0, 1, 2, 1, 3, 2}), nullptr, 2},
      {"star: index past the vertices", true, bytes(4 * 32), index_bytes({0, 1, 2, 1, 3, 4}),
       "star mesh: index 4 ", 0},
      {"star: indices after the last whole triangle are never drawn", true, bytes(3 * 32),
       index_bytes({0, 1, 2, 9}), nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      if (c.star) {
        StarMesh m =
            gfx().create_star_mesh(c.vertices.data(), c.vertices.size(), c.indices.data(), c.indices.size());
        EXPECT_EQ(m.triangle_count, c.triangles);
        EXPECT_TRUE(glIsBuffer(m.vertex_buffer) && glIsBuffer(m.index_buffer));
        gfx().delete_star_mesh(m);
        EXPECT_EQ(m.vertex_buffer, 0u);
        EXPECT_EQ(m.triangle_count, 0);
      } else {
        ShapeMesh m =
            gfx().create_shape_mesh(c.vertices.data(), c.vertices.size(), c.indices.data(), c.indices.size());
        EXPECT_EQ(m.index_count, c.indices.size() / 2);
        gfx().delete_shape_mesh(m);
      }
      EXPECT_EQ(c.error, nullptr) << "no error";
    } catch (const std::runtime_error& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

TEST_F(GfxTest, StarsSlideAlongTheirRangesWithTime) {
  if (!gl_test::shader_floor_works())
    GTEST_SKIP() << "this GL computes floor() wrongly (llvmpipe under qemu-arm)";
  // One star: a 16x16 square whose vertices all have phase 0.25 and speed 0.5; its top edge slides
  // over y 0..100 and its bottom edge over 16..116, and the matrix moves it 10 pixels right.
  const Texture star_texture = texture(solid_pixmap(2, 2, {0, 200, 100, 128}));
  const StarMesh mesh = stars(
      {
          {40, 0, 0, 0, 0, 100, 0.25f, 0.5f},
          {56, 0, 1, 0, 0, 100, 0.25f, 0.5f},
          {40, 0, 0, 1, 16, 116, 0.25f, 0.5f},
          {56, 0, 1, 1, 16, 116, 0.25f, 0.5f},
      },
      {0, 1, 2, 1, 3, 2});
  const Rgb bg = bytes_of(0.2, 0.4, 0.6);
  // Blending is off for stars: the texel's alpha of 128 does not mix in the background.
  const Rgb star{0, 200, 100};
  struct Case {
    float time;
    int top;  // 100 * fract(0.25 + 0.5 * time)
  };
  for (const Case c : {Case{0.0f, 25}, Case{1.0f, 75}, Case{1.7f, 10}, Case{2.5f, 50}}) {
    SCOPED_TRACE("time " + std::to_string(c.time));
    gfx().begin_frame(kW, kH);
    solid(0, 0, kW, kH, 0.2f, 0.4f, 0.6f);
    gfx().draw_stars(mesh, star_texture, translate(10, 0), c.time);
    gfx().end_frame();
    EXPECT_EQ(gfx().draw_count(), 2);
    const Frame f = frame();
    EXPECT_TRUE(pixel_near(f, 58, c.top + 8, star));
    EXPECT_TRUE(pixel_near(f, 58, c.top + 40, bg));
    EXPECT_TRUE(pixel_near(f, 45, c.top + 8, bg));  // left of the moved star
  }
}

TEST_F(GfxTest, QuadsAfterStarsRebindTheirTextureAndBlendAgain) {
  const Texture a = texture(solid_pixmap(2, 2, {255, 0, 0, 255}));
  const Texture star_texture = texture(solid_pixmap(2, 2, {0, 200, 100, 255}));
  const StarMesh mesh = stars(
      {
          {40, 0, 0, 0, 0, 0, 0, 0},
          {56, 0, 1, 0, 0, 0, 0, 0},
          {40, 0, 0, 1, 16, 16, 0, 0},
          {56, 0, 1, 1, 16, 16, 0, 0},
      },
      {0, 1, 2, 1, 3, 2});
  const Rgb bg = bytes_of(0.2, 0.4, 0.6);

  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, kH, 0.2f, 0.4f, 0.6f);
  gfx().draw_quad(a, {0, 0, 2, 2}, translate(0, 64), 16, 16, 1, 1, 1, 1);
  gfx().draw_stars(mesh, star_texture, Matrix{}, 0);
  // The same texture as before the stars: it must be bound again, and blending must be back on.
  gfx().draw_quad(a, {0, 0, 2, 2}, translate(0, 96), 16, 16, 1, 1, 1, 0.5f);
  gfx().end_frame();
  EXPECT_EQ(gfx().draw_count(), 4);

  const Frame f = frame();
  EXPECT_TRUE(pixel_near(f, 48, 8, {0, 200, 100}));
  EXPECT_TRUE(pixel_near(f, 8, 72, {255, 0, 0}));
  EXPECT_TRUE(pixel_near(f, 8, 104, blend({255, 0, 0}, 128 / 255.0, bg)));
}

TEST_F(GfxTest, TexturesAreMipmappedOnlyWithPowerOfTwoSides) {
  struct Case {
    uint32_t width, height;
    bool mipmapped;
  };
  const Case cases[] = {{64, 32, true}, {1, 1, true}, {1, 64, true}, {64, 48, false}, {100, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Texture t = gfx().create_texture(solid_pixmap(c.width, c.height, {200, 100, 50, 255}));
    EXPECT_NE(t.id, 0u);
    EXPECT_EQ(t.width, int(c.width));
    EXPECT_EQ(t.height, int(c.height));

    // Drawn at an eighth of its size: a mipmapped texture without its chain would be incomplete and
    // sample black.
    gfx().begin_frame(kW, kH);
    gfx().draw_quad(t, {0, 0, t.width, t.height}, Matrix{}, c.width / 8.0 + 1, c.height / 8.0 + 1, 1, 1, 1,
                    1);
    gfx().end_frame();
    EXPECT_TRUE(pixel_near(frame(), 0, 0, {200, 100, 50}));

    GLint min_filter = 0, mag_filter = 0, wrap_s = 0, wrap_t = 0;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
    EXPECT_EQ(min_filter, c.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    EXPECT_EQ(mag_filter, GL_LINEAR);
    EXPECT_EQ(wrap_s, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrap_t, GL_CLAMP_TO_EDGE);

    const uint32_t id = t.id;
    gfx().delete_texture(t);
    EXPECT_EQ(t.id, 0u);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.height, 0);
    EXPECT_FALSE(glIsTexture(id));
  }
}

TEST_F(GfxTest, CreateTextureRefusesPixelDataThatDoesNotFitTheSize) {
  Pixmap short_rows = solid_pixmap(2, 2, {1, 2, 3, 4});
  short_rows.pixels.pop_back();
  Pixmap too_wide;
  too_wide.width = 0x80000000u;  // no pixels needed with height 0, but beyond an int
  Pixmap no_pixels;
  no_pixels.width = 3;
  no_pixels.height = 3;
  for (const Pixmap* p : {&short_rows, &too_wide, &no_pixels}) {
    SCOPED_TRACE(std::to_string(p->width) + "x" + std::to_string(p->height));
    try {
      gfx().create_texture(*p);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("texture: ", 0), 0u) << e.what();
    }
  }
  // Surplus bytes are fine: only width * height * 4 are read.
  Pixmap surplus = solid_pixmap(2, 2, {1, 2, 3, 4});
  surplus.pixels.push_back(0);
  Texture t = gfx().create_texture(surplus);
  EXPECT_NE(t.id, 0u);
  gfx().delete_texture(t);
}

// A GPU samples a texture beyond its limit as black, silently: such a texture is refused instead.
TEST_F(GfxTest, CreateTextureRefusesSidesAboveTheGpuLimit) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  ASSERT_EQ(gfx().max_texture_size(), limit);
  ASSERT_GE(limit, 64);
  const auto side = static_cast<uint32_t>(limit);
  for (const auto& [width, height] : {std::pair{side + 1, 1u}, std::pair{1u, side + 1}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    try {
      gfx().create_texture(solid_pixmap(width, height, {1, 2, 3, 4}));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "texture: " + size + " is larger than this GPU's largest texture, " +
                                           std::to_string(limit) + " pixels a side (GL_MAX_TEXTURE_SIZE)");
    }
  }
  Texture t = gfx().create_texture(solid_pixmap(side, 1, {1, 2, 3, 4}));
  EXPECT_NE(t.id, 0u);
  gfx().delete_texture(t);
}

// Quads pending when a texture is made are drawn with their own texture first.
TEST_F(GfxTest, CreateTextureDrawsPendingQuadsFirst) {
  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, kH, 0, 0, 1);
  texture(solid_pixmap(4, 4, {255, 0, 0, 255}));
  EXPECT_EQ(gfx().draw_count(), 1);
  gfx().end_frame();
  EXPECT_EQ(gfx().draw_count(), 1);
  EXPECT_TRUE(pixel_near(frame(), kW / 2, kH / 2, Rgb{0, 0, 255}));
}

TEST_F(GfxTest, ReadPixelsGivesTheTopRowFirstWithOpaqueAlpha) {
  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, 1, 1, 0, 0);          // the top row, red
  solid(0, 32, kW, 64, 0, 1, 0, 0.5f);  // half-transparent green: would lower the alpha
  gfx().end_frame();
  const std::vector<uint8_t> pixels = gfx().read_pixels(kW, kH);
  ASSERT_EQ(pixels.size(), std::size_t{kW} * kH * 4);
  const Frame f(pixels);
  for (int x = 0; x < kW; ++x)
    EXPECT_TRUE(pixel_near(f, x, 0, {255, 0, 0}, 0));
  EXPECT_TRUE(pixel_near(f, 0, 1, kBlack, 0));
  EXPECT_TRUE(pixel_near(f, 0, kH - 1, kBlack, 0));
  int opaque = 0;
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    opaque += pixels[i] == 255 ? 1 : 0;
  EXPECT_EQ(opaque, kW * kH);

  EXPECT_TRUE(gfx().read_pixels(0, kH).empty());
  EXPECT_TRUE(gfx().read_pixels(kW, -1).empty());
}

TEST_F(GfxTest, ReadPixelsDrawsPendingQuadsFirst) {
  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, kH, 0, 0, 1);
  EXPECT_TRUE(pixel_near(frame(), 64, 64, {0, 0, 255}, 0));
  EXPECT_EQ(gfx().draw_count(), 1);
}

// A frame with a bit of everything, written as a BMP for a person to look at, in the test's output
// folder (KORVANEL_TEST_TMP, else the test's build directory). The file is read back to check it.
TEST_F(GfxTest, ShowcaseFrameIsWrittenAsBmp) {
  const Texture t = texture(quadrant_pixmap());
  const Texture star_texture = texture(solid_pixmap(2, 2, {255, 255, 160, 255}));
  const ShapeMesh mesh = shape(three_squares(), square_indices(3));
  std::vector<StarVertex> star_vertices;
  std::vector<uint16_t> star_indices;
  for (int i = 0; i < 12; ++i) {
    const float x = 4.0f + 10 * i, phase = i / 12.0f, speed = 0.1f + 0.05f * (i % 4);
    const auto c = static_cast<uint16_t>(star_vertices.size());
    star_vertices.push_back({x, 0, 0, 0, 0, 124, phase, speed});
    star_vertices.push_back({x + 3, 0, 1, 0, 0, 124, phase, speed});
    star_vertices.push_back({x, 0, 0, 1, 3, 127, phase, speed});
    star_vertices.push_back({x + 3, 0, 1, 1, 3, 127, phase, speed});
    for (int d : {0, 1, 2, 1, 3, 2})
      star_indices.push_back(static_cast<uint16_t>(c + d));
  }
  const StarMesh field = stars(star_vertices, star_indices);

  gfx().begin_frame(kW, kH);
  solid(0, 0, kW, kH, 0.05f, 0.05f, 0.2f);
  gfx().draw_stars(field, star_texture, Matrix{}, 3.0f);
  Matrix shape_matrix;
  shape_matrix.a = shape_matrix.d = 0.75;
  shape_matrix.ty = 70;
  gfx().draw_shape(mesh, 0, 6, 0.8f, shape_matrix);
  gfx().draw_quad(t, {0, 0, 4, 4}, translate(8, 8), 48, 48, 1, 1, 1, 1);
  gfx().push_color_transform(color_transform({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0, 0, 0}));
  gfx().draw_quad(t, {0, 0, 4, 4}, Matrix{0.7, 0.7, -0.7, 0.7, 92, 4}, 40, 40, 1, 1, 1, 0.8f);
  gfx().pop_color_transform();
  gfx().end_frame();
  std::vector<uint8_t> pixels = gfx().read_pixels(kW, kH);

  const char* tmp = std::getenv("KORVANEL_TEST_TMP");
  const std::filesystem::path dir = tmp ? tmp : GFX_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "gfx_showcase.bmp").string();
  SDL_Surface* surface = SDL_CreateSurfaceFrom(kW, kH, SDL_PIXELFORMAT_RGBA32, pixels.data(), kW * 4);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  const bool saved = SDL_SaveBMP(surface, path.c_str());
  SDL_DestroySurface(surface);
  ASSERT_TRUE(saved) << SDL_GetError();

  SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
  ASSERT_NE(loaded, nullptr) << SDL_GetError();
  SDL_Surface* rgba = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
  SDL_DestroySurface(loaded);
  ASSERT_NE(rgba, nullptr) << SDL_GetError();
  const Frame f(pixels);
  for (auto [x, y] : {std::pair{20, 20}, {40, 40}, {64, 100}, {110, 30}}) {
    const auto* row =
        static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    EXPECT_TRUE(pixel_near(f, x, y, {double(row[x * 4]), double(row[x * 4 + 1]), double(row[x * 4 + 2])}, 0));
  }
  SDL_DestroySurface(rgba);
}

TEST_F(GfxTest, ReleaseDeletesTheRenderersOwnObjects) {
  Gfx other;
  const uint32_t white = other.white_texture().id;
  EXPECT_TRUE(glIsTexture(white));
  EXPECT_EQ(other.white_texture().width, 1);
  other.release();
  EXPECT_FALSE(glIsTexture(white));
  EXPECT_EQ(other.white_texture().id, 0u);
  EXPECT_EQ(other.white_texture().width, 0);
  other.release();  // a second release has nothing left to delete
}

TEST_F(GfxTest, BrokenShadersAndProgramsReportTheGlLog) {
  const char* const good_vertex =
      "attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }";
  const char* const good_fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* prefix;
  };
  const Case cases[] = {
      {"vertex syntax", "void main() { gl_Position = vec4(1.0) }", good_fragment, "shader: "},
      {"fragment undeclared name", good_vertex,
       "precision mediump float; void main() { gl_FragColor = u_nowhere; }", "shader: "},
      {"varying the vertex shader lacks", good_vertex,
       "precision mediump float; varying vec4 v_missing; void main() { gl_FragColor = v_missing; }",
       "program: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Gfx::link_program(c.vertex, c.fragment);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
      EXPECT_GT(message.size(), std::strlen(c.prefix)) << "no GL log in the message";
      EXPECT_LT(message.size(), std::strlen(c.prefix) + 1024);
    }
  }
  // The same sources link once they are right; missing uniforms have location -1.
  GfxProgram p = Gfx::link_program(good_vertex, good_fragment);
  EXPECT_TRUE(glIsProgram(p.program));
  EXPECT_EQ(p.u_row0, -1);
  EXPECT_EQ(p.u_time, -1);
  glDeleteProgram(p.program);
}

}  // namespace
