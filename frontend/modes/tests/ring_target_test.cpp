// The ring-target face: its radius from the control's size, the face's steps in order, and hits as
// pixel offsets from the centre that a resize keeps.
#include "modes/ring_target.h"

#include <gtest/gtest.h>

namespace {

struct Box {
  DrawOp op;
  float x, y, w, h;
  std::uint32_t argb;
};

void ExpectStep(const DrawStep& s, const Box& b) {
  EXPECT_EQ(s.op, b.op);
  EXPECT_FLOAT_EQ(s.x, b.x);
  EXPECT_FLOAT_EQ(s.y, b.y);
  EXPECT_FLOAT_EQ(s.w, b.w);
  EXPECT_FLOAT_EQ(s.h, b.h);
  EXPECT_EQ(s.argb, b.argb);
}

TEST(RingTargetFace, RadiusFromTheClientsSmallerSide) {
  struct Case {
    int width, height, radius;
  } cases[] = {
      {212, 300, 100},                  // the smaller side, halved, less the margin
      {300, 212, 100}, {101, 101, 44},  // integer halves
      {12, 40, 0},                      // just the margin
      {5, 5, 0},                        // too small for a face: none, never a negative radius
  };
  RingTargetFace face;
  EXPECT_EQ(face.Radius(), 100);  // before the first size
  for (const Case& c : cases) {
    face.Resize(c.width, c.height);
    EXPECT_EQ(face.Radius(), c.radius) << c.width << " x " << c.height;
  }
}

TEST(RingTargetFace, GroundFaceCentreDiscAndNineRings) {
  RingTargetFace face;
  face.Resize(215, 300);  // radius 101: the tenths are whole-pixel divisions of it
  std::vector<DrawStep> steps;
  face.AddPaintSteps(steps, 215, 300);
  ASSERT_EQ(steps.size(), 12u);
  ExpectStep(steps[0], {DrawOp::kFillRect, 0, 0, 215, 300, RingTargetFace::kBackground});
  ExpectStep(steps[1], {DrawOp::kFillEllipse, 107 - 101, 150 - 101, 202, 202, RingTargetFace::kFace});
  ExpectStep(steps[2], {DrawOp::kFillEllipse, 107 - 10, 150 - 10, 20, 20, RingTargetFace::kRing});
  for (int i = 2; i <= 10; ++i) {
    const float r = static_cast<float>(i * 101 / 10);
    SCOPED_TRACE(i);
    ExpectStep(steps[static_cast<size_t>(i + 1)],
               {DrawOp::kFrameEllipse, 107 - r, 150 - r, 2 * r, 2 * r, RingTargetFace::kRing});
  }
}

TEST(RingTargetFace, HitsAreOffsetsFromTheCentreKeptThroughAResize) {
  RingTargetFace face;
  face.Resize(212, 300);
  face.AddHit(0, 0);      // in the blue centre
  face.AddHit(150, -20);  // beyond the radius: on the black ground, right of the face
  std::vector<DrawStep> steps;
  face.AddPaintSteps(steps, 212, 300);
  ASSERT_EQ(steps.size(), 12u + 4u);
  ExpectStep(steps[12], {DrawOp::kFillEllipse, 101, 145, 10, 10, RingTargetFace::kHit});
  ExpectStep(steps[13], {DrawOp::kFrameEllipse, 101, 145, 10, 10, RingTargetFace::kHitOutline});
  ExpectStep(steps[14], {DrawOp::kFillEllipse, 106 + 150 - 5, 150 - 20 - 5, 10, 10, RingTargetFace::kHit});
  EXPECT_GT(106 + 150 - 5, 106 + face.Radius());

  face.Resize(400, 400);
  EXPECT_EQ(face.Hits(), (std::vector<RingTargetHit>{{0, 0}, {150, -20}}));
  steps.clear();
  face.AddPaintSteps(steps, 400, 400);
  ExpectStep(steps[12], {DrawOp::kFillEllipse, 195, 195, 10, 10, RingTargetFace::kHit});

  face.ClearHits();
  steps.clear();
  face.AddPaintSteps(steps, 400, 400);
  EXPECT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps[0].op, DrawOp::kFillRect);  // the ground covers where the hits were
}

TEST(RingTargetFace, AWindowTooSmallForAFaceDrawsTheGroundAndTheHits) {
  RingTargetFace face;
  face.Resize(8, 8);
  face.AddHit(1, 1);
  std::vector<DrawStep> steps;
  face.AddPaintSteps(steps, 8, 8);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].op, DrawOp::kFillRect);
  EXPECT_EQ(steps[1].argb, RingTargetFace::kHit);
}

}  // namespace
