// Benchmark under Wine: frame times of VKGraph.dll drawing the shipped ground scene
// with its trap house, stand, a grove and a spinning clay into a 1024 x 768 window, of frames that
// first recompile the static lists, of frames of an empty scene (clearing and swapping alone), and
// of frames with an overlay of ten lines of text on two rounded panels (its first frame makes the
// glyph lists). Prints the median and the 99th percentile. A frame the library refuses ends the
// program with status 1: its time would not be a frame's. So does a wrong picture: each series
// ends with one more frame like its own, untimed, whose picture is read before it is shown and
// checked (sky above the ground, the overlay's panels and text, the empty scene's one colour) and
// saved in screenshots\render_frame_bench_<series>.png.
//   wine render_frame_bench.exe [frames] [--check]
// --check: as ./test.sh runs it once, the window beyond the screen's right edge (the display's
// other programs' windows stay uncovered).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "frame_picture.h"
#include "platform/testing/dialog_harness.h"
#include "vkgraph.h"

namespace {

HMODULE g_module = nullptr;
template <typename F>
F Get(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_module, name)));
}
#define VK_FN(name) Get<decltype(&name)>(#name)

double Now() {
  static LARGE_INTEGER frequency{};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

int Failed(const char* what) {
  std::fprintf(stderr, "FAILED %s\n", what);
  return 1;
}

void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  double median = times[times.size() / 2];
  double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  std::printf("%-40s frames %zu  median %.2f ms  99th percentile %.2f ms  worst %.2f ms\n", what, times.size(), median,
              p99, times.back());
}

// The picture of the last frame drawn with a reading overlay.
FramePicture g_picture;

void ReadPicture(const int32_t* rect) { g_picture = ReadFramePicture(rect[2] - rect[0], rect[3] - rect[1]); }

void VKAPI ReadBack(void*, void*, int32_t* rect, uint32_t code, uint32_t) {
  if (code == 0) ReadPicture(rect);
}

bool Near(unsigned p, unsigned q, int tolerance) {
  return std::abs(Red(p) - Red(q)) <= tolerance && std::abs(Green(p) - Green(q)) <= tolerance &&
         std::abs(Blue(p) - Blue(q)) <= tolerance;
}

HFONT g_font = nullptr;

void VKAPI TenLines(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t) {
  if (code != 0) return;
  TextRect panel{40, 40, 600, 260}, second{640, 40, 980, 260};
  glColor4ub(0, 0, 0, 150);
  VK_FN(VKRect)(dc, &panel, 10, 10);
  VK_FN(VKRect)(dc, &second, 21, 21);
  glColor4ub(255, 255, 255, 240);
  for (int line = 0; line < 10; ++line) {
    char text[96];
    std::snprintf(text, sizeof text, "Line %d: Smith 23, Jones 21, Brown 19 - station %d of 10", line + 1, line + 1);
    TextRect r{60, 50 + 20 * line, 580, 50 + 20 * line + 19};
    VK_FN(VKDrawText)(dc, g_font, text, &r, 0, 0x10);
  }
}

void VKAPI TenLinesRead(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t parameter) {
  TenLines(window, dc, rect, code, parameter);
  if (code == 0) ReadPicture(rect);
}

constexpr int kWidth = 1024, kHeight = 768;
// The sky's colour: the scene's background colour 20 at sky level 1.
constexpr unsigned kSky = 0x96BEE6;  // (150, 190, 230)

// One more frame of a series, untimed, drawn with the overlay that reads its picture; the
// picture is saved. False when the frame was not drawn or its picture not read.
bool CheckedFrame(HWND w, OverlayCallback read, const char* series) {
  g_picture = FramePicture{};
  if (VK_FN(VKRenderEx)(w, 1, 0, read, 0) != 0) return false;
  if (g_picture.width != kWidth || g_picture.height != kHeight) return false;
  CreateDirectoryA("screenshots", nullptr);
  vk::testing::WritePng(std::string("screenshots\\render_frame_bench_") + series + ".png", g_picture.width,
                        g_picture.height, g_picture.rgb.data());
  return true;
}

// The ground scene seen from in front of the stand: sky in both top corners, ground (greener
// than blue, not the sky) in both bottom corners. Null, or what is wrong.
const char* SceneFault(const FramePicture& p) {
  for (int x : {4, kWidth - 5})
    if (!Near(p.At(x, 4), kSky, 3)) return "no sky above the scene";
  for (int x : {4, kWidth - 5}) {
    const unsigned ground = p.At(x, kHeight - 5);
    if (Green(ground) <= Blue(ground) || Near(ground, kSky, 20)) return "no ground below the horizon";
  }
  return nullptr;
}

// The overlay over the scene: the first panel darkens the scene below its text, its ten lines
// are light text, and where no panel lies the scene shows as it was.
const char* OverlayFault(const FramePicture& p, const FramePicture& scene) {
  const unsigned under = p.At(300, 255), bare = scene.At(300, 255);
  if (Red(under) > Red(bare) - 40 || Green(under) > Green(bare) - 40 || Blue(under) > Blue(bare) - 40)
    return "the first panel does not darken the scene";
  int light = 0;
  for (int y = 50; y < 250; ++y)
    for (int x = 60; x < 580; ++x) {
      const unsigned c = p.At(x, y);
      if (Red(c) >= 200 && Green(c) >= 200 && Blue(c) >= 200) ++light;
    }
  if (light < 2000) return "the panel's ten lines of text are missing";
  if (!Near(p.At(1010, 150), scene.At(1010, 150), 3)) return "the overlay covers more than its panels";
  return nullptr;
}

// An emptied scene: one colour, the clear colour, everywhere.
const char* EmptyFault(const FramePicture& p) {
  for (unsigned c : p.rgb)
    if (c != p.rgb[0]) return "the empty scene's frame is not of one colour";
  return nullptr;
}

