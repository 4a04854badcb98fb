// The engine tests' standard clay, shared by the flight tests and the shipped layouts' checks.
#pragma once

#include "vkgraph.h"

namespace vk::engine::testing {

// A standard 110 mm clay: 105 g, drag and lift curves, breaks with 1 J face on, 2 J edge on.
inline ClayParameters StandardClay() {
  ClayParameters c{};
  c.mass = 0.105f;
  c.faceArea = 0.0086f;
  c.edgeArea = 0.0028f;
  c.faceOnBreakEnergy = 1.0f;
  c.edgeOnBreakEnergy = 2.0f;
  c.dragTop = 1.2f;
  c.dragBottom = 1.0f;
  c.dragMinimum = 0.1f;
  c.minimumDragAngle = 10;
  c.topCurveShape = 3;
  c.bottomCurveShape = 4;
  c.liftPeak = 0.6f;
  c.liftTrough = 0.3f;
  c.liftPeakAngle = 10;
  c.liftZeroAngle = 0;
  c.liftTroughAngle = -20;
  c.rollingResistance = 0.1f;
  c.rollingHeight = 0.05f;
  return c;
}

}  // namespace vk::engine::testing
