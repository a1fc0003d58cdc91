#include "player/run.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "audio/audio_engine.h"
#include "gfx/gfx.h"
#include "player/cursor_renderer.h"
#include "player/frame_loop.h"
#include "player/game.h"
#include "player/gamepad_pointer.h"
#include "player/stop_signals.h"
#include "runtime/runtime_globals.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace player {

using audio::AudioEngine;
using runtime::runtime_globals;
using runtime::RuntimeGlobals;

// Sanitizer builds: Mesa's EGL and GL drivers keep a few KB of state that SDL_Quit's unloading of
// them leaves unreachable (a bare SDL program shows the same), which LeakSanitizer would report
// from unknown modules. Every library loaded so far is kept mapped, so that state stays reachable.
void keep_libraries_loaded() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) -> int {
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

namespace {

// Each acquired resource is released by its guard, so every path out of run — errors included —
// tears down in the order of the normal shutdown: the game state, the audio output, the runtime
// globals, the renderer, the GL context, the window, SDL.
struct SdlGuard {
  ~SdlGuard() { SDL_Quit(); }
};
struct WindowGuard {
  SDL_Window* window = nullptr;
  ~WindowGuard() {
    if (window) SDL_DestroyWindow(window);
  }
};
struct ContextGuard {
  SDL_GLContext context = nullptr;
  ~ContextGuard() {
    if (context) SDL_GL_DestroyContext(context);
  }
};
struct RendererGuard {
  std::optional<Gfx> gfx;
  ~RendererGuard() {
    if (gfx) gfx->release();
  }
};
struct GlobalsGuard {
  ~GlobalsGuard() { runtime_globals() = RuntimeGlobals{}; }
};
// Closed after the game state is gone and before the runtime globals are reset; closing a stream
// that was never opened does nothing.
struct AudioGuard {
  ~AudioGuard() { AudioEngine::instance().close(); }
};

}  // namespace

int run(const Options& options) {
  const bool scripted = options.frames >= 1;
  SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  // SIGINT and SIGTERM are the run's own (StopSignals): SDL's handlers only queue a quit event,
  // which a frame that never ends never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const SDL_InitFlags subsystems =
      scripted ? SDL_INIT_VIDEO : SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMEPAD;
  if (!SDL_Init(subsystems)) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SdlGuard sdl;
  StopSignals stop_signals;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_WindowFlags flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  WindowGuard window{SDL_CreateWindow("Korvanel", options.width, options.height, flags)};
  ContextGuard context{window.window ? SDL_GL_CreateContext(window.window) : nullptr};
  if (!window.window || !context.context) {
    std::fprintf(stderr, "window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  int pixel_width = options.width;
  int pixel_height = options.height;
  SDL_GetWindowSizeInPixels(window.window, &pixel_width, &pixel_height);

  RendererGuard renderer;
  Gfx& gfx = renderer.gfx.emplace();
  keep_libraries_loaded();
  gfx.check_frame_size(pixel_width, pixel_height);
  GlobalsGuard globals;
  AudioGuard audio;
  // A scripted run never opens audio; without a device the game runs silently.
  if (!scripted && !AudioEngine::instance().open()) std::fprintf(stderr, "audio: %s\n", SDL_GetError());

  std::optional<GameState> game;
  StopSignals::frame_started();  // the start-up calls count as a frame
  game.emplace(options, gfx, pixel_width, pixel_height);
  // Destroyed before the game state, in this order: the gamepad closed, then the cursor textures.
  CursorRenderer cursor(gfx);
  GamepadPointer gamepad;
  FrameLoop loop(options, *game, gfx, window.window, cursor, gamepad);
  if (!scripted) SDL_HideCursor();
  loop.run();
  return loop.screenshot_failed() ? 1 : 0;
}

}  // namespace player
