// Where the charge of a trap's last shot was: at a time, after a path length or horizontal
// range, or when a point offset from it reached a distance from the muzzle; read from the
// trap's charge path table and last shot.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Adds an offset (lateral, forward, up) to a point in a frame: 0 around the charge's direction,
// 1 the room's axes, 2 and 3 the world's.
void OffsetPointInFrame(const TrapState& row, Vec3 offset, uint16_t frame, Vec3* point, Vec3 direction);

// The time at which the offset point lies d metres from the muzzle (d >= 0), or |d| metres back
// from the charge at the closest approach (d < 0), and the point; the end of the search's range
// when the point never gets that far.
void FindShotTime(const EngineState& state, const TrapState& row, Vec3 offset, uint16_t frame, float d, Vec3* point,
                  float* time);

// VKGetShotPosition and VKGetShotPositionEx.
uint16_t GetShotPosition(EngineState& state, uint32_t trap, float time, float* position);
uint16_t GetShotPositionEx(EngineState& state, uint32_t trap, ShotPositionQuery* query);

}  // namespace vk::engine
