// The few OpenGL 1.1 calls the renderer makes, as an interface: the library binds it to the
// system's OpenGL, native tests to a recording double that checks what is called and in which
// order. Names are the GL names without their prefix; numbers are GL's own.
#pragma once

#include <cstdint>

namespace vk::engine {

namespace gl {
// The enum is unscoped, so its values pass directly as the uint32_t arguments of GlApi.
enum : uint32_t {
  // Primitives.
  kLineStrip = 0x0003,
  kTriangles = 0x0004,
  kQuads = 0x0007,
  // Buffers and tests.
  kDepthBufferBit = 0x00000100,
  // Buffer bits are masks to be combined: depth and colour together are 0x4100 in one Clear call.
  kColorBufferBit = 0x00004000,
  kLess = 0x0201,
  // Blending.
  kSrcAlpha = 0x0302,
  kOneMinusSrcAlpha = 0x0303,
  // This and kBlendSrc name state to be read with GetIntegerv; they are not factors for BlendFunc.
  kBlendDst = 0x0BE0,
  kBlendSrc = 0x0BE1,
  // Faces.
  kFront = 0x0404,
  kBack = 0x0405,
  kFrontAndBack = 0x0408,
  kCw = 0x0900,
  kCcw = 0x0901,
  kLine = 0x1B01,
  kFill = 0x1B02,
  kFlat = 0x1D00,
  kSmooth = 0x1D01,
  // Capabilities.
  kPointSmooth = 0x0B10,
  // The pattern given to LineStipple shows only while this is enabled.
  kLineStipple = 0x0B24,
  kCullFace = 0x0B44,
  kLighting = 0x0B50,
  kColorMaterial = 0x0B57,
  kFog = 0x0B60,
  kDepthTest = 0x0B71,
  kNormalize = 0x0BA1,
  kBlend = 0x0BE2,
  kTexture2D = 0x0DE1,
  kRescaleNormal = 0x803A,  // GL 1.2: where it is missing normals are left as they are
  kLight0 = 0x4000,
  kLight1 = 0x4001,
  // Light model and lights.
  kLightModelLocalViewer = 0x0B51,
  kLightModelTwoSide = 0x0B52,
  kLightModelAmbient = 0x0B53,
  kAmbient = 0x1200,
  kDiffuse = 0x1201,
  kSpecular = 0x1202,
  // GL transforms a light position by the modelview matrix in force when it is set, so the view
  // must be loaded first.
  kPosition = 0x1203,
  kShininess = 0x1601,
  kAmbientAndDiffuse = 0x1602,
  // Fog.
  kFogDensity = 0x0B62,
  kFogStart = 0x0B63,
  kFogEnd = 0x0B64,
  kFogMode = 0x0B65,
  kFogColor = 0x0B66,
  kExp = 0x0800,
  kExp2 = 0x0801,
  kLinear = 0x2601,
  // Hints.
  kPerspectiveCorrectionHint = 0x0C50,
  kPointSmoothHint = 0x0C51,
  kLineSmoothHint = 0x0C52,
  kPolygonSmoothHint = 0x0C53,
  kFogHint = 0x0C54,
  kFastest = 0x1101,
  // Matrices.
  kModelview = 0x1700,
  kProjection = 0x1701,
  // Lists.
  kCompile = 0x1300,
  kCompileAndExecute = 0x1301,
  // Data types.
  kUnsignedByte = 0x1401,
  kUnsignedShort = 0x1403,
  kUnsignedInt = 0x1405,
  kFloat = 0x1406,
  // Textures.
  kRed = 0x1903,
  kGreen = 0x1904,
  kBlue = 0x1905,
  kAlpha = 0x1906,
  kRgb = 0x1907,
  kRgba = 0x1908,
  kLuminance = 0x1909,
  kLuminanceAlpha = 0x190A,
  kTextureEnv = 0x2300,
  kTextureEnvMode = 0x2200,
  kModulate = 0x2100,
  kNearest = 0x2600,
  // The same number as kLinear: GL has one constant for the fog mode and the texture filter.
  kLinearFilter = 0x2601,
  kTextureMagFilter = 0x2800,
  kTextureMinFilter = 0x2801,
  kTextureWrapS = 0x2802,
  kTextureWrapT = 0x2803,
  kRepeat = 0x2901,
  // GL assumes rows aligned to 4 bytes by default. An RGB row 3 pixels wide has 9 bytes but is
  // read as 12, so tightly packed rows need an alignment of 1.
  kUnpackAlignment = 0x0CF5,
  // Client arrays.
  kVertexArray = 0x8074,
  kNormalArray = 0x8075,
  kTextureCoordArray = 0x8078,
};
}  // namespace gl

// Calls act on the context current on the calling thread, so a window must have been made current
// before they are used.
class GlApi {
 public:
  virtual ~GlApi() = default;

