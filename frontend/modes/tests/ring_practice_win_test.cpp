// Ring-target practice's panel and window under Wine on their templates with the shipped texts and
// a recording engine: Start points the laser and swaps the buttons, posted shot messages draw hits
// and move the score line and the elapsed time, the limits' box enables its controls, a refused
// diameter starts nothing. The panel and the window are kept as bin\screenshots\ring_practice.png
// and ring_practice_window.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/random_source.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "modes/win/ring_practice_win.h"
#include "modes/win/target_control.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "rifle_test_support.h"
#include "vkgraph.h"

namespace {

// The main window's side: a recording engine, the shot records posted by address.
struct RecordingPracticeHost : PracticeHost, RingPracticeEngine {
  std::vector<std::string> calls;
  float aimX = 0, aimY = 0;
  HWND eventWindow = nullptr;
  bool closed = false;

  RingPracticeEngine& PracticeEngine() override { return *this; }
  void TakeSimulatorEvents(HWND window) override { eventWindow = window; }
  void GiveBackSimulatorEvents() override { eventWindow = nullptr; }
  bool CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) override {
    std::memcpy(record, reinterpret_cast<const void*>(posted), sizeof record);
    return true;
  }
  void CloseAuxiliaryViews() override { closed = true; }
  void PlayShotSound() override { calls.emplace_back("sound"); }
  bool SimulatorReady() override { return true; }
  void SendSimValues() override { calls.emplace_back("simvalues"); }
  void SendEnvironment() override { calls.emplace_back("environment"); }
  int ShowStaticTarget(float, float) override {
    calls.emplace_back("target");
    return 0;
  }
  int CalibrateMuzzle(MuzzleCalibrationEx&) override {
    calls.emplace_back("calibrate");
    return 0;
  }
  int Aim(AimRequest& r) override {
    r.errorFirst = aimX;
    r.errorSecond = aimY;
    return 0;
  }
  void StopTarget() override { calls.emplace_back("stop"); }
  void ShowPracticeCaption(bool) override {}  // the 3D view's caption: no view here
  void ReportError(int, const wchar_t*) override { calls.emplace_back("error"); }
};

struct NoRandom : RandomSource {
  int Next() override { return 16384; }
};

int CountOf(const std::vector<std::string>& calls, const char* call) {
  int n = 0;
  for (const std::string& c : calls) n += c == call ? 1 : 0;
  return n;
}

