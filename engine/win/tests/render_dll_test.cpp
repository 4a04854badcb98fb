// The views and the renderer through VKGraph.dll, drawing real windows with OpenGL under Wine:
// pixels are read back during the overlay (before the buffers are swapped) and compared with the
// colours the scene should give; screenshots of the shipped ground scene, bare and with a clay's,
// a shot's and a gun's paths drawn into it, are written as PNGs.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "environment_records.h"
#include "frame_picture.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "test_support.h"
#include "vkgraph.h"
#include "vkgraph_paths.h"

namespace {

struct Export {
  const char* name;
  WORD ordinal;
};
const Export kExports[] = {
    {"VKRender", 2},
    {"VKMove", 3},
    {"VKPan", 4},
    {"VKPivot", 7},
    {"VKRotate", 8},
    {"VKBehind", 9},
    {"VKEye", 10},
    {"VKView", 11},
    {"VKFlightPath", 12},
    {"VKFlightView", 13},
    {"VKSetPerspective", 14},
    {"VKSetOrthographic", 15},
    {"VKFreeWindow", 18},
    {"VKLook", 19},
    {"VKUp", 20},
    {"VKExtent", 36},
    {"VKModelStatus", 42},
    {"VKSetView", 127},
    {"VKCopyView", 128},
    {"VKShowObject", 129},
    {"VKViewAngles", 130},
    {"VKRenderEx", 131},
    {"VKFlightAuto", 132},
    {"VKAllowHardwareRender", 159},
    {"VKGetView", 163},
    {"VKSetTime", 32},
    {"VKSetSpeed", 33},
    {"VKGetTime", 34},
    {"VKSetNorth", 35},
    {"VKDrawText", 133},
    {"VKDrawTextW", 134},
    {"VKTextOut", 135},
    {"VKTextOutW", 136},
    {"VKRect", 155},
    {"VKDrawShot", 27},
    {"VKDrawClay", 28},
    {"VKDelete", 31},
    {"VKDrawSight", 107},
    {"VKAnchor", 124},
    {"VKGetAnchorHeight", 125},
    {"VKBringIntoRange", 126},
};

constexpr uint16_t kNoBox = 0x01, kEmptyScene = 0x02, kText = 0x20;
constexpr const char* kRegistryKey = "Software\\Velkora Corporation\\VKGraph";

HMODULE g_module = nullptr;
template <typename F>
F Get(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_module, name)));
}
#define VK_FN(name) Get<decltype(&name)>(#name)

// What the test windows saw: paints and render messages reaching their own procedure.
int g_paints = 0;
int g_renderMessages = 0;
int g_queuedTwice = 0;
UINT g_renderMessage = 0;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ++g_paints;
    ValidateRect(window, nullptr);
    return 0;
  }
  if (message != 0 && message == g_renderMessage) {
    ++g_renderMessages;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(int width, int height, int x = 0, int y = 0) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c{};
    c.lpfnWndProc = TestWindowProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"VkRenderTest";
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&c);
    registered = true;
  }
  HWND w = CreateWindowExW(0, L"VkRenderTest", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  vk::testing::PumpMessages();
  return w;
}

// Pixels of the frame being drawn, read in the overlay before the swap.
using Pixels = FramePicture;
Pixels g_pixels;
int g_overlayCalls = 0;
uint16_t g_nested = 0xFFFF;

void ReadFrame(int width, int height) { g_pixels = ReadFramePicture(width, height); }

// The queued message the test's own loop is dispatching: it tells paced frames from paints, which
// other programs' windows on the same display cause whenever they cross this one.
UINT g_dispatching = 0;
int g_pacedFrames = 0;

void Dispatch(const MSG& m) {
  g_dispatching = m.message;
  DispatchMessageW(&m);
  g_dispatching = 0;
}

void PumpFor(DWORD ms) {
  for (DWORD t = GetTickCount(); GetTickCount() - t < ms;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) Dispatch(m);
    Sleep(10);
  }
}

void VKAPI Overlay(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t parameter) {
  if (code != 0) return;
  ++g_overlayCalls;
  if (g_dispatching != 0 && g_dispatching == g_renderMessage) {
    ++g_pacedFrames;
    // The next render message may be posted once this frame is done, however soon that is after
    // the tick; while it is drawn there is none.
    MSG next;
    if (PeekMessageW(&next, static_cast<HWND>(window), g_renderMessage, g_renderMessage, PM_NOREMOVE)) ++g_queuedTwice;
  }
  ReadFrame(rect[2] - rect[0], rect[3] - rect[1]);
}

// Asks for another frame of the window from inside its overlay, then reads what the window shows
// through GDI before this frame's picture replaces it.
void VKAPI NestedOverlay(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t) {
  if (code != 0) return;
  g_nested = VK_FN(VKRender)(window);
  // What the window shows now, through GDI.
  HWND hwnd = static_cast<HWND>(window);
  HDC screen = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = rect[2];
  info.bmiHeader.biHeight = -rect[3];
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, rect[2], rect[3], screen, 0, 0, SRCCOPY);
  g_pixels.width = rect[2];
  g_pixels.height = rect[3];
  g_pixels.rgb.assign(static_cast<const unsigned*>(bits), static_cast<const unsigned*>(bits) + rect[2] * rect[3]);
  for (unsigned& p : g_pixels.rgb) p &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, screen);
}

bool g_flightDone = false;
void VKAPI FlightDone(void*) { g_flightDone = true; }

