/*
 * Forwards the GlApi interface to the system's OpenGL functions, one call for one call, with the
 * arguments in the same order. The adapter has no fields, so what one call sets and a later one
 * uses lives in the GL context, and the rules of order are OpenGL's own. Errors are not read here;
 * they stay in the context until glGetError collects them. SystemGl hands out the single instance.
 * windows.h has to come before GL/gl.h, whose declarations use its macros.
 */
#include "opengl_api.h"

#include <windows.h>
#include <GL/gl.h>

namespace vk::engine {

namespace {

class OpenGl final : public GlApi {
 public:
  // The result is the first of range consecutive list names, or 0 if none could be reserved.
  uint32_t GenLists(int32_t range) override { return glGenLists(range); }
  void DeleteLists(uint32_t list, int32_t range) override { glDeleteLists(list, range); }
  void NewList(uint32_t list, uint32_t mode) override { glNewList(list, mode); }
  void EndList() override { glEndList(); }
  void CallList(uint32_t list) override { glCallList(list); }
  // GL adds the ListBase value to each element before the call: with base 1000, the element 65
  // runs list 1065.
  void CallLists(int32_t count, uint32_t type, const void* lists) override { glCallLists(count, type, lists); }
  void ListBase(uint32_t base) override { glListBase(base); }

  void MatrixMode(uint32_t mode) override { glMatrixMode(mode); }
  void LoadMatrix(const float* m) override { glLoadMatrixf(m); }
  void LoadIdentity() override { glLoadIdentity(); }
  void MultMatrix(const float* m) override { glMultMatrixf(m); }
  void PushMatrix() override { glPushMatrix(); }
  void PopMatrix() override { glPopMatrix(); }
  void Translate(float x, float y, float z) override { glTranslatef(x, y, z); }
  void Ortho(double l, double r, double b, double t, double n, double f) override { glOrtho(l, r, b, t, n, f); }
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override { glViewport(x, y, w, h); }

  void Enable(uint32_t c) override { glEnable(c); }
  void Disable(uint32_t c) override { glDisable(c); }
  bool IsEnabled(uint32_t c) override { return glIsEnabled(c) != GL_FALSE; }
  // The name decides how many values are written, so the caller sizes the array: GL_VIEWPORT
  // writes four.
  void GetIntegerv(uint32_t name, int32_t* values) override { glGetIntegerv(name, reinterpret_cast<GLint*>(values)); }
  // The mask also governs Clear: while it is off, clearing the depth buffer changes nothing.
  void DepthMask(bool write) override { glDepthMask(write ? GL_TRUE : GL_FALSE); }
  void DepthFunc(uint32_t f) override { glDepthFunc(f); }
  void FrontFace(uint32_t m) override { glFrontFace(m); }
  void CullFace(uint32_t m) override { glCullFace(m); }
  void PolygonMode(uint32_t face, uint32_t mode) override { glPolygonMode(face, mode); }
  void ShadeModel(uint32_t m) override { glShadeModel(m); }
  void LineStipple(int32_t factor, uint16_t pattern) override { glLineStipple(factor, pattern); }
  void BlendFunc(uint32_t s, uint32_t d) override { glBlendFunc(s, d); }
  void Hint(uint32_t t, uint32_t m) override { glHint(t, m); }
  void PixelStorei(uint32_t n, int32_t v) override { glPixelStorei(n, v); }
  void ClearColor(float r, float g, float b, float a) override { glClearColor(r, g, b, a); }
  void Clear(uint32_t mask) override { glClear(mask); }

  void Lightfv(uint32_t light, uint32_t name, const float* v) override { glLightfv(light, name, v); }
  void LightModelfv(uint32_t name, const float* v) override { glLightModelfv(name, v); }
  void LightModeli(uint32_t name, int32_t v) override { glLightModeli(name, v); }
  void ColorMaterial(uint32_t face, uint32_t mode) override { glColorMaterial(face, mode); }
  void Materialfv(uint32_t face, uint32_t name, const float* v) override { glMaterialfv(face, name, v); }
  void Materialf(uint32_t face, uint32_t name, float v) override { glMaterialf(face, name, v); }
  void Color3ub(uint8_t r, uint8_t g, uint8_t b) override { glColor3ub(r, g, b); }
  void Color4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override { glColor4ub(r, g, b, a); }
  void Fogi(uint32_t n, int32_t v) override { glFogi(n, v); }
  void Fogf(uint32_t n, float v) override { glFogf(n, v); }
  void Fogfv(uint32_t n, const float* v) override { glFogfv(n, v); }

  void GenTextures(int32_t count, uint32_t* names) override { glGenTextures(count, names); }
  void DeleteTextures(int32_t count, const uint32_t* names) override { glDeleteTextures(count, names); }
  void BindTexture(uint32_t target, uint32_t name) override { glBindTexture(target, name); }
  // The pixels are copied before the call returns. Rows are read with the alignment set through
  // PixelStorei: at the default of 4, a row of 3 RGB byte pixels takes 12 bytes, not 9.
  void TexImage2D(uint32_t target, int32_t level, int32_t components, int32_t width, int32_t height, int32_t border,
                  uint32_t format, uint32_t type, const void* pixels) override {
    glTexImage2D(target, level, components, width, height, border, format, type, pixels);
  }
  void TexParameteri(uint32_t t, uint32_t n, int32_t v) override { glTexParameteri(t, n, v); }
  void TexEnvi(uint32_t t, uint32_t n, int32_t v) override { glTexEnvi(t, n, v); }

  void EnableClientState(uint32_t a) override { glEnableClientState(a); }
  void DisableClientState(uint32_t a) override { glDisableClientState(a); }
  // Only the pointer is kept; the vertices are read when DrawElements runs, so the array must stay
  // alive until then. The same holds for normals and texture coordinates.
  void VertexPointer(int32_t s, uint32_t t, int32_t st, const void* p) override { glVertexPointer(s, t, st, p); }
  void NormalPointer(uint32_t t, int32_t st, const void* p) override { glNormalPointer(t, st, p); }
  void TexCoordPointer(int32_t s, uint32_t t, int32_t st, const void* p) override { glTexCoordPointer(s, t, st, p); }
  void DrawElements(uint32_t mode, int32_t count, uint32_t type, const void* indices) override {
    glDrawElements(mode, count, type, indices);
  }
  void Normal3f(float x, float y, float z) override { glNormal3f(x, y, z); }
  // Until End, GL accepts only vertex data and a few related calls; state changes such as Enable
  // or BindTexture raise GL_INVALID_OPERATION.
  void Begin(uint32_t mode) override { glBegin(mode); }
  void End() override { glEnd(); }
  void Vertex2f(float x, float y) override { glVertex2f(x, y); }
  void TexCoord2f(float s, float t) override { glTexCoord2f(s, t); }
  void RasterPos2i(int32_t x, int32_t y) override { glRasterPos2i(x, y); }
};

}  // namespace

GlApi& SystemGl() {
  // Built on the first call and kept until the process ends, so callers may hold the reference.
  static OpenGl gl;
  return gl;
}

}  // namespace vk::engine
