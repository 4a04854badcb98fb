/*
 * Builds the draw steps of a ring face and its hits, listed in painting order so that hits lie
 * over rings and rings over the ground. Resize sets the radius that AddPaintSteps uses, so it has
 * to follow each size change; the size given to AddPaintSteps sets only the ground and the centre.
 * Hits are stored as offsets and added to that centre while painting.
 */
#include "modes/ring_target.h"

#include <algorithm>

namespace {

DrawStep Circle(DrawOp op, float cx, float cy, float radius, std::uint32_t argb) {
  DrawStep s;
  s.op = op;
  s.x = cx - radius;
  s.y = cy - radius;
  s.w = 2 * radius;
  s.h = 2 * radius;
  s.argb = argb;
  return s;
}

}  // namespace

void RingTargetFace::Resize(int width, int height) { m_radius = std::max(0, std::min(width, height) / 2 - 6); }

void RingTargetFace::AddPaintSteps(std::vector<DrawStep>& steps, int width, int height) const {
  DrawStep ground;
  ground.op = DrawOp::kFillRect;
  ground.w = static_cast<float>(std::max(0, width));
  ground.h = static_cast<float>(std::max(0, height));
  ground.argb = kBackground;
  steps.push_back(ground);
  // Whole pixels: the centre and the rings' radii are integer divisions, as the face is drawn.
  const int centreX = width / 2, centreY = height / 2;
  const float cx = static_cast<float>(centreX);
  const float cy = static_cast<float>(centreY);
  if (m_radius > 0) {
    steps.push_back(Circle(DrawOp::kFillEllipse, cx, cy, static_cast<float>(m_radius), kFace));
    const int disc = m_radius / 10;
    steps.push_back(Circle(DrawOp::kFillEllipse, cx, cy, static_cast<float>(disc), kRing));
    for (int i = 2; i <= 10; ++i) {
      // Multiplying before dividing loses less to rounding: with radius 94, ring 3 is 282 / 10 =
      // 28, where 94 / 10 * 3 would give 27.
      const int ring = i * m_radius / 10;
      steps.push_back(Circle(DrawOp::kFrameEllipse, cx, cy, static_cast<float>(ring), kRing));
    }
  }
  const float half = kHitDiameter / 2;
  for (const RingTargetHit& hit : m_hits) {
    const float x = cx + static_cast<float>(hit.x);
    const float y = cy + static_cast<float>(hit.y);
    steps.push_back(Circle(DrawOp::kFillEllipse, x, y, half, kHit));
    steps.push_back(Circle(DrawOp::kFrameEllipse, x, y, half, kHitOutline));
  }
}
