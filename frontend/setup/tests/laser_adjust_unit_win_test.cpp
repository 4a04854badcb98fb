// The laser adjustment dialogs under Wine on the real engine library and the emulated unit: the
// full dialog driven as a user would (an arrow button held down repeats through CRepeatingButton's
// own timer and moves head 1's laser; apply, new and OK write "velkora.hpa" keeping other units'
// lines byte for byte), and the anchor dialog on the anchored sporting layout aiming at each
// chosen anchor and writing its corrections. Printed screenshots of both.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "setup/win/anchor_points_dlg.h"
#include "setup/win/laser_adjust_dlg.h"
#include "simulator/graph_view.h"
#include "simulator/layout_engine.h"
#include "simulator/sim_events.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

std::wstring LaserWide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string LaserBin() { return Parent(Folder()); }
std::string LaserScreenshot(const char* name) {
  CreateDirectoryA((LaserBin() + "screenshots").c_str(), nullptr);
  return LaserBin() + "screenshots\\" + name;
}

std::uint16_t VKAPI LaserNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_laserLoader({{"VKSound", reinterpret_cast<void*>(&LaserNoFlightSound)}});
SimUnitControlFn g_laserControl = nullptr;

std::string LaserUnit(const std::string& command) {
  char answer[16384] = {};
  g_laserControl(command.c_str(), answer, sizeof answer);
  return answer;
}

void LoadLaserUnit() {
  if (g_laserControl) return;
  HMODULE m = LoadLibraryA((Folder() + "FTD2xx.DLL").c_str());
  ASSERT_NE(m, nullptr);
  g_laserControl = reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(m, kSimUnitControlName)));
  ASSERT_NE(g_laserControl, nullptr);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string store = std::string(temp) + "vk_laser_unit_" + std::to_string(GetCurrentProcessId()) + ".dat";
  DeleteFileA(store.c_str());
  ASSERT_EQ(LaserUnit("store " + store), "ok");
}

std::string LaserStateField(const std::string& key) {
  const std::string state = LaserUnit("state");
  const size_t at = state.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 1;
  return state.substr(from, state.find(' ', from) - from);
}

size_t LaserLogLines() {
  const std::string log = LaserUnit("log");
  size_t lines = 0;
  for (char c : log)
    if (c == '\n') ++lines;
  return lines;
}

