/*
 * Keeps the plate's distance, the slider and the plate in the layout in step, and runs a test
 * target for patterning a gun. Distance changes from the slider, the edit field, a gun or barrel
 * choice or a change of units meet in SetPlateDistance. A shot with no target showing launches one
 * through LaunchTestTarget, and while m_showing is set the evaluated shots are drawn on the plate.
 * A timer ends the target and puts the static one back, so that the next shot can launch again.
 */
#include "modes/test_plate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/gun_details.h"

namespace {

constexpr double kPlateYardInMetres = 0.9144;
constexpr double kPlateRange = 60.0;  // metres from the stand to the far end of the plate's range
constexpr int kPlateMetricUnitText = 11;
constexpr int kPlateYardUnitText = 12;
constexpr int kPlateBarrel1Text = 126;
constexpr int kPlateBarrel2Text = 127;
constexpr int kPlateSingleBarrelText = 128;
constexpr int kPlateBarrelModeText = 760;
constexpr int kPlateLaunchStatusMessage = 459;
constexpr int kPlateTestTargetEndedText = 463;
constexpr int kPlateShotAboutToBeEvaluated = 0;
constexpr int kPlateEvaluatedShot = 2;

}  // namespace

int TestPlateForm::ShownDistance(double metres, bool metric) {
  // Rounds to the nearest whole unit: 36.576 metres is 40 yards. A distance of 60 metres would be
  // 66 yards and is limited to 60.
  const double shown = std::floor((metric ? metres : metres / kPlateYardInMetres) + 0.5);
  // A point of impact beyond the plate's range would put the plate behind the stand.
  return static_cast<int>(std::clamp(shown, static_cast<double>(kNearest), static_cast<double>(kFarthest)));
}

double TestPlateForm::PlatePosition(int distance, bool metric) {
  // The layout counts from the far end, so a shown 40 metres gives 20 and 40 yards gives 23.424.
  return kPlateRange - (metric ? distance : distance * kPlateYardInMetres);
}

void TestPlateForm::SetText(int id, const CString& text) {
  ++m_writing;
  m_controls.SetText(id, text);
  --m_writing;
}

void TestPlateForm::Open() {
  // The starting value for a form with no gun chosen, since ShowGunDistance then changes nothing.
  m_controls.SetPosition(kPlateSlider, 30);
  ShowGunDistance();
  ShowBarrelTexts();
}

void TestPlateForm::OnShow(bool shown) {
  if (!shown) {
    m_frame.KillTimer(kTestTargetTimer);
    return;
  }
  SetText(kPlateUnit, m_frame.RootMessage(m_frame.Metric() ? kPlateMetricUnitText : kPlateYardUnitText, {}));
  ShowGunDistance();
  ShowBarrelTexts();
  // The unit's laser marks the plate, as after a test target, and the unit watches for the first
  // shot that launches one.
  if (!m_showing && m_frame.SimulatorReady()) m_frame.ShowStaticTarget();
}

int TestPlateForm::ChosenBarrel(int request) {
  const int barrel = m_controls.Checked(kPlateBarrel1) ? 1 : 2;
  if ((request & 1) == 0) return barrel;
  const CGunDetails* gun = m_window.ChosenGun();
  // The answer here is the place in the firing order, not the barrel's number: barrel 2 checked on
  // a gun that fires barrel 2 first gives 1. Without a gun it is 2.
  return gun != nullptr && barrel == gun->FirstFireBarrel ? 1 : 2;
}

void TestPlateForm::ShowGunDistance() {
  const CGunDetails* gun = m_window.ChosenGun();
  if (gun == nullptr) return;
  const int shown = ShownDistance(gun->Barrel(ChosenBarrel()).poiDistance, m_frame.Metric());
  m_window.SetSliderTicks(shown);
  SetPlateDistance(shown);
}

void TestPlateForm::SetPlateDistance(int value) {
  // Setting the slider below can come back through OnSlider, and this flag ends that second call
  // at once.
  if (m_settingDistance) return;
  m_settingDistance = true;
  CString text;
  text.Format(L"%d", value);
  SetText(kPlateDistance, text);
  m_controls.SetPosition(kPlateSlider, value);
  const bool metric = m_frame.Metric();
  // ApplyTimerSetting needs the unit in which the slider's number was set to turn it back into
  // metres.
  m_shownMetric = metric;
  SetText(kPlateUnit, m_frame.RootMessage(metric ? kPlateMetricUnitText : kPlateYardUnitText, {}));
  if (m_frame.TestPlateOn()) m_frame.MovePlate(PlatePosition(value, metric));
  m_settingDistance = false;
}

void TestPlateForm::ApplyTimerSetting() {
  const bool metric = m_frame.Metric();
  if (metric == m_shownMetric) return;
  const int shown = m_controls.Position(kPlateSlider);
  // The slider holds a bare number, so it is read in the old unit first: 40 yards is 36.576
  // metres, shown as 37 when the units become metric.
  const double metres = m_shownMetric ? shown : shown * kPlateYardInMetres;
  const int value = ShownDistance(metres, metric);
  m_window.SetSliderTicks(value);
  SetPlateDistance(value);
}

