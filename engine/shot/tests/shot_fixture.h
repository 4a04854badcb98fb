// A complete set-up for shots: a room and nominal simulator, a shooter with one barrel, air so
// thin that clay and charge fly vacuum parabolas (closed forms in the tests), and two traps: a
// clay standing still 30 m ahead of the shooter and a clay crossing from left to right.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "environment_fixture.h"
#include "flight.h"
#include "shot.h"
#include "test_support.h"
#include "traps.h"

namespace vk::engine::testing {

constexpr double kG = 9.81;
constexpr double kDegrees = 3.14159265358979 / 180;

constexpr uint32_t kStillTrap = 1;
constexpr uint32_t kCrossingTrap = 2;
constexpr float kMuzzleVelocity = 400;
constexpr double kBarrelLength = 0.7;

// The eye of the trap view: (0, 0, 1.5) looking along +y.
inline V3 Eye() { return {0, 0, 1.5}; }

struct ShotFixture : EnvironmentFixture {
  void SetUp() override;
  // A shot record with a cartridge and pattern (20 m: 0.75 m, 35 m: 1.05 m).
  static ShotRecord Record(float time, uint16_t options, uint32_t size = 208);
  // The clay of a trap at a time, in closed form.
  static V3 ClayAt(uint32_t trap, double t);
  static V3 ClayVelocity(uint32_t trap, double t);
  TrapState& Row(uint32_t trap) { return state.traps[trap]; }
};

// What a shot with a given gun direction does, worked out here from the two parabolas.
struct Expected {
  double tau = 0;  // flight time to the closest approach
  V3 centre, clay, velocity;
  double offset = 0, radius = 0, pathLength = 0;
  double x = 0, y = 0;  // the pattern centre seen from the eye, across and up, as tangents
  double range = 0;
};
Expected Work(uint32_t trap, double shotTime, V3 gun);

// The gun direction that puts the charge at the clay's side, distance off it (towards
// direction, taken square to the charge's motion relative to the clay) at its closest approach.
V3 AimBeside(uint32_t trap, double shotTime, V3 direction, double distance);

}  // namespace vk::engine::testing
