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
#include "traps.h"

namespace vk::engine::testing {

constexpr double kG = 9.81;
constexpr double kDegrees = 3.14159265358979 / 180;

struct V3 {
  double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross3(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(V3 a) { return std::sqrt(Dot3(a, a)); }
inline V3 Unit(V3 a) { return a * (1 / Len(a)); }
inline V3 D(Vec3 v) { return {v.x, v.y, v.z}; }
inline V3 D(const float* v) { return {v[0], v[1], v[2]}; }

ClayParameters TestClay();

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
