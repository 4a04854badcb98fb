// The laser adjust tables: per head, servo positions at which the user corrected the laser
// spot, interpolated by inverse-square weights between and around them.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// The interpolated correction of a table at a servo position (servo steps, whole numbers),
// with the half-effect distances and overlap angle of the room geometry.
void InterpolateLaserAdjust(const LaserAdjustTable& table, const RoomGeometry& geometry, const int16_t position[2],
                            float correction[2]);

// The engine head (0, 1) of a head number of the exports: the one head of a single-head unit,
// else 1 or 2, exchanged when the heads are swapped. kSimulatorHasNoHeads (only when asked
// to check) or kInvalidHeadNumber.
uint16_t SelectAdjustHead(const EngineState& state, uint16_t head, bool requireHeads, int* index);

uint16_t SetLaserAdjust(EngineState& state, uint16_t head, LaserAdjustEntry* entries, uint32_t count, int16_t replace,
                        uint32_t* failures);
uint16_t GetLaserAdjust(EngineState& state, uint16_t head, LaserAdjustEntry* entry);
uint16_t ClearLaserAdjust(EngineState& state);

constexpr uint16_t kAdjustBadClass = 205;

}  // namespace vk::engine
