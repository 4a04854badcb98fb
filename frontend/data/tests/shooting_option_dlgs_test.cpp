// The shooting option dialogs driven through their real controls: hit criteria, the ATA trap
// values on a wobble and a trench layout, the preferred distance, wind, skeet options and the
// remote display.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "data/win/shooting_option_dlgs.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// Runs the shooting option dialogs modally with a scripted user working their real controls. A
// test hands UiRecorder::Drive a lambda and then calls DoModal; the lambda reads and changes
// controls while the dialog is open, and what it captured is asserted after DoModal has returned.
// Message boxes raised meanwhile are collected by the recorder and compared with texts from the
// loaded message section. The tests share the global TheAppData, so the fixture sets metric units
// before and after each of them, and a test for imperial units switches over before it constructs
// its dialog.
class ShootingOptionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test compares against texts that
    // were not loaded.
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    UseAppDataSettings();
    TheAppData.ImperialMeasures = 0;
  }
  // TheAppData outlives the fixture, so imperial units left on would reach tests that do not use
  // this SetUp.
  void TearDown() override { TheAppData.ImperialMeasures = 0; }
};

// Looks the text up on each call, so expectations follow the language file instead of repeating
// its words. SetUp must have loaded RootMessageSection first.
CString OptionText(const wchar_t* section, UINT n) {
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, section);
  return texts.GetText(n);
}

// The one box shown quotes the field's label.
void ExpectRefusedField(const t::UiRecorder& ui, const wchar_t* section, UINT label) {
  const auto boxes = ui.boxes();
  // Keeps boxes[0] from being read when no box came up. An ASSERT leaves only this helper, so the
  // calling test goes on after a failure. Exactly one box also means that the corrected OK raised
  // none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(MakeFieldLabel(OptionText(section, label)).GetString()), std::wstring::npos)
      << t::Utf8(boxes[0].text);
}

// Outer height, caption and borders included.
int WindowHeightOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

