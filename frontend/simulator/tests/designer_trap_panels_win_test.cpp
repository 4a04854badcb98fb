// A trap's two panels on real windows with the real engine (VKGraph.dll beside the tests): the
// trap on the designer's canvas makes its side view, which opens when the trap is selected on its
// line and follows its sliders; the launch configuration pane changes bank, sway, vertical range
// and rabbit. Each panel is painted into memory (WM_PRINTCLIENT), looked for its orange flight and
// written as a picture; the side view's paint with a range (three flights) is timed.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "designer/win/launch_config_dlg.h"
#include "designer/win/trajectory_side_view.h"
#include "designer/win/world_window.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/equipment.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/designer_trap_engines.h"
#include "simulator/vkgraph_func.h"

namespace {

using designer::Trap;

constexpr int kPanelsWidth = 800;
constexpr int kPanelsHeight = 600;
constexpr unsigned kPanelsOrange = 0xFF6A00;

std::uint16_t VKAPI TrapPanelsNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_trapPanelsLoader({{"VKSound", reinterpret_cast<void*>(&TrapPanelsNoFlightSound)}});

LRESULT CALLBACK TrapPanelsOverlayProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(w, msg, wp, lp);
}

// The design view: a hidden window with a back buffer and an overlay in memory, an overlay window
// for the pop-ups, and a side bar that hands the flight notices to the launch pane as its window
// does.
class TrapPanelsView : public designer::testing::TestView, public designer::DesignSurface {
 public:
  TrapPanelsView() {
    WNDCLASSW overlayClass{};
    overlayClass.lpfnWndProc = TrapPanelsOverlayProc;
    overlayClass.hInstance = GetModuleHandleW(nullptr);
    overlayClass.lpszClassName = L"VkTestTrapPanelsOverlay";
    RegisterClassW(&overlayClass);
    view = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP, 0, 0, kPanelsWidth, kPanelsHeight, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    HDC screen = GetDC(nullptr);
    back = CreateCompatibleDC(screen);
    backBitmap = CreateCompatibleBitmap(screen, kPanelsWidth, kPanelsHeight);
    SelectObject(back, backBitmap);
    overlayDc = CreateCompatibleDC(screen);
    overlayBitmap = CreateCompatibleBitmap(screen, kPanelsWidth, kPanelsHeight);
    SelectObject(overlayDc, overlayBitmap);
    ReleaseDC(nullptr, screen);
    vk::controls::EnsureGdiplusStarted();
    overlayGraphics = std::make_unique<Gdiplus::Graphics>(overlayDc);
    overlay = CreateWindowExW(0, L"VkTestTrapPanelsOverlay", L"", WS_CHILD | WS_VISIBLE, 0, 0, kPanelsWidth,
                              kPanelsHeight, view, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Shown (never read from the screen): the panels print only what is visible.
    ShowWindow(view, SW_SHOWNOACTIVATE);
  }
  ~TrapPanelsView() override {
    overlayGraphics.reset();
    DestroyWindow(view);
    DeleteDC(back);
    DeleteObject(backBitmap);
    DeleteDC(overlayDc);
    DeleteObject(overlayBitmap);
  }
  HDC GetBackBuffer() override { return back; }
  HWND GetOverlayWindow() override { return overlay; }
  HDC GetOverlayDc() override { return overlayDc; }
  Gdiplus::Graphics* GetOverlayGraphics() override { return overlayGraphics.get(); }

  HWND view = nullptr;
  HWND overlay = nullptr;
  HDC back = nullptr;
  HDC overlayDc = nullptr;
  HBITMAP backBitmap = nullptr;
  HBITMAP overlayBitmap = nullptr;
  std::unique_ptr<Gdiplus::Graphics> overlayGraphics;
};

class TrapPanelsSideBar : public designer::testing::TestSideBar {
 public:
  HWND paneWindow = nullptr;
  int paneNotices = 0;
  std::vector<float> previewedDirections;
  int launches = 0;
  int PreviewTarget(designer::LayoutTarget& target) override {
    previewedDirections.push_back(target.GetDirection());
    return 0;
  }
  int LaunchTarget(designer::LayoutTarget&) override {
    ++launches;
    return 0;
  }
  void TrapFlightChanged(designer::WorldObject& trap) override {
    TestSideBar::TrapFlightChanged(trap);
    if (paneWindow == nullptr) return;
    ++paneNotices;
    SendMessageW(paneWindow, designer::LaunchConfigDlg::kMsgFlightChanged, 0, reinterpret_cast<LPARAM>(&trap));
  }
};

struct DesignerTrapPanels : ::testing::Test {
  vk::testing::UiRecorder ui;
  vk::testing::MemoryFileSystem files;
  TrapPanelsView host;
  TrapPanelsSideBar sideBar;
  std::unique_ptr<DesignerTrapEngines> engines;
  std::unique_ptr<CVKGraphFunc> held;
  std::unique_ptr<designer::World> world;
  std::unique_ptr<designer::WorldWindow> window;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES};
    InitCommonControlsEx(&common);
    if (TheAppData.clays.empty()) {
      TheAppData.clays.push_back(std::make_unique<ClayRecord>());
      TheAppData.clays.back()->name = L"Standard";
    }
    // As the main window's views do: the library stays loaded with the physical environment set.
    held = std::make_unique<CVKGraphFunc>(TheAppData, g_trapPanelsLoader);
    ASSERT_TRUE(held->Load());
    PhysicalRecord physical{};
    TheAppData.GetPhysicalRecord(&physical);
    ASSERT_EQ(held->SetPhysical(&physical), 0);
    engines = std::make_unique<DesignerTrapEngines>(TheAppData, g_trapPanelsLoader);
    designer::RegisterTrapKind(*engines);
    // 100 x 75 m at 8 pixels a metre, the trap at (0, -20).
    world = std::make_unique<designer::World>(designer::WorldServices{files, L"C:\\CDLayouts", host, sideBar}, L"Traps",
                                              L"", designer::World::kOpenEmpty);
    world->SetViewRect({-50, 37.5F, 100, 75});
    window = std::make_unique<designer::WorldWindow>(*world, host);
    RECT r{0, 0, kPanelsWidth, kPanelsHeight};
    ASSERT_NE(window->CreateIn(host.view, r), nullptr);
    window->ApplyTransforms();
  }
  void TearDown() override {
    window.reset();
    world.reset();
    Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    designer::World::SetLineHooks({});
  }
  LPARAM PointAt(float x, float y) {
    host.cursor = world->WorldToClient(x, y);
    return MAKELPARAM(host.cursor.x, host.cursor.y);
  }
  // A click on the object's window at a world point, as the system delivers it.
  void Click(designer::WorldObject& o, float x, float y) {
    HWND w = window->WindowOf(o);
    PointAt(x, y);
    POINT screen{host.cursor.x, host.cursor.y};
    ClientToScreen(window->m_hWnd, &screen);
    ASSERT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLIENT);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, PointAt(x, y));
    HWND target = GetCapture() != nullptr ? GetCapture() : w;
    SendMessageW(target, WM_LBUTTONUP, 0, PointAt(x, y));
  }
  // The trap's side view: the overlay's child with the drawing control.
  HWND SideView() const {
    for (HWND w = GetWindow(host.overlay, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
      if (GetDlgItem(w, designer::TrajectorySideView::kDrawing) != nullptr &&
          GetDlgItem(w, designer::TrajectorySideView::kSpeed) != nullptr)
        return w;
    return nullptr;
  }
  static void Scroll(HWND dialog, int id, int position, int code) {
    HWND bar = GetDlgItem(dialog, id);
    if (code != TB_ENDTRACK) SendMessageW(bar, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar));
  }
  // The orange pixels of a control, printed with its dialog into memory.
  static int OrangeIn(HWND dialog, int id, const std::string& picture) {
    std::vector<unsigned> pixels;
    int width = 0;
    if (!vk::testing::SavePrintedScreenshot(dialog, picture, &pixels, &width) || width == 0) return -1;
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    int n = 0;
    const int height = static_cast<int>(pixels.size()) / width;
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height, static_cast<int>(r.bottom)); ++y)
      for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width, static_cast<int>(r.right)); ++x)
        n += (pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFU) == kPanelsOrange ? 1 : 0;
    return n;
  }
};

