// The projector view's cost on a 1920 x 1080 window: a full frame (two clays with their marks,
// both text blocks and the banner, painted and copied to the window) and one animation step of
// two clays over the frozen scene (draw list, clusters, copy). Prints the median and the 99th
// percentile of each in milliseconds; then the projector window's sampling of a 3-second flight
// (LaunchTarget, on a fake engine) and the animation loop's achieved updates a second with two
// clays. Run by scripts/bench.sh under Wine. Every step's answer is checked: one that failed
// (nothing drawn, a flight not sampled) ends the program with status 1 and its figures unprinted.
// Each full frame must have been composed whole (the view's paint callback after it), and the
// frame the window then shows must hold both clays' colour and the texts' white.
//   projector_frame_bench.exe [--check]   --check: a tenth of the runs, once, as ./test.sh runs
//                                         it, its window beyond the screen's right edge (the
//                                         display's other programs' windows stay uncovered)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/testing/dialog_harness.h"
#include "platform/win/window_impl.h"
#include "projector/win/projector_view_window.h"
#include "projector/win/projector_window.h"
#include "projector_window_fakes.h"

namespace {

class BenchHost : public CWindowImpl<BenchHost> {
 public:
  DECLARE_WND_CLASS(L"VKProjectorBenchHost")
  BEGIN_MSG_MAP(BenchHost)
  END_MSG_MAP()
};

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The work failed: a figure measured over it would mislead.
int Failed(const char* what) {
  std::fprintf(stderr, "FAILED %s\n", what);
  return 1;
}

// Pixels of the window's shown frame near a colour (each channel within 40); -1 when it has none.
int CountNear(CProjectorViewWindow& window, int width, int height, COLORREF colour) {
  bool shown = false;
  std::vector<unsigned> pixels;
  if (!vk::testing::PaintedPixels(
          width, height, [&](HDC memory) { shown = window.CopyShownFrame(memory, width, height); }, &pixels) ||
      !shown)
    return -1;
  int count = 0;
  for (const unsigned p : pixels) {
    if (std::abs(static_cast<int>(p >> 16 & 0xFF) - GetRValue(colour)) <= 40 &&
        std::abs(static_cast<int>(p >> 8 & 0xFF) - GetGValue(colour)) <= 40 &&
        std::abs(static_cast<int>(p & 0xFF) - GetBValue(colour)) <= 40)
      ++count;
  }
  return count;
}

void CountFrame(CProjectorViewWindow*, HDC, void* user) { ++*static_cast<int*>(user); }

void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  std::printf("%-40s median %8.3f ms   99th percentile %8.3f ms   (%zu runs)\n", what, median, p99, times.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vk::testing;
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  vk::controls::EnsureGdiplusStarted();
  StartedApp started;
  CAppData& app = *started.app;
  app.ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
  app.ShooterToWall = 2.25f;
  app.ShooterHeight = 1.7f;
  app.ClaySizeMultiplier = 1.5;
  app.ProjectClayColour = RGB(255, 128, 0);
  FakeProjectorFrame frame;
  BenchHost host;
  RECT full{0, 0, 1920, 1080};
  RECT placed = full;
  if (check) OffsetRect(&placed, GetSystemMetrics(SM_CXVIRTUALSCREEN), 0);
  if (!host.Create(nullptr, &placed, L"Projector bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN))
    return Failed("the host window was not made");
  int status = 0;
  {
    CProjectorViewWindow window(app, CString());
    if (!window.Create(host.m_hWnd, full, true)) return Failed("the projector view was not made");
    CProjectorView& view = window.View();
    view.Attach(&frame, nullptr);
    for (int slot = 0; slot < 2; ++slot) {
      ProjectorLaunch launch;
      launch.trap = slot == 0 ? frame.trapA : frame.trapB;
      launch.start[0] = slot == 0 ? -0.8f : 1.0f;
      launch.start[1] = launch.second[1] = launch.end[1] = 20;
      launch.start[2] = 0.2f;
      launch.end[0] = slot == 0 ? 0.3f : -0.2f;
      launch.end[2] = 0.9f;
      launch.size = 0.05;
      if (view.PrepareFlight(slot, launch) != 0) return Failed("a flight was not prepared");
    }
    view.SetText(1, L"*1*Trap A|42 km/h\r\nDistance|23 m", 0);
    view.SetText(2, L"*1*Trap B|38 km/h\r\nDistance|27 m", 0);
    view.ShowMessage(L"Pull when ready", 5, 0);
    view.PlaceTextBlocks(false);

    const int kRuns = check ? 20 : 200;
    int composed = 0;
    window.SetPaintCallback(&CountFrame, &composed);
    std::vector<double> frames;
    for (int i = 0; i < kRuns; ++i) {
      LARGE_INTEGER a, b;
      const int before = composed;
      QueryPerformanceCounter(&a);
      RedrawWindow(window.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      QueryPerformanceCounter(&b);
      if (composed != before + 1) return Failed("a full frame was not composed");
      frames.push_back(Milliseconds(a, b));
    }
    window.ClearPaintCallback();
    // What the last frame showed: both clays in their colour, and the texts.
    const int clay = CountNear(window, 1920, 1080, app.ProjectClayColour);
    const int white = CountNear(window, 1920, 1080, RGB(255, 255, 255));
    if (clay < 20 || white < 200) {
      std::fprintf(stderr, "clay-coloured pixels %d, white %d\n", clay, white);
      return Failed("the full frame does not show the clays and the texts");
    }
    Report("full frame 1920 x 1080", frames);
    std::printf("the full frame shows %d clay-coloured pixels and %d white ones\n", clay, white);

    view.FreezeScene(true);
    view.SetIncrementalDrawing(true);
    std::vector<double> steps;
    for (int i = 0; i < kRuns * 5; ++i) {
      const float t = static_cast<float>(i % 200) / 200.0f;
      const float a[3] = {-0.8f + 1.1f * t, 20, 0.2f + 0.7f * t};
      const float b[3] = {1.0f - 1.2f * t, 20, 0.2f + 0.7f * t};
      LARGE_INTEGER from, to;
      QueryPerformanceCounter(&from);
      CDrawList list(view.Client());
      view.DrawClayFrame(&list, frame.trapA, 0, i * 8, a, nullptr);
      view.DrawClayFrame(&list, frame.trapB, 1, i * 8, b, nullptr);
      const int flushed = view.FlushDrawList(list);
      QueryPerformanceCounter(&to);
      // Both clays in the list and rendered: a step that drew nothing would be quick.
      if (list.Count() < 2 || flushed != 1) return Failed("an animation step drew nothing");
      steps.push_back(Milliseconds(from, to));
    }
    Report("animation step, two clays", steps);
    std::sort(steps.begin(), steps.end());
    std::printf("a step's 99th percentile is %s 1/120 s (8.33 ms)\n",
                steps[steps.size() * 99 / 100] < 1000.0 / 120 ? "inside" : "NOT inside");
    // The same number of runs of a fixed computation about as long as the step's median: its
    // 99th percentile is what the machine's scheduling alone adds to a step's.
    const double stepMedian = steps[steps.size() / 2];
    volatile unsigned sink = 0;
    int loops = 1000;
    for (;;) {
      LARGE_INTEGER from, to;
      QueryPerformanceCounter(&from);
      for (int k = 0; k < loops; ++k) sink = sink * 1664525u + 1013904223u;
      QueryPerformanceCounter(&to);
      if (Milliseconds(from, to) >= stepMedian || loops > (1 << 28)) break;
      loops *= 2;
    }
    std::vector<double> fixed;
    for (int i = 0; i < kRuns * 5; ++i) {
      LARGE_INTEGER from, to;
      QueryPerformanceCounter(&from);
      for (int k = 0; k < loops; ++k) sink = sink * 1664525u + 1013904223u;
      QueryPerformanceCounter(&to);
      fixed.push_back(Milliseconds(from, to));
    }
    Report("fixed computation (the machine's noise)", fixed);

    // The projector window's loop over this view: two clays of a 3-second flight.
    view.FreezeScene(false);
    FakeWindowFrame owner;
    owner.duration = 3.0f;
    owner.kind = 1;
    FakeWindowEngine engine;
    FakeWindowHost shown;
    shown.visible = true;
    PerformanceClock clock;
    ProjectorWindowCore core(app, view, engine, clock, shown);
    view.Attach(&frame, &core);
    std::vector<double> launches;
    for (int i = 0; i < 20; ++i) {
      LARGE_INTEGER from, to;
      QueryPerformanceCounter(&from);
      const int launched = core.LaunchTarget(&owner, owner.trapA, owner.trapB, 1, 1.0, 0, 0);
      QueryPerformanceCounter(&to);
      if (launched != 0 || core.Track(0).sampleCount != 601 || core.Track(1).sampleCount != 601)
        return Failed("the flight was not sampled");
      launches.push_back(Milliseconds(from, to));
    }
    Report("LaunchTarget, 3 s flight (601 samples)", launches);
    view.SetIncrementalDrawing(true);
    core.BeginSession(&owner);
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < (check ? 1000u : 3000u)) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(10);
    }
    core.StartTarget(&owner);
    std::printf("animation loop, two clays, 1920 x 1080: %d updates a second\n", core.FramesPerSecond());
    if (core.FramesPerSecond() <= 0) status = Failed("the animation loop drew nothing");
  }
  host.DestroyWindow();
  return status;
}
