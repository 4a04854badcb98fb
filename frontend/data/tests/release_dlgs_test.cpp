// The delays, automatic release, about and 3D display options dialogs driven through their real
// controls over TheAppData's settings.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "data/win/about_display_dlgs.h"
#include "data/win/release_dlgs.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// TheAppData is global, so the units and the demo mode are set to 0 before a test and again after
// it. A failed ASSERT in SetUp keeps the test body from running without its texts.
class ReleaseDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    UseAppDataSettings();
    // The trackbar's window class must be registered before a dialog template that holds one is
    // created, or the dialog does not open.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    TheAppData.ImperialMeasures = 0;
    TheAppData.DemoMode = 0;
  }
  void TearDown() override {
    TheAppData.ImperialMeasures = 0;
    TheAppData.DemoMode = 0;
  }
};

// Takes the expected text from the loaded message section, so the tests hold message numbers and
// not wording.
CString SectionText(const wchar_t* section, UINT n) {
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, section);
  return texts.GetText(n);
}

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// The settings hold a minimum and a random part, while the dialog shows both ends of the window:
// 0.5 and 0.5 + 1.5 = 2.00. OK turns the entry back into a minimum and a width.
TEST_F(ReleaseDialogs, DelaysShowTheWindowRefuseAMaximumBelowTheMinimumAndStoreTheEntry) {
  TheAppData.TrapDelay = 0.5;
  TheAppData.RandomLaunchDelay = 1.5;
  TheAppData.InterShotDelay = 0.3;
  TheAppData.FixedLaunchDelay = 0.7;
  TheAppData.VoiceReleaseDelay = 0.9;
  t::UiRecorder ui;
  std::wstring minimum, maximum, interShot;
  bool openAfterRefusal = false;
  // The handler is handed over before DoModal, which does not return until the dialog is closed.
  // What it sees goes into locals that are checked afterwards.
  ui.Drive([&](HWND dlg) {
    minimum = t::GetText(dlg, kDelayMinimumControl);
    maximum = t::GetText(dlg, kDelayMaximumControl);
    interShot = t::GetText(dlg, kDelayInterShotControl);
    // 0.40 is below the minimum of 0.50 still in its field, so this OK must show one box and leave
    // the dialog open for the second entry.
    t::SetText(dlg, kDelayMaximumControl, L"0.40");
    t::Click(dlg, IDOK);
    openAfterRefusal = IsWindowVisible(dlg) != FALSE;
    t::SetText(dlg, kDelayMinimumControl, L"1.00");
    t::SetText(dlg, kDelayMaximumControl, L"1.50");
    return t::Click(dlg, IDOK);
  });
  CDelayConfigDlg dialog(TheAppData);
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(minimum, L"0.50");
  EXPECT_EQ(maximum, L"2.00");
  EXPECT_EQ(interShot, L"0.30");
  EXPECT_TRUE(openAfterRefusal);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(MakeFieldLabel(SectionText(L"Delays", 115)).GetString()), std::wstring::npos)
      << t::Utf8(boxes[0].text);
  // The typed 1.00 to 1.50 becomes a minimum of 1.0 and a random part of 0.5. The voice release
  // delay goes from 0.9 to 0 and the on-report delay takes the new minimum, while the fixed delay
  // is not touched.
  const DelaySettings& stored = dialog.Settings();
  EXPECT_DOUBLE_EQ(stored.minimumDelay, 1.0);
  EXPECT_DOUBLE_EQ(stored.randomLaunchDelay, 0.5);
  EXPECT_DOUBLE_EQ(stored.voiceReleaseDelay, 0);
  EXPECT_DOUBLE_EQ(stored.onReportDelay, 1.0);
  EXPECT_DOUBLE_EQ(stored.fixedLaunchDelay, 0.7);
  EXPECT_DOUBLE_EQ(TheAppData.TrapDelay, 0.5) << "the caller stores";
}