TEST_F(DesignerTrapPanels, TheSideViewOpensOnTheLineAndFollowsItsSliders) {
  auto* trap = static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(), true));
  ASSERT_EQ(trap->Samples().size(), 26U);
  trap->MoveTo(0, -20, 0);
  HWND side = SideView();
  ASSERT_NE(side, nullptr);
  EXPECT_FALSE(IsWindowVisible(side));
  EXPECT_EQ(vk::testing::GetText(side, 1615), L"Angle");

  // Selected on its direction line: the side view beside the point, the launch pane in the side
  // bar, no height slider.
  Click(*trap, 0, -15);
  ASSERT_EQ(trap->GetSelectionState(), 2);
  EXPECT_TRUE(IsWindowVisible(side));
  EXPECT_EQ(sideBar.pane, 317);
  EXPECT_FALSE(trap->Slider().IsShown());
  RECT placed{};
  GetWindowRect(side, &placed);
  MapWindowPoints(nullptr, host.overlay, reinterpret_cast<POINT*>(&placed), 2);
  const designer::ClientPoint anchor = world->WorldToClient(trap->GetSideViewAnchor().x, trap->GetSideViewAnchor().y);
  EXPECT_EQ(placed.left, anchor.x);
  EXPECT_EQ(placed.top, anchor.y);

  // The speed slider: the apex trap turns speed-and-angle and flies at 25 m/s.
  const int steps = world->GetUndoIndex();
  Scroll(side, designer::TrajectorySideView::kSpeed, 25, TB_THUMBTRACK);
  ASSERT_TRUE(host.boxes.empty()) << std::string(host.boxes[0].text.begin(), host.boxes[0].text.end());
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_FLOAT_EQ(trap->GetLaunchSpeed(), 25);
  const float slow = trap->SignedSampleDistance(trap->FarthestSample());
  Scroll(side, designer::TrajectorySideView::kAngle, 35, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(trap->GetLaunchAngle(), 35);
  EXPECT_GT(trap->SignedSampleDistance(trap->FarthestSample()), 0.0F);
  EXPECT_NE(trap->SignedSampleDistance(trap->FarthestSample()), slow);
  Scroll(side, designer::TrajectorySideView::kAngle, 35, TB_ENDTRACK);
  EXPECT_EQ(world->GetUndoIndex(), steps + 1);
  EXPECT_TRUE(host.boxes.empty());

  // The flight, dashed orange in the drawing.
  CreateDirectoryA("screenshots", nullptr);
  const int orange = OrangeIn(side, designer::TrajectorySideView::kDrawing, "screenshots\\trap_side_view.png");
  EXPECT_GT(orange, 20);

  // A range of angles: the lowest-angle slider shows, stops at the highest.
  vk::testing::Click(side, designer::TrajectorySideView::kRange);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(side, designer::TrajectorySideView::kLowest)));
  EXPECT_EQ(vk::testing::GetText(side, 1615), L"Max-Angle");
  Scroll(side, designer::TrajectorySideView::kLowest, 50, TB_THUMBTRACK);
  EXPECT_EQ(SendDlgItemMessageW(side, designer::TrajectorySideView::kLowest, TBM_GETPOS, 0, 0), 35);
  Scroll(side, designer::TrajectorySideView::kLowest, 20, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(trap->GetLowestAngle(), 20);
  EXPECT_FLOAT_EQ(trap->GetHighestAngle(), 35);
  EXPECT_TRUE(trap->HasAngleRange());
  EXPECT_GT(OrangeIn(side, designer::TrajectorySideView::kDrawing, "screenshots\\trap_side_view_range.png"), 20);

  // The paint with a range: the two more flights and the drawing, timed.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 200);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HWND drawing = GetDlgItem(side, designer::TrajectorySideView::kDrawing);
  std::vector<double> ms;
  for (int i = 0; i < 100; ++i) {
    const auto start = std::chrono::steady_clock::now();
    SendMessageW(drawing, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  std::sort(ms.begin(), ms.end());
  std::printf("side view paint with a range: median %.2f ms, 99th percentile %.2f ms (100 runs)\n", ms[50], ms[98]);
  ms.clear();
  for (int i = 0; i < 100; ++i) {
    const auto start = std::chrono::steady_clock::now();
    trap->ComputeFlightPath(1);
    trap->ComputeFlightPath(3);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("of which the two more flights: median %.2f ms, 99th percentile %.2f ms (100 runs)\n", ms[50], ms[98]);

  // Unchecking collapses the range; selecting nothing hides the panel.
  vk::testing::Click(side, designer::TrajectorySideView::kRange);
  EXPECT_FALSE(trap->HasAngleRange());
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(side, designer::TrajectorySideView::kLowest)));
  world->GetSelection().SelectOnly(nullptr, false);
  trap->SetSelectionState(0);
  EXPECT_FALSE(IsWindowVisible(side));
}

TEST_F(DesignerTrapPanels, TheLaunchPaneChangesBankSwayRangeAndRabbit) {
  auto* trap = static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(), true));
  ASSERT_EQ(trap->Samples().size(), 26U);
  trap->MoveTo(0, -20, 0);
  Click(*trap, 0, -15);
  HWND side = SideView();
  ASSERT_NE(side, nullptr);
  ASSERT_TRUE(IsWindowVisible(side));

  HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 820, 0, 300, 400, nullptr,
                             nullptr, nullptr, nullptr);
  designer::LaunchConfigDlg pane(*trap, *world);
  HWND p = pane.CreateIn(bar);
  ASSERT_NE(p, nullptr);
  ShowWindow(p, SW_SHOWNA);  // as the side bar shows its page
  EXPECT_EQ(vk::testing::GetText(p, 1673), L"Launch configuration");
  // No layout target: the target slider stays hidden and the bank slider moves up.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(p, designer::LaunchConfigDlg::kTarget)));
  RECT bank{};
  RECT sway{};
  GetWindowRect(GetDlgItem(p, designer::LaunchConfigDlg::kBank), &bank);
  GetWindowRect(GetDlgItem(p, designer::LaunchConfigDlg::kSway), &sway);
  EXPECT_LT(bank.top, sway.top - 64 - 20);

  // Bank at 270: 90 degrees, and the engine flies it.
  Scroll(p, designer::LaunchConfigDlg::kBank, 270, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(trap->GetBankAngle(), 90);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_GT(OrangeIn(p, designer::LaunchConfigDlg::kBankImage, "screenshots\\trap_launch_pane.png"), 5);

  // The sway hides the side view until its drag ends (one undo step).
  const int steps = world->GetUndoIndex();
  Scroll(p, designer::LaunchConfigDlg::kSway, 40, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(trap->GetOscillation(), 40);
  EXPECT_FALSE(IsWindowVisible(side));
  Scroll(p, designer::LaunchConfigDlg::kSway, 40, TB_ENDTRACK);
  EXPECT_TRUE(IsWindowVisible(side));
  EXPECT_EQ(world->GetUndoIndex(), steps + 1);
  // The trap's sway handles dragged elsewhere move the slider (WM_USER+10).
  SendMessageW(p, designer::LaunchConfigDlg::kMsgChangingValue, designer::LaunchConfigDlg::kSway, 70);
  EXPECT_EQ(SendDlgItemMessageW(p, designer::LaunchConfigDlg::kSway, TBM_GETPOS, 0, 0), 70);

  // The vertical range: angles about the launch angle; the one notice of that flight is skipped,
  // the next refreshes the pane.
  sideBar.paneNotices = 0;
  sideBar.paneWindow = p;
  const float a = trap->GetLaunchAngle();
  Scroll(p, designer::LaunchConfigDlg::kRange, 10, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(trap->GetLowestAngle(), a - 5);
  EXPECT_FLOAT_EQ(trap->GetHighestAngle(), a + 5);
  EXPECT_EQ(sideBar.paneNotices, 1);
  trap->SetOscillation(10, false);
  ASSERT_EQ(trap->RecomputeFlight(), 1);
  EXPECT_EQ(SendDlgItemMessageW(p, designer::LaunchConfigDlg::kSway, TBM_GETPOS, 0, 0), 10);

  // Rabbit: only the check box stays enabled; unchecked, a speed-and-angle flight again.
  vk::testing::Click(p, designer::LaunchConfigDlg::kRabbit);
  ASSERT_TRUE(host.boxes.empty()) << std::string(host.boxes[0].text.begin(), host.boxes[0].text.end());
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeRabbit);
  EXPECT_FALSE(vk::testing::IsEnabled(p, designer::LaunchConfigDlg::kBank));
  EXPECT_FALSE(vk::testing::IsEnabled(p, designer::LaunchConfigDlg::kRange));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(side, designer::TrajectorySideView::kSpeed)));
  vk::testing::Click(p, designer::LaunchConfigDlg::kRabbit);
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_TRUE(vk::testing::IsEnabled(p, designer::LaunchConfigDlg::kBank));
  EXPECT_EQ(trap->Samples().size(), 26U);
  sideBar.paneWindow = nullptr;
  pane.DestroyWindow();
  DestroyWindow(bar);
}

