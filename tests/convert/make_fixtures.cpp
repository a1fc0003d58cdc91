// Makes the converter's test fixtures and the sample data directory from real encoders: PNGs from
// libpng, raw LZMA1 streams from liblzma, JPEG XR endpoint planes from JxrEncApp.
//
//   convert_fixture_gen JXRENCAPP FIXTURE_DIR SAMPLE_DATA_DIR [--bench]
//
// FIXTURE_DIR receives the single encoded pieces with their expected decodings (as texture-cache
// files) and the expected cache of the sample data; SAMPLE_DATA_DIR a complete data directory.
// With --bench, also the 2048x2048 benchmark inputs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/pixmap.h"
#include "files/symbol_list.h"
#include "files/texture_cache.h"
#include "tests/convert/atf_fixture.h"
#include "writers/atf_encode.h"
#include "writers/atf_writer.h"
#include "writers/level_writer.h"
#include "writers/lzma_encode.h"
#include "writers/png_encode.h"
#include "writers/swf_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

// Set once by main: the JxrEncApp path, and the scratch directory handed to every AtfEncoder.
std::string g_encoder;
fs::path g_work;

// One PNG image in any of libpng's layouts, with the RGBA an 8-bit reader must produce.
struct PngSource : PngImage {
  // Filled in the same loop as the rows, so the expected image matches what the encoder was given.
  Pixmap expected;
};

// Writes one RGBA pixel at byte offset (y * width + x) * 4. Nothing is checked, so x and y must
// lie inside the image.
void set_pixel(Pixmap& p, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* q = &p.pixels[(std::size_t{y} * p.width + x) * 4];
  q[0] = r, q[1] = g, q[2] = b, q[3] = a;
}

// Gives one empty row per line and an all-zero expected image of the same size; each shape helper
// then appends its packed row bytes itself.
PngSource start(uint32_t w, uint32_t h, int color_type, int bit_depth) {
  PngSource s;
  s.width = w, s.height = h, s.color_type = color_type, s.bit_depth = bit_depth;
  s.rows.assign(h, Bytes());
  s.expected.width = w, s.expected.height = h;
  s.expected.pixels.assign(std::size_t{w} * h * 4, 0);
  return s;
}

PngSource png_rgba8(uint32_t w, uint32_t h, bool interlaced) {
  PngSource s = start(w, h, PNG_COLOR_TYPE_RGBA, 8);
  s.interlaced = interlaced;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // The casts wrap each channel modulo 256. For x = 1, y = 2 the pixel is 52, 203, 215, 110.
      const uint8_t r = static_cast<uint8_t>(x * 50 + y), g = static_cast<uint8_t>(y * 100 + x * 3),
                    b = static_cast<uint8_t>(255 - x * 40), a = static_cast<uint8_t>(40 + x * 30 + y * 20);
      s.rows[y].insert(s.rows[y].end(), {r, g, b, a});
      set_pixel(s.expected, x, y, r, g, b, a);
    }
  }
  return s;
}

PngSource png_palette4() {
  PngSource s = start(7, 2, PNG_COLOR_TYPE_PALETTE, 4);
  s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {17, 34, 51}, {250, 240, 230}};
  s.trns = {0, 128, 200};  // entries 3 and 4 stay opaque
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 7; ++x) {
      // Cycles through the five palette entries, shifted by three per row, so row 1 starts at
      // entry 3.
      const uint32_t index = (x + y * 3) % 5;
      // Two 4-bit indices go in each byte, high nibble first. An even x starts a new byte and the
      // odd x after it fills the low nibble, so the 7 pixels of a row take 4 bytes and the last
      // low nibble stays zero.
      if (x % 2 == 0)
        s.rows[y].push_back(static_cast<uint8_t>(index << 4));
      else
        s.rows[y].back() |= static_cast<uint8_t>(index);
      const png_color c = s.palette[index];
      // The expected alpha follows the tRNS rule: an index past the list's three entries reads as
      // 255.
      set_pixel(s.expected, x, y, c.red, c.green, c.blue, index < s.trns.size() ? s.trns[index] : 255);
    }
  }
  return s;
}

PngSource png_gray8() {
  PngSource s = start(3, 3, PNG_COLOR_TYPE_GRAY, 8);
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      // Values run 10, 40, …, 250 in raster order; 10 + 30 * 8 = 250 stays below 256.
      const uint8_t v = static_cast<uint8_t>(10 + 30 * (y * 3 + x));
      s.rows[y].push_back(v);
      set_pixel(s.expected, x, y, v, v, v, 255);
    }
  }
  return s;
}

