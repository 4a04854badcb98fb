// A trap on the designer's canvas with the real side bar (CCourseDesignerSidebarView) and the
// real engine (VKGraph.dll beside the tests): selected on its direction line it opens its side
// view and the side bar makes the launch configuration pane (317) at (0, 180); the sway dragged
// on the canvas moves the pane's slider through the side bar; a flight computed again refreshes
// the pane; the pane's target slider shows the target in the side bar's preview and its button
// launches the target through the main window's launches.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "designer/layout_target.h"
#include "designer/scenery_kinds.h"
#include "designer/selection.h"
#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "designer/win/course_designer_sidebar_view.h"
#include "designer/win/launch_config_dlg.h"
#include "designer/win/trajectory_side_view.h"
#include "designer/win/world_window.h"
#include "foundation/controls/designer_geometry.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/equipment.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/designer_trap_engines.h"
#include "simulator/vkgraph_func.h"
#include "simulator/win/side_bar_preview_view.h"

namespace {

using designer::LaunchConfigDlg;
using designer::Trap;

constexpr int kTrapBarViewWidth = 800;
constexpr int kTrapBarViewHeight = 600;

std::uint16_t VKAPI TrapBarNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_trapBarLoader({{"VKSound", reinterpret_cast<void*>(&TrapBarNoFlightSound)}});

LRESULT CALLBACK TrapBarOverlayProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(w, msg, wp, lp);
}

// The design view: a window with a back buffer and an overlay in memory, and an overlay window
// for the pop-ups.
class TrapBarView : public designer::testing::TestView, public designer::DesignSurface {
 public:
  TrapBarView() {
    WNDCLASSW overlayClass{};
    overlayClass.lpfnWndProc = TrapBarOverlayProc;
    overlayClass.hInstance = GetModuleHandleW(nullptr);
    overlayClass.lpszClassName = L"VkTestTrapBarOverlay";
    RegisterClassW(&overlayClass);
    view = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP, 0, 0, kTrapBarViewWidth, kTrapBarViewHeight,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HDC screen = GetDC(nullptr);
    back = CreateCompatibleDC(screen);
    backBitmap = CreateCompatibleBitmap(screen, kTrapBarViewWidth, kTrapBarViewHeight);
    SelectObject(back, backBitmap);
    overlayDc = CreateCompatibleDC(screen);
    overlayBitmap = CreateCompatibleBitmap(screen, kTrapBarViewWidth, kTrapBarViewHeight);
    SelectObject(overlayDc, overlayBitmap);
    ReleaseDC(nullptr, screen);
    vk::controls::EnsureGdiplusStarted();
    overlayGraphics = std::make_unique<Gdiplus::Graphics>(overlayDc);
    overlay = CreateWindowExW(0, L"VkTestTrapBarOverlay", L"", WS_CHILD | WS_VISIBLE, 0, 0, kTrapBarViewWidth,
                              kTrapBarViewHeight, view, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(view, SW_SHOWNOACTIVATE);
  }
  ~TrapBarView() override {
    overlayGraphics.reset();
    DestroyWindow(view);
    DeleteDC(back);
    DeleteObject(backBitmap);
    DeleteDC(overlayDc);
    DeleteObject(overlayBitmap);
  }
  TrapBarView(const TrapBarView&) = delete;
  TrapBarView& operator=(const TrapBarView&) = delete;
  HDC GetBackBuffer() override { return back; }                                       // the test's memory back buffer
  HWND GetOverlayWindow() override { return overlay; }                                // the test's overlay window
  HDC GetOverlayDc() override { return overlayDc; }                                   // the overlay's memory device
  Gdiplus::Graphics* GetOverlayGraphics() override { return overlayGraphics.get(); }  // drawing on that device

  HWND view = nullptr;
  HWND overlay = nullptr;
  HDC back = nullptr;
  HDC overlayDc = nullptr;
  HBITMAP backBitmap = nullptr;
  HBITMAP overlayBitmap = nullptr;
  std::unique_ptr<Gdiplus::Graphics> overlayGraphics;
};

// The preview's and the second view's engine without the flight sound.
class TrapBarGraphView : public CVKGraphView {
 public:
  TrapBarGraphView() : CVKGraphView(TheAppData, g_trapBarLoader) {}
};

class TrapBarPreviewMaker : public CSideBarPreviewMaker {
 public:
  explicit TrapBarPreviewMaker(GraphView* second) : CSideBarPreviewMaker(nullptr, second) {}
  CVKGraphView* made = nullptr;

