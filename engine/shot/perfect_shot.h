// The perfect shot at a clay (the gun line whose charge meets it, and where that line meets the
// room), and the small test calls on a trap's flight.
#pragma once

#include <cstdint>

#include "shot.h"

namespace vk::engine {

// VKPerfectShot: solves the shot under the shot-evaluation lock, then evaluates it along the
// solved gun line (options 0x0020 and, for the evaluation only, 0x0040).
uint16_t PerfectShot(EngineState& state, uint32_t trap, ShotRecord* record, PerfectShotPoint* point);

// The flight time at which the clay's horizontal distance from its trap reaches a range (the
// lower end of a bisection to 1e-4 s).
float FindClayTimeAtRange(const EngineState& state, const TrapState& row, float range);

// VKTest: the clay's speed at range 1 and the time at range 2.
uint16_t TestTrap(EngineState& state, uint32_t trap, float range1, float* speed, float range2, float* time);

}  // namespace vk::engine
