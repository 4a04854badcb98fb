// Game targets on the projector view's window under Wine, painted into memory (WM_PRINTCLIENT and
// the painter on a memory bitmap, never read from the screen): standing on the wall with their
// hit zones, at half opacity, and an animation step of a target moving through the draw list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modes/game_target.h"
#include "modes/win/game_pictures_win.h"
#include "modes_test_support.h"
#include "platform/testing/dialog_harness.h"
#include "platform/win/window_impl.h"
#include "projector/win/projector_painter.h"
#include "projector/win/projector_view_window.h"
#include "projector_test_support.h"
#include "win_test_support.h"

namespace vk::testing {
namespace {

class GameTestHost : public CWindowImpl<GameTestHost> {
 public:
  DECLARE_WND_CLASS(L"VKProjectorGameTestHost")
  BEGIN_MSG_MAP(GameTestHost)
  END_MSG_MAP()
};

// Every picture a solid red 80 x 40 bitmap, as the target modes load them.
class RedGamePictures : public GamePictures {
 public:
  std::unique_ptr<GamePicture> Load(const CString&) override {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(80, 40, PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(255, 255, 0, 0));
    return std::make_unique<GdiplusGamePicture>(std::move(bitmap));
  }
};

// A 32-bit copy of pixels as BGRA words; (x, y) as COLORREF-like RGB.
struct MemoryPixels {
  int width = 0, height = 0;
  std::vector<unsigned> bits;
  COLORREF At(int x, int y) const {
    const unsigned p =
        bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

// The view's full frame painted into a memory bitmap.
MemoryPixels PrintGameView(HWND view, int width, int height) {
  MemoryPixels out;
  out.width = width;
  out.height = height;
  out.bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  HDC memory = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  std::memcpy(out.bits.data(), bits, out.bits.size() * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return out;
}

std::string GameScreenshot(const char* name) {
  const std::string folder = TempFolder() + "screenshots";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name;
}

class ProjectorGameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    started.app->ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    started.app->ShooterToWall = 2.25f;
    started.app->ShooterHeight = 1.7f;
    RECT frameRect{0, 0, 656, 519};
    AdjustWindowRect(&frameRect, WS_OVERLAPPEDWINDOW, FALSE);
    RECT at{40, 40, 40 + frameRect.right - frameRect.left, 40 + frameRect.bottom - frameRect.top};
    ASSERT_NE(host.Create(nullptr, &at, L"Projector game", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN),
              nullptr);
    view = std::make_unique<CProjectorViewWindow>(*started.app, ProgramFolder());
    RECT client{};
    host.GetClientRect(&client);
    ASSERT_NE(view->Create(host.m_hWnd, client, true), nullptr);
    view->View().Attach(&frame, nullptr);
    std::vector<CString> fields = {L"#GAME",    L"1", L"1",   L"bird", L"0",  L"0.05",
                                   L"pheasant", L"1", L"0.8", L"0.4",  L"0.2"};
    bird = std::make_unique<CGameTarget>(context, nullptr, &fields);
  }
  void TearDown() override {
    view.reset();
    if (host.IsWindow()) host.DestroyWindow();
  }
  PixelPoint Pixel(float x, float z) {
    const float at[3] = {x, 20, z};
    PixelPoint p;
    EXPECT_EQ(view->View().ProjectPoint(1, at, p, true), 0);
    return p;
  }

  StartedApp started;
  FakeProjectorFrame frame;
  RecordingReporter reporter;
  RedGamePictures pictures;
  GameModeContext context{*started.app, reporter, pictures};
  std::unique_ptr<CGameTarget> bird;
  GameTestHost host;
  std::unique_ptr<CProjectorViewWindow> view;
};

TEST_F(ProjectorGameWindow, StandingTargetsArePaintedWithTheirHitZonesAndHitOnesFaded) {
  frame.states = {TargetStateRow{1, 0, bird.get()}};
  frame.statesOnWall = true;
  view->View().PrepareGameTargets(true);
  const PixelRect* rect = view->View().GetGameTargetRect(0);
  ASSERT_NE(rect, nullptr);
  ASSERT_GT(rect->Width(), 40);
  const int w = view->View().Client().right;
  const int h = view->View().Client().bottom;
  MemoryPixels standing = PrintGameView(view->m_hWnd, w, h);
  EXPECT_TRUE(WritePng(GameScreenshot("projector_game_targets.png"), w, h, standing.bits.data()));
  // The wall's grey away from the target, the picture's red inside its rectangle, and the light
  // grey hit circle at the aim point (the rectangle's middle, 0.4 of 0.8 m across, 0.2 of 0.4 down).
  EXPECT_EQ(standing.At(w - 20, 20), RGB(128, 128, 128));
  EXPECT_EQ(standing.At(rect->left + 5, rect->top + 5), RGB(255, 0, 0));
  const int cx = (rect->left + rect->right) / 2;
  const int cy = (rect->top + rect->bottom) / 2;
  EXPECT_EQ(standing.At(cx + 6, cy), RGB(192, 192, 192));

  // Hit (state 1) keeps the zones; gone (state 2) shows the lightened picture and no zones.
  frame.states[0].state = 2;
  MemoryPixels gone = PrintGameView(view->m_hWnd, w, h);
  const COLORREF light = gone.At(cx + 6, cy);
  EXPECT_EQ(GetRValue(light), 255);
  EXPECT_EQ(GetGValue(light), 100);
  EXPECT_EQ(GetBValue(light), 100);
}

TEST_F(ProjectorGameWindow, ATargetStepIsDrawnFromTheBackgroundThroughTheDrawList) {
  // The painter over a memory bitmap of the wall's grey, as the window copies each cluster.
  const float first[3] = {-0.4f, 20, 0.5f};
  const float second[3] = {0.3f, 20, 0.5f};
  CDrawList one(view->View().Client());
  view->View().DrawGameTargetFrame(&one, 1, 0, bird.get(), first, nullptr, 0, 0, 0);
  CDrawList two(view->View().Client());
  view->View().DrawGameTargetFrame(&two, 1, 0, bird.get(), second, nullptr, 0, 0, 0);
  const int w = view->View().Client().right;
  const int h = view->View().Client().bottom;
  Gdiplus::Bitmap canvas(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&canvas);
    g.Clear(Gdiplus::Color(255, 128, 128, 128));
  }
  auto paint = [&](CDrawList& list) {
    std::vector<PixelRect> clusters;
    const int n = list.MergeRects(clusters, CDrawList::kMaxItems);
    for (int c = 0; c < n; ++c) {
      // Each cluster from the background (the grey), then its items.
      Gdiplus::Graphics cluster(&canvas);
      Gdiplus::SolidBrush grey(Gdiplus::Color(255, 128, 128, 128));
      const PixelRect& r = clusters[static_cast<std::size_t>(c)];
      cluster.FillRectangle(&grey, r.left, r.top, r.Width(), r.Height());
      std::vector<ProjectorStep> steps;
      list.PlanCluster(c, r, false, 0, 0, steps);
      cluster.TranslateTransform(static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top));
      ProjectorPaintContext context;
      context.width = w;
      context.height = h;
      PaintProjectorSteps(cluster, nullptr, steps, context);
    }
  };
  paint(one);
  paint(two);
  const PixelRect& now = view->View().SlotAt(0).targetRect;
  const PixelPoint was = Pixel(-0.7f, 0.65f);  // inside the first place only
  ASSERT_LT(was.x, now.left);
  Gdiplus::Color c;
  canvas.GetPixel(now.left + 10, now.top + 10, &c);
  EXPECT_EQ(RGB(c.GetR(), c.GetG(), c.GetB()), RGB(255, 0, 0));  // the target at its new place
  canvas.GetPixel(was.x, was.y, &c);
  EXPECT_EQ(RGB(c.GetR(), c.GetG(), c.GetB()), RGB(128, 128, 128));  // its old place restored
}

}  // namespace
}  // namespace vk::testing
