// The environment records the tests set up, the way the front-end does: the air, a plain room,
// the shooter and a nominal simulator. Free of the test framework, so that a demonstration program
// can fly in the same scene.
#pragma once

#include "environment.h"

namespace vk::engine::testing {

inline PhysicalRecord StillAir() {
  PhysicalRecord p{};
  p.size = sizeof p;
  p.temperature = 15;
  p.humidity = 50;
  return p;
}

// A room 4 m wide (x from -2 to 2), front wall 3 m high, spots up to 5 m from the front wall;
// the unit stands at (0, 1, 3) aiming straight at the front wall.
inline RoomRecord PlainRoom() {
  RoomRecord r{};
  r.size = sizeof r;
  r.version = 1;
  r.simulator[0] = 0;
  r.simulator[1] = 1;
  r.simulator[2] = 3;
  r.aimAcross = 0;
  r.aimHeight = 1;
  r.wallHeight = 3;
  r.lowestHeight = 0.2f;
  r.depthLimit = 5;
  r.leftWall = 2;
  r.rightWall = 2;
  r.leftEdge = 2;
  r.rightEdge = 2;
  return r;
}

inline ShooterRecord Shooter() {
  ShooterRecord s{};
  s.size = sizeof s;
  s.eyeAcross = 0;
  s.eyeHeight = 1.6f;
  s.eyeDistance = 4;
  s.aimAcross = 0;
  s.barrelCount = 1;
  s.barrelInUse = 1;
  return s;
}

inline BarrelEntry Barrel() { return BarrelEntry{12, 0, 0.01f}; }

// The nominal simulator with the laser on the head's axes, so no parallax and no laser offset.
inline SimulatorRecord NominalSimulator() {
  SimulatorRecord r = DefaultSimulatorRecord();
  r.laserExit[0] = r.laserExit[1] = r.laserExit[2] = 0;
  r.imager[0] = r.imager[1] = r.imager[2] = 0;
  for (HeadBlock& b : r.heads) {
    b.imagerType = 2;
    b.imagerCentre[0] = 178;  // pixels; the nominal set-up doubles them
    b.imagerCentre[1] = 146;
  }
  return r;
}

}  // namespace vk::engine::testing
