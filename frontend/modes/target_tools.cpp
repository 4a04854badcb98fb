/*
 * Freezes the current target's clays at a point of their flight and keeps the slider, the time and
 * the distances in step. A slider move goes through UpdateStopMotion and a typed value through
 * OnTyped; both end in StopMotion, which has the main window show the clays and then fills in the
 * fields that follow from the new point. m_active tells whether stop motion has been entered, and
 * m_lastPosition lets an unchanged slider position be skipped unless kAgain is given. Texts are
 * written through SetText, so that the panel's own changes are not taken for typing. Distances are
 * held in metres and turned into feet at the edit fields.
 */
#include "modes/target_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "vkgraph.h"

namespace {

constexpr double kToolsFootInMetres = 0.3048;
constexpr int kToolsMetricUnitText = 11;
constexpr int kToolsFeetUnitText = 13;
constexpr int kToolsDisplayModeLaser = 2;
constexpr int kToolsDisplayModeNormal = 1;
constexpr int kToolsFreezeModeFlag = 256;
constexpr unsigned kToolsProjectorDisplayMode = 0x20;  // "ProjDisplayOptions": the projector freezes the clays
constexpr double kToolsTypedTimeMargin = 10.0;         // seconds beyond the longest flight

// The engine's clay position at a time (request type 0) or the time at a horizontal path length
// (type 2).
ClayPositionRecordEx ToolsClayRequest(int type, double time, double distance) {
  ClayPositionRecordEx record{};
  // The record carries its own size, and the fields a request type does not use stay zero from the
  // initialisation.
  record.size = static_cast<int32_t>(sizeof record);
  record.position.time = static_cast<float>(time);
  record.position.horizontal = static_cast<float>(distance);
  record.position.mode = static_cast<uint16_t>(type);
  return record;
}

}  // namespace

// A value of 0 or less gives an empty text, so the -1 that ReadHoldPoint returns for no hold point
// shows as a blank field.
CString HoldPointText(double value) {
  CString text;
  if (value > 0) text.Format(L"%0.1f%%", value);
  return text;
}

int ShownViewAngle(double angle) {
  // The fraction is cut before the comparison: 270 becomes -90, while 180 stays 180.
  int shown = static_cast<int>(angle);
  if (shown > TargetToolsPanel::kAngleRange) shown -= 360;
  return shown;
}

void TargetToolsPanel::SetText(int id, const CString& text) {
  // OnTyped returns while this count is above 0. Without it, a time computed from a typed distance
  // would itself start another stop motion.
  ++m_writing;
  m_controls.SetText(id, text);
  --m_writing;
}

void TargetToolsPanel::ShowNumber(int id, double value) {
  CString text;
  text.Format(L"%0.2f", value);
  SetText(id, text);
}

void TargetToolsPanel::ShowDistance(int head, double metres) {
  // With feet chosen, 30.48 metres shows as 100.00.
  ShowNumber(head == 1 ? kToolsDistance1 : kToolsDistance2, m_frame.Metric() ? metres : metres / kToolsFootInMetres);
}

// NaN for a text that is not a number.
double TargetToolsPanel::TypedValue(int id) {
  // The local copy must outlive the parsing, because start and end point into its buffer.
  const CString text = m_controls.Text(id);
  const wchar_t* start = text.GetString();
  wchar_t* end = nullptr;
  const double value = std::wcstod(start, &end);
  if (end == start) return std::numeric_limits<double>::quiet_NaN();
  while (*end == L' ') ++end;
  // Blanks after the number are accepted, but other trailing characters make the whole text
  // invalid: "12 " gives 12 and "12m" gives NaN.
  return *end == 0 ? value : std::numeric_limits<double>::quiet_NaN();
}

void TargetToolsPanel::EnterOnce() {
  // Typing goes on for several keystrokes, so stop motion is entered at the first valid one and
  // m_active holds back the later ones.
  if (m_active) return;
  m_frame.EnterStopMotion();
  m_active = true;
}

void TargetToolsPanel::Open(int scrollHeight) {
  m_scrollHeight = scrollHeight;
  ShowViewAngle(m_frame.TargetViewAngle());
  EnableControls();
  UpdateUnitLabels(false);
}

