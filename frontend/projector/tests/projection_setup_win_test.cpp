// The projector set-up wizard under Wine, on the real engine library and the emulated unit (its
// stand-in driver beside this program): driven as a user would through the walls, the screen,
// the centre and the sixteen cross points, each shot posted as the binding posts it. The unit's
// servos follow the outline walk and each cross point; the model's rectangle, the room values
// and "velkora.hpa" are read back. Screenshots are painted into memory.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "memory_platform.h"
#include "modes/game_target.h"
#include "modes_test_support.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "projector/win/projection_calibration_dlg.h"
#include "projector/win/projection_first_time_dlg.h"
#include "projector/win/projected_targets_dlg.h"
#include "projector/win/projection_setup_dlg.h"
#include "projector/win/projector_alignment_dlg.h"
#include "projector_window_fakes.h"
#include "simulator/graph_view.h"
#include "simulator/layout_engine.h"
#include "simulator/sim_events.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

std::wstring SetupWide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string SetupHere() { return Folder(); }
std::string SetupBin() { return Parent(Folder()); }
std::string SetupScreenshot(const char* name) {
  CreateDirectoryA((SetupBin() + "screenshots").c_str(), nullptr);
  return SetupBin() + "screenshots\\" + name;
}

std::uint16_t VKAPI SetupNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_setupLoader({{"VKSound", reinterpret_cast<void*>(&SetupNoFlightSound)}});
SimUnitControlFn g_setupControl = nullptr;

std::string SetupUnit(const std::string& command) {
  char answer[8192] = {};
  g_setupControl(command.c_str(), answer, sizeof answer);
  return answer;
}

void LoadSetupUnit() {
  if (g_setupControl) return;
  HMODULE m = LoadLibraryA((SetupHere() + "FTD2xx.DLL").c_str());
  ASSERT_NE(m, nullptr);
  g_setupControl = reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(m, kSimUnitControlName)));
  ASSERT_NE(g_setupControl, nullptr);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string store = std::string(temp) + "vk_projection_unit_" + std::to_string(GetCurrentProcessId()) + ".dat";
  DeleteFileA(store.c_str());
  ASSERT_EQ(SetupUnit("store " + store), "ok");
}

std::string SetupStateField(const std::string& key) {
  const std::string state = SetupUnit("state");
  const size_t at = state.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 1;
  return state.substr(from, state.find(' ', from) - from);
}

// The view the wizard aims through: the engine's, without a window.
class SetupWindowlessHost : public GraphViewHost {
 public:
  void* Window() override { return nullptr; }
  void* ParentWindow() override { return nullptr; }
  void Repaint() override {}                       // nothing to draw: the view has no window of its own
  void StartTimer(unsigned, unsigned) override {}  // no window, so no timers
  void StopTimer(unsigned) override {}             // no window, so no timers
  void ClientSize(int& w, int& h) override { w = h = 0; }
  void TakeFocus() override {}     // no window to take the focus
  void CaptureMouse() override {}  // no window to capture the mouse
  void ReleaseMouse() override {}  // no window to release the mouse
  std::uint32_t TickCount() override { return GetTickCount(); }
  void Pause(unsigned ms) override { Sleep(ms); }
  CString CurrentFolder() override { return CString(); }
  bool SetCurrentFolder(const CString&) override { return true; }
  void PlaySoundFile(const CString&) override {}  // the wizard plays its sound through the engine
  void* MakeFont(int, bool) override { return nullptr; }
  void FreeFont(void*) override {}                // no fonts were made
  void SetColour(int, int, int, int) override {}  // no overlay is drawn without a window
  bool DrawImage(const CString&, const TextRect&) override { return false; }
  void DrawLines(const std::vector<int>&) override {}  // no overlay is drawn without a window
  class Event : public GraphViewEvent {
   public:
    void Set() override { SetEvent(m_event); }
    bool Wait(unsigned ms) override { return WaitForSingleObject(m_event, ms) == WAIT_OBJECT_0; }
    ~Event() override { CloseHandle(m_event); }

