// Drag: bullet validation and normalisation, the standard tables and their look-up, the
// second-model scaling, and the tables built from the bullet's geometry (zero-yaw drag and the
// yaw coefficients), estimated once per bullet and only interpolated during a flight.
#pragma once

#include "ballistics/drag_tables.h"
#include "ballistics/trajex.h"

#include <cstddef>
#include <memory>

namespace trajex {

// Ratios of a validated bullet, in calibres.
struct BulletShape {
  float ld = 0, lnd = 0, lbtd = 0, dbd = 0, dmd = 0;
  float d2 = 0;             // D squared (m2)
  float tangentRadius = 0;  // m
  int model1Index = 0;      // drag model + 2
  int model2Index = 0;
};

// The standard table at index model + 2 (0 to 10), or null where there is none.
const float* StandardTableAt(int index);

// Linear look-up on a 0.05-Mach grid; beyond Mach 5 along the last interval.
float LookUpTable(const float* table, float mach);

// Validates and normalises the bullet in place. Answers 0 or the error; message receives the
// trace text of a failure.
int ValidateBullet(BulletData& bullet, BulletShape& shape, char* message, size_t messageSize);

struct YawCoefficients {
  float lift = 0;         // CLa
  float overturning = 0;  // CMa
  float yawDrag = 0;      // CDa2
};

float EstimateZeroYawDrag(const BulletData& bullet, const BulletShape& shape, float mach);
// xcg: the centre of gravity in calibres from the tip.
YawCoefficients EstimateYawCoefficients(const BulletData& bullet, const BulletShape& shape, float xcg, float mach);

// The drag the flight uses: a standard table (with the second model's scaling) or the
// built geometry tables.
class DragModel {
 public:
  // Builds what the options need. Answers 0 or kOutOfMemory.
  int Prepare(const BulletData& bullet, const BulletShape& shape, unsigned options, float xcg, bool rebuild);
  float Cd(float mach) const { return scale_ * LookUpTable(current_, mach); }
  YawCoefficients Yaw(float mach) const;
  float Scale() const { return scale_; }
  void Release() { block_.reset(); }

 private:
  std::unique_ptr<float[]> block_;  // 4 columns of 101: CD0, CLa, CMa, CDa2
  const float* current_ = nullptr;
  float scale_ = 1.0f;
};

}  // namespace trajex