PngSource png_gray2() {
  PngSource s = start(5, 2, PNG_COLOR_TYPE_GRAY, 2);
  for (uint32_t y = 0; y < 2; ++y) {
    s.rows[y].assign(2, 0);
    for (uint32_t x = 0; x < 5; ++x) {
      const uint32_t v = (x + y) % 4;
      // Four 2-bit samples go in each byte, leftmost in the top bits. x = 4 lands in bits 7 and 6
      // of the second byte, so a 5-pixel row needs 2 bytes.
      s.rows[y][x / 4] |= static_cast<uint8_t>(v << (6 - 2 * (x % 4)));
      // Multiplying by 85 maps the 2-bit range 0..3 onto 0..255, since 3 * 85 = 255.
      const uint8_t g = static_cast<uint8_t>(v * 85);
      set_pixel(s.expected, x, y, g, g, g, 255);
    }
  }
  return s;
}

PngSource png_gray_alpha8() {
  PngSource s = start(4, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
  for (uint32_t x = 0; x < 4; ++x) {
    // For x = 3 the pixel is gray 185 with alpha 45.
    const uint8_t v = static_cast<uint8_t>(60 * x + 5), a = static_cast<uint8_t>(255 - 70 * x);
    s.rows[0].insert(s.rows[0].end(), {v, a});
    set_pixel(s.expected, x, 0, v, v, v, a);
  }
  return s;
}

// 16-bit samples that are exact multiples of 257 reduce to one byte whatever the rounding.
PngSource png_16bit(bool alpha) {
  PngSource s = start(4, 2, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 16);
  s.srgb = true;
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      // Each sample byte v is written twice, which makes the 16-bit value v * 257. Without alpha
      // only three samples are written, and v[3] is just the expected alpha 255.
      const uint8_t v[4] = {static_cast<uint8_t>(x * 80), static_cast<uint8_t>(255 - y * 100),
                            static_cast<uint8_t>(x * 20 + y * 7),
                            static_cast<uint8_t>(alpha ? 255 - x * 60 : 255)};
      for (int c = 0; c < (alpha ? 4 : 3); ++c)
        s.rows[y].insert(s.rows[y].end(), {v[c], v[c]});
      set_pixel(s.expected, x, y, v[0], v[1], v[2], v[3]);
    }
  }
  return s;
}

// A larger opaque picture for the sample data and the benchmark: smooth bands with some grain.
PngSource png_picture(uint32_t w, uint32_t h) {
  PngSource s = start(w, h, PNG_COLOR_TYPE_RGBA, 8);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // A fixed-seed linear congruential generator, so every run writes the same grain; bits 16 to
      // 18 give a grain of 0..7.
      seed = seed * 1103515245 + 12345;
      const uint8_t grain = static_cast<uint8_t>((seed >> 16) & 7);
      // The gradients divide by w - 1 and h - 1, so w and h must be at least 2; for w = 32, x = 31
      // gives red 255. Blue is 0 or 128 in an 8x8 checkerboard, plus the grain.
      const uint8_t r = static_cast<uint8_t>(x * 255 / (w - 1)), g = static_cast<uint8_t>(y * 255 / (h - 1)),
                    b = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 128 + grain), a = 255;
      s.rows[y].insert(s.rows[y].end(), {r, g, b, a});
      set_pixel(s.expected, x, y, r, g, b, a);
    }
  }
  return s;
}

Bytes jxr_encode(const Bytes& pnm, int format, const std::string& name) {
  return AtfEncoder(g_encoder, g_work).jxr(pnm, format, name);
}

// The four data blocks of an ATF texture in file order, in the form atf_file takes them.
struct AtfPieces {
  std::array<Bytes, 4> blocks;  // A (LZMA), B (JPEG XR gray), C (LZMA), D (JPEG XR RGB565)
};

AtfPieces atf_pieces(const std::vector<Bc3Block>& blocks, uint32_t bw, uint32_t bh, const std::string& name) {
  return {AtfEncoder(g_encoder, g_work).blocks(blocks, bw, bh, name)};
}

