// The course designer's side bar on real windows with the real engine (VKGraph.dll beside the
// tests): its preview over 1187 shows the layout being designed and draws a selected trap's
// flight; the launch point pane (315) opens at (0, 180) by the pages' message and edits the
// trap's name, clay and colour (the colour chooser answered through the seam); the changing
// values reach the pane; the arrangement button posts the main window's command. The preview's
// frames are read in its overlay (GL), the side bar is printed into memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <GL/gl.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/scenery_kinds.h"
#include "designer/selection.h"
#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "designer/win/course_designer_sidebar_view.h"
#include "designer/win/launch_point_properties_dialog.h"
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

std::uint16_t VKAPI SideBarNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_sideBarLoader({{"VKSound", reinterpret_cast<void*>(&SideBarNoFlightSound)}});

// The preview's view, keeping each frame after its overlay is drawn (0x00RRGGBB, rows top first).
class SideBarRecordingView : public CVKGraphView {
 public:
  SideBarRecordingView() : CVKGraphView(TheAppData, g_sideBarLoader) {}
  std::vector<unsigned> frame;
  int width = 0, height = 0, frames = 0;
  int DrawOverlay(void* dc, const std::int32_t* client, unsigned stage) override {
    const int result = GraphView::DrawOverlay(dc, client, stage);
    if (stage == 0 && client != nullptr) {
      ++frames;
      width = client[2] - client[0];
      height = client[3] - client[1];
      std::vector<unsigned char> raw(static_cast<size_t>(width) * height * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
      frame.assign(static_cast<size_t>(width) * height, 0);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned char* p = &raw[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
          frame[static_cast<size_t>(y) * width + x] = (p[0] << 16) | (p[1] << 8) | p[2];
        }
    }
    return result;
  }
};

class SideBarRecordingMaker : public CSideBarPreviewMaker {
 public:
  explicit SideBarRecordingMaker(GraphView* second) : CSideBarPreviewMaker(nullptr, second) {}
  SideBarRecordingView* made = nullptr;

