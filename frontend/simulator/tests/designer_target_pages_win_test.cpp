// The designer's target pages on real windows, in a side bar of the test's own over a World
// whose traps fly in the real engine (VKGraph.dll beside the tests): a new target picked on the
// catching window, named, given the following launch mode and an order and finished with the
// engine's own answer; an edit taken back through the picker; the target order edited in the
// list; the written layout read back. The three pages are printed as pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "designer/game.h"
#include "designer/scenery_kinds.h"
#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "designer/win/course_designer_sidebar_view.h"
#include "designer/win/target_pages.h"
#include "foundation/equipment.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "modes/game_context.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/designer_trap_engines.h"
#include "simulator/vkgraph_func.h"

namespace {

using designer::LayoutTarget;
using designer::TargetCreationFinalDialog;
using designer::TargetListDialog;
using designer::TargetPickerDialog;
using designer::Trap;
using designer::World;
using vk::testing::Click;
using vk::testing::GetText;
using vk::testing::PumpMessages;

std::uint16_t VKAPI TargetPagesNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_targetPagesLoader({{"VKSound", reinterpret_cast<void*>(&TargetPagesNoFlightSound)}});

std::wstring TargetPagesExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Two stands (objects 1, 2), two traps thrown north (3, 4), and the target "A" of stand 1 and trap 1.
const wchar_t kTargetPagesLayout[] =
    L"Stand \"West\",0.00,0.00,0.00,0.00: DrawStand 0.00,0.00,0.00,0.00,0: \r\n"
    L"Stand \"East\",10.00,0.00,0.00,0.00: DrawStand 10.00,0.00,0.00,0.00,0: \r\n"
    L"Trap 1,\"N\",0,10,0,0,40,0,0,12,12,12,0,20,0: DrawTrap 0,10,0,360:\r\n"
    L"Trap 2,\"M\",8,10,0,8,40,0,0,12,12,12,0,20,0: DrawTrap 8,10,0,360:\r\n"
    L"#Target \"A\",1,1,0\r\n";

// A layout of game points (a layout holds traps or game points): the two stands, a game point
// whose bird flies across ahead of them (3, launcher 1), a rabbit without flight (4, launcher
// 2), a bird whose flight the engine cannot fly (it would have to slow below standstill: 5,
// launcher 3), and the target "A" of stand 1 and the first bird.
const wchar_t kTargetPagesGameLayout[] =
    L"Stand \"West\",0.00,0.00,0.00,0.00: DrawStand 0.00,0.00,0.00,0.00,0: \r\n"
    L"Stand \"East\",10.00,0.00,0.00,0.00: DrawStand 10.00,0.00,0.00,0.00,0: \r\n"
    L"#Game 0,1,\"Trap 1\", ,0.06,\"pheasantlr\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
    L"#Flight \"Trap 1\",{pos -6, 25, 3:vel 0.3},{pos 0, 27, 4:abstime 2},{pos 14, 30, 5:abstime 4}\r\n"
    L"Trap 1,\"\",-6.00,25.00,3.00: DrawTrap -6.00,25.00,3.00,90.00:\r\n"
    L"#Game 0,2, ,1.00,0.05,\"rabbit\",1,0.35,0.17,0.18, , , , , , , , , ,\r\n"
    L"Trap 2,\"\",4.00,18.00,0.01: DrawTrap 4.00,18.00,0.00,90.00:\r\n"
    L"#Game 0,3,\"Trap 3\", ,0.06,\"pheasantrl\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
    L"#Flight \"Trap 3\",{pos -6, 35, 3:vel 0.3},{pos 6, 38, 5:abstime 2},{pos 16, 40, 6:abstime 4}\r\n"
    L"Trap 3,\"\",-6.00,35.00,3.00: DrawTrap -6.00,35.00,3.00,90.00:\r\n"
    L"#Target \"A\",1,1,0\r\n";

// The game points' flights need the target modes' context; their pictures are not drawn here.
class TargetPagesFlightWarnings : public GameFlightReporter {
 public:
  std::vector<CString> warnings;
  void Warn(const CString& text) override { warnings.push_back(text); }
};
class TargetPagesNoPictures : public GamePictures {
 public:
  std::unique_ptr<GamePicture> Load(const CString&) override {
    return nullptr;  // no picture file is read in these tests
  }
};

// The side bar: a window that opens the page each WM_USER+12 names, as the designer's does.
class PagesSideBar : public designer::testing::TestSideBar {
 public:
  HWND window = nullptr;
  HWND designView = nullptr;
  World* world = nullptr;
  std::unique_ptr<TargetListDialog> list;
  std::unique_ptr<TargetPickerDialog> picker;
  std::unique_ptr<TargetCreationFinalDialog> final;
  std::vector<int> opened;