::testing::AssertionResult ColourNear(unsigned p, int r, int g, int b, int tolerance = 2) {
  if (std::abs(Red(p) - r) <= tolerance && std::abs(Green(p) - g) <= tolerance && std::abs(Blue(p) - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << Red(p) << ", " << Green(p) << ", " << Blue(p) << ") is not ("
                                       << r << ", " << g << ", " << b << ")";
}

std::string ScreenshotPath(const char* name) {
  CreateDirectoryA("screenshots", nullptr);
  return std::string("screenshots\\") + name;
}

void SetRegistryMode(DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "SoftwareRender", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

DWORD RegistryMode() {
  DWORD value = 0xFFFF, size = sizeof value;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFF;
  RegQueryValueExA(key, "SoftwareRender", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

// The shipped ground with its trap house, stand and trees, and (unless left out) a red unlit post
// (object 99) 8 m north of the stand, 3 m tall.
void LoadGround(bool post = true) {
  vk::testing::UiRecorder ui;
  auto load = Get<uint32_t(VKAPI*)(void*, const char*, uint16_t)>("VKLoadWorld");
  auto call =
      Get<uint32_t(VKAPI*)(void*, const char*, const char*, uint16_t, const float*, uint16_t, const char*, uint16_t)>(
          "VKLoadWorldFunc");
  ASSERT_EQ(load(nullptr, "Scenes\\Ground", kEmptyScene | kNoBox), 0u);
  const float house[] = {0, 15, 0}, stand[] = {0, 0, 180}, grove[] = {-30, 60, 5};
  ASSERT_EQ(call(nullptr, "Scenes\\TrapHouse.WDF", "TrapHouse", 3, house, 0, nullptr, kNoBox), 0u);
  ASSERT_EQ(call(nullptr, "Scenes\\Stand", "stand", 3, stand, 0, nullptr, kNoBox), 0u);
  ASSERT_EQ(call(nullptr, "Scenes\\Tree", "Grove", 3, grove, 0, nullptr, kNoBox), 0u);
  const char* postText =
      "RGB 255, 0, 0 AS 40\r\nCOLOUR 40\r\nSET LIGHT OFF, FOG OFF, SHADOW OFF\r\n"
      "OBJECT 99\r\n{\r\nSCALE 0.4, 0.4, 3\r\nMOVE -0.2, 8, 0\r\nCUBE\r\n}\r\n";
  if (post) {
    ASSERT_EQ(load(nullptr, postText, kText | kNoBox), 0u);
  }
  EXPECT_TRUE(ui.boxes().empty());
}

class RenderLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_module = LoadLibraryA("VKGraph.dll");
    ASSERT_NE(g_module, nullptr) << GetLastError();
  }
  static void TearDownTestSuite() {
    if (g_module != nullptr) FreeLibrary(g_module);
    g_module = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(VK_FN(VKInit)(), 0);
    g_overlayCalls = 0;
    g_pixels = Pixels{};
  }
  void TearDown() override {
    for (HWND w : windows_) DestroyWindow(w);
    vk::testing::PumpMessages();
  }
  HWND Window(int width, int height, int x = 0, int y = 0) {
    HWND w = MakeWindow(width, height, x, y);
    windows_.push_back(w);
    return w;
  }
  uint16_t Frame(HWND w) { return VK_FN(VKRenderEx)(w, 1, 0, Overlay, 0); }
  std::vector<HWND> windows_;
};

TEST_F(RenderLibrary, EveryExportByNameIsTheOneAtItsOrdinal) {
  for (const Export& e : kExports) {
    FARPROC byName = GetProcAddress(g_module, e.name);
    ASSERT_NE(byName, nullptr) << e.name;
    EXPECT_EQ(byName, GetProcAddress(g_module, MAKEINTRESOURCEA(e.ordinal))) << e.name;
  }
}

TEST_F(RenderLibrary, ShippedGroundSeenWithLook) {
  LoadGround();
  HWND w = Window(640, 480);
  ASSERT_EQ(VK_FN(VKLook)(0, 4, 1.5f, 0, 30, 1.5f), 0);  // in front of the stand, 4 m from the post
  ASSERT_EQ(Frame(w), 0);
  ASSERT_EQ(g_pixels.width, 640);
  EXPECT_TRUE(
      vk::testing::WritePng(ScreenshotPath("render_ground.png"), g_pixels.width, g_pixels.height, g_pixels.rgb.data()));
  // The sky: background colour 20 (150, 190, 230) times the sky level 1, where nothing stands.
  EXPECT_TRUE(ColourNear(g_pixels.At(600, 5), 150, 190, 230));
  EXPECT_TRUE(ColourNear(g_pixels.At(5, 5), 150, 190, 230));
  // The unlit red post straight ahead, in its palette colour.
  EXPECT_TRUE(ColourNear(g_pixels.At(320, 240), 255, 0, 0));
  EXPECT_TRUE(ColourNear(g_pixels.At(320, 150), 255, 0, 0));
  // Below the horizon the grass: green stronger than red and blue, not the sky.
  unsigned grass = g_pixels.At(100, 470);
  EXPECT_GT(Green(grass), Blue(grass)) << std::hex << grass;
  EXPECT_FALSE(ColourNear(grass, 150, 190, 230, 20));

  // Turned behind, the post is gone from the middle.
  ASSERT_EQ(VK_FN(VKBehind)(), 0);
  ASSERT_EQ(Frame(w), 0);
  EXPECT_FALSE(ColourNear(g_pixels.At(320, 240), 255, 0, 0, 40));
}

TEST_F(RenderLibrary, WindowsWithTheirOwnViewsDrawDifferentPictures) {
  LoadGround();
  HWND a = Window(320, 240, 0, 0), b = Window(320, 240, 330, 0);
  ASSERT_EQ(VK_FN(VKSetView)(a), 0);
  ASSERT_EQ(VK_FN(VKLook)(0, -2, 1.5f, 0, 30, 1.5f), 0);
  ASSERT_EQ(VK_FN(VKSetView)(b), 0);
  ASSERT_EQ(VK_FN(VKLook)(0, -2, 1.5f, 0, -30, 1.5f), 0);  // looking the other way
  ASSERT_EQ(Frame(a), 0);
  EXPECT_TRUE(ColourNear(g_pixels.At(160, 120), 255, 0, 0));
  ASSERT_EQ(Frame(b), 0);
  EXPECT_FALSE(ColourNear(g_pixels.At(160, 120), 255, 0, 0, 40));

  // The same view in both, the post shown only in the first.
  ASSERT_EQ(VK_FN(VKCopyView)(a, b), 0);
  ASSERT_EQ(VK_FN(VKShowObject)(a, 99, 0, 1), 0);
  ASSERT_EQ(Frame(a), 0);
  EXPECT_TRUE(ColourNear(g_pixels.At(160, 120), 255, 0, 0));
  ASSERT_EQ(Frame(b), 0);
  EXPECT_FALSE(ColourNear(g_pixels.At(160, 120), 255, 0, 0, 40));
  ASSERT_EQ(Frame(a), 0);  // and back: the lists follow the window
  EXPECT_TRUE(ColourNear(g_pixels.At(160, 120), 255, 0, 0));

  ViewReport report{};
  report.size = sizeof report;
  ASSERT_EQ(VK_FN(VKGetView)(b, &report), 0);
  EXPECT_FLOAT_EQ(report.eye[2], 1.5f);
  EXPECT_NEAR(report.azimuth, 0, 1e-3);

  // Records 3 to 32: the 32nd window has no bit.
  for (int n = 3; n <= 32; ++n) ASSERT_EQ(VK_FN(VKSetView)(Window(16, 16, 0, 300)), 0) << n;
  EXPECT_EQ(VK_FN(VKShowObject)(windows_.back(), 99, 0, 1), vk::kTooManyWindowsToRestrictObjectVisibility);
  EXPECT_EQ(VK_FN(VKShowObject)(windows_[windows_.size() - 2], 99, 0, 1), 0);
  ASSERT_EQ(VK_FN(VKSetView)(nullptr), 0);
}

TEST_F(RenderLibrary, FrameEnteredAgainPaintsTheFailureText) {
  HWND w = Window(640, 300);
  ASSERT_EQ(Frame(w), 0);
  g_nested = 0xFFFF;
  // The overlay of this frame asks for another frame of the same window, as a message box shown
  // during it would; the failure text is checked before this frame's picture replaces it.
  ASSERT_EQ(VK_FN(VKRenderEx)(w, 1, 0, NestedOverlay, 0), 0);
  EXPECT_EQ(g_nested, vk::kRenderingError);
  ASSERT_EQ(g_pixels.width, 640);
  EXPECT_TRUE(vk::testing::WritePng(ScreenshotPath("render_failure_text.png"), g_pixels.width, g_pixels.height,
                                    g_pixels.rgb.data()));
  EXPECT_TRUE(ColourNear(g_pixels.At(10, 10), 64, 64, 64, 0));    // dark grey
  EXPECT_TRUE(ColourNear(g_pixels.At(630, 290), 64, 64, 64, 0));  // everywhere
  int yellow = 0, yellowOutside = 0;
  for (int y = 0; y < g_pixels.height; ++y)
    for (int x = 0; x < g_pixels.width; ++x)
      if (g_pixels.At(x, y) == 0xFFFF00) ++(x >= 50 && y >= 50 && x < 580 ? yellow : yellowOutside);
  EXPECT_GT(yellow, 200);  // the text, from (50, 50), at most to 60 short of the right edge
  EXPECT_EQ(yellowOutside, 0);
  g_overlayCalls = 0;
}

TEST_F(RenderLibrary, PacedWindowRedrawsWhileSomethingMoves) {
  HWND w = Window(200, 150);
  const LONG_PTR original = GetWindowLongPtrW(w, GWLP_WNDPROC);
  ASSERT_EQ(VK_FN(VKRenderEx)(w, 1, 2, Overlay, 0), 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWLP_WNDPROC), original);
  g_renderMessage = RegisterWindowMessageW(L"Velkora.VKGraph.Render");
  // The engine keeps its record in a property of its own, not in the caller's user data.
  EXPECT_NE(GetPropW(w, L"Velkora.VKGraph.RenderWindow"), nullptr);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0);

  // While a flight camera runs, frames come on the ticks. The flight is long, and the test waits
  // for frames rather than for time, so a slow machine sees the same.
  FlightPathRecord f{};
  f.flags = 1;
  f.cameraPoints = f.targetPoints = 2;
  const float camera[6] = {0, 0, 2, 0, 10, 2}, target[6] = {0, 50, 2, 0, 60, 2};
  ASSERT_EQ(VK_FN(VKFlightPath)(&f, camera, nullptr, target, nullptr, nullptr, nullptr), 0);
  g_flightDone = false;
  g_overlayCalls = g_pacedFrames = 0;
  g_renderMessages = g_queuedTwice = 0;
  ASSERT_EQ(VK_FN(VKFlightAuto)(w, 0, 1, 3600, FlightDone), 0);
  const DWORD start = GetTickCount();
  MSG m;
  while (g_pacedFrames < 3 && GetTickCount() - start < 60000) {
    if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
    Dispatch(m);
  }
  EXPECT_GE(g_pacedFrames, 3);
  EXPECT_GT(g_renderMessages, 1);  // passed on to the window's own procedure
  EXPECT_FALSE(g_flightDone);
  // A short flight replaces it (ending the long one) and a tick past its end finishes it.
  ASSERT_EQ(VK_FN(VKFlightAuto)(w, 0, 1, 0.05f, FlightDone), 0);
  EXPECT_TRUE(g_flightDone);
  g_flightDone = false;
  while (!g_flightDone && GetTickCount() - start < 60000) {
    if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
    Dispatch(m);
  }
  ASSERT_TRUE(g_flightDone);
  EXPECT_EQ(g_queuedTwice, 0);  // never two render messages at once
  ViewReport report{};
  report.size = sizeof report;
  ASSERT_EQ(VK_FN(VKGetView)(nullptr, &report), 0);
  EXPECT_NEAR(report.eye[1], 10, 1e-3);

  // Nothing moves now: the tick thread rests, so no render message comes and nothing is drawn
  // (over what would be seven ticks).
  const int frames = g_pacedFrames;
  const int ticks = g_renderMessages;
  PumpFor(300);
  EXPECT_EQ(g_renderMessages, ticks);
  EXPECT_EQ(g_pacedFrames, frames);
  // A new flight wakes it: frames come on the ticks again.
  ASSERT_EQ(VK_FN(VKFlightAuto)(w, 1, 0, 3600, nullptr), 0);
  while (g_pacedFrames < frames + 2 && GetTickCount() - start < 60000) {
    if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
    Dispatch(m);
  }
  EXPECT_GE(g_pacedFrames, frames + 2);

  // Mode 0: the thread idles, no render messages come even while a flight runs.
  ASSERT_EQ(VK_FN(VKRenderEx)(w, 0, 0, Overlay, 0), 0);
  vk::testing::PumpMessages();
  ASSERT_EQ(VK_FN(VKFlightAuto)(w, 0, 1, 10, nullptr), 0);
  g_renderMessages = 0;
  PumpFor(300);
  EXPECT_EQ(g_renderMessages, 0);
  EXPECT_NE(GetWindowLongPtrW(w, GWLP_WNDPROC), original);  // still subclassed

  // Freeing the window puts its procedure back and ends the thread.
  ASSERT_EQ(VK_FN(VKFreeWindow)(w), 0);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), original);
  EXPECT_EQ(GetPropW(w, L"Velkora.VKGraph.RenderWindow"), nullptr);
  EXPECT_EQ(VK_FN(VKFreeWindow)(w), vk::kBadWindowHandle);
}

