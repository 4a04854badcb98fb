// The rifle mode under Wine: the installed Trajex.dll bound beside the program computes a shot as
// the portable core does in process; a copy without RFCheckPowder (built from its own .def) shows
// its box through the seam and leaves the library unbound.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "ballistics/win/program_folder.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "modes/rifle_simulation.h"
#include "modes/win/rifle_dlg.h"
#include "modes/win/rifle_target_dlg.h"
#include "modes/win/target_plate_view.h"
#include "modes/rifle_session.h"
#include "modes/win/rifle_win.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "rifle_test_support.h"

namespace {

struct RifleWin : ::testing::Test {
  vk::testing::UiRecorder ui;
  SystemTrajexLoader loader;
  SeamTrajexReporter reporter;
  TickRifleClock clock;
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
  }
};

// A shot 0.3 m right and 0.1 m low of a point 100 m ahead.
SimClayResult Shot() {
  SimClayResult r{};
  r.trap = 1;
  r.shot.shotTime = 0.5f;
  const float d[3] = {0.3f, 100, -0.1f};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) r.shot.gunDirection[i] = d[i] / length;
  r.shot.clayAtTrigger[1] = 100;
  r.shot.clayAtTrigger[2] = 1.5f;
  r.shot.rangeAtTrigger = 100;
  return r;
}

