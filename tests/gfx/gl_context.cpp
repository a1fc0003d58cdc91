#include "tests/gfx/gl_context.h"

#include <GLES2/gl2.h>
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace gl_test {
namespace {

std::string g_error = "GL context not opened";
bool g_floor_works = false;

GLuint compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// Draws floor(2.5) / 4 and fract(2.5) into one pixel and reads them back: 0.5 and 0.5 are 128.
bool probe_floor() {
  const GLuint vertex =
      compile(GL_VERTEX_SHADER, "attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }");
  const GLuint fragment =
      compile(GL_FRAGMENT_SHADER,
              "precision mediump float; uniform float u_v;"
              "void main() { gl_FragColor = vec4(floor(u_v) / 4.0, fract(u_v), 0.0, 1.0); }");
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glBindAttribLocation(program, 0, "a_pos");
  glLinkProgram(program);
  glUseProgram(program);
  glUniform1f(glGetUniformLocation(program, "u_v"), 2.5f);
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
  glViewport(0, 0, 1, 1);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glUseProgram(0);
  glDeleteProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  return std::abs(pixel[0] - 128) <= 2 && std::abs(pixel[1] - 128) <= 2;
}

class GlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The offscreen driver finds Mesa's EGL device itself: no X server or /dev/dri needed.
    setenv("SDL_VIDEO_DRIVER", "offscreen", 1);
    if (!SDL_Init(SDL_INIT_VIDEO)) return fail("SDL_Init");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // An alpha channel in the frame buffer, so that the tests can see that alpha writes stay off.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    window_ = SDL_CreateWindow("korvanel gfx test", kWindowWidth, kWindowHeight, SDL_WINDOW_OPENGL);
    if (!window_) return fail("SDL_CreateWindow");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail("SDL_GL_CreateContext");
    if (!SDL_GL_MakeCurrent(window_, context_)) return fail("SDL_GL_MakeCurrent");
    g_floor_works = probe_floor();
    take_gl_error();
    g_error.clear();
  }

  // The context stays open until the process ends. Closing it makes Mesa unload its driver while
  // keeping some of the driver's allocations (about 7 KB in 256 blocks, even for a program that only
  // opens and closes a context), which LeakSanitizer would then report as leaks of this program.

 private:
  void fail(const char* step) { g_error = std::string(step) + ": " + SDL_GetError(); }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);

}  // namespace

const std::string& context_error() {
  return g_error;
}

bool shader_floor_works() {
  return g_floor_works;
}

unsigned take_gl_error() {
  const GLenum first = glGetError();
  if (first != GL_NO_ERROR) {
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
  }
  return first;
}

}  // namespace gl_test

// Mesa's software driver keeps per-thread state of its rendering threads that LeakSanitizer, racing
// those threads at exit, now and then reports as lost (a few hundred bytes, only inside the driver).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n";
}
