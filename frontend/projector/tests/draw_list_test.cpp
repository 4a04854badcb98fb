/*
 * Checks how the draw list turns projector items into rectangles and then into drawing steps, with
 * no window or graphics device. Items are added first and get their kind and rectangle at once.
 * MergeRects then groups nearby items and gives each its cluster number, and PlanCluster turns one
 * cluster into steps, so the tests that read steps make the calls in that order. Each test builds
 * its own lists, and the only thing they share is the constant 800 x 600 screen.
 */
#include <gtest/gtest.h>

#include "projector/draw_list.h"

namespace {

const PixelRect kScreen{0, 0, 800, 600};

TEST(ProjectorDrawList, AClayThatLeftTheScreenBecomesAnEdgeMarker) {
  struct Case {
    PixelPoint centre;
    int kind;
  };
  // Five centres lie off the left, top or right side and must become markers. The last one is on
  // screen and must stay an ordinary clay, so the clamp can't fire on everything.
  const Case cases[] = {
      {{-50, 300}, kDrawEdgeLeft},    {{-50, -50}, kDrawEdgeUpLeft}, {{400, -50}, kDrawEdgeUp},
      {{850, -50}, kDrawEdgeUpRight}, {{850, 300}, kDrawEdgeRight},  {{400, 300}, kDrawClayA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CDrawList list(kScreen);
    ASSERT_EQ(list.AddClay(c.centre, 10, 1, 0), 0);
    const DrawItem& item = list.Item(0);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_GE(item.rect.left, 0);
    EXPECT_LE(item.rect.right, 800);
    EXPECT_GE(item.rect.top, 0);
  }
  CDrawList list(kScreen);
  list.AddClay(PixelPoint{-50, 300}, 10, 1, 0);
  const PixelRect& left = list.Item(0).rect;
  EXPECT_EQ(left.left, 0);
  // A marker on a side edge is twice as high as wide, touches the edge with its left side and
  // stays centred on the clay's own height, 300.
  EXPECT_EQ(left.Height(), 2 * left.Width());
  EXPECT_EQ((left.top + left.bottom) / 2, 300);
}

TEST(ProjectorDrawList, ClayKindsFollowTheSlotAndTheRoundClay) {
  CDrawList list(kScreen);
  list.AddClay(PixelPoint{100, 100}, 10, 1, 0);
  list.AddClay(PixelPoint{100, 100}, 10, 1, 1);
  list.AddClay(PixelPoint{100, 100}, 10, 2, 1);
  EXPECT_EQ(list.Item(0).kind, kDrawClayA);
  EXPECT_EQ(list.Item(0).rect.Height(), 12);  // 3/5 of the size each way
  EXPECT_EQ(list.Item(1).kind, kDrawClayB);
  EXPECT_EQ(list.Item(2).kind, kDrawRoundClay);
  // The round clay takes the full size each way, 2 * 10 = 20, where the flat one above gets 2 * 6
  // = 12.
  EXPECT_EQ(list.Item(2).rect.Height(), 20);
  // Without a window nothing is clamped.
  CDrawList loose;
  loose.AddClay(PixelPoint{-50, 300}, 10, 1, 0);
  EXPECT_EQ(loose.Item(0).kind, kDrawClayA);
}

TEST(ProjectorDrawList, ABurstGrowsWithTheSquareOfItsAge) {
  CDrawList list(kScreen);
  list.AddBurst(PixelPoint{300, 300}, 500, 75, 0x0000FF);
  EXPECT_EQ(list.Item(0).rect.Width(), 14);  // half size 7 (7.5 in whole pixels)
  EXPECT_EQ(list.Item(0).value, 75);
  std::vector<PixelRect> clusters;
  list.MergeRects(clusters, CDrawList::kMaxItems);
  std::vector<ProjectorStep> steps;
  list.PlanCluster(0, clusters[0], false, 0, 0, steps);
  ASSERT_EQ(steps.size(), 3u);  // three shards in the item's colour
  for (const ProjectorStep& s : steps) {
    EXPECT_EQ(s.op, ProjectorOp::kFillPolygon);
    // The item's colour has red in its low byte, while a step's argb has it above green and blue
    // with full alpha in front: 0x0000FF comes out as 0xFFFF0000.
    EXPECT_EQ(s.argb, 0xFFFF0000u);
    // Points are a flat run of x, y values, so six numbers make one triangle.
    EXPECT_EQ(s.points.size(), 6u);
  }
}

TEST(ProjectorDrawList, ItemsCloserThanSixtyPixelsShareACluster) {
  struct Case {
    int gap;
    int clusters;
  };
  // The limit itself already separates: 59 pixels between the facing sides still join, 60 give two
  // clusters.
  for (const Case c : {Case{59, 1}, Case{60, 2}, Case{0, 1}}) {
    SCOPED_TRACE(c.gap);
    CDrawList list(kScreen);
    list.AddErase(PixelRect{100, 100, 120, 120});
    list.AddErase(PixelRect{120 + c.gap, 100, 140 + c.gap, 120});
    std::vector<PixelRect> clusters;
    EXPECT_EQ(list.MergeRects(clusters, CDrawList::kMaxItems), c.clusters);
    // Cluster numbers count from 0, so the second item is in cluster 0 when joined and in cluster
    // 1 when apart.
    EXPECT_EQ(list.Item(1).cluster, c.clusters - 1);
  }
  // A chain: the third item reaches the first only through the second.
  CDrawList list(kScreen);
  list.AddErase(PixelRect{0, 0, 10, 10});
  list.AddErase(PixelRect{400, 0, 410, 10});
  list.AddErase(PixelRect{100, 0, 110, 10});
  // Added last, this item lies 40 pixels from both 0..10 and 100..110, which are 90 apart. The
  // grouping must therefore not depend on the order of adding, and the joined rectangle reaches to
  // 110.
  list.AddErase(PixelRect{50, 0, 60, 10});
  std::vector<PixelRect> clusters;
  ASSERT_EQ(list.MergeRects(clusters, CDrawList::kMaxItems), 2);
  EXPECT_EQ(list.Item(2).cluster, list.Item(0).cluster);
  EXPECT_EQ(list.Item(3).cluster, list.Item(0).cluster);
  EXPECT_EQ(clusters[0].right, 110);
}

TEST(ProjectorDrawList, The65thItemIsDropped) {
  CDrawList list(kScreen);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(list.AddAimMark(PixelPoint{i * 10, 50}, true), i);
  // A full list answers -1 instead of an index and keeps its 64 items.
  EXPECT_EQ(list.AddShotSquare(PixelPoint{10, 10}, 1), -1);
  EXPECT_EQ(list.Count(), 64);
}

TEST(ProjectorDrawList, PlannedStepsCarryTheKindsColours) {
  CDrawList list(kScreen);
  list.AddShotSquare(PixelPoint{70, 100}, 1);
  list.AddShotSquare(PixelPoint{100, 100}, 2);
  list.AddAimMark(PixelPoint{130, 100}, true);
  list.AddCircle(PixelPoint{160, 100}, 5);
  list.AddClay(PixelPoint{-30, 100}, 10, 1, 0);
  list.AddClay(PixelPoint{190, 100}, 10, 1, 1);
  std::vector<PixelRect> clusters;
  ASSERT_EQ(list.MergeRects(clusters, CDrawList::kMaxItems), 1);
  std::vector<ProjectorStep> steps;
  list.PlanCluster(0, clusters[0], true, 0xFFABCDEF, 0, steps);
  // The indices below rely on steps following the order of adding and on how many each item
  // yields: one per square, two for the aim mark, one for the circle, two for the edge marker,
  // then the clay.
  ASSERT_GE(steps.size(), 8u);
  EXPECT_EQ(steps[0].op, ProjectorOp::kFrameRect);
  EXPECT_EQ(steps[0].argb, 0xFF00FF50u);
  EXPECT_EQ(steps[0].width, 2.0f);
  // Steps are relative to the cluster's corner. The square around x = 70 begins 10 pixels to its
  // left, at 60 on the screen.
  EXPECT_EQ(steps[0].x, 60.0f - static_cast<float>(clusters[0].left));
  EXPECT_EQ(steps[1].argb, 0xFFFF0050u);
  EXPECT_EQ(steps[2].op, ProjectorOp::kLine);
  EXPECT_EQ(steps[2].argb, 0xFFC040C0u);
  EXPECT_EQ(steps[4].op, ProjectorOp::kFillEllipse);
  EXPECT_EQ(steps[4].argb, 0x80FF0000u);
  // The edge marker pointing left: its first vertex on the left edge at mid-height.
  EXPECT_EQ(steps[5].op, ProjectorOp::kFillPolygon);
  EXPECT_EQ(steps[5].argb, 0xC0404040u);
  EXPECT_EQ(steps[5].points[0], 0.0f - static_cast<float>(clusters[0].left));
  EXPECT_EQ(steps[6].op, ProjectorOp::kFramePolygon);
  EXPECT_EQ(steps[6].argb, 0xA0E0F0FFu);
  // The clay without a picture: the brush's ellipse.
  EXPECT_EQ(steps[7].op, ProjectorOp::kFillEllipse);
  EXPECT_EQ(steps[7].argb, 0xFFABCDEFu);
}

TEST(ProjectorDrawList, MissingClayPicturesFallBackToTrapAs) {
  CDrawList list(kScreen);
  list.SetClayPictures(ProjectorPicture::kClayA, ProjectorPicture::kNone, ProjectorPicture::kNone);
  // Slot 1 and the round clay would each use a picture of their own. Both are set to kNone here,
  // so each must plan trap A's.
  list.AddClay(PixelPoint{100, 100}, 10, 1, 1);
  list.AddClay(PixelPoint{120, 100}, 10, 2, 0);
  std::vector<PixelRect> clusters;
  list.MergeRects(clusters, CDrawList::kMaxItems);
  std::vector<ProjectorStep> steps;
  list.PlanCluster(0, clusters[0], false, 0, 0, steps);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].picture, ProjectorPicture::kClayA);
  EXPECT_EQ(steps[1].picture, ProjectorPicture::kClayA);
}

}  // namespace
