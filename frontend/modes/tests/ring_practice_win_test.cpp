// Ring-target practice's panel and window under Wine on their templates with the shipped texts and
// a recording engine: Start points the laser and swaps the buttons, posted shot messages draw hits
// and move the score line and the elapsed time, the limits' box enables its controls, a refused
// diameter starts nothing. The panel and the window are kept as bin\screenshots\ring_practice.png
// and ring_practice_window.png; the one-window view (ring_practice_view.png) runs the same on its own
// controls.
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
  TheAppData.ImperialMeasures = 0;  // the diameter in centimetres, whatever the system's locale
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

// The one-window view as a child of the frame: its own settings and buttons; Start points the laser
// and takes the simulator's events; the first shot only keeps the spot (a centre mark, no
// calibration), later ones are scored with every shot after the first counted; Tab moves among its
// controls through its dialog keys; Close stops, gives the events back and closes the views; the
// close button keeps to the bottom right corner.
TEST(RingPracticeWin, TheViewRunsThePracticeInOneWindow) {
  TheAppData.SetDefaults(2);
  TheAppData.ImperialMeasures = 0;  // the diameter in centimetres, whatever the system's locale
  TheAppData.BuildFilePaths();
  ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
  vk::testing::UiRecorder ui;
  namespace t = vk::testing;

  WNDCLASSW c{};
  c.lpfnWndProc = DefWindowProcW;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"VkRingPracticeViewHost";
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassW(&c);
  HWND frame = CreateWindowExW(0, L"VkRingPracticeViewHost", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 760, 520,
                               nullptr, nullptr, c.hInstance, nullptr);
  ASSERT_NE(frame, nullptr);
  RecordingPracticeHost host;
  NoRandom random;
  vk::testing::HandClock clock;
  CTargetPracticeView view(TheAppData, host, random, clock);
  ASSERT_NE(view.Create(frame), nullptr);
  view.SetWindowPos(nullptr, 0, 0, 720, 460, SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(host.eventWindow, nullptr);  // not before Start
  EXPECT_EQ(t::GetText(view, kPracticeDiameter), L"20");
  EXPECT_EQ(t::GetText(view, kPracticeClose), L"Close");
  EXPECT_TRUE(t::IsEnabled(view, kPracticeStart));
  EXPECT_FALSE(t::IsEnabled(view, kPracticeStop));
  RECT closeRect{};
  ::GetWindowRect(view.GetDlgItem(kPracticeClose), &closeRect);
  ::MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&closeRect), 2);
  EXPECT_EQ(closeRect.right, 720 - 4);
  EXPECT_EQ(closeRect.bottom, 460 - 4);

  // Tab from the diameter goes on to the next control that takes it.
  ::SetForegroundWindow(frame);
  ::SetFocus(view.GetDlgItem(kPracticeDiameter));
  ASSERT_EQ(::GetFocus(), view.GetDlgItem(kPracticeDiameter));
  MSG tab{view.GetDlgItem(kPracticeDiameter), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(view.PreTranslateMessage(&tab));
  EXPECT_EQ(::GetFocus(), view.GetDlgItem(kPracticeStart));
  MSG outside{frame, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(view.PreTranslateMessage(&outside));

  t::SetText(view, kPracticeDiameter, L"abc");
  t::Click(view, kPracticeStart);
  EXPECT_EQ(ui.boxes().size(), 1u);  // the range warning
  EXPECT_EQ(CountOf(host.calls, "target"), 0);
  EXPECT_EQ(host.eventWindow, nullptr);
  t::SetText(view, kPracticeDiameter, L"20");
  t::Click(view, kPracticeStart);
  EXPECT_EQ(CountOf(host.calls, "target"), 1);
  EXPECT_EQ(host.eventWindow, view.m_hWnd);
  EXPECT_FALSE(t::IsEnabled(view, kPracticeStart));
  EXPECT_TRUE(t::IsEnabled(view, kPracticeStop));
  EXPECT_EQ(t::GetText(view, kPracticeViewScore), L"Score 0 from 0 shots");

  CTargetControl* target = CTargetControl::FromWindow(view.GetDlgItem(kPracticeTarget));
  ASSERT_NE(target, nullptr);
  RECT client{};
  ::GetClientRect(*target, &client);
  ASSERT_GT(client.right, 100);
  EXPECT_GE(client.bottom, client.right);                                 // the face's rings as wide as the scored ones
  EXPECT_NEAR(view.Practice().Scale(), 100.0 / 20 * client.right, 1e-9);  // the fraction kept
  std::uint8_t record[460] = {};
  auto shoot = [&] {
    ::PostMessageW(view, CTargetPracticeView::kShotMessage, 1, reinterpret_cast<LPARAM>(record));
    t::PumpMessages();
  };
  shoot();  // the spot kept: a centre mark, no calibration
  EXPECT_EQ(CountOf(host.calls, "calibrate"), 0);
  ASSERT_EQ(target->Face().Hits().size(), 1u);
  EXPECT_EQ(target->Face().Hits()[0], (RingTargetHit{0, 0}));
  const double scale = view.Practice().Scale();
  host.aimX = static_cast<float>(-50.5 / scale);  // 50 pixels left, 20 low
  host.aimY = static_cast<float>(-19.5 / scale);
  shoot();
  ASSERT_EQ(target->Face().Hits().size(), 2u);
  EXPECT_EQ(target->Face().Hits()[1], (RingTargetHit{-50, 20}));
  const int score = RingPractice::RingScore(-50, 20, (client.right / 2) / 10, true);
  EXPECT_EQ(t::GetText(view, kPracticeViewScore), L"Score " + std::to_wstring(score) + L" from 1 shots");
  EXPECT_EQ(CountOf(host.calls, "sound"), 2);
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(t::SaveScreenshot(frame, "screenshots\\ring_practice_view.png"));

  t::Click(view, kPracticeClose);
  EXPECT_EQ(CountOf(host.calls, "stop"), 1);
  EXPECT_EQ(host.eventWindow, nullptr);
  EXPECT_TRUE(host.closed);
  view.DestroyWindow();
  DestroyWindow(frame);
}

}  // namespace
