// Whole flights against the emulated unit: play, launch, frames on the unit's tick, the end of
// the flight, and shots fired at the clay.
#include <cmath>

#include "motion_fixture.h"
#include "room.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;

struct FlightTest : MotionFixture {};

// The first full shot: a clay played and launched, its frames streamed on the unit's tick until
// it ends (event 3), and a shot fired by placing the imager's spot at a tick of the flight: the
// spot at the imager's centre is the gun on the laser, which shows the clay.
TEST_F(FlightTest, AShotAtAStandingClayIsAHit) {
  ASSERT_EQ(Play(kStanding, 0), 0);
  const uint16_t tick = 40;
  Spot(1, tick);
  ASSERT_EQ(motion.Launch(), 0);
  Recorded shot;
  ASSERT_TRUE(Await(6, 0, 3000, &shot));
  SimShotRecord s = ShotOf(shot);
  EXPECT_EQ(s.decision, 1);
  const SimClayResult& r = s.results[0];
  EXPECT_EQ(r.trap, static_cast<int32_t>(kStanding));
  EXPECT_EQ(r.head, 1);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.wrongClay, 0);
  EXPECT_NEAR(r.shot.shotTime, ShotTime(tick), 1e-5);
  EXPECT_EQ(r.shot.spotX, kCentreX);
  EXPECT_EQ(r.shot.spotY, kCentreY);
  EXPECT_EQ(r.shot.broken, 1);
  EXPECT_EQ(r.shot.inPattern, 1);
  EXPECT_LT(r.shot.missDistance, 0.1);
  V3 got{r.shot.gunDirection[0], r.shot.gunDirection[1], r.shot.gunDirection[2]};
  EXPECT_LT(std::acos(std::min(1.0, Dot3(got, V3{0, 1, 0}))), 3e-3) << "straight at the clay";

  Recorded end;
  ASSERT_TRUE(Await(3, kStanding, 4000, &end));
  SimEventBlock block;
  std::memcpy(&block, end.data.data(), sizeof block);
  EXPECT_EQ(block.head, 1);
  // One frame a tick while the clay stands (1 s), then the frame of its end, laser off.
  const std::vector<uint32_t> frames = FramesSent(0);
  ASSERT_EQ(frames.size(), static_cast<size_t>(std::ceil(1 / 0.018)) + 1);
  LaserTarget T;
  ASSERT_EQ(ClayLaserPosition(engine, engine.traps[kStanding], &T, 0, 0), 0);
  for (size_t k = 0; k + 1 < frames.size(); ++k)
    EXPECT_EQ(frames[k], ServoWord(T.servo[0], T.servo[1]) | link::kLaserBit);
  EXPECT_EQ(frames.back(), ServoWord(T.servo[0], T.servo[1]));
  EXPECT_EQ(link.heads[0].state, 0u) << "a single clay's end stops everything";
  EXPECT_FALSE(engine.traps[kStanding].flags & kRowBusy);
  EXPECT_EQ(Count(0), 0) << "no link errors";
  EXPECT_EQ(Count(6), 1);
}

TEST_F(FlightTest, ACrossingClayIsFollowedTickByTick) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight, 4000));
  // Every frame the unit played: the laser on the clay, tick by tick, until the landing.
  const std::vector<uint32_t> frames = FramesSent(0);
  const size_t expected = static_cast<size_t>(std::ceil(kLanding / 0.018)) + 1;
  ASSERT_EQ(frames.size(), expected);
  for (size_t k = 0; k < frames.size(); ++k) {
    LaserTarget T;
    ASSERT_EQ(ClayLaserPosition(engine, engine.traps[kLeftToRight], &T, static_cast<float>(k) * 0.018f, 0), 0);
    EXPECT_EQ(frames[k] & 0x7FFFFFFF, ServoWord(T.servo[0], T.servo[1])) << k;
    EXPECT_EQ((frames[k] & link::kLaserBit) != 0, k + 1 < frames.size()) << k;
  }
  EXPECT_EQ(UnitState("played"), std::to_string(expected) + ",0");
  EXPECT_TRUE(FramesSent(1).empty());
  EXPECT_EQ(Count(0), 0);
}

// Shots at a crossing clay: the gun on the clay misses behind it (the clay moves on while the
// charge flies); a spot well to one side puts the gun beside it, and the miss lies ahead of the
// clay's motion or behind it as the gun does.
TEST_F(FlightTest, ShotsBesideACrossingClayMissOnTheirSide) {
  struct Case {
    uint32_t trap;
    long dx;
  } cases[] = {{kLeftToRight, 0}, {kLeftToRight, 250}, {kLeftToRight, -250}, {kRightToLeft, 250}, {kRightToLeft, -250}};
  const uint16_t tick = 19;  // at twice the speed: 0.644 s into the flight
  const double t = ShotTime(tick, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trap);
    SCOPED_TRACE(c.dx);
    Forget();
    // The right-to-left clay on the second head (play flag 0x02).
    const uint32_t play = c.trap == kRightToLeft ? uint32_t{kPlaySecondHeadFirst} : 0u;
    ASSERT_EQ(Play(static_cast<int32_t>(c.trap), 0, play, kArmDetection, 2), 0);
    Spot(c.trap == kLeftToRight ? 1 : 2, tick, kCentreX + c.dx);
    ASSERT_EQ(motion.Launch(), 0);
    Recorded shot;
    ASSERT_TRUE(Await(6, 0, 3000, &shot));
    const SimClayResult& r = ShotOf(shot).results[0];
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.head, c.trap);
    EXPECT_NEAR(r.shot.shotTime, t, 1e-5);
    EXPECT_EQ(r.shot.broken, 0);
    EXPECT_GT(r.shot.missDistance, 0.5);
    // Ahead or behind: the gun against the line to the clay, along the clay's motion.
    const V3 gun{r.shot.gunDirection[0], r.shot.gunDirection[1], r.shot.gunDirection[2]};
    const V3 clay = Unit(ClayAt(c.trap, t) - V3{0, 0, 1.5});
    const V3 motionAcross = ClayAt(c.trap, t + 0.01) - ClayAt(c.trap, t);
    const bool ahead = Dot3(gun - clay, motionAcross) > 1e-3;
    EXPECT_EQ(r.shot.leadDistance > 0, ahead) << r.shot.leadDistance;
    EXPECT_GT(std::fabs(r.shot.leadDistance), std::fabs(r.shot.lineDistance)) << "a miss across, not above or below";
    ASSERT_TRUE(Await(3, static_cast<int32_t>(c.trap), 4000));
  }
}

}  // namespace
}  // namespace vk::motion::testing
