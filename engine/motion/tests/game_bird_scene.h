// The game bird of the tests: a bird crossing 30 m ahead of the eye at (0, 0, 1.5), from 4 m to
// the left to 4 m to the right over a rise of 1 m, at 3 m/s, that may fall when hit; its trap
// defined as a game path (no spreads) and launched from the eye.
#pragma once

#include <cstring>

#include "vkgraph.h"

namespace vk::motion::testing {

struct GameBird {
  GameFlightPoint points[3] = {};
  GameFlightHeader header = {};
  GameData data = {};

  GameBird() {
    const float where[3][3] = {{-4, 30, 2}, {0, 30, 3}, {4, 30, 2}};
    for (int i = 0; i < 3; ++i) {
      std::memcpy(points[i].position, where[i], sizeof where[i]);
      points[i].kind = i == 0 ? kGameTimingNone : kGameTimingSpeed;
      points[i].speed = 3;
    }
    header.size = static_cast<int32_t>(sizeof header);
    header.count = 3;
    header.timeScale = 1;
    data.size = static_cast<int32_t>(sizeof data);
    data.radius = 0.15f;
    data.breakEnergy = 5;
    data.options = kGameDriftAndFall;
    data.driftMass = 0.5f;
    data.fallMass = 0.5f;
    data.fallArea = 0.02f;
    data.fallDrag = 0.5f;
  }
  GameBird(const GameBird&) = delete;
  GameBird& operator=(const GameBird&) = delete;
  // The header, pointing at this bird's points.
  const GameFlightHeader* Header() {
    header.points = points;
    return &header;
  }
};

inline TrapDefinition GameTrap(uint32_t trap) {
  TrapDefinition d{};
  d.size = 70;
  d.trap = trap;
  d.flags = kTrapGamePath;
  return d;
}

}  // namespace vk::motion::testing
