// The solids of the scene language, built through the drawing state into one new object each.
// Each returns 0 or the WorldError (the object is then abandoned).
#pragma once

#include <cstdint>

#include "world_state.h"

namespace vk::engine {

// Shape flags of the prisms, cones and polygons.
enum : uint32_t {
  kShapeTouchCircle = 1,  // the sides touch the unit circle (else the corners lie on it)
  kShapeStartAtZero = 2,  // the first corner at angle 0 (else half a step)
  kShapeSharedApex = 4,   // a smooth cone keeps one apex vertex
};

// The unit cube from (0, 0, 0) to (1, 1, 1).
uint16_t BuildCube(WorldState& w);
// The unit sphere cut at z = truncation (-1 to below 1), detail 0 to 5, its lower half scaled in z.
uint16_t BuildSphere(WorldState& w, float truncation, bool cap, int detail, float lowerScale);
// A prism about z from 0 to 1, bottom radius 1, top radius taper (a cone below 0.00001).
uint16_t BuildCylinder(WorldState& w, uint32_t sides, bool bottomCap, bool topCap, uint32_t shape, float taper);
// A regular polygon in z = 0 facing +z.
uint16_t BuildPolygon(WorldState& w, uint32_t sides, uint32_t shape);
// columns x rows unit squares in z = 0 centred on the origin, one smooth group.
uint16_t BuildMesh(WorldState& w, uint32_t columns, uint32_t rows, float uExtent, float vExtent);

}  // namespace vk::engine
