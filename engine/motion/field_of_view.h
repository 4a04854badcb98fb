// What the heads' imagers see of a room surface: the rectangle one head's imager covers around
// the point it is aimed at, and both heads placed side by side (or one above the other) so that
// their fields together cover an area of the surface.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "sim_link.h"
#include "vkgraph_field.h"

namespace vk::motion {

// Imager size in pixels by imager type; false for a type without an imager.
bool ImagerSize(uint16_t type, int* width, int* height);

// A head's field at an aim point, in absolute surface coordinates of one surface (0 to 3).
struct HeadField {
  float corners[8] = {};  // (0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1): x, y each
  float low[2] = {0, 0};
  float high[2] = {0, 0};
  float Size(int axis) const { return high[axis] - low[axis]; }
};

// The field of head (index) aimed at (u, v): corners whose line misses the surface are taken at
// infinity (1e20 with the sign of the direction), and the field is the inner rectangle of the
// four corners less the margin fraction on each side.
uint16_t HeadFieldOfView(const engine::EngineState& state, int head, int width, int height, uint16_t surface,
                         const float aim[2], float margin, bool throughBarrel, HeadField* out);

// VKFieldOfView; head 0: both heads.
uint16_t FieldOfView(link::SimLink& link, engine::EngineState& state, uint16_t head, FieldOfViewRequest* request);

constexpr float kCornerAtInfinity = 1e20f;
constexpr int kMaxFittingPasses = 200;

}  // namespace vk::motion
