// The game flight editor under Wine with the real engine library beside the test (no unit) on
// the woodland layout, whose pheasant flies the flight file "pheasant-drive" and whose rabbit the
// layout's own "#Flight" line: the plan's points by colour (painted into memory), a drag by
// mouse messages, a flight the engine refuses, and OK writing the one flight file. Screenshot
// bin\screenshots\game_flight_editor.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "data/world_definition.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "modes/game_target.h"
#include "modes/win/edit_game_flight_dlg.h"
#include "modes/win/game_flight_control.h"
#include "modes/win/game_pictures_win.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/win/game_flight_preview.h"
#include "simulator/win/vk_graph_view.h"

namespace {

using vk::testing::Utf8;

std::uint16_t VKAPI NoFlightSoundInEditor(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_editorLoader({{"VKSound", reinterpret_cast<void*>(&NoFlightSoundInEditor)}});

constexpr wchar_t kRefusedPrefix[] = L"This trajectory is not possible - PrepareGameTrap returned error ";

struct PlanPixels {
  std::vector<unsigned> rgb;
  int width = 0;
  // Pixels of the colour in the 7 x 7 square around (x, y).
  int CountAround(int x, int y, unsigned colour) const {
    int n = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= width || static_cast<size_t>(py) * width + px >= rgb.size()) continue;
        if (rgb[static_cast<size_t>(py) * width + px] == colour) ++n;
      }
    return n;
  }
};

PlanPixels PrintPlan(HWND plan, const char* file) {
  PlanPixels p;
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(plan, file, &p.rgb, &p.width));
  return p;
}

void Mouse(HWND plan, UINT message, int x, int y) {
  SendMessageW(plan, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}

// A press and release on the point selects it; a press on it then drags it to (x, y).
void DragPoint(HWND plan, const GameFlightPlan& model, int index, int x, int y) {
  const GameFlightPoint& p = *model.GetPoint(index);
  const int px = model.WindowX(p.position[0]), py = model.WindowY(p.position[1]);
  Mouse(plan, WM_LBUTTONDOWN, px, py);
  Mouse(plan, WM_LBUTTONUP, px, py);
  ASSERT_EQ(model.Selection(), index);
  Mouse(plan, WM_LBUTTONDOWN, px, py);
  ASSERT_TRUE(model.Dragging());
  Mouse(plan, WM_MOUSEMOVE, (px + x) / 2, (py + y) / 2);
  Mouse(plan, WM_MOUSEMOVE, x, y);
  Mouse(plan, WM_LBUTTONUP, x, y);
  ASSERT_FALSE(model.Dragging());
}

struct FlightEditor : ::testing::Test {
  vk::testing::UiRecorder ui;
  std::unique_ptr<WinGameModes> modes;
  HWND frame = nullptr;
  CVKGraphView worldView{TheAppData, g_editorLoader};  // loads the process's world
  std::unique_ptr<CWorldDefinition> layout;            // made once the game modes are there
  CString savedFile, inlineFile;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    CGameFlightControl::RegisterControlClass();
    modes = std::make_unique<WinGameModes>(TheAppData);
    savedFile = TheAppData.DataFilePath(L"Game\\pheasant-drive.gam");
    inlineFile = TheAppData.DataFilePath(L"Game\\rabbit-ride.gam");
    DeleteFileW(savedFile.GetString());
    DeleteFileW(inlineFile.GetString());
    RemoveDirectoryW((savedFile + L".tmp").GetString());
    RemoveDirectoryW(savedFile.GetString());
    frame = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    RECT r{0, 0, 320, 240};
    ASSERT_NE(worldView.Create(frame, &r), nullptr);
    ASSERT_TRUE(worldView.EngineLoaded());
    const CString path = TheAppData.InstallFilePath(L"Layouts4\\woodland-game.wdf");
    layout = std::make_unique<CWorldDefinition>(TheAppData);
    ASSERT_EQ(layout->Load(path.GetString(), 0), CWorldDefinition::kLoadOk);
    ASSERT_EQ(layout->GetScoringRuleCount(), 2);
    ASSERT_TRUE(worldView.LoadWorld(path.GetString(), 0));
    worldView.SetWorldExtent(*layout);
    worldView.SetEnvironment(nullptr, -1);
  }
  void TearDown() override {
    DeleteFileW(savedFile.GetString());
    RemoveDirectoryW((savedFile + L".tmp").GetString());
    worldView.DestroyWindow();
    DestroyWindow(frame);
  }
};

