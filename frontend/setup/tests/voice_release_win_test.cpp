// The voice release set-up driven as a user would: on scripted devices whose level the test
// sets (the dialog's own meter reads them on its thread and posts to the dialog), and on the
// system's Core Audio devices as Wine gives them.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_capture_endpoints.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "setup/win/voice_release_dlg.h"
#include "simulator/win/core_audio_endpoints.h"
#include "simulator/win/system_simulator_platform.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

// Folds the laser record into the call's text, so that one comparison of the list checks its head
// and options as well as the order of calls.
struct RecordingUnit : VoiceReleaseUnit {
  std::vector<std::string> calls;
  void PointLaser(const SimTargetRecord& target) override {
    calls.push_back("target head " + std::to_string(target.head) + " options " + std::to_string(target.options));
  }
  void SendThreshold(int threshold) override { calls.push_back("threshold " + std::to_string(threshold)); }
  void StopMotion() override { calls.push_back("stop"); }
};

// Moves the trackbar as a user's drag ends.
void MoveTrackbar(HWND dialog, int position) {
  HWND bar = GetDlgItem(dialog, IDC_VOICE_SENSITIVITY);
  // TBM_SETPOS moves the thumb but does not notify the parent, so the WM_HSCROLL that the end of a
  // drag would bring is sent by hand.
  SendMessageW(bar, TBM_SETPOS, TRUE, position);
  SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
}

int Trackbar(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_VOICE_SENSITIVITY, TBM_GETPOS, 0, 0));
}

std::wstring SelectedText(HWND dialog, int id) {
  const LRESULT i = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the marker makes that plain
  // in a failed comparison.
  if (i < 0) return L"<none>";
  wchar_t text[200] = {};
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

class VoiceReleaseWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare captions and texts in English, so this section must be loaded before a
    // dialog opens.
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    CreateDirectoryW(L"screenshots", nullptr);
    // A dialog places its trackbar from these: at (120 - 90) * 10 = 300 for the unit's microphone,
    // at 1000 - 300 = 700 for a computer's.
    settings.arThreshold = 90;
    settings.microphoneThreshold = 300;
  }
  RecordingUnit unit;
  t::FakeCaptureEndpoints endpoints;
  VoiceReleaseSettings settings;
};

