// Walls that hide the shot tests' crossing clay (from x = -15 at y = 30, 20 m/s at 15 degrees)
// from the eye at (0, 0, 1.5): square to the view in the plane y = 20, so that a wall edge at
// SightX(t) is where the clay of time t shows again.
#pragma once

#include "scene_faces.h"

namespace vk::motion::testing {

constexpr double kCos15 = 0.96592582628906831, kSin15 = 0.25881904510252074;

// The crossing clay's x at t.
inline double CrossingX(double t) { return -15 + 20 * kCos15 * t; }
// Where the line from the eye to the clay at t crosses the plane y = 20.
inline double SightX(double t) { return CrossingX(t) * 20.0 / 30.0; }

// A wall 6 m high from x0 to x1.
inline void AddWall(engine::FaceList& scene, double x0, double x1) {
  const float a = static_cast<float>(x0), b = static_cast<float>(x1);
  scene.AddObject(1, {{{a, 20, 0}, {b, 20, 0}, {b, 20, 6}, {a, 20, 6}}});
}

}  // namespace vk::motion::testing