TEST_F(ShootingOptionDialogs, HitCriteriaBoxGoesFromTheThirdStateToOnToOffAndRefusesAFarthestBelowTheNearest) {
  t::UiRecorder ui;
  UINT opened = 0, afterOne = 0, afterTwo = 0;
  // These start at the opposite of what is expected, so a lambda that never ran fails the test.
  // groupShut holds whether the farthest field is enabled, hence it is expected to be false.
  bool groupOpen = false, groupShut = true, boxEnabled = false;
  std::wstring size, unit;
  bool openAfterRefusal = false;
  ui.Drive([&](HWND dlg) {
    opened = IsDlgButtonChecked(dlg, IDC_HIT_CRITERIA_ON);
    groupOpen = t::IsEnabled(dlg, IDC_HIT_CRITERIA_NEAREST);
    size = t::GetText(dlg, IDC_HIT_CRITERIA_SIZE);
    unit = t::GetText(dlg, IDC_HIT_CRITERIA_SIZE_UNIT);
    t::Click(dlg, IDC_HIT_CRITERIA_ON);
    afterOne = IsDlgButtonChecked(dlg, IDC_HIT_CRITERIA_ON);
    t::Click(dlg, IDC_HIT_CRITERIA_ON);
    afterTwo = IsDlgButtonChecked(dlg, IDC_HIT_CRITERIA_ON);
    groupShut = t::IsEnabled(dlg, IDC_HIT_CRITERIA_FARTHEST);
    boxEnabled = t::IsEnabled(dlg, IDC_HIT_CRITERIA_ON);
    t::Click(dlg, IDC_HIT_CRITERIA_ON);  // on again
    t::SetText(dlg, IDC_HIT_CRITERIA_NEAREST, L"30");
    // 29 fails only against the nearest of 30, so the refusal has to name the farthest field,
    // label 183.
    t::SetText(dlg, IDC_HIT_CRITERIA_FARTHEST, L"29");
    t::Click(dlg, IDOK);
    openAfterRefusal = IsWindowVisible(dlg) != FALSE;
    t::SetText(dlg, IDC_HIT_CRITERIA_FARTHEST, L"40");
    t::SaveScreenshot(dlg, "hit_criteria.png");
    return t::Click(dlg, IDOK);
  });
  CHitCriteriaDlg dialog(TheAppData);
  // Only the mode is replaced. The other criteria stay as constructed, which is why the size reads
  // 0.10 without being set here.
  dialog.criteria.mode = 2;
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(opened, static_cast<UINT>(BST_INDETERMINATE));
  EXPECT_TRUE(groupOpen);
  EXPECT_EQ(size, L"0.10");
  EXPECT_EQ(unit, OptionText(L"HitCriteria", 50).GetString());
  EXPECT_EQ(afterOne, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(afterTwo, static_cast<UINT>(BST_UNCHECKED));
  EXPECT_FALSE(groupShut);
  EXPECT_TRUE(boxEnabled);
  EXPECT_TRUE(openAfterRefusal);
  ExpectRefusedField(ui, L"HitCriteria", 183);
  // The clicks went from the third state to on, off and on again, so mode 1 is stored and not the
  // 2 it opened with.
  EXPECT_EQ(dialog.criteria.mode, 1);
  EXPECT_DOUBLE_EQ(dialog.criteria.nearest, 30);
  EXPECT_DOUBLE_EQ(dialog.criteria.farthest, 40);
}

// OK without touching the box must not turn the third state into plain "on": mode 2 goes in and
// comes out.
TEST_F(ShootingOptionDialogs, HitCriteriaInTheThirdStateKeepItAndImperialDefaultsShowInchesAndYards) {
  TheAppData.ImperialMeasures = 1;
  t::UiRecorder ui;
  std::wstring size, nearest;
  ui.Drive([&](HWND dlg) {
    size = t::GetText(dlg, IDC_HIT_CRITERIA_SIZE);
    nearest = t::GetText(dlg, IDC_HIT_CRITERIA_NEAREST);
    return t::Click(dlg, IDOK);
  });
  CHitCriteriaDlg dialog(TheAppData);
  dialog.criteria.mode = 2;
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(size, L"2.00");
  EXPECT_EQ(nearest, L"25.00");
  EXPECT_EQ(dialog.criteria.mode, 2);
  // Stored in metres: 2 in x 0.0254 = 0.0508, and 35 yd x 0.9144 = 32.004 for the farthest.
  EXPECT_NEAR(dialog.criteria.size, 0.0508, 1e-12);
  EXPECT_NEAR(dialog.criteria.farthest, 32.004, 1e-9);
}

// What one run leaves behind for the assertions. The dialog is constructed on *layout, so layout
// is declared first: members are destroyed in reverse order and the dialog goes before the layout
// it was given.
struct AtaRun {
  int result = 0;
  // standAngleVisible starts true because the wobble test expects it to become false.
  bool groupVisible = false, referenceHeightVisible = false, standAngleVisible = true;
  int height = 0;
  std::unique_ptr<CWorldDefinition> layout;
  std::unique_ptr<CATATrapDlg> dialog;
};

// The dialog over a layout with the given flags and inputs: a look at it, then the steps.
AtaRun RunAta(t::UiRecorder& ui, int flags, const double inputs[kAtaValueCount],
              const std::function<void(HWND)>& steps) {
  AtaRun run;
  run.layout = std::make_unique<CWorldDefinition>(TheAppData);
  run.layout->SetDisciplineFlags(flags);
  ui.Drive([&](HWND dlg) {
    // The look comes before the steps, since an OK or Cancel among them can close the window that
    // is being measured.
    run.groupVisible = t::IsVisible(dlg, IDC_ATA_HEIGHT_GROUP) && t::IsVisible(dlg, IDC_ATA_LOWEST_HEIGHT);
    run.referenceHeightVisible =
        t::IsVisible(dlg, IDC_ATA_REFERENCE_HEIGHT) && t::IsVisible(dlg, IDC_ATA_REFERENCE_HEIGHT_LABEL);
    // With ||, false means that both controls are hidden; with && above, true means that both are
    // visible.
    run.standAngleVisible = t::IsVisible(dlg, IDC_ATA_STAND_ANGLE) || t::IsVisible(dlg, IDC_ATA_REFERENCE_DISTANCE);
    run.height = WindowHeightOf(dlg);
    steps(dlg);
    // The wobble run still expects result 1 after this, so a dialog that the steps have closed
    // keeps its own result.
    return IDCANCEL;
  });
  run.dialog = std::make_unique<CATATrapDlg>(*run.layout);
  // The array parameter is only a pointer, so its size is not checked: the caller must pass all
  // kAtaValueCount values.
  std::copy(inputs, inputs + kAtaValueCount, run.dialog->inputs);
  run.result = static_cast<int>(run.dialog->DoModal(nullptr));
  return run;
}

TEST_F(ShootingOptionDialogs, AtaWobbleLayoutShowsTheHeightsStoresTheirMeanAndTrenchHidesThem) {
  const double inputs[kAtaValueCount] = {20, 35, 45, 10, 2.5, 1.5, 3.5};
  t::UiRecorder ui;
  const AtaRun wobble = RunAta(ui, layout::kWobble | layout::kAtaSingle, inputs, [](HWND dlg) {
    t::SetText(dlg, IDC_ATA_LOWEST_HEIGHT, L"2");
    t::SetText(dlg, IDC_ATA_HIGHEST_HEIGHT, L"1.5");
    t::Click(dlg, IDOK);  // refused: highest below lowest
    t::SetText(dlg, IDC_ATA_HIGHEST_HEIGHT, L"4");
    t::SetText(dlg, IDC_ATA_REFERENCE_HEIGHT, L"99");  // hidden: not checked, not kept
    t::SaveScreenshot(dlg, "ata_traps_wobble.png");
    t::Click(dlg, IDOK);
  });
  ASSERT_EQ(wobble.result, 1);
  EXPECT_TRUE(wobble.groupVisible);
  EXPECT_FALSE(wobble.referenceHeightVisible);
  EXPECT_FALSE(wobble.standAngleVisible);
  ExpectRefusedField(ui, L"ATATraps", 112);
  // The mean of the typed heights, (2 + 4) / 2 = 3, takes the place of the reference height.
  // Neither the 2.5 passed in nor the 99 typed into the hidden field survives.
  EXPECT_DOUBLE_EQ(wobble.dialog->outputs[4], 3.0);
  EXPECT_DOUBLE_EQ(wobble.dialog->outputs[2], 45);
  EXPECT_FALSE(wobble.dialog->reset);

  t::UiRecorder second;
  const AtaRun trench = RunAta(second, layout::kTrench | layout::kAtaSingle, inputs, [](HWND dlg) {
    t::SaveScreenshot(dlg, "ata_traps_trench.png");
    t::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(trench.result, 2);
  EXPECT_FALSE(trench.groupVisible);
  EXPECT_TRUE(trench.referenceHeightVisible);
  // Hiding the height group has to shorten the window as well; a gap left in its place fails here.
  EXPECT_LT(trench.height, wobble.height);
}

// The limit is compared in the units shown: 50 yd allow 3 x 50 = 150 ft, so 151 is refused while
// 150, on the limit itself, is accepted.
TEST_F(ShootingOptionDialogs, AtaImperialReferenceDistanceUpToThreeTimesTheYards) {
  TheAppData.ImperialMeasures = 1;
  // 50 yd and 150 ft, as shown.
  const double inputs[kAtaValueCount] = {20, 35, 50 / kAtaYardsPerMetre, 150 / kAtaFeetPerMetre, 2.5, 0, 0};
  std::wstring distance, reference;
  t::UiRecorder ui;
  const AtaRun run = RunAta(ui, layout::kAtaSingle, inputs, [&](HWND dlg) {
    distance = t::GetText(dlg, IDC_ATA_DISTANCE);
    reference = t::GetText(dlg, IDC_ATA_REFERENCE_DISTANCE);
    t::SetText(dlg, IDC_ATA_REFERENCE_DISTANCE, L"151");
    t::Click(dlg, IDOK);
    t::SetText(dlg, IDC_ATA_REFERENCE_DISTANCE, L"150");
    t::Click(dlg, IDOK);
  });
  ASSERT_EQ(run.result, 1);
  EXPECT_EQ(distance, L"50.00");
  EXPECT_EQ(reference, L"150.00");
  ExpectRefusedField(ui, L"ATATraps", 105);
  EXPECT_NEAR(run.dialog->outputs[3], 150 / kAtaFeetPerMetre, 1e-9);
}

TEST_F(ShootingOptionDialogs, AtaStandAngleOutsideIsRefusedAndResetAsksAndSetsTheFlag) {
  // The stand angle of 41 is one above the highest accepted, so OK is refused without anything
  // being typed.
  const double inputs[kAtaValueCount] = {41, 35, 40, 10, 2.5, 0, 0};
  t::UiRecorder ui;
  ui.Answer(IDOK);  // the range warning
  // The first reset question is declined and must leave the dialog open; the second is confirmed
  // and closes it.
  ui.Answer(IDNO);
  ui.Answer(IDYES);
  bool openAfterOk = false, openAfterNo = false;
  const AtaRun run = RunAta(ui, layout::kAtaSingle, inputs, [&](HWND dlg) {
    t::Click(dlg, IDOK);
    openAfterOk = IsWindowVisible(dlg) != FALSE;
    t::Click(dlg, IDC_ATA_RESET);
    openAfterNo = IsWindowVisible(dlg) != FALSE;
    t::Click(dlg, IDC_ATA_RESET);
  });
  EXPECT_EQ(run.result, 1);
  EXPECT_TRUE(openAfterOk);
  EXPECT_TRUE(openAfterNo);
  EXPECT_TRUE(run.dialog->reset);
  const auto shown = ui.boxes();
  // One warning and one question per reset click. A fourth box would mean that the reset had
  // checked the 41 still in its field.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].text.find(MakeFieldLabel(OptionText(L"ATATraps", 102)).GetString()), std::wstring::npos);
  EXPECT_EQ(shown[2].text, OptionText(L"ATATraps", 120).GetString());
  // The mask leaves only the button set, so the icon bits do not matter.
  EXPECT_EQ(shown[2].style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
}

// Returns the answer the test has set and records what it was asked. An answer of 0 lets the
// dialog close; the 3 used below keeps it open.
class CountingAnchors : public PreferredDistanceTarget {
 public:
  int answer = 0;
  int calls = 0;
  double last = 0;
  int ApplyPreferredDistance(double metres) override {
    ++calls;
    last = metres;
    return answer;
  }
};

TEST_F(ShootingOptionDialogs, PreferredDistanceClosesOnlyWhenTheAnchorsTakeIt) {
  TheAppData.ImperialMeasures = 1;
  // 2.54 m / 0.0254 = 100 in, the text expected on opening.
  TheAppData.ShooterToWall = 2.54f;
  CountingAnchors anchors;
  anchors.answer = 3;
  t::UiRecorder ui;
  std::wstring shown;
  bool openWhileFailing = false;
  ui.Drive([&](HWND dlg) {
    shown = t::GetText(dlg, IDC_OPTION_VALUE);
    t::SetText(dlg, IDC_OPTION_VALUE, L"30");
    t::Click(dlg, IDOK);  // below 36 in
    t::SetText(dlg, IDC_OPTION_VALUE, L"40");
    t::Click(dlg, IDOK);  // the anchors fail
    openWhileFailing = IsWindowVisible(dlg) != FALSE;
    // The text stays at 40, so the next OK succeeds only because the anchors now answer 0.
    anchors.answer = 0;
    return t::Click(dlg, IDOK);
  });
  CPreferredDistanceDlg dialog(TheAppData, &anchors);
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(shown, L"100.00");
  EXPECT_TRUE(openWhileFailing);
  // Both calls are for the 40. The 30 was refused by the dialog's own check before the anchors
  // were asked.
  EXPECT_EQ(anchors.calls, 2);
  // 40 in x 0.0254 = 1.016 m: the anchors are given metres, whatever units are shown.
  EXPECT_NEAR(anchors.last, 1.016, 1e-9);
  EXPECT_NEAR(dialog.distance, 1.016, 1e-9);
  ExpectRefusedField(ui, L"PrefDistance", 101);
}

TEST_F(ShootingOptionDialogs, WindShowsWholeDegreesAndFeetPerSecond) {
  TheAppData.ImperialMeasures = 1;
  t::UiRecorder ui;
  std::wstring direction, speed;
  ui.Drive([&](HWND dlg) {
    direction = t::GetText(dlg, IDC_WIND_DIRECTION_LOWEST);
    speed = t::GetText(dlg, IDC_WIND_SPEED_HIGHEST);
    t::SetText(dlg, IDC_WIND_DIRECTION_HIGHEST, L"-20");
    t::SetText(dlg, IDC_WIND_SPEED_LOWEST, L"10");
    return t::Click(dlg, IDOK);
  });
  CWindDlg dialog(TheAppData);
  dialog.lowestDirection = 270.9;
  dialog.highestSpeed = 3.048;
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  // 270.9 is cut to whole degrees; rounding would give 271.
  EXPECT_EQ(direction, L"270");
  EXPECT_EQ(speed, L"10.0");
  // Stored as typed: neither wrapped into 0 to 360 nor refused for lying below the lowest
  // direction.
  EXPECT_DOUBLE_EQ(dialog.highestDirection, -20);
  EXPECT_NEAR(dialog.lowestSpeed, 3.048, 1e-12);
}

TEST_F(ShootingOptionDialogs, SkeetBlinkingOffOpensAsAFifthDisabledAndCheckingStoresIt) {
  TheAppData.BlinkTime = 0;
  t::UiRecorder ui;
  std::wstring shown;
  bool enabled = true, enabledAfterClick = false, focused = false;
  ui.Drive([&](HWND dlg) {
    shown = t::GetText(dlg, IDC_OPTION_VALUE);
    enabled = t::IsEnabled(dlg, IDC_OPTION_VALUE) || t::IsEnabled(dlg, IDC_SKEET_BLINK_LABEL);
    t::Click(dlg, IDC_OPTION_SWITCH);
    enabledAfterClick = t::IsEnabled(dlg, IDC_OPTION_VALUE) && t::IsEnabled(dlg, IDC_SKEET_BLINK_UNIT);
    // GetFocus sees only windows of the calling thread, so the lambda has to run on the dialog's
    // own thread.
    focused = GetFocus() == GetDlgItem(dlg, IDC_OPTION_VALUE);
    return t::Click(dlg, IDOK);
  });
  CSkeetOptionsDlg dialog(TheAppData);
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(shown, L"0.20");
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(enabledAfterClick);
  EXPECT_TRUE(focused);
  EXPECT_DOUBLE_EQ(dialog.blinkTime, 0.2);
  EXPECT_DOUBLE_EQ(TheAppData.BlinkTime, 0) << "the caller stores";
}

TEST_F(ShootingOptionDialogs, RemoteDisplayRefusesChannelsOutsideOneTo255AndStoresAClearBox) {
  TheAppData.NetworkMode = 1;
  TheAppData.NetworkChannel = 7;
  t::UiRecorder ui;
  bool checked = false, channelEnabledAfterClear = true;
  std::wstring shown;
  ui.Drive([&](HWND dlg) {
    checked = IsDlgButtonChecked(dlg, IDC_OPTION_SWITCH) == BST_CHECKED;
    shown = t::GetText(dlg, IDC_OPTION_VALUE);
    t::Click(dlg, IDC_REMOTE_SECOND_BUTTON);  // nothing happens
    t::Click(dlg, IDC_OPTION_SWITCH);
    channelEnabledAfterClear = t::IsEnabled(dlg, IDC_OPTION_VALUE) || t::IsEnabled(dlg, IDC_REMOTE_CHANNEL_LABEL);
    // The box is clear and the field disabled by now, yet each value is still refused: the channel
    // is checked even when the display is off.
    for (const wchar_t* refused : {L"0", L"256", L"-1"}) {
      t::SetText(dlg, IDC_OPTION_VALUE, refused);
      t::Click(dlg, IDOK);
    }
    t::SetText(dlg, IDC_OPTION_VALUE, L"255");
    return t::Click(dlg, IDOK);
  });
  CRemoteDisplayDlg dialog(TheAppData);
  ASSERT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(shown, L"7");
  EXPECT_FALSE(channelEnabledAfterClear);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, OptionText(L"RemoteDisplay", 120).GetString());
    EXPECT_EQ(box.style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  }
  EXPECT_EQ(dialog.enabled, 0);
  EXPECT_EQ(dialog.channel, 255);

  t::UiRecorder first;
  first.Drive([](HWND dlg) {
    t::SetText(dlg, IDC_OPTION_VALUE, L"1");
    return t::Click(dlg, IDOK);
  });
  // The first dialog kept its results in its own members, so TheAppData still has the mode on.
  // This one opens checked and returns enabled as 1 without a click.
  CRemoteDisplayDlg lowest(TheAppData);
  ASSERT_EQ(lowest.DoModal(nullptr), 1);
  EXPECT_EQ(lowest.channel, 1);
  EXPECT_EQ(lowest.enabled, 1);
}

}  // namespace