class LaserWindowlessHost : public GraphViewHost {
 public:
  void* Window() override { return nullptr; }
  void* ParentWindow() override { return nullptr; }
  void Repaint() override {}                       // no window: the dialog only aims the lasers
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
  void PlaySoundFile(const CString&) override {}  // the laser dialogs play no sound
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

bool g_laserHeld = false;
bool LaserHeldProbe() { return g_laserHeld; }

std::string LaserFileBytes(const CString& path) {
  std::ifstream in(path.ToUtf8(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ButtonFont {
  std::wstring text, face;
  int charset = -1, height = 0, weight = 0;
};
ButtonFont FontOf(HWND dialog, int id) {
  ButtonFont f;
  wchar_t text[8] = {};
  GetDlgItemTextW(dialog, id, text, 8);
  f.text = text;
  HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (font != nullptr && GetObjectW(font, sizeof lf, &lf) != 0) {
    f.face = lf.lfFaceName;
    f.charset = lf.lfCharSet;
    f.height = lf.lfHeight;
    f.weight = lf.lfWeight;
  }
  return f;
}

class LaserOnTheUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadRootMessageSection(LaserWide(LaserBin()).c_str(), L"eng"); }
  void SetUp() override {
    LoadLaserUnit();
    ASSERT_EQ(LaserUnit("reset"), "ok");
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    TheAppData.UsableWallLeft = 2.0f;
    TheAppData.UsableWallRight = 3.0f;
    TheAppData.CeilingHeight = 2.4f;
    TheAppData.ShooterHeight = 1.6f;
    TheAppData.ImperialMeasures = 0;
    TheAppData.TiltAngle = 0;
    SimEventState::Instance().Clear();
    view = std::make_unique<GraphView>(TheAppData, g_laserLoader, host);
    view->Engine().SetLibraryName(LaserWide(LaserBin() + "VKGraph.dll").c_str());
    ASSERT_EQ(view->Engine().Load(), 1);
    t::UiRecorder quiet;
    ASSERT_EQ(view->OpenSimulator(CVKGraphFunc::kOpenForced), 0) << quiet.boxes().size();
    int calibrationError = 0;
    ASSERT_EQ(TheAppData.ReadSimulatorCalibration(view->Engine(), CAppData::kReadServoOffsets | CAppData::kReadOnly,
                                                  &calibrationError),
              0);
    ASSERT_EQ(view->SetV3Environment(true), 0);
    owner = CreateWindowExW(0, L"STATIC", L"laser owner", WS_POPUP | WS_VISIBLE, 500, 400, 20, 20, nullptr, nullptr,
                            nullptr, nullptr);
    SimEventState::Instance().SetEventWindow(owner);
    engine = std::make_unique<VKGraphLayoutEngine>(view->Engine(), owner);
    CLaserAdjustDlg::SetLeftButtonProbe(LaserHeldProbe);
    g_laserHeld = false;
    hpa = TheAppData.DataFilePath(L"velkora.hpa");
  }
  void TearDown() override {
    CLaserAdjustDlg::SetLeftButtonProbe(nullptr);
    DeleteFileW(hpa);
    engine.reset();
    view->Engine().SimClose();
    view->Engine().CloseStream(0);
    view->Engine().Close();
    view.reset();
    DestroyWindow(owner);
    SimEventState::Instance().Clear();
  }

  LaserWindowlessHost host;
  std::unique_ptr<GraphView> view;
  std::unique_ptr<VKGraphLayoutEngine> engine;
  HWND owner = nullptr;
  CString hpa;
};

// Held arrow buttons repeat by CRepeatingButton's own timer and move head 1's laser; apply, new
// and OK write the unit's lines into "velkora.hpa" and leave another unit's line as it was.
TEST_F(LaserOnTheUnit, TheFullDialogMovesHeadOneAndSavesTheUnitsLines) {
  const std::string other = "1.4242=0.5,1.2,0,0,3,4,5,6,*,Another unit\r\r\n";
  {
    std::ofstream out(hpa.ToUtf8(), std::ios::binary);
    out << "\xEF\xBB\xBF" << other;
  }
  const std::uint32_t serial = engine->GetUnitSerialNumber();
  ASSERT_NE(serial, 0u);
  CLaserAdjustDlg dlg(TheAppData, *view, *engine);
  std::string servoBefore, servoHeld, servoAfter;
  size_t logBefore = 0, logAfter = 0;
  int nudgesWhileHeld = 0;
  float offsetBefore = 0, offsetAfter = 0;
  ButtonFont small, large, centre;
  std::wstring caption, firstName, newName;
  int rowsAfterNew = 0;
  bool oneHeadTextHidden = false, head2Shown = false;
  unsigned printedWidth = 0;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    wchar_t title[100] = {};
    GetWindowTextW(w, title, 100);
    caption = title;
    firstName = t::GetText(w, kLaserName);
    small = FontOf(w, 1005);
    large = FontOf(w, 1010);
    centre = FontOf(w, kLaserCentre1);
    oneHeadTextHidden = !t::IsVisible(w, kLaserOneHeadText);
    head2Shown = t::IsVisible(w, 1018);
    LaserAdjustCore* c = dlg.Core();
    servoBefore = LaserStateField("servo1");
    logBefore = LaserLogLines();
    offsetBefore = c->Current()->offsets[0][0];
    // Head 1's large right arrow pressed and held: the first repeat after 200 ms, then every 20.
    HWND right = GetDlgItem(w, 1010);
    g_laserHeld = true;
    SendMessageW(right, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    const float step = c->Current()->steps[0][0][0];
    t::PumpUntil([&] { return step != 0 && c->Current()->offsets[0][0] >= offsetBefore + 3 * 5 * step; }, 10000);
    SendMessageW(right, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    g_laserHeld = false;
    t::PumpMessages();
    offsetAfter = c->Current()->offsets[0][0];
    nudgesWhileHeld = step != 0 ? static_cast<int>((offsetAfter - offsetBefore) / (5 * step) + 0.5f) : 0;
    t::PumpUntil([&] { return LaserStateField("servo1") != servoBefore; }, 5000);
    servoHeld = LaserStateField("servo1");
    logAfter = LaserLogLines();
    // Apply with a new name, then a new position, then OK.
    t::SetText(w, kLaserName, L"Mark A");
    t::Click(w, kLaserApply);
    t::Click(w, kLaserNew);
    newName = t::GetText(w, kLaserName);
    rowsAfterNew = static_cast<int>(SendDlgItemMessageW(w, kLaserList, LVM_GETITEMCOUNT, 0, 0));
    c->OnCommand(1003);
    servoAfter = LaserStateField("servo1");
    std::vector<unsigned> pixels;
    int width = 0;
    t::SavePrintedScreenshot(w, LaserScreenshot("laser_adjust.png"), &pixels, &width);
    printedWidth = static_cast<unsigned>(width);
    return t::Click(w, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(owner), IDOK);
  EXPECT_EQ(caption, L"Laser adjustment");
  EXPECT_EQ(firstName, L"Position 1");
  // The glyphs and fonts of the arrow buttons (Wine's Wingdings draws the small arrows only).
  EXPECT_EQ(small.text, std::wstring(1, wchar_t(0xE7)));
  EXPECT_EQ(small.face, L"Wingdings");
  EXPECT_EQ(small.charset, SYMBOL_CHARSET);
  EXPECT_EQ(small.height, 13);
  EXPECT_EQ(small.weight, FW_NORMAL);
  EXPECT_EQ(large.text, std::wstring(1, wchar_t(0xF0)));
  EXPECT_EQ(large.face, L"Wingdings");
  EXPECT_EQ(large.height, 26);
  EXPECT_NE(centre.face, L"Wingdings");
  EXPECT_TRUE(oneHeadTextHidden);
  EXPECT_TRUE(head2Shown);
  // At least the immediate command and two repeats moved head 1; the unit heard the aims.
  EXPECT_GE(nudgesWhileHeld, 3) << offsetBefore << " -> " << offsetAfter;
  EXPECT_NE(servoHeld, servoBefore) << servoBefore;
  EXPECT_GT(logAfter, logBefore + 2 * 3);
  EXPECT_NE(servoAfter, "");
  EXPECT_EQ(newName, L"Position 2");
  EXPECT_EQ(rowsAfterNew, 2);
  EXPECT_GT(printedWidth, 0u);
  EXPECT_TRUE(ui.boxes().empty());
  const std::string bytes = LaserFileBytes(hpa);
  ASSERT_GE(bytes.size(), 3 + other.size());
  EXPECT_EQ(bytes.substr(0, 3 + other.size()), "\xEF\xBB\xBF" + other);
  const std::string key = "." + std::to_string(serial) + "=";
  EXPECT_NE(bytes.find(key), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",m,Mark A\r\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",m,Position 2\r\r\n"), std::string::npos) << bytes;
}

// The anchored sporting layout: the dialog opens on the first anchor, aims at each anchor chosen
// and OK writes each anchor's correction for the unit into the layout's ".custom" settings.
TEST_F(LaserOnTheUnit, TheAnchorDialogAimsAtEachChosenAnchor) {
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(
      layout.Load(LaserWide(LaserBin() + "Layouts4\\sporting-anchors.wdf").c_str(), CWorldDefinition::kLoadCustom), 0);
  layout.SetAnchorMode(1);
  ASSERT_TRUE(view->LoadWorld(layout.GetPath(), 0));
  view->SetWorldExtent(layout);
  const std::uint32_t serial = engine->GetUnitSerialNumber();
  CLaserAnchorAdjustDlg dlg(TheAppData, *view, *engine, layout, 1, nullptr);
  std::wstring caption, surface, text1;
  std::vector<std::string> servos;
  std::vector<int> anchors;
  bool nameHidden = false;
  unsigned printedWidth = 0;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    wchar_t title[100] = {};
    GetWindowTextW(w, title, 100);
    caption = title;
    surface = t::GetText(w, kLaserName);
    text1 = t::GetText(w, kLaserAnchorText1);
    nameHidden = !t::IsVisible(w, kLaserAnchorName);
    servos.push_back(LaserStateField("servo1"));
    anchors.push_back(dlg.AnchorCore()->CurrentAnchor());
    for (int i : {2, 1}) {
      t::SelectComboIndex(w, kLaserDirection, i);
      t::PumpUntil([&] { return LaserStateField("servo1") != servos.back(); }, 5000);
      servos.push_back(LaserStateField("servo1"));
      anchors.push_back(dlg.AnchorCore()->CurrentAnchor());
    }
    t::Click(w, 1004);  // head 1 up, large
    std::vector<unsigned> pixels;
    int width = 0;
    t::SavePrintedScreenshot(w, LaserScreenshot("laser_anchor_adjust.png"), &pixels, &width);
    printedWidth = static_cast<unsigned>(width);
    return t::Click(w, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(owner), IDOK);
  EXPECT_EQ(caption, L"Laser anchor points");
  EXPECT_EQ(surface, L"Front wall");
  EXPECT_FALSE(text1.empty());
  EXPECT_TRUE(nameHidden);
  EXPECT_EQ(anchors, (std::vector<int>{0, 2, 1}));
  ASSERT_EQ(servos.size(), 3u);
  EXPECT_NE(servos[1], servos[0]);
  EXPECT_NE(servos[2], servos[1]);
  EXPECT_GT(printedWidth, 0u);
  EXPECT_TRUE(ui.boxes().empty());
  for (int i = 0; i < 3; ++i) {
    CString key;
    key.Format(L"HeadAdjustment_%d.%u", i, serial);
    CLaserPosition back(TheAppData);
    EXPECT_EQ(layout.LoadHeadAdjustment(i, serial, back, 0), 0) << i;
  }
  if (!layout.GetCustomSettingsPath().IsEmpty()) DeleteFileW(layout.GetCustomSettingsPath());
}

// The anchor points dialog's laser anchors button (1574) runs the laser anchor dialog on the
// anchors being edited: a position typed for the centre anchor is what the laser dialog shows.
TEST_F(LaserOnTheUnit, TheAnchorDialogsButtonShowsItsPendingPosition) {
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(
      layout.Load(LaserWide(LaserBin() + "Layouts4\\sporting-anchors.wdf").c_str(), CWorldDefinition::kLoadCustom), 0);
  layout.SetAnchorMode(1);
  ASSERT_TRUE(view->LoadWorld(layout.GetPath(), 0));
  view->SetWorldExtent(layout);
  int runs = 0;
  LaserAnchorRunner runner = [&](CWorldDefinition& adjusted, int mode, const AnchorPointsCore& edits) {
    ++runs;
    return RunLaserAnchorAdjust(GetActiveWindow(), TheAppData, *view, *engine, adjusted, mode, &edits.AnchorEdits());
  };
  CAnchorPointsDlg anchors(TheAppData, layout, *engine, nullptr, runner, true);
  std::wstring shown;
  int anchorShown = -1;
  bool buttonEnabled = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) -> int {
    buttonEnabled = t::IsEnabled(w, kAnchorLaserButton);
    CString text;
    anchors.Core().EditPosition(1, L"-0.75", text);
    t::Click(w, kAnchorLaserButton);
    return t::Click(w, IDCANCEL);
  });
  ui.Drive([&](HWND w) -> int {
    t::SelectComboIndex(w, kLaserDirection, 1);
    shown = t::GetText(w, kLaserAnchorText1);
    anchorShown = static_cast<int>(SendDlgItemMessageW(w, kLaserDirection, CB_GETCURSEL, 0, 0));
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(anchors.DoModal(owner), IDCANCEL);
  EXPECT_TRUE(buttonEnabled);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(anchorShown, 1);
  EXPECT_EQ(shown, L"0.75 m left of the centre") << shown;
  if (!layout.GetCustomSettingsPath().IsEmpty()) DeleteFileW(layout.GetCustomSettingsPath());
}

// The notice: message 164 in an OK/Cancel box, Cancel the default, caption message 1.
TEST_F(LaserOnTheUnit, TheNoticeAsksWithCancelAsDefault) {
  t::UiRecorder ui;
  ui.Answer(IDOK);
  EXPECT_EQ(ShowLaserAdjustNotice(owner), IDOK);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].caption, L"Laser adjustment");
  EXPECT_EQ(ui.boxes()[0].style & (MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2),
            static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
}

}  // namespace