   private:
    HANDLE m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  };
  std::unique_ptr<GraphViewEvent> MakeEvent() override { return std::make_unique<Event>(); }
};

// The options dialog's part: its window, its model, the marks it would draw (kept here).
class SetupTestOwner : public ProjectionDialogOwner {
 public:
  SetupTestOwner(CAppData& app, GraphView& view, HWND window) : model(app), m_view(view), m_window(window) {}
  ProjectionModel model;
  std::vector<std::pair<int, int>> marks;
  bool hiddenWhileRunning = false;
  ProjectionModel& Model() override { return model; }
  GraphView& SimulatorView() override { return m_view; }
  CProjectorView* ProjectorView() override { return nullptr; }
  void SetMarkPixel(int x, int y) override { marks.emplace_back(x, y); }
  void SetMarkMode(int, int, const double*) override {}  // the set-up shows no rectangle mark
  void ShowFirstMark(bool) override {}                   // no projector window in this test
  void ShowSecondMark(bool) override {}                  // no projector window in this test
  void HideOwner(bool hidden) override {
    ShowWindow(m_window, hidden ? SW_HIDE : SW_SHOW);
    if (hidden) hiddenWhileRunning = true;
  }
  void* Window() override { return m_window; }
  // The shots' guard clock: the test moves it on instead of waiting.
  std::uint32_t now = 1000;
  std::uint32_t TickCount() override { return now; }

 private:
  GraphView& m_view;
  HWND m_window;
};

// Both servos' positions once they differ from the last ones read (the unit took the new
// target), or as they are after a while when the target did not move them.
std::string MovedServos(std::string& last) {
  std::string servos;
  t::PumpUntil(
      [&] {
        servos = SetupStateField("servo1") + "/" + SetupStateField("servo2");
        return servos != last;
      },
      3000);
  last = servos;
  return servos;
}

// The head moves (commands 0x01 and 0x02) in the unit's log since it was last cleared.
int SetupHeadMoves() {
  const std::string log = SetupUnit("log");
  int moves = 0;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    const std::string first = line.substr(0, 2);
    char* stop = nullptr;
    const long type = std::strtol(first.c_str(), &stop, 16) & 0x7f;
    if (first.size() == 2 && stop == first.c_str() + 2 && (type == 1 || type == 2)) ++moves;
    at = end + 1;
  }
  return moves;
}

class ProjectionSetupOnTheUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadRootMessageSection(SetupWide(SetupBin()).c_str(), L"eng"); }
  void SetUp() override {
    LoadSetupUnit();
    ASSERT_EQ(SetupUnit("reset"), "ok");
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    TheAppData.installFolder = SetupWide(SetupBin()).c_str();
    TheAppData.SimulatorToRight = 0.25f;
    TheAppData.UsableWallLeft = 1.75f;
    TheAppData.UsableWallRight = 2.25f;
    TheAppData.CeilingHeight = 2.5f;
    TheAppData.ShooterHeight = 1.5f;
    TheAppData.ProjDisplayOptions = 0;
    SimEventState::Instance().Clear();
    view = std::make_unique<GraphView>(TheAppData, g_setupLoader, host);
    // The install folder is the engine's folder: the view loaded it from there.
    if (!view->Engine().IsLoaded()) {
      view->Engine().SetLibraryName(SetupWide(SetupBin() + "VKGraph.dll").c_str());
      view->Engine().Load();
    }
    ASSERT_TRUE(view->Engine().IsLoaded());
    t::UiRecorder quiet;
    ASSERT_EQ(view->OpenSimulator(CVKGraphFunc::kOpenForced), 0) << quiet.boxes().size();
    int calibrationError = 0;
    ASSERT_EQ(TheAppData.ReadSimulatorCalibration(view->Engine(), CAppData::kReadServoOffsets | CAppData::kReadOnly,
                                                  &calibrationError),
              0);
    ASSERT_EQ(view->SetV3Environment(true), 0);
    ownerWindow = CreateWindowExW(0, L"STATIC", L"projector options", WS_POPUP | WS_VISIBLE, 500, 400, 20, 20, nullptr,
                                  nullptr, nullptr, nullptr);
    SimEventState::Instance().SetEventWindow(ownerWindow);
    unit = std::make_unique<VKGraphLayoutEngine>(view->Engine());
  }
  void TearDown() override {
    unit.reset();
    view->Engine().SimClose();
    view->Engine().CloseStream(0);
    view->Engine().Close();
    view.reset();
    DestroyWindow(ownerWindow);
    SimEventState::Instance().Clear();
  }
  SetupWindowlessHost host;
  std::unique_ptr<GraphView> view;
  std::unique_ptr<VKGraphLayoutEngine> unit;
  HWND ownerWindow = nullptr;
};