// Blocks whose pixels only take endpoint values (indices 0 and 1): expected RGBA is the chosen
// endpoints. With full_indices, indices and endpoints are arbitrary (benchmark input).
std::vector<Bc3Block> procedural_blocks(uint32_t bw, uint32_t bh, bool full_indices, Pixmap* expected) {
  std::vector<Bc3Block> blocks(std::size_t{bw} * bh);
  uint32_t seed = 777;
  // A second fixed-seed generator. Dropping the low 8 bits leaves 24 bits: bits 0..2 feed alpha
  // indices and bits 3..4 feed colour indices.
  auto next = [&seed] {
    seed = seed * 1664525 + 1013904223;
    return seed >> 8;
  };
  if (expected) {
    expected->width = bw * 4, expected->height = bh * 4;
    // 64 bytes per block: 16 pixels of 4 channels.
    expected->pixels.assign(std::size_t{bw} * bh * 64, 0);
  }
  for (uint32_t k = 0; k < blocks.size(); ++k) {
    Bc3Block& b = blocks[k];
    const uint32_t bx = k % bw, by = k / bw;
    b.a0 = static_cast<uint8_t>(255 - by * 3), b.a1 = static_cast<uint8_t>(bx * 5);
    // c0 is RGB565 with red scaled from bx onto 0..31, green from by onto 0..63 and blue fixed at
    // 8. The guards avoid dividing by zero for a single column or row. With bw = 16, bx = 15 gives
    // red 31.
    b.c0 = static_cast<uint16_t>(((bx * 31 / (bw > 1 ? bw - 1 : 1)) << 11) |
                                 ((by * 63 / (bh > 1 ? bh - 1 : 1)) << 5) | 8);
    b.c1 = static_cast<uint16_t>(next() & 0xFFFF);
    for (int i = 0; i < 16; ++i) {
      const uint32_t r = next();
      // Without full_indices only indices 0 and 1 occur. In BC3 these select the endpoints
      // themselves, so the expected colour is c0 or c1 and the alpha a0 or a1, with no
      // interpolation.
      b.alpha_index[i] = static_cast<uint8_t>(full_indices ? r & 7 : r & 1);
      b.colour_index[i] = static_cast<uint8_t>(full_indices ? (r >> 3) & 3 : (r >> 3) & 1);
      if (expected) {
        const Rgb8 c = expand_rgb565(b.colour_index[i] == 0 ? b.c0 : b.c1);
        // Pixel i of a block sits at column i % 4 and row i / 4 of its 4x4 square.
        set_pixel(*expected, bx * 4 + i % 4, by * 4 + i / 4, c.r, c.g, c.b,
                  b.alpha_index[i] == 0 ? b.a0 : b.a1);
      }
    }
  }
  return blocks;
}

// Builds the 16x8 reference image from atf_fixture::expected_pixel, the same source the decoder
// tests compare against.
Pixmap atf_fixture_expected() {
  Pixmap p;
  p.width = atf_fixture::kWidth, p.height = atf_fixture::kHeight;
  p.pixels.assign(std::size_t{p.width} * p.height * 4, 0);
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      const atf_fixture::Rgba e = atf_fixture::expected_pixel(x, y);
      set_pixel(p, x, y, e.r, e.g, e.b, e.a);
    }
  }
  return p;
}

// Three vertices and one triangle over indices 0, 1 and 2, for the desktop level of the sample
// data.
MeshDesc triangle_mesh() {
  MeshDesc mesh;
  mesh.vertices = {{0, 0, 1, 0, 0, 1}, {10, 0, 0, 1, 0, 1}, {0, 10, 0, 0, 1, 1}};
  mesh.indices = {0, 1, 2};
  return mesh;
}