void TargetToolsPanel::Reset() {
  m_controls.SetPosition(kToolsStopMotion, 0);
  StopMotion(1, kByPosition, 0, 0, 0);
  StopMotion(2, kByPosition, 0, 0, 0);
  UpdateStopMotion(0);
  const int station = Station();
  for (int head = 1; head <= 2; ++head) {
    const int field = head == 1 ? kToolsHoldPoint1 : kToolsHoldPoint2;
    // Station() falls back to 1 when there is no current station, so hold points are then read
    // from and written to station 1.
    SetText(field, Trap(head) > 0 ? HoldPointText(m_frame.ReadHoldPoint(station, head)) : CString());
  }
  m_controls.Check(kToolsSecondHead, false);
  // The position is probably 0 already in m_lastPosition, so kAgain is needed to have the clays
  // shown again. A success sets m_active, which is why the flag is cleared after these calls and
  // not before.
  StopMotion(1, kByPosition, 0, 0, kAgain);
  StopMotion(2, kByPosition, 0, 0, kAgain);
  // This call disables the second head's box, so the line that enables it for a target with a
  // second trap has to come later.
  EnableControls();
  // The slider is back at 0: the next move enters stop motion again.
  m_active = false;
  // The second head's box is for a target that has one.
  m_controls.Enable(kToolsSecondHead, m_frame.TrapB() > 0);
}

void TargetToolsPanel::EnableControls() {
  const unsigned options = m_frame.ProjDisplayOptions();
  const bool projector = m_frame.ProjectorInUse();
  const bool checked = projector && (options & kToolsProjectorDisplayMode) != 0;
  m_controls.Check(kToolsDisplayMode, checked);
  // StopMotion reads this member and not the box, so both are set together here.
  m_displayMode = checked;
  m_controls.Enable(kToolsDisplayMode,
                    (options & kToolsProjectorDisplayMode) == 0 && (m_frame.SimulatorReady() || projector));
  m_controls.Enable(kToolsEndShotTest, false);
  m_controls.Enable(kToolsSecondHead, false);
}

// Shows the clays at a slider position, or at the point where one head's clay reaches a distance
// or time, and then updates the dependent fields. Returns false when nothing was shown. m_busy
// turns away nested calls, so a notification caused by moving a slider in here cannot start a
// second stop motion.
bool TargetToolsPanel::StopMotion(int head, Mode mode, int position, double value, int flags) {
  if (m_busy) return false;
  m_busy = true;
  // The display mode is 1 or 2 and the freeze flag is added as a separate bit, so mode 2 with
  // freezing is 258.
  const int modeValue = (m_displayMode ? kToolsDisplayModeLaser : kToolsDisplayModeNormal) |
                        ((flags & kFreeze) ? kToolsFreezeModeFlag : 0);
  float times[2] = {0, 0};
  float distances[2] = {0, 0};
  bool done = false;
  if (mode == kByPosition) {
    // The position test comes first, so the main window is not asked again for an unchanged
    // position. m_lastPosition is set after a success, which lets a failed position be tried
    // again.
    if ((position != m_lastPosition || (flags & kAgain) != 0) &&
        m_frame.ShowStopMotion(position, modeValue, times, distances)) {
      ShowNumber(kToolsTime, std::max(times[0], times[1]));
      // One call returns both heads' values, but only the distance of the head asked for is
      // written. The other head needs its own call.
      if (Trap(head) > 0) ShowDistance(head, distances[head - 1]);
      m_lastPosition = position;
      done = true;
    }
  } else {
    // Before any flight there is no time to place a point on: nothing moves.
    const double longest = m_frame.LongestFlightTime();
    const int trap = Trap(head);
    double time = value;
    bool known = longest > 0 && trap > 0;
    if (known && mode == kByDistance) {
      // A request of type 2 gives the time at which the clay has covered the distance. If the
      // engine returns an error, known becomes false and neither clays nor fields change.
      ClayPositionRecordEx request = ToolsClayRequest(2, 0, value);
      known = m_frame.GetClayPositionEx(trap, request) == 0;
      time = request.position.time;
    }
    if (known) {
      // Scales the time to the slider's range: 1.5 s of a longest flight of 4 s gives 384. A typed
      // time beyond the longest flight ends at 1024.
      const int at = std::clamp(static_cast<int>(std::lround(time * kStopMotionRange / longest)), 0, kStopMotionRange);
      if (m_frame.ShowStopMotion(at, modeValue, times, distances)) {
        ClayPositionRecordEx clay = ToolsClayRequest(0, time, 0);
        // Only the value that was not typed is filled in: the distance for a typed time, the time
        // for a typed distance. The user's own text is left alone while it is being edited.
        if (mode == kByTime) {
          if (m_frame.GetClayPositionEx(trap, clay) == 0) ShowDistance(head, clay.position.horizontal);
        } else {
          ShowNumber(kToolsTime, time);
        }
        m_controls.SetPosition(kToolsStopMotion, at);
        m_frame.SetFormStopMotion(at);
        done = true;
      }
    }
  }
  if (done) {
    ShowNumber(kToolsLongestTime, m_frame.LongestFlightTime());
    m_active = true;
  }
  m_busy = false;
  return done;
}