// A shot as the binding posts it: the raw record (event 5), its head word at byte 16.
void PostSetupShot(int head) {
  std::uint8_t record[460] = {};
  record[4] = 0x40;
  record[5] = 0x01;
  record[6] = 0x20;
  record[7] = 0x01;
  record[16] = static_cast<std::uint8_t>(head);
  SimEventState::Instance().OnSimulatorEvent(5, 0, record);
}

bool SetupPrinted(HWND w, const char* name, std::vector<unsigned>* pixels = nullptr) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return t::SavePrintedScreenshot(w, SetupScreenshot(name), pixels);
}

TEST_F(ProjectionSetupOnTheUnit, WallsScreenCentreAndSixteenCrossPointsAreStoredAndApplied) {
  SetupTestOwner owner(TheAppData, *view, ownerWindow);
  owner.model.SetEngine(unit.get());
  CProjectionSetupDlg dlg(TheAppData, owner);
  std::set<std::string> walkServos;
  std::string walkLaser;
  std::vector<std::string> crossServos;
  bool eventWindowWhileOpen = false, printed[4] = {};
  std::wstring wallTop, screenBottom, labels[3], instruction;
  bool bottomEnabledAtWalls = true, leftShownAtCentre = true, backFromCross = false;
  int pointsAtEnd = 0, walkMoves = 0;
  std::vector<int> pointMoves;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    eventWindowWhileOpen = SimEventState::Instance().EventWindow() == w;
    wallTop = t::GetText(w, kSetupTopEdit);
    labels[0] = t::GetText(w, kSetupTopLabel);
    bottomEnabledAtWalls = t::IsEnabled(w, kSetupBottomEdit);
    // The walls: the right wall typed; the laser walks the outline every 500 ms.
    SetupUnit("log clear");
    t::SetText(w, kSetupRightEdit, L"2.10");
    t::PumpUntil(
        [&] {
          walkServos.insert(SetupStateField("servo1"));
          return walkServos.size() >= 6;
        },
        30000);
    t::PumpUntil(
        [&] {
          walkLaser = SetupStateField("laser");
          return walkLaser.substr(0, 1) == "1";
        },
        30000);
    t::PumpUntil(
        [&] {
          walkMoves = SetupHeadMoves();
          return walkMoves >= 6;
        },
        30000);
    printed[0] = SetupPrinted(w, "projection_setup_walls.png");
    // The screen: its bottom spun down by a centimetre.
    t::Click(w, kSetupNext);
    labels[1] = t::GetText(w, kSetupTopLabel);
    NMUPDOWN spin{};
    spin.hdr.hwndFrom = GetDlgItem(w, kSetupBottomSpin);
    spin.hdr.idFrom = kSetupBottomSpin;
    spin.hdr.code = UDN_DELTAPOS;
    spin.iDelta = 1;
    SendMessageW(w, WM_NOTIFY, kSetupBottomSpin, reinterpret_cast<LPARAM>(&spin));
    screenBottom = t::GetText(w, kSetupBottomEdit);
    printed[1] = SetupPrinted(w, "projection_setup_screen.png");
    // The centre: the servo exercise, then the laser at the centre.
    t::Click(w, kSetupNext);
    labels[2] = t::GetText(w, kSetupTopLabel);
    leftShownAtCentre = t::IsVisible(w, kSetupLeftEdit);
    printed[2] = SetupPrinted(w, "projection_setup_centre.png");
    // The cross points: Back from the first returns to the centre.
    t::Click(w, kSetupNext);
    t::Click(w, kSetupBack);
    backFromCross = dlg.Core().CurrentStep() == ProjectionSetupCore::kCentre;
    t::Click(w, kSetupNext);
    printed[3] = SetupPrinted(w, "projection_setup_cross.png");
    std::string last;
    for (int point = 0; point < 16; ++point) {
      const int step = dlg.Core().CurrentStep();
      crossServos.push_back(MovedServos(last));
      pointMoves.push_back(SetupHeadMoves());  // the point's laser target reached the unit
      SetupUnit("log clear");
      owner.now += 500;  // past the shots' guard
      PostSetupShot(1);
      PostSetupShot(2);
      t::PumpUntil([&] { return dlg.Core().CurrentStep() != step; }, 30000);
    }
    instruction = t::GetText(w, kSetupInstruction);
    pointsAtEnd = dlg.Core().PointCount();
    return t::Click(w, IDCANCEL);  // "Finish" at the end: 1
  });
  EXPECT_EQ(dlg.Run(), 1);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(eventWindowWhileOpen);
  EXPECT_TRUE(owner.hiddenWhileRunning);
  EXPECT_TRUE(IsWindowVisible(ownerWindow));
  EXPECT_EQ(SimEventState::Instance().EventWindow(), ownerWindow);
  EXPECT_EQ(wallTop, L"2.50");
  EXPECT_EQ(labels[0], L"Ceiling height");
  EXPECT_EQ(labels[1], L"Screen top");
  EXPECT_EQ(labels[2], L"Centre up");
  EXPECT_FALSE(bottomEnabledAtWalls);
  EXPECT_GE(walkServos.size(), 6u);
  EXPECT_GE(walkMoves, 6) << "the unit's log shows the outline walk";
  ASSERT_EQ(pointMoves.size(), 16u);
  for (int p = 0; p < 16; ++p) EXPECT_GE(pointMoves[static_cast<size_t>(p)], 1) << "point " << p << "'s laser target";
  EXPECT_EQ(walkLaser.substr(0, 1), "1") << walkLaser;
  EXPECT_EQ(screenBottom, L"0.59");
  EXPECT_FALSE(leftShownAtCentre);
  EXPECT_TRUE(backFromCross);
  ASSERT_EQ(crossServos.size(), 16u);
  EXPECT_GE(std::set<std::string>(crossServos.begin(), crossServos.end()).size(), 12u);
  EXPECT_EQ(pointsAtEnd, 16);
  EXPECT_EQ(instruction.substr(0, 15), L"All points are ");
  for (bool p : printed) EXPECT_TRUE(p);
  // Stored: the right wall as shown, the screen with its bottom spun, the points for unit 123.
  EXPECT_FLOAT_EQ(TheAppData.UsableWallRight, 2.35f);
  EXPECT_FLOAT_EQ(TheAppData.UsableWallLeft, 1.75f);
  EXPECT_FLOAT_EQ(TheAppData.CeilingHeight, 2.5f);
  EXPECT_NEAR(owner.model.rect[ProjectionModel::kBottom], 0.59, 1e-6);
  EXPECT_NEAR(TheAppData.ProjScreenBottom, 0.59, 1e-6);
  EXPECT_NEAR(TheAppData.ProjScreenLeft, -1.2, 1e-6);
  CLaserPositionList back(TheAppData, false, nullptr);
  ASSERT_EQ(back.LoadFromFile(nullptr, 123), 0);
  EXPECT_EQ(back.GetCount(), 16);
  if (back.GetCount() == 16) {
    EXPECT_EQ(back.Get(0)->kind, 1);
    ProjectionModel::PlanePoint first;
    owner.model.CellToScreen(nullptr, 0, &first, nullptr);
    EXPECT_NEAR(back.Get(0)->x, first.x, 0.002);
  }
}

