// The heads' field of view on the motion fixture's room (4 m wide, 3 m high, the unit 3 m from
// the front wall) with a type-2 imager on each head.
#include "field_of_view.h"

#include <algorithm>
#include <cmath>

#include "heads.h"
#include "motion_fixture.h"
#include "room.h"
#include "environment.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;

struct FieldOfViewTest : MotionFixture {
  static FieldOfViewRequest Request(float u, float v, uint16_t surface = kSurfaceFront | kOriginAbsolute,
                                    uint16_t flags = 0, float margin = 0) {
    FieldOfViewRequest r{};
    r.size = sizeof r;
    r.aim[0] = u;
    r.aim[1] = v;
    r.surface = surface;
    r.flags = flags;
    r.margin = margin;
    return r;
  }
  uint16_t Ask(uint16_t head, FieldOfViewRequest* r) { return FieldOfView(link, engine, head, r); }
  // The inner rectangle of four corners: between the second and third smallest of each axis.
  static void Inner(const float corners[8], float rect[4]) {
    for (int axis = 0; axis < 2; ++axis) {
      float v[4] = {corners[axis], corners[2 + axis], corners[4 + axis], corners[6 + axis]};
      std::sort(v, v + 4);
      rect[axis] = v[1];
      rect[axis + 2] = v[2];
    }
  }
};

TEST_F(FieldOfViewTest, OneHeadSeesTheInnerRectangleOfItsCorners) {
  FieldOfViewRequest r = Request(0.3f, 1.5f);
  ASSERT_EQ(Ask(1, &r), 0);
  // The corners where the imager's rays through them meet the wall at the head's aim.
  LaserAim aim;
  ASSERT_EQ(ComputeLaserPosition(engine, 0.3f, 1.5f, kSurfaceFront | kOriginAbsolute, 0, 0, &aim, false), 0);
  const int16_t xs[4] = {0, 711, 0, 711}, ys[4] = {0, 0, 583, 583};
  for (int k = 0; k < 4; ++k) {
    Vec3 p;
    ASSERT_EQ(ComputeAimGeometry(engine, 0, aim.pan, aim.tilt, xs[k], ys[k], kSurfaceFront, &p), 0);
    EXPECT_NEAR(r.corners[2 * k], p.x, 1e-4) << k;
    EXPECT_NEAR(r.corners[2 * k + 1], p.y, 1e-4) << k;
  }
  float inner[4];
  Inner(r.corners, inner);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r.field[i], inner[i]) << i;
  EXPECT_FLOAT_EQ(r.width, r.field[2] - r.field[0]);
  EXPECT_FLOAT_EQ(r.height, r.field[3] - r.field[1]);
  // Around the aim point, about as wide against high as the imager.
  EXPECT_LT(r.field[0], 0.3f);
  EXPECT_GT(r.field[2], 0.3f);
  EXPECT_LT(r.field[1], 1.5f);
  EXPECT_GT(r.field[3], 1.5f);
  EXPECT_NEAR(r.width / r.height, 712.0 / 584.0, 0.25);
  EXPECT_FLOAT_EQ(r.aim[0], 0.3f) << "no fitting asked for";

  // The margin comes off each side.
  FieldOfViewRequest m = Request(0.3f, 1.5f, kSurfaceFront | kOriginAbsolute, 0, 0.1f);
  ASSERT_EQ(Ask(1, &m), 0);
  EXPECT_NEAR(m.width, r.width * 0.8f, 1e-4);
  EXPECT_NEAR(m.field[0], r.field[0] + r.width * 0.1f, 1e-4);
  // The same point given from the eye (1.6 m high): the same field, in the eye's coordinates.
  FieldOfViewRequest e = Request(0.3f, 1.5f - 1.6f, kSurfaceFront);
  ASSERT_EQ(Ask(1, &e), 0);
  EXPECT_NEAR(e.field[1], r.field[1] - 1.6f, 1e-4);
  EXPECT_NEAR(e.field[2], r.field[2], 1e-4);
  EXPECT_NEAR(e.aim[1], 1.5f - 1.6f, 1e-6);
}

TEST_F(FieldOfViewTest, CornersThatMissTheSurfaceLieAtInfinity) {
  // The unit near the ceiling, aimed at the ceiling by the front wall: the imager's lower
  // corners look below the ceiling's plane.
  RoomRecord room = PlainRoom();
  room.simulator[1] = 2.5f;
  ASSERT_EQ(SetRoom(engine, &room), 0);
  FieldOfViewRequest r = Request(0, 0.1f, kSurfaceCeiling | kOriginAbsolute);
  ASSERT_EQ(Ask(1, &r), 0);
  int infinite = 0;
  for (int k = 0; k < 4; ++k) {
    if (std::fabs(r.corners[2 * k + 1]) < kCornerAtInfinity) continue;
    ++infinite;
    EXPECT_EQ(r.corners[2 * k + 1], -kCornerAtInfinity) << "ahead, towards the front wall";
    EXPECT_EQ(std::fabs(r.corners[2 * k]), kCornerAtInfinity);
  }
  EXPECT_EQ(infinite, 2);
  EXPECT_EQ(r.field[1], -kCornerAtInfinity);
  EXPECT_LT(std::fabs(r.field[0]), 100.0f);
  EXPECT_LT(std::fabs(r.field[2]), 100.0f);
  EXPECT_LT(std::fabs(r.field[3]), 100.0f);
}