// Asks where each trap's clay is at the longest flight time and keeps the larger distance and
// time. The first answer replaces the old values, so those of an earlier target do not survive; if
// no request succeeds, the old values stay.
void TargetToolsPanel::ComputeLargestDistance() {
  const int trapA = m_frame.TrapA();
  const int trapB = m_frame.TrapB();
  const double t = m_frame.LongestFlightTime();
  bool first = true;
  for (const int trap : {trapA > 0 ? trapA : trapB, trapA > 0 ? trapB : 0}) {
    if (trap <= 0) continue;
    ClayPositionRecordEx clay = ToolsClayRequest(0, t, 0);
    if (m_frame.GetClayPositionEx(trap, clay) != 0) continue;
    const double distance = clay.position.horizontal;
    const double time = clay.position.time;
    m_largestDistance = first ? distance : std::max(m_largestDistance, distance);
    m_longestTime = first ? time : std::max(m_longestTime, time);
    first = false;
  }
}

int TargetToolsPanel::UpdateStopMotion(int flags) {
  const int p = m_controls.Position(kToolsStopMotion);
  const int trapA = m_frame.TrapA();
  const int trapB = m_frame.TrapB();
  // Stop motion must be entered before the clays are shown, and m_active is still false at the
  // first move away from 0.
  if (!m_active && p != 0) m_frame.EnterStopMotion();
  // With the slider back at 0, a panel that is still active runs once more to bring the clays to
  // the start, and then becomes inactive.
  if (m_active || p != 0) {
    ComputeLargestDistance();
    const bool first = trapA > 0 && StopMotion(1, kByPosition, p, 0, flags);
    // Head 1's success has just stored p in m_lastPosition, so head 2 would be skipped as
    // unchanged and its distance left stale without kAgain.
    if (trapB > 0) StopMotion(2, kByPosition, p, 0, flags | (first ? kAgain : 0));
    m_active = p != 0;
  }
  m_controls.Enable(kToolsKeepHold1, trapA > 0);
  m_controls.Enable(kToolsDistance1, trapA > 0);
  m_controls.Enable(kToolsKeepHold2, trapB > 0);
  m_controls.Enable(kToolsDistance2, trapB > 0);
  const int angle = m_controls.Position(kToolsAngleSlider);
  CString text;
  text.Format(L"%d", angle);
  SetText(kToolsAngle, text);
  if (angle >= -kAngleRange && angle <= kAngleRange) m_frame.SetStationAngle(angle);
  return p;
}

void TargetToolsPanel::OnCommand(int id) {
  switch (id) {
    case kToolsKeepHold1:
      KeepHoldPoint(1);
      break;
    case kToolsKeepHold2:
      KeepHoldPoint(2);
      break;
    case kToolsDisplayMode:
      m_displayMode = m_controls.Checked(kToolsDisplayMode);
      // The slider has not moved, only the display mode has changed, so kAgain is needed to show
      // the same position in the new mode.
      UpdateStopMotion(kAgain | kFreeze);
      break;
    case kToolsSecondHead:
      UpdateStopMotion(kAgain);
      break;
    case kToolsEndShotTest:
      m_frame.EndShotTest();
      break;
    case kToolsStore:
      StoreViewAngle();
      break;
    default:
      break;
  }
}

void TargetToolsPanel::OnTyped(int id) {
  if (m_writing > 0) return;
  if (id == kToolsAngle) {
    if (m_angleTyped) return;
    m_angleTyped = true;
    const double x = TypedValue(kToolsAngle);
    if (!std::isnan(x) && x >= -kAngleRange && x <= kAngleRange) {
      // The fraction is cut toward zero, so 12.7 sets 12. Half-typed text such as "-" is NaN and
      // leaves the slider where it is.
      m_controls.SetPosition(kToolsAngleSlider, static_cast<int>(x));
      m_frame.SetStationAngle(static_cast<int>(x));
    }
    m_angleTyped = false;
    return;
  }
  const double x = TypedValue(id);
  if (std::isnan(x)) return;
  if (id == kToolsTime) {
    // After a flight of 4 s, times up to 14 s are accepted; StopMotion limits the slider position
    // itself.
    if (x < 0 || x > m_frame.LongestFlightTime() + kToolsTypedTimeMargin) return;
    EnterOnce();
    for (int head = 1; head <= 2; ++head)
      if (Trap(head) > 0) StopMotion(head, kByTime, 0, x, kFreeze);
    return;
  }
  if (id != kToolsDistance1 && id != kToolsDistance2) return;
  const int head = id == kToolsDistance1 ? 1 : 2;
  const double metres = m_frame.Metric() ? x : x * kToolsFootInMetres;
  // The value is -1 until it is first computed, and every typed distance would be refused against
  // it.
  if (m_largestDistance < 0) ComputeLargestDistance();
  if (metres < 0 || metres > m_largestDistance || Trap(head) <= 0) return;
  EnterOnce();
  StopMotion(head, kByDistance, 0, metres, kFreeze);
  // The other clay at the time the typed one reaches that distance.
  if (Trap(3 - head) > 0) {
    // The call above writes this field when it succeeds, so the other head's time is that result
    // rounded to hundredths.
    const double time = TypedValue(kToolsTime);
    if (!std::isnan(time)) StopMotion(3 - head, kByTime, 0, time, kFreeze);
  }
}