 protected:
  std::unique_ptr<CVKGraphView> MakeView() override {
    auto view = std::make_unique<TrapBarGraphView>();
    made = view.get();
    return view;
  }
};

// The main window's launches for viewing.
struct TrapBarLaunches : designer::SideBarLaunches {
  int stops = 0;
  std::vector<TrapDefinition> firsts;
  void StopFlights() override { ++stops; }
  int LaunchTrapsForView(const TrapDefinition& first, const LaunchRecord&, const TrapDefinition*, const LaunchRecord*,
                         float) override {
    firsts.push_back(first);
    return 0;
  }
  int TrackLaunchedTarget(GameLaunchServices&, float) override {
    return 0;  // traps only here: no game target to track
  }
};

// A stand, a trap 2 m above it throwing north, and their target looking east.
const wchar_t* const kTrapBarLayout =
    L"Stand \"One\",0,-30,0,90: DrawStand 0,-30,0,90,0:\r\n"
    L"Trap 1,\"A\",0,-20,0,0,5,0,0,30,30,30,0,25,0: DrawTrap 0,-20,0,360:\r\n"
    L"#Target \"T\",1,1,0,0,0,90.00\r\n";

struct DesignerTrapSideBar : ::testing::Test {
  vk::testing::UiRecorder ui;
  vk::testing::MemoryFileSystem files;
  TrapBarView host;
  std::unique_ptr<CVKGraphFunc> held;
  std::unique_ptr<DesignerTrapEngines> engines;
  TrapBarGraphView second;
  TrapBarPreviewMaker previews{&second};
  designer::SideBarPanes panes;
  TrapBarLaunches launches;
  HWND frame = nullptr;
  std::unique_ptr<designer::CCourseDesignerSidebarView> side;
  std::unique_ptr<designer::World> world;
  std::unique_ptr<designer::WorldWindow> window;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    CInteractivePictureControl::RegisterControlClass();
    if (TheAppData.clays.empty()) {
      TheAppData.clays.push_back(std::make_unique<ClayRecord>());
      TheAppData.clays.back()->name = L"Standard";
    }
    // As the main window's views do: the library stays loaded with the physical environment set.
    held = std::make_unique<CVKGraphFunc>(TheAppData, g_trapBarLoader);
    ASSERT_TRUE(held->Load());
    PhysicalRecord physical{};
    TheAppData.GetPhysicalRecord(&physical);
    ASSERT_EQ(held->SetPhysical(&physical), 0);
    engines = std::make_unique<DesignerTrapEngines>(TheAppData, g_trapBarLoader);
    designer::RegisterSceneryKinds();
    designer::RegisterTrapKind(*engines);
    // The main window with its second view and the side bar in it, right of the design view.
    frame = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"Designer", WS_POPUP | WS_CLIPCHILDREN, 820, 0, 420, 720,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    RECT secondArea{0, 0, 160, 120};
    ASSERT_NE(second.Create(frame, &secondArea), nullptr);
    side = std::make_unique<designer::CCourseDesignerSidebarView>(previews, panes, &launches, nullptr);
    ASSERT_NE(side->Create(frame, frame), nullptr);
    SetWindowPos(side->m_hWnd, nullptr, 0, 0, 420, 720, SWP_NOZORDER | SWP_SHOWWINDOW);
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    // 100 x 75 m at 8 pixels a metre.
    world = std::make_unique<designer::World>(designer::WorldServices{files, L"C:\\CDLayouts", host, *side}, L"Traps",
                                              kTrapBarLayout, designer::World::kOpenText);
    world->SetViewRect({-50, 37.5F, 100, 75});
    window = std::make_unique<designer::WorldWindow>(*world, host);
    RECT r{0, 0, kTrapBarViewWidth, kTrapBarViewHeight};
    ASSERT_NE(window->CreateIn(host.view, r), nullptr);
    window->ApplyTransforms();
    side->SetDesignView(host.view, world.get());
    // The preview as the side bar shows it: the layout loaded and drawn once.
    side->RebuildPreview();
    ASSERT_NE(previews.made, nullptr);
    previews.made->Render(0);
  }
  void TearDown() override {
    if (side) side->SetDesignView(nullptr, nullptr);
    window.reset();
    world.reset();
    side.reset();
    if (second.m_hWnd != nullptr) second.DestroyWindow();
    if (frame != nullptr) DestroyWindow(frame);
    Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    designer::World::SetLineHooks({});
  }
  LPARAM PointAt(float x, float y) {
    host.cursor = world->WorldToClient(x, y);
    return MAKELPARAM(host.cursor.x, host.cursor.y);
  }
  void Press(designer::WorldObject& o, float x, float y) {
    HWND w = window->WindowOf(o);
    PointAt(x, y);
    POINT screen{host.cursor.x, host.cursor.y};
    ClientToScreen(window->m_hWnd, &screen);
    ASSERT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLIENT);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, PointAt(x, y));
  }
  void MoveTo(designer::WorldObject& o, float x, float y) {
    HWND target = GetCapture() != nullptr ? GetCapture() : window->WindowOf(o);
    SendMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, PointAt(x, y));
  }
  void Release(designer::WorldObject& o, float x, float y) {
    HWND target = GetCapture() != nullptr ? GetCapture() : window->WindowOf(o);
    SendMessageW(target, WM_LBUTTONUP, 0, PointAt(x, y));
  }
  void Click(designer::WorldObject& o, float x, float y) {
    Press(o, x, y);
    Release(o, x, y);
  }
  HWND SideView() const {
    for (HWND w = GetWindow(host.overlay, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
      if (GetDlgItem(w, designer::TrajectorySideView::kDrawing) != nullptr &&
          GetDlgItem(w, designer::TrajectorySideView::kSpeed) != nullptr)
        return w;
    return nullptr;
  }
  static int Position(HWND pane, int id) { return static_cast<int>(SendDlgItemMessageW(pane, id, TBM_GETPOS, 0, 0)); }
  static void Scroll(HWND dialog, int id, int position, int code) {
    HWND bar = GetDlgItem(dialog, id);
    if (code != TB_ENDTRACK) SendMessageW(bar, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar));
  }
};

