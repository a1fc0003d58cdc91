// GL ES 2.0 entry points that do nothing, defined in the benchmark program itself so that they take
// the place of the system library's: what is left to time is the renderer's own work (batching,
// vertex generation, colour bytes, uniform values). Creation calls hand out fresh names, and every
// status query answers success.
#include <GLES2/gl2.h>

#include "bench/gfx_bench_context.h"

namespace {
// One counter serves programs, shaders, buffers and textures, so every name handed out differs
// from every other; it starts at 1 because GL keeps 0 for no object.
GLuint g_next_name = 1;
}

// No context is made, because no call here reaches a driver.
void open_bench_context() {}
// A full-size frame, since nothing is rasterised and the size only feeds the renderer's own work.
std::pair<int, int> bench_frame_size() {
  return {1280, 720};
}

extern "C" {
// Each stub has C linkage, so its symbol matches the GL library's and the linker takes it instead;
// the arguments are never read.
GL_APICALL void GL_APIENTRY glAttachShader(GLuint, GLuint) {}
GL_APICALL void GL_APIENTRY glBindAttribLocation(GLuint, GLuint, const GLchar*) {}
GL_APICALL void GL_APIENTRY glBindBuffer(GLenum, GLuint) {}
GL_APICALL void GL_APIENTRY glBindTexture(GLenum, GLuint) {}
GL_APICALL void GL_APIENTRY glBlendFunc(GLenum, GLenum) {}
GL_APICALL void GL_APIENTRY glBufferData(GLenum, GLsizeiptr, const void*, GLenum) {}
GL_APICALL void GL_APIENTRY glClear(GLbitfield) {}
GL_APICALL void GL_APIENTRY glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
GL_APICALL void GL_APIENTRY glColorMask(GLboolean, GLboolean, GLboolean, GLboolean) {}
GL_APICALL void GL_APIENTRY glCompileShader(GLuint) {}
GL_APICALL GLuint GL_APIENTRY glCreateProgram() {
  return g_next_name++;
}
GL_APICALL GLuint GL_APIENTRY glCreateShader(GLenum) {
  return g_next_name++;
}
GL_APICALL void GL_APIENTRY glDeleteBuffers(GLsizei, const GLuint*) {}
GL_APICALL void GL_APIENTRY glDeleteProgram(GLuint) {}
GL_APICALL void GL_APIENTRY glDeleteShader(GLuint) {}
GL_APICALL void GL_APIENTRY glDeleteTextures(GLsizei, const GLuint*) {}
GL_APICALL void GL_APIENTRY glDisable(GLenum) {}
GL_APICALL void GL_APIENTRY glDisableVertexAttribArray(GLuint) {}
// The batch the renderer has filled is never read, so only its building is timed.
GL_APICALL void GL_APIENTRY glDrawElements(GLenum, GLsizei, GLenum, const void*) {}
GL_APICALL void GL_APIENTRY glEnable(GLenum) {}
GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint) {}
// Fills all n entries with fresh names; for an n of 0 or less nothing is written.
GL_APICALL void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i)
    names[i] = g_next_name++;
}
GL_APICALL void GL_APIENTRY glGenTextures(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i)
    names[i] = g_next_name++;
}
GL_APICALL void GL_APIENTRY glGenerateMipmap(GLenum) {}
GL_APICALL void GL_APIENTRY glGetIntegerv(GLenum, GLint* value) {
  *value = 4096;  // GL_MAX_TEXTURE_SIZE of a typical handheld GPU, the one value queried
}
// The log is reported empty, with each output written only when its pointer is not null.
GL_APICALL void GL_APIENTRY glGetProgramInfoLog(GLuint, GLsizei, GLsizei* length, GLchar* log) {
  if (length) *length = 0;
  if (log) *log = 0;
}
// Any queried parameter reads GL_TRUE, so a link status check sees success.
GL_APICALL void GL_APIENTRY glGetProgramiv(GLuint, GLenum, GLint* value) {
  *value = GL_TRUE;
}
GL_APICALL void GL_APIENTRY glGetShaderInfoLog(GLuint, GLsizei, GLsizei* length, GLchar* log) {
  if (length) *length = 0;
  if (log) *log = 0;
}
// As for programs, so a compile status check sees success.
GL_APICALL void GL_APIENTRY glGetShaderiv(GLuint, GLenum, GLint* value) {
  *value = GL_TRUE;
}
// Every uniform name is answered with location 0, which is not the -1 of a missing uniform, so the
// renderer treats each one as found; the glUniform stubs ignore the location.
GL_APICALL GLint GL_APIENTRY glGetUniformLocation(GLuint, const GLchar*) {
  return 0;
}
GL_APICALL void GL_APIENTRY glLinkProgram(GLuint) {}
GL_APICALL void GL_APIENTRY glPixelStorei(GLenum, GLint) {}
// The caller's buffer is left untouched.
GL_APICALL void GL_APIENTRY glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {}
GL_APICALL void GL_APIENTRY glShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
// No pixels are copied, so a texture upload costs only the renderer's own preparation.
GL_APICALL void GL_APIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                         const void*) {}
GL_APICALL void GL_APIENTRY glTexParameteri(GLenum, GLenum, GLint) {}
GL_APICALL void GL_APIENTRY glUniform1f(GLint, GLfloat) {}
GL_APICALL void GL_APIENTRY glUniform1i(GLint, GLint) {}
GL_APICALL void GL_APIENTRY glUniform3f(GLint, GLfloat, GLfloat, GLfloat) {}
GL_APICALL void GL_APIENTRY glUniform4f(GLint, GLfloat, GLfloat, GLfloat, GLfloat) {}
GL_APICALL void GL_APIENTRY glUseProgram(GLuint) {}
GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {}
GL_APICALL void GL_APIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) {}
}