int WrongPicture(const char* series, const char* fault) {
  std::fprintf(stderr, "FAILED %s: %s (screenshots\\render_frame_bench_%s.png)\n", series, fault, series);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0)
      check = true;
    else
      frames = std::atoi(argv[i]);
  }
  if (frames < 3) return Failed("fewer than 3 frames asked");
  g_module = LoadLibraryA("VKGraph.dll");
  if (g_module == nullptr) return Failed("VKGraph.dll did not load");
  WNDCLASSW c{};
  c.lpfnWndProc = DefWindowProcW;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"VkRenderBench";
  RegisterClassW(&c);
  const int left = check ? GetSystemMetrics(SM_CXVIRTUALSCREEN) : 0;
  HWND w = CreateWindowExW(0, L"VkRenderBench", L"", WS_POPUP | WS_VISIBLE, left, 0, 1024, 768, nullptr, nullptr,
                           c.hInstance, nullptr);
  if (w == nullptr) return Failed("no window");
  auto load = Get<uint32_t(VKAPI*)(void*, const char*, uint16_t)>("VKLoadWorld");
  auto call =
      Get<uint32_t(VKAPI*)(void*, const char*, const char*, uint16_t, const float*, uint16_t, const char*, uint16_t)>(
          "VKLoadWorldFunc");
  auto animate = Get<uint16_t(VKAPI*)(uint16_t*)>("VKAnimate");
  const uint16_t noBox = 1, emptyScene = 2;
  const float house[] = {0, 15, 0}, stand[] = {0, 0, 180}, grove[] = {-30, 60, 5}, clay[] = {7, 0, 15, 1.2f};
  uint32_t e = load(nullptr, "Scenes\\Ground", emptyScene | noBox);
  e |= call(nullptr, "Scenes\\TrapHouse.WDF", "TrapHouse", 3, house, 0, nullptr, noBox);
  e |= call(nullptr, "Scenes\\Stand", "stand", 3, stand, 0, nullptr, noBox);
  e |= call(nullptr, "Scenes\\Tree", "Grove", 3, grove, 0, nullptr, noBox);
  e |= call(nullptr, "Scenes\\Clay", "Clay", 4, clay, 0, nullptr, noBox);
  if (e != 0) {
    std::printf("scene failed: %u\n", e);
    return 1;
  }
  VK_FN(VKLook)(0, 4, 1.5f, 0, 30, 1.5f);
  double t0 = Now();
  if (VK_FN(VKRender)(w) != 0) return 1;
  std::printf("%-40s %.2f ms\n", "first frame (context, textures, lists)", Now() - t0);

  std::vector<double> steady, recompiled;
  for (int i = 0; i < frames; ++i) {
    uint16_t changed = 0;
    animate(&changed);
    double t = Now();
    if (VK_FN(VKRender)(w) != 0) return Failed("a frame was not drawn");
    steady.push_back(Now() - t);
  }
  if (!CheckedFrame(w, ReadBack, "scene")) return Failed("the scene's picture was not read");
  const FramePicture scene = g_picture;
  if (const char* fault = SceneFault(scene)) return WrongPicture("scene", fault);
  for (int i = 0; i < frames / 3; ++i) {
    VK_FN(VKShowObject)(w, 1, 0, static_cast<int16_t>(i & 1));  // changes visibility: all lists again
    double t = Now();
    if (VK_FN(VKRender)(w) != 0) return Failed("a recompiled frame was not drawn");
    recompiled.push_back(Now() - t);
  }
  VK_FN(VKShowObject)(w, 1, 0, static_cast<int16_t>((frames / 3) & 1));  // as the next one would
  if (!CheckedFrame(w, ReadBack, "recompiled")) return Failed("the recompiled frame's picture was not read");
  if (const char* fault = SceneFault(g_picture)) return WrongPicture("recompiled", fault);
  Report("frame, spinning clay", steady);
  Report("frame with a static-list recompile", recompiled);

  g_font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
  t0 = Now();
  if (VK_FN(VKRenderEx)(w, 1, 0, TenLines, 0) != 0) return Failed("the overlay was not drawn");
  std::printf("%-40s %.2f ms\n", "first frame with the overlay", Now() - t0);
  std::vector<double> overlaid;
  for (int i = 0; i < frames / 3; ++i) {
    uint16_t changed = 0;
    animate(&changed);
    double t = Now();
    if (VK_FN(VKRenderEx)(w, 1, 0, TenLines, 0) != 0) return Failed("a frame with the overlay was not drawn");
    overlaid.push_back(Now() - t);
  }
  Report("frame with ten lines on two panels", overlaid);
  if (!CheckedFrame(w, TenLinesRead, "overlay")) return Failed("the overlay's picture was not read");
  if (const char* fault = OverlayFault(g_picture, scene)) return WrongPicture("overlay", fault);

  if (load(nullptr, " ", 0x20 | emptyScene | noBox) != 0)  // a text of nothing on an emptied scene
    return Failed("the scene was not emptied");
  std::vector<double> empty;
  for (int i = 0; i < frames / 3; ++i) {
    double t = Now();
    if (VK_FN(VKRenderEx)(w, 1, 0, nullptr, 0) != 0) return Failed("an empty frame was not drawn");
    empty.push_back(Now() - t);
  }
  Report("frame of an empty scene", empty);
  if (!CheckedFrame(w, ReadBack, "empty")) return Failed("the empty scene's picture was not read");
  if (const char* fault = EmptyFault(g_picture)) return WrongPicture("empty", fault);
  DeleteObject(g_font);
  DestroyWindow(w);
  FreeLibrary(g_module);
  return 0;
}
