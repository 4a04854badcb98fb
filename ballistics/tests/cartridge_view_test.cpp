#include "ballistics/cartridge_view.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace trajex {
namespace {

using testing::Bullet;
using testing::Case;

double Wrapped(double turns) { return turns - std::floor(turns); }

// Records what the view asks of its model.
class RecordingModel : public IViewModel {
 public:
  double TakeRecords(const BulletData&, const CaseData&, uint32_t changed) override {
    taken.push_back(changed);
    return caseChange;
  }
  void AdvanceBlend(double progress) override { blend = progress; }
  void Rebuild(uint32_t changed) override { rebuilt.push_back(changed); }
  double caseChange = 0;
  double blend = -1;
  std::vector<uint32_t> taken;
  std::vector<uint32_t> rebuilt;
};

// A view driven by a clock moved by hand, 50 ms a frame as the render thread asks.
struct Driver {
  RecordingModel model;
  CartridgeViewState view{&model};
  int64_t now = 1000;
  int notifications = 0;
  Driver() {
    bool notify = false;
    view.PrepareFrame(now, &notify);  // the first call only starts the clock
  }
  void Set(int index, float angle = 0, float speed = 0, float third = 0, uint32_t changed = 0, bool stamp = false) {
    view.SetView(index, angle, speed, third, changed, stamp, Bullet(), Case());
  }
  void Frames(int n, int64_t step = 50) {
    for (int i = 0; i < n; ++i) {
      now += step;
      bool notify = false;
      view.PrepareFrame(now, &notify);
      if (notify) ++notifications;
    }
  }
  // Frames until the layout move has ended (at most 10 s of them).
  void Settle() {
    for (int i = 0; i < 200 && view.ActiveBits() != 0; ++i) Frames(1);
  }
};

TEST(CartridgeView, CodesOfTheTestCartridge) {
  float c[kViewCodeCount];
  ComputeViewCodes(GeometryOf(Bullet(), Case()), 0.4f, c);
  const double expected[kViewCodeCount] = {
      0,        1,          0,         -0.425,    0.425,     -1.445,    1.445,      -0.595,    0.595,
      16.56920, 26.98413,   16.56920,  -0.425,    0.1138967, 0.2609649, -0.1480292, 0.3666963, -0.3666963,
      9.332455, -1.0692195, 0.9398716, 11.954993, -1.7,      0.9898734, 0.4};
  for (int i = 0; i < kViewCodeCount; ++i) EXPECT_NEAR(c[i], expected[i], 2e-5 * (1 + std::fabs(expected[i]))) << i;
}

// Every move ends in the same layout whatever it started from: the parameters that the target
// layout sets, and the hidden model invisible.
TEST(CartridgeView, EveryPairEndsInTheTargetLayout) {
  float codes[kViewCodeCount];
  ComputeViewCodes(GeometryOf(Bullet(), Case()), 0.4f, codes);
  for (int from = 0; from < kViewIndexCount; ++from) {
    for (int to = 0; to < kViewIndexCount; ++to) {
      Driver d;
      d.Set(from, 0, 0, 0.4f);
      d.Settle();
      d.Set(to, 0, 0, 0.4f);
      d.Settle();
      ASSERT_EQ(d.view.ActiveBits(), 0u) << from << " to " << to;
      EXPECT_EQ(d.view.Index(), to);
      const ViewTransition layout = TransitionOf(0, to);
      for (int p = 0; p < kViewParameterCount; ++p) {
        if (to == 0 || layout.target[p] == kKeepValue) continue;
        EXPECT_NEAR(d.view.Parameter(p), codes[layout.target[p]], 1e-5) << from << " to " << to << " parameter " << p;
      }
      EXPECT_EQ(d.view.Parameter(kCaseTransparency) == 1.0f, !IndexShowsCase(to)) << from << " to " << to;
      EXPECT_EQ(d.view.Parameter(kBulletTransparency) == 1.0f, !IndexShowsBullet(to)) << from << " to " << to;
    }
  }
}

TEST(CartridgeView, StartValuesOfMovesThatBringAModelIn) {
  float codes[kViewCodeCount];
  ComputeViewCodes(GeometryOf(Bullet(), Case()), 0, codes);
  struct Case {
    int from, to;
    int parameter;
    int startCode;
  } cases[] = {
      {1, 2, kBulletX, 6},                                              // the bullet comes in from the right
      {2, 1, kCaseX, 5},                                                // the case from the left
      {1, 3, kBulletY, 17},                                             // the bullet drops into the case
      {2, 3, kCaseY, 16},   {2, 4, kCaseX, 19}, {0, 3, kCaseScale, 0},  // grows from nothing
  };
  for (const Case& c : cases) {
    Driver d;
    d.Set(c.from);
    d.Settle();
    d.Set(c.to);
    EXPECT_NEAR(d.view.Start(c.parameter), codes[c.startCode], 1e-6) << c.from << " to " << c.to;
    EXPECT_EQ(d.view.Parameter(c.parameter), d.view.Start(c.parameter));
  }
}

TEST(CartridgeView, ThreeToFivePassesThroughFour) {
  for (int from : {3, 5}) {
    Driver d;
    d.Set(from, 0, 0, 0.5f);
    d.Settle();
    d.Set(from == 3 ? 5 : 3, 0, 0, 0.5f);
    EXPECT_EQ(d.view.Index(), 4);
    EXPECT_EQ(d.view.QueuedIndex(), from == 3 ? 5 : 3);
    d.Settle();
    EXPECT_EQ(d.view.Index(), from == 3 ? 5 : 3);
    EXPECT_EQ(d.view.QueuedIndex(), -1);
  }
}

TEST(CartridgeView, DistanceAndTimesOfAShortAndALongMove) {
  // Long: the case appears (its scale grows to 0.85 of the view): S 0.85, a third of a second's
  // ramp, cruise at 0.001 per ms.
  Driver d;
  d.Set(1);
  EXPECT_NEAR(d.view.Distance(), 0.85, 1e-6);
  EXPECT_NEAR(d.view.Timing().ramp, 333.3333, 1e-9);
  EXPECT_EQ(d.view.Timing().total, 1183);
  d.Settle();
  // Short: index 5 with a new third value only changes the case's transparency a little, so the
  // layout minimum of 0.3 holds: Ta = sqrt(0.3 / 0.000003), T = 2 Ta.
  d.Set(5, 0, 0, 0.2f);
  d.Settle();
  d.Set(5, 0, 0, 0.3f);
  EXPECT_NEAR(d.view.Distance(), 0.3, 1e-6);
  EXPECT_NEAR(d.view.Timing().ramp, 316.227766, 1e-5);
  EXPECT_EQ(d.view.Timing().total, 632);
  // A stamp change needs at least 0.5: past the ramp limit.
  EXPECT_EQ(TimingOf(0.5).total, 833);
  EXPECT_NEAR(TimingOf(0.2).ramp, std::sqrt(0.2 / 0.000003), 1e-6);
}

TEST(CartridgeView, ProgressFollowsTheSpeedProfile) {
  const ViewTiming t = TimingOf(0.85);
  struct Case {
    double t, progress;
  } cases[] = {
      {0, 0},
      {100, 0.0000015 * 100 * 100 / 0.85},
      {t.ramp, 0.0000015 * t.ramp * t.ramp / 0.85},
      {600, (0.0000015 * t.ramp * t.ramp + 0.000003 * t.ramp * (600 - t.ramp)) / 0.85},
      {t.total, 1},
      {t.total + 50, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(ProgressOf(c.t, 0.85, t), c.progress, 1e-9) << c.t;
  // The end is smooth: just before T almost everything is travelled.
  EXPECT_GT(ProgressOf(t.total - 1, 0.85, t), 0.9999);
}

TEST(CartridgeView, MovesBetweenThreeAndFourEaseWithTheFourthPower) {
  Driver d;
  d.Set(4);
  d.Settle();
  d.Set(3);
  EXPECT_EQ(d.view.Easing(), 1);
  d.Frames(8);
  const double f = ProgressOf(400, d.view.Distance(), d.view.Timing());
  const int p4 = kCaseX, p1 = kCaseY;
  EXPECT_NEAR(d.view.Parameter(p4), d.view.Start(p4) + (d.view.Target(p4) - d.view.Start(p4)) * std::pow(f, 4), 1e-5);
  EXPECT_NEAR(d.view.Parameter(p1), d.view.Start(p1) + (d.view.Target(p1) - d.view.Start(p1)) * f, 1e-5);
  d.Settle();
  d.Set(4);
  EXPECT_EQ(d.view.Easing(), 2);
}

TEST(CartridgeView, TheSameIndexAndThirdValueStartNoMove) {
  Driver d;
  d.Set(3, 0, 10, 0.5f);
  d.Settle();
  d.Set(3, 90, 20, 0.5f);
  EXPECT_EQ(d.view.ActiveBits(), 0u);
  EXPECT_NEAR(d.view.CommandTurnsPerMs(), 20 / 60000.0, 1e-12);  // only the turning changes
  d.Set(5, 0, 0, 0.5f);
  d.Settle();
  d.Set(5, 0, 0, 0.5f);
  EXPECT_EQ(d.view.ActiveBits(), 0u);
  d.Set(5, 0, 0, 0.7f);  // at index 5 a new third value is a new layout
  EXPECT_NE(d.view.ActiveBits() & kTransitionLayout, 0u);
}

TEST(CartridgeView, SpeedZeroWithAngle90StopsAtAQuarterTurnWithOneCallback) {
  Driver d;
  d.view.SetCallbackFlags(2);
  d.Set(1, 90, 0);
  d.Frames(100);
  EXPECT_NEAR(d.view.Status().angle, 90.0f, 1e-4);
  EXPECT_EQ(d.view.Status().speed, 0.0f);
  EXPECT_EQ(d.notifications, 1);
}

TEST(CartridgeView, TurningToAnAngleBrakesAndStopsOnIt) {
  for (float angle : {90.0f, 350.0f, 725.0f}) {
    Driver d;
    d.view.SetCallbackFlags(2);
    d.Set(1, -1, 30);  // turning
    d.Frames(100);
    d.Set(1, angle, 30);
    d.Frames(400);
    EXPECT_NEAR(d.view.Status().angle, std::fmod(angle, 360.0f), 1e-3) << angle;
    EXPECT_EQ(d.view.Status().speed, 0.0f) << angle;
    EXPECT_EQ(d.notifications, 1) << angle;
  }
}

TEST(CartridgeView, ANegativeAngleTurnsForEver) {
  Driver d;
  d.view.SetCallbackFlags(2);
  d.Set(1, -1, 30);
  d.Frames(200);
  EXPECT_NEAR(d.view.Status().speed, 30.0f, 1e-3);
  double before = d.view.AngleTurns();
  d.Frames(1);
  EXPECT_NEAR(Wrapped(d.view.AngleTurns() - before), 50 * 30 / 60000.0, 1e-9);
  d.Frames(2000);
  EXPECT_NEAR(d.view.Status().speed, 30.0f, 1e-3);
  EXPECT_EQ(d.notifications, 0);
}

TEST(CartridgeView, CallbackBitsAndTheStatusRecord) {
  Driver d;
  d.view.SetCallbackFlags(1);
  d.Set(3, 0, 0, 0, kTransitionCaseChanged | kTransitionBulletChanged);
  EXPECT_EQ(d.view.Status().state, 1);  // from index 0 no model is shown before: no changed bits
  d.Settle();
  EXPECT_EQ(d.notifications, 1);
  EXPECT_EQ(d.view.Status().state, 0);
  d.Set(3, 0, 0, 0, kTransitionCaseChanged);  // a new case under the same layout
  EXPECT_EQ(d.view.Status().state, 1 | 2);
  EXPECT_EQ(d.model.taken.back(), static_cast<uint32_t>(kTransitionCaseChanged));
  d.Settle();
  EXPECT_EQ(d.notifications, 2);
  EXPECT_EQ(d.model.blend, 1.0);
  // Both bits: the move's end alone is not enough while the model still turns.
  Driver both;
  both.view.SetCallbackFlags(3);
  both.Set(3, -1, 30);
  both.Settle();
  EXPECT_EQ(both.notifications, 0);
  both.Set(3, 45, 30);
  both.Frames(400);
  EXPECT_EQ(both.notifications, 1);
}

TEST(CartridgeView, FramesStepAtMost100Ms) {
  Driver d;
  d.Set(1);
  d.Frames(1, 10000);  // a stalled thread
  const double f = ProgressOf(100, d.view.Distance(), d.view.Timing());
  EXPECT_NEAR(d.view.Parameter(kCaseScale), d.view.Target(kCaseScale) * f, 1e-5);
}

TEST(CartridgeView, AStampChangeRotatesTheSlotRoles) {
  Driver d;
  d.Set(1);
  d.Settle();
  d.Set(1, 0, 0, 0, 0, true);
  EXPECT_EQ(d.view.ActiveBits(), static_cast<uint32_t>(kTransitionStamp));
  EXPECT_EQ(d.view.StampSlot(0), 2);  // the spare with the new stamp is current
  EXPECT_EQ(d.view.StampSlot(1), 0);  // the old current blends out
  EXPECT_EQ(d.view.StampSlot(2), 1);
  EXPECT_NEAR(d.view.Distance(), 0.5, 1e-9);
  d.Frames(4);
  EXPECT_GT(d.view.StampBlend(), 0);
  EXPECT_LT(d.view.StampBlend(), 1);
  d.Settle();
  EXPECT_EQ(d.view.StampBlend(), 1);
  // The bullet alone shows no stamp: the flag is dropped.
  d.Set(2);
  d.Settle();
  d.Set(2, 0, 0, 0, 0, true);
  EXPECT_EQ(d.view.ActiveBits(), 0u);
}

}  // namespace
}  // namespace trajex
