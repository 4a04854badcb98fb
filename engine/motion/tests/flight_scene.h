// The traps of the flight tests, as the front-end defines and launches them: clays crossing 30 m
// ahead of an eye at (0, 0, 1.5) that looks along +y, 20 m/s at 15 degrees from 15 m either side,
// and a clay standing 30 m ahead at eye height.
#pragma once

#include "test_support.h"
#include "vkgraph.h"

namespace vk::motion::testing {

inline TrapDefinition CrossingTrap(uint32_t trap, bool leftToRight) {
  TrapDefinition d{};
  d.size = 70;
  d.trap = trap;
  const float side = leftToRight ? -15.0f : 15.0f;
  d.position[0] = side;
  d.position[1] = 30;
  d.position[2] = 1;
  d.target[0] = -side;
  d.target[1] = 30;
  d.target[2] = 1;
  d.speedOrMeasuringDistance = 20;
  d.elevationOrMeasuredHeight = 15;
  d.flags = kTrapAngle;
  return d;
}

inline TrapDefinition StandingTrap(uint32_t trap) {
  TrapDefinition d{};
  d.size = 70;
  d.trap = trap;
  d.position[1] = 30;
  d.position[2] = 1.5f;
  d.flags = kTrapPoint;
  return d;
}

// The launch of a standard clay seen from the eye, on a head.
inline LaunchRecord FromTheEye(uint16_t head) {
  LaunchRecord l{};
  l.size = kLaunchRecordLongSize;
  l.clay = engine::testing::StandardClay();
  l.head = head;
  l.shooter[2] = 1.5f;
  l.shooterBack = 180;
  return l;
}

}  // namespace vk::motion::testing
