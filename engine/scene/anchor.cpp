#include "anchor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "room.h"
#include "traps.h"

namespace vk::engine {

namespace {

constexpr float kStep = 0.0872665f;  // 5 degrees
constexpr float kSamePoint = 0.00001f;

bool Finite(float v) { return std::isfinite(v); }

// Plan coordinates of the room (x across, y from the front wall), in double precision: the
// circles' centres lie far out for anchors seen under small angles.
struct P2 {
  double x = 0, y = 0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(P2 a, double k) { return {a.x * k, a.y * k}; }
double Norm(P2 a) { return std::hypot(a.x, a.y); }
bool Finite(P2 a) { return std::isfinite(a.x) && std::isfinite(a.y); }

struct Circle {
  P2 centre;
  double radius = 0;
};

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Where the shooter may stand: the request's limits, the side walls, the front wall.
struct Limits {
  const AnchorRequest& r;
  double left, right, nearest;
  bool Pass(P2 p) const {
    const uint16_t f = r.flags;
    if ((f & kAnchorLowX) && p.x < r.lowX - kSamePoint) return false;
    if ((f & kAnchorHighX) && p.x > r.highX + kSamePoint) return false;
    if ((f & kAnchorLowY) && p.y < r.lowY - kSamePoint) return false;
    if ((f & kAnchorHighY) && p.y > r.highY + kSamePoint) return false;
    return p.x >= left - kSamePoint && p.x <= right + kSamePoint && p.y >= nearest - kSamePoint;
  }
};

// The circle's crossings with the line x = value (vertical) or y = value that pass the limits,
// the one nearest to the reference point kept in best.
bool FindAnchorPosition(const Circle& c, const Limits& limits, double value, bool vertical, double* bestDistance,
                        P2 reference, P2* best) {
  const double offset = vertical ? value - c.centre.x : value - c.centre.y;
  if (std::fabs(offset) > c.radius) return false;
  const double along = std::sqrt(c.radius * c.radius - offset * offset);
  bool found = false;
  for (double sign : {1.0, -1.0}) {
    const P2 p = vertical ? P2{value, c.centre.y + sign * along} : P2{c.centre.x + sign * along, value};
    if (!Finite(p) || !limits.Pass(p)) continue;
    const double d = Norm(p - reference);
    if (d < *bestDistance) {
      *bestDistance = d;
      *best = p;
      found = true;
    }
  }
  return found;
}

// The point of the circle on the ray from its centre through p.
P2 OntoCircle(const Circle& c, P2 p) {
  const P2 d = p - c.centre;
  return c.centre + d * (c.radius / Norm(d));
}

// The search line's point on the circle (flag 0x0001); 0 or an error.
uint16_t OnSearchLine(const Circle& c, const AnchorRequest& r, const Limits& limits, P2* out) {
  const P2 start{r.requested[0], r.requested[1]}, end{r.lineEnd[0], r.lineEnd[1]};
  const P2 d = end - start, w = start - c.centre;
  const double a = d.x * d.x + d.y * d.y, b = 2 * (d.x * w.x + d.y * w.y);
  const double cc = w.x * w.x + w.y * w.y - c.radius * c.radius;
  const double disc = b * b - 4 * a * cc;
  const bool exact = (r.flags & kAnchorExactLine) != 0;
  std::vector<double> roots;
  if (disc < 0) {
    // The line misses the circle: its closest approach.
    if (exact) return vk::kNoStandPositionOnLine;
    roots.push_back(-b / (2 * a));
  } else {
    const double q = std::sqrt(disc);
    for (double denominator : {-b - q, -b + q})
      if (std::fabs(denominator) >= 1e-8) roots.push_back(2 * cc / denominator);
  }
  if (!(r.flags & kAnchorUnboundedLine)) {
    std::vector<double> kept;
    for (double s : roots) {
      if (s >= 0 && s <= 1)
        kept.push_back(s);
      else if (!exact)
        kept.push_back(std::min(std::max(s, 0.0), 1.0));
    }
    roots = kept;
  }
  if (roots.empty()) return vk::kNoStandPositionOnLine;
  double chosenS = roots[0];
  P2 chosen = OntoCircle(c, start + d * roots[0]);
  for (size_t k = 1; k < roots.size(); ++k) {
    const P2 p = OntoCircle(c, start + d * roots[k]);
    const bool firstPasses = limits.Pass(chosen), passes = limits.Pass(p);
    if ((!firstPasses && passes) || (firstPasses == passes && std::fabs(roots[k]) < std::fabs(chosenS))) {
      chosen = p;
      chosenS = roots[k];
    }
  }
  *out = chosen;
  return 0;
}

}  // namespace

uint16_t Anchor(EngineState& state, uint32_t trap, int16_t count, AnchorPoint* anchors, AnchorRequest* r) {
  // 1.
  if (r == nullptr || r->size != sizeof(AnchorRequest)) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & kRowViewSet)) return vk::kNoViewPositionAndDirectionIsDefinedForTheTrap;
  if (row->flags & kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;

  // 2.
  const uint16_t flags = r->flags;
  const double E = (flags & kAnchorOwnEyeHeight) ? r->eyeHeight : state.env.shooter.eyeHeight;
  if (count != 1 && count != 2 && count != 3 && count != -1 && count != -2)
    return vk::kTheNumberOfAnchorPointsSpecifiedIsInvalid;
  if (anchors == nullptr) return vk::kTheAnchorPointsSpecifiedAreInvalid;
  const bool withHeights = count < 0 && !(flags & kAnchorIgnoreHeights);
  const bool heightMode = withHeights && !(flags & kAnchorTiltFromHeights);
  const bool tilt = withHeights && (flags & kAnchorTiltFromHeights);
  const int n = count < 0 ? -count : count;
  r->radius = 0;

  // 3. The wall points; the virtual directions from the trap view's shooter.
  const Vec3 eye = row->view.position;
  P2 wall[3];
  double horizontal[3];
  for (int i = 0; i < n; ++i) {
    float x = 0, y = 0;
    if (uint16_t e = AnchorWallPoint(state, anchors[i].kind, anchors[i].wallValue, &x, &y)) return e;
    wall[i] = {x, y};
    for (int j = 0; j < i; ++j)
      if (Norm(wall[i] - wall[j]) < kSamePoint) return vk::kTheAnchorPointsSpecifiedAreInvalid;
    horizontal[i] = std::hypot(double{anchors[i].position[0]} - eye.x, double{anchors[i].position[1]} - eye.y);
    if (!(horizontal[i] >= kSamePoint)) return vk::kAnchorPointAboveOrBelowEye;
  }
  const RoomRecord& room = state.env.room;
  const double rise0 = double{anchors[0].position[2]} - eye.z;

  // 4. A height asked for: from the room distance in its place.
  if (count < 0 && anchors[0].height < 0) {
    const double h = rise0 * std::fabs(double{anchors[0].height}) / horizontal[0] + r->eyeHeight;
    if (!(h >= 0 && h <= room.wallHeight)) return vk::kVerticalAnchorPointCantBeViewed;
    anchors[0].height = static_cast<float>(h);
  }

  // 5.
  const bool single = n == 1 && !heightMode;
  if (!single && (((flags & (kAnchorLowX | kAnchorHighX)) == (kAnchorLowX | kAnchorHighX) && r->lowX > r->highX) ||
                  ((flags & (kAnchorLowY | kAnchorHighY)) == (kAnchorLowY | kAnchorHighY) && r->lowY > r->highY)))
    return vk::kTheRoomStandPositionLimitsAreInvalid;

  // The front wall is the nearest a shooter can stand.
  const Limits limits{*r, room.leftWall, room.rightWall, 0.0};
  const P2 requested{r->requested[0], r->requested[1]};

  // 6. Each consecutive pair is seen under its virtual angle from every point of a circle through
  // its wall points.
  std::vector<Circle> circles;
  for (int i = 0; i + 1 < n; ++i) {
    auto bearing = [&](int k) { return std::acos((double{anchors[k].position[0]} - eye.x) / horizontal[k]); };
    const double theta = bearing(i) - bearing(i + 1);
    const P2 a = wall[i], b = wall[i + 1];
    // The room's left-to-right order of the pair: second right of the first is positive.
    int order;
    if (anchors[i].kind == anchors[i + 1].kind && (anchors[i].kind & 7) != 0)
      order = (anchors[i].kind & 7) == 2 ? Sign(a.y - b.y) : Sign(b.y - a.y);
    else
      order = Sign(b.x - a.x);
    if (order != Sign(theta)) return vk::kAnchorPointsCantBeViewed;
    const double half = std::fabs(theta) / 2;
    const double d = Norm(a - b);
    const double radius = (1 / std::tan(half) + std::tan(half)) * d / 4;
    const P2 from = order >= 0 ? a : b, to = order >= 0 ? b : a;
    const P2 u = (to - from) * (1 / d);
    const P2 normal{-u.y, u.x};
    circles.push_back({from + u * (d / 2) + normal * (d / 2 / std::tan(half) - radius), radius});
  }

  // 7. The first anchor's height: the distance from its wall point at which it is seen there.
  if (heightMode) {
    const double h = double{anchors[0].height} - E;
    if (std::fabs(rise0) < kSamePoint) {
      if (std::fabs(h) >= kSamePoint) return vk::kVerticalAnchorPointCantBeViewed;
    } else {
      if (std::fabs(h) < kSamePoint) return vk::kVerticalAnchorPointCantBeViewed;
      const double radius = horizontal[0] * h / rise0;
      if (!(radius >= 0)) return vk::kVerticalAnchorPointCantBeViewed;
      circles.push_back({wall[0], radius});
    }
  }
  for (const Circle& c : circles)
    if (!Finite(c.centre) || !std::isfinite(c.radius)) return vk::kNoStandPositionForAnchorPoints;

  P2 result;
  if (circles.size() >= 2) {
    // 8. Where two circles meet (the pairs' circles share the middle wall point: not that one).
    const Circle &c0 = circles[0], &c1 = circles[1];
    const P2 between = c1.centre - c0.centre;
    const double L = Norm(between);
    if (L < 1e-8 || L > c0.radius + c1.radius) return vk::kNoStandPositionForAnchorPoints;
    const P2 u = between * (1 / L);
    const double m = (c0.radius * c0.radius - c1.radius * c1.radius + L * L) / (2 * L);
    const double a = std::sqrt(std::max(c0.radius * c0.radius - m * m, 0.0));
    bool found = false;
    for (double sign : {1.0, -1.0}) {
      const P2 p = c0.centre + u * m + P2{u.y, -u.x} * (sign * a);
      if (Finite(p) && limits.Pass(p) && Norm(p - wall[n > 1 ? 1 : 0]) > kSamePoint) {
        result = p;
        found = true;
        break;
      }
    }
    if (!found) return vk::kNoStandPositionForAnchorPoints;
  } else if (circles.size() == 1) {
    // 9. On the one circle: where the search line meets it, or nearest to the requested position.
    const Circle& c = circles[0];
    const P2 line{double{r->lineEnd[0]} - requested.x, double{r->lineEnd[1]} - requested.y};
    if ((flags & kAnchorSearchLine) && Norm(line) > kSamePoint) {
      if (uint16_t e = OnSearchLine(c, *r, limits, &result)) return e;
    } else {
      result = OntoCircle(c, requested);
    }
    if (!Finite(result)) return vk::kNoStandPositionForAnchorPoints;
    // 10. A position beyond the limits moves along the circle to the nearest that is not.
    if (!limits.Pass(result)) {
      if (flags & kAnchorNoMove) return vk::kPreferredStandPositionOutOfRange;
      const double lowX = (flags & kAnchorLowX) ? std::max<double>(room.leftWall, r->lowX) : room.leftWall;
      const double highX = (flags & kAnchorHighX) ? std::min<double>(room.rightWall, r->highX) : room.rightWall;
      const double lowY = (flags & kAnchorLowY) ? std::max<double>(limits.nearest, r->lowY) : limits.nearest;
      double bestDistance = HUGE_VAL;
      P2 best;
      bool found = FindAnchorPosition(c, limits, lowX, true, &bestDistance, result, &best);
      found = FindAnchorPosition(c, limits, highX, true, &bestDistance, result, &best) || found;
      found = FindAnchorPosition(c, limits, lowY, false, &bestDistance, result, &best) || found;
      if (flags & kAnchorHighY)
        found = FindAnchorPosition(c, limits, r->highY, false, &bestDistance, result, &best) || found;
      if (!found) return vk::kNoStandPositionForAnchorPoints;
      result = best;
    }
    r->centre[0] = static_cast<float>(c.centre.x);
    r->centre[1] = static_cast<float>(c.centre.y);
    r->radius = static_cast<float>(c.radius);
  } else {
    // 11. One anchor: the requested position, within the limits and the room.
    result = requested;
    if (flags & kAnchorLowX) result.x = std::max<double>(result.x, r->lowX);
    if (flags & kAnchorHighX) result.x = std::min<double>(result.x, r->highX);
    if (flags & kAnchorLowY) result.y = std::max<double>(result.y, r->lowY);
    if (flags & kAnchorHighY) result.y = std::min<double>(result.y, r->highY);
    result.x = std::min<double>(std::max<double>(result.x, room.leftWall), room.rightWall);
    result.y = std::max(result.y, limits.nearest);
  }

  // 12.
  if ((flags & kAnchorAtRequested) &&
      (std::fabs(result.x - requested.x) > 0.01 || std::fabs(result.y - requested.y) > 0.01))
    return vk::kUnusableRoomStandPosition;

  // 13. The turn that puts the first anchor's wall point where the view sees its virtual point;
  // the rise that puts its height there.
  const double turn = (wall[0].x - result.x) / (result.y - wall[0].y);
  double rise = 0;
  if (tilt) {
    const double p = rise0 / horizontal[0];
    const double q = (double{anchors[0].height} - E) / Norm(result - wall[0]);
    if (!(std::fabs(p - q) <= 1.5707863569259644)) return vk::kVerticalAnchorPointCantBeViewed;
    rise = std::tan(std::atan(q) - std::atan(p));
  }
  // 14. Nothing that overflowed or is no number is kept.
  if (!Finite(result) || !std::isfinite(turn) || !std::isfinite(rise) || std::fabs(turn) > 3.4e38 ||
      std::fabs(rise) > 3.4e38)
    return vk::kNoStandPositionForAnchorPoints;
  r->result[0] = static_cast<float>(result.x);
  r->result[1] = static_cast<float>(result.y);
  if (flags & kAnchorComputeOnly) return 0;
  ShooterRecord& shooter = state.env.shooter;
  shooter.eyeAcross = r->result[0];
  shooter.eyeDistance = r->result[1];
  if (shooter.eyeDistance != 0) state.env.shooterRatio = (shooter.aimAcross - shooter.eyeAcross) / shooter.eyeDistance;
  row->view.back = {eye.x - anchors[0].position[0], eye.y - anchors[0].position[1], 0};
  ComputeTrapView(*row, static_cast<float>(turn), static_cast<float>(rise));
  return 0;
}

uint16_t AnchorWallPoint(const EngineState& state, uint16_t kind, float value, float* x, float* y) {
  const RoomRecord& room = state.env.room;  // the left wall's x is kept negative
  switch (kind & 7) {
    case 0:
      if (!(value >= room.leftWall - kSamePoint && value <= room.rightWall + kSamePoint))
        return vk::kInvalidWallDimension;
      *x = value;
      *y = 0;
      return 0;
    case 2:
      *x = room.leftWall;
      *y = std::fabs(value);
      return 0;
    case 3:
      *x = room.rightWall;
      *y = std::fabs(value);
      return 0;
    default:
      return vk::kWallTypeIsInvalid;
  }
}

uint16_t GetAnchorHeight(EngineState& state, AnchorHeightRequest* r) {
  if (r == nullptr || r->size != sizeof(AnchorHeightRequest)) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  const float b = std::hypot(r->point[0] - r->eye[0], r->point[1] - r->eye[1]);
  // A point straight above or below the eye is seen at no height on any wall.
  if (!(b > 0)) return vk::kAnchorPointAboveOrBelowEye;
  float c = r->distance;
  if (!(c > 0)) {
    float x = 0, y = 0;
    if (uint16_t e = AnchorWallPoint(state, r->kind, r->wallValue, &x, &y)) return e;
    c = std::hypot(x - r->shooter[0], y - r->shooter[1]);
  }
  const float height = (r->point[2] - r->eye[2]) * c / b + r->eyeHeight;
  // A height that is no number passes no range test.
  if (!(height >= 0 && height <= state.env.room.wallHeight)) return vk::kVerticalAnchorPointCantBeViewed;
  r->height = height;
  return 0;
}

uint16_t BringIntoRange(EngineState& state, uint32_t trap, RangeRequest* r) {
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  if (row->flags & kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  if (r == nullptr || r->size != sizeof(RangeRequest)) return vk::kStructureIsIncorrectLength;
  const Vec3 point{r->point[0], r->point[1], r->point[2]};
  if (!Finite(point.x) || !Finite(point.y) || !Finite(point.z)) return vk::kOutOfSimulatorOrRoomRange;
  const Vec3 view = TrapViewCoordinates(*row, point);
  const float depth = -view.x, lateral = view.y;
  float step = 0;
  if (std::hypot(depth, lateral) > kSamePoint) step = std::atan2(lateral, depth) < 0 ? -kStep : kStep;

  const Vec3 kept = row->view.back;
  auto attempt = [&](float a) {
    row->view.back = RotateAboutAxis(row->view.up, kept, a);
    ComputeTrapView(*row, 0, 0);
    float u = 0, v = 0;
    uint16_t surface = 0;
    if (ProjectPointToRoom(state, *row, point, true, &u, &v, &surface) != 0) return false;
    r->u = u;
    r->v = v;
    r->surface = surface;
    return true;
  };
  float a = 0, good = 0, failing = 0;
  bool found = false;
  for (int k = 0; k < 37; ++k) {
    if (attempt(a)) {
      good = a;
      found = true;
      break;
    }
    failing = a;
    if (step == 0) break;
    a += step;
  }
  if (!found) {
    row->view.back = kept;
    ComputeTrapView(*row, 0, 0);
    return vk::kOutOfSimulatorOrRoomRange;
  }
  if (good != 0) {
    // The smallest turn that brings the point in: between the last failing and the first good.
    for (int k = 0; k < 100 && std::fabs(good - failing) >= kSamePoint; ++k) {
      a = (good + failing) / 2;
      if (attempt(a))
        good = a;
      else
        failing = a;
    }
  }
  r->turn = good / kDegree;
  return 0;
}

}  // namespace vk::engine