TEST_F(RenderLibrary, DestroyedPacedWindowIsReleasedByTheEngine) {
  HWND w = MakeWindow(100, 100);
  ASSERT_EQ(VK_FN(VKRenderEx)(w, 1, 1, nullptr, 0), 0);
  g_paints = 0;
  InvalidateRect(w, nullptr, FALSE);
  vk::testing::PumpMessages();
  EXPECT_EQ(g_paints, 0);  // mode 1: the engine paints
  DestroyWindow(w);
  EXPECT_EQ(VK_FN(VKFreeWindow)(w), vk::kBadWindowHandle);
}

TEST_F(RenderLibrary, RenderOfNoWindowReleasesEveryWindow) {
  HWND a = Window(64, 64), b = Window(64, 64, 70, 0);
  ASSERT_EQ(Frame(a), 0);
  ASSERT_EQ(VK_FN(VKRenderEx)(b, 1, 2, nullptr, 0), 0);
  ASSERT_EQ(VK_FN(VKRender)(nullptr), 0);
  EXPECT_EQ(VK_FN(VKFreeWindow)(a), vk::kBadWindowHandle);
  EXPECT_EQ(VK_FN(VKFreeWindow)(b), vk::kBadWindowHandle);
  // A window can be drawn again afterwards.
  ASSERT_EQ(Frame(a), 0);
}

