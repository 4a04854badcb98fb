/*
 * Does the plan's arithmetic on bearings, distances, rectangles and units, with no state between
 * calls. Since bearings run from +y towards +x, x goes with the sine and y with the cosine. The
 * angle helpers correct by a single turn, so they suit inputs already between 0 and 360.
 * AngleSpan, LabelRect and OppositeBearing build on BearingAndDistance, PointAtBearing and
 * AddAngle in turn, so a change in one of those reaches them.
 */
#include "foundation/controls/designer_geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr float kDegreesPerRadian = 57.295776F;
constexpr float kRadiansPerDegree = 0.017453292F;
constexpr float kSnap = 0.0001F;

// The sine and cosine of rounded radians leave tiny remainders, such as in y at bearing 90, which
// would otherwise show up as non-zero coordinates.
float Snapped(float v) { return std::fabs(v) < kSnap ? 0.0F : v; }

}  // namespace

BearingDistance BearingAndDistance(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  if (dx == 0 && dy == 0) return {0, 0};
  if (dx == 0) return {dy > 0 ? 0.0F : 180.0F, std::fabs(dy)};
  // This case has to be taken before the division by dy below.
  if (dy == 0) return {dx > 0 ? 90.0F : 270.0F, std::fabs(dx)};
  const float f = std::atan(dx / dy) * kDegreesPerRadian;
  const float distance = std::fabs(dy / std::cos(f * kRadiansPerDegree));
  // atan gives only -90 to 90, so the signs pick the quadrant: dx 1, dy -1 gives f = -45 and
  // bearing 135; dx -1, dy 1 gives 315.
  float bearing = 180 + f;
  if (dy >= 0) bearing = dx >= 0 ? f : 360 + f;
  return {bearing, distance};
}

PlanPoint PointAtBearing(float x, float y, float bearing, float distance) {
  const float r = bearing * kRadiansPerDegree;
  return {Snapped(x + distance * std::sin(r)), Snapped(y + distance * std::cos(r))};
}

AngleDistance AngleSpan(float x, float y, float x1, float y1, float x2, float y2) {
  const BearingDistance first = BearingAndDistance(x, y, x1, y1);
  const BearingDistance second = BearingAndDistance(x, y, x2, y2);
  float angle = second.bearing - first.bearing;
  if (angle < 0) angle += 360;
  return {angle, first.distance};
}

PlanRect LabelRect(float zoom, float x, float y, float bearing, float distance, float height, float width) {
  // A plan of no zoom cannot place a label: it gets no size rather than an infinite one.
  const float w = zoom > 0 ? width / zoom : 0;
  const float h = zoom > 0 ? height / zoom : 0;
  const PlanPoint mid = PointAtBearing(x, y, bearing, distance * 0.5F);
  // The five ranges join without a jump: at 45 both neighbours give left = mid.x and top = mid.y -
  // h, at 135 left is mid.x - w, at 225 top is mid.y, and 360 ends where 0 began, at top = mid.y -
  // h / 2. A whole degree outside 0 to 360 leaves the corner at mid.
  const int a = static_cast<int>(bearing);
  PlanRect box{mid.x, mid.y, w, h};
  // Tested in this order so that a later range wins at the shared bounds.
  if (a >= 0 && a <= 45) {
    box.left = mid.x;
    box.top = mid.y - (static_cast<float>(a) * (h / 2) / 45 + h / 2);
  }
  if (a >= 45 && a <= 135) {
    box.left = mid.x - static_cast<float>(std::abs(45 - a)) * w / 90;
    box.top = mid.y - h;
  }
  if (a >= 135 && a <= 225) {
    box.left = mid.x - w;
    box.top = mid.y - (h - static_cast<float>(std::abs(135 - a)) * h / 90);
  }
  if (a >= 225 && a <= 315) {
    box.left = mid.x - (w - static_cast<float>(std::abs(225 - a)) * w / 90);
    box.top = mid.y;
  }
  if (a >= 315 && a <= 360) {
    box.left = mid.x;
    box.top = mid.y - static_cast<float>(std::abs(315 - a)) * (h / 2) / 45;
  }
  return box;
}

bool IsWithinDistance(float x1, float y1, float x2, float y2, float limit) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy) <= limit;
}

PlanPoint OffsetPoint(float dx, float dy, float x, float y) { return {Snapped(x + dx), Snapped(y + dy)}; }

PlanVector VectorBetween(float x1, float y1, float x2, float y2) { return {x2 - x1, y2 - y1}; }

float AddAngle(float a, float b) {
  const float sum = a + b;
  // Exactly 360 is kept, so OppositeBearing(180) is 360, not 0.
  return sum > 360 ? sum - 360 : sum;
}

float AngleDifference(float a, float b) {
  const float difference = a - b;
  return difference < 0 ? difference + 360 : difference;
}

float OppositeBearing(float a) { return AddAngle(a, 180); }

float AngleBetween(float a, float b, int which) {
  float angle = 0;
  if (which == 0 || which == 3) {
    angle = b - a;
  } else if (which == 1 || which == 2) {
    angle = a - b;
  } else {
    return 0;
  }
  return angle < 0 ? angle + 360 : angle;
}

float DistanceAlongBearingLine(float x, float y, float bearing, float px, float py) {
  const float r = bearing * kRadiansPerDegree;
  const float dx = px - x;
  const float dy = py - y;
  const float d2 = dx * dx + dy * dy;
  // The distance from the line is the cross product with the line's unit direction.
  const float p = dx * std::cos(r) - dy * std::sin(r);
  // By Pythagoras: from the origin along bearing 90, point (3, 4) has p = -4 and 25 - 16 = 9, so
  // the result is 3. The side is lost: (-3, 4) gives 3 too.
  const float along2 = d2 - p * p;
  // Rounding can leave a point on the line a hair below zero.
  return along2 > 0 ? std::sqrt(along2) : 0.0F;
}

float MoveTowards(float a, float b, float c, float d) {
  const float step = std::fabs(a - b);
  // The step is not capped at d, and c equal to d moves down.
  return c < d ? c + step : c - step;
}

float RoundToMultiple(float value, float step) {
  if (step == 0) return value;
  const float c = std::fmod(value, step);
  // With step 5, 17 leaves 2 and gives 15, while 18 leaves 3 and gives 18 + 5 - 3 = 20.
  return (c >= step * 0.5F ? value + step : value) - c;
}

int TruncatedToInt(float value) {
  constexpr float kTwoTo31 = 2147483648.0F;
  // NaN must be caught first: it fails both comparisons below and would reach the cast. The upper
  // test uses 2 to the 31st because the largest int has no exact float.
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo31) return std::numeric_limits<int>::max();
  if (value < -kTwoTo31) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

PlanRect NormaliseRect(float x1, float y1, float x2, float y2) {
  return {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, std::fabs(x2 - x1), std::fabs(y2 - y1)};
}

float MetresToFeet(float metres) { return metres * 3.28084F; }
float MetresToInches(float metres) { return metres * 39.37008F; }
float MetresToYards(float metres) { return metres * 1.0936133F; }
