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

// One anchor of VKAnchor: a point of the virtual ground and the room wall point it is seen at.
struct AnchorPoint {
  float position[3];  // virtual
  float wallValue;    // kind 0: x on the front wall; 2, 3: distance |value| along a side wall
  float height;       // room height on the wall; with a negative count a negative value asks for
                      // it, its magnitude the room distance from the shooter to the point
  uint16_t kind;      // low 3 bits: 0 front wall, 2 left wall, 3 right wall
  uint16_t unused;
};

// Passed to VKAnchor: where the shooter may stand in the room, and the answer.
struct AnchorRequest {
  uint32_t size;       // 64
  float requested[2];  // room position (x across, y from the front wall)
  float lineEnd[2];    // the search line's second point (flag 0x0001)
  float eyeHeight;     // with flag 0x1000 (and for a height asked with a negative count)
  float lowX, highX;   // flags 0x0008, 0x0010
  float lowY, highY;   // flags 0x0020, 0x0040
  uint16_t flags;      // kAnchor...
  uint16_t unused;
  float result[2];  // the shooter's room position found
  float centre[2];  // the circle the position was sought on
  float radius;     // 0 when no circle was used
};

enum : uint16_t {
  kAnchorSearchLine = 0x0001,
  kAnchorUnboundedLine = 0x0002,
  kAnchorExactLine = 0x0004,
  kAnchorLowX = 0x0008,
  kAnchorHighX = 0x0010,
  kAnchorLowY = 0x0020,
  kAnchorHighY = 0x0040,
  kAnchorNoMove = 0x0080,
  kAnchorTiltFromHeights = 0x0100,
  kAnchorIgnoreHeights = 0x0200,
  kAnchorAtRequested = 0x0400,
  kAnchorComputeOnly = 0x0800,
  kAnchorOwnEyeHeight = 0x1000,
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
static_assert(sizeof(AnchorPoint) == 24, "AnchorPoint");
VK_PATHS_OFFSET(AnchorPoint, wallValue, 12);
VK_PATHS_OFFSET(AnchorPoint, kind, 20);
static_assert(sizeof(AnchorRequest) == 64, "AnchorRequest");
VK_PATHS_OFFSET(AnchorRequest, eyeHeight, 20);
VK_PATHS_OFFSET(AnchorRequest, flags, 40);
VK_PATHS_OFFSET(AnchorRequest, result, 44);
VK_PATHS_OFFSET(AnchorRequest, radius, 60);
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
// Fitting the scene to the room. VKAnchor's count: 1 to 3, or -1, -2 for anchors with heights.
uint16_t VKAPI VKAnchor(uint32_t trap, int16_t count, AnchorPoint* anchors, AnchorRequest* request);
uint16_t VKAPI VKGetAnchorHeight(AnchorHeightRequest* request);
uint16_t VKAPI VKBringIntoRange(uint32_t trap, RangeRequest* request);
}