TEST_F(VoiceReleaseWinTest, TheUnitsMicrophoneGetsTheTrackbarsThreshold) {
  endpoints.Add(L"{a}", L"USB microphone");
  for (const auto& [position, threshold] : std::vector<std::pair<int, int>>{{0, 120}, {1000, 20}, {995, 21}}) {
    // The unit is shared by the rounds of this loop, while each dialog starts afresh from the
    // fixture's settings and so opens at 300 again.
    unit.calls.clear();
    CVoiceReleaseConfigDlg dlg(unit, endpoints, SystemSimulatorPlatform::Instance(), SystemWaitClock(), settings);
    // These start at values the checks below reject, so a callback that never ran fails the test.
    bool unitChecked = false, devicesEnabled = true;
    int opened = -1;
    t::UiRecorder ui;
    // The callback is set before DoModal, which blocks until the click inside it closes the
    // dialog; findings go to locals and are checked afterwards.
    ui.Drive([&](HWND w) {
      unitChecked = IsDlgButtonChecked(w, IDC_VOICE_UNIT) == BST_CHECKED;
      devicesEnabled = t::IsEnabled(w, IDC_VOICE_DEVICES);
      opened = Trackbar(w);
      MoveTrackbar(w, position);
      return t::Click(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
    ASSERT_EQ(ui.modals().size(), 1u);
    EXPECT_EQ(ui.modals()[0].resource, 340u);
    EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Voice release");
    EXPECT_TRUE(unitChecked);
    EXPECT_FALSE(devicesEnabled);
    EXPECT_EQ(opened, 300);
    // Opening sends the target and the stored threshold, the end of the drag sends the new one,
    // and OK sends nothing more.
    EXPECT_EQ(unit.calls, (std::vector<std::string>{"target head 1 options 2", "threshold 90",
                                                    "threshold " + std::to_string(threshold)}));
    EXPECT_EQ(dlg.Settings().arThreshold, threshold);
    EXPECT_TRUE(dlg.Settings().microphoneId.IsEmpty());
  }
}

TEST_F(VoiceReleaseWinTest, AComputerMicrophoneShowsLevelsFromItsThresholdAndOkStoresIt) {
  endpoints.Add(L"{a}", L"USB microphone");
  endpoints.Add(L"{b}", L"USB microphone");
  settings.microphoneId = L"{b}";
  // Held by pointer so that the dialog can be destroyed inside the test, before the live streams
  // are counted.
  auto dlg = std::make_unique<CVoiceReleaseConfigDlg>(unit, endpoints, SystemSimulatorPlatform::Instance(),
                                                      SystemWaitClock(), settings);
  std::wstring level, heard, quiet, selected;
  int selection = -1, opened = -1;
  bool computerChecked = false, shown = false, stayedQuiet = false, screenshot = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    computerChecked = IsDlgButtonChecked(w, IDC_VOICE_COMPUTER) == BST_CHECKED;
    selection = static_cast<int>(SendDlgItemMessageW(w, IDC_VOICE_DEVICES, CB_GETCURSEL, 0, 0));
    selected = SelectedText(w, IDC_VOICE_DEVICES);
    opened = Trackbar(w);
    // The level is shown in thousandths of the peak: 0.42 becomes 420, which is above the
    // threshold of 300.
    endpoints.peak = 0.42F;
    // The meter reports from its own thread by posting to the dialog, so the text can appear only
    // while messages are pumped.
    shown = t::PumpUntil([&] { return t::GetText(w, IDC_VOICE_LEVEL) == L"420"; }, 5000);
    level = t::GetText(w, IDC_VOICE_LEVEL);
    heard = t::GetText(w, IDC_VOICE_HEARD);
    screenshot = t::SaveScreenshot(w, "screenshots\\voice_release_microphone.png");
    // Below the threshold (1000 - 700): nothing is shown, and the last call's text goes.
    endpoints.peak = 0.25F;
    // A condition that is never true makes this pump for the full 200 ms. If the field were
    // cleared before those reports were handled, a late 420 could fill it again.
    t::PumpUntil([] { return false; }, 200);  // the reports of 420 already posted
    SetDlgItemTextW(w, IDC_VOICE_LEVEL, L"");
    stayedQuiet = t::PumpUntil([&] { return t::GetText(w, IDC_VOICE_HEARD).empty(); }, 3000);
    // Gives reports of the lower peak time to arrive; had one been shown, the emptied field would
    // hold text again.
    t::PumpUntil([] { return false; }, 200);
    quiet = t::GetText(w, IDC_VOICE_LEVEL);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDOK);
  EXPECT_TRUE(computerChecked);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(selected, L"USB microphone");
  EXPECT_EQ(opened, 700);
  EXPECT_TRUE(shown) << t::Utf8(level);
  EXPECT_EQ(heard, L"Call heard");
  EXPECT_TRUE(screenshot);
  EXPECT_TRUE(stayedQuiet);
  EXPECT_EQ(quiet, L"");
  // With a computer microphone the unit is just stopped: no laser target and no threshold reach
  // it.
  EXPECT_EQ(unit.calls, std::vector<std::string>{"stop"});
  // The device {a} has the same name but is not opened, and {b} is opened once.
  EXPECT_EQ(endpoints.opened, std::vector<std::string>{"{b}"});
  EXPECT_EQ(dlg->Settings().microphoneThreshold, 300);
  EXPECT_EQ(dlg->Settings().microphoneId, L"{b}");
  dlg.reset();
  EXPECT_EQ(endpoints.streamsAlive, 0);  // the dialog's meter went with it
}

TEST_F(VoiceReleaseWinTest, AGoneMicrophoneOpensOnTheUnitsAndNoDeviceOffersOnlyIt) {
  struct Case {
    const char* what;
    bool device;
    bool computerEnabled;
  };
  for (const Case& c : {Case{"a stored id that is gone", true, true}, Case{"no device", false, false}}) {
    t::FakeCaptureEndpoints devices;
    if (c.device) devices.Add(L"{a}", L"USB microphone");
    settings.microphoneId = L"{gone}";
    CVoiceReleaseConfigDlg dlg(unit, devices, SystemSimulatorPlatform::Instance(), SystemWaitClock(), settings);
    // Starts as the opposite of the expected value, so the check passes only if the callback set
    // it.
    bool unitChecked = false, computerEnabled = !c.computerEnabled;
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      unitChecked = IsDlgButtonChecked(w, IDC_VOICE_UNIT) == BST_CHECKED;
      computerEnabled = t::IsEnabled(w, IDC_VOICE_COMPUTER);
      return t::Click(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL) << c.what;
    EXPECT_TRUE(unitChecked) << c.what;
    EXPECT_EQ(computerEnabled, c.computerEnabled) << c.what;
    EXPECT_EQ(dlg.Settings().microphoneId, L"{gone}") << c.what;  // Cancel keeps the settings
  }
}

// Wine's one capture endpoint, "In: default": listed, chosen by its id, handed back at OK. Its
// meter cannot start under Wine (no peak meter), so no level shows.
TEST_F(VoiceReleaseWinTest, WinesCaptureEndpointIsListedAndChosenByItsId) {
  CoreAudioEndpoints system;
  std::vector<CaptureEndpoint> listed;
  ASSERT_GE(system.List(listed), 0);
  CString id;
  for (const CaptureEndpoint& e : listed)
    if (e.name == L"In: default") id = e.id;
  // Stops here if the endpoint was not listed: with an empty id the dialog would open on the
  // unit's microphone and the wrong source would be tested.
  ASSERT_FALSE(id.IsEmpty());
  settings.microphoneId = id;
  CVoiceReleaseConfigDlg dlg(unit, system, SystemSimulatorPlatform::Instance(), SystemWaitClock(), settings);
  bool computerChecked = false, devicesEnabled = false, screenshot = false;
  std::wstring selected;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    computerChecked = IsDlgButtonChecked(w, IDC_VOICE_COMPUTER) == BST_CHECKED;
    devicesEnabled = t::IsEnabled(w, IDC_VOICE_DEVICES);
    selected = SelectedText(w, IDC_VOICE_DEVICES);
    // Lets messages already queued be handled before the picture is taken.
    t::PumpMessages();
    screenshot = t::SaveScreenshot(w, "screenshots\\voice_release_wine_device.png");
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_TRUE(computerChecked);
  EXPECT_TRUE(devicesEnabled);
  EXPECT_EQ(selected, L"In: default");
  EXPECT_TRUE(screenshot);
  EXPECT_EQ(dlg.Settings().microphoneId, id);
  // The trackbar is not moved, so its opening position of 700 gives back 1000 - 700 = 300.
  EXPECT_EQ(dlg.Settings().microphoneThreshold, 300);
}

}  // namespace