TEST_F(DesignerTrapSideBar, TheLineOpensTheSideViewAndTheSideBarsLaunchPane) {
  auto* trap = dynamic_cast<Trap*>(world->GetTrap(1));
  ASSERT_NE(trap, nullptr);
  ASSERT_EQ(trap->Samples().size(), 26U);
  designer::LayoutTarget* target = world->GetTarget(1);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->GetTrap(1), trap);
  ASSERT_NE(target->GetStand(), nullptr);
  ASSERT_TRUE(designer::IsValidTargetComposition(*target));
  HWND sideView = SideView();
  ASSERT_NE(sideView, nullptr);
  EXPECT_FALSE(IsWindowVisible(sideView));

  // Selected on its direction line: the side view, and the side bar's pane 317 at (0, 180).
  Click(*trap, 0, -16);
  ASSERT_EQ(trap->GetSelectionState(), 2);
  EXPECT_TRUE(IsWindowVisible(sideView));
  EXPECT_FALSE(trap->Slider().IsShown());
  EXPECT_EQ(side->GetPaneId(), 317);
  HWND pane = side->GetPaneWindow();
  ASSERT_NE(pane, nullptr);
  EXPECT_NE(GetDlgItem(pane, LaunchConfigDlg::kSway), nullptr);
  EXPECT_NE(GetDlgItem(pane, LaunchConfigDlg::kRabbit), nullptr);
  EXPECT_TRUE(IsWindowVisible(pane));
  RECT placed{};
  GetWindowRect(pane, &placed);
  MapWindowPoints(nullptr, side->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 180);
  EXPECT_EQ(Position(pane, LaunchConfigDlg::kSway), 0);

  // The sway handles dragged on the canvas move the pane's slider as they go.
  trap->SetOscillation(40, false);
  trap->BuildDrawingPath();
  // The right-hand handle: 9 px right of the line's middle, turned by half the sway.
  const PlanPoint aim = trap->GetAimHandle();
  const float middle = (BearingAndDistance(0, -20, aim.x, aim.y).distance - 0.9F) / 2;
  const BearingDistance off = BearingAndDistance(0, -20, 9.0F / 8, -20 + middle);
  const PlanPoint handle = PointAtBearing(0, -20, off.bearing + 20, off.distance);
  Press(*trap, handle.x, handle.y);
  ASSERT_EQ(trap->GetHitZone(), Trap::kZoneSwayHigh);
  const PlanPoint wider = PointAtBearing(0, -20, 30, off.distance);
  MoveTo(*trap, wider.x, wider.y);
  EXPECT_NEAR(trap->GetOscillation(), 60, 1);
  EXPECT_EQ(Position(pane, LaunchConfigDlg::kSway), static_cast<int>(trap->GetOscillation()));
  Release(*trap, wider.x, wider.y);

  // A flight computed again tells the pane through the side bar: the bank slider follows.
  const int bankBefore = Position(pane, LaunchConfigDlg::kBank);
  trap->SetBankAngle(270);
  trap->RecomputeFlight();
  EXPECT_NE(Position(pane, LaunchConfigDlg::kBank), bankBefore);
  EXPECT_EQ(Position(pane, LaunchConfigDlg::kBank), designer::SliderFromBank(270));

  // The pane's target slider turns the target the trap belongs to, shown in the preview.
  world->GetSelection().SetCurrentTarget(target);
  SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 317, reinterpret_cast<LPARAM>(trap));
  pane = side->GetPaneWindow();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(pane, LaunchConfigDlg::kTarget)));
  ASSERT_NE(previews.made, nullptr);
  side->ClearPreview();
  Scroll(pane, LaunchConfigDlg::kTarget, 300, TB_THUMBTRACK);
  EXPECT_FLOAT_EQ(target->GetDirection(), 331);
  EXPECT_EQ(previews.made->Objects().PreviewIds().size(), 1U);
  // Its button launches the target for viewing.
  vk::testing::Click(pane, LaunchConfigDlg::kShowTarget);
  ASSERT_EQ(launches.firsts.size(), 1U);
  EXPECT_EQ(launches.stops, 1);
  EXPECT_FLOAT_EQ(launches.firsts[0].position[1], -20);

  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(side->m_hWnd, "screenshots\\designer_side_bar_launch_pane.png"));

  // Another pane replaces it.
  SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 315, reinterpret_cast<LPARAM>(trap));
  EXPECT_EQ(side->GetPaneId(), 315);
  EXPECT_FALSE(IsWindow(pane));
}

}  // namespace
