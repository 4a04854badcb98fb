// Interior ballistics: the case checks, the bullet seated in the case, the bullet's mass
// distribution, Coppock's closed-form model, the time-stepped powder burn simulation with its
// history and resampling, and the search for a powder charge.
#pragma once

#include "ballistics/trajex.h"

#include <vector>

namespace trajex {

// Checks and normalises the case in place. The working head table receives the custom profile
// of case type 5; firstChanged tells whether its first y changed.
int CheckCase(CaseData& c, CasePoint (&working)[10], bool& firstChanged);

struct Seating {
  float depth = 0;         // bullet length inside the case (m)
  float area = 0;          // bullet cross-section (m2)
  float bulletVolume = 0;  // volume of the bullet inside the case (m3)
};
Seating SeatingOf(const BulletData& bullet, const CaseData& c);
// 516, 517 or 0.
int CheckBulletInCase(const BulletData& bullet, const CaseData& c, const Seating& s);

struct MassDistribution {
  float volume = 0;           // m3
  float centreOfGravity = 0;  // calibres from the tip
  float axialInertia = 0;     // kg m2
};
MassDistribution ComputeMassDistribution(const BulletData& bullet);

int ComputeCoppock(const CoppockData& in, const BulletData& bullet, const RifleData& rifle, CoppockResult& out);

struct BurnState {
  float t = 0, z = 0, x = 0, dzdt = 0, acceleration = 0, v = 0, volume = 0, pressure = 0;
  int16_t code = kBulletStanding;
};

struct BurnInputs {
  const BulletData* bullet = nullptr;
  const CaseData* cartridge = nullptr;
  const RifleData* rifle = nullptr;
  const PowderData* powder = nullptr;
  float axialInertia = 0;
};

// The burn simulation and its stored history.
class BurnSimulation {
 public:
  // One run with the given charge mass at accuracy set 0 to 2. Answers 0 or an error.
  int Run(const BurnInputs& in, float charge, int accuracy, BurnResult& out);
  int Resample(BurnSampleRequest& request, BurnSample* samples) const;
  void Release() {
    history_.clear();
    history_.shrink_to_fit();
  }
  size_t States() const { return history_.size(); }

 private:
  struct Constants {
    float k1, w, kc, keta, vivacityTerm, travel, freeVolume, air, g3, g, kr, kv, ka, shotStart;
    float area, seat, boreArea, a, zb, charge, energy;
  };
  void Derive(BurnState& s) const;
  BurnState Step(const BurnState& s, float& h, float* next, int accuracy);
  int Simulate(int accuracy, BurnResult& out);

  Constants k_{};
  std::vector<BurnState> history_;
  mutable bool negativePressure_ = false;
  float shotStartTime_ = 0, barrelTime_ = 0;
  float mass_ = 0, axialInertia_ = 0, twist_ = 0;
};

// The search for a charge that meets the check record's targets and limits.
int CheckPowder(const BurnInputs& in, PowderCheck& check, BurnSimulation& burn, BurnResult& out);

}  // namespace trajex
