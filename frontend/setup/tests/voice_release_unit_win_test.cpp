// The voice release set-up on the real engine and the emulated unit (the stand-in FTD2xx.DLL
// beside this program): with the unit's microphone the trackbar sets the unit's acoustic
// threshold, the laser is put to head 1, the dialog holds the simulator event window while it
// is open, and a call the unit hears shows for about 300 ms.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_capture_endpoints.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "graph_flights.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "setup/win/voice_release_dlg.h"
#include "simulator/vkgraph_func.h"
#include "simulator/win/system_simulator_platform.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

std::string Here() { return Folder(); }
std::string Bin() { return Parent(Folder()); }
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

SimUnitControlFn g_control = nullptr;

std::string Control(const std::string& command) {
  char answer[2048] = {};
  g_control(command.c_str(), answer, sizeof answer);
  return answer;
}

// The unit through the engine binding, as the frame's simulator view reaches it.
class EngineUnit : public VoiceReleaseUnit {
 public:
  explicit EngineUnit(CVKGraphFunc& engine) : m_engine(engine) {}
  void PointLaser(const SimTargetRecord& target) override { targetResult = m_engine.SimTarget(&target); }
  void SendThreshold(int threshold) override {
    std::uint16_t level = 0;
    m_engine.SimARThreshold(static_cast<std::uint16_t>(threshold), &level);
  }
  void StopMotion() override { m_engine.SimStop(-1); }
  int targetResult = -1;

 private:
  CVKGraphFunc& m_engine;
};

bool AcousticReleaseArmed(const std::string& state) {
  const size_t at = state.find("motion=");
  return at != std::string::npos && (std::stoul(state.substr(at + 7, 2), nullptr, 16) & 0x40) != 0;
}

class VoiceReleaseOnTheUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(CopyIfDifferent(Bin() + "simunit\\FTD2xx.DLL", Here() + "FTD2xx.DLL"));
    HMODULE driver = LoadLibraryA((Here() + "FTD2xx.DLL").c_str());
    ASSERT_NE(driver, nullptr);
    g_control =
        reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(driver, kSimUnitControlName)));
    ASSERT_NE(g_control, nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string store = std::string(temp) + "vk_voice_unit_" + std::to_string(GetCurrentProcessId()) + ".dat";
    DeleteFileA(store.c_str());
    ASSERT_EQ(Control("store " + store), "ok");
    ASSERT_TRUE(LoadRootMessageSection(Wide(Bin()).c_str(), L"eng"));
    CreateDirectoryA((Bin() + "screenshots").c_str(), nullptr);
  }
  void SetUp() override {
    ASSERT_EQ(Control("reset"), "ok");
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    engine.SetLibraryName(Wide(Bin() + "VKGraph.dll").c_str());
    ASSERT_EQ(engine.Load(), 1);
    t::UiRecorder quiet;
    ASSERT_EQ(engine.OpenSimulator(1), 0);
    HMODULE graph = GetModuleHandleW(Wide(Bin() + "VKGraph.dll").c_str());
    const char* failed = "";
    ASSERT_EQ(vk::motion::testing::SetUpScene(graph, vk::engine::testing::StillAir(), &failed), 0) << failed;
    settings.arThreshold = 60;
    settings.microphoneThreshold = 300;
  }
  void TearDown() override {
    engine.SimClose();
    SimEventState::Instance().SetEventWindow(nullptr);
  }
  CVKGraphFunc engine{TheAppData, SystemSimulatorPlatform::Instance()};
  EngineUnit unit{engine};
  t::FakeCaptureEndpoints devices;  // no computer microphone
  VoiceReleaseSettings settings;
};

TEST_F(VoiceReleaseOnTheUnit, TheTrackbarSetsTheUnitsThresholdAndACallShowsFor300Ms) {
  const HWND frame = reinterpret_cast<HWND>(0x1234);  // the event window before the dialog
  for (const int button : {IDOK, IDCANCEL}) {
    SimEventState::Instance().SetEventWindow(frame);
    ASSERT_EQ(Control("log clear"), "ok");
    CVoiceReleaseConfigDlg dlg(unit, devices, SystemSimulatorPlatform::Instance(), SystemWaitClock(), settings);
    void* held = nullptr;
    HWND dialog = nullptr;
    std::string state, log;
    std::wstring heard;
    bool shown = false, gone = false, screenshot = false;
    DWORD shownFor = 0;
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      dialog = w;
      held = SimEventState::Instance().EventWindow();
      log = Control("log");
      HWND bar = GetDlgItem(w, IDC_VOICE_SENSITIVITY);
      SendMessageW(bar, TBM_SETPOS, TRUE, 300);
      SendMessageW(w, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
      state = Control("state");
      // The unit hears a call only once its acoustic release is armed (motion bit 0x40).
      EXPECT_TRUE(t::PumpUntil([] { return AcousticReleaseArmed(Control("state")); }, 5000)) << Control("state");
      EXPECT_EQ(Control("call"), "ok");
      shown = t::PumpUntil([&] { return !t::GetText(w, IDC_VOICE_HEARD).empty(); }, 5000);
      const DWORD at = GetTickCount();
      heard = t::GetText(w, IDC_VOICE_HEARD);
      if (button == IDOK) screenshot = t::SaveScreenshot(w, Bin() + "screenshots\\voice_release_unit_call.png");
      gone = t::PumpUntil([&] { return t::GetText(w, IDC_VOICE_HEARD).empty(); }, 5000);
      shownFor = GetTickCount() - at;
      return t::Click(w, button);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), button);
    EXPECT_EQ(unit.targetResult, 0);
    EXPECT_EQ(held, dialog) << button;
    EXPECT_NE(state.find(" threshold=90 "), std::string::npos) << state;
    // Head 1 moved with its laser off, or where it stands already its laser switched off.
    EXPECT_TRUE(log.find("\n81 ") != std::string::npos || log.find("\n8d 04") != std::string::npos) << log;
    EXPECT_TRUE(shown) << button;
    EXPECT_EQ(heard, L"Call heard");
    EXPECT_TRUE(gone);
    EXPECT_GE(shownFor, 150u);  // 300 ms after the call, less the time it took to see it
    EXPECT_LE(shownFor, 2000u);
    if (button == IDOK) {
      EXPECT_TRUE(screenshot);
      EXPECT_EQ(dlg.Settings().arThreshold, 90);
    } else {
      EXPECT_EQ(dlg.Settings().arThreshold, 60);
    }
    EXPECT_EQ(SimEventState::Instance().EventWindow(), frame) << button;
  }
}

}  // namespace
