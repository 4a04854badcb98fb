// Clay play and launch against the emulated unit: refusals, pairs, hits, stops, the shooter's
// call, a silent unit, and what may happen beside a flight.
#include <algorithm>
#include <cmath>

#include "environment.h"
#include "game_bird_scene.h"
#include "motion_fixture.h"
#include "room.h"
#include "unit_settings.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;

struct PlayTest : MotionFixture {
  bool Sent(const std::string& line) {
    for (const std::string& l : Received())
      if (l == line) return true;
    return false;
  }
};

TEST_F(PlayTest, RefusalsBeforeAnythingChanges) {
  struct Case {
    const char* name;
    int32_t a, b;
    float speed;
    uint32_t secondSize;
    uint16_t error;
  } cases[] = {
      {"no traps", 0, 0, 1, 248, vk::kNoTrapsDefined},
      {"the same trap twice", 1, 1, 1, 248, vk::kSameTrapUsedTwice},
      {"no speed", 1, 0, 0, 248, vk::kBadTrajectorySpeedFactor},
      {"speed not a number", 1, 0, std::nanf(""), 248, vk::kBadTrajectorySpeedFactor},
      {"records of two sizes", 1, 0, 1, 208, vk::kStructureIsIncorrectLength},
  };
  for (const Case& c : cases) {
    records[1].size = c.secondSize;
    Do("log clear");
    EXPECT_EQ(Play(c.a, c.b, 0, 0, c.speed), c.error) << c.name;
    EXPECT_TRUE(Received().empty()) << c.name;
  }
  records[1].size = 248;
  EXPECT_EQ(motion.Play(1, 0, 0, 0, 0, 1, 0, nullptr), vk::kStructureIsIncorrectLength);
  // Traps that cannot be played are found while the heads are set up.
  EXPECT_EQ(Play(9, 0), vk::kUndefinedTrap);
  engine.traps[kRightToLeft].flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(Play(kRightToLeft, 0), vk::kUnlaunchedTrap);
  engine.env.word &= static_cast<uint16_t>(~kEnvRoom);
  EXPECT_EQ(Play(kLeftToRight, 0), vk::kEnvironmentNotDefined);
  engine.env.word = kEnvComplete;
  link.Close();
  EXPECT_EQ(Play(kLeftToRight, 0), vk::kSimulatorIsNotOpen);
  EXPECT_EQ(motion.Launch(), vk::kSimulatorIsNotOpen);
  EXPECT_EQ(motion.HitTarget(kLeftToRight), vk::kSimulatorIsNotOpen);
  EXPECT_EQ(motion.Stop(), vk::kSimulatorIsNotOpen);
}

TEST_F(PlayTest, LaunchesAndTheirRecord) {
  EXPECT_EQ(motion.Launch(), vk::kNoTargetToLaunch);
  SimLaunchRecord wrong{8, 0, 0, 0};
  EXPECT_EQ(motion.LaunchEx(&wrong), vk::kStructureIsIncorrectLength);
  // A pair on two heads, launched with mask 0: both clays fly; the level read at the launch
  // (0x3000) leaves 0x0F00 to the mark.
  ASSERT_EQ(Play(kLeftToRight, kRightToLeft), 0);
  EXPECT_TRUE(engine.traps[kLeftToRight].flags & kRowBusy);
  EXPECT_EQ(link.heads[0].state & 0x2001, 0x2001u) << "prepared and moving to the start";
  EXPECT_EQ(link.heads[1].state & 0x2001, 0x2001u);
  SimLaunchRecord r{static_cast<int32_t>(sizeof r), 0, 0, 0};
  ASSERT_EQ(motion.LaunchEx(&r), 0);
  EXPECT_EQ(r.levelMargin, 0x0F00);
  EXPECT_EQ(link.heads[0].state & 0x4002, 0x4002u) << "launched, showing its clay";
  EXPECT_EQ(link.heads[1].state & 0x4002, 0x4002u);
  ASSERT_TRUE(Await(3, kLeftToRight));
  ASSERT_TRUE(Await(3, kRightToLeft));
  EXPECT_EQ(FramesSent(0).size(), FramesSent(1).size());
  EXPECT_EQ(Count(11), 0);
  EXPECT_EQ(motion.Launch(), vk::kNoTargetToLaunch) << "nothing prepared any more";

  // The level reaching its mark is reported once at the launch.
  ASSERT_EQ(Do("set level 0x3F20"), "ok");
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  SimLaunchRecord one{static_cast<int32_t>(sizeof one), 0, 1, 0};
  ASSERT_EQ(motion.LaunchEx(&one), 0);
  EXPECT_EQ(one.levelMargin, 0);
  EXPECT_TRUE(Await(11, 0));
}

