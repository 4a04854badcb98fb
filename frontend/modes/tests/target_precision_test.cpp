/*
 * Checks how a chosen target becomes a movable spot. SelectTarget looks up the target's trap in a
 * loaded layout and has the engine project its position; MoveSpot then shifts the projected point
 * and sends it back as a static target. A recording engine stands between the two steps, so
 * MoveSpot depends on the answer that the earlier SelectTarget received.
 */
#include "modes/target_precision.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

// The engine's side: the projection fills in a point and a surface, the static targets are kept.
struct RecordingPrecisionEngine : PrecisionEngine {
  std::vector<ProjectRecord> projected;
  std::vector<int> traps;
  std::vector<SimTargetRecord> spots;
  std::uint16_t projectAnswer = 0;
  std::uint16_t Project(ProjectRecord& record, int headOneTrap) override {
    // The copy is taken before the answer is written, so the tests see the record as the
    // controller sent it.
    projected.push_back(record);
    traps.push_back(headOneTrap);
    record.u = 0.75f;
    record.v = -0.5f;
    record.surface = 4;
    return projectAnswer;
  }
  int SimTarget(const SimTargetRecord& record) override {
    spots.push_back(record);
    return 0;
  }
  int HeadOneTrap() override { return 7; }
};

// Members are built in the order declared, and each later one takes earlier ones as arguments, so
// this order must stay.
struct PrecisionFixture {
  vk::testing::FakePlatform platform;
  CAppData app{platform};
  CWorldDefinition layout{app};
  RecordingPrecisionEngine engine;
  CTargetPrecisionController controller{layout, engine};
  PrecisionFixture() {
    // The layout has one trap, number 1. Target 1 names it, while target 2 names trap 9, which is
    // not defined.
    EXPECT_EQ(layout.Load(L"#VERSION 4\r\n#STAND One, 1.5, -2, 0.25, 0\r\nTRAP 1, \"Wood\", 1, 2, 3, 0, -30, 22\r\n"
                          L"#TARGET T, 1, 1\r\n#TARGET Lost, 1, 9\r\n",
                          CWorldDefinition::kLoadText),
              0);
  }
};

TEST(TargetPrecision, TheTargetsTrapIsProjectedAndTheSpotMovedFromThere) {
  PrecisionFixture f;
  ASSERT_EQ(f.controller.SelectTarget(1), 0);
  ASSERT_EQ(f.engine.projected.size(), 1u);
  const LayoutTrap* trap = f.layout.GetTrap(1);
  ASSERT_NE(trap, nullptr);
  EXPECT_FLOAT_EQ(f.engine.projected[0].point[0], static_cast<float>(trap->x));
  EXPECT_FLOAT_EQ(f.engine.projected[0].point[1], static_cast<float>(trap->y));
  EXPECT_FLOAT_EQ(f.engine.projected[0].point[2], static_cast<float>(trap->z));
  EXPECT_EQ(f.engine.projected[0].u, 0.0f);  // cleared before the engine fills it
  EXPECT_EQ(f.engine.traps[0], 7);
  // The move is relative to the projected point: 0.75 - 0.005 = 0.745 and -0.5 + 0.01 = -0.49. The
  // surface 4 from the projection comes back as the reference.
  ASSERT_EQ(f.controller.MoveSpot(-0.005, 0.01), 0);
  ASSERT_EQ(f.engine.spots.size(), 1u);
  const SimTargetRecord& spot = f.engine.spots[0];
  EXPECT_FLOAT_EQ(spot.x, 0.745f);
  EXPECT_FLOAT_EQ(spot.y, -0.49f);
  EXPECT_EQ(spot.reference, 4);
  EXPECT_EQ(spot.laserMode, 1);
  EXPECT_EQ(spot.head, 1);
  EXPECT_EQ(spot.flags, 2);
  // The engine's error is passed on.
  f.engine.projectAnswer = 9;
  EXPECT_EQ(f.controller.SelectTarget(1), 9);
}

TEST(TargetPrecision, ATargetOrTrapTheLayoutLacksIsTheUndefinedTrapError) {
  PrecisionFixture f;
  // 3 lies past the last target and -1 below the first, so neither may be used as an index.
  for (int target : {3, -1, 2}) {  // 2 names trap 9, which the layout lacks
    EXPECT_EQ(f.controller.SelectTarget(target), vk::kUndefinedTrap) << target;
  }
  // The lookup must fail before the engine is asked for anything.
  EXPECT_TRUE(f.engine.projected.empty());
}

}  // namespace