void TestPlateForm::ShowBarrelTexts() {
  const CGunDetails* gun = m_window.ChosenGun();
  if (gun == nullptr) {
    SetText(kPlateBarrel1, CString());
    SetText(kPlateBarrel2, CString());
    return;
  }
  if (gun->BarrelConfiguration == gun::kSingleBarrel) {
    SetText(kPlateBarrel1, m_frame.RootMessage(kPlateSingleBarrelText, {}));
    m_controls.Enable(kPlateBarrel2, false);
    return;
  }
  // The barrel's mode is added to a base message number, so mode 2 takes message 762. Both
  // captions are given both names.
  const CString first = m_frame.RootMessage(kPlateBarrelModeText + gun->GetBarrelMode(1), {});
  const CString second = m_frame.RootMessage(kPlateBarrelModeText + gun->GetBarrelMode(2), {});
  SetText(kPlateBarrel1, m_frame.RootMessage(kPlateBarrel1Text, {first, second}));
  SetText(kPlateBarrel2, m_frame.RootMessage(kPlateBarrel2Text, {first, second}));
  m_controls.Enable(kPlateBarrel2, true);
}

void TestPlateForm::ResetBarrelButtons() {
  m_controls.Check(kPlateBarrel1, true);
  m_controls.Check(kPlateBarrel2, false);
  m_controls.Enable(kPlateBarrel1, true);
  m_controls.Enable(kPlateBarrel2, true);
}

// Stops a running target, sends the simulator's values, plays the traps with the gun's shot record
// and launches. When the unit is not ready or no gun is chosen it returns -1 before touching the
// status, the target or the timer.
int TestPlateForm::LaunchTestTarget(int barrel) {
  if (!m_frame.SimulatorReady()) return -1;
  CGunDetails* gun = m_window.ChosenGun();
  if (gun == nullptr) return -1;
  m_frame.SetStatusMessage(kPlateLaunchStatusMessage);
  m_frame.StopTarget();
  m_frame.SendSimValues();
  std::uint8_t record[kTestPlateRecordSize] = {};
  m_frame.ShotParameterRecord(*gun, barrel, record);
  m_frame.PlayTestTarget(record);
  const int launched = m_frame.Launch();
  m_showing = launched == 0;
  // The timer starts even when the launch failed, so OnTimer still brings the static target back
  // after 16 seconds.
  m_frame.SetTimer(kTestTargetTimer, kTestTargetMs);
  return launched;
}

void TestPlateForm::OnShotEvent(int type, const std::uint8_t* record) {
  if (type == kPlateShotAboutToBeEvaluated) {
    // This event comes before the shot's evaluated record, so a successful launch here sets
    // m_showing in time for that same shot to be drawn.
    if (!m_showing) {
      LaunchTestTarget(ChosenBarrel());
      // Clears the message OnTimer left when the previous target ended.
      m_frame.SetMainViewStatus(CString());
      m_frame.RepaintMainView();
    }
    m_frame.PlayShotSound();
    return;
  }
  if (type == kPlateEvaluatedShot && m_showing && record != nullptr) m_frame.DrawPattern(record);
}

void TestPlateForm::OnTimer(unsigned id) {
  if (id != kTestTargetTimer) return;
  // Stopping the timer first makes it fire once for a launch.
  m_frame.KillTimer(kTestTargetTimer);
  m_frame.StopTarget();
  m_frame.ShowStaticTarget();
  m_showing = false;
  m_frame.SetMainViewStatus(m_frame.RootMessage(kPlateTestTargetEndedText, {}));
}

void TestPlateForm::OnCommand(int id) {
  CGunDetails* gun = m_window.ChosenGun();
  switch (id) {
    case kPlateLaunch:
      LaunchTestTarget(ChosenBarrel());
      break;
    case kPlateSimulate:
    case kPlateSimulateAll:
      if (gun == nullptr) break;
      if (id == kPlateSimulate)
        m_frame.SimulateShot(*gun, ChosenBarrel());
      else
        m_frame.SimulateAllPlates(*gun, ChosenBarrel());
      m_frame.KillTimer(kTestTargetTimer);
      break;
    case kPlateRedraw:
      m_frame.RepaintMainView();
      break;
    case kPlateMuzzle:
      m_frame.AlignMuzzle();
      break;
    case kPlateClose:
      // The timer goes before the form closes, so OnTimer cannot put a static target up after the
      // plate has been left.
      m_frame.KillTimer(kTestTargetTimer);
      m_showing = false;
      m_frame.CloseTestPlate();
      break;
    case kPlateBarrel1:
    case kPlateBarrel2:
      // Each barrel has its own point-of-impact distance, so changing the barrel can move the
      // plate.
      ShowGunDistance();
      break;
    case kPlateGun:
      ShowGunDistance();
      ShowBarrelTexts();
      break;
    case kPlateAddUser:
    case kPlateEditUser:
    case kPlateAddGun:
    case kPlateEditGun:
      if (!m_frame.RunUserCommand(id)) break;
      // The lists are filled first because the distance and captions are read from the gun chosen
      // in them.
      m_window.FillLists();
      ShowGunDistance();
      ShowBarrelTexts();
      break;
    default:
      break;
  }
}

void TestPlateForm::OnTyped(int id) {
  if (id != kPlateDistance || m_writing > 0 || m_settingDistance) return;
  const CString text = m_controls.Text(kPlateDistance);
  const wchar_t* start = text.GetString();
  wchar_t* end = nullptr;
  const long value = std::wcstol(start, &end, 10);
  // Partial or foreign text is ignored without being corrected: the "4" on the way to "45" is
  // below 5, and "12m" has characters left over.
  if (end == start || *end != 0 || value < kNearest || value > kFarthest) return;
  SetPlateDistance(static_cast<int>(value));
}

void TestPlateForm::OnSlider() { SetPlateDistance(m_controls.Position(kPlateSlider)); }