TEST_F(RenderLibrary, ViewErrorsThroughTheLibrary) {
  ViewReport report{};
  report.size = 83;
  EXPECT_EQ(VK_FN(VKGetView)(nullptr, &report), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(VK_FN(VKPan)(5, 1), vk::kBadPanMode);
  EXPECT_EQ(VK_FN(VKPivot)(5, 1), vk::kBadPivotMode);
  EXPECT_EQ(VK_FN(VKFlightView)(0.5f), vk::kUndefinedFlightPath);
  int16_t animating = 3;
  EXPECT_EQ(VK_FN(VKModelStatus)(9, &animating), vk::kInvalidOrUndefinedModelValue);
  SceneExtent extent{};
  EXPECT_EQ(VK_FN(VKExtent)(&extent), 0);
  EXPECT_EQ(VK_FN(VKViewAngles)(90, 0, 5), 0);
  report.size = sizeof report;
  ASSERT_EQ(VK_FN(VKGetView)(nullptr, &report), 0);
  EXPECT_NEAR(report.azimuth, 90, 1e-3);
  EXPECT_NEAR(report.lookPoint[0], 5, 1e-5);
}

// ---- Paths drawn into the scene: a clay's path with its curtain and posts, the shot, the gun line ----

using vk::engine::testing::V3;

constexpr uint32_t kDrawnTrap = 1;
constexpr uint16_t kDrawLine = 0x1, kDrawCurtain = 0x2, kDrawMarkers = 0x4;
constexpr uint16_t kClayColour = 41, kCurtainColour = 42, kPostColour = 43, kShotColour = 44, kGunColour = 45;
constexpr const char* kDrawingPalette =
    "RGB 255, 255, 0 AS 41\r\nRGB 255, 128, 0 AS 42\r\nRGB 255, 0, 0 AS 43\r\nRGB 255, 0, 255 AS 44\r\n"
    "RGB 0, 255, 255 AS 45\r\n";

// The view of VKLook and VKSetPerspective, and where it puts a point on a window: the field of view
// spans the wider side.
struct LookCamera {
  V3 eye, target;
  double fieldOfView;  // degrees
  bool Project(V3 p, int width, int height, double* x, double* y) const {
    const V3 forward = vk::engine::testing::Unit(target - eye);
    const V3 right = vk::engine::testing::Unit(vk::engine::testing::Cross3(forward, V3{0, 0, 1}));
    const V3 up = vk::engine::testing::Cross3(right, forward);
    const V3 d = p - eye;
    const double depth = vk::engine::testing::Dot3(d, forward);
    if (depth < 0.5) return false;
    const double f = std::max(width, height) / 2.0 / std::tan(fieldOfView * 3.14159265358979 / 360);
    *x = width / 2.0 + f * vk::engine::testing::Dot3(d, right) / depth;
    *y = height / 2.0 - f * vk::engine::testing::Dot3(d, up) / depth;
    return *x >= 3 && *y >= 3 && *x < width - 3 && *y < height - 3;
  }
};

// Whether some pixel within radius of a point passes the test.
template <typename Test>
bool PixelNear(const Pixels& p, double x, double y, int radius, Test test) {
  const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
  for (int j = cy - radius; j <= cy + radius; ++j)
    for (int i = cx - radius; i <= cx + radius; ++i)
      if (i >= 0 && j >= 0 && i < p.width && j < p.height && test(p.At(i, j))) return true;
  return false;
}

// A colour of the given channels: each one at least 180 where the palette has 255, at most 80 where it has 0.
auto Hue(bool r, bool g, bool b) {
  return [=](unsigned p) {
    auto fits = [](int v, bool on) { return on ? v >= 180 : v <= 80; };
    return fits(Red(p), r) && fits(Green(p), g) && fits(Blue(p), b);
  };
}

DrawClayRecord Drawing(uint16_t parts, uint16_t colour, float start = 0, float end = 0) {
  DrawClayRecord d{};
  d.size = sizeof d;
  d.parts = parts;
  d.points = 60;
  d.stipplePattern = 0xFFFF;
  d.stippleRepeat = 1;
  d.lineColour = colour;
  d.curtainColour = kCurtainColour;
  d.markerColour = kPostColour;
  d.curtainTranslucency = 0.4f;
  d.markerSize = 0.12f;
  d.markerSpacing = 3;
  d.start = start;
  d.end = end;
  return d;
}

class DrawnPaths : public RenderLibrary {
 protected:
  void SetUp() override {
    RenderLibrary::SetUp();
    LoadGround(false);
    auto load = Get<uint32_t(VKAPI*)(void*, const char*, uint16_t)>("VKLoadWorld");
    ASSERT_EQ(load(nullptr, kDrawingPalette, kText | kNoBox), 0u);
    // The environment as the front-end sets it, a clay crossing 28 m ahead of the shooter at
    // (0, 0, 1.5), who faces +y, launched, and a shot at it 0.45 s into its flight aimed at the
    // clay itself (so it passes behind it).
    PhysicalRecord air = vk::engine::testing::StillAir();
    air.gravity = 9.81f;
    air.airDensity = 1e-9f;
    SimulatorRecord sim = vk::engine::testing::NominalSimulator();
    const RoomRecord room = vk::engine::testing::PlainRoom();
    const ShooterRecord shooter = vk::engine::testing::Shooter();
    const BarrelEntry barrel = vk::engine::testing::Barrel();
    ASSERT_EQ(VK_FN(VKSetPhysical)(&air), 0);
    ASSERT_EQ(VK_FN(VKSetSimulator)(&sim, nullptr), 0);
    ASSERT_EQ(VK_FN(VKSetRoom)(&room), 0);
    ASSERT_EQ(VK_FN(VKSetShooter)(&shooter, &barrel), 0);
    TrapDefinition trap{};
    trap.size = 70;
    trap.trap = kDrawnTrap;
    trap.position[0] = -14;
    trap.position[1] = 28;
    trap.position[2] = 1;
    trap.target[0] = 14;
    trap.target[1] = 28;
    trap.target[2] = 1;
    trap.speedOrMeasuringDistance = 22;
    trap.elevationOrMeasuredHeight = 24;
    trap.flags = kTrapAngle;
    ASSERT_EQ(VK_FN(VKDefineTrap)(&trap), 0);
    LaunchRecord launch{};
    launch.size = kLaunchRecordLongSize;
    launch.clay = vk::engine::testing::StandardClay();
    launch.head = 1;
    launch.shooter[2] = 1.5f;
    launch.shooterBack = 180;
    ASSERT_EQ(VK_FN(VKLaunchTrap)(kDrawnTrap, &launch), 0);
    duration_ = launch.duration;
    ASSERT_GT(duration_, 1);
    shot_ = vk::engine::testing::StandardCartridge();
    shot_.shotTime = 0.45f;
    shot_.spotX = shot_.spotY = -1;
    ASSERT_EQ(VK_FN(VKShot)(kDrawnTrap, &shot_), 0);
  }
  void TearDown() override {
    VK_FN(VKSetPerspective)(90, 0, 0);  // the default view's, for the tests after this one
    RenderLibrary::TearDown();
  }
  V3 Clay(float time) {
    ClayPositionRecord r{};
    r.time = time;
    EXPECT_EQ(VK_FN(VKGetClayPosition)(kDrawnTrap, &r), 0);
    return {r.position[0], r.position[1], r.position[2]};
  }
  V3 ClayAtDistance(float horizontal) {
    ClayPositionRecord r{};
    r.horizontal = horizontal;
    r.mode = 2;
    EXPECT_EQ(VK_FN(VKGetClayPosition)(kDrawnTrap, &r), 0);
    return {r.position[0], r.position[1], r.position[2]};
  }
  V3 Charge(float time) {
    float p[3] = {};
    EXPECT_EQ(VK_FN(VKGetShotPosition)(kDrawnTrap, time, p), 0);
    return {p[0], p[1], p[2]};
  }
  V3 Gun(double distance) const {
    const V3 g{shot_.gunDirection[0], shot_.gunDirection[1], shot_.gunDirection[2]};
    return V3{0, 0, 1.5} + g * distance;
  }
  // How many of the points show a pixel of the test within 2 pixels of where they project.
  template <typename Test>
  int Seen(const LookCamera& camera, const std::vector<V3>& points, Test test) {
    int seen = 0;
    for (const V3& p : points) {
      double x = 0, y = 0;
      if (!camera.Project(p, g_pixels.width, g_pixels.height, &x, &y)) {
        std::printf("(%.2f, %.2f, %.2f) lies outside the picture\n", p.x, p.y, p.z);
      } else if (PixelNear(g_pixels, x, y, 2, test)) {
        ++seen;
      } else {
        const unsigned c = g_pixels.At(static_cast<int>(x), static_cast<int>(y));
        std::printf("(%.2f, %.2f, %.2f) at (%.0f, %.0f): not there, the pixel is (%d, %d, %d)\n", p.x, p.y, p.z, x, y,
                    Red(c), Green(c), Blue(c));
      }
    }
    return seen;
  }
  float duration_ = 0;
  ShotRecord shot_{};
};

TEST_F(DrawnPaths, TheClayShotAndGunLineShowInTheirColoursWhereTheyProject) {
  HWND w = Window(640, 480);
  // Above and behind the shooter, to the right: the gun line and the shot cross the picture.
  const LookCamera camera{{6, -6, 9}, {4, 22, 1.5}, 64};
  ASSERT_EQ(VK_FN(VKSetPerspective)(static_cast<float>(camera.fieldOfView), 0, 0), 0);
  ASSERT_EQ(VK_FN(VKLook)(static_cast<float>(camera.eye.x), static_cast<float>(camera.eye.y),
                          static_cast<float>(camera.eye.z), static_cast<float>(camera.target.x),
                          static_cast<float>(camera.target.y), static_cast<float>(camera.target.z)),
            0);
  ASSERT_EQ(Frame(w), 0);
  const Pixels bare = g_pixels;

  // Points along each path: the clay over its flight, the posts' middles every 3 m of its horizontal
  // distance, the charge from half its time to the pattern, the gun line's first metres.
  std::vector<V3> clay, posts, curtain, charge, gun;
  for (int k = 1; k < 20; ++k) clay.push_back(Clay(duration_ * static_cast<float>(k) / 20));
  for (int k = 1; k < 8; ++k) {
    const V3 top = ClayAtDistance(3.0f * static_cast<float>(k));
    posts.push_back({top.x, top.y, top.z / 2});
    // Half way between two posts, a third of the way up.
    const V3 between = ClayAtDistance(3.0f * static_cast<float>(k) + 1.5f);
    curtain.push_back({between.x, between.y, between.z / 3});
  }
  for (int k = 10; k < 19; ++k) charge.push_back(Charge(shot_.flightTime * static_cast<float>(k) / 20));
  for (int k = 0; k < 8; ++k) gun.push_back(Gun(3 + 0.5 * k));
  ASSERT_EQ(Seen(camera, clay, Hue(true, true, false)), 0) << "nothing yellow before the drawing";

  // The clay's line with posts under it, then the same again with a curtain: the second drawing
  // replaces the first, under a new number.
  DrawClayRecord path = Drawing(kDrawLine | kDrawMarkers, kClayColour);
  ASSERT_EQ(VK_FN(VKDrawClay)(kDrawnTrap, &path), 0);
  EXPECT_EQ(path.object, 0xFFFFFFFFu);
  EXPECT_EQ(path.end, 1.0f);  // 0 stands for the whole path
  ASSERT_EQ(Frame(w), 0);
  EXPECT_GE(Seen(camera, clay, Hue(true, true, false)), 17) << "the clay's line";
  EXPECT_GE(Seen(camera, posts, Hue(true, false, false)), 6) << "the posts";

  path = Drawing(kDrawLine | kDrawCurtain | kDrawMarkers, kClayColour);
  ASSERT_EQ(VK_FN(VKDrawClay)(kDrawnTrap, &path), 0);
  EXPECT_EQ(path.object, 0xFFFFFFFEu);
  // The shot's stippled path from a third of its range on, the gun line's first 30 %.
  DrawClayRecord shotPath = Drawing(kDrawLine, kShotColour, -0.35f, 0);
  shotPath.stipplePattern = 0x0FFF;
  ASSERT_EQ(VK_FN(VKDrawShot)(kDrawnTrap, &shotPath), 0);
  EXPECT_EQ(shotPath.object, 0xFFFFFFFDu);
  DrawClayRecord gunLine = Drawing(kDrawLine, kGunColour, 0, 0.3f);
  ASSERT_EQ(VK_FN(VKDrawSight)(kDrawnTrap, &gunLine), 0);
  EXPECT_EQ(gunLine.object, 0xFFFFFFFCu);
  ASSERT_EQ(Frame(w), 0);
  EXPECT_TRUE(vk::testing::WritePng(ScreenshotPath("render_drawings.png"), g_pixels.width, g_pixels.height,
                                    g_pixels.rgb.data()));
  const Pixels drawn = g_pixels;
  EXPECT_GE(Seen(camera, clay, Hue(true, true, false)), 17) << "the clay's line";
  EXPECT_GE(Seen(camera, charge, Hue(true, false, true)), 6) << "the shot's path, dashed";
  EXPECT_GE(Seen(camera, gun, Hue(false, true, true)), 7) << "the gun line";
  // The curtain lets 40 % of what lies behind it through: orange over the bare picture.
  int tinted = 0;
  for (const V3& p : curtain) {
    double x = 0, y = 0;
    if (!camera.Project(p, 640, 480, &x, &y)) continue;
    const unsigned behind = bare.At(static_cast<int>(x), static_cast<int>(y));
    const ::testing::AssertionResult blended =
        ColourNear(drawn.At(static_cast<int>(x), static_cast<int>(y)), (255 * 6 + Red(behind) * 4) / 10,
                   (128 * 6 + Green(behind) * 4) / 10, Blue(behind) * 4 / 10, 12);
    if (blended)
      ++tinted;
    else
      std::printf("curtain at (%.0f, %.0f): %s\n", x, y, blended.message());
  }
  EXPECT_GE(tinted, 6) << "the curtain";

  // The gun line deleted by its number: only pixels on it change.
  ASSERT_EQ(VK_FN(VKDelete)(gunLine.object, 0), 0);
  ASSERT_EQ(Frame(w), 0);
  EXPECT_EQ(Seen(camera, gun, Hue(false, true, true)), 0);
  double ax = 0, ay = 0, bx = 0, by = 0;
  ASSERT_TRUE(camera.Project(Gun(3), 640, 480, &ax, &ay));
  ASSERT_TRUE(camera.Project(Gun(7), 640, 480, &bx, &by));
  const double length = std::hypot(bx - ax, by - ay);
  int changed = 0, elsewhere = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (g_pixels.At(x, y) == drawn.At(x, y)) continue;
      ++changed;
      // Distance from the gun line's projection (a straight line on the picture).
      if (std::fabs((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / length > 3) ++elsewhere;
    }
  EXPECT_GT(changed, 20);
  EXPECT_EQ(elsewhere, 0) << "pixels changed off the deleted gun line";
  EXPECT_EQ(VK_FN(VKDelete)(gunLine.object, 0), vk::kBadObjectOrModelNumber);
}

// ---- Text: scene fonts, 3D text and the overlay ----

HFONT g_font = nullptr;
TextRect g_textRect{};
TextRect g_panel{};
uint16_t g_textResult = 0xFFFF, g_rectResult = 0xFFFF;
const char* const kOverlayText =
    "Overlay text wraps at the panel's edge, line after line, in the colour the caller set.";

// Draws a navy panel with rounded corners and magenta text in it, then reads the frame.
void VKAPI TextOverlay(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t) {
  if (code != 0) return;
  g_panel = {40, 340, 360, 460};
  glColor4ub(0, 0, 128, 255);
  g_rectResult = VK_FN(VKRect)(dc, &g_panel, 20, 20);
  glColor4ub(255, 0, 255, 255);
  g_textRect = {60, 350, 340, 450};
  g_textResult = VK_FN(VKDrawText)(dc, g_font, kOverlayText, &g_textRect, 0, 0x10);
  ReadFrame(rect[2] - rect[0], rect[3] - rect[1]);
}

class TextLibrary : public RenderLibrary {
 protected:
  void SetUp() override {
    RenderLibrary::SetUp();
    g_font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    ASSERT_NE(g_font, nullptr);
  }
  void TearDown() override {
    RenderLibrary::TearDown();
    DeleteObject(g_font);
  }
};

// Flat text, unlit yellow, left, centre and right of x = 0 at 20 m; extruded bold text, lit blue,
// above them.
constexpr const char* kTextScene =
    "RGB 255, 255, 0 AS 60\r\nRGB 0, 160, 255 AS 61\r\n"
    "FONT \"Tahoma\", \"2\" AS 1\r\nFONT \"Tahoma\", \"3B\" AS 2\r\n"
    "COLOUR 60\r\nSET LIGHT OFF, FOG OFF, SHADOW OFF\r\nFONT 1\r\n"
    "PUSH\r\nROTX 90\r\nMOVE 0, 20, 3\r\nTEXT \"Left\"\r\nPOP\r\n"
    "PUSH\r\nROTX 90\r\nMOVE 0, 20, 1.5\r\nCENTRE \"Centre\"\r\nPOP\r\n"
    "PUSH\r\nROTX 90\r\nMOVE 0, 20, 0.5\r\nTEXTRIGHT \"Right\"\r\nPOP\r\n"
    "COLOUR 61\r\nSET LIGHT ON\r\nFONT 2\r\n"
    "PUSH\r\nROTX 90\r\nSCALE 2\r\nMOVE 0, 20, 5\r\nCENTRE \"3D\"\r\nPOP\r\n";

TEST_F(TextLibrary, SceneTextAndAnOverlayOfWrappedTextInRoundedPanels) {
  vk::testing::UiRecorder ui;
  auto load = Get<uint32_t(VKAPI*)(void*, const char*, uint16_t)>("VKLoadWorld");
  ASSERT_EQ(load(nullptr, "Scenes\\Ground", kEmptyScene | kNoBox), 0u);
  ASSERT_EQ(load(nullptr, kTextScene, kText | kNoBox), 0u);
  HWND w = Window(640, 480);
  ASSERT_EQ(VK_FN(VKLook)(0, 8, 3, 0, 20, 3), 0);
  ASSERT_EQ(VK_FN(VKRenderEx)(w, 1, 0, TextOverlay, 0), 0);
  EXPECT_EQ(g_rectResult, 0);
  ASSERT_EQ(g_textResult, 0);
  ASSERT_EQ(g_pixels.width, 640);
  EXPECT_TRUE(
      vk::testing::WritePng(ScreenshotPath("render_text.png"), g_pixels.width, g_pixels.height, g_pixels.rgb.data()));
  // The overlay text: magenta only inside the rectangle it reports, and some there.
  int inside = 0, outside = 0;
  for (int y = 0; y < g_pixels.height; ++y)
    for (int x = 0; x < g_pixels.width; ++x)
      if (g_pixels.At(x, y) == 0xFF00FF)
        ++(x >= g_textRect.left && x <= g_textRect.right && y >= g_textRect.top && y <= g_textRect.bottom ? inside
                                                                                                          : outside);
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
  EXPECT_GE(g_textRect.left, 60);
  EXPECT_LE(g_textRect.right, 340);
  EXPECT_GT(g_textRect.bottom, 350 + 2 * 16);  // wrapped onto several lines
  // The panel: navy inside, its very corner clear (the sky behind it shows), its edges straight.
  EXPECT_TRUE(ColourNear(g_pixels.At(60, 440), 0, 0, 128, 0));
  EXPECT_TRUE(ColourNear(g_pixels.At(200, 341), 0, 0, 128, 0));
  EXPECT_FALSE(ColourNear(g_pixels.At(40, 340), 0, 0, 128, 40));
  EXPECT_FALSE(ColourNear(g_pixels.At(359, 459), 0, 0, 128, 40));
  // The scene's flat text in its colour, somewhere across the middle band of the picture.
  int yellow = 0;
  for (int y = 100; y < 330; ++y)
    for (int x = 0; x < g_pixels.width; ++x) yellow += ColourNear(g_pixels.At(x, y), 255, 255, 0, 0) ? 1 : 0;
  EXPECT_GT(yellow, 200);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(TextLibrary, TextOnlyInsideAnOverlay) {
  HWND w = Window(100, 100);
  HDC dc = GetDC(w);
  TextRect rect{0, 0, 99, 99};
  EXPECT_EQ(VK_FN(VKDrawText)(dc, g_font, "text", &rect, 0, 0), vk::kNotInRenderCallbackFunction);
  EXPECT_EQ(VK_FN(VKRect)(dc, &rect, 0, 0), vk::kNotInRenderCallbackFunction);
  ReleaseDC(w, dc);
}

// Run each in a process of its own (the pixel format is chosen once per process): a start that
// finds "SoftwareRender" 1 asks whether to stop using the graphics hardware.
class SoftwareRender : public RenderLibrary {
 protected:
  void SetUp() override {
    SetRegistryMode(1);
    RenderLibrary::SetUp();  // the restart reads the mode
  }
  void TearDown() override {
    RenderLibrary::TearDown();
    SetRegistryMode(0);
  }
};

// Whether this machine offers a double-buffered software (generic) format for a window.
bool GenericDoubleBufferedFormat(HWND w) {
  HDC dc = GetDC(w);
  int count = DescribePixelFormat(dc, 1, sizeof(PIXELFORMATDESCRIPTOR), nullptr);
  bool found = false;
  for (int n = 1; n <= count; ++n) {
    PIXELFORMATDESCRIPTOR d{};
    DescribePixelFormat(dc, n, sizeof d, &d);
    const DWORD need = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_GENERIC_FORMAT;
    if ((d.dwFlags & need) == need && !(d.dwFlags & PFD_GENERIC_ACCELERATED) && d.cDepthBits >= 16) found = true;
    std::printf("pixel format %d: flags 0x%lx, type %d, colour %d, depth %d\n", n,
                static_cast<unsigned long>(d.dwFlags), d.iPixelType, d.cColorBits, d.cDepthBits);
  }
  ReleaseDC(w, dc);
  return found;
}

TEST_F(SoftwareRender, YesWritesTwoAndDrawsWithSoftwareFormatsOnly) {
  HWND w = Window(200, 150);
  const bool generic = GenericDoubleBufferedFormat(w);
  vk::testing::UiRecorder ui;
  ui.Answer(IDYES);
  uint16_t result = VK_FN(VKRender)(w);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].caption, L"Velkora");
  EXPECT_EQ(ui.boxes()[0].style & (MB_YESNO | MB_ICONWARNING), static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  EXPECT_NE(ui.boxes()[0].text.find(L"switch off the use of graphics hardware acceleration"), std::wstring::npos);
  EXPECT_EQ(RegistryMode(), 2u);
  // Without a double-buffered software format (Wine's generic formats are single-buffered
  // bitmap formats) no format qualifies.
  EXPECT_EQ(result, generic ? 0 : vk::kVideoModeNotSupported);
  EXPECT_EQ(VK_FN(VKRender)(w), result);
  EXPECT_EQ(ui.boxes().size(), 1u);  // asked once
  EXPECT_EQ(RegistryMode(), 2u);     // and no crash guard writes over the answer
  EXPECT_EQ(VK_FN(VKAllowHardwareRender)(), 0);
  EXPECT_EQ(RegistryMode(), 0u);
}

TEST_F(SoftwareRender, NoWritesZeroAndKeepsTheHardware) {
  HWND w = Window(200, 150);
  vk::testing::UiRecorder ui;
  ui.Answer(IDNO);
  EXPECT_EQ(VK_FN(VKRender)(w), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(RegistryMode(), 0u);
  EXPECT_EQ(VK_FN(VKRender)(w), 0);
  EXPECT_EQ(ui.boxes().size(), 1u);
}

}  // namespace
