// Exterior ballistics: the atmosphere, the modified point-mass flight with its adaptive
// fourth-order Runge-Kutta integrator, zeroing, shot results and sight adjustment. All
// arithmetic is single precision, as the results are defined in it.
#pragma once

#include "ballistics/drag.h"
#include "ballistics/trajex.h"
#include "ballistics/vec3.h"

namespace trajex {

float GravityAt(const LocationData& location);

struct Atmosphere {
  float pressure = 0;    // Pa
  float soundSpeed = 0;  // m/s
  float density = 0;     // kg/m3
  bool faulted = false;  // a NaN or an infinity along the way (a temperature at absolute zero, say)
};

// Pressure from the record, or from the altitude when the record's is 0 (needs gravity).
Atmosphere DeriveAtmosphere(const MeteorologyData& met, float gravity, float altitude);

// The reticle scale K of a sights record.
float ReticleScale(const SightsData& sights);

// Interpolated spin-damping coefficient.
float SpinDampingAt(float mach);

// Zero angles between bore and line of sight (radians).
struct ZeroAngles {
  float horizontal = 0;
  float vertical = 0;
};

// Everything one flight reads; the records are the library's validated copies.
struct FlightInputs {
  const LocationData* location = nullptr;
  const MeteorologyData* meteorology = nullptr;
  const RifleData* rifle = nullptr;
  const SightsData* sights = nullptr;
  const BulletData* bullet = nullptr;
  const BulletShape* shape = nullptr;
  unsigned options = 0;
  float gravity = 0;
  Atmosphere air;
  float reticleScale = 1;
  const DragModel* drag = nullptr;
  float axialInertia = 0;  // kg m2
};

// Counts integration steps (for measurements; it only grows).
struct StepCounter {
  unsigned long long steps = 0;
};

// Zeroes at the query's range: fills the zero angles and the result's corrections, time,
// speed, energies, sectional density and stability. Answers 0 or an error number.
// On a floating-point fault, message names the trace text of the step that failed.
int ComputeZero(const FlightInputs& in, const ShotQuery& query, ShotResult& result, ZeroAngles& zero,
                StepCounter& counter, const char** message);
// Where the bullet strikes at the query's range with the given zero angles.
int ComputeShot(const FlightInputs& in, const ShotQuery& query, const ZeroAngles& zero, ShotResult& result,
                StepCounter& counter, const char** message);
// Moves the zero angles by the record's clicks and writes the new angles into it.
int ComputeSightAdjustment(const SightsData& sights, SightAdjustment& adjust, ZeroAngles& zero);

}  // namespace trajex