// A linked pair: one launch call per clay, the second launched after the first shot on the
// unit's clock; each flight ends with its own event 3.
TEST_F(PlayTest, ALinkedPairSecondClayAfterTheFirstShot) {
  ASSERT_EQ(Play(kLeftToRight, kRightToLeft, kPlayLinked), 0);
  Spot(1, 20);
  ASSERT_EQ(motion.Launch(), 0);
  EXPECT_EQ(link.heads[1].state & 0xFF, 0x41u) << "a linked pair launches its first clay only";
  Recorded first;
  ASSERT_TRUE(Await(6, 0, 3000, &first));
  EXPECT_EQ(ShotOf(first).results[0].trap, static_cast<int32_t>(kLeftToRight));
  EXPECT_TRUE(FramesSent(1).empty());
  // Event 6 goes out before the reader keeps the shot's pair state: give it its moment.
  PairState pair = motion.PairCopy();
  for (int i = 0; i < 500 && pair.barrel != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pair = motion.PairCopy();
  }
  EXPECT_EQ(pair.barrel, 1) << "the next shot is the second barrel's";

  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight));
  ASSERT_TRUE(Await(3, kRightToLeft));
  // The second clay's frames start at its own time 0.
  const std::vector<uint32_t> frames = FramesSent(1);
  ASSERT_EQ(frames.size(), static_cast<size_t>(std::ceil(kLanding / 0.018)) + 1);
  for (size_t k : {size_t{0}, size_t{10}, frames.size() - 2}) {
    LaserTarget T;
    ASSERT_EQ(ClayLaserPosition(engine, engine.traps[kRightToLeft], &T, static_cast<float>(k) * 0.018f, 0), 0);
    EXPECT_EQ(frames[k], ServoWord(T.servo[0], T.servo[1]) | link::kLaserBit) << k;
  }
  EXPECT_EQ(Count(0), 0);
}

// A pair flying together on two heads: a report of head 1 alone is the shot at both clays (the
// second head saw nothing within 50 ms); the clay judged shot is the one missed by less.
TEST_F(PlayTest, APairOnTwoHeadsJudgesOneShotAgainstBothClays) {
  ASSERT_EQ(Play(kLeftToRight, kRightToLeft), 0);
  const uint16_t tick = 30;
  Spot(1, tick);
  ASSERT_EQ(motion.Launch(), 0);
  Recorded shot;
  ASSERT_TRUE(Await(6, 0, 3000, &shot));
  const SimShotRecord s = ShotOf(shot);
  EXPECT_EQ(s.decision, 1);
  EXPECT_EQ(s.results[0].trap, static_cast<int32_t>(kLeftToRight));
  EXPECT_EQ(s.results[1].trap, static_cast<int32_t>(kRightToLeft));
  EXPECT_EQ(s.results[0].head, 1);
  EXPECT_EQ(s.results[1].head, 2);
  EXPECT_EQ(s.results[1].error, 0);
  EXPECT_TRUE(s.results[1].shot.options & kShotGivenDirection);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.results[1].shot.gunDirection[i], s.results[0].shot.gunDirection[i]);
  EXPECT_NEAR(s.results[1].shot.shotTime, ShotTime(tick), 1e-5);
  EXPECT_LT(s.results[0].shot.missDistance, s.results[1].shot.missDistance);
  EXPECT_EQ(Count(6), 1);
  ASSERT_TRUE(Await(3, kLeftToRight));
  ASSERT_TRUE(Await(3, kRightToLeft));
}

// The unit's shooter's call is heard only while the acoustic release is armed (event 12).
TEST_F(PlayTest, TheShootersCall) {
  ASSERT_EQ(Play(kLeftToRight, 0, 0, 0), 0);
  Do("call");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Count(2), 0) << "not armed";
  ASSERT_EQ(Play(kLeftToRight, 0, 0, kArmRelease), 0);
  ASSERT_TRUE(Await(12, 0, 3000));
  EXPECT_EQ(link.motionControlFlags & link::kMotionAcousticArmed, link::kMotionAcousticArmed);
  Do("call");
  ASSERT_TRUE(Await(2, 0));
  // Launching disarms.
  ASSERT_EQ(motion.Launch(), 0);
  EXPECT_EQ(link.motionControlFlags & link::kMotionAcousticArmed, 0);
  ASSERT_TRUE(Await(3, kLeftToRight));
  Do("power 0");
  ASSERT_TRUE(Await(1, 0));
  EXPECT_FALSE(link.externalPower());
  Do("power 1");
  ASSERT_TRUE(Await(1, 1));
}

