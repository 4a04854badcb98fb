// The trap time's reading of the unit's clock and the extrapolation between readings, with a
// counter of this test's own.
#include "trap_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vk::motion {
namespace {

TEST(TrapClock, UnitTimeOfAReading) {
  struct Case {
    uint16_t tick;
    uint8_t sub, lastSub;
    uint16_t lastTick;
    double expected;
  } cases[] = {
      {0, 50, 0, 0, 0},                  // the clock not started
      {1, 0, 0, 0, 0.040},               // the latency only
      {10, 0, 0, 0, 9 * 0.018 + 0.040},  //
      {10, 52, 0, 0, 9 * 0.018 + 0.040 + 52 * 0.00017066667},
      {10, 105, 0, 0, 9 * 0.018 + 0.040 + 105 * 0.00017066667},
      {10, 106, 0, 0, 10 * 0.018 + 0.040},   // beyond the tick: the whole tick
      {10, 20, 30, 10, 10 * 0.018 + 0.040},  // went back within the same tick
      {10, 40, 30, 10, 9 * 0.018 + 0.040 + 40 * 0.00017066667},
      {11, 20, 30, 10, 10 * 0.018 + 0.040 + 20 * 0.00017066667},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(UnitTimeOfReading(c.tick, c.sub, c.lastTick, c.lastSub, 40), c.expected, 1e-9)
        << c.tick << " " << int{c.sub};
}

// A unit whose clock runs with this computer's: the counter at 2.5 GHz, milliseconds of its own.
struct Simulated {
  double rate = 2.5e9;
  uint32_t startMs = 1000;
  uint64_t Counter(double unit) const { return 7000000 + static_cast<uint64_t>(unit * rate); }
  uint32_t Ms(double unit) const { return startMs + static_cast<uint32_t>(std::lround(unit * 1000)); }
};

TEST(TrapClock, TheSpanGrowsTheRateSettlesAndTheCounterAnswersBetweenReadings) {
  TrapClock clock;
  Simulated unit;
  std::vector<uint32_t> spans;
  int readings = 0, lastSecondReadings = 0, extrapolated = 0;
  // A query every 5 ms for 3 s, as a projector asking in every frame might.
  for (int k = 0; k <= 600; ++k) {
    const double t = k * 0.005;
    if (clock.ReadingDue(unit.Ms(t))) {
      clock.Reading(unit.Ms(t), unit.Counter(t), t);
      ++readings;
      if (t >= 2) ++lastSecondReadings;
      if (spans.empty() || spans.back() != clock.span()) spans.push_back(clock.span());
    } else {
      ASSERT_TRUE(clock.CanExtrapolate());
      EXPECT_NEAR(clock.Extrapolate(unit.Counter(t)), t, 1e-6) << t;
      ++extrapolated;
    }
  }
  ASSERT_GE(spans.size(), 3u);
  EXPECT_EQ(spans.front(), 30u);
  EXPECT_EQ(spans.back(), 200u);
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_GT(spans[i], spans[i - 1]);
  EXPECT_TRUE(clock.settled());
  EXPECT_NEAR(clock.rate(), unit.rate, unit.rate * 1e-6);
  // Settled, the unit is read once in 200 ms.
  EXPECT_LE(lastSecondReadings, 6);
  EXPECT_GT(extrapolated, readings * 10);

  // A launch: the next answer reads the unit, and the span starts at 100 ms.
  clock.ClearReference();
  EXPECT_FALSE(clock.CanExtrapolate());
  EXPECT_TRUE(clock.ReadingDue(unit.Ms(3.001)));
  clock.Reading(unit.Ms(3.001), unit.Counter(3.001), 0.0);
  EXPECT_EQ(clock.span(), 100u);
  EXPECT_TRUE(clock.CanExtrapolate()) << "the settled rate carries over";
  EXPECT_FALSE(clock.ReadingDue(unit.Ms(3.05)));
  EXPECT_NEAR(clock.Extrapolate(unit.Counter(3.05)), 0.049, 1e-6);

  // A new open forgets the rate.
  clock.Reset();
  EXPECT_FALSE(clock.settled());
  EXPECT_TRUE(clock.ReadingDue(0));
  EXPECT_EQ(clock.span(), 30u);
}

TEST(TrapClock, ASettledRateFollowsAChangeWithTheWeightOfItsAge) {
  TrapClock clock;
  Simulated unit;
  double t = 0;
  for (; !clock.settled(); t += 0.005)
    if (clock.ReadingDue(unit.Ms(t))) clock.Reading(unit.Ms(t), unit.Counter(t), t);
  const double before = clock.rate();
  // The unit's clock now runs 1 % slow against the counter, from the last reference on (the
  // reference is at most 200 ms old when settled).
  double u = t;
  uint64_t counter = unit.Counter(t);
  uint32_t ms = unit.Ms(t);
  int readings = 0;
  while (readings < 3) {
    ms += 5;
    counter += static_cast<uint64_t>(0.005 * unit.rate);
    u += 0.005 * 0.99;
    if (clock.ReadingDue(ms)) {
      clock.Reading(ms, counter, u);
      ++readings;
    }
  }
  EXPECT_GT(clock.rate(), before);
  EXPECT_LT(clock.rate(), unit.rate / 0.99);
}

TEST(TrapClock, AUnitClockThatStandsOrGoesBackMeasuresNothing) {
  TrapClock clock;
  clock.ReadingDue(1000);
  clock.Reading(1000, 100, 5.0);
  for (double unitTime : {5.0, 4.0}) {
    clock.Reading(1100, 200000, unitTime);
    EXPECT_EQ(clock.span(), 30u);
    EXPECT_FALSE(clock.CanExtrapolate());
    EXPECT_TRUE(clock.ReadingDue(1101));
  }
}

}  // namespace
}  // namespace vk::motion
