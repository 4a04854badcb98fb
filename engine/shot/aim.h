// The aim check and the muzzle calibration: a head shows a point with its laser, its imager sees
// the gun's spot, and the engine tells how far from the point the shot line meets the surface,
// or which muzzle angles make the barrel's line pass through it.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Flags of the extended aim check.
enum : uint16_t {
  kAimEyeLine = 0x0001,  // the plain eye-to-point direction, without the barrel corrections
};

// VKAim (flags 0, lateral 0) and VKAimEx.
uint16_t ComputeAim(EngineState& state, AimRequest* request, uint16_t flags, float lateral);
uint16_t AimEx(EngineState& state, AimRequestEx* request);

// The muzzle angles that make the barrel in use point at sight point P (room frame) from the
// eye; kBarrelIsTooLong when P is not beyond the muzzle.
uint16_t MuzzleAnglesFromSightPoint(const EngineState& state, Vec3 P, float* angle1, float* angle2);

// VKCalibrateMuzzle and VKCalibrateMuzzleEx: on success the shooter set-up takes the angles; a
// failed calibration keeps the old ones.
uint16_t CalibrateMuzzle(EngineState& state, MuzzleCalibration* record);
uint16_t CalibrateMuzzleEx(EngineState& state, MuzzleCalibrationEx* record);

}  // namespace vk::engine
