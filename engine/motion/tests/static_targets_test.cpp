// Static targets, patterns and the servo exercise against the emulated unit.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "flight.h"
#include "game_bird_scene.h"
#include "laser_adjust.h"
#include "launch.h"
#include "motion_fixture.h"
#include "perfect_shot.h"
#include "room.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;

// The commands of a type the unit received, each as its bytes after the type.
std::vector<std::vector<unsigned>> CommandsOf(const std::vector<std::string>& lines, unsigned type) {
  std::vector<std::vector<unsigned>> out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::vector<unsigned> bytes;
    unsigned b;
    while (in >> std::hex >> b) bytes.push_back(b);
    if (!bytes.empty() && (bytes[0] & 0x7f) == type) out.emplace_back(bytes.begin() + 1, bytes.end());
  }
  return out;
}

uint32_t Word(const std::vector<unsigned>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct StaticTargetTest : MotionFixture {
  void SetUp() override {
    MotionFixture::SetUp();
    engine.setup.MovementDelay = 20;
  }
  static SimTargetRecord Offsets(float x, float y, uint16_t laser = 0, uint16_t flags = 0, uint16_t head = 1) {
    return SimTargetRecord{x, y, 0, laser, head, static_cast<uint16_t>(kTargetServoOffsets | flags), 0};
  }
  // The servo words of the 0x01 commands the unit received for head index 0.
  std::vector<uint32_t> ServoCommands() {
    std::vector<uint32_t> words;
    for (const auto& c : CommandsOf(Received(), 0x01))
      if (c.size() == 8) words.push_back(Word(c, 0));
    return words;
  }
  uint32_t Expected(int pan, int tilt) {
    const bool reversed[2] = {(engine.env.simulator.heads[0].servoType[0] & 1) != 0,
                              (engine.env.simulator.heads[0].servoType[1] & 1) != 0};
    return ServoWord(reversed[0] ? 9200 - pan : 9200 + pan, reversed[1] ? 7000 - tilt : 7000 + tilt);
  }
  std::string Laser() { return UnitState("laser"); }
  // The end actions follow event 15 on the motion thread: waits (generously) until what they
  // do shows.
  template <typename F>
  bool Eventually(F done) {
    for (int waited = 0; waited < kWaitMs; waited += 2) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool Detecting() { return (link.motionControlFlags & link::kMotionDetectHead0) != 0; }
};

TEST_F(StaticTargetTest, Refusals) {
  struct Case {
    const char* name;
    SimTargetRecord target;
    uint16_t error;
  } cases[] = {
      {"pan of 100 degrees", {100, 0, 0, 1, 1, kTargetAngles, 0}, vk::kOutOfSimulatorOrRoomRange},
      {"tilt below -40 degrees", {0, -41, 0, 1, 1, kTargetAngles, 0}, vk::kOutOfSimulatorOrRoomRange},
      {"tilt above 110 degrees", {0, 111, 0, 1, 1, kTargetAngles, 0}, vk::kOutOfSimulatorOrRoomRange},
      {"offsets not a number", Offsets(std::nanf(""), 0), vk::kOutOfSimulatorOrRoomRange},
      {"offsets beyond a servo", Offsets(70000, 0), vk::kOutOfSimulatorOrRoomRange},
      {"head 3", Offsets(0, 0, 0, 0, 3), vk::kInvalidHeadNumber},
  };
  for (const Case& c : cases) {
    Do("log clear");
    EXPECT_EQ(motion.Target(&c.target), c.error) << c.name;
    EXPECT_TRUE(Received().empty()) << c.name;
    EXPECT_EQ(link.heads[0].state & link::kHeadSingleMove, 0u) << c.name;
  }
  EXPECT_EQ(motion.Target(nullptr), vk::kStructureIsIncorrectLength);
  // A room point needs the room; offsets and angles do not.
  engine.env.word &= static_cast<uint16_t>(~kEnvRoom);
  SimTargetRecord room{0, 1.5f, kSurfaceFront, 1, 1, 0, 0};
  EXPECT_EQ(motion.Target(&room), vk::kEnvironmentNotDefined);
  SimTargetRecord angles{10, 10, 0, 1, 1, kTargetAngles, 0};
  EXPECT_EQ(motion.Target(&angles), 0);
  SimTargetRecord offsets = Offsets(10, 10);
  EXPECT_EQ(motion.Target(&offsets), 0);
  link.Close();
  EXPECT_EQ(motion.Target(&offsets), vk::kSimulatorIsNotOpen);
}

TEST_F(StaticTargetTest, AMoveWithEventsAndThenThePositionItHolds) {
  SimTargetRecord t = Offsets(300, 150, 0, kTargetEvents);
  ASSERT_EQ(motion.Target(&t), 0);
  Recorded started;
  ASSERT_TRUE(Await(14, 1, 0, &started)) << "event 14 at once";
  EXPECT_EQ(Count(15), 0);
  ASSERT_TRUE(Await(15, 1)) << "event 15 at the move's end";
  EXPECT_EQ(ServoCommands(), (std::vector<uint32_t>{Expected(300, 150)}));
  char servo[16];
  std::snprintf(servo, sizeof servo, "%08x", Expected(300, 150));
  EXPECT_EQ(UnitState("servo1"), servo);
  EXPECT_EQ(Laser(), "00");
  EXPECT_TRUE(link.heads[0].state & link::kHeadSingleMove);

  // The same position again: the laser alone, no servo command, and event 15 at once.
  ASSERT_EQ(motion.WaitServos(), 0);
  Forget();
  Do("log clear");
  t.laserMode = 2;
  ASSERT_EQ(motion.Target(&t), 0);
  EXPECT_EQ(Count(15, 1), 1);
  EXPECT_EQ(Count(14), 0);
  EXPECT_TRUE(ServoCommands().empty());
  EXPECT_EQ(CommandsOf(Received(), 0x0d), (std::vector<std::vector<unsigned>>{{0x05}}));
  EXPECT_EQ(Laser(), "10");

  // Forgetting the position moves the head even to where it stands.
  Do("log clear");
  t.flags |= kTargetForgetPosition | kTargetBacklash;
  ASSERT_EQ(motion.Target(&t), 0);
  ASSERT_TRUE(Await(16, 1)) << "the backlash approach";
  ASSERT_TRUE(Await(17, 1));
  EXPECT_EQ(ServoCommands().size(), 2u) << "the approach and the position";
}

TEST_F(StaticTargetTest, LaserModes) {
  // Mode 2: on at once, with the move.
  SimTargetRecord t = Offsets(-200, 100, 2);
  ASSERT_EQ(motion.Target(&t), 0);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_EQ(ServoCommands()[0], Expected(-200, 100) | link::kLaserBit);
  EXPECT_EQ(Laser(), "10");
  ASSERT_EQ(motion.WaitServos(), 0);

  // Mode 1: off on the way, on at the end.
  Do("log clear");
  t = Offsets(250, -100, 1, kTargetEvents);
  ASSERT_EQ(motion.Target(&t), 0);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_EQ(ServoCommands()[0], Expected(250, -100));
  EXPECT_EQ(Laser(), "00");
  ASSERT_TRUE(Await(15, 1));
  EXPECT_TRUE(Eventually([&] { return Laser() == "10"; }));

  // Mode 0: off.
  ASSERT_EQ(motion.WaitServos(), 0);
  t = Offsets(0, 0, 0);
  ASSERT_EQ(motion.Target(&t), 0);
  EXPECT_EQ(Laser(), "00");
}

TEST_F(StaticTargetTest, ServoOffsetsAndLaserAdjustUnlessLeftOut) {
  engine.servo.effective[0] = 30;
  engine.servo.effective[1] = -20;
  LaserAdjustEntry adjust{};
  adjust.size = 36;
  adjust.flags = kAdjustPositionInSteps | kAdjustCorrectionInSteps;
  adjust.correction[0] = 12;
  adjust.correction[1] = -4;
  adjust.strength = 1;
  ASSERT_EQ(SetLaserAdjust(engine, 1, &adjust, 1, 1, nullptr), 0);
  const int16_t centre[2] = {9200, 7000};
  float c[2];
  LookUpLaserAdjust(engine, 0, centre, c);
  ASSERT_NE(std::lround(c[0]), 0);
  struct Case {
    uint16_t flags;
    long pan, tilt;  // from the centre
  } cases[] = {
      {0, 30 + std::lround(c[0]), -20 + std::lround(c[1])},
      {kTargetNoLaserAdjust, 30, -20},
      {kTargetNoServoOffsets, std::lround(c[0]), std::lround(c[1])},
      {kTargetNoLaserAdjust | kTargetNoServoOffsets, 0, 0},
  };
  for (const Case& k : cases) {
    Do("log clear");
    SimTargetRecord t = Offsets(0, 0, 0, k.flags | kTargetForgetPosition);
    ASSERT_EQ(motion.Target(&t), 0);
    const std::vector<uint32_t> sent = ServoCommands();
    ASSERT_EQ(sent.size(), 1u) << k.flags;
    EXPECT_EQ(sent[0], ServoWord(9200 + k.pan, 7000 + k.tilt)) << k.flags;
  }
}

TEST_F(StaticTargetTest, AnglesAndRoomPointsAsTheAimingComputesThem) {
  SimTargetRecord angles{30, 20, 0, 0, 1, kTargetAngles | kTargetNoLaserAdjust | kTargetNoServoOffsets, 0};
  ASSERT_EQ(motion.Target(&angles), 0);
  uint16_t servo[2];
  ServoValueForPosition(engine, 0, 30 * 3.14159265f / 180, 20 * 3.14159265f / 180, servo);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_EQ(ServoCommands().back(), ServoWord(servo[0], servo[1]));

  Do("log clear");
  SimTargetRecord room{0.5f, 1.2f, kSurfaceFront, 0, 1, 0, 0};
  ASSERT_EQ(motion.Target(&room), 0);
  LaserAim aim;
  ASSERT_EQ(ComputeLaserPosition(engine, 0.5f, 1.2f, kSurfaceFront, 0, 0, &aim, true), 0);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_EQ(ServoCommands().back(), ServoWord(aim.servo[0], aim.servo[1]));
}

TEST_F(StaticTargetTest, DetectionAndTheRelease) {
  // Detection at the end of the move, or at once with flag 0x10.
  SimTargetRecord t = Offsets(100, 100, 1, kTargetEvents);
  t.options = kTargetOptionDetect;
  ASSERT_EQ(motion.Target(&t), 0);
  EXPECT_EQ(link.motionControlFlags & link::kMotionDetectHead0, 0);
  ASSERT_TRUE(Await(15, 1));
  EXPECT_TRUE(Eventually([&] { return Detecting(); }));
  // A move without the option switches it off; the option with flag 0x10 keeps it on throughout.
  t = Offsets(-100, 100, 1);
  ASSERT_EQ(motion.Target(&t), 0);
  EXPECT_EQ(link.motionControlFlags & link::kMotionDetectHead0, 0);
  t = Offsets(100, -100, 1, kTargetDetectAtOnce);
  t.options = kTargetOptionDetect;
  ASSERT_EQ(motion.Target(&t), 0);
  EXPECT_NE(link.motionControlFlags & link::kMotionDetectHead0, 0);
  // Re-arming the release: the shooter's call is armed after the move (event 12).
  t = Offsets(0, 0, 1);
  t.options = kTargetOptionRearm;
  ASSERT_EQ(motion.Target(&t), 0);
  ASSERT_TRUE(Await(12, 0));
  EXPECT_NE(link.motionControlFlags & link::kMotionAcousticArmed, 0);
}

// ---- stop motion ----

TEST_F(StaticTargetTest, StopMotionFreezesAClayPlayedWithoutMotion) {
  SimStopRecord stop{};
  stop.size = 47;
  ShotRecord result = records[0];
  EXPECT_EQ(motion.StopMotion(&stop, &result), vk::kStructureIsIncorrectLength);
  stop.size = static_cast<int32_t>(sizeof stop);
  stop.choice = 3;
  EXPECT_EQ(motion.StopMotion(&stop, &result), vk::kBarrelNumberIsInvalid);
  stop.choice = 0;
  stop.trap = kLeftToRight;
  stop.time = 0.5f;
  EXPECT_EQ(motion.StopMotion(&stop, &result), kStopMotionNothingDone) << "nothing played";

  ASSERT_EQ(Play(kLeftToRight, 0, kPlayNoMotion), 0);
  ASSERT_TRUE(link.heads[0].state & link::kHeadStatic);
  stop.trap = kRightToLeft;
  EXPECT_EQ(motion.StopMotion(&stop, &result), kStopMotionNothingDone) << "a trap no head shows";
  stop.trap = kLeftToRight;
  stop.time = 5;
  EXPECT_EQ(motion.StopMotion(&stop, &result), kStopMotionNothingDone) << "after the clay's end";
  ShotRecord small = vk::engine::testing::ShotFixture::Record(0, 0, kShotRecordBasicSize);
  stop.time = 0.5f;
  EXPECT_EQ(motion.StopMotion(&stop, &small), kStopMotionNothingDone) << "not the played records' size";

  Do("log clear");
  ASSERT_EQ(motion.StopMotion(&stop, &result), 0);
  const V3 clay = ClayAt(kLeftToRight, 0.5);
  EXPECT_NEAR(stop.clay[0], clay.x, 1e-3);
  EXPECT_NEAR(stop.clay[1], clay.y, 1e-3);
  EXPECT_NEAR(stop.clay[2], clay.z, 1e-3);
  EXPECT_EQ(stop.head, 1);
  // The result is the perfect shot's evaluation at that time.
  ShotRecord expected = records[0];
  expected.options = 2;
  expected.shotTime = 0.5f;
  PerfectShotPoint point{};
  ASSERT_EQ(PerfectShot(engine, kLeftToRight, &expected, &point), 0);
  EXPECT_EQ(result.broken, expected.broken);
  EXPECT_TRUE(result.broken);
  EXPECT_FLOAT_EQ(result.flightTime, expected.flightTime);
  EXPECT_EQ(result.options, expected.options);
  EXPECT_FLOAT_EQ(stop.values[0], expected.clayTilt);
  EXPECT_FLOAT_EQ(stop.values[1], expected.clayHeading);
  EXPECT_EQ(stop.status, point.status & 0x41);
  // The head's laser goes where the clay is seen then: off on the way, on at the end.
  ClayPosition at;
  ASSERT_EQ(ClayPositionAtTime(engine, engine.traps[kLeftToRight], 0.5f, 0, &at), 0);
  float u, v;
  uint16_t surface;
  ASSERT_EQ(ProjectPointToRoom(engine, engine.traps[kLeftToRight], at.position, false, &u, &v, &surface), 0);
  LaserAim aim;
  ASSERT_EQ(ComputeLaserPosition(engine, u, v, surface, 0, 0, &aim, true), 0);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_EQ(ServoCommands()[0], ServoWord(aim.servo[0], aim.servo[1]));
  EXPECT_TRUE(Eventually([&] { return Laser() == "10"; }));
  EXPECT_TRUE(link.heads[0].state & link::kHeadStopMotionStatic);

  // Frozen again with the laser held: on at once.
  ASSERT_EQ(motion.WaitServos(), 0);
  Do("log clear");
  stop.time = 0.6f;
  stop.holdLaser = 1;
  ASSERT_EQ(motion.StopMotion(&stop, &result), 0);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_TRUE(ServoCommands()[0] & link::kLaserBit);

  // The perfect shot's point instead of the clay.
  ASSERT_EQ(motion.WaitServos(), 0);
  Do("log clear");
  stop.time = 0.4f;
  stop.perfect = 1;
  stop.trap = 0;
  ASSERT_EQ(motion.StopMotion(&stop, &result), 0);
  EXPECT_EQ(stop.head, 0) << "no trap given";
  expected = records[0];
  expected.options = 2;
  expected.shotTime = 0.4f;
  ASSERT_EQ(PerfectShot(engine, kLeftToRight, &expected, &point), 0);
  ASSERT_EQ(ComputeLaserPosition(engine, point.lateral, point.height, point.onCeiling ? kSurfaceCeiling : kSurfaceFront,
                                 0, 0, &aim, true),
            0);
  ASSERT_EQ(ServoCommands().size(), 1u);
  EXPECT_EQ(ServoCommands()[0] & ~link::kLaserBit, ServoWord(aim.servo[0], aim.servo[1]));
  EXPECT_FALSE(link.heads[0].state & link::kHeadStopMotionStatic);
}

// A clay played without motion stands on its head until the next play or stop: every shot at it
// is evaluated against its trap, at its start while it stands there and at the instant a stop
// froze it at afterwards, however long after the play the shot comes.
TEST_F(StaticTargetTest, ShotsAtAStaticTargetAreEvaluatedAgainstItsTrap) {
  ASSERT_EQ(Play(kLeftToRight, 0, kPlayNoMotion), 0);
  SimShotDetectRecord detect{static_cast<int32_t>(sizeof detect), 1, 1, 0, {}};
  ASSERT_EQ(link::SimShotDetect(link, &detect), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // long past any flight clock's start
  ASSERT_EQ(Do("spot 1 xy 356 292"), "ok");
  Recorded shot;
  ASSERT_TRUE(Await(6, 0, kWaitMs, &shot));
  SimShotRecord s = ShotOf(shot);
  EXPECT_EQ(s.results[0].trap, static_cast<int32_t>(kLeftToRight));
  EXPECT_EQ(s.results[0].error, 0);
  EXPECT_EQ(s.results[0].shot.shotTime, 0.0f) << "the target stands at its start";

  // Frozen at 0.5 s with the laser on the clay: a spot on the laser is a shot at that instant.
  SimStopRecord stop{};
  stop.size = static_cast<int32_t>(sizeof stop);
  stop.trap = kLeftToRight;
  stop.time = 0.5f;
  stop.options = kTargetOptionDetect;
  ShotRecord result = records[0];
  ASSERT_EQ(motion.StopMotion(&stop, &result), 0);
  ASSERT_EQ(motion.WaitServos(), 0);
  ASSERT_TRUE(Eventually([&] { return Detecting(); }));
  Forget();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ASSERT_EQ(Do("spot 1 xy 356 292"), "ok");
  ASSERT_TRUE(Await(6, 0, kWaitMs, &shot));
  s = ShotOf(shot);
  EXPECT_EQ(s.results[0].trap, static_cast<int32_t>(kLeftToRight));
  EXPECT_EQ(s.results[0].error, 0);
  EXPECT_FLOAT_EQ(s.results[0].shot.shotTime, 0.5f);
  // The gun on the laser points at the clay where it was frozen.
  const V3 frozen = ClayAt(kLeftToRight, 0.5);
  const V3 toClay{frozen.x, frozen.y, frozen.z - 1.5};
  const V3 gun{s.results[0].shot.gunDirection[0], s.results[0].shot.gunDirection[1], s.results[0].shot.gunDirection[2]};
  const double length = std::sqrt(Dot3(toClay, toClay));
  EXPECT_LT(std::acos(std::min(1.0, Dot3(gun, toClay) / length)), 3e-3);
}

// ---- the trap time ----

struct TrapTimeTest : StaticTargetTest {
  int Tick() {
    bridge.Pump();
    return std::stoi(UnitState("tick"));
  }
  // Asks the trap time every few ms until the clay is gone: each answer within a tick of the
  // unit's flight clock read just before and after it (an older unit's readings are known only
  // to the middle of their tick: one and a half more below), and never going back. The 10 ms beyond are
  // the round trips of a loaded machine (the reader thread late with an answer), which the rate's
  // samples carry. The answers.
  int Follow(uint32_t trap, double slackTicks = 0) {
    SimTrapTimeRecord r{static_cast<int32_t>(sizeof r), 0, 0, 0, 0};
    float last = 0;
    int answers = 0;
    for (;;) {
      const int before = Tick();
      const uint16_t e = motion.GetTrapTime(trap, &r);
      const int after = Tick();
      if (e != 0) {
        EXPECT_TRUE(e == vk::kClayHasLanded || e == vk::kTargetIsNotActive) << e;
        return answers;
      }
      ++answers;
      const double latency = engine.setup.FrameLatency / 1000.0;
      // Before the first tick the clock answers 0.
      // The unit's reading is placed at the middle of its command and answer: off by up to half
      // their round trip, which a loaded machine stretches to tens of milliseconds.
      if (before > 0) {
        EXPECT_GE(r.flightTime - latency, (before - 1 - slackTicks) * 0.018 - 0.030) << before;
      }
      EXPECT_LE(r.flightTime - latency, (after + 1) * 0.018 + 0.010) << after;
      EXPECT_GE(r.flightTime, last);
      EXPECT_FLOAT_EQ(r.pairTime, r.flightTime) << "a single clay";
      EXPECT_EQ(r.flags, 0);
      last = r.flightTime;
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
};

// A program's callback asking the trap time when a shot is heard (event 4, on the link's reader
// thread): the unit's answer could only come through that very thread, so the question is refused
// at once (before anything is sent to the unit), not after the command's time-out, and the shot
// is taken on; asked from any other thread the trap time is the unit's.
TEST_F(TrapTimeTest, AskedOnTheReaderThreadTheTrapTimeIsRefusedAtOnce) {
  std::atomic<long long> waitedMs{-1};
  std::atomic<int> answer{-1};
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    duringEvent = [&](int32_t event, void*) {
      if (event != 4 || waitedMs.load() >= 0) return;
      SimTrapTimeRecord r{static_cast<int32_t>(sizeof r), 0, 0, 0, 0};
      const auto start = std::chrono::steady_clock::now();
      answer = motion.GetTrapTime(kLeftToRight, &r);
      waitedMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
  }
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(Do("spot 1 xy 356 292 at 20"), "ok");
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(6));
  EXPECT_EQ(answer.load(), vk::kNoResponseFromSimulator);
  EXPECT_GE(waitedMs.load(), 0);
  EXPECT_LT(waitedMs.load(), 1000);
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    duringEvent = nullptr;
  }
}

TEST_F(TrapTimeTest, Refusals) {
  SimTrapTimeRecord r{15, 0, 0, 0, 0};
  EXPECT_EQ(motion.GetTrapTime(kLeftToRight, &r), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(motion.GetTrapTime(kLeftToRight, nullptr), vk::kStructureIsIncorrectLength);
  r.size = 16;
  EXPECT_EQ(motion.GetTrapTime(9, &r), vk::kUndefinedTrap);
  EXPECT_EQ(motion.GetTrapTime(kLeftToRight, &r), vk::kTargetIsNotActive);
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  EXPECT_EQ(motion.GetTrapTime(kLeftToRight, &r), vk::kTargetIsNotActive) << "prepared, not shown";
  // A latency longer than the flight: landed from the first tick on.
  engine.setup.FrameLatency = 2000;
  ASSERT_EQ(motion.Launch(), 0);
  uint16_t e = 0;
  for (int waited = 0; waited < kWaitMs && (e = motion.GetTrapTime(kLeftToRight, &r)) == 0; waited += 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(e, vk::kClayHasLanded);
}

TEST_F(TrapTimeTest, FollowsTheUnitsFlightClock) {
  engine.setup.FrameLatency = 100;  // beyond the readings' slack: an answer without it fails
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  Do("log clear");
  ASSERT_EQ(motion.Launch(), 0);
  const int answers = Follow(kLeftToRight);
  EXPECT_GT(answers, 40);
  const size_t readings = CommandsOf(Received(), 0x15).size();
  EXPECT_GT(readings, 0u);
  EXPECT_LT(readings, static_cast<size_t>(answers)) << "answers between readings come from the counter";
  EXPECT_TRUE(CommandsOf(Received(), 0x04).empty());
}

// A game bird slowed to 1.5 m/s flies for more than 5 s: over all of it, as the rate settles and
// the readings grow 200 ms apart, every answer stays within a tick of the unit's clock.
TEST_F(TrapTimeTest, OverAFiveSecondFlightEveryAnswerIsWithinATick) {
  constexpr uint32_t kBird = 4;
  GameBird bird;
  for (GameFlightPoint& p : bird.points) p.speed = 1.5f;
  const TrapDefinition d = GameTrap(kBird);
  ASSERT_EQ(DefineTrap(engine, &d), 0);
  LaunchRecord l = FromTheEye(1);
  ASSERT_EQ(LaunchGameTrap(engine, kBird, bird.Header(), &bird.data, &l), 0);
  ASSERT_GT(l.duration, 5.0f);
  engine.setup.FrameLatency = 100;
  ASSERT_EQ(Play(kBird, 0, 0, 0), 0);
  Do("log clear");
  ASSERT_EQ(motion.Launch(), 0);
  const int answers = Follow(kBird);
  EXPECT_GT(answers, 300);
  const size_t readings = CommandsOf(Received(), 0x15).size();
  EXPECT_GE(readings, 20u) << "at least one each 200 ms";
  EXPECT_LT(readings, static_cast<size_t>(answers) / 4) << "a settled rate answers between readings";
}

TEST_F(TrapTimeTest, AnOlderUnitIsReadThroughItsStatus) {
  link.Close();
  ASSERT_EQ(Do("set firmware 43"), "ok");
  ASSERT_EQ(link.Open(engine, 0, &record, &MotionFixture::Keep), 0);
  engine.setup.FrameLatency = 40;
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  Do("log clear");
  ASSERT_EQ(motion.Launch(), 0);
  EXPECT_GT(Follow(kLeftToRight, 1.5), 40);
  EXPECT_TRUE(CommandsOf(Received(), 0x15).empty());
  EXPECT_FALSE(CommandsOf(Received(), 0x04).empty());
}

TEST_F(TrapTimeTest, AFallingClayIsMarked) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  {
    // As a hit with a fall leaves the head: its second segment.
    std::lock_guard<std::recursive_mutex> lock(link.motionLock);
    std::lock_guard<std::recursive_mutex> flights(motion.flightLock);
    motion.flight[0].segment = 1;
    std::lock_guard<EngineLock> rows(*engine.shotLock);
    engine.traps[kLeftToRight].segments[1].endTime = 100;
  }
  SimTrapTimeRecord r{static_cast<int32_t>(sizeof r), 0, 0, 0, 0};
  ASSERT_EQ(motion.GetTrapTime(kLeftToRight, &r), 0);
  EXPECT_EQ(r.flags, kTrapTimeFalling);
}

// ---- patterns ----

// Way points by the count carried in the user field: (0, 0) at once, then 0.2 s apart.
constexpr float kPoints[][2] = {{0, 0}, {200, 100}, {400, -100}, {400, -100}};
int32_t VKAPI Steps(int32_t, PatternWayPoint* next, PatternWayPoint* previous, int32_t) {
  next->user = previous->user + 1;
  if (next->user > 4) return 1;
  next->time = 0.2f * static_cast<float>(next->user - 1);
  next->point[0] = kPoints[next->user - 1][0];
  next->point[1] = kPoints[next->user - 1][1];
  next->laser = 1;
  return 0;
}

// Steps whose last point is repeated, 0.2 s on each time, while a test holds the pattern: a
// launched pattern cannot end before the test has looked at it, however late its thread runs.
std::atomic<bool> g_patternHeld{false};
int32_t VKAPI HeldSteps(int32_t head, PatternWayPoint* next, PatternWayPoint* previous, int32_t user) {
  if (previous->user >= 4 && g_patternHeld) {
    next->user = previous->user + 1;
    next->time = 0.2f * static_cast<float>(next->user - 1);
    next->point[0] = kPoints[3][0];
    next->point[1] = kPoints[3][1];
    next->laser = 1;
    return 0;
  }
  return Steps(head, next, previous, user);
}

// A way point the head cannot reach, for a second.
int32_t VKAPI OutOfReach(int32_t, PatternWayPoint* next, PatternWayPoint* previous, int32_t) {
  next->user = previous->user + 1;
  if (next->user > 3) return 1;
  next->time = 0.5f * static_cast<float>(next->user - 1);
  next->point[0] = 0;
  next->point[1] = 150;
  next->laser = 1;
  return 0;
}

struct PatternTest : StaticTargetTest {};

TEST_F(PatternTest, Refusals) {
  Do("log clear");
  EXPECT_EQ(motion.Pattern(1, kPatternServoSteps, 0, 0, 1e-6f, Steps, 0), vk::kBadTrajectorySpeedFactor);
  EXPECT_EQ(motion.Pattern(1, kPatternServoSteps, 0, 0, std::nanf(""), Steps, 0), vk::kBadTrajectorySpeedFactor);
  EXPECT_EQ(motion.Pattern(3, kPatternServoSteps, 0, 0, 1, Steps, 0), vk::kInvalidHeadNumber);
  engine.env.word &= static_cast<uint16_t>(~kEnvShooter);
  EXPECT_EQ(motion.Pattern(1, 0, 0, 0, 1, Steps, 0), vk::kEnvironmentNotDefined);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(motion.Pattern(1, kPatternHeadAngles, 0, 0, 1, OutOfReach, 0), vk::kTargetCompletelyOutOfRange);
  EXPECT_EQ(link.heads[0].state & 0x7fff, 0u);
}

TEST_F(PatternTest, WayPointsReachTheUnitAsTheAimingComputesThemAndFlag2000Launches) {
  const uint32_t flags =
      uint32_t{kPatternServoSteps} | kPatternNoLaserAdjust | kPatternNoServoOffsets | uint32_t{kPatternLaunchAtOnce};
  ASSERT_EQ(motion.Pattern(1, flags, 0, 0, 1, Steps, 0), 0);
  ASSERT_TRUE(Await(3, 0)) << "the pattern ended on the unit";

  // The same frames computed here: the start, then one frame a tick from 0 until the end.
  AimState aim;
  aim.Reset(false, false);
  aim.pattern = Steps;
  aim.patternFlags = static_cast<uint16_t>(flags);
  std::vector<uint32_t> expected;
  MotionFrame frame{};
  ASSERT_EQ(ComputeSimulatorMotion(engine, nullptr, 0, aim, 0, &frame, 0), 0);
  for (int tick = 0; tick < 200; ++tick) {
    ASSERT_EQ(ComputeSimulatorMotion(engine, nullptr, 0, aim, static_cast<float>(tick) * kFramePeriod, &frame, 0), 0);
    expected.push_back(frame.servo);
    if (frame.flags & kFrameEnded) break;
  }
  ASSERT_GT(expected.size(), 30u);
  EXPECT_EQ(FramesSent(0), expected);
  EXPECT_EQ(expected.back() & ~link::kLaserBit, ServoWord(9600, 6900));
  EXPECT_TRUE(FramesSent(1).empty());
}

TEST_F(PatternTest, WithoutFlag2000ThePatternWaitsForItsLaunch) {
  // The pattern is held at its last point until its launched state has been read: a 0.6 s pattern
  // could otherwise have ended (and its state been cleared) before a loaded machine runs this
  // thread again.
  struct Hold {
    Hold() { g_patternHeld = true; }
    ~Hold() { g_patternHeld = false; }
  } hold;
  ASSERT_EQ(motion.Pattern(1, uint32_t{kPatternServoSteps} | kTargetEvents, 0, 0, 1, HeldSteps, 0), 0);
  // Frames-wanted (0x40) comes and goes with the unit's own requests: not checked here.
  EXPECT_EQ(link.heads[0].state & 0x2010, 0x2010u);
  ASSERT_TRUE(Await(14, 1, 0));
  ASSERT_TRUE(Await(15, 1)) << "at the start";
  EXPECT_TRUE(FramesSent(0).empty());
  ASSERT_EQ(motion.Launch(), 0);
  // Launched, the pattern running; the batch bit (0x80) comes and goes with the unit's requests.
  EXPECT_EQ(link.heads[0].state & 0x4020, 0x4020u);
  EXPECT_EQ(Count(3, 0), 0) << "held: not ended";
  g_patternHeld = false;
  ASSERT_TRUE(Await(3, 0));
  EXPECT_FALSE(FramesSent(0).empty());
}

// ---- the servo exercise ----

struct Heard {
  int32_t user, step, pattern, cycle;
  bool operator==(const Heard& o) const {
    return user == o.user && step == o.step && pattern == o.pattern && cycle == o.cycle;
  }
};
std::mutex heardMutex;
std::vector<Heard> heard;
int32_t VKAPI Hear(int32_t user, int32_t step, int32_t pattern, int32_t cycle) {
  std::lock_guard<std::mutex> lock(heardMutex);
  heard.push_back({user, step, pattern, cycle});
  return 0;
}
std::vector<Heard> HeardSoFar() {
  std::lock_guard<std::mutex> lock(heardMutex);
  return heard;
}

TEST_F(StaticTargetTest, ServoExercise) {
  ServoExerciseRecord none{0, 0, 1};
  EXPECT_EQ(motion.ExerciseServos(&none, Hear, 7), vk::kNoHeadStarted);
  {
    std::lock_guard<std::mutex> lock(heardMutex);
    heard.clear();
  }
  // Pattern 2: two turns, the second cycle from 3.5 pi on; both heads, both axes.
  ServoExerciseRecord both{0, 0x0F, 2};
  ASSERT_EQ(motion.ExerciseServos(&both, Hear, 7), 0);
  ASSERT_TRUE(Await(3, 0));
  bool ended = false;
  for (int waited = 0; waited < kWaitMs && !ended; waited += 5) {
    for (const Heard& h : HeardSoFar()) ended |= h.cycle == 0;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(HeardSoFar(), (std::vector<Heard>{{7, 15, 2, 1}, {7, 15, 2, 2}, {7, 15, 2, 0}}));
  for (int head = 0; head < 2; ++head) {
    const std::vector<uint32_t> frames = FramesSent(head);
    ASSERT_GT(frames.size(), 100u) << head;
    auto pan = [](uint32_t w) { return static_cast<int32_t>(w & 0xFFFF); };
    const auto [low, high] =
        std::minmax_element(frames.begin(), frames.end(), [&](uint32_t a, uint32_t b) { return pan(a) < pan(b); });
    // 90 degrees each way, about 5500 steps on the nominal head.
    EXPECT_GT(pan(*high) - pan(*low), 4000) << head;
  }
}

}  // namespace
}  // namespace vk::motion::testing
