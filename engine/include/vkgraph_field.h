// VKGraph's field of view of the heads' imagers: its request and flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkgraph.h"

// VKFieldOfView's request: surface coordinates of the code at +36 (its origin bits as the room
// conversions read them).
struct FieldOfViewRequest {
  uint32_t size;       // 132
  float aim[2];        // in/out: the (first) head's aim point
  float secondAim[2];  // out: the second head's (both heads)
  float limits[4];     // low x, low y, high x, high y (flag 0x0008)
  uint16_t surface;    // bits 0-2: 0 front wall, 1 ceiling, 2 left wall, 3 right wall
  uint16_t flags;
  float margin;      // fraction of a field taken off each side
  float corners[8];  // out: the imager's four corners, first head
  float secondCorners[8];
  float field[4];  // out: low x, low y, high x, high y (both fields in both-heads mode)
  float width;
  float height;
};
static_assert(sizeof(FieldOfViewRequest) == 132, "FieldOfViewRequest");
static_assert(offsetof(FieldOfViewRequest, surface) == 36, "FieldOfViewRequest.surface");
static_assert(offsetof(FieldOfViewRequest, corners) == 44, "FieldOfViewRequest.corners");
static_assert(offsetof(FieldOfViewRequest, field) == 108, "FieldOfViewRequest.field");

enum : uint16_t {
  kFieldCentred = 0x0001,
  kFieldKeepInside = 0x0002,
  kFieldClampReported = 0x0004,
  kFieldGivenLimits = 0x0008,
  kFieldFullHeight = 0x0010,
  kFieldStacked = 0x0020,  // both heads one above the other
  kFieldThroughBarrel = 0x0040,
};