// Pairs each encoded fixture with the decoding the converter tests read back, then rebuilds the
// sample data directory together with the cache the converter is expected to make from it.
void make(const fs::path& fixtures, const fs::path& sample, bool with_bench) {
  fs::create_directories(fixtures);
  fs::create_directories(g_work);

  // Single PNGs with their expected decodings.
  const std::vector<std::pair<std::string, PngSource>> pngs = {
      {"rgba8", png_rgba8(5, 3, false)},
      {"interlaced", png_rgba8(9, 9, true)},
      {"palette4", png_palette4()},
      {"gray8", png_gray8()},
      {"gray2", png_gray2()},
      {"gray_alpha8", png_gray_alpha8()},
      {"rgb16", png_16bit(false)},
      {"rgba16", png_16bit(true)},
  };
  for (const auto& [name, src] : pngs) {
    // Each PNG is stored next to its expected RGBA as a texture-cache file, which the PNG decoder
    // test compares pixel for pixel.
    write_fixture_file(fixtures / "png" / (name + ".png"), encode_png(src));
    write_texture_cache_file(fixtures / "png" / (name + ".expected.tex"), src.expected);
  }

  // JPEG XR planes: the right 8bpp and RGB565 sizes for the 16x8 texture, and a wrong one.
  const std::vector<Bc3Block> blocks = atf_fixture::blocks();
  // 4 x 2 blocks of 4x4 pixels make the 16x8 texture. blocks[1] carries the alpha endpoints and
  // blocks[3] the colour endpoints, each as a 4x4 plane.
  const AtfPieces pieces = atf_pieces(blocks, 4, 2, "atf16x8");
  write_fixture_file(fixtures / "jxr" / "gray_4x4.jxr", pieces.blocks[1]);
  write_fixture_file(fixtures / "jxr" / "rgb565_4x4.jxr", pieces.blocks[3]);
  write_fixture_file(fixtures / "jxr" / "gray_4x4.pnm", alpha_plane_pnm(blocks, 4, 2));
  write_fixture_file(fixtures / "jxr" / "rgb565_4x4.pnm", colour_plane_pnm(blocks, 4, 2));
  // A 4x2 plane does not match the 4x4 plane that 4 x 2 blocks need. It serves both bad_plane.atf
  // and the plane size error test.
  const Bytes gray_4x2 = jxr_encode(pnm_gray(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), 2, "gray_4x2");
  write_fixture_file(fixtures / "jxr" / "gray_4x2.jxr", gray_4x2);

  // Raw LZMA1 of a known text.
  Bytes text;
  // Each 14-byte repeat of the phrase is XORed with its repeat number, so the 300 bytes are not
  // one phrase repeated.
  for (int i = 0; i < 300; ++i)
    text.push_back(static_cast<uint8_t>("korvanel lzma "[i % 14] ^ (i / 14)));
  write_fixture_file(fixtures / "lzma" / "text.bin", text);
  write_fixture_file(fixtures / "lzma" / "text.lzma", lzma1_raw_encode(text));

  // ATF textures.
  const Bytes atf16x8 = atf_file(4, 3, pieces.blocks);
  write_fixture_file(fixtures / "atf" / "atf16x8.atf", atf16x8);
  // The trailing true makes the variant whose block D length is 0xFFFFFFFF, which runs to the end
  // of the file.
  write_fixture_file(fixtures / "atf" / "atf16x8_tail.atf", atf_file(4, 3, pieces.blocks, true));
  write_texture_cache_file(fixtures / "atf" / "atf16x8.expected.tex", atf_fixture_expected());
  // Block B is replaced by the 4x2 gray plane, so the decoder must reject its size.
  write_fixture_file(fixtures / "atf" / "bad_plane.atf",
                     atf_file(4, 3, {pieces.blocks[0], gray_4x2, pieces.blocks[2], pieces.blocks[3]}));
  // Block D is replaced by the gray plane, so the colour plane has the wrong pixel format.
  write_fixture_file(
      fixtures / "atf" / "gray_as_colour.atf",
      atf_file(4, 3, {pieces.blocks[0], pieces.blocks[1], pieces.blocks[2], pieces.blocks[1]}));

  Pixmap stars_expected;
  // 16 x 8 blocks give a 64x32 texture, hence exponents 6 and 5. Only indices 0 and 1 occur, so
  // stars_expected is exact.
  const AtfPieces stars = atf_pieces(procedural_blocks(16, 8, false, &stars_expected), 16, 8, "stars");
  const Bytes stars_atf = atf_file(6, 5, stars.blocks);
  write_fixture_file(fixtures / "atf" / "stars64x32.atf", stars_atf);

  // Benchmark input: a 2048x2048 ATF texture and PNG.
  if (with_bench) {
    // 512 x 512 blocks give 2048 = 2^11 pixels each way. With full indices no exact expected image
    // exists, so none is built.
    const AtfPieces big = atf_pieces(procedural_blocks(512, 512, true, nullptr), 512, 512, "big");
    write_fixture_file(fixtures / "bench" / "texture2048.atf", atf_file(11, 11, big.blocks));
    write_fixture_file(fixtures / "bench" / "picture2048.png", encode_png(png_picture(2048, 2048)));
  }

  // The sample data directory, and the cache the converter must make from it.
  const fs::path expected = fixtures / "sample-cache";
  // Both trees are deleted first, so files from an earlier run cannot remain in the expected cache
  // or the sample.
  fs::remove_all(expected);
  fs::remove_all(sample);
  const PngSource logo = png_rgba8(5, 3, false), palette = png_palette4(), gray16 = png_16bit(true),
                  unnamed = png_gray8(), picture = png_picture(32, 32), gray = png_gray2();
  SwfWriter swf;
  // Ids 1, 2 and 7 are named PNGs and appear in the expected cache. Id 5 has no class name, id 6
  // holds JPEG bytes, and ui.Missing names id 9, which has no image; none of these gets a texture
  // or a symbol.
  swf.define_bits_jpeg2(1, encode_png(logo))
      .define_bits_jpeg2(2, encode_png(palette))
      .define_bits_jpeg2(5, encode_png(unnamed))
      .define_bits_jpeg2(6, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'})
      .define_bits_jpeg2(7, encode_png(gray16))
      .do_abc2(minimal_abc())
      .symbol_class({{1, "ui.Logo"}, {2, "ui.Palette"}, {6, "ui.Photo"}, {7, "ui.Shade"}, {9, "ui.Missing"}})
      .end();
  // The sample gets the LZMA form of the movie, and the fixtures get the uncompressed form of the
  // same movie.
  write_fixture_file(sample / "Main.swf", swf.zws());
  write_fixture_file(fixtures / "swf" / "sample.fws.swf", swf.fws());
  write_fixture_file(expected / "Main.abc", minimal_abc());
  write_texture_cache_file(expected / "Main" / "1.tex", logo.expected);
  write_texture_cache_file(expected / "Main" / "2.tex", palette.expected);
  write_texture_cache_file(expected / "Main" / "7.tex", gray16.expected);
  // Only the three class names that have a texture are listed, each with its character id.
  write_symbols_file(expected, {{"ui.Logo", 1}, {"ui.Palette", 2}, {"ui.Shade", 7}});

  LevelFileWriter alpha;
  Atlas atlas;
  atlas.name = "atf16x8";
  atlas.regions = {{1, 0, 0, 8, 8}, {2, 8, 0, 8, 8}};
  alpha.name("alpha").image_ids({{"left", 1}, {"right", 2}}).atlas(atlas);
  alpha.write(sample / "alpha.lvl");
  DesktopLevelFileWriter alpha_desktop;
  alpha_desktop.name("alpha")
      .texture("picture", encode_png(picture))
      .texture("atf16x8", atf16x8, true)
      .meshes({triangle_mesh()})
      .end();
  alpha_desktop.write(sample / "desktop" / "alpha.lvl");
  // The desktop alpha level's textures decode to the same images as the single fixtures they were
  // made from.
  write_texture_cache_file(expected / "alpha" / "picture.tex", picture.expected);
  write_texture_cache_file(expected / "alpha" / "atf16x8.tex", atf_fixture_expected());

  LevelFileWriter beta;
  // A level that has only a name.
  beta.name("beta");
  beta.write(sample / "beta.lvl");
  DesktopLevelFileWriter beta_desktop;
  // The beta desktop level reuses the stars ATF and the 2-bit gray PNG, whose expected images were
  // built above.
  beta_desktop.texture("stars", stars_atf, true).texture_with_format("gray", 2, encode_png(gray)).end();
  beta_desktop.write(sample / "desktop" / "beta.lvl");
  write_texture_cache_file(expected / "beta" / "stars.tex", stars_expected);
  write_texture_cache_file(expected / "beta" / "gray.tex", gray.expected);
}

}  // namespace

int main(int argc, char** argv) {
  // --bench is accepted only as the fourth argument; any other count or fourth value prints the
  // usage.
  const bool with_bench = argc == 5 && std::string(argv[4]) == "--bench";
  if (argc != 4 && !with_bench) {
    std::fprintf(stderr, "usage: %s JXRENCAPP FIXTURE_DIR SAMPLE_DATA_DIR [--bench]\n", argv[0]);
    return 2;
  }
  try {
    g_encoder = argv[1];
    // Scratch files go under FIXTURE_DIR/work and are removed only after make returns; after an
    // exception they are left in place.
    g_work = fs::path(argv[2]) / "work";
    make(argv[2], argv[3], with_bench);
    fs::remove_all(g_work);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "convert_fixture_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
