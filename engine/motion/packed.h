// The exported records of odd sizes are packed to 2 bytes, so their reals may lie at any even
// address: vectors go in and out of them a byte copy at a time, never through a float pointer.
#pragma once

#include <cstring>

#include "vec3.h"

namespace vk::motion {

inline void StoreVec(void* to, engine::Vec3 v) {
  const float a[3] = {v.x, v.y, v.z};
  std::memcpy(to, a, sizeof a);
}

inline engine::Vec3 LoadVec(const void* from) {
  float a[3];
  std::memcpy(a, from, sizeof a);
  return {a[0], a[1], a[2]};
}

}  // namespace vk::motion
