// The projector view's window under Wine: a frame painted from its steps (background, aim point,
// shot squares, pie) and a clay stepped across it through the draw list.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/dialog_harness.h"
#include "platform/win/window_impl.h"
#include "projector/win/projector_view_window.h"
#include "projector_test_support.h"
#include "win_test_support.h"

namespace vk::testing {
namespace {

class ProjectorTestHost : public CWindowImpl<ProjectorTestHost> {
 public:
  DECLARE_WND_CLASS(L"VKProjectorTestHost")
  BEGIN_MSG_MAP(ProjectorTestHost)
  END_MSG_MAP()
};

std::string ProjectorScreenshot(const char* name) {
  const std::string folder = TempFolder() + "screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name;
}

// Whether a pixel of the window near (x, y) (within 2 pixels) has the colour.
bool ColourNear(HWND window, int x, int y, COLORREF colour) {
  HDC dc = GetDC(window);
  bool found = false;
  for (int dy = -2; dy <= 2 && !found; ++dy)
    for (int dx = -2; dx <= 2 && !found; ++dx) found = GetPixel(dc, x + dx, y + dy) == colour;
  ReleaseDC(window, dc);
  return found;
}

// The window's pixels as they stand on the screen, without the repaint SaveScreenshot asks for
// (which would draw the full frame over the animation's steps).
bool SaveAsShown(HWND window, const std::string& path) {
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
    GdiFlush();
    SelectObject(memory, old);
    if (ok) ok = WritePng(path, w, h, static_cast<const unsigned*>(bits));
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

class ProjectorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    started.app->ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    started.app->ShooterToWall = 2.25f;
    started.app->ShooterHeight = 1.7f;
    started.app->ClaySizeMultiplier = 1.5;
    started.app->ProjectClayColour = RGB(255, 128, 0);
    RECT frame{0, 0, 656, 519};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    RECT at{20, 20, 20 + frame.right - frame.left, 20 + frame.bottom - frame.top};
    ASSERT_NE(host.Create(nullptr, &at, L"Projector", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN), nullptr);
    view = std::make_unique<CProjectorViewWindow>(*started.app, ProgramFolder());
    RECT client{};
    host.GetClientRect(&client);
    ASSERT_NE(view->Create(host.m_hWnd, client, true), nullptr);
    view->View().Attach(&frame_, &clays);
    SetForegroundWindow(host.m_hWnd);
  }
  void TearDown() override {
    view.reset();
    if (host.IsWindow()) host.DestroyWindow();
  }
  void Paint() {
    RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpUntil([] { return false; }, 50);
  }
  PixelPoint Pixel(float x, float z) {
    const float at[3] = {x, 20, z};
    PixelPoint p;
    EXPECT_EQ(view->View().ProjectPoint(1, at, p, true), 0);
    return p;
  }

