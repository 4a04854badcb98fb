// The room's set-up windows under Wine: the imager exposure dialog driven as a user would, on the
// real engine library and the emulated unit (its stand-in driver beside this program, steered
// through its control port), and the imager view control's pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "modes/win/target_control.h"
#include "data/world_definition.h"
#include "setup/win/align_muzzle_dlg.h"
#include "setup/win/anchor_points_dlg.h"
#include "simulator/layout_engine.h"
#include "setup/win/camera_view_control.h"
#include "setup/win/exposure_dlg.h"
#include "simulator/graph_view.h"
#include "simulator/sim_events.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Here() { return Folder(); }
std::string Bin() { return Parent(Folder()); }
std::string Screenshot(const char* name) {
  CreateDirectoryA((Bin() + "screenshots").c_str(), nullptr);
  return Bin() + "screenshots\\" + name;
}

// ---- the emulated unit ----

std::uint16_t VKAPI NoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_loader({{"VKSound", reinterpret_cast<void*>(&NoFlightSound)}});
SimUnitControlFn g_control = nullptr;

std::string Unit(const std::string& command) {
  char answer[8192] = {};
  g_control(command.c_str(), answer, sizeof answer);
  return answer;
}

// The driver library beside the program (the build copies it here), with memories of its own.
void LoadUnit() {
  if (g_control) return;
  HMODULE m = LoadLibraryA((Here() + "FTD2xx.DLL").c_str());
  ASSERT_NE(m, nullptr);
  g_control = reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(m, kSimUnitControlName)));
  ASSERT_NE(g_control, nullptr);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string store = std::string(temp) + "vk_setup_unit_" + std::to_string(GetCurrentProcessId()) + ".dat";
  DeleteFileA(store.c_str());
  ASSERT_EQ(Unit("store " + store), "ok");
}

// The unit's commands of one type since the log was cleared: payload bytes.
std::vector<std::vector<int>> UnitCommands(int type) {
  std::vector<std::vector<int>> out;
  const std::string log = Unit("log");
  size_t at = log.find('\n');
  while (at != std::string::npos && at + 1 < log.size()) {
    const size_t end = log.find('\n', at + 1);
    const std::string line = log.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
    std::vector<int> bytes;
    for (size_t i = 0; i + 2 <= line.size(); i += 3) bytes.push_back(std::stoi(line.substr(i, 2), nullptr, 16));
    if (!bytes.empty() && (bytes[0] & 0x7f) == type) out.emplace_back(bytes.begin() + 1, bytes.end());
  }
  return out;
}

std::string StateField(const std::string& key) {
  const std::string state = Unit("state");
  const size_t at = state.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 1;
  return state.substr(from, state.find(' ', from) - from);
}

// ---- the view the dialog aims through: the engine's, without a window ----

class WindowlessHost : public GraphViewHost {
 public:
  void* Window() override { return nullptr; }
  void* ParentWindow() override { return nullptr; }
  // Nothing to draw: the dialog's view has no window of its own.
  void Repaint() override {}
  // No window, so no timers: the dialog aims and switches lasers only.
  void StartTimer(unsigned, unsigned) override {}
  // No window, so no timers.
  void StopTimer(unsigned) override {}
  void ClientSize(int& w, int& h) override { w = h = 0; }
  // No window to take the focus.
  void TakeFocus() override {}
  // No window to capture the mouse.
  void CaptureMouse() override {}
  // No window to release the mouse.
  void ReleaseMouse() override {}
  std::uint32_t TickCount() override { return GetTickCount(); }
  void Pause(unsigned ms) override { Sleep(ms); }
  CString CurrentFolder() override { return CString(); }
  bool SetCurrentFolder(const CString&) override { return true; }
  // The dialog plays its sound through the engine, never through the view's host.
  void PlaySoundFile(const CString&) override {}
  void* MakeFont(int, bool) override { return nullptr; }
  // No fonts were made.
  void FreeFont(void*) override {}
  // No overlay is drawn without a window.
  void SetColour(int, int, int, int) override {}
  bool DrawImage(const CString&, const TextRect&) override { return false; }
  // No overlay is drawn without a window.
  void DrawLines(const std::vector<int>&) override {}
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

// A short shot sound the engine's loader takes (44100 Hz, 16-bit mono).
std::string WriteShotSound() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "vk_setup_shot.wav";
  const std::uint32_t samples = 2205, data = samples * 2;
  std::string w = "RIFF";
  auto u32 = [&](std::uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  u16(2);
  u16(16);
  w += "data";
  u32(data);
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i % 100) < 50 ? 8000 : -8000));
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(w.data(), 1, w.size(), f);
    std::fclose(f);
  }
  return path;
}

