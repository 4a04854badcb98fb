// The shot charge: the pellet cloud flown as one point from the muzzle through still or moving
// air (drag by Mach number, a logarithmic wind profile, gravity) into the trap's path table,
// its closest approach to the clay, the pattern radius, and the two direction operations of
// every shot (point-of-impact offsets, and a sight point turned into a barrel direction).
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Pellet drag coefficient at an air-relative speed (m/s).
float PelletDragCoefficient(const PhysicalRecord& air, float speed);

// One integration step of h seconds.
FlightSample StepShotCharge(const EngineState& state, const TrapState& row, const FlightSample& from, float h);

// Fills the row's path table with rows 0..steps from the muzzle (the shot state's gun and shot
// directions, muzzle velocity and drag base already set). 0 or kInsufficientMemory.
uint16_t BuildShotPath(EngineState& state, TrapState& row, const BarrelEntry& barrel, Vec3 clay, uint32_t steps);

// The charge t seconds after the trigger (one step from the nearest earlier row).
FlightSample ShotPositionAtTime(const EngineState& state, const TrapState& row, float t);

struct ClosestApproach {
  float time = 0;       // s after the trigger
  float distance = 0;   // smallest distance of the last pass, m
  bool landed = false;  // the clay had landed at the last trial
};

// Searches the charge's closest approach to the clay shot at shotTime (clay at that time
// given); the search narrows its step tenfold per pass. Errors of the clay position.
uint16_t FindClosestApproach(const EngineState& state, const TrapState& row, float shotTime, Vec3 clay, bool groundStop,
                             ClosestApproach* out);

// Pattern radius (m) at a path length, from the record's two measured pattern diameters.
float PatternRadius(const ShotRecord& shot, float pathLength);

// Tilts a direction up by elevation and right by lateral (degrees), against the trap view's up
// and right (or the room's vertical without a row). The direction is normalised first.
void OffsetShotDirection(Vec3* direction, const TrapState* row, float elevation, float lateral);

// A room point as the barrel direction from the eye (room frame): with eyeOnly the plain
// eye-to-point direction, otherwise corrected for the barrel in use and the muzzle angles.
void BarrelDirectionToPoint(const EngineState& state, Vec3* point, bool eyeOnly);

// Closest-approach search limits: no pass and no search runs away on odd inputs.
constexpr int kMaxApproachTrials = 200000;
constexpr int kMaxApproachPasses = 60;

}  // namespace vk::engine