TEST_F(RifleWin, TheInstalledLibraryComputesAsTheCoreInProcess) {
  CRifleSimulation installed(loader, reporter, TheAppData, clock);
  ASSERT_TRUE(installed.Bind());
  EXPECT_EQ(installed.LibraryPath(), CString((trajex::ProgramFolder() + L"Trajex.DLL").c_str()));
  vk::testing::FakeTrajexLoader inProcess;
  vk::testing::RecordingTrajexReporter quiet;
  CRifleSimulation native(inProcess, quiet, TheAppData, clock);
  ASSERT_TRUE(native.Bind());

  CGunDetails gun(TheAppData, gun::kRifle);
  CUserDetails shooter(TheAppData, L"Anna");
  const SimClayResult record = Shot();
  ASSERT_EQ(installed.ComputeTrajectory(installed.lastShot, &record, nullptr, nullptr, &shooter, &gun, 0), 0);
  ASSERT_EQ(native.ComputeTrajectory(native.lastShot, &record, nullptr, nullptr, &shooter, &gun, 0), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(installed.lastShot.impact[i], native.lastShot.impact[i], 0.0001) << i;
  EXPECT_NEAR(installed.lastShot.missDistance, native.lastShot.missDistance, 0.0001);
  ASSERT_EQ(installed.GetTrajectoryCount(), 100);
  EXPECT_NEAR(installed.GetTrajectoryPoint(99)->position[1], native.GetTrajectoryPoint(99)->position[1], 0.0001);
  EXPECT_TRUE(ui.boxes().empty());
  installed.Entries().RFClose();
}

TEST_F(RifleWin, ACopyWithoutAnEntryIsBoxedAndLeftUnbound) {
  CRifleSimulation broken(loader, reporter, TheAppData, clock);
  ASSERT_EQ(broken.SetLibraryName((trajex::ProgramFolder() + L"trajex-nopowder\\Trajex.dll").c_str()), 1);
  EXPECT_FALSE(broken.Bind());
  EXPECT_FALSE(broken.IsReady());
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Can't find function 'RFCheckPowder' in Trajex.DLL");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(boxes[0].owner, nullptr);
  const SimClayResult record = Shot();
  EXPECT_EQ(broken.ComputeTrajectory(broken.lastShot, &record, nullptr, nullptr, nullptr, nullptr, 0), 2000);
  // No library of that name beside it: no box.
  CRifleSimulation missing(loader, reporter, TheAppData, clock);
  missing.SetLibraryName((trajex::ProgramFolder() + L"no-such-folder\\Trajex.dll").c_str());
  EXPECT_FALSE(missing.Bind());
  EXPECT_EQ(ui.boxes().size(), 1u);
}

// The rifle target dialog on its template with the shipped texts: what it shows of the remembered
// choice, the boxes and the trigger mode enabling their edits, a distance out of range refused
// with the range warning, and the choice read back in metres.
TEST_F(RifleWin, TheRifleTargetDialogShowsTheChoiceAndTakesTheTypedOne) {
  ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
  namespace t = vk::testing;
  UseAppDataSettings();
  TheAppData.ImperialMeasures = 0;
  CRifleTargetDlg dlg;
  dlg.m_choice.distance = 25;
  dlg.m_choice.diameter = 0.1;
  dlg.m_choice.height = 1.2;
  dlg.m_choice.eyeHeight = 1.7;
  dlg.m_choice.shots = rifle::kEndlessGroup;
  dlg.m_choice.shotTime = 0;
  dlg.m_choice.targetTime = 90;
  dlg.m_choice.triggerMode = 2;
  dlg.m_choice.countdown = 3;
  dlg.m_choice.projectorOption = -1;
  struct Seen {
    std::wstring caption, shots, shotTime, eye, mode;
    bool shotsEnabled = true, shotTimeEnabled = true, targetTimeEnabled = false, countdownEnabled = true;
    bool projectorEnabled = true, countdownAfterMode4 = false, shotTimeAfterBox = false;
    int projectorEntries = 0, triggerEntries = 0;
    bool screenshot = false;
  } seen;
  ui.Drive([&](HWND d) {
    wchar_t text[128] = {};
    GetWindowTextW(d, text, 128);
    seen.caption = text;
    seen.shots = t::GetText(d, IDC_RIFLE_SHOTS);
    seen.shotTime = t::GetText(d, IDC_RIFLE_SHOT_TIME);
    seen.eye = t::GetText(d, IDC_RIFLE_EYE_HEIGHT);
    seen.shotsEnabled = t::IsEnabled(d, IDC_RIFLE_SHOTS);
    seen.shotTimeEnabled = t::IsEnabled(d, IDC_RIFLE_SHOT_TIME);
    seen.targetTimeEnabled = t::IsEnabled(d, IDC_RIFLE_TARGET_TIME);
    seen.countdownEnabled = t::IsEnabled(d, IDC_RIFLE_COUNTDOWN);
    seen.projectorEnabled = t::IsEnabled(d, IDC_RIFLE_PROJECTOR);
    seen.projectorEntries = static_cast<int>(SendDlgItemMessageW(d, IDC_RIFLE_PROJECTOR, CB_GETCOUNT, 0, 0));
    seen.triggerEntries = static_cast<int>(SendDlgItemMessageW(d, IDC_RIFLE_TRIGGER, CB_GETCOUNT, 0, 0));
    SendDlgItemMessageW(d, IDC_RIFLE_TRIGGER, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
    seen.mode = text;
    t::PumpMessages();
    seen.screenshot = t::SaveScreenshot(d, "rifle_target.png");
    t::Click(d, IDC_RIFLE_SHOT_NO_LIMIT);  // the limit of 5 s shown is taken
    seen.shotTimeAfterBox = t::IsEnabled(d, IDC_RIFLE_SHOT_TIME);
    t::SelectComboIndex(d, IDC_RIFLE_TRIGGER, 3);
    seen.countdownAfterMode4 = t::IsEnabled(d, IDC_RIFLE_COUNTDOWN);
    t::Click(d, IDC_RIFLE_ENDLESS);
    t::SetText(d, IDC_RIFLE_SHOTS, L"5");
    t::SetText(d, IDC_RIFLE_COUNTDOWN, L"4");
    t::SetText(d, IDC_RIFLE_DISTANCE, L"120");
    t::Click(d, IDOK);  // refused: the dialog stays
    t::SetText(d, IDC_RIFLE_DISTANCE, L"50.5");
    t::Click(d, IDOK);  // not a whole number: refused with the warning too
    t::SetText(d, IDC_RIFLE_DISTANCE, L"50");
    return t::Click(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_EQ(seen.caption, L"Rifle target");
  EXPECT_EQ(seen.shots, L"10");
  EXPECT_FALSE(seen.shotsEnabled);
  EXPECT_EQ(seen.shotTime, L"5");
  EXPECT_FALSE(seen.shotTimeEnabled);
  EXPECT_TRUE(seen.targetTimeEnabled);
  EXPECT_FALSE(seen.countdownEnabled);
  EXPECT_EQ(seen.eye, L"1.7");
  EXPECT_EQ(seen.mode, L"When the target is released");
  EXPECT_EQ(seen.triggerEntries, 4);
  EXPECT_EQ(seen.projectorEntries, 1);
  EXPECT_FALSE(seen.projectorEnabled);
  EXPECT_TRUE(seen.screenshot);
  EXPECT_TRUE(seen.shotTimeAfterBox);
  EXPECT_TRUE(seen.countdownAfterMode4);
  // The distances of 120 and 50.5 met the range warning, each once: a refusal is never silent.
  ASSERT_EQ(ui.boxes().size(), 2u);
  for (const auto& box : ui.boxes()) EXPECT_NE(box.text.find(L"100"), std::wstring::npos) << t::Utf8(box.text);
  EXPECT_EQ(dlg.m_choice.distance, 50);
  EXPECT_EQ(dlg.m_choice.diameter, 0.1);
  EXPECT_EQ(dlg.m_choice.eyeHeight, 1.7);
  EXPECT_EQ(dlg.m_choice.shots, 5);
  EXPECT_EQ(dlg.m_choice.shotTime, 5);
  EXPECT_EQ(dlg.m_choice.targetTime, 90);
  EXPECT_EQ(dlg.m_choice.triggerMode, 4);
  EXPECT_EQ(dlg.m_choice.countdown, 4);
  EXPECT_EQ(dlg.m_choice.projectorOption, 0);

  // In imperial units the distance is in yards, the lengths in inches.
  TheAppData.ImperialMeasures = 1;
  CRifleTargetDlg imperial;
  imperial.m_choice = dlg.m_choice;
  std::wstring unit, eye, distance;
  ui.Drive([&](HWND d) {
    unit = t::GetText(d, IDC_RIFLE_DISTANCE_UNIT);
    eye = t::GetText(d, IDC_RIFLE_EYE_HEIGHT);
    distance = t::GetText(d, IDC_RIFLE_DISTANCE);
    t::SetText(d, IDC_RIFLE_DISTANCE, L"50");
    return t::Click(d, IDOK);
  });
  ASSERT_EQ(imperial.DoModal(nullptr), 1);
  EXPECT_EQ(unit, L"yd");
  EXPECT_EQ(distance, L"55");  // 50 m is 54.68 yards: offered as the whole number OK takes
  EXPECT_EQ(eye.substr(0, 5), L"66.92");
  EXPECT_NEAR(imperial.m_choice.distance, 45.72, 1e-9);
  EXPECT_NEAR(imperial.m_choice.eyeHeight, 1.7, 1e-4);

  // The settings' default of 10 m in imperial units: OK as it opens is taken (11 yards); it ends
  // the dialog only when OK took the choice.
  CRifleTargetDlg first;
  first.m_choice = RifleTargetChoice::FromSettings(TheAppData);
  ASSERT_EQ(first.m_choice.distance, 10);
  const size_t boxes = ui.boxes().size();
  ui.Drive([&](HWND d) {
    t::Click(d, IDOK);
    return IDCANCEL;
  });
  const INT_PTR taken = first.DoModal(nullptr);
  TheAppData.ImperialMeasures = 0;
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(ui.boxes().size(), boxes);
  EXPECT_NEAR(first.m_choice.distance, 11 * 0.9144, 1e-9);
}

// The rifle dialog on its template with the shipped texts: a new rifle shown with its defaults in
// imperial units, a ratio locking the twist edit, a BC of 0 refused with the range warning, and
// the typed values stored in metres.
TEST_F(RifleWin, TheRifleDialogStoresANewRifleTypedInImperialUnits) {
  ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
  namespace t = vk::testing;
  UseAppDataSettings();
  TheAppData.ImperialMeasures = 1;
  CRifleDlg dlg(TheAppData);
  struct Seen {
    std::wstring caption, group, barrel, velocity, twist, barrelUnit, velocityUnit, zeroUnit, boreUnit;
    bool twistEnabled = true, customTwistEnabled = false, boreEnabled = true, boreAfterCustom = false;
    int calibres = 0, models = 0;
    bool screenshot = false;
  } seen;
  ui.Drive([&](HWND d) {
    wchar_t text[128] = {};
    GetWindowTextW(d, text, 128);
    seen.caption = text;
    seen.group = t::GetText(d, IDC_RIFLE_KIND_GROUP);
    seen.barrel = t::GetText(d, IDC_RIFLE_BARREL);
    seen.velocity = t::GetText(d, IDC_RIFLE_VELOCITY);
    seen.twist = t::GetText(d, IDC_RIFLE_TWIST_LENGTH);
    seen.twistEnabled = t::IsEnabled(d, IDC_RIFLE_TWIST_LENGTH);
    seen.barrelUnit = t::GetText(d, IDC_RIFLE_BARREL_UNIT);
    seen.velocityUnit = t::GetText(d, IDC_RIFLE_VELOCITY_UNIT);
    seen.zeroUnit = t::GetText(d, IDC_RIFLE_ZERO_UNIT);
    seen.boreUnit = t::GetText(d, IDC_RIFLE_BORE_UNIT);
    seen.boreEnabled = t::IsEnabled(d, IDC_RIFLE_BORE_AREA);
    seen.calibres = static_cast<int>(SendDlgItemMessageW(d, IDC_RIFLE_CALIBRE, CB_GETCOUNT, 0, 0));
    seen.models = static_cast<int>(SendDlgItemMessageW(d, IDC_RIFLE_MODEL, CB_GETCOUNT, 0, 0));
    t::PumpMessages();
    seen.screenshot = t::SaveScreenshot(d, "rifle.png");
    t::SetText(d, IDC_RIFLE_NAME, L"Varmint");
    t::SetText(d, IDC_RIFLE_BARREL, L"24");
    t::SelectComboIndex(d, IDC_RIFLE_TWIST, 12);  // the custom entry after 1:18 .. 1:7
    seen.customTwistEnabled = t::IsEnabled(d, IDC_RIFLE_TWIST_LENGTH);
    t::SetText(d, IDC_RIFLE_TWIST_LENGTH, L"10");
    t::SelectComboIndex(d, IDC_RIFLE_CALIBRE, seen.calibres - 1);  // a typed bore area
    seen.boreAfterCustom = t::IsEnabled(d, IDC_RIFLE_BORE_AREA);
    t::SetText(d, IDC_RIFLE_BORE_AREA, L"0.0536");
    t::SetText(d, IDC_RIFLE_SIGHT_HEIGHT, L"1.5");
    t::SetText(d, IDC_RIFLE_ZERO_DISTANCE, L"50");
    t::SetText(d, IDC_RIFLE_VELOCITY, L"2800");
    t::SetText(d, IDC_RIFLE_SHOT_COUNT, L"5");
    t::SetText(d, IDC_RIFLE_NO_FIRE, L"0.5");
    t::SetText(d, IDC_RIFLE_BC, L"0");
    t::Click(d, IDOK);  // refused: the dialog stays
    t::SetText(d, IDC_RIFLE_BC, L"0.45");
    return t::Click(d, IDOK);
  });
  const INT_PTR result = dlg.EditNewRifle(gun::kRifle);
  TheAppData.ImperialMeasures = 0;
  ASSERT_EQ(result, 1);
  EXPECT_EQ(seen.caption, L"Rifle or pistol");
  EXPECT_EQ(seen.group, L"Rifle");
  EXPECT_EQ(seen.barrel.substr(0, 5), L"35.43");     // 0.9 m
  EXPECT_EQ(seen.velocity.substr(0, 6), L"1968.5");  // 600 m/s
  EXPECT_EQ(seen.twist, L"12");                      // 1:12, in inches
  EXPECT_FALSE(seen.twistEnabled);
  EXPECT_TRUE(seen.customTwistEnabled);
  EXPECT_EQ(seen.barrelUnit, L"in");
  EXPECT_EQ(seen.velocityUnit, L"ft/s");
  EXPECT_EQ(seen.zeroUnit, L"yd");
  EXPECT_EQ(seen.boreUnit, L"in\u00b2");
  EXPECT_FALSE(seen.boreEnabled);  // a calibre of the table
  EXPECT_TRUE(seen.boreAfterCustom);
  EXPECT_EQ(seen.calibres, 26);
  EXPECT_EQ(seen.models, 8);
  EXPECT_TRUE(seen.screenshot);
  // The BC of 0 met the range warning naming it.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].text.find(L"Ballistic coefficient"), std::wstring::npos) << t::Utf8(ui.boxes()[0].text);

  const std::unique_ptr<CGunDetails> rifle = dlg.TakeRifle();
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(dlg.TakeRifle(), nullptr);
  EXPECT_EQ(rifle->GunType, gun::kRifle);
  EXPECT_EQ(rifle->name, CString(L"Varmint"));
  EXPECT_NEAR(rifle->rifle.barrelLength, 0.6096, 1e-6);
  EXPECT_EQ(rifle->TwistRatio, 0);
  EXPECT_NEAR(rifle->rifle.twist, 0.254, 1e-6);
  EXPECT_EQ(rifle->Calibre, -1);
  EXPECT_NEAR(rifle->rifle.boreArea, 0.0536 * 0.00064516, 1e-9);
  EXPECT_NEAR(rifle->BeadBarrelDistance, 0.0381, 1e-9);
  EXPECT_NEAR(rifle->ZeroDistance, 45.72, 1e-9);
  EXPECT_NEAR(rifle->barrels[0].velocity, 853.44, 1e-9);
  EXPECT_EQ(rifle->NumShots, 5);
  EXPECT_EQ(rifle->NoFireTime, 500u);
  EXPECT_FLOAT_EQ(rifle->bullet.bc, 0.45f);

  // An existing pistol edited in place in metric units: the group says so, Cancel keeps it.
  CGunDetails pistol(TheAppData, gun::kPistol);
  pistol.name = L"Free pistol";
  std::wstring group, name;
  ui.Drive([&](HWND d) {
    group = t::GetText(d, IDC_RIFLE_KIND_GROUP);
    name = t::GetText(d, IDC_RIFLE_NAME);
    t::SetText(d, IDC_RIFLE_NAME, L"changed");
    return t::Click(d, IDCANCEL);
  });
  CRifleDlg edit(TheAppData);
  EXPECT_EQ(edit.EditRifle(pistol), 2);
  EXPECT_EQ(group, L"Pistol");
  EXPECT_EQ(name, L"Free pistol");
  EXPECT_EQ(pistol.name, CString(L"Free pistol"));
  EXPECT_EQ(edit.TakeRifle(), nullptr);
}

// The rifle session as the plate view reads it: no engine, no windows, no history.
class QuietRifleFrame : public RifleSessionFrame, public RifleHistoryFiles {
 public:
  explicit QuietRifleFrame(CAppData& app) : m_gun(app, gun::kRifle) {}
  // The plate view's test shows no target on a unit.
  void ShowTargetDisplay(const RifleTargetDisplay&) override {}
  uint32_t LastRawShotWord() override { return 0; }
  uint16_t LastRawHead() override { return 1; }
  int Aim(AimRequest&) override { return -1; }
  // No engine: no sounds and no wind.
  void LoadRifleSound(const CString&) override {}
  void PlayLoadedSound() override {}
  void RandomizeWind() override {}
  const LaunchRecord* TrapLaunch() override { return nullptr; }
  int CurrentTrap() override { return 1; }
  CUserDetails* CurrentShooter() override { return nullptr; }
  const CGunDetails* CurrentGun() override { return &m_gun; }
  // No frame: nothing counted, restored, written or shown beside the plate.
  void CountShot() override {}
  void RestoreAfterRifle() override {}
  void RiflePanel(RiflePanelStage) override {}
  WindowHandle RiflePanelWindow() override { return nullptr; }  // test double: no rifle panel window
  void SetStatusText(const CString&) override {}
  void AddRifleCardLine(const CString&, bool, int, RifleTargetScore*) override {}
  void PlateText(const CString&, bool) override {}
  void RepaintPlate() override {}
  void PlateCountdown(int) override {}  // test double: no plate view
  void ProjectorMessage(const CString&, int, int) override {}
  void ProjectorAimPoint(const float*) override {}
  void ProjectorUnblank() override {}
  void ProjectorRedraw() override {}
  bool HasProjector() override { return false; }
  std::unique_ptr<RecordFile> OpenHistory() override { return nullptr; }
  int64_t UtcSeconds() override { return 0; }

 private:
  CGunDetails m_gun;
};

// The target plate view on a real window: the background and a shot's red by pixel, the status
// repainting only its strip, the countdown drawn and its font released; saved as
// bin\screenshots\target_plate.png.
TEST_F(RifleWin, TheTargetPlateViewDrawsTheGroupAndReleasesTheCountdownFont) {
  namespace t = vk::testing;
  CRifleSimulation simulation(loader, reporter, TheAppData, clock);
  simulation.targetDiameter = 0.2;
  simulation.SetShotsPerTarget(10);
  QuietRifleFrame quiet(TheAppData);
  CRifleShootingSession session(simulation, quiet, quiet, clock);
  session.StartShooting();
  ASSERT_NE(session.CurrentGroup(), nullptr);
  const float right[2] = {0.05f, 0.05f};  // 75 pixels right and down of the centre
  const float left[2] = {-0.05f, 0.05f};  // the last shot, marked magenta
  session.CurrentGroup()->AddShot(nullptr, right);
  session.CurrentGroup()->AddShot(nullptr, left);

  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  CTargetPlateView plate;
  RECT area{0, 0, 800, 600};
  ASSERT_NE(plate.Create(parent, &area, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), nullptr);
  plate.SetSession(&session);
  plate.SetCaption(L"50 m");
  plate.SetCountdown(3);
  UpdateWindow(plate);
  t::PumpMessages();
  HFONT countdownFont = plate.CountdownFont();
  ASSERT_NE(countdownFont, nullptr);
  LOGFONTW made{};
  ASSERT_EQ(GetObjectW(countdownFont, sizeof made, &made), static_cast<int>(sizeof made));
  EXPECT_EQ(made.lfHeight, -400);  // two thirds of 600
  EXPECT_EQ(made.lfWeight, FW_BOLD);
  EXPECT_TRUE(t::SaveScreenshot(plate, "screenshots\\target_plate.png"));
  // The number's translucent white lies over the face.
  HDC dc = GetDC(plate);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xE0, 0xF0, 0xFF));
  EXPECT_EQ(GetPixel(dc, 475, 375), RGB(0xFF, 0xE8, 0xE8));
  ReleaseDC(plate, dc);
  // Printed into memory the view draws the same picture.
  std::vector<unsigned> printed;
  int printedWidth = 0;
  ASSERT_TRUE(t::SavePrintedScreenshot(plate, "screenshots\\target_plate_printed.png", &printed, &printedWidth));
  ASSERT_EQ(printedWidth, 800);
  EXPECT_EQ(printed[5 * 800 + 5], 0xE0F0FFu);
  EXPECT_EQ(printed[375 * 800 + 475], 0xFFE8E8u);
  // The same second again leaves the view alone; the next one repaints it whole.
  ValidateRect(plate, nullptr);
  plate.SetCountdown(3);
  EXPECT_FALSE(GetUpdateRect(plate, nullptr, FALSE));
  plate.SetCountdown(2);
  RECT whole{};
  ASSERT_TRUE(GetUpdateRect(plate, &whole, FALSE));
  EXPECT_EQ(whole.right - whole.left, 800);
  EXPECT_EQ(whole.bottom - whole.top, 600);
  UpdateWindow(plate);

  // The status repaints its strip only.
  ValidateRect(plate, nullptr);
  plate.SetStatus(L"12.5", true);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(plate, &update, FALSE));
  EXPECT_EQ(update.left, 600);
  EXPECT_EQ(update.top, 70);
  EXPECT_EQ(update.right, 800);
  EXPECT_EQ(update.bottom, 110);
  EXPECT_EQ(plate.Texts().status, CString(L"12.5"));
  EXPECT_TRUE(plate.Texts().alarm);

  // The countdown gone, the next paint draws none and releases its font.
  plate.SetCountdown(-1);
  UpdateWindow(plate);
  t::PumpMessages();
  EXPECT_EQ(plate.CountdownFont(), nullptr);
  EXPECT_EQ(GetObjectType(countdownFont), 0u);
  // Without it the shots show: red, and the last one magenta.
  dc = GetDC(plate);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xE0, 0xF0, 0xFF));
  EXPECT_EQ(GetPixel(dc, 475, 375), RGB(0xFF, 0, 0));
  EXPECT_EQ(GetPixel(dc, 325, 375), RGB(0xFF, 0, 0xFF));
  ReleaseDC(plate, dc);
  plate.DestroyWindow();
  DestroyWindow(parent);
}

}  // namespace
