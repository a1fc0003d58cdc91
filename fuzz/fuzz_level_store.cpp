// Level files through the asset store: the input is a full level file and a desktop level file
// ("<u32 length of the full file, little-endian><full file><desktop file>"), written to a data
// directory whose texture cache holds a 2 x 2 image for the texture name "t0". Each input is
// loaded, every timeline object, shape and image it defines is taken from the pools, the movies
// among them are played for a bounded number of frames and driven through their controls, all is
// drawn on an offscreen GL context, and the level is unloaded. Errors must be exceptions; nothing may touch
// memory outside its buffers or leak.
#include <GLES2/gl2.h>
#include <SDL3/SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animation/juggler.h"
#include "display/container.h"
#include "files/texture_cache.h"
#include "game/asset_store.h"
#include "game/timeline_movie.h"
#include "gfx/gfx.h"
#include "runtime/runtime_globals.h"
#include "script/ref.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
  fs::path root;
  std::unique_ptr<gfx::Gfx> gfx;
};

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The offscreen GL context, the renderer and the directories, made once per process.
Setup& setup() {
  static Setup* made = [] {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    if (!SDL_Init(SDL_INIT_VIDEO)) {
      std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
      std::abort();
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("fuzz_level_store", 64, 64, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context || !SDL_GL_MakeCurrent(window, context)) {
      std::fprintf(stderr, "GL context: %s\n", SDL_GetError());
      std::abort();
    }
    auto* s = new Setup;
    s->root = fs::temp_directory_path() / ("korvanel-fuzz-level-store-" + std::to_string(getpid()));
    fs::create_directories(s->root / "data" / "desktop");
    // The directories go with the process (the Setup itself is never destroyed).
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(setup().root, ignored);
    });
    files::Pixmap pixmap{2, 2, std::vector<uint8_t>(16, 0xff)};
    files::write_texture_cache_file(s->root / "cache" / "fz" / "t0.tex", pixmap);
    s->gfx = std::make_unique<gfx::Gfx>();
    return s;
  }();
  return *made;
}

void exercise(game::AssetStore& store, gfx::Gfx& gfx) {
  auto root = as3::make_ref<display::Sprite>();
  auto keep = [&](const game::DisplayObjectPtr& object) { root->add_child_at(object, INT64_MAX); };
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (const std::exception&) {
    }
  };
  std::vector<uint16_t> timeline_ids, shape_ids, region_ids;
  for (const auto& [id, code] : store.timelines)
    timeline_ids.push_back(id);
  for (const auto& [id, shape] : store.shapes)
    shape_ids.push_back(id);
  for (const auto& [id, region] : store.regions)
    region_ids.push_back(id);
  for (uint16_t id : timeline_ids)
    attempt([&] { keep(store.acquire_timeline_object(id, true)); });
  for (uint16_t id : shape_ids)
    attempt([&] { keep(store.acquire_shape(id)); });
  for (uint16_t id : region_ids)
    attempt([&] { keep(store.acquire_image(id, true)); });

  // Forty frames of the default juggler, one of them a huge step, then every control on each movie.
  animation::Juggler& juggler = *animation::default_juggler();
  for (int frame = 0; frame < 40; ++frame)
    attempt([&] { juggler.advance_time(frame == 20 ? 1e9 : 1.0 / 25); });
  const std::vector<game::DisplayObjectPtr> placed = root->children();
  for (const game::DisplayObjectPtr& object : placed) {
    auto* movie = dynamic_cast<game::TimelineMovie*>(object.get());
    if (!movie) continue;
    const int32_t last = movie->totalFrames;
    attempt([&] { movie->goto_and_play(game::FrameTarget{last / 2}); });
    attempt([&] { movie->goto_and_stop(game::FrameTarget{last + 1}); });
    attempt([&] { movie->goto_and_play(game::FrameTarget{std::string("label")}); });
    attempt([&] { movie->goto_and_stop(game::FrameTarget{1}); });
    attempt([&] { movie->next_frame(); });
    attempt([&] { movie->forward_to_frame(last); });
    attempt([&] { movie->forward_to_label("label"); });
    attempt([&] { movie->speed_up(0.001, 1, 60); });
    attempt([&] { movie->play_all(); });
    attempt([&] { movie->advance_time(1); });
  }
  juggler.purge();
  gfx.begin_frame(64, 64);
  root->render(gfx, gfx::Matrix{}, 1.0f);
  gfx.end_frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = setup();
  if (size < 4) return 0;
  uint32_t full_size = 0;
  std::memcpy(&full_size, data, 4);
  const size_t rest = size - 4;
  if (full_size > rest) full_size = static_cast<uint32_t>(rest);
  write_file(s.root / "data" / "fz.lvl", data + 4, full_size);
  write_file(s.root / "data" / "desktop" / "fz.lvl", data + 4 + full_size, rest - full_size);

  game::AssetStore store(*s.gfx, s.root / "data", s.root / "cache");
  runtime::runtime_globals().asset_store = &store;
  try {
    store.load_level("fz");
    exercise(store, *s.gfx);
  } catch (const std::exception&) {
  }
  store.unload_level("fz");
  runtime::runtime_globals().asset_store = nullptr;
  while (glGetError() != GL_NO_ERROR) {
  }
  return 0;
}
