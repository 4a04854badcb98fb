// What the renderer's native tests share: a window system that records what it is asked, the
// recording GL, and an engine with the renderer attached and scene text to run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../world/tests/world_fixture.h"
#include "fake_platform.h"
#include "frame.h"
#include "recording_gl.h"
#include "scene_passes.h"
#include "models.h"
#include "views.h"

namespace vk::engine::testing {

// These fakes replace the window system, font lookup and GL beneath a real engine, so renderer
// tests run without a window or driver. Tests set public fields to choose sizes, failures and
// answers, then read back the event log and the recorded GL calls. RenderTest connects the fakes,
// attaches the renderer before starting the engine, and closes the engine while the fakes still
// exist. Its scene helpers feed text through the engine's own loader and return the error number.
class FakeRenderPlatform : public RenderPlatform {
 public:
  std::map<WindowHandle, ClientRect> sizes;  // 640 by 480 when not given
  std::vector<PixelFormat> formats;          // numbered from 1
  int displayBits = 32;
  bool failGetDc = false, failSetPixelFormat = false, failCreateContext = false;
  bool failMakeCurrent = false, failSwap = false, failSubclass = false;
  bool context = false;
  DeviceContext currentDc = nullptr;
  int setFormat = 0;
  uint32_t now = 1000;
  bool answer = true;               // to the driver question
  std::function<void()> onAsk;      // while the question is open (messages are pumped)
  std::function<void()> onSwap;     // when the buffers are swapped
  std::vector<std::string> events;  // what the window system was asked, in order
  std::vector<std::string> failureTexts;
  // Atomic, so posts from several threads are counted correctly; the event log has no such
  // protection, and posts are not entered there.
  std::atomic<int> posts{0};
  // Text: every character 10 pixels wide (outline glyphs 0.5), lines of 16 with 2 of leading.
  int32_t lineHeight = 16;
  struct Glyphs {
    uint32_t first, count, list;
    // Stays 0 for bitmap glyphs, whose request carries no font description.
    int32_t weight;
  };
  std::vector<Glyphs> bitmapGlyphs, outlineGlyphs;

  // A hardware format, a generic (software) one and one that does not qualify.
  FakeRenderPlatform() {
    // The order here fixes the numbers 1, 2 and 3. The third format differs from the first only in
    // lacking kPfdDoubleBuffer.
    formats.push_back({kPfdDrawToWindow | kPfdSupportOpenGl | kPfdDoubleBuffer, 0, 32, 24});
    formats.push_back({kPfdDrawToWindow | kPfdSupportOpenGl | kPfdDoubleBuffer | kPfdGenericFormat, 0, 32, 32});
    formats.push_back({kPfdDrawToWindow | kPfdSupportOpenGl, 0, 32, 24});
  }

  // One byte past the handle gives each window its own non-null value that can be compared but
  // must not be dereferenced: handle 16 gives 17.
  static DeviceContext DcOf(WindowHandle w) { return static_cast<char*>(w) + 1; }