TEST_F(ProjectionSetupOnTheUnit, CancelStoresNothingAndGivesTheEngineItsRoomBack) {
  SetupTestOwner owner(TheAppData, *view, ownerWindow);
  owner.model.SetEngine(unit.get());
  CProjectionSetupDlg dlg(TheAppData, owner);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    t::SetText(w, kSetupRightEdit, L"1.00");
    t::SetText(w, kSetupTopEdit, L"3.00");
    t::Click(w, kSetupNext);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.Run(), 2);
  EXPECT_FLOAT_EQ(TheAppData.UsableWallRight, 2.25f);
  EXPECT_FLOAT_EQ(TheAppData.CeilingHeight, 2.5f);
  EXPECT_EQ(TheAppData.ProjScreenTop, 0);
  EXPECT_NEAR(owner.model.rect[ProjectionModel::kTop], 2.1, 1e-9);
  EXPECT_EQ(SimEventState::Instance().EventWindow(), ownerWindow);
  EXPECT_TRUE(t::PumpUntil([] { return SetupStateField("laser") == "00"; }, 30000)) << SetupUnit("state");
}

// The calibration by points on the unit: sixteen grid points, each shot by both heads (the shots
// posted as the binding posts them), the unit's heads moving to each; OK hands the points to the
// model. The event window is the dialog's meanwhile and the owner's again after.
TEST_F(ProjectionSetupOnTheUnit, TheCalibrationByPointsCollectsSixteenPointsForTheModel) {
  SetupTestOwner owner(TheAppData, *view, ownerWindow);
  owner.model.SetEngine(unit.get());
  std::vector<std::string> servos;
  bool eventWindowWhileOpen = false, printed = false, okEnabled = false;
  std::wstring firstText, pointText;
  int lastStep = 0;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    eventWindowWhileOpen = SimEventState::Instance().EventWindow() == w;
    firstText = t::GetText(w, kCalibrationStepText);
    okEnabled = t::IsEnabled(w, IDOK);
    std::string last;
    for (int point = 0; point < 16; ++point) {
      servos.push_back(MovedServos(last));
      owner.now += 500;  // past the shots' guard
      if (point == 0) {
        pointText = t::GetText(w, kCalibrationPointText);
        printed = SetupPrinted(w, "projection_calibration_points.png");
      }
      const std::wstring before = t::GetText(w, kCalibrationPointText);
      PostSetupShot(1);
      PostSetupShot(2);
      t::PumpUntil([&] { return point == 15 || t::GetText(w, kCalibrationPointText) != before; }, 30000);
    }
    t::PumpMessages();
    lastStep = t::GetText(w, kCalibrationStepText) == L"All points are done." ? 46 : 0;
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(CProjectionCalibrationDlg::CalibrateByPoints(TheAppData, owner), 1);
  EXPECT_TRUE(ui.boxes().empty());
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 325u);
  EXPECT_EQ(ui.modals()[0].caption, L"Projector calibration");
  EXPECT_TRUE(eventWindowWhileOpen);
  EXPECT_EQ(SimEventState::Instance().EventWindow(), ownerWindow);
  EXPECT_EQ(firstText, L"Shoot the laser spot on the red cross.");
  EXPECT_EQ(pointText.substr(0, 6), L"Laser:") << pointText;
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(printed);
  EXPECT_EQ(lastStep, 46);
  ASSERT_EQ(servos.size(), 16u);
  EXPECT_GE(std::set<std::string>(servos.begin(), servos.end()).size(), 12u);
  ASSERT_EQ(owner.model.Points().GetCount(), 16);
  EXPECT_EQ(owner.model.ChangedFlags(), ProjectionModel::kPointsChanged);
  EXPECT_EQ(owner.model.Points().Get(0)->kind, 1);
  ProjectionModel::PlanePoint first;
  owner.model.CellToScreen(nullptr, 0, &first, nullptr);
  EXPECT_NEAR(owner.model.Points().Get(0)->x, first.x, 0.002);
  EXPECT_EQ(owner.marks.size(), 16u);
}

