#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "environment_fixture.h"
#include "laser_adjust.h"
#include "room.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

// Half-effect distances 10.5, 30.5 and 50.5 steps and a 30 degree overlap angle.
RoomGeometry Geometry() {
  RoomGeometry g;
  const float H[3] = {10.5f, 30.5f, 50.5f};
  for (int c = 0; c < 3; ++c) {
    g.halfEffect[c] = H[c];
    g.halfEffectSquared[c] = H[c] * H[c];
  }
  g.overlapAngle = 30 * 3.14159265358979f / 180;
  g.overlapAngleSquared = g.overlapAngle * g.overlapAngle;
  return g;
}

LaserAdjustPoint Point(int16_t x, int16_t y, int16_t cx, int16_t cy, uint16_t strength) {
  return LaserAdjustPoint{{x, y}, {cx, cy}, strength};
}

std::pair<float, float> At(const LaserAdjustTable& t, int16_t x, int16_t y) {
  float c[2];
  int16_t p[2] = {x, y};
  InterpolateLaserAdjust(t, Geometry(), p, c);
  return {c[0], c[1]};
}

TEST(LaserAdjustLookup, InverseSquareWeightsWithHalfEffectAndShading) {
  const double W = 30 * 3.14159265358979 / 180;
  // One point, queried 30 steps away: distance 30.5, its class's half-effect distance, so half
  // of its correction applies; -10.5 rounds away from zero.
  LaserAdjustTable one{Point(9230, 7000, 40, -21, 1)};
  EXPECT_EQ(At(one, 9200, 7000), std::make_pair(20.0f, -11.0f));
  // At the key, or nowhere near, the whole correction.
  EXPECT_EQ(At(one, 9230, 7000), std::make_pair(40.0f, -21.0f));
  // Influence H / ((d / H + 1) d / 2 + H) at 3 x the half-effect distance (d = 91.5): 1/7.
  EXPECT_EQ(At(one, 9139, 7000), std::make_pair(std::round(40.0f / 7), std::round(-21.0f / 7)));
  EXPECT_EQ(At({}, 9200, 7000), std::make_pair(0.0f, 0.0f));

  // Two points on opposite sides, equally far: the average, scaled by the influence (1/2).
  LaserAdjustTable opposite{Point(9170, 7000, 10, 0, 1), Point(9230, 7000, 30, 8, 1)};
  EXPECT_EQ(At(opposite, 9200, 7000), std::make_pair(10.0f, 2.0f));

  // Two points in nearly the same direction: the farther one's weight shrinks by (b / W)^2.
  LaserAdjustTable shaded{Point(9210, 7000, 100, 0, 2), Point(9220, 7001, 0, 100, 2)};
  double b = std::atan2(1.0, 20.0);
  double dA = 10.5, dB = std::sqrt(401.0) + 0.5;
  double wA = 50.5 * 50.5 / (dA * dA), wB = 50.5 * 50.5 / (dB * dB) * (b * b) / (W * W);
  double f = 50.5 / ((dA / 50.5 + 1) * dA / 2 + 50.5);
  std::pair<float, float> expected{static_cast<float>(std::round(100 * wA * f / (wA + wB))),
                                   static_cast<float>(std::round(100 * wB * f / (wA + wB)))};
  EXPECT_EQ(At(shaded, 9200, 7000), expected);
  // The order of the table does not matter for the shading.
  LaserAdjustTable reversed{shaded[1], shaded[0]};
  EXPECT_EQ(At(reversed, 9200, 7000), expected);
  // Outside the overlap angle there is no shading: two points at right angles.
  LaserAdjustTable square{Point(9210, 7000, 100, 0, 2), Point(9200, 7010, 0, 100, 2)};
  double fs = 50.5 / ((10.5 / 50.5 + 1) * 10.5 / 2 + 50.5);
  EXPECT_EQ(At(square, 9200, 7000),
            std::make_pair(static_cast<float>(std::round(50 * fs)), static_cast<float>(std::round(50 * fs))));
}

