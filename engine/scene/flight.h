// The clay flight model: a spinning disc with angle-dependent drag and lift, gravity and a wind
// that grows with height; rolling targets; sampling a path into a table and querying it.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Checks and stores a launch's clay model in the row; 0 or kInvalidClayPhysicalData.
uint16_t SetTrapParameters(TrapState& row, const ClayParameters& clay);

// Rolling targets: the rolling deceleration and the wind along the ground; 0 or
// kRabbitDoesntStop.
uint16_t PrepareRollingModel(const EngineState& state, TrapState& row);

// Acceleration of the target of a segment at a position and velocity.
Vec3 FlightAcceleration(const EngineState& state, const TrapState& row, int segment, Vec3 position, Vec3 velocity);

// The state dt seconds after sample i of a segment.
FlightSample EvaluateFlightModel(const EngineState& state, const TrapState& row, uint32_t i, int segment, float dt);

// Samples a segment's path with the given step count (0: the segment's own, 200 at first),
// azimuth offset and elevation (radians). 0, kFlightPathIsImpossible, kInsufficientMemory or
// kRabbitDoesntStop.
uint16_t ComputeTrapFlight(EngineState& state, TrapState& row, uint32_t steps, float azimuth, float elevation,
                           int segment);

struct ClayPosition {
  Vec3 position;
  Vec3 velocity;
  bool ended = false;
  float length = 0;
  float horizontal = 0;
};

// The target's state at time t of a segment; t is clamped to the segment's end.
uint16_t ClayPositionAtTime(const EngineState& state, const TrapState& row, float t, int segment, ClayPosition* out);

// The time at which the target has travelled length metres (along its ground projection when
// horizontal is set), and its position there.
uint16_t FindClayTime(const EngineState& state, const TrapState& row, float length, bool horizontal, int segment,
                      float* time, Vec3* position);

// The target's height where its horizontal distance from the trap is the measuring distance.
float MeasureFlight(const EngineState& state, const TrapState& row);

constexpr uint32_t kDefaultFlightSteps = 200;
constexpr uint32_t kInitialSampleCapacity = 800;

}  // namespace vk::engine
