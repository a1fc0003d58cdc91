// Makes the demo's data directory from the game's compiled movie and real encoders: PNG textures from
// libpng, ATF textures from liblzma and JxrEncApp, MP3 sounds from lame.
//
//   demo_data_gen JXRENCAPP LAME GAME_SWF DATA_DIR
//
// DATA_DIR receives "Main.swf" (the game's bytecode with the named image class DemoLogo) and three
// levels, each a full level file NAME.lvl and a desktop level file desktop/NAME.lvl:
//   Univerzal  always loaded: the star field's texture and mesh blocks, the shared sounds and strings
//   Meadow     the level the game plays in: an atlas of images, a coloured mesh, timelines using every op
//   Bonus      loaded and unloaded while the game runs: an ATF texture, a timeline and a sound
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/swf_reader.h"
#include "files/data_layout.h"
#include "files/timeline_ops.h"
#include "writers/atf_encode.h"
#include "writers/level_writer.h"
#include "writers/png_encode.h"
#include "writers/swf_writer.h"
#include "writers/timeline_code.h"

using namespace writers;

namespace fs = std::filesystem;

namespace {

struct Tools {
  std::string jxr_encoder;
  std::string lame;
  fs::path work;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- Images ----

struct Canvas {
  uint32_t width, height;
  Bytes rgba;
  Canvas(uint32_t w, uint32_t h) : width(w), height(h), rgba(std::size_t{w} * h * 4, 0) {}
  void set(uint32_t x, uint32_t y, uint32_t rgb, uint8_t alpha) {
    uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
    p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8),
    p[2] = static_cast<uint8_t>(rgb);
    p[3] = alpha;
  }
  // Fills the cell (cx, cy, size) by a function of the position relative to its centre, in cell units.
  template <typename F>
  void cell(uint32_t cx, uint32_t cy, uint32_t size, F paint) {
    for (uint32_t y = 0; y < size; ++y) {
      for (uint32_t x = 0; x < size; ++x) {
        const double u = (x + 0.5) / size * 2 - 1, v = (y + 0.5) / size * 2 - 1;
        uint32_t rgb = 0;
        uint8_t alpha = 0;
        paint(u, v, rgb, alpha);
        set(cx + x, cy + y, rgb, alpha);
      }
    }
  }
  Bytes png() const { return encode_png(png_rgba(width, height, rgba)); }
};

// The movie's named image: a 24x24 badge, orange with a dark ring.
Bytes logo_png() {
  Canvas c(24, 24);
  c.cell(0, 0, 24, [](double u, double v, uint32_t& rgb, uint8_t& a) {
    const double r = std::hypot(u, v);
    rgb = r > 0.8 ? 0x5D2E0C : 0xF57C00;
    a = r > 1 ? 0 : 255;
  });
  return c.png();
}

// Meadow's atlas, 64x64: sun, flower, cloud and windmill blade, one 32x32 cell each.
Bytes meadow_atlas_png() {
  Canvas c(64, 64);
  c.cell(0, 0, 32, [](double u, double v, uint32_t& rgb, uint8_t& a) {
    const double r = std::hypot(u, v);
    rgb = r < 0.6 ? 0xFFD54F : 0xFFA000;
    a = r < 0.95 ? 255 : 0;
  });
  c.cell(32, 0, 32, [](double u, double v, uint32_t& rgb, uint8_t& a) {
    const double r = std::hypot(u, v), petal = 0.55 + 0.35 * std::cos(5 * std::atan2(v, u));
    rgb = r < 0.3 ? 0xFFEB3B : 0xEC407A;
    a = r < petal ? 255 : 0;
  });
  c.cell(0, 32, 32, [](double u, double v, uint32_t& rgb, uint8_t& a) {
    const bool puff = std::hypot(u + 0.35, v) < 0.5 || std::hypot(u - 0.3, v + 0.1) < 0.6 ||
                      (std::abs(u) < 0.8 && v > 0 && v < 0.45);
    rgb = 0xFFFFFF;
    a = puff ? 230 : 0;
  });
  c.cell(32, 32, 32, [](double u, double v, uint32_t& rgb, uint8_t& a) {
    const bool blade = std::abs(u) < 0.18 && v < 0.9;
    rgb = v < 0 ? 0xECEFF1 : 0x90A4AE;
    a = blade ? 255 : 0;
  });
  return c.png();
}

// BC3 blocks of a soft round glow over bw x bh blocks, white fading to `rim` at the edge.
std::vector<Bc3Block> glow_blocks(uint32_t bw, uint32_t bh, uint16_t rim) {
  std::vector<Bc3Block> blocks(std::size_t{bw} * bh);
  const double w = bw * 4.0, h = bh * 4.0;
  for (uint32_t k = 0; k < blocks.size(); ++k) {
    Bc3Block& b = blocks[k];
    b.a0 = 255, b.a1 = 0;  // eight-value alpha palette: 255, 0, then six steps down from 255
    b.c0 = 0xFFFF, b.c1 = rim;
    const uint32_t bx = k % bw, by = k / bw;
    for (int i = 0; i < 16; ++i) {
      const double x = bx * 4 + i % 4 + 0.5, y = by * 4 + i / 4 + 0.5;
      const double r = std::hypot(x / w * 2 - 1, y / h * 2 - 1);
      // Alpha indices 0, 2..7, 1 run from 255 down to 0.
      static const uint8_t kAlphaSteps[8] = {0, 2, 3, 4, 5, 6, 7, 1};
      b.alpha_index[i] = kAlphaSteps[std::min(7, static_cast<int>(r * 8))];
      b.colour_index[i] = static_cast<uint8_t>(r < 0.35 ? 0 : r < 0.6 ? 2 : r < 0.8 ? 3 : 1);
    }
  }
  return blocks;
}

// ---- Sounds ----

// A short MP3 tone by lame: frequencies glide from f0 to f1 with a decaying envelope.
Bytes mp3_tone(const Tools& tools, const std::string& name, double f0, double f1, double seconds) {
  const int rate = 22050;
  const int frames = static_cast<int>(rate * seconds);
  LeBytes wav;
  wav.raw("RIFF").u32(static_cast<uint32_t>(36 + frames * 2)).raw("WAVEfmt ").u32(16).u16(1).u16(1);
  wav.u32(rate).u32(rate * 2).u16(2).u16(16).raw("data").u32(static_cast<uint32_t>(frames * 2));
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    phase += 2 * M_PI * (f0 + (f1 - f0) * t) / rate;
    const double sample = 0.5 * std::exp(-3 * t) * std::sin(phase);
    wav.u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767))));
  }
  const fs::path in = tools.work / (name + ".wav"), out = tools.work / (name + ".mp3");
  write_fixture_file(in, wav.bytes());
  fs::remove(out);
  const std::string command =
      "\"" + tools.lame + "\" --silent -m m -b 64 \"" + in.string() + "\" \"" + out.string() + "\"";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("lame failed on " + in.string());
  Bytes mp3 = read_file(out);
  if (mp3.empty()) throw std::runtime_error("lame wrote nothing for " + in.string());
  return mp3;
}