TEST_F(ReleaseDialogs, AnAutomaticReleaseSwitchedOffKeepsItsIntervalAndTheSwitchEnablesItsGroup) {
  // A negative interval means switched off with the value kept: the field shows 3.00 and the check
  // box is clear.
  TheAppData.AutoReleaseInterval = -3.0;
  TheAppData.TargetDistanceSound = 25;
  t::UiRecorder ui;
  std::wstring interval;
  // Each flag starts as the opposite of what is expected, so a handler that never ran cannot pass
  // the test.
  bool checked = true, intervalEnabled = true, overrideEnabled = true, enabledAfterClick = false,
       focusedAfterClick = false;
  ui.Drive([&](HWND dlg) {
    checked = Checked(dlg, IDC_AUTO_RELEASE_ON);
    interval = t::GetText(dlg, kAutoReleaseIntervalControl);
    intervalEnabled = t::IsEnabled(dlg, kAutoReleaseIntervalControl);
    overrideEnabled = t::IsEnabled(dlg, IDC_AUTO_RELEASE_OVERRIDE);
    // Switching on enables the interval and the override and moves the focus to the interval
    // field.
    t::Click(dlg, IDC_AUTO_RELEASE_ON);
    enabledAfterClick = t::IsEnabled(dlg, kAutoReleaseIntervalControl) && t::IsEnabled(dlg, IDC_AUTO_RELEASE_OVERRIDE);
    focusedAfterClick = GetFocus() == GetDlgItem(dlg, kAutoReleaseIntervalControl);
    t::Click(dlg, IDC_AUTO_RELEASE_ON);  // off again: OK keeps the interval switched off
    return t::Click(dlg, IDOK);
  });
  CAutoReleaseDlg dialog(TheAppData);
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_FALSE(checked);
  EXPECT_EQ(interval, L"3.00");
  EXPECT_FALSE(intervalEnabled);
  EXPECT_FALSE(overrideEnabled);
  EXPECT_TRUE(enabledAfterClick);
  EXPECT_TRUE(focusedAfterClick);
  // The sign carries the switch back into the stored value: off with 3.00 in the field gives -3.
  // The distance stays positive because its own switch was left on.
  EXPECT_DOUBLE_EQ(dialog.Settings().StoredInterval(), -3.0);
  EXPECT_DOUBLE_EQ(dialog.Settings().StoredDistance(), 25);
}

// The setting is in metres and the field in yards: 20 / 0.9144 is shown as 21.9, and a typed 50 is
// stored as 50 * 0.9144 = 45.72.
TEST_F(ReleaseDialogs, AnIntervalTooShortIsRefusedAndYardsAreStoredInMetres) {
  TheAppData.ImperialMeasures = 1;
  TheAppData.AutoReleaseInterval = 4;
  TheAppData.TargetDistanceSound = 20;
  t::UiRecorder ui;
  std::wstring distance, unit;
  ui.Drive([&](HWND dlg) {
    distance = t::GetText(dlg, kAutoReleaseDistanceControl);
    unit = t::GetText(dlg, IDC_DISTANCE_SOUND_UNIT);
    // With the release switched on, 0.05 is below the shortest interval allowed. The one box
    // expected below names this field by its label, text 103, and the dialog goes on to take the
    // corrected entry.
    t::SetText(dlg, kAutoReleaseIntervalControl, L"0.05");
    t::Click(dlg, IDOK);
    t::SetText(dlg, kAutoReleaseIntervalControl, L"5");
    t::SetText(dlg, kAutoReleaseDistanceControl, L"50");
    t::SaveScreenshot(dlg, "auto_release_imperial.png");
    return t::Click(dlg, IDOK);
  });
  CAutoReleaseDlg dialog(TheAppData);
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(distance, L"21.9");
  EXPECT_EQ(unit, SectionText(L"AutoRelease", 60).GetString());
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(MakeFieldLabel(SectionText(L"AutoRelease", 103)).GetString()), std::wstring::npos)
      << t::Utf8(boxes[0].text);
  EXPECT_DOUBLE_EQ(dialog.Settings().StoredInterval(), 5);
  EXPECT_NEAR(dialog.Settings().StoredDistance(), 45.72, 1e-9);
}

