// The point of impact: the elevation (and lateral angle) that puts the pattern's centre at a
// height above the aim mark, or a share of the pattern above it, checked by flying the charge at
// the returned angle here; the refusals of both request forms.
#include "point_of_impact.h"

#include <cmath>
#include <cstring>

#include "charge.h"
#include "shot_fixture.h"

namespace vk::engine::testing {
namespace {

struct PointOfImpactTest : ShotFixture {
  void SetUp() override {
    ShotFixture::SetUp();
    Air(1.2f);
  }
  void Air(float density) {
    PhysicalRecord air = StillAir();
    air.gravity = static_cast<float>(kG);
    air.airDensity = density;
    air.speedOfSound = 340;
    air.pelletDragLow = 0.45f;
    air.pelletDragHigh = 0.65f;
    air.pelletDragMach = 1;
    air.pelletDragBase = 3;
    ASSERT_EQ(SetPhysical(state, &air), 0);
  }
  static PoiRequest Request(float distance, float mark, float height, uint32_t size = kPoiRequestSize) {
    PoiRequest q{};
    q.size = size;
    q.boardDistance = distance;
    q.markHeight = mark;
    q.centreHeight = height;
    return q;
  }
  static PoiRequest Percentage(float distance, float mark, float percentage) {
    PoiRequest q = Request(distance, mark, 0);
    q.percentage = percentage;
    q.percentageGiven = 1;
    return q;
  }