  // Display lists.
  virtual uint32_t GenLists(int32_t range) = 0;
  virtual void DeleteLists(uint32_t list, int32_t range) = 0;
  // Calls up to EndList are recorded in the list. Lists cannot be nested while they are being
  // compiled.
  virtual void NewList(uint32_t list, uint32_t mode) = 0;
  virtual void EndList() = 0;
  virtual void CallList(uint32_t list) = 0;
  // Adds the ListBase value to each entry: with base 1000 a byte of 65 calls list 1065.
  virtual void CallLists(int32_t count, uint32_t type, const void* lists) = 0;
  virtual void ListBase(uint32_t base) = 0;

  // Matrices and viewport.
  virtual void MatrixMode(uint32_t mode) = 0;
  // Sixteen floats by columns, so elements 0 and 5 are the x and y scales that DrawFrame fills in.
  virtual void LoadMatrix(const float* m) = 0;
  virtual void LoadIdentity() = 0;
  // Multiplies on the right, so the matrix given last acts on the vertices first.
  virtual void MultMatrix(const float* m) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  virtual void Translate(float x, float y, float z) = 0;
  virtual void Ortho(double left, double right, double bottom, double top, double zNear, double zFar) = 0;
  virtual void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

  // State.
  virtual void Enable(uint32_t capability) = 0;
  virtual void Disable(uint32_t capability) = 0;
  virtual bool IsEnabled(uint32_t capability) = 0;
  virtual void GetIntegerv(uint32_t name, int32_t* values) = 0;
  // While writing is off, Clear leaves the depth buffer alone too.
  virtual void DepthMask(bool write) = 0;
  virtual void DepthFunc(uint32_t function) = 0;
  virtual void FrontFace(uint32_t mode) = 0;
  virtual void CullFace(uint32_t mode) = 0;
  virtual void PolygonMode(uint32_t face, uint32_t mode) = 0;
  virtual void ShadeModel(uint32_t mode) = 0;
  // The pattern is used from its lowest bit and each bit covers factor pixels: factor 2 with
  // 0x00FF draws 16 pixels and skips 16.
  virtual void LineStipple(int32_t factor, uint16_t pattern) = 0;
  virtual void BlendFunc(uint32_t source, uint32_t destination) = 0;
  virtual void Hint(uint32_t target, uint32_t mode) = 0;
  virtual void PixelStorei(uint32_t name, int32_t value) = 0;
  virtual void ClearColor(float red, float green, float blue, float alpha) = 0;
  virtual void Clear(uint32_t mask) = 0;

  // Lighting, materials, colour and fog.
  virtual void Lightfv(uint32_t light, uint32_t name, const float* values) = 0;
  virtual void LightModelfv(uint32_t name, const float* values) = 0;
  virtual void LightModeli(uint32_t name, int32_t value) = 0;
  virtual void ColorMaterial(uint32_t face, uint32_t mode) = 0;
  virtual void Materialfv(uint32_t face, uint32_t name, const float* values) = 0;
  virtual void Materialf(uint32_t face, uint32_t name, float value) = 0;
  virtual void Color3ub(uint8_t red, uint8_t green, uint8_t blue) = 0;
  virtual void Color4ub(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) = 0;
  virtual void Fogi(uint32_t name, int32_t value) = 0;
  virtual void Fogf(uint32_t name, float value) = 0;
  virtual void Fogfv(uint32_t name, const float* values) = 0;

  // Textures.
  virtual void GenTextures(int32_t count, uint32_t* names) = 0;
  virtual void DeleteTextures(int32_t count, const uint32_t* names) = 0;
  virtual void BindTexture(uint32_t target, uint32_t name) = 0;
  // The pixels are copied during the call, so the caller may free them afterwards. GL 1.1 wants
  // sides that are powers of two, apart from the border.
  virtual void TexImage2D(uint32_t target, int32_t level, int32_t components, int32_t width, int32_t height,
                          int32_t border, uint32_t format, uint32_t type, const void* pixels) = 0;
  virtual void TexParameteri(uint32_t target, uint32_t name, int32_t value) = 0;
  virtual void TexEnvi(uint32_t target, uint32_t name, int32_t value) = 0;

  // Geometry.
  virtual void EnableClientState(uint32_t array) = 0;
  virtual void DisableClientState(uint32_t array) = 0;
  // GL keeps the pointer, not the data: the array must stay valid until DrawElements has read it.
  // Stride 0 means tightly packed.
  virtual void VertexPointer(int32_t size, uint32_t type, int32_t stride, const void* pointer) = 0;
  virtual void NormalPointer(uint32_t type, int32_t stride, const void* pointer) = 0;
  virtual void TexCoordPointer(int32_t size, uint32_t type, int32_t stride, const void* pointer) = 0;
  // count is the number of indices, so two triangles need 6.
  virtual void DrawElements(uint32_t mode, int32_t count, uint32_t type, const void* indices) = 0;
  virtual void Normal3f(float x, float y, float z) = 0;
  virtual void Begin(uint32_t mode) = 0;
  virtual void End() = 0;
  virtual void Vertex2f(float x, float y) = 0;
  virtual void TexCoord2f(float s, float t) = 0;
  // The position goes through the current matrices. If it falls outside the view volume it becomes
  // invalid, and bitmaps drawn from it are dropped.
  virtual void RasterPos2i(int32_t x, int32_t y) = 0;
};

}  // namespace vk::engine
