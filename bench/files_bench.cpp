// Parsing a large level, a large desktop level and a 1024 x 1024 texture-cache file from memory.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "files/desktop_level_file.h"
#include "files/level_file.h"
#include "files/texture_cache.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace {

// About 2.5 MB: 300 sounds of 8 KB, 400 timelines, 1000 image ids and strings, 20 atlases.
Bytes big_level() {
  // The level is built in memory with the writer, section by section, and returned as one byte
  // vector that every parse below reads.
  LevelFileWriter w;
  w.name("bench");
  // 300 sounds of 8192 bytes are 2,457,600 bytes, most of the level's size; the loop counter
  // doubles as each sound's id.
  for (uint16_t i = 0; i < 300; ++i)
    w.sound("sound" + std::to_string(i), i, Bytes(8192, 0x55));
  // The two tables hold their pairs in opposite orders: image ids are (name, index), strings are
  // (index, text).
  std::vector<std::pair<std::string, uint16_t>> ids;
  std::vector<std::pair<uint16_t, std::string>> strings;
  for (uint16_t i = 0; i < 1000; ++i) {
    ids.emplace_back("image" + std::to_string(i), i);
    strings.emplace_back(i, "string number " + std::to_string(i));
  }
  // image_ids returns the writer, so strings is written by the same writer.
  w.image_ids(ids).strings(strings);
  TimelineSection section;
  for (uint16_t i = 0; i < 400; ++i) {
    section.timelines.emplace_back(i, Bytes(256, 1));
    // The index is widened to uint32_t before the multiplication by 3.
    section.shapes.push_back({i, 0, uint32_t{i} * 3, 1});
    section.object_names.emplace_back(i, "object" + std::to_string(i));
  }
  w.timeline(section);
  // 20 atlases of 100 regions make 2,000 regions of 16 x 16.
  for (int a = 0; a < 20; ++a) {
    Atlas atlas;
    atlas.name = "atlas" + std::to_string(a);
    for (uint16_t r = 0; r < 100; ++r)
      atlas.regions.push_back({r, r, r, 16, 16});
    w.atlas(atlas);
  }
  return w.bytes();
}

// About 5 MB: 4 textures of 256 KB and 8 meshes of 16384 vertices.
Bytes big_desktop_level() {
  DesktopLevelFileWriter w;
  for (int t = 0; t < 4; ++t)
    w.texture("tex" + std::to_string(t), Bytes(256 * 1024, 7), t % 2 == 0);
  // Each mesh has 16,384 value-initialised vertices and 16384 * 3 / 2 = 24,576 indices.
  std::vector<MeshDesc> meshes(8);
  for (MeshDesc& mesh : meshes) {
    mesh.vertices.resize(16384);
    mesh.indices.resize(16384 * 3 / 2);
  }
  w.meshes(meshes).end();
  return w.bytes();
}

void BM_ParseLevel(benchmark::State& state) {
  // The bytes are built once, outside the timed loop, so only parsing is measured.
  const Bytes bytes = big_level();
  for (auto _ : state) {
    LevelData level = parse_level_bytes(bytes, "bench.lvl");
    benchmark::DoNotOptimize(level.sounds.data());
  }
  // The iteration count is cast to int64_t before the multiplication, and the counter reports
  // throughput in bytes per second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseLevel);

void BM_ParseDesktopLevel(benchmark::State& state) {
  const Bytes bytes = big_desktop_level();
  for (auto _ : state) {
    DesktopLevelData level = parse_desktop_level_bytes(bytes, "bench.lvl");
    benchmark::DoNotOptimize(level.meshes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseDesktopLevel);

void BM_ParseTextureCache(benchmark::State& state) {
  Bytes bytes = LeBytes().raw("SMTX").u32(1).u32(1024).u32(1024).bytes();
  // 1024 * 1024 * 4 = 4,194,304 bytes are appended after the header: four bytes for each pixel of
  // a 1024 x 1024 pixmap.
  bytes.resize(bytes.size() + 1024 * 1024 * 4, 0x80);
  for (auto _ : state) {
    Pixmap pixmap = parse_texture_cache_bytes(bytes, "bench.tex");
    benchmark::DoNotOptimize(pixmap.pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseTextureCache);

}  // namespace
