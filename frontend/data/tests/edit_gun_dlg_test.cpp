// The gun editor's window under Wine, its point of impact from a recording calculator: another
// shooter's gun read-only (its advanced dialog too), an exercise's gun without the top group, and
// the advanced dialog's configuration radios. The engine's own point of impact is the 3D view's
// test (simulator_views_win_tests).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "data/win/edit_gun_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// Replaces the real calculation: it notes which barrels each call asks for and gives those barrels
// a fixed angle, so a test can tell whether and how the dialog recomputed.
class RecordingPoi : public PoiCalculator {
 public:
  std::vector<int> barrels;
  void UpdatePoiAngles(CGunDetails& gun, CUserDetails*, double, int which, int) override {
    barrels.push_back(which);
    // The barrel number serves as its own bit, which works for 1 and 2 only; a mask of 3 therefore
    // sets both barrels.
    for (int b = 1; b <= 2; ++b)
      if (which & b) gun.Barrel(b).poiAngle = 0.5;
  }
};

// A read-only edit control is still enabled, so its state has to be read from the window style and
// not from IsEnabled.
bool ReadOnlyEdit(HWND dlg, int id) { return (GetWindowLongW(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY) != 0; }

using vk::testing::WindowHeight;

// Two shooters on the global application data and one shotgun that belongs to Bob. His list owns
// the gun; bobsGun only points to it and is valid as long as the list keeps it.
class GunEditor : public ::testing::Test {
 protected:
  CUserDetails ann{TheAppData, L"Ann"};
  CUserDetails bob{TheAppData, L"Bob"};
  CGunDetails* bobsGun = nullptr;
  RecordingPoi poi;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    UseAppDataSettings();
    // Imperial units are off so that a distance stored as 0.022 also appears as 0.022 in the
    // dialog's text.
    TheAppData.ImperialMeasures = 0;
    TheAppData.BuildFilePaths();
    // These lists are part of the global data and outlive a test, so they are emptied before the
    // equipment file is read again.
    TheAppData.chokes.clear();
    TheAppData.shotLoads.clear();
    TheAppData.pellets.clear();
    TheAppData.clays.clear();
    ASSERT_TRUE(TheAppData.ReadEquipmentFile());
    auto gun = std::make_unique<CGunDetails>(TheAppData, gun::kShotgun);
    gun->name = L"Bob's over and under";
    // The pointer is taken from Add because the unique_ptr is empty after the move.
    bobsGun = bob.guns.Add(std::move(gun));
  }
};