int TargetToolsPanel::OnSliderMoved(bool endTrack) {
  // While the slider is dragged the freeze flag goes along; at the end of tracking it does not,
  // and a position already shown is skipped.
  const int p = UpdateStopMotion(endTrack ? 0 : kFreeze);
  m_frame.ClearStopMotionOverride();
  m_frame.SetFormStopMotion(p);
  return p;
}

int TargetToolsPanel::OnSliderReleased() {
  // kAgain shows the final position even if tracking has already shown it.
  const int p = UpdateStopMotion(kAgain | kFreeze);
  m_frame.SetFormStopMotion(p);
  return p;
}

void TargetToolsPanel::KeepHoldPoint(int head) {
  // The hold point is a percentage of the slider's range: position 512 gives 50.0.
  const double h = m_controls.Position(kToolsStopMotion) * 100.0 / kStopMotionRange;
  const int station = Station();
  m_frame.WriteHoldPoint(station, head, h);
  SetText(head == 1 ? kToolsHoldPoint1 : kToolsHoldPoint2, HoldPointText(h));
  // At position 0 the write above removes this head's hold point, and the other head's is kept.
  if (h <= 0) return;
  // One hold point a stand: the other head's goes.
  m_frame.WriteHoldPoint(station, 3 - head, 0);
  SetText(head == 1 ? kToolsHoldPoint2 : kToolsHoldPoint1, CString());
}

void TargetToolsPanel::StoreViewAngle() {
  const double x = TypedValue(kToolsAngle);
  if (std::isnan(x) || x < -kAngleRange || x > kAngleRange) return;
  m_frame.SaveViewAngle(Station(), static_cast<int>(x));
}

void TargetToolsPanel::ShowViewAngle(double angle) {
  const int shown = ShownViewAngle(angle);
  m_controls.SetPosition(kToolsAngleSlider, shown);
  CString text;
  text.Format(L"%d", shown);
  SetText(kToolsAngle, text);
}

void TargetToolsPanel::EnableAngleControls(bool enabled) {
  for (const int id : {kToolsAngleSlider, kToolsAngle, kToolsStore}) m_controls.Enable(id, enabled);
}

void TargetToolsPanel::ShowTrapNames(const CString& nameA, const CString& nameB) {
  SetText(kToolsTrapName1, nameA);
  SetText(kToolsTrapName2, nameB);
}

void TargetToolsPanel::UpdateUnitLabels(bool update) {
  const CString unit = m_frame.RootText(m_frame.Metric() ? kToolsMetricUnitText : kToolsFeetUnitText);
  SetText(kToolsUnit1, unit);
  SetText(kToolsUnit2, unit);
  // Distances already on show are still in the old unit, and the unchanged position would be
  // skipped without kAgain.
  if (update) UpdateStopMotion(kAgain);
}

int TargetToolsPanel::Scroll(ScrollCode code, int clientHeight, int thumb) {
  // A dialog 500 high in a client area of 200 scrolls by up to 300, in lines of 30 and pages of
  // 100. When everything fits the range is 0, and the steps are still at least 1.
  const int range = std::max(0, m_scrollHeight - clientHeight);
  const int line = std::max(1, range / 10);
  const int page = std::max(1, range / 3);
  int position = m_scrollPosition;
  switch (code) {
    case kLineUp:
      position -= line;
      break;
    case kLineDown:
      position += line;
      break;
    case kPageUp:
      position -= page;
      break;
    case kPageDown:
      position += page;
      break;
    case kThumb:
      position = thumb;
      break;
    case kTop:
      position = 0;
      break;
    case kBottom:
      position = range;
      break;
  }
  m_scrollPosition = std::clamp(position, 0, range);
  return m_scrollPosition;
}