TEST_F(PlayTest, HittingAClay) {
  EXPECT_EQ(motion.HitTarget(0), vk::kTargetPlaybackIsNotActiveForTrap);
  EXPECT_EQ(motion.HitTarget(9), vk::kUndefinedTrap);
  // The second-clay rule with the alternate still open (0: the chosen clay's head).
  ASSERT_EQ(Play(kLeftToRight, 0, kPlaySecondClayRule), 0);
  EXPECT_TRUE(motion.PairCopy().secondRule);
  EXPECT_EQ(motion.HitTarget(kRightToLeft), vk::kTargetPlaybackIsNotActiveForTrap);
  ASSERT_EQ(motion.Launch(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Do("log clear");
  // Without a fall to show, a hit stops the clay: no end of flight reported, the unit stopped.
  ASSERT_EQ(motion.HitTarget(kLeftToRight), 0);
  EXPECT_FALSE(Sent("85 05"));
  EXPECT_TRUE(Sent("85 0f")) << "the other head being idle, everything stops";
  EXPECT_FALSE(motion.PairCopy().secondRule) << "the chosen clay, which was also the alternate, is hit";
  EXPECT_EQ(link.heads[0].state, 0u);
  EXPECT_FALSE(engine.traps[kLeftToRight].flags & kRowBusy);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Count(3), 0);
  EXPECT_EQ(motion.HitTarget(kLeftToRight), vk::kTargetPlaybackIsNotActiveForTrap);
}

// A hit clay whose fall has been computed falls on: the head flies the fall from the moment of
// the hit, its laser blinking (on every eighth tick).
TEST_F(PlayTest, AHitClayFalls) {
  TrapState& row = engine.traps[kLeftToRight];
  ClayPosition at;
  ASSERT_EQ(ClayPositionAtTime(engine, row, 0.4f, 0, &at), 0);
  row.fall.startTime = 0.4f;
  row.fall.shotTime = 0.3f;
  ToArray(at.position, row.fall.start);
  ToArray(Vec3{2, 0, -1}, row.fall.startVelocity);
  ASSERT_EQ(ComputeTrapFlight(engine, row, 0, 0, 0, 1), 0);
  const float fallEnd = row.segments[1].endTime;
  ASSERT_GT(fallEnd, 0.3f);
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  engine.traps[kLeftToRight].flags |= kRowFallingBird;  // as the fall's computation marks it
  ASSERT_EQ(motion.Launch(), 0);
  // The hit at 0.4 s of the flight (less the frame latency); a loaded machine may start the
  // flight late, so the wait is for the unit's tick, not for a time.
  for (int i = 0; i < 2500 && std::stoi(UnitState("tick")) < 21; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GE(std::stoi(UnitState("tick")), 21);
  ASSERT_EQ(motion.HitTarget(kLeftToRight), 0);
  EXPECT_EQ(motion.flight[0].segment, 1);
  ASSERT_TRUE(Await(3, kLeftToRight, 4000));
  const std::vector<uint32_t> frames = FramesSent(0);
  // The fall's frames: the laser on every eighth tick of the fall's clock only.
  size_t lit = 0, dark = 0;
  for (size_t k = frames.size() - 10; k + 1 < frames.size(); ++k) (frames[k] & link::kLaserBit ? lit : dark)++;
  EXPECT_GE(dark, 7u);
  EXPECT_LE(lit, 2u);
  LaserTarget end;
  ASSERT_EQ(ClayLaserPosition(engine, engine.traps[kLeftToRight], &end, fallEnd, 1), 0);
  EXPECT_EQ(frames.back() & 0x7FFFFFFF, ServoWord(end.servo[0], end.servo[1])) << "the last frame is the fall's end";
}

// A game bird launched along its path, broken by a spot shot, its fall computed while it still
// flies and shown by the hit: the head flies the fall, its laser on every eighth tick, until
// the bird lands. The flight runs at a quarter of its speed, so that the hit comes within the
// 0.1 s of flight time after the fall's start that it is allowed, however loaded the machine.
TEST_F(PlayTest, AHitGameBirdFalls) {
  constexpr uint32_t kBird = 4;
  GameBird bird;
  const TrapDefinition d = GameTrap(kBird);
  ASSERT_EQ(DefineTrap(engine, &d), 0);
  LaunchRecord l = FromTheEye(1);
  ASSERT_EQ(LaunchGameTrap(engine, kBird, bird.Header(), &bird.data, &l), 0);
  const float speed = 0.25f;
  ASSERT_EQ(Play(kBird, 0, 0, kArmDetection, speed), 0);
  Spot(1, 55);  // 0.2075 s of flight
  ASSERT_EQ(motion.Launch(), 0);
  Recorded event;
  ASSERT_TRUE(Await(6, 0, 4000, &event));
  const ShotRecord shot = ShotOf(event).results[0].shot;
  ASSERT_EQ(ShotOf(event).results[0].trap, static_cast<int32_t>(kBird));
  ASSERT_EQ(shot.broken, 1) << shot.missDistance;
  EXPECT_NEAR(shot.shotTime, ShotTime(55, speed), 1e-5);

  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  ASSERT_EQ(FallingBird(engine, kBird, &shot, &fall), 0) << "the bird still flies its main flight";
  ASSERT_EQ(motion.HitTarget(kBird), 0);
  EXPECT_EQ(motion.flight[0].segment, 1);
  FallingBirdRecord again = fall;
  EXPECT_EQ(FallingBird(engine, kBird, &shot, &again), vk::kSimulatorFliesTheFall);
  ASSERT_TRUE(Await(3, kBird, 8000));

  const std::vector<uint32_t> frames = FramesSent(0);
  // The fall's frames: lit every eighth tick of the fall's clock, and only then.
  const size_t fallTicks = static_cast<size_t>(fall.landingTime / (kFramePeriod * speed));
  ASSERT_GT(frames.size(), fallTicks);
  std::vector<size_t> lit;
  for (size_t k = frames.size() - fallTicks + 8; k + 1 < frames.size(); ++k)
    if (frames[k] & link::kLaserBit) lit.push_back(k);
  ASSERT_GE(lit.size(), fallTicks / 8 - 2);
  for (size_t i = 1; i < lit.size(); ++i) EXPECT_EQ(lit[i] - lit[i - 1], 8u);
  LaserTarget end;
  ASSERT_EQ(ClayLaserPosition(engine, engine.traps[kBird], &end, fall.landingTime, 1), 0);
  EXPECT_EQ(frames.back() & 0x7FFFFFFF, ServoWord(end.servo[0], end.servo[1])) << "the last frame is the landing";

  // The position queries show the fall.
  ClayPositionRecordEx r{};
  r.size = sizeof r;
  r.position.mode = 0x0100;
  r.position.time = fall.landingTime / 2;
  ASSERT_EQ(GetClayPositionEx(engine, kBird, &r), 0);
  ClayPosition at;
  ASSERT_EQ(ClayPositionAtTime(engine, engine.traps[kBird], fall.landingTime / 2, 1, &at), 0);
  const float z = r.position.position[2], vz = r.velocity[2];  // a packed record
  EXPECT_EQ(z, at.position.z);
  EXPECT_LT(vz, 0);
  EXPECT_LT(at.position.z, fall.start[2]);
}

TEST_F(PlayTest, StoppingEverything) {
  Do("log clear");
  EXPECT_EQ(motion.Stop(), vk::kNoTargetsAreActive);
  EXPECT_TRUE(Received().empty()) << "nothing sent";
  motion.timings.parkDelay = 50;
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  Do("log clear");
  ASSERT_EQ(motion.Stop(), 0);
  EXPECT_TRUE(Sent("85 0f"));
  EXPECT_TRUE(Sent("8a 80 00"));
  EXPECT_EQ(link.heads[0].state, 0u);
  EXPECT_FALSE(engine.traps[kLeftToRight].flags & kRowBusy);
  // Parked after the delay: both heads back to the centre.
  for (int i = 0; i < 200 && !(Sent("81 f0 23 58 1b 00 00 00 00") && Sent("81 00 00 00 00 f0 23 58 1b")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(Sent("81 f0 23 58 1b 00 00 00 00"));
  EXPECT_TRUE(Sent("81 00 00 00 00 f0 23 58 1b"));
  EXPECT_EQ(Count(3), 0) << "a stop is not the end of a flight";
}

// A unit that falls silent in mid-flight asks for no more frames: after the watchdog's time the
// flight is reported lost (event 0, 49) and ended (event 3).
TEST_F(PlayTest, ASilentUnitMidFlight) {
  motion.timings.watchdog = 300;
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  for (int i = 0; i < 300 && FramesSent(0).size() < 62; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  {
    // The stop sent to the silent unit waits a short time (the motion thread sends under this lock).
    std::lock_guard<std::recursive_mutex> motionThread(link.motionLock);
    link.timings().commandTimeout = 300;
  }
  ASSERT_EQ(Do("fault silent 1"), "ok");
  Recorded lost;
  ASSERT_TRUE(Await(0, vk::kNoResponseFromSimulator, 3000, &lost));
  ASSERT_TRUE(Await(3, kLeftToRight, 3000));
  const std::vector<Recorded> all = All();
  size_t lostAt = 0, endAt = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].event == 0) lostAt = i;
    if (all[i].event == 3) endAt = i;
  }
  EXPECT_LT(lostAt, endAt);
  EXPECT_EQ(link.heads[0].state, 0u);
  Do("fault silent 0");
}

// The unit refuses the first frames command (an error reply): the batch is sent again at once, so
// the unit still plays every frame of the flight from its start. (Taken as sent, the batch was lost
// and the flight began 31 frames late; kept for a next request, the flight stalled until the
// watchdog whenever the unit's one request had come before the refused batch.)
TEST_F(PlayTest, AFramesCommandTheUnitRefusedIsSentAgain) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(Do("fault error 2 1"), "ok");
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight));
  const size_t expected = static_cast<size_t>(std::ceil(kLanding / 0.018)) + 1;
  EXPECT_EQ(UnitState("played"), std::to_string(expected) + ",0");
  const std::vector<uint32_t> sent = FramesSent(0);
  ASSERT_EQ(sent.size(), expected + 31) << "the refused batch and the whole flight";
  EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 31, sent.begin() + 31)) << "the same batch again";
}

