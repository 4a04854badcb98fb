// Benchmark: the GL calls of the drawing passes on the shipped ground scene (trap house, stand,
// a grove and a spinning clay), with and without the state caches, counted on the recording GL:
// calls the renderer issues per frame, and calls the GL runs once the lists called are expanded.
#include <benchmark/benchmark.h>

#include <string>

#include "models.h"
#include "recording_gl.h"
#include "render_state.h"
#include "scene_passes.h"
#include "setup.h"
#include "views.h"
#include "world.h"
#include "world_run.h"

namespace {

using namespace vk::engine;

// Stands in for the window system: the client area is fixed at 1024 x 768, the context calls
// report success without making a context, and the text and glyph calls report failure, so no text
// is produced.
class NoWindows : public RenderPlatform {
 public:
  bool GetClientRect(WindowHandle, ClientRect* r) override {
    *r = {0, 0, 1024, 768};
    return true;
  }
  void AddClipStyles(WindowHandle) override {}
  DeviceContext GetDc(WindowHandle w) override { return w; }
  void ReleaseDc(WindowHandle, DeviceContext) override {}
  int PixelFormatCount(DeviceContext) override { return 0; }
  bool DescribePixelFormat(DeviceContext, int, PixelFormat*) override { return false; }
  int DisplayBitsPerPixel(DeviceContext) override { return 32; }
  bool SetPixelFormat(DeviceContext, int) override { return true; }
  bool CreateContext(DeviceContext) override { return true; }
  bool HasContext() override { return true; }
  bool MakeCurrent(DeviceContext) override { return true; }
  void DeleteContext() override {}
  bool SwapBuffers(DeviceContext) override { return true; }
  void ValidateWindow(WindowHandle) override {}
  void NudgeWindow(WindowHandle) override {}
  void PaintFailureText(WindowHandle, const char*) override {}
  bool AskYesNo(WindowHandle, const char*, const char*) override { return false; }
  // This clock stands still; the animation takes its time from the benchmark loop instead.
  uint32_t Milliseconds() override { return 0; }
  bool Subclass(RenderWindow&) override { return false; }
  void Unsubclass(RenderWindow&) override {}
  void PostRenderMessage(WindowHandle) override {}
  bool BeginText(DeviceContext, void*) override { return false; }
  void EndText(DeviceContext) override {}
  bool FontMetricsOf(DeviceContext, FontMetrics*, std::u16string*) override { return false; }
  bool AnsiToUtf16(const char*, std::u16string*) override { return false; }
  bool GlyphAdvances(DeviceContext, uint32_t, uint32_t, uint16_t*) override { return false; }
  bool BitmapGlyphs(DeviceContext, uint32_t, uint32_t, uint32_t) override { return false; }
  bool OutlineGlyphs(DeviceContext, const FontDescription&, uint32_t, uint32_t, uint32_t, float, float, bool,
                     float*) override {
    return false;
  }
};

// VK_CONTENT_DIR must be a string literal, because it is joined to the next one at compile time.
std::string Content(const char* name) {
  std::string path = std::string(VK_CONTENT_DIR "/Scenes/") + name;
  // The slashes inside the content directory are turned as well, so the whole path uses
  // backslashes.
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// False when a part of the scene did not load.
bool LoadScene(EngineState& engine) {
  NativeWorldPlatform os;
  const uint16_t flags = kRunNoBox;
  // Each array goes to the loader as a bare pointer beside its length, 3 or for the clay 4, so the
  // two must change together.
  const float house[] = {0, 15, 0}, stand[] = {0, 0, 180}, grove[] = {-30, 60, 5}, clay[] = {7, 0, 15, 1.2f};
  // The && keeps the loads in order and stops at the first that returns non-zero. Only the
  // ground's load, the first, carries kRunEmptyScene.
  return LoadWorldFunc(engine, os, nullptr, Content("Ground").c_str(), nullptr, 0, nullptr, 0, nullptr,
                       flags | kRunEmptyScene) == 0 &&
         LoadWorldFunc(engine, os, nullptr, Content("TrapHouse.WDF").c_str(), "TrapHouse", 3, house, 0, nullptr,
                       flags) == 0 &&
         LoadWorldFunc(engine, os, nullptr, Content("Stand").c_str(), "stand", 3, stand, 0, nullptr, flags) == 0 &&
         LoadWorldFunc(engine, os, nullptr, Content("Tree").c_str(), "Grove", 3, grove, 0, nullptr, flags) == 0 &&
         LoadWorldFunc(engine, os, nullptr, Content("Clay").c_str(), "Clay", 4, clay, 0, nullptr, flags) == 0;
}

void BM_GlCallsPerFrameOfTheGround(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  const bool recompile = state.range(1) != 0;
  // The platform and the recorder are attached by address, so they are declared before the engine
  // and outlive it.
  NoWindows windows;
  vk::engine::testing::RecordingGl gl;
  EngineState engine;
  AttachRenderer(engine, &windows, &gl);
  EngineInit(engine);
  if (!LoadScene(engine)) {
    state.SkipWithError("the scene did not load");
    EngineClose(engine);
    return;
  }
  LookAt(engine, {0, 4, 1.5f}, {0, 30, 1.5f});
  Renderer(engine).useCaches = cached;
  SetupGlState(engine, nullptr);
  // Time advances by a fixed 40 ms a frame, the first being drawn at 1040, so the clay's motion
  // does not depend on how fast the benchmark runs.
  uint32_t now = 1000;
  size_t issued = 0, executed = 0;
  for (auto _ : state) {
    AnimateModels(engine.world, now += 40);  // the clay spins
    // Marked again before each frame, since a single mark ahead of the loop would not ask for a
    // rebuild in every frame.
    if (recompile) engine.world.store.pending |= kPendingBackgroundLists | kPendingObjectLists;
    // Drops the calls of the setup and of the frame before, so that the sizes read below belong to
    // one frame.
    gl.calls.clear();
    DrawScenePasses(engine, engine.sharedView, 1);
    // Both counts are overwritten in each pass, so the counters report the last frame, not a sum
    // or an average. Expanding the lists happens inside the timed loop and is part of the measured
    // time.
    issued = gl.calls.size();
    executed = gl.Executed().size();
    if (issued == 0 || executed == 0) {
      // SkipWithError does not leave the loop by itself, hence the break; the engine is still
      // closed below.
      state.SkipWithError("nothing was drawn");
      break;
    }
  }
  state.counters["issued"] = static_cast<double>(issued);
  state.counters["executed"] = static_cast<double>(executed);
  state.counters["objects"] = static_cast<double>(engine.world.store.objects.size());
  EngineClose(engine);
}
// The pairs cover both switches in full: caches on and off with the lists kept, then on and off
// with them recompiled in every frame.
BENCHMARK(BM_GlCallsPerFrameOfTheGround)
    ->ArgNames({"caches", "recompile"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