  StartedApp started;
  FakeProjectorFrame frame_;
  FakeClayStates clays;
  ProjectorTestHost host;
  std::unique_ptr<CProjectorViewWindow> view;
};

TEST_F(ProjectorWindow, AFramePaintsTheBackgroundAimPointShotsAndPie) {
  CProjectorView& v = view->View();
  ASSERT_EQ(v.Client().right, 656);
  ProjectorLaunch launch;
  launch.trap = 1;
  launch.start[0] = -0.6f;
  launch.start[1] = 20;
  launch.start[2] = 0.2f;
  launch.end[0] = 0.5f;
  launch.end[1] = 20;
  launch.end[2] = 0.9f;
  launch.second[1] = 20;
  launch.size = 0.05;
  ASSERT_EQ(v.PrepareFlight(0, launch), 0);
  const double shot[3] = {-0.2, 20, 0.4};
  v.AddShot(1, 1, shot);
  v.SetShotFilter(frame_.target, true);
  v.SetAimPoint(0.6, 1.7 + 0.1, true);
  v.SetText(1, L"Trap A|42 km/h", 0);
  v.ShowMessage(L"Pull when ready", 5, 0);
  v.SetCountdown(3);
  v.SetStatusIndicator(0, 5000);
  Paint();
  EXPECT_TRUE(SaveScreenshot(host.m_hWnd, ProjectorScreenshot("projector_view_frame.png")));

  EXPECT_EQ(PixelAt(view->m_hWnd, 600, 150), RGB(128, 128, 128));  // the wall's grey
  EXPECT_EQ(PixelAt(view->m_hWnd, 30, 30), RGB(255, 255, 0));      // the pie at value 0: yellow
  const PixelPoint square = v.ShotAt(0).point;
  EXPECT_TRUE(ColourNear(view->m_hWnd, square.x - 10, square.y, RGB(0, 255, 80)));
  EXPECT_TRUE(ColourNear(view->m_hWnd, square.x + 10, square.y, RGB(0, 255, 80)));
}

TEST_F(ProjectorWindow, TheAimPointIsAWhiteCircleWithItsCross) {
  CProjectorView& v = view->View();
  v.SetAimPoint(0.0, 1.7 + 0.0, true);
  Paint();
  // y less the shooter's height, then the plane conversion: (0, 0) above the eye.
  PixelPoint aim;
  v.AngleToScreen(aim, 0.0, 0.0);
  EXPECT_TRUE(ColourNear(view->m_hWnd, aim.x + 20, aim.y + 5, RGB(255, 255, 255)) ||
              ColourNear(view->m_hWnd, aim.x + 20, aim.y - 5, RGB(255, 255, 255)));
  EXPECT_TRUE(ColourNear(view->m_hWnd, aim.x, aim.y - 15, RGB(255, 255, 255)));
  EXPECT_EQ(PixelAt(view->m_hWnd, aim.x + 10, aim.y + 10), RGB(128, 128, 128));
}

TEST_F(ProjectorWindow, AClayStepsAcrossAndItsOldPlaceIsRestored) {
  CProjectorView& v = view->View();
  Paint();  // makes the background cache
  v.SetIncrementalDrawing(true);
  const float first[3] = {-0.6f, 20, 0.6f};
  const float second[3] = {0.4f, 20, 0.8f};
  const PixelPoint p1 = Pixel(first[0], first[2]);
  const PixelPoint p2 = Pixel(second[0], second[2]);
  v.DrawClayFrame(nullptr, 1, 0, 100, first, nullptr);
  EXPECT_EQ(PixelAt(view->m_hWnd, p1.x, p1.y), RGB(255, 128, 0));
  v.DrawClayFrame(nullptr, 1, 0, 200, second, nullptr);
  EXPECT_EQ(PixelAt(view->m_hWnd, p2.x, p2.y), RGB(255, 128, 0));
  EXPECT_EQ(PixelAt(view->m_hWnd, p1.x, p1.y), RGB(128, 128, 128));
  const double shotAt[3] = {0.0, 20, 0.5};
  v.AddShot(1, 1, shotAt);
  v.SetShotFilter(frame_.target, true);
  v.DrawClayFrame(nullptr, 1, 0, 250, second, nullptr);  // the shot square comes with the step
  EXPECT_TRUE(ColourNear(view->m_hWnd, v.ShotAt(0).point.x - 10, v.ShotAt(0).point.y, RGB(0, 255, 80)));
  GdiFlush();
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(SaveAsShown(host.m_hWnd, ProjectorScreenshot("projector_view_animation.png")));
  // Off the screen to the left: the edge marker at the left edge.
  const float gone[3] = {-1.4f, 20, 0.8f};
  v.DrawClayFrame(nullptr, 1, 0, 300, gone, nullptr);
  EXPECT_EQ(PixelAt(view->m_hWnd, p2.x, p2.y), RGB(128, 128, 128));
  EXPECT_NE(PixelAt(view->m_hWnd, 2, Pixel(-1.4f, 0.8f).y), RGB(128, 128, 128));
}

TEST_F(ProjectorWindow, TheClayPicturesHaveTheirColourAndOutline) {
  auto clay = MakeClayImage(RGB(255, 0, 0));
  ASSERT_EQ(clay->GetWidth(), 20u);
  Gdiplus::Color c;
  clay->GetPixel(8, 8, &c);
  EXPECT_EQ(c.GetR(), 255);
  EXPECT_EQ(c.GetB(), 0);
  auto round = MakeRoundClayImage(RGB(0, 0, 255));
  ASSERT_EQ(round->GetWidth(), 21u);
  round->GetPixel(10, 10, &c);
  EXPECT_EQ(c.GetB(), 255);
  round->GetPixel(0, 10, &c);
  EXPECT_LT(c.GetB(), 128);  // the black outline
}

}  // namespace
}  // namespace vk::testing
