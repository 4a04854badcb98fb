#include "anchor.h"

#include <cmath>

#include "room.h"
#include "traps.h"

namespace vk::engine {

namespace {

constexpr float kStep = 0.0872665f;  // 5 degrees
constexpr float kClose = 0.00001f;

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

uint16_t AnchorWallPoint(const EngineState& state, uint16_t kind, float value, float* x, float* y) {
  const RoomRecord& room = state.env.room;  // the left wall's x is kept negative
  switch (kind & 7) {
    case 0:
      if (!(value >= room.leftWall - kClose && value <= room.rightWall + kClose)) return vk::kInvalidWallDimension;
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
  if (std::hypot(depth, lateral) > kClose) step = std::atan2(lateral, depth) < 0 ? -kStep : kStep;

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
    for (int k = 0; k < 100 && std::fabs(good - failing) >= kClose; ++k) {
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