  // Where the charge shot at the record's elevation (and lateral angle) crosses the board, worked
  // out here by flying it with the charge's step (its time step worked out here as the search's)
  // and one last partial step onto the board: its height relative to the aim mark, and its path
  // length there.
  struct Crossing {
    double height = 0, pathLength = 0;
  };
  Crossing Fly(const ShotRecord& r, const PoiRequest& q) {
    const ShooterRecord& s = state.env.shooter;
    const BarrelEntry& b = state.env.barrels[r.barrel == 0 ? 0 : r.barrel - 1];
    const double t0 = std::atan((q.markHeight - s.eyeHeight) / q.boardDistance);
    const double mx = s.barrelLength * std::cos(t0) + b.vertical * std::sin(t0);
    const double mz = s.barrelLength * std::sin(t0) - b.vertical * std::cos(t0);
    const double lateral = q.size == kPoiRequestLongSize ? q.lateralMark - b.lateral : 0;
    const double Ds = std::hypot(q.boardDistance - mx, lateral);
    const float V = r.muzzleVelocity;
    TrapState row;
    row.shot.dragBase = static_cast<float>(state.env.physical.airDensity * 1.5707964 * r.pelletRadius * r.pelletRadius *
                                           r.pelletCount / r.loadMass);
    const double a = r.impactElevation * kDegrees + t0;
    FlightSample c{0, 0, 0, static_cast<float>(V * std::cos(a)), 0, static_cast<float>(V * std::sin(a)), 0, 0};
    const double k = row.shot.dragBase * PelletDragCoefficient(state.env.physical, V);
    const float h = static_cast<float>(std::expm1(1.5 * Ds * k) / (k * V) / 500);
    for (;;) {
      const FlightSample next = StepShotCharge(state, row, c, h);
      if (next.x >= Ds) break;
      c = next;
    }
    double lo = 0, hi = h;
    FlightSample at = c;
    for (int n = 0; n < 60; ++n) {
      const double mid = (lo + hi) / 2;
      at = StepShotCharge(state, row, c, static_cast<float>(mid));
      (at.x < Ds ? lo : hi) = mid;
    }
    return {at.z + mz - (q.markHeight - s.eyeHeight), at.length};
  }
  uint16_t Impact(ShotRecord* r, PoiRequest* q) { return PointOfImpact(state, r, q); }
};

// A share of the pattern above the mark, or the centre's height; flown at the answer, the
// charge crosses the board at that height.
TEST_F(PointOfImpactTest, TheChargeCrossesTheBoardWhereAsked) {
  struct Case {
    const char* name;
    PoiRequest request;
    uint16_t barrel;
    uint32_t size;
  } cases[] = {
      {"the centre on the mark", Request(30, 1.6f, 0), 1, kShotRecordBasicSize},
      {"20 cm high", Request(30, 1.6f, 0.2f), 1, kShotRecordBasicSize},
      {"a low mark far off", Request(40, 0.5f, 0.1f), 1, kShotRecordBasicSize},
      {"the second barrel, below and beside the sight line", Request(25, 2, 0.15f, kPoiRequestLongSize), 2,
       kShotRecordBasicSize},
      {"60 percent", Percentage(30, 1.6f, 60), 1, kShotRecordBasicSize},
      {"a mark to the side", Request(30, 1.6f, 0.1f, kPoiRequestLongSize), 2, kShotRecordExtendedSize},
  };
  cases[3].request.lateralMark = 0.01f;  // the second barrel's own lateral offset
  cases[5].request.lateralMark = -0.5f;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShotRecord r = Record(0, 0, c.size);
    r.barrel = c.barrel;
    PoiRequest q = c.request;
    ASSERT_EQ(Impact(&r, &q), 0);
    const Crossing at = Fly(r, q);
    EXPECT_NEAR(at.height, q.centreHeight, 1e-4);
    EXPECT_GT(r.impactElevation, 0) << "the charge drops: the barrel throws it up";
    EXPECT_LT(r.impactElevation, 1);
    if (c.size == kShotRecordExtendedSize) {
      const BarrelEntry& b = state.env.barrels[c.barrel - 1];
      const ShooterRecord& s = state.env.shooter;
      const double t0 = std::atan((q.markHeight - s.eyeHeight) / q.boardDistance);
      const double Xb = q.boardDistance - s.barrelLength * std::cos(t0) - b.vertical * std::sin(t0);
      EXPECT_NEAR(r.impactLateral, std::atan((q.lateralMark - b.lateral) / Xb) / kDegrees, 1e-4);
    }
  }
}

TEST_F(PointOfImpactTest, SharesOfThePatternAboveTheMark) {
  // Half the pattern above the mark: its centre on the mark.
  ShotRecord r = Record(0, 0);
  PoiRequest half = Percentage(30, 1.6f, 50);
  ASSERT_EQ(Impact(&r, &half), 0);
  EXPECT_NEAR(half.centreHeight, 0, 1e-6);
  ShotRecord onMark = Record(0, 0);
  PoiRequest zero = Request(30, 1.6f, 0);
  ASSERT_EQ(Impact(&onMark, &zero), 0);
  EXPECT_NEAR(r.impactElevation, onMark.impactElevation, 1e-5) << "the angle that hits the mark itself";
  EXPECT_EQ(zero.percentageGiven, 1) << "the share is written, and said to be given";
  EXPECT_NEAR(zero.percentage, 50, 1e-3);

  // All of it above: the centre a pattern radius up.
  PoiRequest all = Percentage(30, 1.6f, 100);
  ASSERT_EQ(Impact(&r, &all), 0);
  const double radius = PatternRadius(r, static_cast<float>(Fly(r, all).pathLength));
  EXPECT_NEAR(all.centreHeight, radius, 1e-3);
  PoiRequest none = Percentage(30, 1.6f, 0);
  ASSERT_EQ(Impact(&r, &none), 0);
  EXPECT_NEAR(none.centreHeight, -radius, 1e-3);

  // A centre a quarter of the radius up leaves (phi - sin phi) / 2 pi of it above.
  PoiRequest quarter = Request(30, 1.6f, static_cast<float>(radius / 4));
  ASSERT_EQ(Impact(&r, &quarter), 0);
  const double phi = 2 * std::acos(-0.25);
  EXPECT_NEAR(quarter.percentage, (phi - std::sin(phi)) / (2 * 3.14159265358979) * 100, 0.05);

  // A centre above the whole pattern: no share to tell.
  PoiRequest high = Request(30, 1.6f, 2);
  high.percentage = 33;
  ASSERT_EQ(Impact(&r, &high), 0);
  EXPECT_EQ(high.percentage, 33);
  EXPECT_EQ(high.percentageGiven, 0);
}

TEST_F(PointOfImpactTest, Refusals) {
  ShotRecord noPellets = Record(0, 0);
  noPellets.pelletCount = 0;
  ShotRecord badBarrel = Record(0, 0);
  badBarrel.barrel = 3;
  ShotRecord odd = Record(0, 0);
  odd.size = 200;
  ShotRecord slow = Record(0, 0);
  slow.muzzleVelocity = 60;
  ShotRecord secondBarrel = Record(0, 0);
  secondBarrel.barrel = 2;
  PoiRequest beside = Request(30, 1.6f, 0, kPoiRequestLongSize);
  beside.lateralMark = 0.3f;
  PoiRequest ownOffset = beside;
  ownOffset.lateralMark = 0.01f;
  PoiRequest shortRequest = Request(30, 1.6f, 0);
  shortRequest.size = 20;
  struct Case {
    const char* name;
    ShotRecord record;
    PoiRequest request;
    uint16_t error;
  } cases[] = {
      {"a board inside the muzzle", Record(0, 0), Request(0.5f, 1.6f, 0), vk::kInvalidDistanceValue},
      {"a board of no number", Record(0, 0), Request(std::nanf(""), 1.6f, 0), vk::kInvalidDistanceValue},
      {"a mark of no number", Record(0, 0), Request(30, INFINITY, 0), vk::kInvalidDistanceValue},
      {"120 percent", Record(0, 0), Percentage(30, 1.6f, 120), vk::kPercentageShotAboveCentreValudIsInvalid},
      {"a negative percentage", Record(0, 0), Percentage(30, 1.6f, -1), vk::kPercentageShotAboveCentreValudIsInvalid},
      {"no pellets", noPellets, Request(30, 1.6f, 0), vk::kInvalidShotCartridgeData},
      {"a barrel beyond the count", badBarrel, Request(30, 1.6f, 0), vk::kBarrelNumberIsInvalid},
      {"a record of another size", odd, Request(30, 1.6f, 0), vk::kStructureIsIncorrectLength},
      {"a request of another size", Record(0, 0), shortRequest, vk::kStructureIsIncorrectLength},
      {"a charge that stops short", slow, Request(900, 1.6f, 0), vk::kShotDoesntReachTarget},
      {"a mark beside the barrel in a basic record", secondBarrel, beside,
       vk::kMustSpecifyFireExForHorizontalAdjustment},
      {"a mark beside the barrel's own offset", secondBarrel, ownOffset, 0},
  };
  for (Case& c : cases) EXPECT_EQ(Impact(&c.record, &c.request), c.error) << c.name;
  state.env.word &= static_cast<uint16_t>(~kEnvShooter);
  ShotRecord r = Record(0, 0);
  PoiRequest q = Request(30, 1.6f, 0);
  EXPECT_EQ(Impact(&r, &q), vk::kEnvironmentNotDefined);
}

// The legacy request: three reals, the first of them the board distance (1 to 1000 m), for the
// basic record only.
TEST_F(PointOfImpactTest, TheLegacyRequest) {
  Air(1e-9f);  // no drag: a charge reaches 1000 m
  struct Case {
    float first;
    uint32_t size;
    uint16_t error;
  } cases[] = {{0.5f, kShotRecordBasicSize, vk::kStructureIsIncorrectLength},
               {1001, kShotRecordBasicSize, vk::kStructureIsIncorrectLength},
               {std::nanf(""), kShotRecordBasicSize, vk::kStructureIsIncorrectLength},
               {1000, kShotRecordBasicSize, 0},
               {30, kShotRecordExtendedSize, vk::kStructureIsIncorrectLength}};
  for (const Case& c : cases) {
    float request[3] = {c.first, 1.6f, 0.1f};
    ShotRecord r = Record(0, 0, c.size);
    EXPECT_EQ(PointOfImpact(state, &r, request), c.error) << c.first;
  }
  // The same answer as the new form.
  float legacy[3] = {30, 1.6f, 0.1f};
  ShotRecord a = Record(0, 0), b = Record(0, 0);
  ASSERT_EQ(PointOfImpact(state, &a, legacy), 0);
  PoiRequest q = Request(30, 1.6f, 0.1f);
  ASSERT_EQ(Impact(&b, &q), 0);
  EXPECT_NEAR(a.impactElevation, b.impactElevation, 1e-5);
  EXPECT_EQ(legacy[2], 0.1f) << "the legacy request is not written";
}

}  // namespace
}  // namespace vk::engine::testing
