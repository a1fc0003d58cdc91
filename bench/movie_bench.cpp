// One frame of playing timeline movies: 1,000 movies of 10 images each in the default juggler, every
// movie advanced by exactly one frame per iteration. The timeline alternates a frame of 10 modify
// ops with the end op, the loop back and a frame of 10 place ops that keep their children, so both
// halves of a looping animation are timed. The counter ns_per_movie is one frame's time divided by
// the number of movies. The store's renderer runs without GL.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "animation/juggler.h"
#include "game/asset_store.h"
#include "game/timeline_movie.h"
#include "gfx/gfx.h"
#include "gfx_bench_context.h"
#include "runtime/runtime_globals.h"
#include "script/ref.h"

namespace {

constexpr int kChildren = 10;
constexpr double kFrame = 1.0 / 25;

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_f32(std::vector<uint8_t>& out, float v) {
  uint8_t bytes[4];
  std::memcpy(bytes, &v, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

// Frame 1 places images 1 to 10 at depths 0 to 9 with a translation; frame 2 moves each of them.
const std::vector<uint8_t>& movie_code() {
  static const std::vector<uint8_t> code = [] {
    std::vector<uint8_t> out;
    put_u16(out, 2);
    for (int k = 0; k < kChildren; ++k) {
      out.push_back(0x01);
      put_u16(out, static_cast<uint16_t>(k + 1));
      put_u16(out, static_cast<uint16_t>(k));
      out.push_back(0x08);
      put_f32(out, static_cast<float>(k));
      put_f32(out, static_cast<float>(k));
    }
    out.push_back(0x80);
    for (int k = 0; k < kChildren; ++k) {
      out.push_back(0x02);
      put_u16(out, static_cast<uint16_t>(k));
      out.push_back(0x08);
      put_f32(out, static_cast<float>(k + 1));
      put_f32(out, static_cast<float>(k));
    }
    out.push_back(0x80);
    out.push_back(0x00);
    return out;
  }();
  return code;
}

void BM_PlayingMovies(benchmark::State& state) {
  open_bench_context();
  gfx::Gfx gfx;
  const auto count = static_cast<int>(state.range(0));
  {
    game::AssetStore store(gfx, "/nonexistent", "/nonexistent");
    runtime::runtime_globals().asset_store = &store;
    animation::Juggler& juggler = *animation::default_juggler();
    std::vector<as3::Ref<game::TimelineObject>> movies;
    for (int i = 0; i < count; ++i) {
      movies.push_back(game::make_timeline_movie(nullptr, game::ByteSpan(movie_code())));
      movies.back()->init();
    }
    juggler.advance_time(kFrame * 0.5);  // half-way through frame 1: each step below runs one frame
    for (auto _ : state)
      juggler.advance_time(kFrame);
    state.counters["ns_per_movie"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    juggler.purge();
    for (auto& movie : movies)
      movie->dispose();
    movies.clear();
    store.image_pool.clear();
    runtime::runtime_globals().asset_store = nullptr;
  }
  gfx.release();
}
BENCHMARK(BM_PlayingMovies)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
