// Frames on a recording window system: preparing a window, the pixel format, the crash guard and
// the driver question, failures and their text, the projection, the overlay and pacing.
#include <algorithm>

#include "render_fixture.h"
#include "scene_clock.h"

namespace vk::engine::testing {
namespace {

struct OverlayCall {
  void* window;
  void* dc;
  bool withRect;
  int32_t rect[4];
  uint32_t code, parameter;
  bool overlayWindowSet;
};
std::vector<OverlayCall> g_overlay;
RenderState* g_renderer = nullptr;
void VKAPI Overlay(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t parameter) {
  OverlayCall c{window, dc, rect != nullptr, {}, code, parameter, g_renderer->overlayWindow != nullptr};
  if (rect != nullptr) std::copy(rect, rect + 4, c.rect);
  g_overlay.push_back(c);
}

class Frames : public RenderTest {
 protected:
  void SetUp() override {
    g_overlay.clear();
    g_renderer = &r();
  }
  RenderWindow& Record(int n) {
    RenderWindow* record = nullptr;
    EXPECT_EQ(WindowRecord(engine, Window(n), &record), 0);
    return *record;
  }
  // A ten-second flight of the window's camera along a one-point path.
  void StartFlight(WindowHandle window) {
    FlightPathRecord f{};
    f.flags = kFlightLookAtTarget;
    f.cameraPoints = f.targetPoints = 1;
    const float camera[3] = {0, 0, 1}, target[3] = {0, 10, 1};
    ASSERT_EQ(SetFlightPath(engine, &f, camera, nullptr, target, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(FlightAuto(engine, window, 0, 1, 10, nullptr), 0);
  }
  // Restarts the engine as a new process run would find the registry.
  void Restart(uint32_t softwareRender) {
    os.registry["SoftwareRender"] = softwareRender;
    ASSERT_EQ(EngineInit(engine), 0);
  }
};

TEST_F(Frames, FirstFramePreparesTheWindowOnce) {
  RenderWindow& w = Record(1);
  ASSERT_EQ(RenderFrame(engine, w), 0);
  const std::vector<std::string> first = {"ClipStyles", "GetDc", "SetPixelFormat 1", "CreateContext", "MakeCurrent",
                                          "Nudge",      "Swap",  "Validate"};
  EXPECT_EQ(windows.events, first);
  EXPECT_EQ(w.prepared, 1);
  EXPECT_EQ(w.dc, FakeRenderPlatform::DcOf(Window(1)));
  EXPECT_NE(r().listBase, 0u);  // the new context got its state
  EXPECT_EQ(RecordingGl::Count(gl.calls, "Viewport"), 1u);

  windows.events.clear();
  gl.calls.clear();
  ASSERT_EQ(RenderFrame(engine, w), 0);
  EXPECT_EQ(windows.events, (std::vector<std::string>{"Swap", "Validate"}));
  EXPECT_EQ(RecordingGl::Count(gl.calls, "Viewport"), 0u);  // same size: the viewport stays
  EXPECT_EQ(RecordingGl::Count(gl.calls, "NewList"), 0u);

  windows.sizes[Window(1)] = {0, 0, 300, 600};
  gl.calls.clear();
  ASSERT_EQ(RenderFrame(engine, w), 0);
  auto viewport = std::find_if(gl.calls.begin(), gl.calls.end(), [](const GlCall& c) { return c.name == "Viewport"; });
  ASSERT_NE(viewport, gl.calls.end());
  EXPECT_EQ(viewport->args, (std::vector<double>{0, 0, 300, 600}));
  EXPECT_FLOAT_EQ(r().projection[0], 2);  // 90 degrees across the taller side
  EXPECT_FLOAT_EQ(r().projection[5], 1);

  // A second window shares the context: prepared without a new one, and made current in turn.
  windows.events.clear();
  ASSERT_EQ(RenderFrame(engine, Record(2)), 0);
  EXPECT_EQ(windows.Count("CreateContext"), 0u);
  EXPECT_EQ(windows.Count("SetPixelFormat 1"), 1u);
  EXPECT_EQ(windows.Count("MakeCurrent"), 1u);
}

TEST_F(Frames, PixelFormatScores) {
  const uint32_t kWindowGl = kPfdDrawToWindow | kPfdSupportOpenGl | kPfdDoubleBuffer;
  struct Case {
    const char* name;
    PixelFormat format;
    bool softwareOnly;
    int score;
  };
  const Case cases[] = {
      {"device, 24-bit depth", {kWindowGl, 0, 32, 24}, false, 56},
      {"device, 32-bit depth", {kWindowGl, 0, 32, 32}, false, 64},
      {"device, deeper than 32 bits", {kWindowGl, 0, 32, 40}, false, 50},
      {"generic accelerated", {kWindowGl | kPfdGenericFormat | kPfdGenericAccelerated, 0, 32, 24}, false, 46},
      {"pure generic", {kWindowGl | kPfdGenericFormat, 0, 32, 16}, false, 8},
      {"device while software rendering is chosen", {kWindowGl, 0, 32, 24}, true, -1},
      {"accelerated while software rendering is chosen",
       {kWindowGl | kPfdGenericFormat | kPfdGenericAccelerated, 0, 32, 24},
       true,
       -1},
      {"generic while software rendering is chosen", {kWindowGl | kPfdGenericFormat, 0, 32, 24}, true, 16},
      {"single-buffered", {kPfdDrawToWindow | kPfdSupportOpenGl, 0, 32, 24}, false, -1},
      {"stereo", {kWindowGl | kPfdStereo, 0, 32, 24}, false, -1},
      {"needs a palette", {kWindowGl | kPfdNeedPalette, 0, 32, 24}, false, -1},
      {"colour index", {kWindowGl, 1, 32, 24}, false, -1},
      {"other colour depth than the display", {kWindowGl, 0, 16, 24}, false, -1},
      {"too little depth", {kWindowGl, 0, 32, 15}, false, -1},
      {"bitmap only", {kPfdSupportOpenGl | kPfdDoubleBuffer, 0, 32, 24}, false, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelFormatScore(c.format, 32, c.softwareOnly), c.score) << c.name;

  // The first of equal best scores wins.
  windows.formats = {{kWindowGl, 0, 32, 16}, {kWindowGl, 0, 32, 24}, {kWindowGl, 0, 32, 24}};
  int number = 0;
  PixelFormat chosen;
  ASSERT_TRUE(ChoosePixelFormat(windows, nullptr, false, &number, &chosen));
  EXPECT_EQ(number, 2);
  EXPECT_FALSE(ChoosePixelFormat(windows, nullptr, true, &number, &chosen));
}

TEST_F(Frames, NoQualifyingFormatAnswers22AndExplains) {
  windows.formats = {{kPfdDrawToWindow | kPfdSupportOpenGl | kPfdGenericFormat, 0, 32, 24}};  // single-buffered
  RenderWindow& w = Record(1);
  EXPECT_EQ(RenderFrame(engine, w), vk::kVideoModeNotSupported);
  EXPECT_EQ(windows.Count("ReleaseDc"), 1u);
  ASSERT_EQ(windows.failureTexts.size(), 1u);
  EXPECT_EQ(windows.failureTexts[0], kRenderingProblemText);
  EXPECT_EQ(w.prepared, 0);
  EXPECT_EQ(w.depth, 0);
  EXPECT_EQ(os.registry["SoftwareRender"], 0u);  // the crash mark is taken back on failure too
}

TEST_F(Frames, FailuresOfTheWindowSystem) {
  struct Case {
    const char* name;
    bool FakeRenderPlatform::*failure;
    uint16_t error;
  };
  const Case cases[] = {
      {"no rendering context", &FakeRenderPlatform::failCreateContext, vk::kRenderingError},  // while there is none
      {"no device context", &FakeRenderPlatform::failGetDc, vk::kRenderingError},
      {"pixel format refused", &FakeRenderPlatform::failSetPixelFormat, vk::kVideoModeNotSupported},
      {"context not made current", &FakeRenderPlatform::failMakeCurrent, vk::kRenderingError},
      {"buffers not swapped", &FakeRenderPlatform::failSwap, vk::kRenderingError},
  };
  int n = 1;
  for (const Case& c : cases) {
    windows.*c.failure = true;
    windows.failureTexts.clear();
    RenderWindow& w = Record(n++);
    EXPECT_EQ(RenderFrame(engine, w), c.error) << c.name;
    EXPECT_EQ(windows.failureTexts.size(), 1u) << c.name;
    EXPECT_EQ(w.depth, 0) << c.name;
    windows.*c.failure = false;
    // The record survives; the next call tries again.
    EXPECT_EQ(RenderFrame(engine, w), 0) << c.name;
  }
}

TEST_F(Frames, FrameEnteredAgainPaintsTheFailureTextAndLeavesGlAlone) {
  RenderWindow& w = Record(1);
  uint16_t nested = 0;
  size_t glBefore = 0, glAfter = 0;
  bool entered = false;
  windows.onSwap = [&] {
    if (entered) return;
    entered = true;
    glBefore = gl.calls.size();
    nested = RenderFrame(engine, w);  // as from a message box shown during the frame
    glAfter = gl.calls.size();
  };
  EXPECT_EQ(RenderFrame(engine, w), 0);
  EXPECT_EQ(nested, vk::kRenderingError);
  EXPECT_EQ(glAfter, glBefore);
  EXPECT_EQ(windows.failureTexts, (std::vector<std::string>{kRenderingProblemText}));
  EXPECT_EQ(w.depth, 0);
}

TEST_F(Frames, CrashGuardMarksTheRegistryWhileDrawing) {
  ASSERT_TRUE(engine.automaticSoftwareRender);
  uint32_t during = 99;
  windows.onSwap = [&] { during = os.registry["SoftwareRender"]; };
  ASSERT_EQ(RenderFrame(engine, Record(1)), 0);
  EXPECT_EQ(during, 1u);
  EXPECT_EQ(os.registry["SoftwareRender"], 0u);
  EXPECT_EQ(r().guardDepth, 0u);

  // Releasing the current window is guarded too.
  const int writes = os.registryWrites;
  ASSERT_EQ(FreeWindow(engine, Window(1)), 0);
  EXPECT_EQ(os.registryWrites, writes + 2);
  EXPECT_EQ(windows.events.back(), "ReleaseDc");
  EXPECT_EQ(windows.Count("MakeCurrent none"), 1u);
}

TEST_F(Frames, SoftwareRenderOneAtStartAsksAndYesChoosesSoftware) {
  Restart(1);
  RenderWindow& w = Record(1);
  windows.answer = true;
  ASSERT_EQ(RenderFrame(engine, w), 0);
  EXPECT_EQ(windows.Count("Ask Velkora"), 1u);
  ASSERT_EQ(windows.failureTexts.size(), 1u);  // painted behind the question
  EXPECT_EQ(windows.failureTexts[0], kDriverProblemText);
  EXPECT_EQ(os.registry["SoftwareRender"], 2u);
  EXPECT_EQ(windows.setFormat, 2);  // the generic format only
  EXPECT_TRUE(engine.softwareRender);
  EXPECT_FALSE(engine.automaticSoftwareRender);
  EXPECT_EQ(windows.Count("Nudge"), 0u);  // no nudge after the question
  // The guard is off for the rest of the run, and hardware rendering may be allowed back.
  ASSERT_EQ(RenderFrame(engine, w), 0);
  EXPECT_EQ(os.registry["SoftwareRender"], 2u);
  EXPECT_EQ(AllowHardwareRender(engine), 0);
  EXPECT_EQ(os.registry["SoftwareRender"], 0u);
}

TEST_F(Frames, SoftwareRenderOneAtStartAndNoKeepsHardware) {
  Restart(1);
  windows.answer = false;
  ASSERT_EQ(RenderFrame(engine, Record(1)), 0);
  EXPECT_EQ(windows.Count("Ask Velkora"), 1u);
  EXPECT_EQ(os.registry["SoftwareRender"], 0u);
  EXPECT_EQ(windows.setFormat, 1);
  EXPECT_FALSE(engine.softwareRender);
  // Later windows are not asked again.
  ASSERT_EQ(RenderFrame(engine, Record(2)), 0);
  EXPECT_EQ(windows.Count("Ask Velkora"), 1u);
}

TEST_F(Frames, AllowHardwareRenderLeavesTheGuardsValue) {
  const int writes = os.registryWrites;
  EXPECT_EQ(AllowHardwareRender(engine), 0);  // the guard is active: it keeps the value itself
  EXPECT_EQ(os.registryWrites, writes);
  engine.automaticSoftwareRender = false;
  EXPECT_EQ(AllowHardwareRender(engine), 0);
  EXPECT_EQ(os.registryWrites, writes + 1);
  engine.registryOpen = false;
  EXPECT_EQ(AllowHardwareRender(engine), vk::kFailedToAccessRegistry);
}

TEST_F(Frames, WindowChangeRecompilesOnlyWithVisibilityMasks) {
  ASSERT_EQ(Scene("OBJECT 3 {\n CUBE\n}"), 0);
  RenderWindow& one = Record(1);
  RenderWindow& two = Record(2);
  ASSERT_EQ(RenderFrame(engine, one), 0);
  gl.calls.clear();
  ASSERT_EQ(RenderFrame(engine, two), 0);
  EXPECT_EQ(RecordingGl::Count(gl.calls, "NewList"), 0u);
  ASSERT_EQ(ShowObject(engine, Window(1), 3, 0, 1), 0);
  ASSERT_EQ(RenderFrame(engine, one), 0);
  gl.calls.clear();
  ASSERT_EQ(RenderFrame(engine, two), 0);
  EXPECT_EQ(RecordingGl::Count(gl.calls, "NewList"), 4u);
  gl.calls.clear();
  ASSERT_EQ(RenderFrame(engine, two), 0);  // same window again: nothing to do
  EXPECT_EQ(RecordingGl::Count(gl.calls, "NewList"), 0u);
}

TEST_F(Frames, OverlayIsCalledInClientPixels) {
  windows.sizes[Window(1)] = {0, 0, 200, 100};
  ASSERT_EQ(RenderEx(engine, Window(1), 1, 0, Overlay, 77), 0);
  ASSERT_EQ(g_overlay.size(), 2u);
  EXPECT_EQ(g_overlay[0].code, 1u);
  EXPECT_FALSE(g_overlay[0].withRect);
  EXPECT_EQ(g_overlay[1].code, 0u);
  EXPECT_TRUE(g_overlay[1].withRect);
  EXPECT_EQ(g_overlay[1].rect[2], 200);
  EXPECT_EQ(g_overlay[1].rect[3], 100);
  EXPECT_EQ(g_overlay[1].parameter, 77u);
  EXPECT_EQ(g_overlay[1].dc, FakeRenderPlatform::DcOf(Window(1)));
  EXPECT_TRUE(g_overlay[1].overlayWindowSet);
  EXPECT_EQ(r().overlayWindow, nullptr);
  auto ortho = std::find_if(gl.calls.begin(), gl.calls.end(), [](const GlCall& c) { return c.name == "Ortho"; });
  ASSERT_NE(ortho, gl.calls.end());
  EXPECT_EQ(ortho->args, (std::vector<double>{0, 199, 99, 0, -1, 1}));
  EXPECT_EQ(gl.matrixDepth[0], 0);
  EXPECT_EQ(gl.matrixDepth[1], 0);

  ASSERT_EQ(RenderFrame(engine, Record(1)), 0);
  ASSERT_EQ(g_overlay.size(), 3u);
  EXPECT_EQ(g_overlay[2].code, 0u);
  ASSERT_EQ(FreeWindow(engine, Window(1)), 0);
  ASSERT_EQ(g_overlay.size(), 4u);
  EXPECT_EQ(g_overlay[3].code, 2u);
  EXPECT_FALSE(g_overlay[3].withRect);
}

TEST_F(Frames, RenderOfNoWindowReleasesThemAll) {
  ASSERT_EQ(Render(engine, Window(1)), 0);
  ASSERT_EQ(Render(engine, Window(2)), 0);
  ASSERT_EQ(Render(engine, nullptr), 0);
  for (auto& record : r().windows) EXPECT_EQ(record->window, nullptr);
  EXPECT_EQ(windows.Count("ReleaseDc"), 2u);
  EXPECT_EQ(r().current, nullptr);
  EXPECT_EQ(FreeWindow(engine, Window(1)), vk::kBadWindowHandle);
  EXPECT_EQ(RenderEx(engine, nullptr, 1, 0, nullptr, 0), vk::kBadWindowHandle);
}

TEST_F(Frames, RenderStartsTheEngine) {
  EngineClose(engine);
  ASSERT_FALSE(engine.initialised);
  EXPECT_EQ(Render(engine, Window(1)), 0);
  EXPECT_TRUE(engine.initialised);
}

TEST_F(Frames, CloseReleasesEverything) {
  ASSERT_EQ(RenderEx(engine, Window(1), 1, 2, Overlay, 0), 0);
  ASSERT_EQ(RenderFrame(engine, Record(2)), 0);
  EngineClose(engine);
  EXPECT_TRUE(r().windows.empty());
  EXPECT_FALSE(windows.context);
  EXPECT_EQ(windows.Count("Unsubclass"), 1u);
  EXPECT_EQ(windows.Count("ReleaseDc"), 2u);
  EXPECT_EQ(engine.camera, &engine.sharedView);
  ASSERT_EQ(EngineInit(engine), 0);
}

TEST_F(Frames, PacedWindowRedrawsOnlyWhatMoved) {
  RenderWindow& w = Record(1);
  ASSERT_EQ(RenderEx(engine, Window(1), 1, 2, nullptr, 0), 0);
  EXPECT_EQ(windows.Count("Subclass"), 1u);
  ASSERT_NE(w.ticker, nullptr);
  EXPECT_EQ(w.mode, 2);
  EXPECT_EQ(w.ticker->mode(), 2);
  EXPECT_EQ(w.subclassed, 1);

  // Nothing moves: the render message draws nothing.
  windows.events.clear();
  HandleRenderMessage(engine, w);
  EXPECT_EQ(windows.Count("Swap"), 0u);
  // A running flight camera draws.
  StartFlight(Window(1));
  HandleRenderMessage(engine, w);
  EXPECT_EQ(windows.Count("Swap"), 1u);

  // A non-zero mode in force stays; mode 0 idles the thread, still subclassed.
  ASSERT_EQ(RenderEx(engine, Window(1), 0, 1, nullptr, 0), 0);
  EXPECT_EQ(w.mode, 2);
  ASSERT_EQ(RenderEx(engine, Window(1), 0, 0, nullptr, 0), 0);
  EXPECT_EQ(w.mode, 0);
  EXPECT_EQ(w.ticker->mode(), 0);
  EXPECT_TRUE(w.ticker->running());
  EXPECT_EQ(w.subclassed, 1);
  ASSERT_EQ(RenderEx(engine, Window(1), 0, 1, nullptr, 0), 0);  // from 0 a new mode is taken
  EXPECT_EQ(w.mode, 1);
  EXPECT_EQ(windows.Count("Subclass"), 0u);  // not subclassed twice

  // Freeing ends the thread and puts the window procedure back.
  ASSERT_EQ(FreeWindow(engine, Window(1)), 0);
  EXPECT_EQ(w.ticker, nullptr);
  EXPECT_EQ(w.subclassed, 0);
  EXPECT_EQ(windows.Count("Unsubclass"), 1u);
}

// A paced window's tick thread runs only while something in it moves: an idle program posts no
// render messages and draws nothing. Whatever starts a movement wakes it, and the message that
// sees the movement over lets it rest again.
TEST_F(Frames, PacedWindowRestsWhileNothingMoves) {
  RenderWindow& w = Record(1);
  ASSERT_EQ(RenderEx(engine, Window(1), 1, 2, nullptr, 0), 0);
  ASSERT_NE(w.ticker, nullptr);
  EXPECT_FALSE(w.ticker->resting());  // the first message decides
  HandleRenderMessage(engine, w);
  EXPECT_TRUE(w.ticker->resting());
  windows.events.clear();

  // The flight camera: awake from its start, resting after the frame that ends it.
  StartFlight(Window(1));
  EXPECT_FALSE(w.ticker->resting());
  HandleRenderMessage(engine, w);
  EXPECT_FALSE(w.ticker->resting());
  windows.now += 20000;
  HandleRenderMessage(engine, w);
  EXPECT_EQ(w.flightRate, 0);
  EXPECT_TRUE(w.ticker->resting());
  EXPECT_EQ(windows.Count("Swap"), 2u);

  // The scene clock, while it runs (set, or sped up from standing still).
  SunPosition sun{};
  sun.nightElevation = -6;
  sun.dayElevation = 10;
  sun.day = sun.month = 6;
  sun.year = 2020;
  sun.hour = 12;
  sun.updateInterval = 1;
  ASSERT_EQ(SetTime(engine, &sun), 0);  // standing still
  HandleRenderMessage(engine, w);
  EXPECT_TRUE(w.ticker->resting());
  ASSERT_EQ(SetSpeed(engine, 60, 1), 0);
  EXPECT_FALSE(w.ticker->resting());
  HandleRenderMessage(engine, w);
  EXPECT_FALSE(w.ticker->resting());
  ASSERT_EQ(SetSpeed(engine, 0, 1), 0);
  HandleRenderMessage(engine, w);
  EXPECT_TRUE(w.ticker->resting());

  // A model animation that scene statements started: drawn on the ticks until it ends.
  files.files["SPIN.MDL"] = Spinner().Write();
  ASSERT_EQ(Scene("MODEL 5, \"spin\", 0, 0, 5, 1\nANIMATE 5, 1"), 0);
  WakePacedWindows(engine);
  EXPECT_FALSE(w.ticker->resting());
  windows.events.clear();
  HandleRenderMessage(engine, w);
  EXPECT_FALSE(w.ticker->resting());
  EXPECT_EQ(windows.Count("Swap"), 1u);
  windows.now += 2500;
  HandleRenderMessage(engine, w);  // past its end: the last frame, then the rest
  EXPECT_TRUE(w.ticker->resting());
  windows.events.clear();
  HandleRenderMessage(engine, w);
  EXPECT_EQ(windows.Count("Swap"), 0u);
  EXPECT_TRUE(w.ticker->resting());
}

TEST_F(Frames, PacingThatCannotSubclassAnswers128) {
  windows.failSubclass = true;
  EXPECT_EQ(RenderEx(engine, Window(1), 0, 2, nullptr, 0), vk::kFailedToSetupAutomaticRendering);
  EXPECT_EQ(Record(1).ticker, nullptr);
}

}  // namespace
}  // namespace vk::engine::testing
