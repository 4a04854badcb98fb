// Fitting the virtual ground to the room: the height on a wall at which a virtual point is seen,
// and turning a trap's view until a scene point falls within the unit's reach.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "vkgraph_paths.h"

namespace vk::engine {

// A point on a room wall in plan coordinates (x across, y from the front wall) from a wall kind
// (0 front, 2 left, 3 right) and value: 0, kBadWallKind or kFrontWallValueOutsideRoom.
uint16_t AnchorWallPoint(const EngineState& state, uint16_t kind, float value, float* x, float* y);

// VKGetAnchorHeight.
uint16_t GetAnchorHeight(EngineState& state, AnchorHeightRequest* request);
// VKBringIntoRange.
uint16_t BringIntoRange(EngineState& state, uint32_t trap, RangeRequest* request);

}  // namespace vk::engine
