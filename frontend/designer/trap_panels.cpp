/*
 * Converts between the whole positions of the panels' sliders and a trap's angles, bank and
 * direction, and works out where the side view opens and at what scale it draws. No state is kept
 * here: results follow from the arguments and the trap passed in. SideViewRefresh reads the trap
 * into control values, while SideViewRangeClicked and SideViewSliderMoved write user input back
 * and recompute the flight. Both directions take their offset from SideViewAngleRange, so a
 * position means the same angle when shown and when moved.
 */
#include "designer/trap_panels.h"

#include <cmath>
#include <cstdlib>

#include "designer/trap.h"

namespace designer {

AngleSliderRange SideViewAngleRange(float trapHeight, bool rabbit) {
  if (trapHeight <= 0) return {90, 0};
  return rabbit ? AngleSliderRange{134, 44} : AngleSliderRange{180, 90};
}

// The fraction is cut toward zero before the offset is added: -10.5 with offset 90 gives position
// 80, which reads back as -10.
int AngleToSliderPosition(float angle, const AngleSliderRange& range) { return static_cast<int>(angle) + range.offset; }

float SliderPositionToAngle(int position, const AngleSliderRange& range) {
  return static_cast<float>(position - range.offset);
}

float ClampHighestAngle(float angle, float lowest) { return angle < lowest ? lowest : angle; }

float ClampLowestAngle(float angle, float highest) { return angle > highest ? highest : angle; }

std::array<int, 4> SideViewPlacementOrder(float direction, int hitZone) {
  const bool swayHeld = hitZone == 5 || hitZone == 6;
  const bool across = (direction >= 90 && direction <= 180) || (direction >= 270 && direction <= 360);
  if (across && !swayHeld) return {1, 2, 3, 0};
  return {3, 0, 1, 2};
}

// Places 0 and 1 lie above the point, 2 and 3 below; 0 and 2 to its left, 1 and 3 to its right.
// The tested corner is the one diagonally opposite the point, the farthest out.
SideViewCandidate SideViewPlace(int place, float x, float y, float w, float h) {
  switch (place) {
    case 0:
      return {{x - w, y + h}, {x - w, y + h}};
    case 1:
      return {{x, y + h}, {x + w, y + h}};
    case 2:
      return {{x - w, y}, {x - w, y - h}};
    default:
      return {{x, y}, {x + w, y - h}};
  }
}

PlanPoint ChooseSideViewAnchor(float x, float y, float w, float h, float direction, int hitZone,
                               const std::function<bool(float, float)>& isInView) {
  const std::array<int, 4> order = SideViewPlacementOrder(direction, hitZone);
  for (int place : order) {
    const SideViewCandidate c = SideViewPlace(place, x, y, w, h);
    if (isInView(c.tested.x, c.tested.y)) return c.anchor;
  }
  return SideViewPlace(order[0], x, y, w, h).anchor;
}

float SideViewScale(float reach, float flightHeight, int width, int controlHeight) {
  if (reach == 0 || flightHeight <= 0) return 0;
  // With a width of 300 and a reach of 60 the scale is 5. A height of 20 takes 100 pixels and
  // keeps it; a height of 30 would take 150, so the scale becomes controlHeight / 30.
  const float s = static_cast<float>(width) / std::fabs(reach);
  return s * flightHeight > 120.0F ? static_cast<float>(controlHeight) / flightHeight : s;
}

bool SideViewRunsRight(float direction) { return direction > 0 && direction <= 180; }

SideViewControls SideViewRefresh(const Trap& trap) {
  SideViewControls c;
  c.range = SideViewAngleRange(trap.GetZ(), trap.GetFlightMode() == Trap::kModeRabbit);
  c.anglePosition = AngleToSliderPosition(trap.GetHighestAngle(), c.range);
  c.lowestPosition = AngleToSliderPosition(trap.GetLowestAngle(), c.range);
  c.speedPosition = static_cast<int>(trap.GetLaunchSpeed());
  c.rangeChecked = trap.HasAngleRange();
  c.angleLabel = c.rangeChecked ? 103 : 100;
  c.lowestShown = c.rangeChecked;
  c.othersEnabled = trap.GetFlightMode() != Trap::kModeRabbit;
  return c;
}

void SideViewRangeClicked(Trap& trap, bool checked) {
  if (checked) return;
  trap.SetLaunchAngle(trap.GetLaunchAngle());
  trap.RecomputeFlight();
}

SideViewSliderAnswer SideViewSliderMoved(Trap& trap, int control, int code, int position, bool rangeChecked) {
  constexpr int kEndTrack = 8;
  SideViewSliderAnswer answer;
  // Moves change the trap without an undo step, so a whole drag leaves one step, pushed here.
  if (code == kEndTrack) {
    trap.PushSideViewUndo();
    answer.ended = true;
    return answer;
  }
  if (trap.GetFlightMode() == Trap::kModeApex) trap.SetFlightMode(Trap::kModeSpeedAngle);
  const AngleSliderRange range = SideViewAngleRange(trap.GetZ(), trap.GetFlightMode() == Trap::kModeRabbit);
  float a = SliderPositionToAngle(position, range);
  if (control == 1585) {
    if (rangeChecked) {
      const float lowest = trap.GetLowestAngle();
      if (a < lowest) {
        a = lowest;
        answer.setPosition = AngleToSliderPosition(a, range);
      }
      // The launch angle is kept midway between the two limits: lowest 10 and highest 30 give 20.
      // The lowest-angle slider below does the same from its side.
      trap.SetLaunchAngles((a - lowest) / 2 + lowest, lowest, a);
    } else if (trap.SetRabbitElevation(a) == 1) {
      trap.SetLaunchAngle(a);
    }
    answer.tip.Format(L"%.0f\u00b0", static_cast<double>(a));
  } else if (control == 1586) {
    const float highest = trap.GetHighestAngle();
    if (a > highest) {
      a = highest;
      answer.setPosition = AngleToSliderPosition(a, range);
    }
    trap.SetLaunchAngles((highest - a) / 2 + a, a, highest);
    answer.tip.Format(L"%.0f\u00b0", static_cast<double>(a));
  } else if (control == 1589) {
    trap.SetLaunchSpeed(static_cast<float>(position));
    answer.tip.Format(L"%d", position);
  }
  trap.RecomputeFlight();
  return answer;
}

// Positions 181 to 360 give 1 to 180, and 1 to 180 give 181 to 360. Position 0 would give 180 like
// position 360, so it gets 179.99, which SliderFromBank tests for and truncates back to 0.
float BankFromSlider(int position) {
  if (position == 0) return 179.99F;
  return position > 180 ? static_cast<float>(position - 180) : static_cast<float>(position + 180);
}

int SliderFromBank(float bank) {
  if (bank <= 180 && bank != 179.99F) return static_cast<int>(180 + bank);
  return static_cast<int>(bank - 180);
}

int BankShown(int position) { return position - 180; }

// Runs downward from 270 at position 0 to 0 at position 270, then from 360 at 271 to 271 at 360.
// Directions 0 and 360 thus keep separate positions, and SliderFromTarget restores each.
float TargetFromSlider(int position) {
  return position <= 270 ? static_cast<float>(270 - position) : static_cast<float>(631 - position);
}

int SliderFromTarget(float direction) {
  if (direction >= 0 && direction <= 270) return static_cast<int>(270 - direction);
  if (direction > 270 && direction <= 360) return static_cast<int>(631 - direction);
  return 0;
}

// Twice the distance from the launch angle to a limit, so that a range centred on it stays inside:
// 0 to 90 at height 0, else -90 to 90. At height 0, angle 30 gives 60; at height 2, angle 20 gives
// 140.
int VerticalRangeMaximum(float launchAngle, float trapHeight) {
  const float t = trapHeight == 0 ? 45.0F : 0.0F;
  const float l = trapHeight == 0 ? 0.0F : -90.0F;
  const float g = launchAngle >= t ? 90.0F - launchAngle : l - launchAngle;
  return static_cast<int>(2 * std::fabs(g));
}

}  // namespace designer
