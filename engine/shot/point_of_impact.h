// The point of impact of a gun and cartridge: the elevation above the gun line (and, for a
// barrel beside the sight line, the lateral angle) at which the charge, flown at a pattern board
// in a vertical plane, puts the pattern's centre at a given height above the aim mark, or leaves
// a given share of the pattern above it.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// VKPointOfImpact: the record's cartridge and barrel, the request (PoiRequest, or the legacy
// three reals: board distance, aim mark height, centre height). Writes the record's
// point-of-impact elevation (and lateral angle in the extended record) and the request's
// computed height or percentage.
uint16_t PointOfImpact(EngineState& state, ShotRecord* record, void* request);

}  // namespace vk::engine
