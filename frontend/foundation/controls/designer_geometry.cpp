#include "foundation/controls/designer_geometry.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kDegreesPerRadian = 57.295776F;
constexpr float kRadiansPerDegree = 0.017453292F;
constexpr float kSnap = 0.0001F;

float Snapped(float v) { return std::fabs(v) < kSnap ? 0.0F : v; }

}  // namespace

BearingDistance BearingAndDistance(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  if (dx == 0 && dy == 0) return {0, 0};
  if (dx == 0) return {dy > 0 ? 0.0F : 180.0F, std::fabs(dy)};
  if (dy == 0) return {dx > 0 ? 90.0F : 270.0F, std::fabs(dx)};
  const float f = std::atan(dx / dy) * kDegreesPerRadian;
  const float distance = std::fabs(dy / std::cos(f * kRadiansPerDegree));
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