 protected:
  std::unique_ptr<CVKGraphView> MakeView() override {
    auto view = std::make_unique<SideBarRecordingView>();
    made = view.get();
    return view;
  }
};

const wchar_t* const kSideBarLayout =
    L"Stand \"One\",0,-30,0,90: DrawStand 0,-30,0,90,0:\r\n"
    L"Trap 1,\"A\",0,-20,0,8,-20,0,0,30,30,30,0,25,0: DrawTrap 0,-20,0,360:\r\n";

struct DesignerSideBarWindow : ::testing::Test {
  vk::testing::UiRecorder ui;
  vk::testing::MemoryFileSystem files;
  designer::testing::TestView view;
  std::unique_ptr<CVKGraphFunc> held;
  std::unique_ptr<DesignerTrapEngines> engines;
  // The main window's second view, which flies the previewed traps.
  SideBarRecordingView second;
  SideBarRecordingMaker previews{&second};
  designer::SideBarPanes panes;
  std::unique_ptr<designer::CCourseDesignerSidebarView> side;
  std::unique_ptr<designer::World> world;
  HWND frame = nullptr;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);
    CInteractivePictureControl::RegisterControlClass();
    TheAppData.clays.clear();
    for (const wchar_t* name : {L"Standard", L"Mini"}) {
      TheAppData.clays.push_back(std::make_unique<ClayRecord>());
      TheAppData.clays.back()->name = name;
    }
    held = std::make_unique<CVKGraphFunc>(TheAppData, g_sideBarLoader);
    ASSERT_TRUE(held->Load());
    PhysicalRecord physical{};
    TheAppData.GetPhysicalRecord(&physical);
    ASSERT_EQ(held->SetPhysical(&physical), 0);
    engines = std::make_unique<DesignerTrapEngines>(TheAppData, g_sideBarLoader);
    designer::RegisterSceneryKinds();
    designer::RegisterTrapKind(*engines);
    // The main window: a plain top-level window that keeps the commands posted to it.
    frame = CreateWindowExW(0, L"STATIC", L"Designer", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 420, 720, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    RECT secondArea{0, 0, 160, 120};
    ASSERT_NE(second.Create(frame, &secondArea), nullptr);
    side = std::make_unique<designer::CCourseDesignerSidebarView>(previews, panes, nullptr, nullptr);
    ASSERT_NE(side->Create(frame, frame), nullptr);
    RECT client{};
    GetClientRect(frame, &client);
    SetWindowPos(side->m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    world = std::make_unique<designer::World>(designer::WorldServices{files, L"C:\\CDLayouts", view, *side}, L"Side",
                                              kSideBarLayout, designer::World::kOpenText);
    side->SetDesignView(nullptr, world.get());
  }
  void TearDown() override {
    side.reset();
    if (second.m_hWnd != nullptr) second.DestroyWindow();
    world.reset();
    if (frame != nullptr) DestroyWindow(frame);
    designer::Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    designer::World::SetLineHooks({});
  }
  SideBarRecordingView& Preview() { return *previews.made; }
  // A frame drawn now.
  std::vector<unsigned> Draw() {
    Preview().Render(0);
    return Preview().frame;
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
};

TEST_F(DesignerSideBarWindow, ThePreviewDrawsASelectedTrapsFlight) {
  ASSERT_NE(previews.made, nullptr);
  HWND previewWindow = Preview().m_hWnd;
  ASSERT_TRUE(IsWindow(previewWindow));
  EXPECT_EQ(GetParent(previewWindow), side->m_hWnd);
  EXPECT_TRUE(IsWindowVisible(previewWindow));
  EXPECT_NE(GetWindowLongW(previewWindow, GWL_STYLE) & WS_BORDER, 0);
  // Over the placeholder 1187.
  RECT area{}, placed{};
  GetWindowRect(GetDlgItem(side->m_hWnd, 1187), &area);
  GetWindowRect(previewWindow, &placed);
  EXPECT_LE(std::abs(placed.left - area.left), 1);
  EXPECT_LE(std::abs(placed.top - area.top), 1);

  side->RebuildPreview();
  Preview().SetAboveView();
  const std::vector<unsigned> before = Draw();
  ASSERT_FALSE(before.empty());

  designer::WorldObject* trap = world->GetTrap(1);
  ASSERT_NE(trap, nullptr);
  world->GetSelection().SelectOnly(trap, false);
  ASSERT_EQ(Preview().Objects().PreviewIds().size(), 1U);
  const std::vector<unsigned> after = Draw();
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
  // The flight's line over the ground: not blank, and drawn where the ground was.
  EXPECT_GT(changed, 20) << "pixels changed by the flight";
  std::set<unsigned> colours(after.begin(), after.end());
  EXPECT_GT(colours.size(), 3U);
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(vk::testing::WritePng("screenshots\\designer_side_bar_preview.png", Preview().width, Preview().height,
                                    after.data()));

  // Deselected: the flight's drawing goes with it.
  world->GetSelection().Clear(false, true, false);
  EXPECT_TRUE(Preview().Objects().PreviewIds().empty());
}

TEST_F(DesignerSideBarWindow, TheLaunchPointPaneEditsItsTrap) {
  auto* trap = dynamic_cast<designer::Trap*>(world->GetTrap(1));
  ASSERT_NE(trap, nullptr);
  world->GetSelection().SelectOnly(trap, true);
  // The pages' message opens the pane with the trap.
  EXPECT_EQ(SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 315, reinterpret_cast<LPARAM>(trap)), 315);
  HWND pane = side->GetPaneWindow();
  ASSERT_NE(pane, nullptr);
  Pump();  // the pane's first refresh is posted
  RECT r{};
  GetWindowRect(pane, &r);
  MapWindowPoints(nullptr, side->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 180);
  EXPECT_TRUE(IsWindowVisible(pane));
  EXPECT_EQ(vk::testing::GetText(pane, 1378), L"0.00");
  EXPECT_EQ(vk::testing::GetText(pane, 1379), L"-20.00");
  EXPECT_EQ(vk::testing::GetText(pane, 1585), L"0.00m");
  EXPECT_EQ(vk::testing::GetText(pane, 1433), L"A");
  EXPECT_EQ(SendDlgItemMessageW(pane, 1138, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendDlgItemMessageW(pane, 1138, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessageW(pane, 1139, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(pane, 1712)));

  // Name: typed with a colon and quotes.
  SetDlgItemTextW(pane, 1433, L"Left: \"high\"");
  EXPECT_EQ(trap->GetName(), CString(L"Left- ''high''"));
  // Clay: "Mini".
  SendDlgItemMessageW(pane, 1138, CB_SETCURSEL, 1, 0);
  SendMessageW(pane, WM_COMMAND, MAKEWPARAM(1138, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(pane, 1138)));
  ASSERT_TRUE(trap->ClayName().has_value());
  EXPECT_EQ(*trap->ClayName(), CString(L"Mini"));
  // Colour mode 1: orange, the swatch shown.
  SendDlgItemMessageW(pane, 1139, CB_SETCURSEL, 1, 0);
  SendMessageW(pane, WM_COMMAND, MAKEWPARAM(1139, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(pane, 1139)));
  ASSERT_TRUE(trap->ClayColour().has_value());
  EXPECT_EQ(*trap->ClayColour(), 0x0080FFU);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(pane, 1712)));
  // A click on the swatch opens the chooser: cancelled keeps orange, confirmed takes blue.
  HWND swatch = GetDlgItem(pane, 1712);
  SendMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(swatch, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(*trap->ClayColour(), 0x0080FFU);
  ui.AnswerColour(RGB(0, 0, 255));
  SendMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(swatch, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(*trap->ClayColour(), 0xFF0000U);
  const auto colours = ui.colours();
  ASSERT_EQ(colours.size(), 2U);
  EXPECT_NE(colours[0].flags & CC_FULLOPEN, 0U);
  EXPECT_TRUE(colours[0].customColours);
  EXPECT_EQ(colours[0].initial, 0U);
  EXPECT_NE(world->WriteLayout().Find(L"#Clay 1, Mini,ff0000"), -1) << world->WriteLayout().ToUtf8();
  EXPECT_NE(world->WriteLayout().Find(L"\"Left- ''high''\""), -1);

  // A value still changing reaches the pane through the side bar.
  SendMessageW(side->m_hWnd, designer::kMsgValueChanging, 1378, reinterpret_cast<LPARAM>(L"4.25"));
  EXPECT_EQ(vk::testing::GetText(pane, 1378), L"4.25");
  SendMessageW(side->m_hWnd, designer::kMsgValueFinal, 1378, 0);

  // The side bar with its pane, printed into memory.
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(side->m_hWnd, "screenshots\\designer_side_bar.png"));
  // A rabbit's clay box is disabled when the pane shows it again.
  trap->SetFlightMode(2);
  trap->SetSelectionState(2);
  SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 315, reinterpret_cast<LPARAM>(trap));
  Pump();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(side->GetPaneWindow(), 1138)));

  // The target list opens over the side bar's World; an id without a pane removes the pane; the
  // arrangement button posts the main window's command.
  EXPECT_EQ(SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 311, 0), 311);
  EXPECT_NE(side->GetPaneWindow(), nullptr);
  EXPECT_EQ(SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 316, 0), 0);
  EXPECT_EQ(side->GetPaneWindow(), nullptr);
  SendMessageW(side->m_hWnd, designer::kMsgOpenPanel, 315, reinterpret_cast<LPARAM>(trap));
  SendMessageW(side->m_hWnd, designer::kMsgSwitchArrangement, 256, 0);
  EXPECT_EQ(side->GetPaneWindow(), nullptr);
  EXPECT_TRUE(side->IsArrangementSwitched());
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 32957);
}

}  // namespace
