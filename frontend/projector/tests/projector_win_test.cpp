// The projector view's window under Wine: a frame painted from its steps (background, aim point,
// shot squares, pie) and a clay stepped across it through the draw list.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/dialog_harness.h"
#include "platform/win/window_impl.h"
#include "projector/win/projector_view_window.h"
#include "projector_test_support.h"
#include "result_panel_fakes.h"
#include "win_test_support.h"

namespace vk::testing {
namespace {

// A bare top-level window to hold the view. Its message map is empty, so it handles no message
// itself and what is drawn comes from the child.
class ProjectorTestHost : public CWindowImpl<ProjectorTestHost> {
 public:
  DECLARE_WND_CLASS(L"VKProjectorTestHost")
  BEGIN_MSG_MAP(ProjectorTestHost)
  END_MSG_MAP()
};

std::string ProjectorScreenshot(const char* name) {
  const std::string folder = TempFolder() + "screenshots";
  // The result is ignored on purpose: the call fails when the folder is already there, and that is
  // fine.
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name;
}

// Whether a pixel of the window near (x, y) (within 2 pixels) has the colour.
bool ColourNear(HWND window, int x, int y, COLORREF colour) {
  HDC dc = GetDC(window);
  bool found = false;
  // Both loops test the flag, so the search ends at the first match. A point outside the window
  // reads as CLR_INVALID, which equals no RGB colour, so searching at an edge does no harm.
  for (int dy = -2; dy <= 2 && !found; ++dy)
    for (int dx = -2; dx <= 2 && !found; ++dx) found = GetPixel(dc, x + dx, y + dy) == colour;
  ReleaseDC(window, dc);
  return found;
}

// The window's pixels as they stand on the screen, without the repaint SaveScreenshot asks for
// (which would draw the full frame over the animation's steps).
bool SaveAsShown(HWND window, const std::string& path) {
  RECT r{};
  // Window coordinates are screen coordinates, which is what the screen's device context needs;
  // the copy includes the title bar and borders.
  GetWindowRect(window, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes the rows run from the top down, the order in which the bits are passed
  // on to WritePng.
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
    // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    // The bitmap must be out of the device context before it can be deleted. Its bits belong to
    // it, so the file is written before the deletion below.
    SelectObject(memory, old);
    if (ok) ok = WritePng(path, w, h, static_cast<const unsigned*>(bits));
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// Reads one exact pixel, for places with an even fill; thin lines are looked for with ColourNear,
// which allows for rounding.
COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// Gives each test a real window with the view as its child, fed by the fake frame and clays. The
// view is created as a window before the fakes are attached, and the fakes are declared ahead of
// it so that they outlive it.
class ProjectorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    started.app->ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    started.app->ShooterToWall = 2.25f;
    started.app->ShooterHeight = 1.7f;
    started.app->ClaySizeMultiplier = 1.5;
    started.app->ProjectClayColour = RGB(255, 128, 0);
    RECT frame{0, 0, 656, 519};
    // Grows the rectangle by the borders and title, so that the client area is 656 x 519. Its left
    // and top turn negative, which is why the window's size is taken as differences.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    RECT at{20, 20, 20 + frame.right - frame.left, 20 + frame.bottom - frame.top};
    ASSERT_NE(host.Create(nullptr, &at, L"Projector", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN), nullptr);
    view = std::make_unique<CProjectorViewWindow>(*started.app, ProgramFolder());
    RECT client{};
    host.GetClientRect(&client);
    ASSERT_NE(view->Create(host.m_hWnd, client, true), nullptr);
    view->View().Attach(&frame_, &clays);
    // SaveAsShown copies from the screen, so a window lying over this one would end up in its
    // picture.
    SetForegroundWindow(host.m_hWnd);
  }
  void TearDown() override {
    // The view goes first: destroying the host would also destroy the child window while its
    // object still lives.
    view.reset();
    if (host.IsWindow()) host.DestroyWindow();
  }
  void Paint() {
    // RDW_UPDATENOW has the paint done before the call returns. The pump after it has a condition
    // that is never true, so it runs its full time and lets remaining messages through.
    RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpUntil([] { return false; }, 50);
  }
  // Projects a room point 20 m out to a view pixel. The fake frame uses x and z as the plane
  // point, so the depth does not change the result.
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

// Puts many parts of the display in one frame, then samples only spots that the others leave free.
// The numbers are chosen together: moving a text or the aim point can cover the wall pixel at
// (600, 150).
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
  // The filter names the fake frame's current target, 1, the same number the shot was added with.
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
  // The square is an outline around the shot's point, so its colour is looked for 10 pixels to
  // either side and not in the middle.
  EXPECT_TRUE(ColourNear(view->m_hWnd, square.x - 10, square.y, RGB(0, 255, 80)));
  EXPECT_TRUE(ColourNear(view->m_hWnd, square.x + 10, square.y, RGB(0, 255, 80)));
}

// The height given is from the floor: 1.7 less the shooter's 1.7 is 0, straight ahead at eye
// level. The samples tell the parts apart: (20, 5) is about 20.6 pixels out and off the axes, so
// it can only be the circle; 15 above the centre is an arm of the cross; and (10, 10), inside the
// circle between the arms, must still be wall, so the circle is not filled.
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

// Each step must put the background back where the clay was before drawing it at its new place.
// That needs the cache from a full paint first, so without Paint there would be nothing to restore
// from. The steps draw straight to the window, and the pixels are read with no repaint between.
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
  // The old place has to be the exact grey of the wall again; a trace of the clay's orange would
  // mean a smear along its path.
  EXPECT_EQ(PixelAt(view->m_hWnd, p1.x, p1.y), RGB(128, 128, 128));
  const double shotAt[3] = {0.0, 20, 0.5};
  v.AddShot(1, 1, shotAt);
  v.SetShotFilter(frame_.target, true);
  v.DrawClayFrame(nullptr, 1, 0, 250, second, nullptr);  // the shot square comes with the step
  EXPECT_TRUE(ColourNear(view->m_hWnd, v.ShotAt(0).point.x - 10, v.ShotAt(0).point.y, RGB(0, 255, 80)));
  // Flushes the drawing and gives the screen time to show it, since the next picture is taken from
  // the screen itself.
  GdiFlush();
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(SaveAsShown(host.m_hWnd, ProjectorScreenshot("projector_view_animation.png")));
  // Off the screen to the left: the edge marker at the left edge.
  const float gone[3] = {-1.4f, 20, 0.8f};
  v.DrawClayFrame(nullptr, 1, 0, 300, gone, nullptr);
  EXPECT_EQ(PixelAt(view->m_hWnd, p2.x, p2.y), RGB(128, 128, 128));
  // The point is left of the view, but its projected height is still good and gives the row of the
  // marker. Two pixels in from the edge, anything but the wall's grey counts.
  EXPECT_NE(PixelAt(view->m_hWnd, 2, Pixel(-1.4f, 0.8f).y), RGB(128, 128, 128));
}

// Pure red and pure blue are used because a COLORREF holds red in its low byte while GDI+ holds
// blue there, and a swap would show at once. The round picture is 21 wide, so it has a true middle
// pixel at (10, 10), and column 0 of that row lies on the outline.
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

// The view's full frame painted into a memory bitmap (WM_PRINTCLIENT), as 0x00RRGGBB pixels.
struct PrintedView {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;
  // There is no range check, so the point must lie inside the bitmap. The mask drops the unused
  // top byte, which could otherwise upset a comparison.
  unsigned At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu; }
};

