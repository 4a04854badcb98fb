// Line of sight: whether solid scene faces hide a point from the shooter of a trap.
#pragma once

#include <cstdint>
#include <vector>

#include "engine_state.h"
#include "scene_faces.h"

namespace vk::engine {

// The sight basis from eye S towards point P: e points back from P to S, right is level.
SightBasis SightBasisTowards(Vec3 S, Vec3 P);

// 1 when the straight line from the trap's shooter to the point passes through a solid face of
// the scene, else 0. Safe on any thread: the basis and the vertex scratch are the caller's own.
uint16_t IsClayObscured(EngineState& state, const TrapState& row, Vec3 point);

// Whether a face of one object blocks the sight line from the basis's eye (plane terms) to the
// depth -far. buffer receives the object's own vertices in view coordinates (the object's first
// vertex at 0); it grows to the object's vertex count (false with kInsufficientMemory in *error
// when it cannot).
bool TestLineOfSight(const SceneFaces& scene, const SightObject& object, const SightBasis& basis, float far,
                     std::vector<Vec3>& buffer, uint16_t* error);

}  // namespace vk::engine