// A table of 120 points: four 20 steps from the query along the axes, and behind each of them,
// in exactly the same direction, 29 more out to 600 steps with huge corrections. The near four
// shade the rest to nothing (bearings equal: factor 0), whichever comes first in the table, so
// the lookup is the near four's average scaled by their influence.
TEST(LaserAdjustLookup, ManyPointsShadedBehindNearOnes) {
  const int16_t x0 = 9200, y0 = 7000;
  const int16_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  const int16_t near[4][2] = {{100, 0}, {0, 60}, {-20, 0}, {0, -20}};
  LaserAdjustTable table;
  for (int16_t ring = 30; ring >= 2; --ring)
    for (int a = 0; a < 4; ++a)
      table.push_back(Point(static_cast<int16_t>(x0 + dx[a] * 20 * ring), static_cast<int16_t>(y0 + dy[a] * 20 * ring),
                            1000, -1000, 1));
  for (int a = 0; a < 4; ++a)
    table.push_back(
        Point(static_cast<int16_t>(x0 + dx[a] * 20), static_cast<int16_t>(y0 + dy[a] * 20), near[a][0], near[a][1], 1));
  ASSERT_EQ(table.size(), 120u);
  // Average (20, 10); distance 20.5 against the half-effect distance 30.5.
  double f = 30.5 / ((20.5 / 30.5 + 1) * 20.5 / 2 + 30.5);
  std::pair<float, float> expected{static_cast<float>(std::round(20 * f)), static_cast<float>(std::round(10 * f))};
  ASSERT_EQ(expected, std::make_pair(13.0f, 6.0f));
  EXPECT_EQ(At(table, x0, y0), expected);
  LaserAdjustTable nearFirst(table.rbegin(), table.rend());
  EXPECT_EQ(At(nearFirst, x0, y0), expected);
}

struct LaserAdjustFixture : EnvironmentFixture {
  void SetUp() override {
    EnvironmentFixture::SetUp();
    state.link.headPresent[0] = state.link.headPresent[1] = true;
  }
  static LaserAdjustEntry Steps(float x, float y, float cx, float cy, uint16_t strength, uint16_t flags = 0) {
    LaserAdjustEntry e{};
    e.size = 36;
    e.position[0] = x;
    e.position[1] = y;
    e.flags = kAdjustPositionInSteps | kAdjustCorrectionInSteps | flags;
    e.correction[0] = cx;
    e.correction[1] = cy;
    e.strength = strength;
    return e;
  }
  LaserAdjustEntry Get(uint16_t head, float x, float y) {
    LaserAdjustEntry q = Steps(x, y, 0, 0, 0);
    EXPECT_EQ(GetLaserAdjust(state, head, &q), 0);
    return q;
  }
  size_t Count(int index) {
    auto t = state.laserAdjust.Snapshot(index);
    return t ? t->size() : 0;
  }
};