TEST_F(GunEditor, AnotherShootersGunIsReadOnlyAndSoIsItsAdvancedDialog) {
  t::UiRecorder ui;
  // Each flag starts as the opposite of what is expected, so a callback that never ran fails the
  // test instead of passing unnoticed.
  bool okEnabled = true, noteVisible = false, nameReadOnly = false, advancedEnabled = false, chokeEnabled = true;
  bool advancedOk = true, radioEnabled = true, distanceReadOnly = false;
  std::wstring note;
  // DoModal does not return until its dialog closes, so the callbacks are queued beforehand. They
  // are used in the order the dialogs open: this one for the editor, the next for the advanced
  // dialog opened from it.
  ui.Drive([&](HWND dlg) {
    okEnabled = t::IsEnabled(dlg, IDOK);
    noteVisible = t::IsVisible(dlg, gun_edit::kReadOnlyNote);
    note = t::GetText(dlg, gun_edit::kReadOnlyNote);
    nameReadOnly = ReadOnlyEdit(dlg, gun_edit::kName);
    chokeEnabled = t::IsEnabled(dlg, gun_edit::kBarrels[0].choke);
    advancedEnabled = t::IsEnabled(dlg, gun_edit::kAdvanced);
    t::Click(dlg, gun_edit::kAdvanced);
    t::Click(dlg, IDOK);  // disabled: nothing happens
    return t::Click(dlg, IDCANCEL);
  });
  ui.Drive([&](HWND advanced) {
    advancedOk = t::IsEnabled(advanced, IDOK);
    radioEnabled = t::IsEnabled(advanced, CGunAdvancedDlg::kSideBySide);
    distanceReadOnly = ReadOnlyEdit(advanced, CGunAdvancedDlg::kBarrelDistance);
    return t::Click(advanced, IDCANCEL);
  });
  CEditGunDlg dlg(poi);
  dlg.m_shooter = &ann;
  dlg.m_gun = bobsGun;
  // Ann is the shooter while the gun is in Bob's list; with foreign guns not allowed, that makes
  // the dialog read-only.
  dlg.m_allowForeignGun = false;
  // IDCANCEL also shows that the earlier click on OK did not close the dialog.
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(dlg.IsReadOnly());
  EXPECT_FALSE(okEnabled);
  EXPECT_TRUE(noteVisible);
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"Gun");
  EXPECT_EQ(note, texts.GetText(gun_edit::kReadOnly));
  EXPECT_TRUE(nameReadOnly);
  EXPECT_FALSE(chokeEnabled);
  EXPECT_TRUE(advancedEnabled);
  const auto modals = ui.modals();
  ASSERT_EQ(modals.size(), 2u);
  EXPECT_EQ(modals[0].resource, 221u);
  EXPECT_EQ(modals[1].resource, 288u);
  EXPECT_FALSE(advancedOk);
  EXPECT_FALSE(radioEnabled);
  EXPECT_TRUE(distanceReadOnly);
  EXPECT_TRUE(poi.barrels.empty());
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(GunEditor, AnExercisesGunHidesTheTopGroupAndShrinks) {
  t::UiRecorder ui;
  int fullHeight = 0, exerciseHeight = 0;
  bool groupVisible = true, nameVisible = true, gaugeVisible = true, notCompletedVisible = false;
  bool notCompletedHidden = false;
  // The first run shows the complete editor and supplies the height to compare with; the second
  // shows the exercise's form of it.
  ui.Drive([&](HWND dlg) {
    fullHeight = WindowHeight(dlg);
    notCompletedHidden = !t::IsVisible(dlg, gun_edit::kNotCompleted);
    return t::Click(dlg, IDCANCEL);
  });
  ui.Drive([&](HWND dlg) {
    exerciseHeight = WindowHeight(dlg);
    groupVisible = t::IsVisible(dlg, gun_edit::kTopGroup);
    nameVisible = t::IsVisible(dlg, gun_edit::kName);
    gaugeVisible = t::IsVisible(dlg, gun_edit::kGauge);
    notCompletedVisible = t::IsVisible(dlg, gun_edit::kNotCompleted);
    // This click brings up a message box, which the recorder keeps for the check of its text at
    // the end.
    t::Click(dlg, gun_edit::kNotCompleted);
    t::SaveScreenshot(dlg, "gun_editor_exercise.png");
    return t::Click(dlg, IDOK);
  });
  CEditGunDlg full(poi);
  full.m_shooter = &bob;
  full.m_gun = bobsGun;
  EXPECT_EQ(full.DoModal(nullptr), IDCANCEL);
  // An exercise works on a copy that is in no shooter's list, so OK changes the copy and not Bob's
  // gun. No shooter is set for this dialog, and it can still be closed with OK although foreign
  // guns are not allowed.
  CGunDetails exerciseGun(*bobsGun);
  CEditGunDlg exercise(poi);
  exercise.m_gun = &exerciseGun;
  exercise.m_eyeHeight = 1.6;
  exercise.m_modeFlags = 10;
  exercise.m_allowForeignGun = false;
  EXPECT_EQ(exercise.DoModal(nullptr), IDOK);
  EXPECT_TRUE(notCompletedHidden);
  EXPECT_FALSE(groupVisible);
  EXPECT_FALSE(nameVisible);
  EXPECT_FALSE(gaugeVisible);
  EXPECT_TRUE(notCompletedVisible);
  // Hiding the controls is not enough: the window itself must lose more than 40 pixels of height.
  EXPECT_LT(exerciseHeight, fullHeight - 40);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"This function has not been completed yet");
  EXPECT_EQ(poi.barrels, std::vector<int>{3}) << "OK recomputes both barrels";
}