TEST_F(ReleaseDialogs, WithoutTheDemoModeItsGroupGoesAndTheDialogCloseUp) {
  // Opens the dialog once, measures it and cancels. The demo mode is set before the dialog is
  // constructed because the constructor is given the settings; 0 offers the group and -1 hides it.
  auto heightWith = [](int demoMode, bool* groupVisible) {
    TheAppData.DemoMode = demoMode;
    t::UiRecorder ui;
    int height = 0;
    ui.Drive([&](HWND dlg) {
      RECT r{};
      GetWindowRect(dlg, &r);
      height = r.bottom - r.top;
      *groupVisible = t::IsVisible(dlg, IDC_DEMO_GROUP) && t::IsVisible(dlg, IDC_DEMO_MODE);
      return IDCANCEL;
    });
    CAutoReleaseDlg dialog(TheAppData);
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    return height;
  };
  bool offered = false, hidden = true;
  const int full = heightWith(0, &offered);
  const int shrunk = heightWith(-1, &hidden);
  EXPECT_TRUE(offered);
  EXPECT_FALSE(hidden);
  // Only the order of the two heights is checked, since the pixel sizes depend on the font and the
  // display scaling.
  EXPECT_LT(shrunk, full);
}

TEST_F(ReleaseDialogs, TheAboutBoxShowsTheVersionsAndNoUnit) {
  t::UiRecorder ui;
  std::wstring text, unit;
  ui.Drive([&](HWND dlg) {
    text = t::GetText(dlg, IDC_ABOUT_TEXT);
    unit = t::GetText(dlg, IDC_ABOUT_UNIT);
    t::SaveScreenshot(dlg, "about_box.png");
    return t::Click(dlg, IDOK);
  });
  CAboutDlg dialog;
  // The high word is the main version and the low word the part after the point, padded to three
  // digits: 4 and 65 read as 4.065.
  dialog.facts.engineVersion = (4u << 16) | 65u;
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_NE(text.find(L"4.065"), std::wstring::npos) << t::Utf8(text);
  EXPECT_EQ(unit, RootMessageSection.GetText(kAboutNoUnitLine));
}

// The trackbar has twenty steps to a factor of 1. 3.0 opens at position 60, and position 21 is
// read back as 21 / 20 = 1.05.
TEST_F(ReleaseDialogs, TheDisplayOptionsTrackbarAndScene) {
  t::UiRecorder ui;
  LRESULT position = 0, selection = 0;
  ui.Drive([&](HWND dlg) {
    position = SendDlgItemMessageW(dlg, IDC_CLAY_SIZE, TBM_GETPOS, 0, 0);
    selection = SendDlgItemMessageW(dlg, IDC_SCENE, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageW(dlg, IDC_CLAY_SIZE, TBM_SETPOS, TRUE, 21);
    t::SaveScreenshot(dlg, "display_options.png");
    return t::Click(dlg, IDOK);
  });
  CDisplayOptionsDlg dialog;
  dialog.clayFactor = 3.0;
  dialog.scene = 5;
  ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_EQ(position, 60);
  EXPECT_EQ(selection, CB_ERR) << "a scene outside the list selects nothing";
  EXPECT_DOUBLE_EQ(dialog.clayFactor, 1.05);
  // With nothing selected OK stores scene 0, so the 5 given before does not survive.
  EXPECT_EQ(dialog.scene, 0);

  ui.Drive([&](HWND dlg) {
    t::SelectComboIndex(dlg, IDC_SCENE, 2);
    return t::Click(dlg, IDOK);
  });
  // Nothing sets this second dialog's factor, so 3.0 is what it starts with, and the 1.05 chosen
  // in the first dialog is not carried over.
  CDisplayOptionsDlg desert;
  ASSERT_EQ(desert.DoModal(nullptr), IDOK);
  EXPECT_EQ(desert.scene, 2);
  EXPECT_DOUBLE_EQ(desert.clayFactor, 3.0);
}

}  // namespace