TEST_F(FlightEditor, DragsAPointSeesARefusalAndSavesTheFlightFile) {
  CWorldDefinition& woodland = *layout;
  CGameFlightPreview preview(TheAppData, g_editorLoader);
  CEditGameFlightDlg dialog(woodland, preview, TheAppData);
  std::vector<GameFlightPoint> dragged;  // the pheasant's points after the drag
  std::vector<GameFlightPoint> rabbit;   // the rabbit's after its edit
  ui.Drive([&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_FLIGHT_TARGETS, LB_GETCOUNT, 0, 0), 2);
    wchar_t line[200] = {};
    SendDlgItemMessageW(d, IDC_FLIGHT_TARGETS, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(Utf8(line), "pheasant-drive (target 1, trap 1)");
    EXPECT_FALSE(vk::testing::IsEnabled(d, IDC_FLIGHT_REMOVE_POINT));
    HWND planWindow = GetDlgItem(d, IDC_FLIGHT_PLAN);
    CGameFlightControl* control = CGameFlightControl::FromWindow(planWindow);
    EXPECT_EQ(control, dialog.Plan());
    if (control == nullptr) return vk::testing::Click(d, IDCANCEL);
    const GameFlightPlan& plan = control->Plan();

    // The pheasant: its four points from the file, flown by the engine.
    vk::testing::SelectListIndex(d, IDC_FLIGHT_TARGETS, 0);
    EXPECT_EQ(dialog.CurrentTarget(), woodland.GetScoringRule(0)->AsGameTarget());
    EXPECT_EQ(plan.Flight()->PointCount(), 4);
    EXPECT_EQ(vk::testing::GetText(d, IDC_FLIGHT_ERROR), L"");
    EXPECT_NE(preview.PathObject(), 0);
    EXPECT_GE(plan.Scale(), 1.0);
    const GameFlightPoint& launch = *plan.GetPoint(0);
    const GameFlightPoint& third = *plan.GetPoint(2);
    PlanPixels pixels = PrintPlan(planWindow, "screenshots\\game_flight_plan.png");
    EXPECT_GT(pixels.CountAround(plan.WindowX(launch.position[0]), plan.WindowY(launch.position[1]), 0x20C000), 4);
    EXPECT_GT(pixels.CountAround(plan.WindowX(third.position[0]), plan.WindowY(third.position[1]), 0x002080), 4);
    EXPECT_EQ(pixels.CountAround(plan.WindowX(third.position[0]), plan.WindowY(third.position[1]), 0x20C000), 0);

    // Point 1 dragged 10 pixels right and 6 down: the engine still flies it.
    const int px = plan.WindowX(plan.GetPoint(1)->position[0]), py = plan.WindowY(plan.GetPoint(1)->position[1]);
    DragPoint(planWindow, plan, 1, px + 10, py + 6);
    EXPECT_EQ(plan.WindowX(plan.GetPoint(1)->position[0]), px + 10);
    EXPECT_EQ(plan.WindowY(plan.GetPoint(1)->position[1]), py + 6);
    EXPECT_EQ(vk::testing::GetText(d, IDC_FLIGHT_ERROR), L"");
    EXPECT_TRUE(vk::testing::IsEnabled(d, IDC_FLIGHT_REVERT));
    EXPECT_TRUE(vk::testing::IsEnabled(d, IDC_FLIGHT_TIME));
    EXPECT_EQ(vk::testing::GetText(d, IDC_FLIGHT_TIME), L"1.00");  // the point's values shown
    pixels = PrintPlan(planWindow, "screenshots\\game_flight_plan_dragged.png");
    EXPECT_GT(pixels.CountAround(px + 10, py + 6, 0xC0C000), 2);  // the selection ring
    dragged.assign(plan.Flight()->FlightRecord().points, plan.Flight()->FlightRecord().points + 4);
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(d, "screenshots\\game_flight_editor.png"));

    // The rabbit (the layout's own flight): point 2 onto point 1 is a flight the engine refuses.
    vk::testing::SelectListIndex(d, IDC_FLIGHT_TARGETS, 1);
    EXPECT_EQ(plan.Flight()->PointCount(), 4);
    EXPECT_EQ(vk::testing::GetText(d, IDC_FLIGHT_ERROR), L"");
    const GameFlightPoint& one = *plan.GetPoint(1);
    DragPoint(planWindow, plan, 2, plan.WindowX(one.position[0]), plan.WindowY(one.position[1]));
    const std::wstring refused = vk::testing::GetText(d, IDC_FLIGHT_ERROR);
    EXPECT_EQ(refused.rfind(kRefusedPrefix, 0), 0u) << Utf8(refused);
    EXPECT_GT(_wtoi(refused.c_str() + wcslen(kRefusedPrefix)), 0) << Utf8(refused);
    // Undone, then the last point moved 4 pixels up: flown again.
    vk::testing::Click(d, IDC_FLIGHT_REVERT);
    EXPECT_EQ(vk::testing::GetText(d, IDC_FLIGHT_ERROR), L"");
    EXPECT_EQ(plan.Flight()->PointCount(), 4);
    if (plan.GetPoint(3) == nullptr) return vk::testing::Click(d, IDCANCEL);
    const GameFlightPoint& last = *plan.GetPoint(3);
    DragPoint(planWindow, plan, 3, plan.WindowX(last.position[0]), plan.WindowY(last.position[1]) - 4);
    EXPECT_EQ(vk::testing::GetText(d, IDC_FLIGHT_ERROR), L"");
    rabbit.assign(plan.Flight()->FlightRecord().points, plan.Flight()->FlightRecord().points + 4);
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(frame), IDOK);
  ASSERT_EQ(dragged.size(), 4u);
  ASSERT_EQ(rabbit.size(), 4u);

  // One box: the rabbit's flight is the layout's, kept for the run and not written.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].text.find(L"rabbit-ride"), std::wstring::npos) << Utf8(ui.boxes()[0].text);
  EXPECT_EQ(GetFileAttributesW(inlineFile.GetString()), INVALID_FILE_ATTRIBUTES);
  CGameFlight* own = nullptr;
  for (int i = 0; i < woodland.CountFlights(); ++i)
    if (woodland.GetFlight(i)->GetName() == L"rabbit-ride") own = woodland.GetFlight(i)->AsGameFlight();
  ASSERT_NE(own, nullptr);
  EXPECT_FLOAT_EQ(own->Point(3)->position[1], rabbit[3].position[1]);
  EXPECT_GT(own->Point(3)->position[1], 0.0f);

  // The pheasant's file below the data folder reads back to the dragged points.
  ASSERT_NE(GetFileAttributesW(savedFile.GetString()), INVALID_FILE_ATTRIBUTES);
  CGameFlight reread(modes->Context(), L"pheasant-drive");
  ASSERT_EQ(reread.PointCount(), 4);
  for (int i = 0; i < 4; ++i) {
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(reread.Point(i)->position[axis], dragged[static_cast<size_t>(i)].position[axis], 1e-4) << i;
    EXPECT_EQ(reread.Point(i)->kind, dragged[static_cast<size_t>(i)].kind) << i;
    EXPECT_NEAR(reread.Point(i)->time, dragged[static_cast<size_t>(i)].time, 1e-4) << i;
  }
  EXPECT_NE(reread.Point(1)->position[0], 0.0f);
}

}  // namespace