class HandClock : public ExposureClock {
 public:
  std::uint32_t now = 100000;
  std::uint32_t Milliseconds() override { return now; }
};

// The box's pixel at (x, y) of its client area, as drawn.
COLORREF BoxPixel(HWND dlg, int id, int x, int y) {
  HWND box = GetDlgItem(dlg, id);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(box);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(box, dc);
  return c;
}

POINT BoxCentre(HWND dlg, int id, int unitsX, int unitsY) {
  RECT r;
  GetClientRect(GetDlgItem(dlg, id), &r);
  return POINT{unitsX * r.right / 640, unitsY * r.bottom / 640};
}

class ExposureOnTheUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadRootMessageSection(Wide(Bin()).c_str(), L"eng"); }
  void SetUp() override {
    LoadUnit();
    ASSERT_EQ(Unit("reset"), "ok");
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    TheAppData.UsableWallLeft = 2.0f;
    TheAppData.UsableWallRight = 3.0f;
    TheAppData.CeilingHeight = 2.4f;
    TheAppData.ShooterHeight = 1.6f;
    TheAppData.ShotSoundFile = Wide(WriteShotSound()).c_str();
    SimEventState::Instance().Clear();
    view = std::make_unique<GraphView>(TheAppData, g_loader, host);
    view->Engine().SetLibraryName(Wide(Bin() + "VKGraph.dll").c_str());
    ASSERT_EQ(view->Engine().Load(), 1);
    t::UiRecorder quiet;
    ASSERT_EQ(view->OpenSimulator(CVKGraphFunc::kOpenForced), 0) << quiet.boxes().size();
    // The unit's calibration and the environment, as the main window sends them once it opened.
    int calibrationError = 0;
    ASSERT_EQ(TheAppData.ReadSimulatorCalibration(view->Engine(), CAppData::kReadServoOffsets | CAppData::kReadOnly,
                                                  &calibrationError),
              0);
    ASSERT_EQ(view->SetV3Environment(true), 0);
    owner = CreateWindowExW(0, L"STATIC", L"exposure owner", WS_POPUP | WS_VISIBLE, 500, 400, 20, 20, nullptr, nullptr,
                            nullptr, nullptr);
    SimEventState::Instance().SetEventWindow(owner);
    user = std::make_unique<CUserDetails>(TheAppData, L"Ann");
    user->eyeHeight = 1.7;
  }
  void TearDown() override {
    // As the main window ends: the unit closed, then the engine's sound streams and scene state,
    // before its library goes.
    view->Engine().SimClose();
    view->Engine().CloseStream(0);
    view->Engine().Close();
    view.reset();
    DestroyWindow(owner);
    SimEventState::Instance().Clear();
  }

  WindowlessHost host;
  std::unique_ptr<GraphView> view;
  std::unique_ptr<CUserDetails> user;
  HWND owner = nullptr;
  HandClock clock;
};

