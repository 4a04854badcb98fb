// The clay's whistle during play against the emulated unit, heard on the recording wave-out: its
// pitch follows the clay's distance tick by tick from the motion thread and ends at a zero
// crossing; with the flight sound off play opens no device; play ends a running sound check; the
// whistle passes to the other clay of a pair when the first is hit early enough, and starts
// again for a hit bird's fall.
#include <cmath>

#include "flight_output.h"
#include "motion_fixture.h"
#include "sound_check.h"
#include "wave_out.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;

constexpr uint16_t kNear = 30, kFar = 34, kNearHz = 1800, kFarHz = 600;
constexpr double kAmplitude = 0.6 * 32767;

struct WhistleTest : MotionFixture {
  sound::RecordingWaveOut out;
  sound::FlightSoundOutput output{out, [] { return false; }};

  void SetUp() override {
    MotionFixture::SetUp();
    Settings(1);
    out.autoReturn = true;
    motion.SetSound(&output);
  }
  void TearDown() override {
    MotionFixture::TearDown();
    output.StopThread();
    output.Close(false);
  }
  void Settings(uint16_t enable) {
    FlightSoundSettings s{};
    s.size = sizeof s;
    s.enable = enable;
    s.nearDistance = kNear;
    s.farDistance = kFar;
    s.nearFrequency = kNearHz;
    s.farFrequency = kFarHz;
    s.birdTopFrequency = 1500;
    s.birdGroundFrequency = 500;
    ASSERT_EQ(output.SetSettings(&s), 0);
  }
  // Every sample the device was given, in order.
  std::vector<int16_t> Samples() {
    std::vector<int16_t> all;
    for (const auto& w : out.Writes()) {
      const auto* s = reinterpret_cast<const int16_t*>(w.bytes.data());
      all.insert(all.end(), s, s + w.bytes.size() / 2);
    }
    return all;
  }
  void AwaitTick(int tick) {
    for (int i = 0; i < 10000 && std::stoi(UnitState("tick")) < tick; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(std::stoi(UnitState("tick")), tick);
  }
};

// The pitch the whistle glides to for a clay at distance m.
double Expected(double m) {
  m = std::min<double>(std::max<double>(m, kNear), kFar);
  return kFarHz * std::pow(double{kNearHz} / kFarHz, 1 - (m - kNear) / (kFar - kNear));
}

// The frequency of the samples around a time of the sound, from its zero crossings over 40 ms.
double MeasuredAt(const std::vector<int16_t>& s, double t) {
  const auto from = static_cast<size_t>((t - 0.02) * 44100), to = static_cast<size_t>((t + 0.02) * 44100);
  size_t first = 0, last = 0, crossings = 0;
  for (size_t k = from + 1; k < to && k < s.size(); ++k) {
    if ((s[k - 1] < 0) != (s[k] < 0)) {
      if (crossings == 0) first = k;
      last = k;
      ++crossings;
    }
  }
  if (crossings < 3) return 0;
  return (crossings - 1) / 2.0 / (static_cast<double>(last - first) / 44100);
}

TEST_F(WhistleTest, TheClayWhistlesByItsDistanceAndEndsAtAZeroCrossing) {
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight));
  EXPECT_EQ(out.Opens(), 1);
  EXPECT_EQ(output.SelectedHead(), 0);
  const std::vector<int16_t> s = Samples();
  // The flight's 68 ticks and at most three more for the ending.
  const double ticks = static_cast<double>(s.size()) / (0.018 * 44100);
  EXPECT_GT(ticks, std::floor(kLanding / 0.018));
  EXPECT_LT(ticks, std::ceil(kLanding / 0.018) + 4);
  // Far at the start (33 m: low), nearest in the middle (30 m: high), a little further at the end.
  const V3 shooter{0, 0, 1.5};
  for (double t : {0.1, 0.4, 0.75, 1.1}) {
    const double m = Len(ClayAt(kLeftToRight, t) - shooter);
    const double f = MeasuredAt(s, t);
    EXPECT_NEAR(f, Expected(m), Expected(m) * 0.05) << "at " << t << " s, " << m << " m";
  }
  EXPECT_LT(MeasuredAt(s, 0.1), MeasuredAt(s, 0.4));
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(peak, kAmplitude, kAmplitude * 0.02);
  // No click: the sound stops where the wave crosses zero.
  ASSERT_FALSE(s.empty());
  EXPECT_LT(std::abs(static_cast<int>(s.back())), kAmplitude * 0.2) << s.back();
}

