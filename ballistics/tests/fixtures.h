// Records of a typical .308 match rifle and load, shared by the tests.
#pragma once

#include "ballistics/library.h"
#include "ballistics/trajex.h"

#include <string>
#include <vector>

namespace trajex::testing {

// The values are positional, so they depend on the member order of LocationData; a member inserted
// in the middle would shift the later ones. The other one-line builders below share this.
inline LocationData Location(float latitude = 45.0f) {
  return LocationData{sizeof(LocationData), 0, latitude, 0.0f, 0.0f, 1.0f};
}

inline MeteorologyData Meteorology(float temperature = 15.0f, float pressure = 101325.0f) {
  // 15 degrees Celsius and 101325 Pa are the sea-level values of the standard atmosphere.
  return MeteorologyData{sizeof(MeteorologyData), 0, temperature, pressure, 0.0f, 0.0f, 0.0f, 0.0f};
}

inline RifleData Rifle() {
  // 24-inch barrel, 1 turn in 10 inches, right-hand.
  return RifleData{sizeof(RifleData), 6, 0.61f, 0.254f, 1, 0, 0.0f, 4.77e-5f, 5.0f};
}

// Line of sight through the muzzle (no offset); clicks of 0.1 mrad; reticle scale 1.
inline SightsData Sights(float sightHeight = 0.0f, float eyeToMuzzle = 0.0f) {
  SightsData s{};
  s.size = sizeof(SightsData);
  s.eyeToMuzzle = eyeToMuzzle;
  s.sightHeight = sightHeight;
  // The clicks are stored in degrees: 0.0001 rad * 180 / pi = 0.0057295779.
  s.click1 = s.click2 = 0.0057295779f;  // 0.1 mrad
  s.reticle[0] = 1.0f;
  s.reticle[1] = 0.5f;
  return s;
}

// A 175-grain .308 match bullet (boattail, secant ogive, copper jacket).
inline BulletData Bullet(int model = 7, float bc = 0.243f) {
  BulletData b{};
  b.size = sizeof(BulletData);
  b.version = 1;
  b.mass = 0.01134f;
  b.diameter = 0.00782f;
  b.length = 0.0315f;
  b.noseLength = 0.0185f;
  b.ogiveRadius = 0.0f;
  b.rtr = 0.9f;
  b.boattailLength = 0.0035f;
  b.baseDiameter = 0.0063f;
  b.meplatDiameter = 0.0015f;
  // Equal to the bullet's length, so the jacket runs from end to end unless a test changes it.
  b.jacketExtent = 0.0315f;
  b.jacketThickness = 0.0006f;
  b.jacketDensity = 8900.0f;
  b.boundaryLayer = 2;
  b.bc = bc;
  b.dragModel = static_cast<int16_t>(model);
  return b;
}

inline CalculationData Calculation(uint8_t options = 0) {
  return CalculationData{sizeof(CalculationData), 0, options, {0, 0, 0}};
}

inline ShotQuery Query(float range, float speed = 790.0f) {
  return ShotQuery{sizeof(ShotQuery), 3, speed, 0.0f, range, 1.0f, 0.0f, 0.0f, 0, 0};
}

inline ShotResult Result() {
  ShotResult r{};
  r.size = sizeof(ShotResult);
  r.version = 4;
  return r;
}

// .308 Winchester case and a charge of a medium-rate rifle powder.
inline CaseData Case() {
  CaseData c{};
  c.size = sizeof(CaseData);
  c.version = 2;
  // Case plus bullet is 51.3 + 31.5 = 82.8 mm against 71.1 mm overall, which seats the bullet 11.7
  // mm deep. The interior tests repeat these figures as literals, so change both together.
  c.overallLength = 0.0711f;
  c.caseLength = 0.0513f;
  c.capacity = 3.6e-6f;
  c.headDiameter = 0.01194f;
  c.point1Distance = 0.0393f;
  c.point1Diameter = 0.01153f;
  c.point2Distance = 0.0432f;
  c.point2Diameter = 0.01100f;
  c.neckDiameter = 0.00874f;
  c.caseType = 1;
  c.shotStartPressure = 2.5e7f;
  return c;
}

inline PowderData Powder(float charge = 0.00285f) {
  PowderData p{};
  p.size = sizeof(PowderData);
  p.charge = charge;
  p.solidDensity = 1600.0f;
  p.bulkDensity = 900.0f;
  p.vivacity = 0.55f;
  p.progressivity = 0.2f;
  p.zB = 0.7f;
  p.force = 1.0e6f;
  p.gamma = 1.24f;
  p.covolume = 0.001f;
  return p;
}

class TraceLog : public TraceSink {
 public:
  // Builds a std::string from the line, so the log does not depend on the caller's buffer
  // afterwards.
  void Write(const char* line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// A library with every exterior record set.
inline void SetFlightRecords(Library& lib, BulletData bullet = Bullet(), uint8_t options = 0,
                             SightsData sights = Sights()) {
  // These records are locals that end with this function, so the fixture relies on the setters not
  // keeping the pointers. Their return codes are not checked here; a test that feeds in a doubtful
  // record has to look at the library's state itself.
  LocationData loc = Location();
  MeteorologyData met = Meteorology();
  RifleData rifle = Rifle();
  CalculationData calc = Calculation(options);
  lib.SetLocation(&loc);
  lib.SetMeteorology(&met);
  lib.SetRifle(&rifle);
  lib.SetSights(&sights);
  lib.SetBullet(&bullet);
  lib.SetCalculation(&calc);
}

}  // namespace trajex::testing