// The dialog opens with the laser on at the centre; a spot draws yellow in head 1's box with its
// indicator, which goes after 600 ms, the spot after 1000 ms (the dialog's clock moved by hand); a
// spot beyond the engine's limit comes as an imager report and draws cyan; a trackbar move gives
// each head an imager command; with 1444 checked a spot plays the loaded sound; Cancel puts the
// event window, the reports flag and the lasers back.
TEST_F(ExposureOnTheUnit, TheDialogShowsWhatEachHeadSeesAndPutsEverythingBack) {
  ASSERT_EQ(Unit("log clear"), "ok");
  CExposureDlg dlg(TheAppData, *view, clock, user.get(), nullptr);
  std::string laser, headCommands, sound;
  COLORREF yellow = 0, afterIndicator = 0, afterSpot = 0, cyan = 0, cyanEdge = 0;
  bool indicatorShown = false, indicatorAfter600 = true, indicatorAfter1000 = true, spotAfter600 = false;
  bool wantedWhileOpen = false, eventWindowWhileOpen = false, reportSeen = false, spotSeen = false;
  bool playedSound = false;
  std::vector<std::vector<int>> registers;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    eventWindowWhileOpen = SimEventState::Instance().EventWindow() == w;
    wantedWhileOpen = SimEventState::Instance().ImagerReportsWanted();
    // The laser on once the head has reached the centre.
    t::PumpUntil([&] { return StateField("laser").substr(0, 1) == "1"; }, 60000);
    laser = StateField("laser");
    EXPECT_EQ(IsDlgButtonChecked(w, kExposureCentreTarget), BST_CHECKED);
    // A small spot at (160, 160) of head 1's imager.
    EXPECT_EQ(Unit("spot 1 xy 320 320"), "ok");
    spotSeen = t::PumpUntil([&] { return dlg.Core().Spot(1).present; }, 60000);
    t::PumpMessages();
    indicatorShown = t::IsVisible(w, kExposureIndicator1);
    const POINT c = BoxCentre(w, kExposureBox1, dlg.Core().Spot(1).x, dlg.Core().Spot(1).y);
    yellow = BoxPixel(w, kExposureBox1, c.x, c.y);
    t::SaveScreenshot(w, Screenshot("exposure_dialog_spot.png"));
    clock.now += 601;
    SendMessageW(w, WM_TIMER, ExposureCore::kTimer, 0);
    indicatorAfter600 = t::IsVisible(w, kExposureIndicator1);
    spotAfter600 = dlg.Core().Spot(1).present;
    afterIndicator = BoxPixel(w, kExposureBox1, c.x, c.y);
    clock.now += 400;
    SendMessageW(w, WM_TIMER, ExposureCore::kTimer, 0);
    indicatorAfter1000 = dlg.Core().Spot(1).present;
    afterSpot = BoxPixel(w, kExposureBox1, c.x, c.y);
    // A spot 82 units wide: beyond the engine's limit for this imager (twice 20), so a report.
    EXPECT_EQ(Unit("spot 1 10 AA 8C B4 96 1E 00 00"), "ok");
    reportSeen = t::PumpUntil([&] { return dlg.Core().Spot(1).present && dlg.Core().Spot(1).imagerReport; }, 60000);
    const POINT r = BoxCentre(w, kExposureBox1, dlg.Core().Spot(1).x, dlg.Core().Spot(1).y);
    cyan = BoxPixel(w, kExposureBox1, r.x, r.y);
    cyanEdge = BoxPixel(w, kExposureBox1, r.x + 2, r.y);
    t::SaveScreenshot(w, Screenshot("exposure_dialog_report.png"));
    // Gain and exposure moved: each head's imager registers.
    EXPECT_EQ(Unit("log clear"), "ok");
    SendDlgItemMessageW(w, kExposureGainBar, TBM_SETPOS, TRUE, 2);
    SendDlgItemMessageW(w, kExposureExposureBar, TBM_SETPOS, TRUE, 50);
    SendMessageW(w, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(GetDlgItem(w, kExposureExposureBar)));
    registers = UnitCommands(0x06);
    // The sound on each detection: played by the engine on its null device.
    SendDlgItemMessageW(w, kExposureSoundCheck, BM_CLICK, 0, 0);
    EXPECT_EQ(dlg.Core().SoundLoadAnswer(), 0);
    EXPECT_EQ(Unit("spot 1 xy 300 300"), "ok");
    playedSound = t::PumpUntil([&] { return dlg.Core().SoundsPlayed() == 1; }, 60000);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(owner), IDCANCEL);
  EXPECT_TRUE(eventWindowWhileOpen);
  EXPECT_TRUE(wantedWhileOpen);
  EXPECT_EQ(laser.substr(0, 1), "1") << laser;
  EXPECT_TRUE(spotSeen);
  EXPECT_TRUE(indicatorShown);
  EXPECT_EQ(yellow, RGB(255, 255, 0));
  EXPECT_FALSE(indicatorAfter600);
  EXPECT_TRUE(spotAfter600);
  EXPECT_EQ(afterIndicator, RGB(255, 255, 0));
  EXPECT_FALSE(indicatorAfter1000);
  EXPECT_EQ(afterSpot, RGB(0, 0, 0));
  EXPECT_TRUE(reportSeen);
  EXPECT_EQ(cyan, RGB(0, 255, 255));
  EXPECT_EQ(cyanEdge, RGB(0, 255, 255));
  // Registers 1 (gain) and 2 (exposure) of both heads.
  bool seen[2][3] = {};
  for (const auto& p : registers)
    if (p.size() >= 2 && p[0] < 2 && (p[1] & 7) >= 1 && (p[1] & 7) <= 2) seen[p[0]][p[1] & 7] = true;
  for (int head = 0; head < 2; ++head) {
    EXPECT_TRUE(seen[head][1]) << "gain register of head " << head + 1;
    EXPECT_TRUE(seen[head][2]) << "exposure register of head " << head + 1;
  }
  EXPECT_EQ(dlg.Gain(), 8);
  EXPECT_EQ(dlg.Exposure(), 50);
  EXPECT_TRUE(playedSound);
  // Everything as before.
  EXPECT_EQ(SimEventState::Instance().EventWindow(), owner);
  EXPECT_FALSE(SimEventState::Instance().ImagerReportsWanted());
  EXPECT_TRUE(t::PumpUntil([&] { return StateField("laser") == "00"; }, 60000)) << Unit("state");
  EXPECT_TRUE(ui.boxes().empty());
}