// The full calibration's first pages on the unit: the room check asked (Yes goes on to the level
// line, which the unit's head draws), Next to the first edge mark, Cancel before the end: 2 and
// the model as it was.
TEST_F(ProjectionSetupOnTheUnit, TheFullCalibrationChecksTheRoomThenDrawsTheLevelLine) {
  SetupTestOwner owner(TheAppData, *view, ownerWindow);
  owner.model.SetEngine(unit.get());
  std::wstring roomText, levelText, markText, level;
  bool levelEnabled = false, roomEnabled = false;
  std::set<std::string> lineServos;
  t::UiRecorder ui;
  ui.Answer(IDYES);
  ui.Drive([&](HWND w) -> int {
    roomText = t::GetText(w, kCalibrationStepText);
    roomEnabled = t::IsEnabled(w, kCalibrationRoomCheck);
    t::Click(w, kCalibrationRoomCheck);
    t::PumpUntil([&] { return t::GetText(w, kCalibrationStepText) != roomText; }, 10000);
    levelText = t::GetText(w, kCalibrationStepText);
    levelEnabled = t::IsEnabled(w, kCalibrationLevelEdit);
    level = t::GetText(w, kCalibrationLevelEdit);
    t::PumpUntil(
        [&] {
          lineServos.insert(SetupStateField("servo1"));
          return lineServos.size() >= 3;
        },
        20000);
    SetupPrinted(w, "projection_calibration_level.png");
    t::Click(w, kCalibrationNext);
    markText = t::GetText(w, kCalibrationStepText);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(CProjectionCalibrationDlg::CalibrateFull(TheAppData, owner), 2);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"Are the room's measurements right?");
  EXPECT_TRUE(roomEnabled);
  EXPECT_EQ(roomText, L"Check the room's measurements first: press Check room.");
  EXPECT_EQ(levelText.substr(0, 21), L"Adjust the level heig") << levelText;
  EXPECT_TRUE(levelEnabled);
  EXPECT_EQ(level, L"0.85");
  EXPECT_GE(lineServos.size(), 3u) << SetupUnit("state");
  EXPECT_EQ(markText, L"Shoot the laser mark at the top.");
  EXPECT_EQ(owner.model.Points().GetCount(), 0);
  EXPECT_EQ(TheAppData.ProjScreenTop, 0);
}

// The alignment on the unit: Start walks the sixteen cells, each shot by both heads (the unit's
// heads at each cell), a list row for each; the lasers back at the centre after the last.
TEST_F(ProjectionSetupOnTheUnit, TheAlignmentWalksTheCellsAndListsAPointForEach) {
  SetupTestOwner owner(TheAppData, *view, ownerWindow);
  owner.model.SetEngine(unit.get());
  CProjectorAlignmentDlg dlg(TheAppData, owner);
  std::vector<std::string> servos;
  int rows = 0, cellAtEnd = 0;
  std::wstring position, distances;
  bool printed = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    t::Click(w, kAlignmentStart);
    std::string last;
    for (int cell = 0; cell < 16; ++cell) {
      servos.push_back(MovedServos(last));
      owner.now += 500;  // past the shots' guard
      PostSetupShot(1);
      PostSetupShot(2);
      t::PumpUntil([&] { return dlg.Core().Cell() != cell; }, 30000);
      if (cell == 3) {
        position = t::GetText(w, kAlignmentPosition);
        distances = t::GetText(w, kAlignmentDistances);
        printed = SetupPrinted(w, "projector_alignment.png");
      }
    }
    rows = static_cast<int>(SendDlgItemMessageW(w, kAlignmentList, LVM_GETITEMCOUNT, 0, 0));
    cellAtEnd = dlg.Core().Cell();
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.Run(), 1);
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 324u);
  EXPECT_EQ(ui.modals()[0].caption, L"Projector alignment");
  EXPECT_EQ(rows, 16);
  EXPECT_EQ(cellAtEnd, -1);
  EXPECT_EQ(dlg.Core().Points().GetCount(), 16);
  EXPECT_EQ(position.substr(0, 6), L"Laser:") << position;
  EXPECT_NE(position.find(L"Cell: 112,48"), std::wstring::npos) << position;  // cell 4 after 3
  EXPECT_EQ(distances.substr(0, 11), L"Distance.X=") << distances;
  EXPECT_TRUE(printed);
  ASSERT_EQ(servos.size(), 16u);
  EXPECT_GE(std::set<std::string>(servos.begin(), servos.end()).size(), 12u);
  EXPECT_EQ(SimEventState::Instance().EventWindow(), ownerWindow);
}

