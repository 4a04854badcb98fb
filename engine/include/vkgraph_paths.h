// VKGraph's paths drawn into the scene and the fitting of the scene to the room: the records and
// exports with which callers draw a trap's clay, its shot and gun line, delete drawings, find
// the height on a wall at which a virtual point is seen, and turn a trap's view to a point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkgraph.h"

#pragma pack(push, 2)
// Passed to VKDrawClay, VKDrawShot and VKDrawSight: what to draw of a path and over which part.
struct DrawClayRecord {
  uint32_t size;    // 44
  uint16_t parts;   // 0x1 line, 0x2 curtain, 0x4 markers, 0x8 markers by time; 0x100 the falling bird
  uint16_t points;  // per second (per whole range for the sight)
  uint16_t stipplePattern, stippleRepeat;
  uint16_t lineColour, curtainColour, markerColour;
  uint16_t unused;
  float curtainTranslucency;  // 0 opaque to 1 invisible
  float markerSize;           // 0 line markers, else the radius of posts (m)
  float markerSpacing;        // s by time, m by distance
  float start, end;           // -1 to 1: fractions of the path, negative ones of its horizontal distance
  uint32_t object;            // the drawing's object number
};

// Passed to VKGetAnchorHeight: the height on a room wall at which a virtual point is seen.
struct AnchorHeightRequest {
  uint32_t size;  // 56
  float eye[3];   // virtual
  float point[3];
  float shooter[2];  // room position (x across, y from the front wall)
  float eyeHeight;
  float distance;  // room distance from the shooter to the point; 0 or less: from the wall point
  float wallValue;
  float height;   // result
  uint16_t kind;  // wall: 0 front (x = value), 2 left, 3 right (y = |value|)
  uint16_t unused;
};

// Passed to VKBringIntoRange.
struct RangeRequest {
  uint32_t size;  // 32
  float point[3];
  float u, v;  // results: the point's room position as the room projection gives it
  uint16_t surface;
  uint16_t unused;
  float turn;  // result: degrees the trap's view was turned
};
#pragma pack(pop)

#define VK_PATHS_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(DrawClayRecord) == 44, "DrawClayRecord");
VK_PATHS_OFFSET(DrawClayRecord, parts, 4);
VK_PATHS_OFFSET(DrawClayRecord, markerColour, 16);
VK_PATHS_OFFSET(DrawClayRecord, curtainTranslucency, 20);
VK_PATHS_OFFSET(DrawClayRecord, start, 32);
VK_PATHS_OFFSET(DrawClayRecord, object, 40);
static_assert(sizeof(AnchorHeightRequest) == 56, "AnchorHeightRequest");
VK_PATHS_OFFSET(AnchorHeightRequest, shooter, 28);
VK_PATHS_OFFSET(AnchorHeightRequest, height, 48);
VK_PATHS_OFFSET(AnchorHeightRequest, kind, 52);
static_assert(sizeof(RangeRequest) == 32, "RangeRequest");
VK_PATHS_OFFSET(RangeRequest, surface, 24);
VK_PATHS_OFFSET(RangeRequest, turn, 28);
#undef VK_PATHS_OFFSET

extern "C" {
// Paths in the scene: a trap's clay (or its falling bird), its last shot's charge and gun line;
// each drawing's objects carry one number, by which VKDelete removes them.
uint16_t VKAPI VKDrawClay(uint32_t trap, DrawClayRecord* record);
uint16_t VKAPI VKDrawShot(uint32_t trap, DrawClayRecord* record);
uint16_t VKAPI VKDrawSight(uint32_t trap, DrawClayRecord* record);
// Removes the objects of an object number or a model instance group; (0, 0) empties the scene.
uint16_t VKAPI VKDelete(uint32_t object, uint32_t group);
// Fitting the scene to the room.
uint16_t VKAPI VKGetAnchorHeight(AnchorHeightRequest* request);
uint16_t VKAPI VKBringIntoRange(uint32_t trap, RangeRequest* request);
}