// ---- the muzzle alignment ----

class RecordingAlignFrame : public AlignMuzzleFrame {
 public:
  int launched = 0, ended = 0, zeroed = 0;
  bool PassShotGate() override { return true; }
  void TargetLaunched(unsigned, void*) override { ++launched; }
  void TargetEnded() override { ++ended; }
  void ZeroSensor() override { ++zeroed; }
};

// The dialog printed into memory (a screenshot of it saved) and the colour (0xRRGGBB) at (x, y)
// from the ring target's centre.
unsigned RingTargetPixel(HWND dialog, int x, int y, const char* screenshot) {
  std::vector<unsigned> pixels;
  int width = 0;
  if (!t::SavePrintedScreenshot(dialog, Screenshot(screenshot), &pixels, &width) || width <= 0) return 0xFFFFFFFF;
  HWND control = GetDlgItem(dialog, kAlignMuzzleTarget);
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  const int px = (r.left + r.right) / 2 + x, py = (r.top + r.bottom) / 2 + y;
  const size_t at = static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px);
  return at < pixels.size() ? pixels[at] & 0xFFFFFF : 0xFFFFFFFF;
}

using MuzzleOnTheUnit = ExposureOnTheUnit;

// A spot of the unit calibrates the muzzle (the engine's offsets kept, the sensor zeroed); in the
// check phase the next spot is a hit on the ring target; Cancel puts the opening offsets back.
TEST_F(MuzzleOnTheUnit, ASpotCalibratesThenTheCheckDrawsItsHitAndCancelRestores) {
  TheAppData.ShotDotSize = 20;
  TheAppData.ProjectorAlignMuzzle = 0;
  TheAppData.environment.muzzleAngles[0] = 0.5f;
  TheAppData.environment.muzzleAngles[1] = -0.25f;
  RecordingAlignFrame frame;
  CAlignMuzzleDlg dlg(TheAppData, *view, frame, nullptr, L"Ann", L"Miroku");
  bool calibrated = false, checked = false, targetShown = false, pictureHidden = false;
  std::string laser;
  std::wstring caption;
  float angles[2] = {};
  std::vector<RingTargetHit> hits;
  unsigned hitPixel = 0;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    wchar_t title[100] = {};
    GetWindowTextW(w, title, 100);
    caption = title;
    t::PumpUntil([&] { return StateField("laser").substr(0, 1) == "1"; }, 60000);
    laser = StateField("laser");
    // A spot the dialog did not calibrate with (once, on a loaded machine, none came in a minute)
    // is placed again, as a shooter whose shot was not seen fires again.
    for (int spot = 0; spot < 6 && !calibrated; ++spot) {
      EXPECT_EQ(Unit("spot 1 xy 320 320"), "ok");
      calibrated = t::PumpUntil([&] { return frame.zeroed >= 1; }, 10000);
    }
    angles[0] = TheAppData.environment.muzzleAngles[0];
    angles[1] = TheAppData.environment.muzzleAngles[1];
    t::Click(w, kAlignMuzzleCheck);
    targetShown = t::IsVisible(w, kAlignMuzzleTarget);
    pictureHidden = !t::IsVisible(w, kAlignMuzzlePicture);
    EXPECT_EQ(Unit("spot 1 xy 330 310"), "ok");
    CTargetControl* target = CTargetControl::FromWindow(GetDlgItem(w, kAlignMuzzleTarget));
    checked = target != nullptr && t::PumpUntil([&] { return !target->Face().Hits().empty(); }, 60000);
    t::PumpMessages();
    if (checked) {
      hits = target->Face().Hits();
      hitPixel = RingTargetPixel(w, hits[0].x, hits[0].y, "align_muzzle_check.png");
    }
    // Escape: the dialog manager's IDCANCEL (the dialog has no Cancel button).
    SendMessageW(w, WM_COMMAND, IDCANCEL, 0);
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(owner), IDCANCEL);
  EXPECT_EQ(caption, L"Muzzle alignment - Ann, Miroku");
  EXPECT_EQ(laser.substr(0, 1), "1") << laser;
  EXPECT_TRUE(calibrated);
  EXPECT_EQ(frame.launched, 1);
  EXPECT_EQ(frame.ended, 1);
  // The engine's offsets from the spot replaced the opening ones while the dialog was open.
  EXPECT_FALSE(angles[0] == 0.5f && angles[1] == -0.25f) << angles[0] << " " << angles[1];
  EXPECT_FLOAT_EQ(dlg.Core().OffsetX(), angles[0]);
  EXPECT_TRUE(targetShown);
  EXPECT_TRUE(pictureHidden);
  ASSERT_TRUE(checked);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hitPixel, 0xFF0000u) << hits[0].x << "," << hits[0].y;
  // Cancel: the opening offsets and the event window back.
  EXPECT_FLOAT_EQ(TheAppData.environment.muzzleAngles[0], 0.5f);
  EXPECT_FLOAT_EQ(TheAppData.environment.muzzleAngles[1], -0.25f);
  EXPECT_EQ(SimEventState::Instance().EventWindow(), owner);
  EXPECT_TRUE(ui.boxes().empty()) << (ui.boxes().empty() ? "" : CString(ui.boxes()[0].text.c_str()).ToUtf8());
}

