/*
 * Computes a trap's flight on launch, the fall of a broken game bird, and the sector and ring of a
 * star that a shot broke through. LaunchTrap and LaunchGameTrap make their own checks and then
 * share LaunchRow, which ends the row's earlier launch, sets head, wind and view, fills segment 0
 * and marks the row launched. FallingBird needs that mark and a shot that broke the bird, and
 * stores its result as segment 1. Star needs the row's held shot, which a new launch drops, and
 * uses the view position the launch set.
 */
#include "head_helpers.h"
#include "launch.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "flight.h"
#include "game_path.h"
#include "scene_store.h"
#include "shot.h"
#include "traps.h"

namespace vk::motion {

using engine::EngineState;
using engine::Finite;
using engine::TrapState;
using engine::Vec3;

namespace {

constexpr double kDegreeD = 3.14159265358979323846 / 180.0;
constexpr uint32_t kFallSteps = 100;

}  // namespace

// Two exponentials that meet at class 1 with 0.03. Below it a whole class multiplies the length by
// 150, above it by 3.33, so class 2 gives 0.1 and class 3 about 0.33.
float RoughnessLength(float c) {
  if (c < 1) return static_cast<float>(std::exp(std::log(150.0) * (c - 1.699823)));
  return static_cast<float>(std::exp(std::log(3.3333333) * (c - 3.9124892)));
}

namespace {

// The launch steps that both launch exports share, from the environment's check on. A game
// path's header and data come with it (null for other traps).
uint16_t LaunchRow(EngineState& state, uint32_t trap, TrapState* row, LaunchRecord* L, const GameFlightHeader* header,
                   const GameData* game) {
  if (!(state.env.word & engine::kEnvPhysical)) return vk::kEnvironmentNotDefined;
  if (!(row->flags & engine::kRowCalibrated)) return vk::kUncalibratedTrap;
  // LaunchTrap has already tested this, but LaunchGameTrap has not, so for a game path a bad
  // launch record is reported only after the environment and calibration errors.
  if (L == nullptr || (L->size != kLaunchRecordSize && L->size != kLaunchRecordLongSize))
    return vk::kStructureIsIncorrectLength;

  // Head 0 in the record is taken as head 1. An unusable head returns before the row is changed.
  int head;
  if (uint16_t e = HeadIndexForNumber(state, L->head == 0 ? 1 : L->head, &head)) return e;
  row->laserHead = row->motionHead = static_cast<uint16_t>(head);
  if (game != nullptr) row->game = *game;

  // The old launch's scene objects go first, while the segments still hold their numbers; those
  // are zeroed just below so that no later launch deletes them twice.
  if (row->flags & engine::kRowLaunched) {
    std::unique_lock<vk::SharedMutex> world(state.world.lock);
    for (const engine::FlightSegment& s : row->segments)
      if (s.sceneObject != 0) engine::DeleteSceneObject(state.world, static_cast<uint32_t>(s.sceneObject), 0);
  }
  row->cameraTime = -1;
  // Done before the wind, clay and view checks, so a launch refused by one of them leaves the row
  // unlaunched, with no held shot and no falling bird.
  engine::ChangeTrapRow(state, trap, [](TrapState& r) {
    for (engine::FlightSegment& s : r.segments) s.sceneObject = 0;
    r.flags &= static_cast<uint16_t>(~(engine::kRowLaunched | engine::kRowShotHeld | engine::kRowFallingBird));
  });

  // A wind or a throw given as no number would fly a path of no numbers.
  if (!Finite({L->windDirection, L->windSpeed, L->windHeight, L->roughness}) || L->windHeight < 0 || L->roughness < 0)
    return vk::kWindOrWindshearParametersAreInvalid;
  if (!Finite({L->sideways, L->elevationVariation})) return vk::kFlightPathIsImpossible;
  // So would game data that is no numbers, or a drift without a mass.
  if (game != nullptr && !engine::GameDataUsable(row->game)) return vk::kFlightPathIsImpossible;

  engine::ClayModel& m = row->model;
  const float direction = L->windDirection * kDegree;
  // The direction is the bearing the wind comes from, so the vector points away from it: speed 5
  // from 0 degrees gives (0, -5), from 90 degrees (-5, 0).
  m.windInput[0] = -std::sin(direction) * L->windSpeed;
  m.windInput[1] = -std::cos(direction) * L->windSpeed;
  // Without wind or a reference height there is no profile, and the logarithm of a zero height is
  // avoided. Otherwise height 10 over class 1 gives ln(10 / 0.03), about 5.81.
  if (L->windSpeed == 0 || L->windHeight == 0) {
    m.roughness = 0;
    m.profileNormaliser = 0;
  } else {
    m.roughness = RoughnessLength(L->roughness);
    m.profileNormaliser = std::log(L->windHeight / m.roughness);
  }
  if (game == nullptr) {
    if (uint16_t e = engine::SetTrapParameters(*row, L->clay)) return e;
  } else {
    // A game path takes no clay; a hit bird falls in this launch's wind, not in one a clay of
    // this row was once launched into.
    m.wind = {m.windInput[0], m.windInput[1], 0};
  }

  // The size tells whether the record carries a shooter's position; those fields are read only
  // from the long form.
  if (L->size == kLaunchRecordLongSize) {
    if (!Finite({L->shooter[0], L->shooter[1], L->shooter[2], L->shooterBack})) return vk::kBadViewDirection;
    TrapViewRecord view{
        static_cast<int32_t>(sizeof(TrapViewRecord)), {L->shooter[0], L->shooter[1], L->shooter[2]}, L->shooterBack};
    if (uint16_t e = engine::SetTrapView(state, trap, &view)) return e;
  } else {
    if (uint16_t e = engine::SetTrapView(state, trap, nullptr)) return e;
  }

  const float azimuth = L->sideways * row->azimuthSpread;
  const float v = L->elevationVariation;
  if (game != nullptr) {
    // A game path's variation is a share of the bound itself, measured from zero: 0.5 with a
    // highest elevation of 30 gives 15.
    const float elevation = std::fabs(v) * (v >= 0 ? row->highestElevation : row->lowestElevation);
    // The header and its points are the caller's: read during this call only.
    row->gameHeader = header;
    // The header pointer is taken out of the row before the result is tested, so a failed flight
    // does not leave it behind either.
    const uint16_t e = engine::ComputeTrapFlight(state, *row, 0, azimuth, elevation, 0);
    row->gameHeader = nullptr;
    if (e != 0) return e;
  } else if (row->flags & engine::kRowPoint) {
    // A point target has no flight: its duration comes out as 0 and its axis faces the view
    // position, which is why the view must be set first.
    row->segments[0].endTime = 0;
    m.axis = engine::Normalise(row->view.position - row->P);
  } else if (row->flags & engine::kRowRolling) {
    // Sideways and elevation variation have no effect on a rolling target, whose flight is
    // computed with both angles zero.
    if (uint16_t e = engine::PrepareRollingModel(state, *row)) return e;
    if (uint16_t e = engine::ComputeTrapFlight(state, *row, 0, 0, 0, 0)) return e;
  } else {
    const float bound = v >= 0 ? row->highestElevation : row->lowestElevation;
    // Moves from the trap's own elevation towards the bound on the side of v's sign: elevation 10,
    // highest 30 and v 0.5 give 20, and v of 1 reaches the bound.
    const float elevation = row->elevation + (bound - row->elevation) * std::fabs(v);
    if (uint16_t e = engine::ComputeTrapFlight(state, *row, 0, azimuth, elevation, 0)) return e;
  }
  L->duration = row->segments[0].endTime;
  // Set last, so the flag stands only for a row whose launch went through every step.
  row->flags |= engine::kRowLaunched;
  return 0;
}

// Degrees below the horizontal, and minus the bearing in [-180, 180) (the horizontal length
// itself when there is next to none), of a velocity.
void TiltAndBearing(Vec3 v, float* tilt, float* bearing) {
  // Velocity (3, 4, -5) has a horizontal length of 5, hence a tilt of 45 and a bearing of about
  // -36.87.
  const double across = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
  *tilt = static_cast<float>(std::atan2(-static_cast<double>(v.z), across) / kDegreeD);
  if (across < 1e-5) {
    *bearing = static_cast<float>(across);
    return;
  }
  double b = -std::atan2(static_cast<double>(v.x), static_cast<double>(v.y)) / kDegreeD;
  // Folds 180 to -180, so a velocity straight along negative y has one bearing whether its x is
  // zero or minus zero.
  if (b >= 180) b -= 360;
  if (b < -180) b += 360;
  *bearing = static_cast<float>(b);
}

}  // namespace

// Tests the record's size before the trap, so a bad record on an undefined trap is a length error
// here, while LaunchGameTrap reports the undefined trap.
uint16_t LaunchTrap(EngineState& state, uint32_t trap, LaunchRecord* L) {
  if (L == nullptr || (L->size != kLaunchRecordSize && L->size != kLaunchRecordLongSize))
    return vk::kStructureIsIncorrectLength;
  TrapState* row = engine::FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (row->flags & engine::kRowGamePath) return vk::kTrapIsAGamePath;
  if (row->flags & engine::kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  return LaunchRow(state, trap, row, L, nullptr, nullptr);
}

uint16_t LaunchGameTrap(EngineState& state, uint32_t trap, const GameFlightHeader* header, const GameData* game,
                        LaunchRecord* L) {
  TrapState* row = engine::FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & engine::kRowGamePath)) return vk::kTrapIsNotAGamePath;
  if (row->flags & engine::kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  if (header == nullptr || game == nullptr || header->size != static_cast<int32_t>(sizeof(GameFlightHeader)) ||
      game->size != static_cast<int32_t>(sizeof(GameData)))
    return vk::kStructureIsIncorrectLength;
  if (header->zero != 0) return vk::kStructureVersionIsIncorrect;
  return LaunchRow(state, trap, row, L, header, game);
}

uint16_t FallingBird(EngineState& state, uint32_t trap, const ShotRecord* shot, FallingBirdRecord* record) {
  if (record != nullptr && record->size != static_cast<int32_t>(sizeof(FallingBirdRecord)))
    return vk::kStructureIsIncorrectLength;
  // The shot record is read only when a fall is asked for.
  if (shot != nullptr ? shot->size != kShotRecordBasicSize && shot->size != kShotRecordExtendedSize : record != nullptr)
    return vk::kStructureIsIncorrectLength;
  // All bits of the mask must be set, not just one of them.
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  const engine::TrapState* row = engine::FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & engine::kRowGamePath)) return vk::kTrapIsNotAGamePath;
  if (!(row->game.options & kGameDriftAndFall)) return vk::kGameDataHasNoFall;
  auto clearFlag = [&] { engine::SetTrapRowFlags(state, trap, 0, engine::kRowFallingBird); };
  if (record == nullptr) {
    clearFlag();
    return 0;
  }

  // A fall the unit already flies is not replaced under it (nor its flag taken away).
  const uint16_t flags = engine::TrapRowFlags(state, trap);
  for (const engine::HeadMotionState& head : state.motion)
    if ((flags & engine::kRowBusy) && head.fallingTrap.load(std::memory_order_acquire) == static_cast<int32_t>(trap))
      return vk::kSimulatorFliesTheFall;
  // From here on the old fall is no longer flagged, even if a later check refuses the new one. The
  // flags read above still serve for the launch test.
  clearFlag();
  if (!(flags & engine::kRowLaunched)) return vk::kUnlaunchedTrap;
  // Zeroed first because a basic record is shorter than the struct and fills only its beginning.
  ShotRecord r{};
  std::memcpy(&r, shot, shot->size);
  if (!(r.options & kShotResultValid)) return vk::kUndefinedShot;
  if (!r.broken) return vk::kShotIsAMiss;

  // The fall is computed on a copy of the row, which the motion thread may be copying while it
  // flies the bird, and put in place under the lock.
  TrapState work;
  if (state.shotLock) {
    if (uint16_t e = engine::CopyTrapForShot(state, trap, &work)) return e;
  } else {
    work = state.traps[trap];
  }
  FallingBirdRecord& fall = work.fall;
  fall = FallingBirdRecord{};
  fall.size = static_cast<int32_t>(sizeof(FallingBirdRecord));
  fall.shotTime = r.shotTime;
  // The fall begins when the shot arrives, not when it is fired: a shot at 2.0 with a flight time
  // of 0.1 starts it at 2.1.
  fall.startTime = r.shotTime + r.flightTime;
  engine::ClayPosition at;
  if (uint16_t e = engine::ClayPositionAtTime(state, work, fall.startTime, 0, &at)) return e;
  engine::ToArray(at.position, fall.start);
  engine::ToArray(at.velocity, fall.startVelocity);
  if (uint16_t e = engine::ComputeTrapFlight(state, work, kFallSteps, 0, 0, 1)) return e;
  TiltAndBearing(engine::FromArray(fall.landingVelocity), &fall.landingTilt, &fall.landingBearing);

  // Only the fall's own parts are put in place, so whatever else changed in the row since the copy
  // is kept.
  engine::ChangeTrapRow(state, trap, [&](TrapState& kept) {
    kept.segments[1] = std::move(work.segments[1]);
    kept.fall = fall;
    kept.flags |= engine::kRowFallingBird;
  });
  *record = fall;
  return 0;
}