// A trap of the current layout target: the pane turns the target's direction and shows it.
TEST_F(DesignerTrapPanels, TheLaunchPaneTurnsTheTargetOfItsTrap) {
  auto* trap = static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(), true));
  auto target = std::make_unique<designer::LayoutTarget>(world.get());
  target->SetTrap(1, trap);
  target->SetDirection(90);
  designer::LayoutTarget* held = world->AddTarget(std::move(target), true);
  ASSERT_NE(held, nullptr);
  world->GetSelection().SetCurrentTarget(held);

  HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 820, 0, 300, 400, nullptr,
                             nullptr, nullptr, nullptr);
  designer::LaunchConfigDlg pane(*trap, *world);
  HWND p = pane.CreateIn(bar);
  ASSERT_NE(p, nullptr);
  ShowWindow(p, SW_SHOWNA);
  for (int id : {designer::LaunchConfigDlg::kTargetLabel, designer::LaunchConfigDlg::kTarget,
                 designer::LaunchConfigDlg::kShowTarget})
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(p, id))) << id;
  EXPECT_EQ(SendDlgItemMessageW(p, designer::LaunchConfigDlg::kTarget, TBM_GETPOS, 0, 0), 180);
  // The bank slider keeps its place below the target slider.
  RECT targetRect{};
  RECT bankRect{};
  GetWindowRect(GetDlgItem(p, designer::LaunchConfigDlg::kTarget), &targetRect);
  GetWindowRect(GetDlgItem(p, designer::LaunchConfigDlg::kBank), &bankRect);
  EXPECT_GT(bankRect.top, targetRect.bottom);

  const int invalidations = host.invalidations;
  Scroll(p, designer::LaunchConfigDlg::kTarget, 300, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(held->GetDirection(), 331);
  ASSERT_EQ(sideBar.previewedDirections.size(), 1U);
  EXPECT_FLOAT_EQ(sideBar.previewedDirections[0], 331);
  EXPECT_GT(host.invalidations, invalidations);
  vk::testing::Click(p, designer::LaunchConfigDlg::kShowTarget);
  EXPECT_EQ(sideBar.launches, 1);
  pane.DestroyWindow();
  DestroyWindow(bar);
}

}  // namespace