// ---- the anchor points ----

// A user's click into a cell of the anchor list: the list's NM_CLICK at the cell's centre.
void ClickAnchorCell(HWND dialog, int row, int column) {
  HWND list = GetDlgItem(dialog, kAnchorList);
  RECT cell{};
  cell.top = column;
  cell.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = list;
  click.hdr.idFrom = kAnchorList;
  click.hdr.code = NM_CLICK;
  click.iItem = row;
  click.iSubItem = column;
  click.ptAction = POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  SendMessageW(dialog, WM_NOTIFY, kAnchorList, reinterpret_cast<LPARAM>(&click));
}

std::wstring ListCell(HWND dialog, int list, int row, int column) {
  wchar_t text[100] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 100;
  SendDlgItemMessageW(dialog, list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::wstring AnchorCell(HWND dialog, int row, int column) { return ListCell(dialog, kAnchorList, row, column); }

void SetAnchorCell(HWND dialog, int row, int column, const wchar_t* text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text);
  SendDlgItemMessageW(dialog, kAnchorList, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Enter in a window as the keyboard gives it: the key, then its character.
void PressEnter(HWND window) {
  SendMessageW(window, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  SendMessageW(window, WM_CHAR, VK_RETURN, 0x001C0001);
  SendMessageW(window, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

using AnchorsOnTheUnit = ExposureOnTheUnit;

// The anchored sporting layout: the list shows the anchors' names, walls and positions; a wall
// chosen through the cell's drop list and a position typed into the cell's edit are kept, and OK
// writes them into the layout's ".custom" settings.
TEST_F(AnchorsOnTheUnit, AWallChosenAndAPositionTypedAreWrittenOnOk) {
  TheAppData.ImperialMeasures = 0;
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(layout.Load(Wide(Bin() + "Layouts4\\sporting-anchors.wdf").c_str(), CWorldDefinition::kLoadCustom), 0);
  layout.SetAnchorMode(1);
  // The engine places the stands in the layout's world, as VK2 loads it.
  ASSERT_TRUE(view->LoadWorld(layout.GetPath(), 0));
  view->SetWorldExtent(layout);
  VKGraphLayoutEngine engine(view->Engine(), owner);
  CAnchorPointsDlg dlg(TheAppData, layout, engine, nullptr, nullptr, true);
  const double half = TheAppData.GetUsableWallHalfWidth(false);
  std::vector<std::wstring> names, walls, positions;
  std::wstring wallAfter, positionAfter, chosenPosition;
  bool dropListShown = false, editShown = false;
  std::wstring refusedShown, otherRowAfter, firstTarget, firstStand;
  int targetRows = 0, standRows = 0;
  size_t boxesBeforeOk = 99;
  bool collapsed = false;
  unsigned printedWidth = 0;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    for (int row = 0; row < 3; ++row) {
      names.push_back(AnchorCell(w, row, 0));
      walls.push_back(AnchorCell(w, row, 1));
      positions.push_back(AnchorCell(w, row, 2));
    }
    // Row 0's wall: the left wall (message 139) from the cell's drop list, the focus then taken
    // elsewhere as a user's next click would.
    ClickAnchorCell(w, 0, 1);
    dropListShown = t::IsVisible(w, kAnchorCellList);
    SendDlgItemMessageW(w, kAnchorCellList, CB_SETCURSEL, 1, 0);
    SetFocus(GetDlgItem(w, kAnchorHeightEdit));
    t::PumpUntil([&] { return AnchorCell(w, 0, 1) != walls[0]; }, 10000);
    wallAfter = AnchorCell(w, 0, 1);

    chosenPosition = AnchorCell(w, 0, 2);
    // The hidden lists: the anchored targets and the room stands as placed.
    targetRows = static_cast<int>(SendDlgItemMessageW(w, kAnchorTargetList, LVM_GETITEMCOUNT, 0, 0));
    standRows = static_cast<int>(SendDlgItemMessageW(w, kAnchorStandList, LVM_GETITEMCOUNT, 0, 0));
    firstTarget = ListCell(w, kAnchorTargetList, 0, 0) + L"|" + ListCell(w, kAnchorTargetList, 0, 1) + L"|" +
                  ListCell(w, kAnchorTargetList, 0, 2);
    firstStand = ListCell(w, kAnchorStandList, 0, 0);
    // The right corner's position typed into the cell's edit and ended with Enter: its row's cells
    // change, the other rows are not filled again.
    ClickAnchorCell(w, 2, 2);
    editShown = t::IsVisible(w, kAnchorCellEdit);
    SetAnchorCell(w, 1, 2, L"untouched");
    SetDlgItemTextW(w, kAnchorCellEdit, L"1.5");
    PressEnter(GetDlgItem(w, kAnchorCellEdit));
    t::PumpUntil([&] { return dlg.Core().AnchorEdits().size() >= 2; }, 10000);
    positionAfter = AnchorCell(w, 2, 2);
    otherRowAfter = AnchorCell(w, 1, 2);
    // Text that is no number is refused: the cell shows its value again.
    ClickAnchorCell(w, 2, 2);
    SetDlgItemTextW(w, kAnchorCellEdit, L"abc");
    PressEnter(GetDlgItem(w, kAnchorCellEdit));
    t::PumpMessages();
    refusedShown = AnchorCell(w, 2, 2);
    boxesBeforeOk = ui.boxes().size();
    t::SetText(w, kAnchorHeightEdit, L"1.80");
    // The target anchor and room stand groups are hidden and collapsed: OK, below them in the
    // template, moved up into their place.
    RECT ok{}, group{};
    GetWindowRect(GetDlgItem(w, IDOK), &ok);
    GetWindowRect(GetDlgItem(w, kAnchorStandGroup), &group);
    collapsed = !t::IsVisible(w, kAnchorTargetGroup) && !t::IsVisible(w, kAnchorStandGroup) && ok.top < group.bottom;
    std::vector<unsigned> pixels;
    int width = 0;
    t::SavePrintedScreenshot(w, Screenshot("anchor_points.png"), &pixels, &width);
    printedWidth = static_cast<unsigned>(width);
    return t::Click(w, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(owner), IDOK);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Left corner", L"Centre", L"Right corner"}));
  EXPECT_EQ(walls, (std::vector<std::wstring>{L"Front wall", L"Front wall", L"Front wall"}));
  wchar_t expected[32];
  swprintf(expected, 32, L"%0.3f", -0.8 * half);
  EXPECT_EQ(positions[0], expected);
  EXPECT_EQ(positions[1], L"0.000");
  EXPECT_TRUE(dropListShown);
  EXPECT_EQ(wallAfter, L"Left wall");
  EXPECT_EQ(chosenPosition, L"0.000");  // from the front wall to a side wall
  EXPECT_TRUE(editShown);
  EXPECT_EQ(positionAfter, L"1.500");
  EXPECT_EQ(otherRowAfter, L"untouched");
  EXPECT_EQ(targetRows, 5);
  EXPECT_EQ(firstTarget, L"Driven bird|Left corner, Centre|Room peg 1");
  EXPECT_EQ(standRows, 2);
  EXPECT_EQ(firstStand, L"Room peg 1");
  EXPECT_EQ(refusedShown, L"1.500");
  EXPECT_EQ(boxesBeforeOk, 0u);
  EXPECT_TRUE(collapsed);
  EXPECT_GT(printedWidth, 0u);
  // The result is the layout's own placement of its stands from the values written (a failure
  // of it reported once).
  const int applied = dlg.ApplyChanges(layout);
  EXPECT_EQ(applied, layout.GetPlacementResult());
  EXPECT_EQ(ui.boxes().size(), applied == 0 ? 0u : 1u);
  EXPECT_EQ(layout.ReadSettingInt(nullptr, L"AnchorPointWall_0", -1), 2);
  EXPECT_NEAR(layout.ReadSettingDouble(nullptr, L"AnchorPointPos_0", 1), 0, 1e-9);
  EXPECT_NEAR(layout.ReadSettingDouble(nullptr, L"AnchorPointPos_2", 0), 1.5 / half, 1e-9);
  EXPECT_NEAR(layout.ReadSettingDouble(nullptr, L"AnchorShooterHeight", 0), 1.8, 1e-9);
  EXPECT_NE(layout.ReadSetting(nullptr, L"RoomStandPos_0", L"none"), L"none");
  EXPECT_NE(layout.ReadSetting(nullptr, L"RoomDimensions", L"none"), L"none");
  // The prefix's data folder keeps nothing of the case.
  if (!layout.GetCustomSettingsPath().IsEmpty()) DeleteFileW(layout.GetCustomSettingsPath());
}

// ---- the imager view control ----

TEST(CameraViewControlTest, AHundredBySixtyControlIsBlackWithAGreyGridAndAWhiteCross) {
  ASSERT_NE(CCameraViewControl::RegisterControlClass(), 0);
  TheAppData.SimulatorImagerType = 2;
  HWND host = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"imager view", WS_POPUP | WS_VISIBLE, 40, 40, 140, 100,
                              nullptr, nullptr, nullptr, nullptr);
  HWND view = CreateWindowExW(0, L"CAMERAVIEWCLASSNAME", L"", WS_CHILD | WS_VISIBLE, 20, 20, 100, 60, host, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  auto* control = reinterpret_cast<CCameraViewControl*>(GetWindowLongPtrW(view, GWLP_USERDATA));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Frame().width, 355);
  EXPECT_EQ(control->Frame().height, 291);
  EXPECT_EQ(control->Zoom(), 1.0);
  RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  t::PumpMessages();
  HDC dc = GetDC(view);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      COLORREF expected = RGB(0, 0, 0);
      if (x == 50 || y == 30)
        expected = RGB(255, 255, 255);
      else if ((x % 10 == 0 && x != 0) || y % 10 == 0)  // column 0 would be d = 50, not below cx
        expected = RGB(128, 128, 128);
      const COLORREF got = GetPixel(dc, x, y);
      if (got != expected && wrong++ == 0)
        first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got);
    }
  }
  ReleaseDC(view, dc);
  EXPECT_EQ(wrong, 0) << first;
  EXPECT_TRUE(t::SaveScreenshot(host, Screenshot("camera_view_control.png")));
  DestroyWindow(host);
}

}  // namespace