  bool GetClientRect(WindowHandle w, ClientRect* rect) override {
    auto it = sizes.find(w);
    *rect = it != sizes.end() ? it->second : ClientRect{0, 0, 640, 480};
    return true;
  }
  void AddClipStyles(WindowHandle) override { events.push_back("ClipStyles"); }
  DeviceContext GetDc(WindowHandle w) override {
    events.push_back("GetDc");
    return failGetDc ? nullptr : DcOf(w);
  }
  void ReleaseDc(WindowHandle, DeviceContext) override { events.push_back("ReleaseDc"); }
  int PixelFormatCount(DeviceContext) override { return static_cast<int>(formats.size()); }
  bool DescribePixelFormat(DeviceContext, int n, PixelFormat* f) override {
    // Numbers run from 1 to the size of formats; 0 or one past the end fails and leaves *f
    // untouched.
    if (n < 1 || n > static_cast<int>(formats.size())) return false;
    *f = formats[n - 1];
    return true;
  }
  int DisplayBitsPerPixel(DeviceContext) override { return displayBits; }
  bool SetPixelFormat(DeviceContext, int n) override {
    events.push_back("SetPixelFormat " + std::to_string(n));
    // Kept even when the call is told to fail, so a test can see which format was tried.
    setFormat = n;
    return !failSetPixelFormat;
  }
  bool CreateContext(DeviceContext) override {
    events.push_back("CreateContext");
    context = !failCreateContext;
    return context;
  }
  bool HasContext() override { return context; }
  bool MakeCurrent(DeviceContext dc) override {
    events.push_back(dc != nullptr ? "MakeCurrent" : "MakeCurrent none");
    // Only making a context current can fail; releasing it with a null device context still
    // succeeds. On failure currentDc keeps its former value.
    if (failMakeCurrent && dc != nullptr) return false;
    currentDc = dc;
    return true;
  }
  void DeleteContext() override {
    events.push_back("DeleteContext");
    context = false;
  }
  bool SwapBuffers(DeviceContext) override {
    events.push_back("Swap");
    // Runs after the event is logged and before failSwap is read, so the callback can still decide
    // the outcome of this swap.
    if (onSwap) onSwap();
    return !failSwap;
  }
  void ValidateWindow(WindowHandle) override { events.push_back("Validate"); }
  void NudgeWindow(WindowHandle) override { events.push_back("Nudge"); }
  void PaintFailureText(WindowHandle, const char* text) override {
    events.push_back("FailureText");
    failureTexts.push_back(text);
  }
  bool AskYesNo(WindowHandle, const char*, const char* caption) override {
    events.push_back(std::string("Ask ") + caption);
    // Runs before answer is read, so the callback may change the reply as well as call back into
    // the engine.
    if (onAsk) onAsk();
    return answer;
  }
  // Time stands still until a test changes now.
  uint32_t Milliseconds() override { return now; }
  bool Subclass(RenderWindow&) override {
    events.push_back("Subclass");
    return !failSubclass;
  }
  void Unsubclass(RenderWindow&) override { events.push_back("Unsubclass"); }
  void PostRenderMessage(WindowHandle) override { ++posts; }

  bool BeginText(DeviceContext, void* font) override {
    events.push_back("BeginText");
    return font != nullptr;
  }
  void EndText(DeviceContext) override { events.push_back("EndText"); }
  bool FontMetricsOf(DeviceContext, FontMetrics* m, std::u16string* face) override {
    m->height = lineHeight;
    m->ascent = 12;
    m->externalLeading = 2;
    // The raw metrics are just the bytes of lineHeight. They stay equal from call to call until a
    // test changes it, say from 16 to 20, to pose as another font behind the same handle.
    m->raw.assign(reinterpret_cast<const uint8_t*>(&lineHeight), reinterpret_cast<const uint8_t*>(&lineHeight + 1));
    *face = u"Fake";
    return true;
  }
  bool AnsiToUtf16(const char* text, std::u16string* out) override {
    out->clear();
    // Each byte becomes one code unit. Without the unsigned cast, 0xE9 would turn into 0xFFE9
    // where char is signed.
    for (const char* c = text; *c != 0; ++c) out->push_back(static_cast<unsigned char>(*c));
    return true;
  }
  bool GlyphAdvances(DeviceContext, uint32_t, uint32_t count, uint16_t* advances) override {
    for (uint32_t k = 0; k < count; ++k) advances[k] = 10;
    return true;
  }
  bool BitmapGlyphs(DeviceContext, uint32_t first, uint32_t count, uint32_t list) override {
    // The request is noted but no GL call is made, so the glyph lists stay empty in the recording.
    bitmapGlyphs.push_back({first, count, list, 0});
    return true;
  }
  bool OutlineGlyphs(DeviceContext, const FontDescription& font, uint32_t first, uint32_t count, uint32_t list, float,
                     float, bool, float* advances) override {
    outlineGlyphs.push_back({first, count, list, font.weight});
    for (uint32_t k = 0; k < count; ++k) advances[k] = 0.5f;
    return true;
  }