// The projected target positions on real windows over a layout with two static game targets
// (the frame's part recorded): the list's entries, the arrows moving the chosen one's offset by a
// pixel and drawing it again, another entry chosen, a target the engine cannot project showing
// 1826 instead of the arrows, and OK writing a pair for every slot.
class RecordingWinTargetsHost : public ProjectedTargetsHost {
 public:
  explicit RecordingWinTargetsHost(CWorldDefinition& layout) : m_layout(layout) {}
  std::vector<int> selected;
  std::vector<std::pair<int, int>> drawn;
  int unprojectable = 0;
  int stops = 0;
  CWorldDefinition& Layout() override { return m_layout; }
  void SelectTarget(int target) override { selected.push_back(target); }
  int ShowSpot(int target) override { return target == unprojectable ? 13 : 0; }
  void DrawTarget(int, CGameTarget&, const PrecisionOffset& offset) override { drawn.emplace_back(offset.x, offset.y); }
  void StopUnit() override { ++stops; }

 private:
  CWorldDefinition& m_layout;
};

TEST(ProjectedTargetPositions, TheListAndArrowsMoveTheChosenTargetAndOkWritesEverySlot) {
  LoadRootMessageSection(SetupWide(SetupBin()).c_str(), L"eng");
  vk::testing::StartedApp started;
  vk::testing::RecordingReporter reporter;
  vk::testing::FakePictures pictures;
  GameModeContext context{*started.app, reporter, pictures};
  CWorldDefinition layout(*started.app);
  layout.SetCustomSettingsPath(L"C:\\Users\\Public\\Velkora\\positions.custom");
  layout.WriteSettingText(nullptr, L"Precision", L"0,0 2,3");
  layout.AddTrap();
  for (const wchar_t* name : {L"Crow", L"Rabbit", L"Fox"}) {
    LayoutTarget* t = layout.AddTarget();
    wcsncpy(t->name, name, layout::kNameSize - 1);
    t->firstTrap = 1;
    t->stand = 1;
  }
  for (const wchar_t* target : {L"1", L"2", L"3"}) {
    std::vector<CString> fields = {L"#GAME",    target, L"1",   L"bird", L"0",  L"0.05",
                                   L"pheasant", L"1",   L"0.8", L"0.4",  L"0.2"};
    layout.AddGameRule(std::make_unique<CGameTarget>(context, &layout, &fields));
  }
  RecordingWinTargetsHost host(layout);
  host.unprojectable = 3;
  CProjectedTargetPositionsDlg dialog(host);
  std::vector<std::wstring> entries;
  bool arrowsFirst = false, noSpotFirst = true, arrowsThird = true, noSpotThird = false, printed = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    HWND list = GetDlgItem(w, kTargetsList);
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[64] = L"";
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      entries.emplace_back(text);
    }
    arrowsFirst = t::IsVisible(w, kTargetsUp);
    noSpotFirst = t::IsVisible(w, kTargetsNoSpot);
    // Target 2 chosen; right twice and up once through the repeating buttons.
    t::SelectListIndex(w, kTargetsList, 1);
    for (int id : {static_cast<int>(kTargetsRight), static_cast<int>(kTargetsRight), static_cast<int>(kTargetsUp)}) {
      SendMessageW(GetDlgItem(w, id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
      SendMessageW(GetDlgItem(w, id), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    printed = SetupPrinted(w, "projected_targets.png");
    t::SelectListIndex(w, kTargetsList, 2);
    arrowsThird = t::IsVisible(w, kTargetsUp);
    noSpotThird = t::IsVisible(w, kTargetsNoSpot);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dialog.Run(nullptr), 1);
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 342u);
  EXPECT_EQ(ui.modals()[0].caption, L"Projected target positions");
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"1: Crow", L"2: Rabbit", L"3: Fox"}));
  EXPECT_TRUE(arrowsFirst);
  EXPECT_FALSE(noSpotFirst);
  EXPECT_FALSE(arrowsThird);
  EXPECT_TRUE(noSpotThird);
  EXPECT_TRUE(printed);
  EXPECT_EQ(host.selected, (std::vector<int>{1, 2, 3, -1}));  // the frame's target again at the end
  // Target 1 has slot 1's (2, 3); target 2 starts at (0, 0).
  EXPECT_EQ(host.drawn, (std::vector<std::pair<int, int>>{{2, 3}, {0, 0}, {1, 0}, {2, 0}, {2, -1}}));
  EXPECT_EQ(host.stops, 1);
  EXPECT_EQ(std::wstring(layout.ReadSetting(nullptr, L"Precision", L"").GetString()), L"0,0 2,3 2,-1 0,0");
}

}  // namespace