  void* SideBarWindow() override { return window; }
  void TargetsDeleted() override {
    ++targetsDeleted;
    if (list != nullptr && list->m_hWnd != nullptr) list->SendMessage(designer::kMsgTargetsDeleted);
  }
  HWND Page() const {
    if (list != nullptr) return list->m_hWnd;
    if (picker != nullptr) return picker->m_hWnd;
    return final != nullptr ? final->m_hWnd : nullptr;
  }
  void Open(int type) {
    if (HWND page = Page()) ::DestroyWindow(page);
    list.reset();
    picker.reset();
    final.reset();
    HWND page = nullptr;
    if (type == designer::kPanelTargetList) {
      list = std::make_unique<TargetListDialog>();
      page = list->Create(window, *world);
    } else if (type == designer::kPanelTargetPicker) {
      picker = std::make_unique<TargetPickerDialog>();
      page = picker->Create(window, *world, designView);
    } else if (type == designer::kPanelTargetFinal) {
      final = std::make_unique<TargetCreationFinalDialog>();
      page = final->Create(window, *world);
      editing = final->GetTarget();
    }
    pane = type;
    opened.push_back(type);
    if (page == nullptr) return;
    RECT client{};
    ::GetClientRect(window, &client);
    ::SendMessageW(page, designer::kMsgLayoutArea, 0, MAKELPARAM(client.right, client.bottom));
    ::ShowWindow(page, SW_SHOWNA);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* bar = reinterpret_cast<PagesSideBar*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == designer::kMsgOpenPanel && bar != nullptr) {
      bar->Open(static_cast<int>(wParam));
      return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
};

struct TargetPagesWin : ::testing::Test {
  vk::testing::UiRecorder ui;
  TargetPagesFlightWarnings warnings;
  TargetPagesNoPictures pictures;
  std::unique_ptr<GameModeContext> games;
  vk::testing::MemoryFileSystem files;
  designer::testing::TestView view;
  designer::testing::TestWindows windows;
  PagesSideBar bar;
  std::unique_ptr<DesignerTrapEngines> engines;
  std::unique_ptr<CVKGraphFunc> held;
  std::unique_ptr<World> world;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(TargetPagesExeFolder().c_str(), L"eng"));
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    if (TheAppData.clays.empty()) {
      TheAppData.clays.push_back(std::make_unique<ClayRecord>());
      TheAppData.clays.back()->name = L"Standard";
    }
    held = std::make_unique<CVKGraphFunc>(TheAppData, g_targetPagesLoader);
    ASSERT_TRUE(held->Load());
    PhysicalRecord physical{};
    TheAppData.GetPhysicalRecord(&physical);
    ASSERT_EQ(held->SetPhysical(&physical), 0);
    // The unit's defaults, the room and the shooter, as the main window's views set them without
    // a unit: the position request of the finish check needs the whole environment.
    ASSERT_EQ(held->SetSimulator(nullptr, nullptr), 0);
    RoomRecord room{};
    TheAppData.GetRoomRecord(&room);
    ASSERT_EQ(held->SetRoom(&room), 0);
    ShooterRecord shooter{};
    BarrelEntry barrels[4]{};
    TheAppData.GetShooterRecord(&shooter, barrels, 4);
    ASSERT_EQ(held->SetShooter(&shooter, barrels), 0);
    engines = std::make_unique<DesignerTrapEngines>(TheAppData, g_targetPagesLoader);
    designer::RegisterTrapKind(*engines);
    designer::RegisterSceneryKinds();
    games = std::make_unique<GameModeContext>(TheAppData, warnings, pictures);
    designer::RegisterGameKind(*games);
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&common);