// Closing the link in mid-flight stops its threads at once and leaves nothing busy.
TEST_F(PlayTest, ClosingInMidFlight) {
  ASSERT_EQ(Play(kLeftToRight, kRightToLeft), 0);
  ASSERT_EQ(motion.Launch(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(link.Close(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
  EXPECT_FALSE(engine.traps[kLeftToRight].flags & kRowBusy);
  EXPECT_FALSE(engine.traps[kRightToLeft].flags & kRowBusy);
  EXPECT_EQ(link.heads[0].state, 0u);
  const size_t seen = All().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(All().size(), seen) << "no events after the close";
  // And it opens and flies again.
  ASSERT_EQ(link.Open(engine, 0, &record, &MotionFixture::Keep), 0);
  ASSERT_EQ(Play(kLeftToRight, 0, 0, 0, 4), 0);
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight));
}

// An open while a clay flies closes the link first: the clay's trap is free again (it was left
// busy for good when the heads' records were forgotten before the close).
TEST_F(PlayTest, OpeningAgainInMidFlight) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(link.Open(engine, 0, &record, &MotionFixture::Keep), 0);
  EXPECT_FALSE(engine.traps[kLeftToRight].flags & kRowBusy);
  LaunchRecord l{};
  l.size = kLaunchRecordSize;
  l.clay = StandardClay();
  l.head = 1;
  EXPECT_EQ(LaunchTrap(engine, kLeftToRight, &l), 0);
}

// A backlash approach leaves a second leg pending on the motion thread's timer; a launch at once
// waits for the move once instead of for a timer that cannot fire while it holds the lock.
TEST_F(PlayTest, ALaunchRightAfterABacklashApproach) {
  ASSERT_EQ(Play(kLeftToRight, 0, kPlayBacklash), 0);
  EXPECT_NE(link.heads[0].pendingActionTime, 0u);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(motion.Launch(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
  ASSERT_TRUE(Await(3, kLeftToRight));
}

// The simulator record (and with it the servo tables) replaced again and again while a flight
// streams, as the set-up exports do under the motion lock: the flight goes on to its end.
TEST_F(PlayTest, TheSetUpReplacedBesideAFlight) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  std::atomic<bool> done{false};
  std::thread setUp([&] {
    SimulatorRecord sim = NominalSimulator();
    while (!done) {
      std::lock_guard<std::recursive_mutex> tables(link.motionLock);
      SetSimulator(engine, &sim, nullptr);
    }
  });
  const bool ended = Await(3, kLeftToRight, 4000);
  done = true;
  setUp.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(FramesSent(0).size(), static_cast<size_t>(std::ceil(kLanding / 0.018)) + 1);
}

}  // namespace
}  // namespace vk::motion::testing
