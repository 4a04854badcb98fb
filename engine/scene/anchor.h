// Fitting the virtual ground to the room: the shooter's room position from anchors, the height on
// a wall at which a virtual point is seen, and turning a trap's view until a scene point falls
// within the unit's reach.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "vkgraph_paths.h"

namespace vk::engine {

// A point on a room wall in plan coordinates (x across, y from the front wall) from a wall kind
// (0 front, 2 left, 3 right) and value: 0, kBadWallKind or kFrontWallValueOutsideRoom.
uint16_t AnchorWallPoint(const EngineState& state, uint16_t kind, float value, float* x, float* y);

// VKAnchor: where the shooter stands in the room so that the anchors line up, and the trap's
// view turned (and tilted) to match. Nothing changes on an error, but for a height the first
// anchor asked for (a negative count).
uint16_t Anchor(EngineState& state, uint32_t trap, int16_t count, AnchorPoint* anchors, AnchorRequest* request);

// VKGetAnchorHeight.
uint16_t GetAnchorHeight(EngineState& state, AnchorHeightRequest* request);
// VKBringIntoRange.
uint16_t BringIntoRange(EngineState& state, uint32_t trap, RangeRequest* request);

}  // namespace vk::engine
