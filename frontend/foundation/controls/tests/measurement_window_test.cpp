// The measuring window over a stand-in plan: the mouse sequences, the end message, the drawing.
#include <gtest/gtest.h>

#include "foundation/app_data.h"
#include "foundation/controls/win/measurement_window.h"
#include "platform/testing/dialog_harness.h"

namespace t = vk::testing;

namespace {

// A plan of 90 x 60 m at 4 pixels to the metre, its origin 20 pixels in; it also stands in for
// the tool panel that ends the tool.
class TestPlan : public CWindowImpl<TestPlan, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE | WS_BORDER, 0>>,
                 public MeasurementHost {
 public:
  DECLARE_WND_CLASS_EX(L"VkTestMeasuringPlan", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)
  PlanPoint cursor;
  int ends = 0;

  PlanPoint GetCursorWorldPoint() override { return cursor; }
  float PixelsToWorld(int pixels) override { return static_cast<float>(pixels) / 4; }
  bool IsWithinLimits(float x, float y) override { return x >= 0 && x <= 90 && y >= 0 && y <= 60; }
  float GetZoom() override { return 4; }
  PlanPoint GetViewOffset() override { return {20, 20}; }
  HWND GetEndNotifyWindow() override { return m_hWnd; }

  BEGIN_MSG_MAP(TestPlan)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(kMeasurementEnd, OnEnd)
  END_MSG_MAP()

  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    // The layout limits, outlined in grey.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
    HGDIOBJ old = SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 20, 20, 20 + 90 * 4 + 1, 20 + 60 * 4 + 1);
    SelectObject(dc, old);
    DeleteObject(pen);
    EndPaint(m_hWnd, &ps);
    return 0;
  }
  LRESULT OnEnd(UINT, WPARAM, LPARAM, BOOL&) {
    ++ends;
    return 0;
  }
};

struct Fixture {
  TestPlan plan;
  MeasurementWindow* window = new MeasurementWindow;
  Fixture() {
    const RECT at{40, 40, 40 + 420, 40 + 300};
    plan.Create(nullptr, &at);
    RECT client{};
    plan.GetClientRect(&client);
    window->DeleteWithWindow();
    window->Create(plan, &client, nullptr, 0, 0, 0, static_cast<MeasurementHost*>(&plan));
    t::PumpMessages();
  }
  ~Fixture() {
    if (plan.IsWindow()) plan.DestroyWindow();  // the measuring window goes with it
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
  void Send(UINT message, float x, float y) {
    plan.cursor = {x, y};
    window->SendMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, 0);
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(plan);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(plan, dc);
    return c;
  }
  // Pixels darker than mid grey in a rectangle (text, lines).
  int DarkPixels(int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) n += GetGValue(Pixel(x, y)) < 128 ? 1 : 0;
    }
    return n;
  }
  // The darkest of three pixels across a one-pixel line.
  int DarkestAcross(int x, int y, bool vertical) {
    int darkest = 255;
    for (int d = -1; d <= 1; ++d) {
      const COLORREF c = vertical ? Pixel(x + d, y) : Pixel(x, y + d);
      darkest = std::min(darkest, static_cast<int>(GetGValue(c)));
    }
    return darkest;
  }
};

TEST(MeasurementWindow, DrawsTheDistanceThenTheAngleAndEndsOnTheNextClick) {
  TheAppData.ImperialMeasures = 0;
  Fixture f;
  ASSERT_TRUE(f.window->IsWindow());
  EXPECT_TRUE(f.window->GetExStyle() & WS_EX_TRANSPARENT);
  f.Send(WM_LBUTTONDOWN, 10, 10);  // A
  EXPECT_EQ(GetCapture(), f.window->m_hWnd);
  f.Send(WM_LBUTTONUP, 10, 10);  // a click: waiting for B
  EXPECT_EQ(f.window->Tool()->State(), kMeasureWaitingForClick);
  f.Send(WM_MOUSEMOVE, 10, 40);
  t::PumpMessages();
  EXPECT_TRUE(t::SaveScreenshot(f.plan, "measuring_distance.png"));
  // A at pixel (60, 60), the cursor at (60, 180): a black line between them.
  EXPECT_LT(f.DarkestAcross(60, 90, true), 100);
  EXPECT_GT(f.DarkestAcross(150, 90, true), 200);  // nothing away from it
  // The distance label beside the middle of the line, (60, 120): "30.00m" in a box.
  EXPECT_GT(f.DarkPixels(62, 105, 120, 135), 20);
  EXPECT_EQ(f.DarkPixels(62, 140, 120, 170), 0);
  ASSERT_TRUE(f.window->Tool()->Result());
  EXPECT_FLOAT_EQ(f.window->Tool()->Result()->distance, 30);

  f.Send(WM_LBUTTONDOWN, 10, 40);  // B
  f.Send(WM_LBUTTONUP, 10, 40);
  f.Send(WM_MOUSEMOVE, 40, 10);  // C: a quarter turn from B
  t::PumpMessages();
  EXPECT_TRUE(t::SaveScreenshot(f.plan, "measuring_angle.png"));
  EXPECT_NEAR(f.window->Tool()->Result()->angle, 90, 1e-3);
  // Inside the sector the orange shows through; outside it the plan stays white.
  const COLORREF inSector = f.Pixel(80, 80);
  EXPECT_LT(GetBValue(inSector), 200);
  EXPECT_GT(GetRValue(inSector), 200);
  const COLORREF outside = f.Pixel(50, 120);
  EXPECT_EQ(outside, RGB(255, 255, 255));
  // The angle label at the middle of the bisector, near (102, 102): "90.0°".
  EXPECT_GT(f.DarkPixels(104, 80, 150, 101), 20);
  // A to the direction of C at the length of AB: a line along y = 60.
  EXPECT_LT(f.DarkestAcross(150, 60, false), 100);

  f.Send(WM_LBUTTONDOWN, 40, 10);
  EXPECT_TRUE(f.window->IsFinished());
  EXPECT_NE(GetCapture(), f.window->m_hWnd);
  t::PumpMessages();
  EXPECT_EQ(f.plan.ends, 0);
  f.Send(WM_LBUTTONDOWN, 20, 20);  // finished: the designer is asked to end the tool
  t::PumpMessages();
  EXPECT_EQ(f.plan.ends, 1);
}

TEST(MeasurementWindow, AClickOutsideTheLimitsEndsTheTool) {
  Fixture f;
  f.Send(WM_LBUTTONDOWN, 10, 10);
  f.Send(WM_LBUTTONUP, 10, 10);
  f.Send(WM_MOUSEMOVE, 95, 10);
  f.Send(WM_LBUTTONDOWN, 95, 10);
  EXPECT_NE(GetCapture(), f.window->m_hWnd);
  t::PumpMessages();
  EXPECT_EQ(f.plan.ends, 1);
  EXPECT_FALSE(f.window->Tool()->B());
}

TEST(MeasurementWindow, MovesToTheRectangleItIsGivenAndNeedsAPlan) {
  Fixture f;
  RECT to{10, 15, 110, 95};
  f.window->SendMessage(kMeasurementSetRect, 0, reinterpret_cast<LPARAM>(&to));
  RECT r{};
  f.window->GetWindowRect(&r);
  MapWindowPoints(nullptr, f.plan, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_EQ(r.bottom - r.top, 80);
  // Without a plan in the creation parameters the window refuses to be made.
  auto* orphan = new MeasurementWindow;
  orphan->DeleteWithWindow();
  EXPECT_EQ(orphan->Create(f.plan, &to), nullptr);
}

}  // namespace