TEST_F(FieldOfViewTest, TwoHeadsWiderThanTheAreaOverlapAndOverhangByThirds) {
  FieldOfViewRequest r = Request(0, 1.5f, kSurfaceFront | kOriginAbsolute, kFieldGivenLimits);
  const float limits[4] = {-0.3f, 0.5f, 0.3f, 2.5f};
  std::copy(limits, limits + 4, r.limits);
  ASSERT_EQ(Ask(0, &r), 0);
  float first[4], second[4];
  Inner(r.corners, first);
  Inner(r.secondCorners, second);
  const float excess = (first[2] - first[0]) + (second[2] - second[0]) - 0.6f;
  ASSERT_GT(excess, 0);
  EXPECT_NEAR(first[0], -0.3f - excess / 3, 2e-3);
  EXPECT_NEAR(second[2], 0.3f + excess / 3, 2e-3);
  EXPECT_NEAR(first[2] - second[0], excess / 3, 3e-3) << "the overlap in the middle";
  EXPECT_FLOAT_EQ(r.field[0], first[0]);
  EXPECT_FLOAT_EQ(r.field[2], second[2]);
  EXPECT_FLOAT_EQ(r.field[1], std::max(first[1], second[1]));
  EXPECT_FLOAT_EQ(r.field[3], std::min(first[3], second[3]));
  // Up and down each is centred on the aim point.
  EXPECT_NEAR((first[1] + first[3]) / 2, 1.5f, 2e-3);
  EXPECT_NEAR((second[1] + second[3]) / 2, 1.5f, 2e-3);
  EXPECT_LT(r.aim[0], r.secondAim[0]) << "the first head on the left";
}

TEST_F(FieldOfViewTest, KeptInsideTheLimitsNoFieldPassesThem) {
  struct Case {
    const char* name;
    uint16_t head;
    float u, v;
    uint16_t flags;
  } cases[] = {
      {"one head by the right edge", 1, 1.8f, 1.5f, kFieldKeepInside},
      {"one head by the floor, centred", 2, -1.5f, 0.3f, kFieldKeepInside | kFieldCentred},
      {"two heads by the right edge", 0, 1.5f, 1.5f, kFieldKeepInside},
  };
  for (const Case& c : cases) {
    FieldOfViewRequest r = Request(c.u, c.v, kSurfaceFront | kOriginAbsolute, c.flags);
    ASSERT_EQ(Ask(c.head, &r), 0) << c.name;
    // The usable wall: 2 m each way, from the lowest height 0.2 m to 3 m.
    float fields[2][4];
    Inner(r.corners, fields[0]);
    Inner(r.secondCorners, fields[1]);
    if (c.head == 0) {
      ASSERT_LT((fields[0][2] - fields[0][0]) + (fields[1][2] - fields[1][0]), 4) << "not wider than the wall";
      EXPECT_NEAR(fields[1][0], fields[0][2], 2e-3) << "side by side";
    }
    for (int k = 0; k < (c.head == 0 ? 2 : 1); ++k) {
      EXPECT_GE(fields[k][0], -2 - 1e-3) << c.name;
      EXPECT_GE(fields[k][1], 0.2f - 1e-3) << c.name;
      EXPECT_LE(fields[k][2], 2 + 1e-3) << c.name;
      EXPECT_LE(fields[k][3], 3 + 1e-3) << c.name;
    }
  }
}

TEST_F(FieldOfViewTest, Refusals) {
  FieldOfViewRequest r = Request(0, 1.5f);
  r.size = 131;
  EXPECT_EQ(Ask(1, &r), vk::kStructureIsIncorrectLength);
  r.size = sizeof r;
  EXPECT_EQ(Ask(3, &r), vk::kInvalidHeadNumber);
  FieldOfViewRequest narrow = Request(0, 1.5f, kSurfaceFront | kOriginAbsolute, kFieldGivenLimits);
  narrow.limits[0] = narrow.limits[2] = 0.5f;
  narrow.limits[3] = 2;
  EXPECT_EQ(Ask(1, &narrow), vk::kOutOfSimulatorOrRoomRange) << "empty limits";
  FieldOfViewRequest all = Request(0, 1.5f, kSurfaceFront | kOriginAbsolute, 0, 0.5f);
  EXPECT_EQ(Ask(1, &all), vk::kEmptyFieldOfView) << "the margin takes the whole field";

  engine.link.headPresent[1] = false;
  EXPECT_EQ(Ask(0, &r), vk::kOneHeadForBothHeads);
  engine.link.headPresent[1] = true;
  const uint16_t heads = link.imagerCount;
  link.imagerCount = 0;
  EXPECT_EQ(Ask(1, &r), vk::kSimulatorHasNoHeads);
  link.imagerCount = heads;
  link.SetExternalPower(false);
  EXPECT_EQ(Ask(1, &r), vk::kSimulatorExternalPowerIsSwitchedOff);
  link.SetExternalPower(true);
  engine.env.word &= static_cast<uint16_t>(~kEnvShooter);
  EXPECT_EQ(Ask(1, &r), vk::kEnvironmentNotDefined);
  engine.env.word = kEnvComplete;
  link.Close();
  EXPECT_EQ(Ask(1, &r), vk::kSimulatorIsNotOpen);
  ASSERT_EQ(link.Open(engine, link::kOpenBootloader, &record, &MotionFixture::Keep), 0);
  EXPECT_EQ(Ask(1, &r), vk::kSimulatorIsInBootloaderMode);
}

}  // namespace
}  // namespace vk::motion::testing