namespace {

// A flight file that cannot be written: message 206 with the file and the error, and the editor
// stays open with the edit; once the file can be written, OK writes it.
TEST_F(FlightEditor, AFileThatCannotBeWrittenKeepsTheEditorOpen) {
  // A folder where the new file's contents go first: the file cannot be written.
  CreateDirectoryW(TheAppData.DataFilePath(L"Game").GetString(), nullptr);
  const CString blocker = savedFile + L".tmp";
  ASSERT_TRUE(CreateDirectoryW(blocker.GetString(), nullptr));
  CGameFlightPreview preview(TheAppData, g_editorLoader);
  CEditGameFlightDlg dialog(*layout, preview, TheAppData);
  bool stayedOpen = false;
  ui.Drive([&](HWND d) {
    vk::testing::SelectListIndex(d, IDC_FLIGHT_TARGETS, 0);
    HWND planWindow = GetDlgItem(d, IDC_FLIGHT_PLAN);
    const GameFlightPlan& plan = CGameFlightControl::FromWindow(planWindow)->Plan();
    EXPECT_EQ(plan.Flight()->PointCount(), 4);
    if (plan.GetPoint(3) == nullptr) return vk::testing::Click(d, IDCANCEL);
    const GameFlightPoint& last = *plan.GetPoint(3);
    DragPoint(planWindow, plan, 3, plan.WindowX(last.position[0]) + 6, plan.WindowY(last.position[1]));
    vk::testing::Click(d, IDOK);
    stayedOpen = IsWindow(d) && IsWindowVisible(d);
    RemoveDirectoryW(blocker.GetString());
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(frame), IDOK);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(ui.boxes().size(), 1u);
  const std::wstring text = ui.boxes()[0].text;
  EXPECT_NE(text.find(L"could not be written"), std::wstring::npos) << Utf8(text);
  EXPECT_NE(text.find(savedFile.GetString()), std::wstring::npos) << Utf8(text);
  CGameFlight reread(modes->Context(), L"pheasant-drive");
  ASSERT_EQ(reread.PointCount(), 4);
  EXPECT_NE(reread.Point(3)->position[0], 0.0f);  // the dragged point, written on the second OK
}

}  // namespace
