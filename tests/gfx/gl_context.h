// One SDL window with an OpenGL ES 2.0 context on SDL's offscreen driver (Mesa's software renderer,
// no display needed), opened once and kept current for the whole test program.
#pragma once

#include <string>

namespace gl_test {

constexpr int kWindowWidth = 128;
constexpr int kWindowHeight = 128;

// Empty when the context is current; otherwise what failed.
const std::string& context_error();

// Whether the GL implementation computes floor() and fract() in shaders correctly. Mesa's llvmpipe
// running under qemu-arm does not (floor(x) comes out as x), which breaks texture coordinates with
// linear filtering and the star field's motion; tests that depend on them skip there.
bool shader_floor_works();

// Takes every pending GL error and returns the first (GL_NO_ERROR when there was none).
unsigned take_gl_error();

}  // namespace gl_test
