// Paths drawn into the scene after a launch and a shot: the clay's flight (or its falling bird),
// the shot charge's path and the gun line, each as a line, a curtain down to the ground and
// markers at regular times or distances. All objects of one drawing carry one object number,
// counted down from 0xFFFFFFFF, by which the caller deletes the drawing.
#pragma once

#include <cstdint>

#include "render_state.h"
#include "vkgraph_paths.h"

namespace vk::engine {

// Kinds of drawn item.
enum : uint16_t {
  kItemClay = 0,
  kItemFallingBird = 1,
  kItemShot = 2,
  kItemSight = 3,
};

// Drawing-record parts.
enum : uint16_t {
  kDrawLine = 0x1,
  kDrawCurtain = 0x2,
  kDrawMarkers = 0x4,
  kDrawMarkersByTime = 0x8,
  kDrawFallingBird = 0x100,
};

// Draws an item of the trap (its state is not checked here) as the record asks; on success the
// drawing's number is in *number (and the drawing state's object number). The caller holds the
// world lock exclusively.
uint16_t DrawSceneItem(EngineState& e, TrapState& row, DrawClayRecord* record, uint16_t kind, uint32_t* number);

// The exports.
uint16_t DrawClay(EngineState& e, uint32_t trap, DrawClayRecord* record);
uint16_t DrawShot(EngineState& e, uint32_t trap, DrawClayRecord* record, bool sight);
uint16_t DeleteObjects(EngineState& e, uint32_t id, uint32_t group);

}  // namespace vk::engine