  // Compares the whole string, so events with a suffix need it too, as in "SetPixelFormat 1".
  size_t Count(const std::string& event) const {
    size_t n = 0;
    for (const std::string& e : events) n += e == event ? 1 : 0;
    return n;
  }
};

// Scene files, and faces of which only "symbolOnly" have no ANSI set.
class FontFiles : public FakeWorldPlatform {
 public:
  std::set<std::string> symbolOnly;
  FontCharSets FontCharacterSets(const std::string& face) override {
    FontCharSets sets;
    sets.symbol = symbolOnly.count(face) != 0;
    // Exactly one of the two sets is reported for a face, never both.
    sets.ansi = !sets.symbol;
    return sets;
  }
};

// A model whose instance turns: one triangle on two joints, with one 1-second animation.
inline ModelSpec Spinner() {
  ModelSpec m;
  // Counter-clockwise seen from +z: (1,0,0) cross (0,1,0) is (0,0,1), the same direction as the
  // normals given below.
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.triangles = {{{0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 0, 1, 0, 0, 1}}};
  m.materials = {{{200, 100, 50}, 0, 0, "", 0}};
  m.joints = {{{0, 0, 0}, {0, 0, 0}, 0, 2, 0, 255}};
  // The keys at 1 and 11 are the ends of the range that the pose and the animation name; between
  // them the third component goes from 0 to 1.5.
  m.keys = {{1, {0, 0, 0}}, {11, {0, 0, 1.5f}}};
  m.poses = {{1, 11, 0, 1}};
  m.animations = {{1, 11, 0, 1000, 0, 0}};
  // One entry for each of the three vertices, so it has to grow with the vertex list.
  m.vertexJoints = {0, 0, 0};
  m.parts = {{0, {0}}};
  return m;
}

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    engine.platform = &os;
    AttachRenderer(engine, &windows, &gl);
    // EXPECT, because the fatal ASSERT forms return from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(EngineInit(engine), 0);
  }

 public:
  // The body runs before any member is destroyed, so the engine can still reach the platform,
  // windows and GL while closing.
  ~RenderTest() override { EngineClose(engine); }

 protected:
  // Steps of 16 keep handles apart from the device contexts made from them; Window(0) is the null
  // handle.
  static WindowHandle Window(int n) { return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(n) * 16); }
  RenderState& r() { return Renderer(engine); }
  // Looks up the camera at each call and needs one to be set; a reference kept across a camera
  // change stays on the old record.
  ViewRecord& current() { return *engine.camera; }

  // Runs scene text on an emptied scene (its lines end in CR LF, as in scene files); the error
  // number, 0 on success.
  uint16_t Scene(const std::string& text) {
    std::string lines;
    // Pass bare LF only: a CR LF in the text would come out as CR CR LF.
    for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return static_cast<uint16_t>(LoadWorldFunc(engine, files, nullptr, lines.c_str(), nullptr, 0, nullptr, 0, nullptr,
                                               kRunNoBox | kRunSourceIsText | kRunEmptyScene));
  }
  // The same on the scene as it is.
  uint16_t Run(const std::string& text) {
    std::string lines;
    for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Without kRunEmptyScene, what earlier text created stays in place, so a test can build a
    // scene in steps.
    return static_cast<uint16_t>(LoadWorldFunc(engine, files, nullptr, lines.c_str(), nullptr, 0, nullptr, 0, nullptr,
                                               kRunNoBox | kRunSourceIsText));
  }

  FakePlatform os;
  FakeRenderPlatform windows;
  // Hides the namespace of the same name, yet gl::kBlend still works beside gl.calls, because a
  // name before :: is looked up only among namespaces and types.
  RecordingGl gl;
  FontFiles files;
  // Declared last so that it is destroyed first, before the fakes it points to.
  EngineState engine;
};

inline ::testing::AssertionResult NearV(Vec3 a, Vec3 b, float tolerance = 1e-5f) { return Near(a, b, tolerance); }

}  // namespace vk::engine::testing