TEST_F(LaserAdjustFixture, SetAndGetInServoSteps) {
  LaserAdjustEntry entries[] = {Steps(30, 0, 12.9f, -4.2f, 1), Steps(-40, 10, 5, 5, 3), Steps(0, 50, -7, 3, 0)};
  uint32_t failures = 99;
  ASSERT_EQ(SetLaserAdjust(state, 1, entries, 3, 1, &failures), 0);
  EXPECT_EQ(failures, 1u);
  EXPECT_EQ(entries[0].status, 0);
  EXPECT_EQ(entries[0].result[0], 12);  // truncated
  EXPECT_EQ(entries[0].result[1], -4);
  EXPECT_EQ(entries[1].status, kAdjustBadClass);
  EXPECT_EQ(entries[2].result[0], -7);
  EXPECT_EQ(Count(0), 2u);
  EXPECT_EQ(Count(1), 0u);
  LaserAdjustEntry q = Get(1, 30, 0);
  EXPECT_EQ(q.result[0], 12);
  EXPECT_EQ(q.result[1], -4);
  EXPECT_EQ(q.strength, 1);
  q = Get(1, 100, 100);
  EXPECT_EQ(q.strength, kAdjustRemove);              // no point there: interpolated
  EXPECT_EQ(Get(2, 30, 0).strength, kAdjustRemove);  // the other head's table is empty

  // Adding to what is already there.
  LaserAdjustEntry more[] = {Steps(30, 0, 3, 3, 2, kAdjustAddToExisting)};
  ASSERT_EQ(SetLaserAdjust(state, 1, more, 1, 0, nullptr), 0);
  EXPECT_EQ(more[0].result[0], 15);
  EXPECT_EQ(more[0].result[1], -1);
  EXPECT_EQ(Get(1, 30, 0).strength, 2);
  EXPECT_EQ(Count(0), 2u);

  // A removal reports the key, then the correction that remains there.
  LaserAdjustEntry gone[] = {Steps(30, 0, 0, 0, kAdjustRemove)};
  ASSERT_EQ(SetLaserAdjust(state, 1, gone, 1, 0, nullptr), 0);
  EXPECT_EQ(Count(0), 1u);
  float remains[2];
  int16_t key[2] = {9230, 7000};
  LookUpLaserAdjust(state, 0, key, remains);
  EXPECT_EQ(gone[0].result[0], remains[0]);
  EXPECT_EQ(gone[0].result[1], remains[1]);
  // With flag 0x0004 a removal removes nothing.
  LaserAdjustEntry kept[] = {Steps(0, 50, 0, 0, kAdjustRemove, kAdjustAddToExisting)};
  ASSERT_EQ(SetLaserAdjust(state, 1, kept, 1, 0, nullptr), 0);
  EXPECT_EQ(Count(0), 1u);
  EXPECT_EQ(kept[0].result[0], -7);

  // Count 0: without replace nothing changes; with it the table empties.
  ASSERT_EQ(SetLaserAdjust(state, 1, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(Count(0), 1u);
  ASSERT_EQ(SetLaserAdjust(state, 1, nullptr, 0, 1, nullptr), 0);
  EXPECT_EQ(Count(0), 0u);
}

TEST_F(LaserAdjustFixture, ReversedAxesAndSwappedHeads) {
  state.env.simulator.heads[1].servoType[0] = 1;  // head 2's pan runs backwards
  LaserAdjustEntry e[] = {Steps(25, 5, 1, 1, 0)};
  ASSERT_EQ(SetLaserAdjust(state, 2, e, 1, 1, nullptr), 0);
  auto table = state.laserAdjust.Snapshot(1);
  ASSERT_TRUE(table && table->size() == 1);
  EXPECT_EQ((*table)[0].key[0], 9200 - 25);
  EXPECT_EQ((*table)[0].key[1], 7000 + 5);
  state.env.room.headsSwapped = 1;
  EXPECT_EQ(Get(1, 25, 5).strength, 0) << "head 1 is now the second head";
  EXPECT_EQ(Get(2, 25, 5).strength, kAdjustRemove);
  // A unit with one head uses it whatever number is given.
  state.link.headPresent[0] = false;
  EXPECT_EQ(Get(7, 25, 5).strength, 0);
}

TEST_F(LaserAdjustFixture, Refusals) {
  LaserAdjustEntry e[] = {Steps(25, 5, 1, 1, 0)};
  uint32_t failures = 5;
  EXPECT_EQ(SetLaserAdjust(state, 3, e, 1, 1, &failures), vk::kInvalidHeadNumber);
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(SetLaserAdjust(state, 0, e, 1, 1, nullptr), vk::kInvalidHeadNumber);
  e[0].size = 32;
  EXPECT_EQ(SetLaserAdjust(state, 1, e, 1, 1, nullptr), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(SetLaserAdjust(state, 1, nullptr, 2, 1, nullptr), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(GetLaserAdjust(state, 1, &e[0]), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(GetLaserAdjust(state, 1, nullptr), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(Count(0), 0u);
  e[0].size = 36;
  state.env.word &= static_cast<uint16_t>(~kEnvRoom);
  EXPECT_EQ(SetLaserAdjust(state, 1, e, 1, 1, nullptr), vk::kEnvironmentNotDefined);
  state.env.word |= kEnvRoom;
  state.link.headPresent[0] = state.link.headPresent[1] = false;
  EXPECT_EQ(SetLaserAdjust(state, 1, e, 1, 1, nullptr), vk::kSimulatorHasNoHeads);
  EXPECT_EQ(GetLaserAdjust(state, 3, &e[0]), vk::kInvalidHeadNumber);  // no check of heads there
  EXPECT_EQ(GetLaserAdjust(state, 1, &e[0]), 0);
  state.link.headPresent[0] = state.link.headPresent[1] = true;
  // Reals that are not numbers, or beyond any servo position, fail their entry only.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LaserAdjustEntry odd[] = {Steps(nan, 0, 1, 1, 0), Steps(0, 1e9f, 1, 1, 0), Steps(5, 5, nan, 1, 0),
                            Steps(5, 5, 1e20f, 1, 0), Steps(6, 6, 2, 2, 0)};
  uint32_t failed = 0;
  ASSERT_EQ(SetLaserAdjust(state, 1, odd, 5, 1, &failed), 0);
  EXPECT_EQ(failed, 4u);
  EXPECT_EQ(Count(0), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(odd[i].status, vk::kOutOfSimulatorOrRoomRange) << i;
  LaserAdjustEntry room{};
  room.size = 36;
  room.position[0] = nan;
  EXPECT_NE(GetLaserAdjust(state, 1, &room), 0);
}

// A correction given in room units at a room position: afterwards the laser aimed at that
// position goes where the corrected position used to be.
TEST_F(LaserAdjustFixture, RoomCorrectionsMoveTheLaser) {
  LaserAdjustEntry e{};
  e.size = 36;
  e.position[0] = 0.4f;
  e.position[1] = 0.2f;
  e.surface = 0;  // front wall, from the eye
  e.correction[0] = 0.05f;
  e.correction[1] = -0.03f;
  e.strength = 1;
  LaserAim before, target;
  ASSERT_EQ(ComputeLaserPosition(state, 0.4f, 0.2f, 0, 0, kOptNoServoOffsets, &before, true), 0);
  ASSERT_EQ(ComputeLaserPosition(state, 0.45f, 0.17f, 0, 0, kOptNoServoOffsets, &target, true), 0);
  ASSERT_EQ(SetLaserAdjust(state, 1, &e, 1, 1, nullptr), 0);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.result[0], target.servo[0] - before.servo[0]);
  EXPECT_EQ(e.result[1], target.servo[1] - before.servo[1]);
  EXPECT_NE(e.result[0], 0);
  LaserAim after;
  ASSERT_EQ(ComputeLaserPosition(state, 0.4f, 0.2f, 0, 0, kOptNoServoOffsets, &after, true), 0);
  EXPECT_EQ(after.servo[0], target.servo[0]);
  EXPECT_EQ(after.servo[1], target.servo[1]);
  LaserAdjustEntry q = e;
  q.strength = 0;
  ASSERT_EQ(GetLaserAdjust(state, 1, &q), 0);
  EXPECT_EQ(q.strength, 1);
  EXPECT_EQ(q.result[0], e.result[0]);
  // A position the laser cannot reach fails with the positioning's error.
  LaserAdjustEntry far = e;
  far.position[1] = 40;
  uint32_t failed = 0;
  ASSERT_EQ(SetLaserAdjust(state, 1, &far, 1, 0, &failed), 0);
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(far.status, vk::kOutOfSimulatorOrRoomRange);
  ASSERT_EQ(ClearLaserAdjust(state), 0);
  EXPECT_EQ(Count(0), 0u);
}

}  // namespace
