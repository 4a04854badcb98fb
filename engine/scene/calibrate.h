// Trap calibration: the launch speed and elevations that make the flight model reproduce what
// was measured on a real range (a measured trap's landing point and clay heights, a rolling
// target's stopping point).
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

constexpr float kNoElevation = 10000.0f;
constexpr int kCalibrationIterations = 100;
// A search out of iterations stands when its last fine flight was this close (m).
constexpr float kClose = 0.05f;

// VKCalibrateTrap. 0, or 1, 2, 62, 179, 24, 6 (the flight cannot be computed, or the search
// did not converge within its iterations), 7, 11.
// Each search runs at most iterations times.
uint16_t CalibrateTrap(EngineState& state, uint32_t trap, const ClayParameters* clay,
                       int iterations = kCalibrationIterations);

// The elevation (radians) at the row's launch speed that puts the clay at height h at the
// measuring distance, or kNoElevation.
float FitTrapToMeasurement(EngineState& state, TrapState& row, float h, int iterations = kCalibrationIterations);

}  // namespace vk::engine