namespace {

// The first-time page: what it says for the monitors found (the system's: one on this display),
// and the box not to show it again handed to the caller with OK.
TEST(ProjectionFirstTime, ThePageNamesWhatWasFoundAndKeepsTheBoxForTheCaller) {
  LoadRootMessageSection(SetupWide(SetupBin()).c_str(), L"eng");
  TheAppData.SetDefaults(2);
  TheAppData.BuildFilePaths();
  TheAppData.installFolder = SetupWide(SetupBin()).c_str();
  vk::testing::FakeWindowEngine engine;
  struct Case {
    const char* name;
    bool system;
    std::vector<ProjectorMonitor> monitors;
    std::vector<std::vector<unsigned>> adapters;
    int message;
    bool check;
  };
  const std::vector<ProjectorMonitor> two = {{PixelRect{0, 0, 1280, 1024}, nullptr},
                                             {PixelRect{1280, 0, 2304, 768}, nullptr}};
  const Case cases[] = {
      {"this display", true, {}, {}, 304, false},
      {"one monitor", false, {{PixelRect{0, 0, 1280, 1024}, nullptr}}, {{1}}, 304, true},
      {"two monitors, one active", false, two, {{1}, {1}}, 305, false},
      {"two monitors active", false, two, {{1, 1}}, 303, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vk::testing::FakeMonitors monitors;
    monitors.monitors = c.monitors;
    monitors.adapters = c.adapters;
    CProjectionFirstTimeDlg page(TheAppData, engine, c.system ? nullptr : &monitors);
    std::wstring text;
    bool printed = false;
    t::UiRecorder ui;
    ui.Drive([&](HWND w) -> int {
      text = t::GetText(w, IDC_FIRST_TIME_TEXT);
      if (c.check) SendDlgItemMessageW(w, IDC_FIRST_TIME_DONT_SHOW, BM_CLICK, 0, 0);
      if (c.message == 305) printed = SetupPrinted(w, "projection_first_time.png");
      return t::Click(w, IDOK);
    });
    EXPECT_EQ(page.DoModal(nullptr), 1);
    EXPECT_EQ(page.ShownMessage(), c.message);
    EXPECT_EQ(page.DontShowAgain(), c.check);
    EXPECT_EQ(text.substr(0, 2), c.message == 304 ? L"No" : L"A ");
    if (c.message == 305) EXPECT_TRUE(printed);
    ASSERT_EQ(ui.modals().size(), 1u);
    EXPECT_EQ(ui.modals()[0].resource, 332u);
    EXPECT_EQ(ui.modals()[0].caption, L"Projector");
  }
}

}  // namespace