TEST_F(GunEditor, AConfigurationRadioDiscardsTypedDistancesAndASingleBarrelSwitchesBarrelTwo) {
  t::UiRecorder ui;
  std::wstring typedBack, laserEntry, laserEntrySideBySide;
  bool distanceEnabledSingle = true, firstFireEnabledSingle = true;
  // The values start opposite to the expected ones here too. height2Enabled holds the state of the
  // percentage field.
  bool choke2Enabled = true, velocity2Enabled = false, weight2Enabled = false, height2Enabled = true;
  std::wstring title1, title2;
  ui.Drive([&](HWND dlg) {
    // The click returns after the advanced dialog has closed, so the reads that follow see the
    // editor as the single-barrel choice left it.
    t::Click(dlg, gun_edit::kAdvanced);
    choke2Enabled = t::IsEnabled(dlg, gun_edit::kBarrels[1].choke);
    velocity2Enabled = t::IsEnabled(dlg, gun_edit::kBarrels[1].velocity);
    weight2Enabled = t::IsEnabled(dlg, gun_edit::kBarrels[1].shotWeight);
    height2Enabled = t::IsEnabled(dlg, gun_edit::kBarrels[1].percentage);
    title1 = t::GetText(dlg, gun_edit::kBarrel1Group);
    title2 = t::GetText(dlg, gun_edit::kBarrel2Group);
    return t::Click(dlg, IDOK);
  });
  ui.Drive([&](HWND advanced) {
    laserEntry = t::GetText(advanced, CGunAdvancedDlg::kLaserBarrel);
    // The typed 0.5 is never confirmed: choosing side by side puts the gun's own 0.022 back in the
    // field. The laser entry is read before and after because its text changes with the
    // configuration.
    t::SetText(advanced, CGunAdvancedDlg::kBarrelDistance, L"0.5");
    t::Click(advanced, CGunAdvancedDlg::kSideBySide);
    typedBack = t::GetText(advanced, CGunAdvancedDlg::kBarrelDistance);
    laserEntrySideBySide = t::GetText(advanced, CGunAdvancedDlg::kLaserBarrel);
    t::Click(advanced, CGunAdvancedDlg::kSingleBarrel);
    distanceEnabledSingle = t::IsEnabled(advanced, CGunAdvancedDlg::kBarrelDistance);
    firstFireEnabledSingle = t::IsEnabled(advanced, CGunAdvancedDlg::kFirstFire);
    return t::Click(advanced, IDOK);
  });
  CEditGunDlg dlg(poi);
  dlg.m_shooter = &bob;
  dlg.m_gun = bobsGun;
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  // The expected texts come from the loaded language section, so the checks depend on text numbers
  // and not on wording.
  CMessageSection advancedTexts, gunTexts;
  advancedTexts.LoadSubSection(RootMessageSection, L"GunAdvanced");
  gunTexts.LoadSubSection(RootMessageSection, L"Gun");
  EXPECT_EQ(laserEntry, advancedTexts.GetText(120));
  EXPECT_EQ(typedBack, L"0.022");
  EXPECT_EQ(laserEntrySideBySide, advancedTexts.GetText(122));
  EXPECT_FALSE(distanceEnabledSingle);
  EXPECT_FALSE(firstFireEnabledSingle);
  EXPECT_FALSE(choke2Enabled);
  EXPECT_FALSE(height2Enabled);
  // A single barrel locks the second barrel's choke and percentage, while its velocity and shot
  // weight can still be edited.
  EXPECT_TRUE(velocity2Enabled);
  EXPECT_TRUE(weight2Enabled);
  // Single barrel: the titles of a configuration other than over and under (272, 273).
  gunTexts.SetStringItem(1, gunTexts.GetText(272));
  gunTexts.SetStringItem(2, gunTexts.GetText(273));
  // Texts 110 and 111 are completed with items 1 and 2, so the items must be set before these
  // texts are fetched.
  EXPECT_EQ(title1, gunTexts.GetTextWithItems(110).GetString());
  EXPECT_EQ(title2, gunTexts.GetTextWithItems(111).GetString());
  EXPECT_EQ(bobsGun->BarrelConfiguration, gun::kSingleBarrel);
  // OK stored the new configuration in the gun, but the distance is the old one and not the
  // discarded 0.5.
  EXPECT_DOUBLE_EQ(bobsGun->DistanceBetweenBarrels, 0.022);
}

}  // namespace