TEST_F(WhistleTest, WithTheFlightSoundOffPlayOpensNoDeviceAndPlayEndsASoundCheck) {
  Settings(0);
  // A check on the other trap runs on its own device until play takes over.
  ASSERT_EQ(SoundCheck(engine, output, kRightToLeft, 0), 0);
  ASSERT_TRUE(output.CheckRunning());
  EXPECT_EQ(out.Opens(), 1);
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  EXPECT_FALSE(output.CheckRunning());
  EXPECT_FALSE(engine.traps[kRightToLeft].flags & kRowBusy);
  EXPECT_FALSE(output.IsOpen()) << "the flight sound is off";
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(3, kLeftToRight));
  EXPECT_EQ(out.Opens(), 1);
  EXPECT_FALSE(output.IsOpen());
}

// A pair on two heads, a quarter of its speed: the first clay hit early hands the whistle to the
// second, which has more than half a second to fly; hit late, the whistle just stops.
TEST_F(WhistleTest, AHitClayHandsTheWhistleToTheOtherOnlyWithHalfASecondLeft) {
  struct Case {
    int hitTick;
    int heardHead;
  } cases[] = {{20, 1}, {210, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(Play(kLeftToRight, kRightToLeft, 0, kArmDetection, 0.25f), 0) << c.hitTick;
    ASSERT_EQ(motion.Launch(), 0);
    ASSERT_EQ(output.SelectedHead(), 0);
    AwaitTick(c.hitTick);
    const int tick = std::stoi(UnitState("tick"));
    const int pauses = out.Pauses();
    const size_t beforeHit = Samples().size();
    ASSERT_EQ(motion.HitTarget(kLeftToRight), 0) << c.hitTick;
    EXPECT_EQ(output.SelectedHead(), c.heardHead) << c.hitTick;
    EXPECT_EQ(out.Pauses(), pauses + (c.heardHead == 1 ? 1 : 0)) << "a new sound starts paused";
    const size_t afterHit = Samples().size();
    ASSERT_TRUE(Await(3, kRightToLeft));
    const size_t after = Samples().size();
    if (c.heardHead == 1) {
      // The second clay's rest (the frames the unit holds already among it): the 1.22 s flight
      // less the time flown, at a quarter of the speed.
      const double rest = (kLanding / 0.25 - tick * 0.018) * 44100;
      EXPECT_GT(static_cast<double>(after - beforeHit), rest * 0.9) << c.hitTick;
      EXPECT_LT(static_cast<double>(after - beforeHit), rest * 1.2) << c.hitTick;
    } else {
      EXPECT_EQ(after, afterHit) << "nothing more after the whistle stopped";
    }
    Forget();
  }
}

TEST_F(WhistleTest, AHitClaysFallStartsTheWhistleAgain) {
  TrapState& row = engine.traps[kLeftToRight];
  ClayPosition at;
  ASSERT_EQ(ClayPositionAtTime(engine, row, 0.4f, 0, &at), 0);
  row.fall.startTime = 0.4f;
  row.fall.shotTime = 0.3f;
  ToArray(at.position, row.fall.start);
  ToArray(Vec3{2, 0, -1}, row.fall.startVelocity);
  ASSERT_EQ(ComputeTrapFlight(engine, row, 0, 0, 0, 1), 0);
  ASSERT_EQ(Play(kLeftToRight, 0), 0);
  engine.traps[kLeftToRight].flags |= kRowFallingBird;
  ASSERT_EQ(motion.Launch(), 0);
  AwaitTick(21);
  const int pauses = out.Pauses();
  ASSERT_EQ(motion.HitTarget(kLeftToRight), 0);
  EXPECT_EQ(output.SelectedHead(), 0);
  EXPECT_EQ(out.Pauses(), pauses + 1);
  ASSERT_TRUE(Await(3, kLeftToRight, 4000));
  // The fall whistles between the bird's ground and top frequencies.
  const std::vector<int16_t> s = Samples();
  ASSERT_GT(s.size(), 44100u / 10);
  const double f = MeasuredAt(s, static_cast<double>(s.size()) / 44100 - 0.1);
  EXPECT_GT(f, 500 * 0.95);
  EXPECT_LT(f, 1500 * 1.05);
}

}  // namespace
}  // namespace vk::motion::testing