uint16_t Star(EngineState& state, uint32_t trap, uint32_t star, StarResult* result) {
  if (result == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row = engine::FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  // Held to the end because s refers into the star list.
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
  // A line of sight parallel to the star's plane never meets it, and a negative t puts the star
  // behind the shooter. Both return 0 with sector and ring 0.
  if (std::fabs(dn) < 1e-5f) return 0;
  const float t = engine::Dot(s.centre - S, s.normal) / dn;
  if (t < 0) return 0;
  const Vec3 H = S + d * t;
  const float m = engine::Dot(H - s.centre, s.across), o = H.z - s.centre.z;
  const float r = std::sqrt(m * m + o * o);
  // At the very centre there is no angle to measure, so the middle sector is given: 3 of 5, or the
  // lower one, 2 of 4.
  if (r < 1e-5f) {
    result->sector = static_cast<uint16_t>((s.sectors + 1) / 2);
    result->ring = 1;
    return 0;
  }
  // The angle is measured from straight up, positive along the star's across vector. The clamp
  // keeps rounding from pushing the ratio outside asin's range; a hit below the centre is mirrored
  // into the lower half.
  float a = std::asin(std::fmax(-1.0f, std::fmin(1.0f, m / r)));
  const float pi = 3.14159265358979f;
  if (o < 0) a = pi - a;
  if (a > pi) a -= 2 * pi;
  // The middle of the sectors, half-way between two for an even count.
  const float middle = (static_cast<float>(s.sectors) + 1) / 2;
  // With 5 sectors of 30 degrees the middle is 3, and 40 degrees gives 3 + 1.33 + 0.5 = 4.83, so
  // sector 4, which spans 15 to 45.
  const float sectorValue = middle + a / s.sectorAngle + 0.5f;
  // Written as a negated range so that a value that is no number is refused too.
  if (!(sectorValue >= 1 && sectorValue < static_cast<float>(s.sectors) + 1)) return 0;
  const int32_t sector = static_cast<int32_t>(sectorValue);
  const float g = (static_cast<float>(sector) - middle) * s.sectorAngle;
  // Ring edges are straight across a sector: the ring width holds along the sector's sides, and
  // its centre line is crossed at the shorter J. The hit is therefore projected onto that centre
  // line as p.
  const float J = std::cos(s.sectorAngle / 2) * s.ringWidth;
  const float p = m * std::sin(g) + o * std::cos(g);
  // Finds the smallest ring whose edge is not below p. With 5 rings and p at 2.4 J it tries 3, 1
  // and 2 and ends with ring 3. Beyond the last ring no edge qualifies, so ring stays 0 while the
  // sector is still reported.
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