// Works without the screen, so a covered window or a half-done repaint does not matter. If the
// bitmap can't be made, the width stays 0 and the pixels empty; a caller must check that before it
// calls At.
PrintedView PrintView(HWND window, int width, int height) {
  PrintedView out;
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
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // SendMessageW returns only when the window has drawn itself, so after the flush the bits are
    // complete. They are copied out before the bitmap that owns them is deleted.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    GdiFlush();
    out.width = width;
    out.height = height;
    const auto* p = static_cast<const unsigned*>(bits);
    out.pixels.assign(p, p + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  return out;
}

// Takes red from the high byte, as the printed pixels have it, and not from the low byte as in a
// COLORREF. Each channel may differ by the tolerance itself.
bool ColourClose(unsigned rgb, int r, int g, int b, int tolerance) {
  return std::abs(static_cast<int>((rgb >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(static_cast<int>((rgb >> 8) & 0xFF) - g) <= tolerance &&
         std::abs(static_cast<int>(rgb & 0xFF) - b) <= tolerance;
}

// The layout of a trap range: one trap house for both traps, 20 m out.
class RangeLayout : public TrapHouseLayout {
 public:
  bool HasScoringRules() override { return false; }
  int TrapHouseOption() override { return 1; }
  bool SuppressTrapStands() override { return false; }
  int StationNumber() override { return 1; }
  bool LaunchesRabbits(int) override { return false; }
  // The two starts are 0.2 m apart at the same depth and height, and match the positions the tests
  // give the fake frame's traps.
  bool ClayStart(int trap, float position[3]) override {
    position[0] = trap == 1 ? -0.1f : 0.1f;
    position[1] = 20;
    position[2] = 0.3f;
    return true;
  }
  bool TowerPole(float*) override { return false; }
  bool HasGameTraps() override { return false; }
  bool GameTrap(int, CString&, double&) override { return false; }
};

// Draws the canvas, trap house, result panels and wind dial together and compares blended colours
// with a tolerance. The background and the targets are set up before the house's rectangle is
// read, because the sample points are derived from it.
TEST_F(ProjectorWindow, TheCanvasTrapHouseResultPanelsAndWindPaintIntoMemory) {
  CString folder = ProgramFolder();
  // The folder must end in a backslash, as file names are joined to it; an empty one stays empty,
  // and the test guards the index of its last character.
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L"\\";
  started.app->installFolder = folder;
  started.app->ProjectorTrapOption = -1;
  started.app->TrapSizeMultiplier = 0.25;  // the fake's 2.1 m house spans most of the wall
  started.app->WindSpeedMax = 10;
  frame_.traps = {{-0.1, 20, 0.3}, {0.1, 20, 0.3}};
  CProjectorView& v = view->View();
  RangeLayout layout;
  v.TrapHouses().SetLayout(&layout);
  ASSERT_EQ(v.LoadBackgroundImage(L"", 0, nullptr, PictureNameSource::kUserSettings), 1);
  v.ShowCurrentTargets(false);
  // One bit for each trap: 3 means that both are covered by the house.
  ASSERT_EQ(v.TrapHouses().Bits(), 3u);
  PixelRect house;
  ASSERT_TRUE(v.TrapHouses().GetTrapHouseRect(house, 0, nullptr, 0));
  FakeScores scores;
  // The rounds score 10 to 15, which add up to the total of 75, and their spreads run from 1 to 6.
  // So the last round reaches both maxima and its bar is the tallest.
  for (int i = 0; i < 6; ++i) scores.rounds.push_back(ProjectorRound{10 + i, 2, 1.0 + i});
  scores.total = 75;
  scores.maxScore = 15;
  scores.maxSpread = 6;
  v.SetScoreSource(&scores, L"Sporting 3");
  v.SetDisplayMode(CProjectorView::kResultPanels | 2);
  v.SetWind(true, 5, 90);

  const int w = v.Client().right;
  const int h = v.Client().bottom;
  const PrintedView frame = PrintView(view->m_hWnd, w, h);
  ASSERT_EQ(frame.width, w);
  EXPECT_TRUE(WritePng(ProjectorScreenshot("projector_view_panels.png"), w, h, frame.pixels.data()));
  // The canvas's sky at the top middle (pale blue, not the wall's grey).
  const unsigned sky = frame.At(w / 2, 4);
  EXPECT_TRUE(ColourClose(sky, 150, 185, 225, 20)) << std::hex << sky;
  // The trap house's concrete face below its roof, left of its opening.
  const unsigned face = frame.At(house.left + house.Width() / 4, house.top + house.Height() * 8 / 10);
  EXPECT_TRUE(ColourClose(face, 176, 172, 160, 16))
      << std::hex << face << " in " << house.left << "," << house.top << " " << house.Width() << "x" << house.Height();
  // The wind dial's face above its arrow, which points left for wind from 90 degrees.
  EXPECT_TRUE(ColourClose(frame.At(w - 40, 15), 0xE0, 0xE0, 0xF0, 8)) << std::hex << frame.At(w - 40, 15);
  EXPECT_TRUE(ColourClose(frame.At(w - 50, 30), 0x28, 0x6D, 0x6D, 30)) << std::hex << frame.At(w - 50, 30);
  // The side panel lays two thirds of white over the left quarter's grass.
  const unsigned panel = frame.At(w / 8, h * 3 / 4);
  const unsigned grass = frame.At(w / 2, h * 3 / 4);
  // 0x55 of 0xFF is one third of the colour, and 0xAA adds two thirds of white: a channel of 90
  // becomes 30 + 170 = 200.
  auto whitened = [](unsigned c, int shift) { return static_cast<int>(((c >> shift) & 0xFF) * 0x55 / 0xFF + 0xAA); };
  EXPECT_TRUE(ColourClose(panel, whitened(grass, 16), whitened(grass, 8), whitened(grass, 0), 6))
      << std::hex << panel << " over " << grass;
  // The score chart's last bar (round 6, the best): red over the canvas at the chart's foot.
  const int p = w / 4;
  // With a width of 656 the chart's panel is p = 164 wide and starts at 492. A bar's slot is 164 /
  // 20 = 8, so the sixth starts 40 further on, and p / 40 = 4 moves to its middle: 493 + 40 + 4 =
  // 537.
  const int bar = w - p + 1 + 5 * (p / 20) + p / 40;
  const unsigned red = frame.At(bar, h / 4 + 78);
  // The bar is mixed with the canvas under it, so it is only asked to be clearly redder than blue
  // and not to match a fixed colour.
  EXPECT_GT((red >> 16) & 0xFF, (red & 0xFF) + 40) << std::hex << red;
}

// A view made smaller (the projector window's frame coming inside its monitor) places the trap
// house again for its new size at once, not at the next target.
TEST_F(ProjectorWindow, AResizedViewPlacesItsTrapHouseForTheNewSize) {
  CString folder = ProgramFolder();
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L"\\";
  started.app->installFolder = folder;
  started.app->ProjectorTrapOption = -1;
  started.app->TrapSizeMultiplier = 0.25;
  frame_.traps = {{-0.1, 20, 0.3}, {0.1, 20, 0.3}};
  CProjectorView& v = view->View();
  RangeLayout layout;
  v.TrapHouses().SetLayout(&layout);
  v.ShowCurrentTargets(false);
  PixelRect before;
  ASSERT_TRUE(v.TrapHouses().GetTrapHouseRect(before, 0, nullptr, 0));
  RECT client{};
  host.GetClientRect(&client);
  // The size message is handled before this call returns, so the new rectangle is read without
  // pumping messages and without showing the targets again.
  view->SetWindowPos(nullptr, 0, 0, client.right / 2, client.bottom / 2, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(v.Client().right, client.right / 2);
  PixelRect after;
  ASSERT_TRUE(v.TrapHouses().GetTrapHouseRect(after, 0, nullptr, 0));
  EXPECT_NEAR(after.Width(), before.Width() / 2, 2);
  // The old middle is half the sum of left and right, and half the view puts it at half of that,
  // hence the division by 4. The 2 pixels allow for integer rounding.
  EXPECT_NEAR((after.left + after.right) / 2, (before.left + before.right) / 4, 2);
}

}  // namespace
}  // namespace vk::testing
