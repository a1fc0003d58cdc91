// The asset store with the renderer's GL calls replaced by no-ops: loading and unloading a level
// (file reading, parsing, table filling), handing out pooled images when most of the pool is in use,
// and rebuilding a one-frame timeline of 100 images from its pool.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/gfx_bench_context.h"
#include "display/container.h"
#include "game/asset_store.h"
#include "game/timeline_object.h"
#include "gfx/gfx.h"
#include "runtime/runtime_globals.h"
#include "script/ref.h"
#include "writers/level_set.h"
#include "writers/timeline_code.h"

using namespace writers;

namespace fs = std::filesystem;

namespace {

// A level of one 256 x 256 atlas with 400 regions, 200 one-frame timelines of 100 images each and
// 200 shapes, written once per process.
const fs::path& bench_dir() {
  static const fs::path dir = [] {
    fs::path root = fs::temp_directory_path() / ("korvanel-store-bench-" + std::to_string(getpid()));
    LevelSet level;
    level.texture("atlas", solid_pixmap(256, 256, {255, 255, 255, 255}));
    MeshDesc mesh;
    mesh.vertices = {{0, 0}, {8, 0}, {0, 8}};
    mesh.indices = {0, 1, 2};
    level.desktop.meshes({mesh});
    files::Atlas atlas{.name = "atlas"};
    for (uint16_t r = 0; r < 400; ++r)
      atlas.regions.push_back({r, r % 16 * 16u, r / 16 * 16u, 16, 16});
    TimelineSection section;
    for (uint16_t t = 0; t < 200; ++t) {
      TimelineCodeWriter code(1);
      for (uint16_t i = 0; i < 100; ++i) {
        code.place({.id = static_cast<uint16_t>((t + i) % 400), .depth = i, .translate = {{float(i), 0}}});
      }
      section.timelines.emplace_back(t, code.end_frame().bytes());
      section.shapes.push_back({t, 0, 0, 1});
      section.object_names.emplace_back(t, "object" + std::to_string(t));
    }
    level.full.atlas(atlas).timeline(section);
    level.write(root / "data", root / "cache", "bench");
    return root;
  }();
  return dir;
}

struct Store {
  Store() {
    open_bench_context();
    gfx = std::make_unique<gfx::Gfx>();
    store = std::make_unique<game::AssetStore>(*gfx, bench_dir() / "data", bench_dir() / "cache");
    runtime::runtime_globals().asset_store = store.get();
  }
  ~Store() {
    store.reset();
    runtime::runtime_globals().asset_store = nullptr;
    gfx->release();
  }
  std::unique_ptr<gfx::Gfx> gfx;
  std::unique_ptr<game::AssetStore> store;
};

void BM_LoadAndUnloadLevel(benchmark::State& state) {
  Store s;
  for (auto _ : state) {
    s.store->load_level("bench");
    s.store->unload_level("bench");
  }
}
BENCHMARK(BM_LoadAndUnloadLevel)->Unit(benchmark::kMillisecond);

// A pool of n images of one region with all in use but the first made: every call scans the pool.
void BM_AcquireImageScan(benchmark::State& state) {
  Store s;
  s.store->load_level("bench");
  auto holder = as3::make_ref<display::Sprite>();
  const auto n = state.range(0);
  for (int64_t i = 0; i < n; ++i)
    holder->add_child_at(s.store->acquire_image(3, true), i);
  holder->remove_child_at(0, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(s.store->acquire_image(3, true));
}
BENCHMARK(BM_AcquireImageScan)->Arg(10)->Arg(1000);

// One timeline of 100 images, disposed and handed out again: the static build from warm pools.
void BM_RebuildSprite(benchmark::State& state) {
  Store s;
  s.store->load_level("bench");
  for (auto _ : state) {
    auto sprite = s.store->acquire_timeline_object(7, true);
    sprite->dispose();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RebuildSprite);

}  // namespace