// ---- Meshes ----

MeshVertex vertex(float x, float y, uint32_t rgb, float alpha = 1) {
  return {x, y, ((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// Meadow's mesh: a hill (a fan of triangles, light green at the top and darker at the foot) in indices
// 0 to kHillTriangles * 3 - 1, then the windmill's tower, a brown triangle.
constexpr uint32_t kHillTriangles = 8;
MeshDesc meadow_mesh() {
  MeshDesc mesh;
  mesh.vertices.push_back(vertex(80, 40, 0x1B5E20));  // centre of the fan, at the foot
  for (uint32_t i = 0; i <= kHillTriangles; ++i) {
    const double angle = M_PI * i / kHillTriangles;
    mesh.vertices.push_back(vertex(static_cast<float>(80 - 80 * std::cos(angle)),
                                   static_cast<float>(40 - 38 * std::sin(angle)),
                                   i % 2 ? 0x43A047 : 0x66BB6A));
  }
  for (uint32_t i = 0; i < kHillTriangles; ++i)
    mesh.indices.insert(mesh.indices.end(), {0, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  mesh.vertices.push_back(vertex(-6, 40, 0x6D4C41));
  mesh.vertices.push_back(vertex(6, 40, 0x6D4C41));
  mesh.vertices.push_back(vertex(0, -10, 0xA1887F));
  mesh.indices.insert(mesh.indices.end(),
                      {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
  return mesh;
}

// The star field's blocks: kStars small quads, 32-byte vertices of four float pairs (position,
// texture coordinates, the y range the star falls through, phase and speed) and 16-bit indices.
// The field turns about its pivot (1500, 1500), which the game puts at the middle of the stage at the
// scene's scale, so the stars fall through the part of the field around the pivot the scene shows:
// across its width, from above its top to 40 units above its middle (never down to the meadow).
constexpr uint32_t kStars = 150;
void star_blocks(Bytes& vertices, Bytes& indices) {
  LeBytes v, i;
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1664525 + 1013904223;
    return (seed >> 8) / 16777216.0;
  };
  for (uint32_t s = 0; s < kStars; ++s) {
    const float x = static_cast<float>(1500 + (next() - 0.5) * 640),
                size = static_cast<float>(2 + next() * 3);
    const float top = static_cast<float>(1340 - next() * 40), phase = static_cast<float>(next()),
                speed = static_cast<float>(400 + next() * 800);
    for (int corner = 0; corner < 4; ++corner) {
      const float dx = corner % 2 ? size / 2 : -size / 2, dy = corner / 2 ? size / 2 : -size / 2;
      // Position (y unused: the shader takes it from the range), texture, range, phase and speed.
      v.f32(x + dx).f32(0).f32(static_cast<float>(corner % 2)).f32(static_cast<float>(corner / 2));
      v.f32(top + dy).f32(top + 200 + dy).f32(phase).f32(speed);
    }
    const auto c = static_cast<uint16_t>(s * 4);
    for (uint16_t k : {0, 1, 2, 1, 3, 2})
      i.u16(static_cast<uint16_t>(c + k));
  }
  vertices = v.bytes();
  indices = i.bytes();
}

// ---- Levels ----

// String-table keys shared by the levels' timelines.
enum Str : uint8_t { kSpin = 1, kHalf, kChime, kPop, kBlade, kDone, kSparkle };

// Sound ids of Univerzal.
enum : uint16_t { kClickSound = 1, kChimeSound = 2 };

void univerzal(const Tools& tools, const fs::path& data) {
  const AtfEncoder atf(tools.jxr_encoder, tools.work);
  const Bytes stars_atf = atf_file(5, 5, atf.blocks(glow_blocks(8, 8, 0x841F), 8, 8, "stars"));
  Bytes vertices, indices;
  star_blocks(vertices, indices);

  LevelFileWriter level;
  level.name("Univerzal")
      .sound("click", kClickSound, mp3_tone(tools, "click", 880, 660, 0.12))
      .sound("chime", kChimeSound, mp3_tone(tools, "chime", 523, 1046, 0.5))
      .sound("chime-left", 9, mp3_tone(tools, "unused", 300, 300, 0.05), true)
      .named_blob("RadoduVB", vertices)
      .named_blob("RadoduIB", indices)
      .named_blob("greeting", Bytes{'h', 'e', 'l', 'l', 'o'})
      .strings({{kSpin, "spin"},
                {kHalf, "half"},
                {kChime, "chime"},
                {kPop, "pop"},
                {kBlade, "blade"},
                {kDone, "done"},
                {kSparkle, "sparkle"}})
      .image_ids({{"Univerzal/Radodu/H0", 1}})
      .atlas({.name = "stars", .regions = {{.id = 1, .x = 0, .y = 0, .width = 32, .height = 32}}})
      .skip();
  level.write(files::level_file_path(data, "Univerzal"));

  DesktopLevelFileWriter desktop;
  desktop.name("Univerzal").texture("stars", stars_atf, true).end();
  desktop.write(files::desktop_level_file_path(data, "Univerzal"));
}

// Timeline ids and shape ids of Meadow.
enum : uint16_t { kWindmill = 100, kBladeMovie, kBouquet, kPopper, kOnce };
enum : uint16_t { kSun = 10, kFlower, kCloud, kBladeImage };
enum : uint16_t { kHill = 200, kTower };

void meadow(const Tools& tools, const fs::path& data) {
  // The windmill: four frames that place, modify, replace and remove, with labels, sounds, frame
  // rates, the named place and the visibility ops; it loops. (The touchable op is the popper's: a
  // touchable windmill's shape would catch every touch in the 200 x 200 square around it.)
  TimelineCodeWriter windmill(4);
  windmill.op(files::timeline_op::kGlobalLabelHandler)
      .label(kSpin)
      .place({.id = kTower, .depth = 0, .kind = Placed::shape, .translate = {{0, 0}}})
      .place({.id = kSun, .depth = 1, .kind = Placed::image, .translate = {{40, -60}}, .alpha = 200})
      .place_named(kBlade, {.id = kBladeMovie,
                            .depth = 2,
                            .kind = Placed::timeline,
                            .translate = {{0, -10}},
                            .color = {{1, 0.9f, 0.8f, 1, 20, 0, 0, 0}}})
      .fps(12)
      .end_frame()
      .modify({.depth = 1, .translate = {{44, -62}}, .alpha = 255})
      .sound(kChimeSound, 1, 0x4000, 0x8000)
      .named_sound(kChime, 1)
      .end_frame()
      .place_replacing({.id = kFlower,
                        .depth = 1,
                        .kind = Placed::image,
                        .translate = {{-30, 20}},
                        .scale = {{0.5f, 0.5f}}})
      .label(kHalf)
      .random_sound(kPop, 2)
      .random_fps(10, 5)
      .end_frame()
      .remove(1)
      .random_fps_from_one(8)
      .hide()
      .show()
      .end_frame()
      .end();
  // The blade: a nested movie of two frames, the second skewing the blade.
  TimelineCodeWriter blade(2);
  blade.place({.id = kBladeImage, .depth = 0, .kind = Placed::image, .translate = {{-16, -30}}})
      .end_frame()
      .modify({.depth = 0, .skew = {{0.3f, -0.3f}}})
      .end_frame()
      .end();
  // A bouquet: a one-frame sprite of two flowers on the hill.
  TimelineCodeWriter bouquet(1);
  bouquet.place({.id = kHill, .depth = 0, .kind = Placed::shape})
      .place({.id = kFlower, .depth = 1, .kind = Placed::image, .translate = {{40, 10}}})
      .place({.id = kFlower,
              .depth = 2,
              .kind = Placed::image,
              .translate = {{90, 14}},
              .scale = {{0.7f, 0.7f}}})
      .end_frame()
      .end();
  // The popper, a cloud the game places untouchable, makes itself touchable, then removes and
  // disposes itself on its second frame.
  TimelineCodeWriter popper(2);
  popper.place({.id = kCloud, .depth = 0, .kind = Placed::image})
      .make_touchable()
      .end_frame()
      .remove_self()
      .end_frame()
      .end();
  // Once plays two frames and stops; its label reaches the game at the start of the second.
  TimelineCodeWriter once(2);
  once.place({.id = kCloud, .depth = 0, .kind = Placed::image})
      .end_frame()
      .stop()
      .label(kDone)
      .end_frame()
      .end();

  const MeshDesc mesh = meadow_mesh();
  LevelFileWriter level;
  level.name("Meadow")
      .sound("pop0", 3, mp3_tone(tools, "pop0", 300, 900, 0.1))
      .sound("pop1", 5, mp3_tone(tools, "pop1", 400, 1200, 0.1))
      .sound("pop2", 6, mp3_tone(tools, "pop2", 500, 1500, 0.1))
      .image_ids({{"sun", kSun}, {"flower", kFlower}, {"cloud", kCloud}, {"blade", kBladeImage}})
      .atlas({.name = "meadow",
              .regions = {{.id = kSun, .x = 0, .y = 0, .width = 32, .height = 32},
                          {.id = kFlower, .x = 32, .y = 0, .width = 32, .height = 32},
                          {.id = kCloud, .x = 0, .y = 32, .width = 32, .height = 32},
                          {.id = kBladeImage, .x = 32, .y = 32, .width = 32, .height = 32}},
              .groups = {{.name = "flowers",
                          .items = {{.values = {32, 0, 32, 32}, .kind = 0, .extra = {}},
                                    {.values = {0, 0, 32, 32}, .kind = 1, .extra = {70000, 2, 3, 4}}},
                          .labels = {{.value = 1, .text = "bloom"}}}}})
      .timeline(
          {.timelines = {{kWindmill, windmill.bytes()},
                         {kBladeMovie, blade.bytes()},
                         {kBouquet, bouquet.bytes()},
                         {kPopper, popper.bytes()},
                         {kOnce, once.bytes()}},
           .shapes =
               {{.shape_id = kHill, .mesh_index = 0, .first_index = 0, .triangle_count = kHillTriangles},
                {.shape_id = kTower,
                 .mesh_index = 0,
                 .first_index = kHillTriangles * 3,
                 .triangle_count = 1}},
           .object_names = {{kWindmill, "windmill"},
                            {kBladeMovie, "blade"},
                            {kBouquet, "bouquet"},
                            {kPopper, "popper"},
                            {kOnce, "once"}},
           .name_values = {{"windmill", 1}}});
  level.write(files::level_file_path(data, "Meadow"));

  DesktopLevelFileWriter desktop;
  desktop.name("Meadow").texture("meadow", meadow_atlas_png()).meshes({mesh}).end();
  desktop.write(files::desktop_level_file_path(data, "Meadow"));
}

enum : uint16_t { kGem = 20, kSparkleMovie = 110 };

void bonus(const Tools& tools, const fs::path& data) {
  const AtfEncoder atf(tools.jxr_encoder, tools.work);
  const Bytes gem_atf = atf_file(4, 4, atf.blocks(glow_blocks(4, 4, 0x07E0), 4, 4, "gem"));
  TimelineCodeWriter sparkle(2);
  sparkle.label(kSparkle)
      .place({.id = kGem, .depth = 0, .kind = Placed::image, .translate = {{-8, -8}}})
      .end_frame()
      .modify({.depth = 0, .translate = {{-12, -12}}, .scale = {{1.5f, 1.5f}}, .alpha = 128})
      .end_frame()
      .end();

  LevelFileWriter level;
  level.name("Bonus")
      .sound("bonus", 4, mp3_tone(tools, "bonus", 660, 1320, 0.3))
      .image_ids({{"gem", kGem}})
      .atlas({.name = "gem", .regions = {{.id = kGem, .x = 0, .y = 0, .width = 16, .height = 16}}})
      .timeline(
          {.timelines = {{kSparkleMovie, sparkle.bytes()}}, .object_names = {{kSparkleMovie, "sparkle"}}});
  level.write(files::level_file_path(data, "Bonus"));

  DesktopLevelFileWriter desktop;
  desktop.texture("gem", gem_atf, true).end();
  desktop.write(files::desktop_level_file_path(data, "Bonus"));
}

// "Main.swf": the game's bytecode cut out of the compiler's movie, with the badge as image 1 of the
// script class DemoLogo, compressed with LZMA as the shipped movies are.
void movie(const fs::path& game_swf, const fs::path& data) {
  const Bytes compiled = read_file(game_swf);
  const convert::SwfContents contents = convert::read_swf_file(compiled.data(), compiled.size());
  SwfWriter swf;
  swf.define_bits_jpeg2(1, logo_png()).do_abc2(contents.abc).symbol_class({{1, "DemoLogo"}}).end();
  write_fixture_file(files::movie_file_path(data), swf.zws());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s JXRENCAPP LAME GAME_SWF DATA_DIR\n", argv[0]);
    return 2;
  }
  try {
    const fs::path data = argv[4];
    const Tools tools{argv[1], argv[2], data / "work"};
    fs::remove_all(data);
    fs::create_directories(tools.work);
    movie(argv[3], data);
    univerzal(tools, data);
    meadow(tools, data);
    bonus(tools, data);
    fs::remove_all(tools.work);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_data_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
