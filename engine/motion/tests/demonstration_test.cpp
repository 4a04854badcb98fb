// The demonstration layout (content/Layouts4/demonstration.wdf) shot on the emulated unit as the
// front-end flies it: the traps defined by the scene language from the layout file itself, each
// target's clays launched from the stand at (0, 0) with the eye at 1.5 m facing +y (FromTheEye),
// played on the unit, and the shooter's spot put on the unit's imager at a tick of the flight
// clock ("spot <head> xy <x> <y> at <tick>", as a driver sends it to the unit's control port).
//
// The hit spots and ticks were found once with the engine's own evaluation, on this fixture's
// room, unit and shooter: each single was flown with the spot at ticks 20, 30 and 40 and at the
// imager's centre (the gun on the laser) and 40, 80 and 120 spot units either side of it, and the
// shot record the unit's report produced was read (broken, miss distance, lead distance):
// - the going-away clay breaks at the centre at each tick (miss 0.07, 0.04, 0.17 m): tick 30 kept;
// - the left crosser is not yet shown at tick 20 (error 13); at the centre it is missed 1.18 m
//   behind at ticks 30 and 40, the lead changing by 0.69 m for 40 units, so 70 units ahead
//   (+x) at tick 40 is on it (80 units: broken, miss 0.18 m);
// - a spot 150 units above the centre misses whichever way a clay flies.
#include <cstdio>
#include <string>

#include "motion_fixture.h"
#include "world.h"
#include "world_run.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;

constexpr uint32_t kGoingAway = 1, kLeftCrosser = 2, kRightCrosser = 3;

// What a driver of the layout sends: the head, the tick of the clay's flight clock, the spot.
struct KeptSpot {
  int head;
  uint16_t tick;
  long x, y;
};
constexpr KeptSpot kGoingAwayHit{1, 30, kCentreX, kCentreY};
constexpr KeptSpot kLeftCrosserHit{1, 40, kCentreX + 70, kCentreY};
constexpr KeptSpot kWellAbove1{1, 40, kCentreX, kCentreY - 150};
constexpr KeptSpot kWellAbove2{2, 40, kCentreX, kCentreY - 150};

class Demonstration : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    const std::string path = std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/demonstration.wdf";
    NativeWorldPlatform files;
    ASSERT_EQ(LoadWorldFunc(engine, files, nullptr, path.c_str(), nullptr, 0, nullptr, 0, nullptr, kRunNoBox), 0u);
    // The pair's second clay flies on the second head.
    for (uint32_t trap : {kGoingAway, kLeftCrosser, kRightCrosser}) {
      LaunchRecord l = FromTheEye(trap == kRightCrosser ? 2 : 1);
      ASSERT_EQ(LaunchTrap(engine, trap, &l), 0) << trap;
    }
  }
  void Put(const KeptSpot& s) { Spot(s.head, s.tick, s.x, s.y); }
  // The result judged for a shot: event 6's first clay, or an empty record when none came.
  SimClayResult NextShot(int count) {
    Recorded shot;
    for (int waited = 0; waited < kWaitMs && Count(6) < count; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<Recorded> shots = Of(6);
    if (static_cast<int>(shots.size()) < count) return SimClayResult{};
    return ShotOf(shots[count - 1]).results[0];
  }
};

TEST_F(Demonstration, ASingleGoingAwayIsHitAtTheLaser) {
  ASSERT_EQ(Play(kGoingAway, 0), 0);
  Put(kGoingAwayHit);
  ASSERT_EQ(motion.Launch(), 0);
  const SimClayResult r = NextShot(1);
  ASSERT_EQ(r.trap, static_cast<int32_t>(kGoingAway));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.shot.broken, 1) << r.shot.missDistance;
  EXPECT_NEAR(r.shot.shotTime, ShotTime(kGoingAwayHit.tick), 1e-5);
  EXPECT_TRUE(Await(3, kGoingAway));
}

// The report pair: the first clay hit with its lead; the second, launched after the first shot
// on the second head, missed.
TEST_F(Demonstration, AReportPairFirstHitSecondMissed) {
  ASSERT_EQ(Play(kLeftCrosser, kRightCrosser, kPlayLinked), 0);
  Put(kLeftCrosserHit);
  ASSERT_EQ(motion.Launch(), 0);
  const SimClayResult first = NextShot(1);
  ASSERT_EQ(first.trap, static_cast<int32_t>(kLeftCrosser));
  EXPECT_EQ(first.shot.broken, 1) << first.shot.missDistance;
  EXPECT_LT(std::fabs(first.shot.leadDistance), 0.2f) << "on the clay, not behind it";

  // The unit's flight clock runs on from the first launch: the second clay's spot is put at its
  // tick 40 counted from the unit's clock when it was launched, as a driver reads it ("state").
  ASSERT_EQ(motion.Launch(), 0);
  const long launched = std::stol(UnitState("tick"));
  Put({kWellAbove2.head, static_cast<uint16_t>(launched + kWellAbove2.tick), kWellAbove2.x, kWellAbove2.y});
  const SimClayResult second = NextShot(2);
  ASSERT_EQ(second.trap, static_cast<int32_t>(kRightCrosser));
  EXPECT_EQ(second.head, 2);
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(second.shot.broken, 0);
  EXPECT_GT(second.shot.missDistance, 1.5f);
  EXPECT_TRUE(Await(3, kLeftCrosser));
  EXPECT_TRUE(Await(3, kRightCrosser));
}

TEST_F(Demonstration, TheLastSingleMissedWellBesideIt) {
  ASSERT_EQ(Play(kLeftCrosser, 0), 0);
  Put(kWellAbove1);
  ASSERT_EQ(motion.Launch(), 0);
  const SimClayResult r = NextShot(1);
  ASSERT_EQ(r.trap, static_cast<int32_t>(kLeftCrosser));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.shot.broken, 0);
  EXPECT_GT(r.shot.missDistance, 1.5f);
  EXPECT_TRUE(Await(3, kLeftCrosser));
}

}  // namespace
}  // namespace vk::motion::testing