TEST(RingPracticeWin, ThePanelStartsAndPostedShotsDrawAndScore) {
  TheAppData.SetDefaults(2);
  TheAppData.BuildFilePaths();
  ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
  vk::testing::UiRecorder ui;
  namespace t = vk::testing;

  WNDCLASSW c{};
  c.lpfnWndProc = DefWindowProcW;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"VkRingPracticeHost";
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassW(&c);
  HWND frame = CreateWindowExW(0, L"VkRingPracticeHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 520, nullptr,
                               nullptr, c.hInstance, nullptr);
  ASSERT_NE(frame, nullptr);
  RecordingPracticeHost host;
  NoRandom random;
  vk::testing::HandClock clock;
  CTargetPracticePanelForm panel;
  ASSERT_NE(panel.Create(frame), nullptr);
  panel.SetHost(&host);
  panel.SetWindowPos(nullptr, 0, 0, 230, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
  CTargetPracticeDlg practice(TheAppData, host, panel, random, clock);
  // Not owned by the test's frame: with no window manager an owner may be stacked over its window.
  ASSERT_NE(practice.Create(nullptr), nullptr);
  practice.SetWindowPos(HWND_TOP, 710, 0, 420, 460, SWP_SHOWWINDOW);  // beside the frame
  EXPECT_EQ(host.eventWindow, practice.m_hWnd);
  EXPECT_EQ(t::GetText(panel, kPracticeDiameter), L"20");
  EXPECT_EQ(t::GetText(panel, kPracticeStart), L"Start");
  EXPECT_TRUE(t::IsEnabled(panel, kPracticeStart));
  EXPECT_FALSE(t::IsEnabled(panel, kPracticeStop));
  EXPECT_FALSE(t::IsEnabled(panel, kPracticeShotLimit));
  t::Click(panel, kPracticeLimits);
  EXPECT_TRUE(t::IsEnabled(panel, kPracticeShotLimit));
  t::Click(panel, kPracticeLimits);

  // A refused diameter: the range warning, nothing started.
  t::SetText(panel, kPracticeDiameter, L"0");
  t::Click(panel, kPracticeStart);
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(CountOf(host.calls, "target"), 0);
  t::SetText(panel, kPracticeDiameter, L"20");

  CTargetControl* target = CTargetControl::FromWindow(practice.GetDlgItem(kPracticeTarget));
  ASSERT_NE(target, nullptr);
  // The control fills the window's template, so its width sets the scale.
  RECT client{};
  ::GetClientRect(*target, &client);
  ASSERT_GT(client.right, 100);
  t::Click(panel, kPracticeStart);
  EXPECT_EQ(CountOf(host.calls, "target"), 1);
  EXPECT_FALSE(t::IsEnabled(panel, kPracticeStart));
  EXPECT_TRUE(t::IsEnabled(panel, kPracticeStop));
  EXPECT_EQ(t::GetText(panel, kPracticeScore), L"Score 0 from 0 shots");

  std::uint8_t record[460] = {};
  const std::int16_t spot[2] = {250, 300};
  std::memcpy(record + 4, spot, sizeof spot);
  auto shoot = [&] {
    ::PostMessageW(practice, CTargetPracticeDlg::kShotMessage, 1, reinterpret_cast<LPARAM>(record));
    t::PumpMessages();
  };
  clock.now = 1000;
  shoot();  // the calibration shot: the centre
  EXPECT_EQ(CountOf(host.calls, "calibrate"), 1);
  ASSERT_EQ(target->Face().Hits().size(), 1u);
  const double scale = practice.Practice().Scale();
  host.aimX = static_cast<float>(30.5 / scale);  // 30 pixels right, 40 high
  host.aimY = static_cast<float>(40.5 / scale);
  shoot();
  ASSERT_EQ(target->Face().Hits().size(), 2u);
  EXPECT_EQ(target->Face().Hits()[1], (RingTargetHit{30, -40}));
  const int ring = (client.right / 2) / 10;
  const int score = RingPractice::RingScore(30, -40, ring, true);
  EXPECT_EQ(t::GetText(panel, kPracticeScore), L"Score " + std::to_wstring(score) + L" from 1 shots");
  // Another wParam is not a shot.
  ::PostMessageW(practice, CTargetPracticeDlg::kShotMessage, 2, reinterpret_cast<LPARAM>(record));
  t::PumpMessages();
  EXPECT_EQ(target->Face().Hits().size(), 2u);

  clock.now = 3500;
  ::SendMessageW(practice, WM_TIMER, CTargetPracticeDlg::kTimer, 0);
  EXPECT_EQ(t::GetText(panel, kPracticeElapsed), L"2.5");
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(t::SaveScreenshot(frame, "screenshots\\ring_practice.png"));
  EXPECT_TRUE(t::SaveScreenshot(practice, "screenshots\\ring_practice_window.png"));

  t::Click(panel, kPracticeStop);
  EXPECT_EQ(CountOf(host.calls, "stop"), 1);
  EXPECT_TRUE(t::IsEnabled(panel, kPracticeStart));
  EXPECT_FALSE(t::IsEnabled(panel, kPracticeStop));
  t::Click(panel, kPracticeReset);
  EXPECT_EQ(t::GetText(panel, kPracticeScore), L"Score 0 from 0 shots");
  t::Click(panel, kPracticeClose);
  EXPECT_TRUE(host.closed);

  practice.DestroyWindow();
  EXPECT_EQ(host.eventWindow, nullptr);  // given back
  DestroyWindow(frame);
}

}  // namespace
