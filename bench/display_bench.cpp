// One frame of a display list of 5,000 objects: 40 groups, each a sprite holding 4 sprites of 30
// leaves (images over 4 textures in runs of 10, every fifth leaf a solid quad), drawn through the
// renderer with GL calls that do nothing; and hit tests through the same tree.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/gfx_bench_context.h"
#include "display/container.h"
#include "display/quad.h"
#include "gfx/gfx.h"
#include "script/ref.h"

using namespace display;

namespace {

constexpr int kGroups = 40;
constexpr int kSubgroups = 4;
constexpr int kLeaves = 30;
constexpr int kObjects = kGroups * (1 + kSubgroups * (1 + kLeaves));  // 5,000 under the stage

struct Scene {
  gfx::Gfx gfx;
  std::array<gfx::Texture, 4> textures;
  as3::Ref<Stage> stage = make_stage(1280, 720);
  std::vector<DisplayObject*> leaves;

  Scene() {
    for (std::size_t i = 0; i < textures.size(); ++i) {
      gfx::Pixmap p;
      p.width = 64;
      p.height = 64;
      p.pixels.assign(64 * 64 * 4, static_cast<uint8_t>(60 * i));
      textures[i] = gfx.create_texture(p);
    }
    int n = 0;
    for (int g = 0; g < kGroups; ++g) {
      auto group = as3::make_ref<Sprite>();
      group->set_x((g % 8) * 160.0);
      group->set_y((g / 8) * 144.0);
      group->set_alpha(0.9);
      stage->add_child_at(group, g);
      for (int s = 0; s < kSubgroups; ++s) {
        auto sub = as3::make_ref<Sprite>();
        sub->set_x(s * 40.0);
        sub->set_rotation(0.1 * s);
        sub->set_scale_x(0.5 + 0.1 * s);
        sub->set_scale_y(0.5 + 0.1 * s);
        group->add_child_at(sub, s);
        for (int l = 0; l < kLeaves; ++l, ++n) {
          as3::Ref<Quad> leaf;
          if (l % 5 == 4) {
            leaf = make_quad(12, 12, 0x336699);
          } else {
            leaf = make_image(&textures[static_cast<std::size_t>(l / 10 + s) % textures.size()],
                              gfx::PixelRegion{(l % 4) * 16, 0, 16, 16});
          }
          leaf->set_x((l % 6) * 18.0);
          leaf->set_y((l / 6) * 18.0);
          leaf->set_rotation(0.05 * l);
          leaf->set_alpha(0.5 + 0.01 * l);
          sub->add_child_at(leaf, l);
          leaves.push_back(leaf.get());
        }
      }
    }
  }
  ~Scene() {
    stage->dispose_children();
    for (gfx::Texture& t : textures)
      gfx.delete_texture(t);
    gfx.release();
  }

  void frame() {
    const auto [width, height] = bench_frame_size();
    gfx.begin_frame(width, height);
    stage->render(gfx, gfx::Matrix{}, 1.0f);
    gfx.end_frame();
  }
};

// Every matrix cached: the steady state of a still scene.
void BM_RenderStill(benchmark::State& state) {
  open_bench_context();
  Scene scene;
  for (auto _ : state) {
    scene.frame();
    benchmark::DoNotOptimize(scene.gfx.draw_count());
  }
  state.counters["draws"] = scene.gfx.draw_count();
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RenderStill)->Unit(benchmark::kMicrosecond);

// Every leaf moved and turned before each frame, so each of their matrices is computed again.
void BM_RenderMoving(benchmark::State& state) {
  open_bench_context();
  Scene scene;
  double t = 0;
  for (auto _ : state) {
    t += 0.01;
    for (DisplayObject* leaf : scene.leaves) {
      leaf->set_x(leaf->x() + 0.5);
      leaf->set_rotation(leaf->rotation() + t);
    }
    scene.frame();
    benchmark::DoNotOptimize(scene.gfx.draw_count());
  }
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RenderMoving)->Unit(benchmark::kMicrosecond);

// A touch hit test that finds nothing above the stage: every object of the tree is tested.
void BM_HitTestMiss(benchmark::State& state) {
  open_bench_context();
  Scene scene;
  if (scene.stage->hit_test(true, 1279.0, 719.0) != scene.stage.get())
    state.SkipWithError("the point hits an object");
  for (auto _ : state) {
    DisplayObject* hit = scene.stage->hit_test(true, 1279.0, 719.0);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

// A hit on a leaf of the first group: the test runs from the topmost group down to it.
void BM_HitTestBottomLeaf(benchmark::State& state) {
  open_bench_context();
  Scene scene;
  for (auto _ : state) {
    DisplayObject* hit = scene.stage->hit_test(true, 3.0, 3.0);
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_HitTestBottomLeaf)->Unit(benchmark::kMicrosecond);

}  // namespace
