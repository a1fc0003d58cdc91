// One frame of 10,000 textured quads over four textures, as the display list submits them: every quad
// with its own matrix and colour. The quads come in runs of one texture; the argument is the run
// length (1: a texture change at every quad, 10000: one texture for the frame).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "bench/gfx_bench_context.h"
#include "gfx/gfx.h"

using namespace gfx;

namespace {

constexpr int kQuads = 10000;

void BM_Frame10kQuads(benchmark::State& state) {
  open_bench_context();
  Gfx gfx;
  std::array<Texture, 4> textures;
  for (std::size_t i = 0; i < textures.size(); ++i) {
    Pixmap p;
    p.width = 64;
    p.height = 64;
    p.pixels.assign(64 * 64 * 4, static_cast<uint8_t>(60 * i));
    textures[i] = gfx.create_texture(p);
  }
  std::vector<Matrix> matrices(kQuads);
  for (int i = 0; i < kQuads; ++i) {
    const double angle = i * 0.01, scale = 0.5 + (i % 7) * 0.1;
    matrices[i] = Matrix{scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
                         scale * std::cos(angle), double(i % 1280),        double(i % 720)};
  }
  const int run = static_cast<int>(state.range(0));
  const auto [width, height] = bench_frame_size();

  for (auto _ : state) {
    gfx.begin_frame(width, height);
    for (int i = 0; i < kQuads; ++i) {
      const Texture& t = textures[static_cast<std::size_t>(i / run) % textures.size()];
      gfx.draw_quad(t, PixelRegion{(i % 4) * 16, 0, 16, 16}, matrices[static_cast<std::size_t>(i)], 32, 32,
                    1.0f, 0.9f, 0.8f, 0.75f);
    }
    gfx.end_frame();
    benchmark::DoNotOptimize(gfx.draw_count());
  }
  state.counters["draws"] = gfx.draw_count();
  state.SetItemsProcessed(state.iterations() * kQuads);
  for (Texture& t : textures)
    gfx.delete_texture(t);
  gfx.release();
}
BENCHMARK(BM_Frame10kQuads)->Arg(1)->Arg(50)->Arg(kQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
