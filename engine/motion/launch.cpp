#include "launch.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "flight.h"
#include "scene_store.h"
#include "traps.h"

namespace vk::motion {

using engine::EngineState;
using engine::TrapState;
using engine::Vec3;

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;

bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

int SingleUsableHead(const EngineState& state) {
  const bool h0 = state.link.headPresent[0], h1 = state.link.headPresent[1];
  if (h0 == h1) return -1;
  return h0 ? 0 : 1;
}

uint16_t HeadIndexForNumber(const EngineState& state, uint16_t number, int* index) {
  int single = SingleUsableHead(state);
  if (single >= 0) {
    *index = single;
    return 0;
  }
  if (number != 1 && number != 2) return vk::kInvalidHeadNumber;
  *index = number - 1;
  if (state.env.room.headsSwapped != 0) *index ^= 1;
  return 0;
}

float RoughnessLength(float c) {
  if (c < 1) return static_cast<float>(std::exp(std::log(150.0) * (c - 1.699823)));
  return static_cast<float>(std::exp(std::log(3.3333333) * (c - 3.9124892)));
}

uint16_t LaunchTrap(EngineState& state, uint32_t trap, LaunchRecord* L) {
  if (L == nullptr || (L->size != kLaunchRecordSize && L->size != kLaunchRecordLongSize))
    return vk::kStructureIsIncorrectLength;
  TrapState* row = engine::FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (row->flags & engine::kRowGamePath) return vk::kTrapIsAGamePath;
  if (row->flags & engine::kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  if (!(state.env.word & engine::kEnvPhysical)) return vk::kEnvironmentNotDefined;
  if (!(row->flags & engine::kRowCalibrated)) return vk::kUncalibratedTrap;

  int head;
  if (uint16_t e = HeadIndexForNumber(state, L->head == 0 ? 1 : L->head, &head)) return e;
  row->laserHead = row->motionHead = static_cast<uint16_t>(head);

  if (row->flags & engine::kRowLaunched) {
    std::unique_lock<vk::SharedMutex> world(state.world.lock);
    for (engine::FlightSegment& s : row->segments) {
      if (s.sceneObject != 0) engine::DeleteSceneObject(state.world, static_cast<uint32_t>(s.sceneObject), 0);
      s.sceneObject = 0;
    }
  }
  row->cameraTime = -1;
  row->flags &= static_cast<uint16_t>(~(engine::kRowLaunched | engine::kRowShotHeld | engine::kRowFallingBird));

  // A wind or a throw given as no number would fly a path of no numbers.
  if (!Finite({L->windDirection, L->windSpeed, L->windHeight, L->roughness}) || L->windHeight < 0 || L->roughness < 0)
    return vk::kWindOrWindshearParametersAreInvalid;
  if (!Finite({L->sideways, L->elevationVariation})) return vk::kFlightPathIsImpossible;

  engine::ClayModel& m = row->model;
  const float direction = L->windDirection * kDegree;
  m.windInput[0] = -std::sin(direction) * L->windSpeed;
  m.windInput[1] = -std::cos(direction) * L->windSpeed;
  if (L->windSpeed == 0 || L->windHeight == 0) {
    m.roughness = 0;
    m.profileNormaliser = 0;
  } else {
    m.roughness = RoughnessLength(L->roughness);
    m.profileNormaliser = std::log(L->windHeight / m.roughness);
  }
  if (uint16_t e = engine::SetTrapParameters(*row, L->clay)) return e;

  if (L->size == kLaunchRecordLongSize) {
    if (!Finite({L->shooter[0], L->shooter[1], L->shooter[2], L->shooterBack})) return vk::kBadViewDirection;
    TrapViewRecord view{
        static_cast<int32_t>(sizeof(TrapViewRecord)), {L->shooter[0], L->shooter[1], L->shooter[2]}, L->shooterBack};
    if (uint16_t e = engine::SetTrapView(state, trap, &view)) return e;
  } else {
    if (uint16_t e = engine::SetTrapView(state, trap, nullptr)) return e;
  }

  if (row->flags & engine::kRowPoint) {
    row->segments[0].endTime = 0;
    m.axis = engine::Normalise(row->view.position - row->P);
  } else if (row->flags & engine::kRowRolling) {
    if (uint16_t e = engine::PrepareRollingModel(state, *row)) return e;
    if (uint16_t e = engine::ComputeTrapFlight(state, *row, 0, 0, 0, 0)) return e;
  } else {
    const float azimuth = L->sideways * row->azimuthSpread;
    const float v = L->elevationVariation;
    const float bound = v >= 0 ? row->highestElevation : row->lowestElevation;
    const float elevation = row->elevation + (bound - row->elevation) * std::fabs(v);
    if (uint16_t e = engine::ComputeTrapFlight(state, *row, 0, azimuth, elevation, 0)) return e;
  }
  L->duration = row->segments[0].endTime;
  row->flags |= engine::kRowLaunched;
  return 0;
}

uint16_t Star(EngineState& state, uint32_t trap, uint32_t star, StarResult* result) {
  if (result == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row = engine::FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  std::shared_lock<vk::SharedMutex> world(state.world.lock);
  const auto& stars = state.world.stars;
  if (star >= stars.size() || !stars[star].defined) return vk::kUndefinedStarShootTarget;
  if (!(row->flags & engine::kRowShotHeld)) return vk::kUndefinedShot;
  const ShotRecord& shot = row->shot.lastShot;
  if (!shot.broken) return vk::kShotIsAMiss;
  const engine::StarTarget& s = stars[star];

  *result = StarResult{0, 0, static_cast<uint16_t>(row->shot.fallingAtImpact ? 1 : 0)};
  const Vec3 S = row->view.position;
  const Vec3 d = engine::FromArray(shot.clayAtImpact) - S;
  const float dn = engine::Dot(d, s.normal);
  if (std::fabs(dn) < 1e-5f) return 0;
  const float t = engine::Dot(s.centre - S, s.normal) / dn;
  if (t < 0) return 0;
  const Vec3 H = S + d * t;
  const float m = engine::Dot(H - s.centre, s.across), o = H.z - s.centre.z;
  const float r = std::sqrt(m * m + o * o);
  if (r < 1e-5f) {
    result->sector = static_cast<uint16_t>((s.sectors + 1) / 2);
    result->ring = 1;
    return 0;
  }
  float a = std::asin(std::fmax(-1.0f, std::fmin(1.0f, m / r)));
  const float pi = 3.14159265358979f;
  if (o < 0) a = pi - a;
  if (a > pi) a -= 2 * pi;
  // The middle of the sectors, half-way between two for an even count.
  const float middle = (static_cast<float>(s.sectors) + 1) / 2;
  const float sectorValue = middle + a / s.sectorAngle + 0.5f;
  if (!(sectorValue >= 1 && sectorValue < static_cast<float>(s.sectors) + 1)) return 0;
  const int32_t sector = static_cast<int32_t>(sectorValue);
  const float g = (static_cast<float>(sector) - middle) * s.sectorAngle;
  const float J = std::cos(s.sectorAngle / 2) * s.ringWidth;
  const float p = m * std::sin(g) + o * std::cos(g);
  int32_t lo = 0, hi = s.rings + 1, ring = 0;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    if (p > static_cast<float>(mid) * J) {
      lo = mid;
    } else {
      hi = mid;
      ring = mid;
    }
  }
  result->sector = static_cast<uint16_t>(sector);
  result->ring = static_cast<uint16_t>(ring <= s.rings ? ring : 0);
  return 0;
}

}  // namespace vk::motion
