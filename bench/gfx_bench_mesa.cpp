// The renderer benchmark on Mesa's software renderer through SDL's offscreen driver. The frame is one
// pixel, so that rasterising costs next to nothing; the driver's vertex work for every draw call
// (copying the client-side batch, running the vertex shader, clipping) is included in the time.
#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "bench/gfx_bench_context.h"

void open_bench_context() {
  static bool open = false;
  if (open) return;
  setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
  SDL_Window* window = nullptr;
  if (SDL_Init(SDL_INIT_VIDEO)) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("korvanel gfx bench", 64, 64, SDL_WINDOW_OPENGL);
  }
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context || !SDL_GL_MakeCurrent(window, context)) {
    std::fprintf(stderr, "gfx bench: no GL ES context: %s\n", SDL_GetError());
    std::exit(1);
  }
  open = true;  // kept until the process ends
}

std::pair<int, int> bench_frame_size() {
  return {1, 1};
}