    WNDCLASSW cls{};
    cls.lpfnWndProc = &PagesSideBar::Proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    cls.lpszClassName = L"VkTestTargetSideBar";
    RegisterClassW(&cls);
    bar.window = CreateWindowExW(WS_EX_NOACTIVATE, L"VkTestTargetSideBar", L"", WS_POPUP | WS_VISIBLE, 820, 0, 280, 700,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(bar.window, nullptr);
    SetWindowLongPtrW(bar.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&bar));
    bar.designView = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                     nullptr, nullptr, nullptr);

    world = std::make_unique<World>(designer::WorldServices{files, L"C:\\CDLayouts", view, bar}, L"Test",
                                    kTargetPagesLayout, World::kOpenText);
    // The objects' windows built as the canvas builds them: the traps' hit figures with them.
    windows.deliver = true;
    world->AttachWindows(&windows);
    world->OnLayoutArea({0, 0, 800, 600});
    bar.world = world.get();
    ASSERT_EQ(world->GetObjectCount(), 4);
    ASSERT_EQ(world->GetTargetCount(), 1);
  }
  void TearDown() override {
    if (HWND page = bar.Page()) DestroyWindow(page);
    bar.list.reset();
    bar.picker.reset();
    bar.final.reset();
    world.reset();
    DestroyWindow(bar.designView);
    DestroyWindow(bar.window);
    Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    for (const wchar_t* kind : {L"stand", L"tree", L"wall", L"fence", L"hill"})
      designer::WorldObject::UnregisterMaker(kind);
    designer::World::SetLineHooks({});
    designer::Game::SetModeContext(nullptr);
  }

  // A button pressed on the open page, then the side bar's posted messages.
  void Press(int id) {
    Click(bar.Page(), id);
    PumpMessages();
  }
  // A click on the catching window where the object is.
  void PickObject(int number) {
    const PlanPoint at = world->GetObjectByNumber(number)->GetPosition2D();
    const designer::ClientPoint p = world->WorldToClient(at.x, at.y);
    view.cursor = p;
    SendMessageW(bar.picker->Catcher(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(bar.picker->Catcher(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  int Printed(const char* name) {
    std::vector<unsigned> pixels;
    if (!vk::testing::SavePrintedScreenshot(bar.Page(), name, &pixels)) return -1;
    int ink = 0;
    for (unsigned p : pixels) ink += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80 ? 1 : 0;
    return ink;
  }
  std::wstring ListRow(int row) {
    wchar_t text[128] = {};
    SendDlgItemMessageW(bar.Page(), designer::IDC_TARGETS_LIST, LB_GETTEXT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::wstring OrderCell(int row, int column) {
    wchar_t text[64] = {};
    ListView_GetItemText(GetDlgItem(bar.Page(), designer::IDC_ORDER_LIST), row, column, text, 64);
    return text;
  }
  void SelectEntry(int row) {
    ListView_SetItemState(GetDlgItem(bar.Page(), designer::IDC_ORDER_LIST), row, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    PumpMessages();
  }
};

TEST_F(TargetPagesWin, ANewTargetIsPickedNamedAndFinishedWithTheEnginesAnswer) {
  bar.Open(designer::kPanelTargetList);
  HWND page = bar.Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ListRow(0), L"A");
  EXPECT_TRUE(vk::testing::IsVisible(page, designer::IDC_ORDER_LIST));
  EXPECT_EQ(GetText(page, designer::IDC_TARGETS_NEW), L"New target");

  Press(designer::IDC_TARGETS_NEW);
  ASSERT_EQ(bar.pane, designer::kPanelTargetPicker);
  page = bar.Page();
  HWND catcher = bar.picker->Catcher();
  ASSERT_NE(catcher, nullptr);
  EXPECT_EQ(GetParent(catcher), bar.designView);
  RECT covered{};
  GetClientRect(catcher, &covered);
  EXPECT_EQ(covered.right, 800);
  EXPECT_EQ(covered.bottom, 600);
  EXPECT_FALSE(vk::testing::IsEnabled(page, designer::IDC_PICK_NEXT));
  EXPECT_EQ(GetText(page, designer::IDC_PICK_STAND), L"Click a stand on the canvas.");
  PickObject(2);
  PickObject(3);
  PickObject(4);
  EXPECT_EQ(GetText(page, designer::IDC_PICK_STAND), L"Chosen");
  EXPECT_EQ(GetText(page, designer::IDC_PICK_FIRST), L"Chosen");
  EXPECT_EQ(GetText(page, designer::IDC_PICK_SECOND), L"Chosen");
  EXPECT_TRUE(vk::testing::IsEnabled(page, designer::IDC_PICK_NEXT));
  // A click on empty canvas changes nothing.
  view.cursor = world->WorldToClient(-30, -30);
  SendMessageW(catcher, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(GetText(page, designer::IDC_PICK_STAND), L"Chosen");
  EXPECT_GT(Printed("designer_target_picker_page.png"), 100);

  Press(designer::IDC_PICK_NEXT);
  ASSERT_EQ(bar.pane, designer::kPanelTargetFinal);
  EXPECT_FALSE(IsWindow(catcher));
  page = bar.Page();
  LayoutTarget* made = bar.final->GetTarget();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(bar.editing, made);
  EXPECT_EQ(GetText(page, designer::IDC_FINAL_NAME), L"Target 2");
  vk::testing::SetText(page, designer::IDC_FINAL_NAME, L"Pair");
  vk::testing::SelectComboIndex(page, designer::IDC_FINAL_MODE, 2);
  EXPECT_TRUE(vk::testing::IsVisible(page, designer::IDC_FINAL_DELAY));
  EXPECT_EQ(GetText(page, designer::IDC_FINAL_DELAY), L"1.00");
  RECT mode{}, delay{};
  GetWindowRect(GetDlgItem(page, designer::IDC_FINAL_MODE), &mode);
  GetWindowRect(GetDlgItem(page, designer::IDC_FINAL_DELAY), &delay);
  EXPECT_EQ(mode.right, delay.left - 4);
  vk::testing::SetText(page, designer::IDC_FINAL_DELAY, L"0.5");
  vk::testing::SelectComboIndex(page, designer::IDC_FINAL_ORDER, 2);
  EXPECT_EQ(GetText(page, designer::IDC_FINAL_EXPLANATION),
            L"Both launchers throw. The second launcher's clay is the first target.");
  EXPECT_GT(Printed("designer_target_final_page.png"), 100);

  Press(designer::IDC_FINAL_FINISH);
  EXPECT_TRUE(ui.boxes().empty()) << (ui.boxes().empty() ? "" : vk::Utf8(ui.boxes()[0].text));
  ASSERT_EQ(bar.pane, designer::kPanelTargetList);
  ASSERT_EQ(world->GetTargetCount(), 2);
  LayoutTarget* pair = world->GetTarget(2);
  EXPECT_EQ(pair, made);
  EXPECT_EQ(pair->GetName(), CString(L"Pair"));
  EXPECT_EQ(pair->GetStand(), world->GetStand(2));
  EXPECT_EQ(pair->GetTrap(1), world->GetTrap(1));
  EXPECT_EQ(pair->GetTrap(2), world->GetTrap(2));
  EXPECT_EQ(pair->GetMode(), 3);
  EXPECT_EQ(pair->GetFollowDelay(0), 0.5F);
  EXPECT_EQ(pair->GetDesignator(), 2);
  EXPECT_EQ(world->GetDraftCount(), 0);
  EXPECT_EQ(ListRow(1), L"Pair");
  {  // the written layout reads back with the new target
    designer::testing::TestView otherView;
    designer::testing::TestSideBar otherBar;
    World again(designer::WorldServices{files, L"C:\\CDLayouts", otherView, otherBar}, L"Again", world->WriteLayout(),
                World::kOpenText);
    ASSERT_EQ(again.GetTargetCount(), 2);
    const LayoutTarget* read = again.GetTarget(2);
    EXPECT_EQ(read->GetName(), CString(L"Pair"));
    EXPECT_EQ(read->GetStand(), again.GetStand(2));
    EXPECT_EQ(read->GetTrap(1), again.GetTrap(1));
    EXPECT_EQ(read->GetTrap(2), again.GetTrap(2));
    EXPECT_EQ(read->GetMode(), 3);
    EXPECT_EQ(read->GetFollowDelay(0), 0.5F);
    EXPECT_EQ(read->GetDesignator(), 2);
  }

  // Edit, back to the picker, cancel there and on the final page: the target stays as it was.
  vk::testing::SelectListIndex(bar.Page(), designer::IDC_TARGETS_LIST, 1);
  Press(designer::IDC_TARGETS_EDIT);
  ASSERT_EQ(bar.pane, designer::kPanelTargetFinal);
  EXPECT_EQ(world->GetEditedTarget(), pair);
  EXPECT_NE(bar.final->GetTarget(), pair);
  EXPECT_EQ(GetText(bar.Page(), designer::IDC_FINAL_NAME), L"Pair");
  Press(designer::IDC_FINAL_BACK);
  ASSERT_EQ(bar.pane, designer::kPanelTargetPicker);
  EXPECT_EQ(GetText(bar.Page(), designer::IDC_PICK_NEXT), L"Change");
  PickObject(4);
  Press(designer::IDC_PICK_CANCEL);
  ASSERT_EQ(bar.pane, designer::kPanelTargetFinal);
  EXPECT_NE(bar.final->GetTarget()->GetTrap(2), nullptr);
  Press(designer::IDC_FINAL_CANCEL);
  ASSERT_EQ(bar.pane, designer::kPanelTargetList);
  EXPECT_EQ(world->GetTargetCount(), 2);
  EXPECT_EQ(world->GetTarget(2), pair);
  EXPECT_EQ(pair->GetTrap(2), world->GetTrap(2));
  EXPECT_EQ(world->GetEditedTarget(), nullptr);
  EXPECT_EQ(world->GetDraftCount(), 0);
}

TEST_F(TargetPagesWin, GamePointTargetsArePickedAndCheckedWithTheRealEngine) {
  world = std::make_unique<World>(designer::WorldServices{files, L"C:\\CDLayouts", view, bar}, L"Games",
                                  kTargetPagesGameLayout, World::kOpenText);
  world->AttachWindows(&windows);
  world->OnLayoutArea({0, 0, 800, 600});
  bar.world = world.get();
  ASSERT_EQ(world->GetObjectCount(), 5);
  ASSERT_EQ(world->ObjectsOfKind(designer::kKindGame).size(), 3U);
  ASSERT_TRUE(world->GetObjectByNumber(3)->IsDefined());
  ASSERT_FALSE(world->GetObjectByNumber(4)->IsDefined());
  ASSERT_EQ(world->GetTargetCount(), 1);

  bar.Open(designer::kPanelTargetList);
  Press(designer::IDC_TARGETS_NEW);
  ASSERT_EQ(bar.pane, designer::kPanelTargetPicker);
  HWND page = bar.Page();
  PickObject(1);
  PickObject(3);
  EXPECT_EQ(GetText(page, designer::IDC_PICK_FIRST), L"Chosen");
  const std::wstring second = GetText(page, designer::IDC_PICK_SECOND);
  EXPECT_NE(second, L"Chosen");
  // A game point without flight is no second launcher beside one with a flight.
  PickObject(4);
  EXPECT_EQ(GetText(page, designer::IDC_PICK_SECOND), second);
  EXPECT_TRUE(vk::testing::IsEnabled(page, designer::IDC_PICK_NEXT));
  LayoutTarget* bird = bar.picker->Picker()->GetWorking();
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->GetGame(1), world->GetObjectByNumber(3));
  EXPECT_EQ(bird->GetGame(2), nullptr);
  Press(designer::IDC_PICK_NEXT);
  ASSERT_EQ(bar.pane, designer::kPanelTargetFinal);
  vk::testing::SetText(bar.Page(), designer::IDC_FINAL_NAME, L"Bird");
  // The engine defines the game point's flight, launches it and answers where it shows.
  Press(designer::IDC_FINAL_FINISH);
  EXPECT_TRUE(ui.boxes().empty()) << (ui.boxes().empty() ? "" : vk::Utf8(ui.boxes()[0].text));
  ASSERT_EQ(bar.pane, designer::kPanelTargetList);
  ASSERT_EQ(world->GetTargetCount(), 2);
  EXPECT_EQ(world->GetTarget(2)->GetName(), CString(L"Bird"));
  EXPECT_EQ(world->GetTarget(2)->GetGame(1), world->GetObjectByNumber(3));
  EXPECT_EQ(world->GetTarget(2)->GetLauncherNumber(0), 1);

  // A rabbit without flight launches alone and is not asked.
  Press(designer::IDC_TARGETS_NEW);
  page = bar.Page();
  PickObject(2);
  PickObject(4);
  const std::wstring alone = GetText(page, designer::IDC_PICK_SECOND);
  EXPECT_NE(alone, L"Chosen");
  PickObject(3);
  EXPECT_EQ(GetText(page, designer::IDC_PICK_SECOND), alone);
  Press(designer::IDC_PICK_NEXT);
  ASSERT_EQ(bar.pane, designer::kPanelTargetFinal);
  Press(designer::IDC_FINAL_FINISH);
  EXPECT_TRUE(ui.boxes().empty());
  ASSERT_EQ(world->GetTargetCount(), 3);
  EXPECT_EQ(world->GetTarget(3)->GetName(), CString(L"Target 3"));
  EXPECT_TRUE(warnings.warnings.empty());

  // The bird the engine cannot fly is refused: the box names the first launcher, nothing is
  // added and the page keeps its values.
  Press(designer::IDC_TARGETS_NEW);
  PickObject(1);
  PickObject(5);
  Press(designer::IDC_PICK_NEXT);
  ASSERT_EQ(bar.pane, designer::kPanelTargetFinal);
  vk::testing::SetText(bar.Page(), designer::IDC_FINAL_NAME, L"Stalled");
  Press(designer::IDC_FINAL_FINISH);
  ASSERT_EQ(ui.boxes().size(), 1U);
  EXPECT_NE(ui.boxes()[0].text.find(L"first launcher"), std::wstring::npos) << vk::Utf8(ui.boxes()[0].text);
  EXPECT_EQ(bar.pane, designer::kPanelTargetFinal);
  EXPECT_EQ(world->GetTargetCount(), 3);
  EXPECT_EQ(GetText(bar.Page(), designer::IDC_FINAL_NAME), L"Stalled");
  Press(designer::IDC_FINAL_CANCEL);
  EXPECT_EQ(world->GetDraftCount(), 0);

  // The written layout reads back with both game targets on their game points.
  designer::testing::TestView otherView;
  designer::testing::TestSideBar otherBar;
  World again(designer::WorldServices{files, L"C:\\CDLayouts", otherView, otherBar}, L"Again", world->WriteLayout(),
              World::kOpenText);
  ASSERT_EQ(again.GetTargetCount(), 3);
  EXPECT_EQ(again.GetTarget(2)->GetName(), CString(L"Bird"));
  EXPECT_EQ(again.GetTarget(2)->GetGame(1), again.GetObjectByNumber(3));
  EXPECT_TRUE(again.GetObjectByNumber(3)->IsDefined());
  EXPECT_EQ(again.GetTarget(3)->GetGame(1), again.GetObjectByNumber(4));
  EXPECT_EQ(again.GetTarget(3)->GetStand(), again.GetStand(2));
}

TEST_F(TargetPagesWin, TheOrderListAddsCountsRemovesMovesAndShuffles) {
  bar.Open(designer::kPanelTargetList);
  HWND page = bar.Page();
  vk::testing::SelectListIndex(page, designer::IDC_TARGETS_LIST, 0);
  EXPECT_TRUE(vk::testing::IsVisible(page, designer::IDC_ORDER_ADD));
  EXPECT_FALSE(vk::testing::IsEnabled(page, designer::IDC_TARGETS_UP));
  Press(designer::IDC_ORDER_ADD);
  ASSERT_EQ(world->GetTargetOrder().GetCount(), 1);
  EXPECT_EQ(OrderCell(0, 0), L"A");
  EXPECT_EQ(OrderCell(0, 1), L"1");

  SelectEntry(0);
  EXPECT_TRUE(vk::testing::IsVisible(page, designer::IDC_ORDER_TIMES));
  EXPECT_FALSE(vk::testing::IsVisible(page, designer::IDC_ORDER_ADD));
  Press(designer::IDC_ORDER_TIMES);
  HWND editor = GetDlgItem(page, designer::IDC_ORDER_EDITOR);
  ASSERT_TRUE(IsWindowVisible(editor));
  SetWindowTextW(editor, L"3");
  SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(editor, WM_CHAR, VK_RETURN, 0);
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(editor));
  EXPECT_EQ(OrderCell(0, 1), L"3");
  EXPECT_EQ(world->GetTargetOrder().GetEntry(0)->repeat, 3);
  EXPECT_GE(world->WriteLayout().Find(L"#Round 1,1,1\r\n"), 0);

  // A second entry, moved up, then removed again; the shuffle box sets the flag.
  vk::testing::SelectListIndex(page, designer::IDC_TARGETS_LIST, 0);
  Press(designer::IDC_ORDER_ADD);
  ASSERT_EQ(world->GetTargetOrder().GetCount(), 2);
  world->GetTargetOrder().GetEntry(1)->repeat = 2;
  SelectEntry(1);
  EXPECT_FALSE(vk::testing::IsEnabled(page, designer::IDC_ORDER_DOWN));
  Press(designer::IDC_ORDER_UP);
  EXPECT_EQ(world->GetTargetOrder().GetEntry(0)->repeat, 2);
  EXPECT_EQ(OrderCell(0, 1), L"2");
  EXPECT_EQ(OrderCell(1, 1), L"3");
  Press(designer::IDC_ORDER_REMOVE);
  ASSERT_EQ(world->GetTargetOrder().GetCount(), 1);
  EXPECT_EQ(OrderCell(0, 1), L"3");
  Press(designer::IDC_ORDER_SHUFFLE);
  EXPECT_EQ(world->GetTargetOrder().IsShuffled(), 1);
  // Opened again, the page shows the order and the flag as they are.
  bar.Open(designer::kPanelTargetList);
  EXPECT_EQ(IsDlgButtonChecked(bar.Page(), designer::IDC_ORDER_SHUFFLE), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(OrderCell(0, 0), L"A");
  EXPECT_EQ(OrderCell(0, 1), L"3");
  EXPECT_GT(Printed("designer_target_list_page.png"), 100);

  // The written layout reads back with the target and the round.
  const CString text = world->WriteLayout();
  designer::testing::TestView otherView;
  designer::testing::TestSideBar otherBar;
  World again(designer::WorldServices{files, L"C:\\CDLayouts", otherView, otherBar}, L"Again", text, World::kOpenText);
  ASSERT_EQ(again.GetTargetCount(), 1);
  ASSERT_EQ(again.GetTargetOrder().GetCount(), 1);
  EXPECT_EQ(again.GetTargetOrder().GetEntry(0)->repeat, 3);
  EXPECT_EQ(again.GetTargetOrder().IsShuffled(), 1);
}

// The designer's own side bar makes no preview here: the pages do not need one.
class TargetPagesNoPreviews : public designer::SideBarPreviewMaker {
 public:
  std::unique_ptr<designer::SideBarPreview> MakePreview(void*, const designer::ClientRect&) override {
    return nullptr;  // no preview: the pages work without one
  }
};

// The whole flow in the designer's side bar window (CCourseDesignerSidebarView with its panes):
// the pages open one another through its messages, the catcher lies over the design view it
// was given, the final page's target is the side bar's target under creation; an undo step
// while a new target is on the final page leaves it on the rebuilt objects, and the side bar
// takes it up again.
TEST_F(TargetPagesWin, TheFlowRunsInTheDesignersSideBar) {
  TargetPagesNoPreviews previews;
  designer::SideBarPanes panes;
  HWND frame = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"Designer", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 820,
                               0, 300, 760, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(frame, nullptr);
  auto side = std::make_unique<designer::CCourseDesignerSidebarView>(previews, panes, nullptr, nullptr);
  ASSERT_NE(side->Create(frame, frame), nullptr);
  SetWindowPos(side->m_hWnd, nullptr, 0, 0, 300, 760, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  designer::testing::TestView sideView;
  designer::testing::TestWindows sideWindows;
  auto designed = std::make_unique<World>(designer::WorldServices{files, L"C:\\CDLayouts", sideView, *side}, L"Side",
                                          kTargetPagesLayout, World::kOpenText);
  sideWindows.deliver = true;
  designed->AttachWindows(&sideWindows);
  designed->OnLayoutArea({0, 0, 800, 600});
  side->SetDesignView(bar.designView, designed.get());
  auto pick = [&](int number) {
    HWND catcher = FindWindowExW(bar.designView, nullptr, L"BUTTON", nullptr);
    ASSERT_NE(catcher, nullptr);
    const PlanPoint at = designed->GetObjectByNumber(number)->GetPosition2D();
    const designer::ClientPoint p = designed->WorldToClient(at.x, at.y);
    sideView.cursor = p;
    SendMessageW(catcher, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(catcher, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  };
  auto press = [&](int id) {
    Click(side->GetPaneWindow(), id);
    PumpMessages();
  };

  ASSERT_EQ(side->ShowPane(designer::kPanelTargetList, nullptr), designer::kPanelTargetList);
  HWND pane = side->GetPaneWindow();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(GetParent(pane), side->m_hWnd);
  RECT placed{};
  GetWindowRect(pane, &placed);
  MapWindowPoints(nullptr, side->m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 180);
  press(designer::IDC_TARGETS_NEW);
  ASSERT_EQ(side->OpenPane(), designer::kPanelTargetPicker);
  pick(2);
  pick(3);
  pick(4);
  EXPECT_EQ(GetText(side->GetPaneWindow(), designer::IDC_PICK_SECOND), L"Chosen");
  press(designer::IDC_PICK_NEXT);
  ASSERT_EQ(side->OpenPane(), designer::kPaneTargetCreation);
  EXPECT_EQ(FindWindowExW(bar.designView, nullptr, L"BUTTON", nullptr), nullptr);
  LayoutTarget* made = side->GetCreatingTarget();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(side->GetPane()->WorkingTarget(), made);
  // The name typed into the edit, key by key.
  HWND name = GetDlgItem(side->GetPaneWindow(), designer::IDC_FINAL_NAME);
  SendMessageW(name, EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"Duo")) SendMessageW(name, WM_CHAR, c, 0);
  EXPECT_EQ(made->GetName(), CString(L"Duo"));
  vk::testing::SelectComboIndex(side->GetPaneWindow(), designer::IDC_FINAL_MODE, 2);
  vk::testing::SetText(side->GetPaneWindow(), designer::IDC_FINAL_DELAY, L"0.5");
  vk::testing::SelectComboIndex(side->GetPaneWindow(), designer::IDC_FINAL_ORDER, 1);
  std::vector<unsigned> pixels;
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(side->m_hWnd, "designer_side_bar_target_final.png", &pixels));
  press(designer::IDC_FINAL_FINISH);
  EXPECT_TRUE(ui.boxes().empty()) << (ui.boxes().empty() ? "" : vk::Utf8(ui.boxes()[0].text));
  ASSERT_EQ(side->OpenPane(), designer::kPanelTargetList);
  EXPECT_EQ(side->GetCreatingTarget(), nullptr);
  ASSERT_EQ(designed->GetTargetCount(), 2);
  EXPECT_EQ(designed->GetTarget(2), made);
  EXPECT_EQ(made->GetMode(), 3);
  EXPECT_EQ(made->GetDesignator(), -1);
  wchar_t row[64] = {};
  SendDlgItemMessageW(side->GetPaneWindow(), designer::IDC_TARGETS_LIST, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, L"Duo");

  // A second target on the final page when the last step (the first target) is undone.
  press(designer::IDC_TARGETS_NEW);
  pick(1);
  pick(4);
  press(designer::IDC_PICK_NEXT);
  ASSERT_EQ(side->OpenPane(), designer::kPaneTargetCreation);
  LayoutTarget* next = side->GetCreatingTarget();
  ASSERT_NE(next, nullptr);
  designed->Undo();
  EXPECT_EQ(side->OpenPane(), 0);
  EXPECT_EQ(designed->GetTargetCount(), 1);
  EXPECT_EQ(next->GetStand(), designed->GetStand(1));
  EXPECT_EQ(next->GetTrap(1), designed->GetTrap(2));
  // With nothing selected the side bar takes its target under creation up again.
  designed->GetSelection().Clear(false, false, false);
  PumpMessages();
  ASSERT_EQ(side->OpenPane(), designer::kPaneTargetCreation);
  EXPECT_EQ(side->GetPane()->WorkingTarget(), next);
  press(designer::IDC_FINAL_FINISH);
  EXPECT_TRUE(ui.boxes().empty());
  ASSERT_EQ(designed->GetTargetCount(), 2);
  EXPECT_EQ(designed->GetTarget(2), next);
  EXPECT_EQ(designed->GetTarget(2)->GetTrap(1), designed->GetTrap(2));
  EXPECT_EQ(designed->GetDraftCount(), 0);

  side->ClosePane();
  designed.reset();
  side.reset();
  DestroyWindow(frame);
}

TEST_F(TargetPagesWin, ThePageScrollsWhenTheSideBarIsLow) {
  bar.Open(designer::kPanelTargetList);
  HWND page = bar.Page();
  RECT r{};
  GetWindowRect(page, &r);
  const int full = bar.list->Scroller().GetFullHeight();
  ASSERT_GT(full, 200);
  SendMessageW(page, designer::kMsgLayoutArea, 0, MAKELPARAM(280, 180 + 200));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(page, SB_VERT, &info);
  EXPECT_EQ(info.nMax, full);
  EXPECT_EQ(info.nPage, 200U);
  SendMessageW(page, WM_VSCROLL, SB_PAGEDOWN, 0);
  GetScrollInfo(page, SB_VERT, &info);
  EXPECT_EQ(info.nPos, 100);
  SendMessageW(page, designer::kMsgLayoutArea, 0, MAKELPARAM(280, 180 + full - 50));
  EXPECT_EQ(bar.list->Scroller().GetPosition(), 50);
}

}  // namespace
