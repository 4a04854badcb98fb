/*
 * Checks bullet validation and the drag model against values worked out independently in the
 * tests. The validation tests take a good fixture bullet, change it and look at the error number,
 * the trace line, the valid bits and the normalised copy that the library keeps. The drag tests
 * run the calls in the order they depend on each other: ValidateBullet fills the BulletShape,
 * DragModel::Prepare builds from record and shape, and only then are Cd and Yaw read. Their
 * results are compared with the standard tables, with the geometry estimates or with plausible
 * bands.
 */
#include "ballistics/drag.h"
#include "ballistics/interior.h"
#include "ballistics/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

using namespace trajex;
using namespace trajex::testing;

namespace {

// NaN compares false with everything, so a range check written as "reject if x <= 0" would let it
// through. The NaN cases pin that validation still refuses it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Tangent-ogive radius of the fixture bullet, by hand: h = (D - DM) / 2, RT = (h + LN^2 / h) / 2.
double FixtureTangentRadius() {
  // A circle of radius R that meets the cylinder tangentially satisfies R^2 = LN^2 + (R - h)^2,
  // which gives the formula. Here h = 0.00316 and the radius comes to about 0.0557 m, or 7.127
  // calibres.
  const double h = (0.00782 - 0.0015) / 2;
  return (h + 0.0185 * 0.0185 / h) / 2;
}

}  // namespace

// Each case puts a fresh fixture bullet out of range and expects one specific error. Some changes
// break several rules at once, so the order of checks matters too: diameter 0 also makes the
// meplat wider than the bullet, yet 507 must win over 509.
TEST(BulletValidation, EveryErrorWithItsNumberAndMessage) {
  char minimum[128];
  std::snprintf(minimum, sizeof minimum,
                "Ogive radius is too small.  Minimum (for tangent ogive) for this bullet is %.4g calibres.",
                FixtureTangentRadius() / 0.00782);
  const char* kDimension = "Bullet physical dimension is invalid";
  // Limits are approached closely where possible: 7 calibres are 0.05474 m against a length of
  // 0.0548, and 1.5 calibres are 0.01173 m against a nose of 0.0117.
  struct Case {
    const char* name;
    std::function<void(BulletData&)> change;
    int error;
    std::string message;
  } cases[] = {
      {"diameter 0", [](BulletData& b) { b.diameter = 0; }, 507, kDimension},
      {"diameter NaN", [](BulletData& b) { b.diameter = kNaN; }, 507, kDimension},
      {"nose 0", [](BulletData& b) { b.noseLength = 0; }, 507, kDimension},
      {"boattail < 0", [](BulletData& b) { b.boattailLength = -0.001f; }, 507, kDimension},
      {"meplat < 0", [](BulletData& b) { b.meplatDiameter = -0.001f; }, 507, kDimension},
      {"base 0", [](BulletData& b) { b.baseDiameter = 0; }, 507, kDimension},
      {"ogive < 0", [](BulletData& b) { b.ogiveRadius = -1; }, 507, kDimension},
      {"jacket extent < 0", [](BulletData& b) { b.jacketExtent = -1; }, 507, kDimension},
      {"jacket thickness < 0", [](BulletData& b) { b.jacketThickness = -1; }, 507, kDimension},
      {"jacket density 0", [](BulletData& b) { b.jacketDensity = 0; }, 507, kDimension},
      {"Rt/R < 0", [](BulletData& b) { b.rtr = -0.1f; }, 511, "Rt/R nose shape is invalid.  Must range from 0 to 1."},
      {"Rt/R > 1", [](BulletData& b) { b.rtr = 1.1f; }, 511, "Rt/R nose shape is invalid.  Must range from 0 to 1."},
      {"nose + boattail = length", [](BulletData& b) { b.length = 0.022f; }, 508,
       "Combined length of nose and boattail is longer than bullet"},
      {"meplat = diameter", [](BulletData& b) { b.meplatDiameter = 0.00782f; }, 509,
       "Meplat or base diameter is greater than bullet diameter"},
      {"base > diameter", [](BulletData& b) { b.baseDiameter = 0.008f; }, 509,
       "Meplat or base diameter is greater than bullet diameter"},
      {"jacket = half diameter", [](BulletData& b) { b.jacketThickness = 0.00391f; }, 510,
       "Jacket is thicker than bullet diameter"},
      {"ogive 20 % below tangent",
       [](BulletData& b) { b.ogiveRadius = static_cast<float>(0.8 * FixtureTangentRadius()); }, 512, minimum},
      {"longer than 7 calibres", [](BulletData& b) { b.length = 0.0548f; }, 513,
       "Bullet length is too long for accurate modelling.  Maximum length is 7 calibres."},
      {"nose under 1.5 calibres", [](BulletData& b) { b.noseLength = 0.0117f; }, 514,
       "Bullet nose length is too short for accurate modelling.  Minimum length is 1.5 calibres."},
      {"model 0", [](BulletData& b) { b.dragModel = 0; }, 504, ""},
      {"model 3", [](BulletData& b) { b.dragModel = 3; }, 504, ""},
      {"model 4", [](BulletData& b) { b.dragModel = 4; }, 504, ""},
      {"model 9", [](BulletData& b) { b.dragModel = 9; }, 504, ""},
      {"model -3", [](BulletData& b) { b.dragModel = -3; }, 504, ""},
      {"second model 4", [](BulletData& b) { b.secondModel = 4; }, 504, ""},
      {"mass NaN", [](BulletData& b) { b.mass = kNaN; }, 503, "Bad bullet data!"},
      {"BC infinite", [](BulletData& b) { b.bc = std::numeric_limits<float>::infinity(); }, 503, "Bad bullet data!"},
  };
  for (const Case& c : cases) {
    // A new log and library for each case keep trace lines and valid bits from carrying over. The
    // log is declared first so that it outlives the library holding its pointer.
    TraceLog log;
    Library lib(&log);
    lib.Init();
    BulletData b = Bullet();
    c.change(b);
    EXPECT_EQ(lib.SetBullet(&b), c.error) << c.name;
    EXPECT_EQ(lib.ValidBits() & kBulletValid, 0) << c.name;
    // A case without a message demands that nothing is traced, not merely that the text is
    // ignored.
    if (c.message.empty()) {
      EXPECT_TRUE(log.lines.empty()) << c.name;
    } else {
      // ASSERT, because the next line indexes the first entry and must not run on an empty log.
      ASSERT_EQ(log.lines.size(), 1u) << c.name;
      EXPECT_EQ(log.lines[0], "TRAJEX: " + c.message + "\n") << c.name;
    }
  }
}

TEST(BulletValidation, NormalisesOnlyTheLibrarysCopy) {
  const float rt = static_cast<float>(FixtureTangentRadius());
  struct Case {
    const char* name;
    std::function<void(BulletData&)> change;
    std::function<void(const BulletData&)> check;
  } cases[] = {
      {"Rt/R 0 and no radius: 100 m",
       [](BulletData& b) {
         // Rt/R is the tangent radius divided by the actual one, so 0 means an infinite radius, a
         // conical nose. A finite 100 m is expected in its place.
         b.rtr = 0;
         b.ogiveRadius = 0;
       },
       [](const BulletData& b) { EXPECT_EQ(b.ogiveRadius, 100.0f); }},
      {"radius from Rt/R",
       [](BulletData& b) {
         // R = Rt / 0.5, twice the tangent radius, about 0.111 m.
         b.rtr = 0.5f;
         b.ogiveRadius = 0;
       },
       [rt](const BulletData& b) { EXPECT_NEAR(b.ogiveRadius, 2 * rt, 1e-6); }},
      {"5 % below tangent: tangent", [rt](BulletData& b) { b.ogiveRadius = 0.95f * rt; },
       [rt](const BulletData& b) { EXPECT_NEAR(b.ogiveRadius, rt, 1e-7); }},
      {"secant radius kept", [rt](BulletData& b) { b.ogiveRadius = 1.5f * rt; },
       [rt](const BulletData& b) { EXPECT_EQ(b.ogiveRadius, 1.5f * rt); }},
      {"base = diameter: no boattail", [](BulletData& b) { b.baseDiameter = b.diameter; },
       [](const BulletData& b) { EXPECT_EQ(b.boattailLength, 0.0f); }},
      {"no boattail: base = diameter", [](BulletData& b) { b.boattailLength = 0; },
       [](const BulletData& b) { EXPECT_EQ(b.baseDiameter, b.diameter); }},
      {"no jacket extent: no thickness", [](BulletData& b) { b.jacketExtent = 0; },
       [](const BulletData& b) { EXPECT_EQ(b.jacketThickness, 0.0f); }},
      {"no thickness: no extent", [](BulletData& b) { b.jacketThickness = 0; },
       [](const BulletData& b) { EXPECT_EQ(b.jacketExtent, 0.0f); }},
  };
  for (const Case& c : cases) {
    // The check lambdas don't know which case they serve; the trace adds its name to their
    // failures.
    SCOPED_TRACE(c.name);
    Library lib;
    lib.Init();
    BulletData b = Bullet();
    c.change(b);
    // Taken after the change and before the call, so the comparison sees only what SetBullet
    // itself might write.
    const BulletData sent = b;
    ASSERT_EQ(lib.SetBullet(&b), kOk);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
    EXPECT_EQ(std::memcmp(&b, &sent, sizeof b), 0) << "the caller's record is not changed";
    c.check(lib.Bullet());
    EXPECT_EQ(lib.ValidBits() & (kBulletValid | kBulletChangedForViews), kBulletValid | kBulletChangedForViews);
  }
}

TEST(BulletValidation, LengthAndNoseLimitsAreInclusive) {
  // Binary-exact sizes so that L/D is exactly 7 and LN/D exactly 1.5.
  BulletData b = Bullet();
  // Quarter-based sizes divide without rounding: 1.75 / 0.25 = 7 and 0.375 / 0.25 = 1.5. With the
  // fixture's 0.00782 the quotients could land on either side of the limit.
  b.diameter = 0.25f;
  b.length = 1.75f;
  b.noseLength = 0.375f;
  b.meplatDiameter = 0.0625f;
  b.baseDiameter = 0.25f;
  b.boattailLength = 0;
  b.jacketExtent = b.jacketThickness = 0;
  BulletShape shape;
  char message[300];
  // Each call gets its own copy, so nothing written to one record can affect the next check.
  BulletData ok = b;
  EXPECT_EQ(ValidateBullet(ok, shape, message, sizeof message), kOk);
  EXPECT_EQ(shape.ld, 7.0f);
  EXPECT_EQ(shape.lnd, 1.5f);
  BulletData longer = b;
  // The next float up is 1.75 + 2^-23. Dividing by 0.25 is exact, so L/D exceeds 7 by the smallest
  // step a float can show there.
  longer.length = std::nextafter(1.75f, 2.0f);
  EXPECT_EQ(ValidateBullet(longer, shape, message, sizeof message), kBulletTooLong);
  BulletData shorter = b;
  shorter.noseLength = std::nextafter(0.375f, 0.0f);
  EXPECT_EQ(ValidateBullet(shorter, shape, message, sizeof message), kNoseTooShort);
}

TEST(DragModel, SecondModelIsScaledToAgreeWithTheFirst) {
  struct Case {
    int16_t model, second;
    float mref;
  } cases[] = {{1, 0, 0.0f}, {1, 7, 1.0f}, {7, 1, 2.5f}, {-2, 8, 0.8f}};
  for (const Case& c : cases) {
    BulletData b = Bullet(c.model);
    b.secondModel = c.second;
    b.scaleMach = c.mref;
    BulletShape shape;
    char message[300];
    ASSERT_EQ(ValidateBullet(b, shape, message, sizeof message), kOk);
    DragModel drag;
    ASSERT_EQ(drag.Prepare(b, shape, 0, 0.0f, true), kOk);
    // Tables are indexed by model number plus 2, so model -2 is entry 0 and model 7 is entry 9.
    const float* first = StandardTableAt(c.model + 2);
    // Without a second model the first table is used unscaled. The continue also keeps 0 from
    // being turned into a table index below.
    if (c.second == 0) {
      EXPECT_EQ(drag.Scale(), 1.0f);
      for (float m : {0.3f, 1.0f, 2.2f}) EXPECT_FLOAT_EQ(drag.Cd(m), LookUpTable(first, m));
      continue;
    }
    const float* second = StandardTableAt(c.second + 2);
    // Agrees with the first model at the reference Mach, has the second model's shape elsewhere.
    EXPECT_NEAR(drag.Cd(c.mref), LookUpTable(first, c.mref), 1e-6);
    // The factor that makes both curves meet at the reference Mach; elsewhere the result is the
    // second table times this constant.
    const float k = LookUpTable(first, c.mref) / LookUpTable(second, c.mref);
    for (float m : {0.3f, 1.0f, 2.2f, 4.0f}) EXPECT_NEAR(drag.Cd(m), k * LookUpTable(second, m), 1e-6) << m;
  }
}

TEST(DragModel, GeometryEstimateIsPlausibleForAMatchBullet) {
  BulletData b = Bullet();
  BulletShape shape;
  char message[300];
  ASSERT_EQ(ValidateBullet(b, shape, message, sizeof message), kOk);
  // The overturning moment is taken about the centre of gravity, so the mass distribution has to
  // be computed before the yaw coefficients.
  const MassDistribution mass = ComputeMassDistribution(b);
  // Measured zero-yaw drag of 30-calibre boattail match bullets lies near 0.13 subsonic,
  // rises past Mach 1 and falls back to about 0.3 at Mach 2.
  struct Band {
    float mach, low, high;
  } bands[] = {
      {0.5f, 0.10f, 0.20f}, {0.8f, 0.10f, 0.20f}, {1.2f, 0.30f, 0.50f}, {2.0f, 0.25f, 0.40f}, {3.0f, 0.18f, 0.32f}};
  for (const Band& band : bands) {
    const float cd0 = EstimateZeroYawDrag(b, shape, band.mach);
    EXPECT_GT(cd0, band.low) << band.mach;
    EXPECT_LT(cd0, band.high) << band.mach;
    const YawCoefficients yaw = EstimateYawCoefficients(b, shape, mass.centreOfGravity, band.mach);
    // Spin-stabilised: statically unstable (positive overturning moment), positive lift.
    EXPECT_GT(yaw.overturning, 1.5f) << band.mach;
    EXPECT_LT(yaw.overturning, 5.0f) << band.mach;
    EXPECT_GT(yaw.lift, 1.0f) << band.mach;
    EXPECT_LT(yaw.lift, 4.0f) << band.mach;
    EXPECT_GT(yaw.yawDrag, 0.0f) << band.mach;
  }
  // A laminar boundary layer has less skin friction than a turbulent one.
  BulletData laminar = b;
  // Compared at Mach 0.5, where there is no wave drag to mask the difference in friction.
  laminar.boundaryLayer = 0;
  EXPECT_LT(EstimateZeroYawDrag(laminar, shape, 0.5f), EstimateZeroYawDrag(b, shape, 0.5f));
}

TEST(DragModel, BuiltTablesHoldTheEstimatesAtTheirMachPoints) {
  BulletData b = Bullet();
  BulletShape shape;
  char message[300];
  ASSERT_EQ(ValidateBullet(b, shape, message, sizeof message), kOk);
  // Any plausible value serves, provided Prepare and the direct estimate below receive the same
  // one.
  const float xcg = 2.4f;
  DragModel drag;
  ASSERT_EQ(drag.Prepare(b, shape, kOptionGeometryDrag | kOptionLift, xcg, true), kOk);
  // Table points lie 0.05 Mach apart, so these indices cover Mach 0.05 to 5, with 20 at exactly
  // Mach 1.
  for (int i : {1, 10, 20, 37, 60, 100}) {
    const float m = static_cast<float>(i) * 0.05f;
    EXPECT_FLOAT_EQ(drag.Cd(m), EstimateZeroYawDrag(b, shape, m)) << m;
    const YawCoefficients want = EstimateYawCoefficients(b, shape, xcg, m);
    const YawCoefficients got = drag.Yaw(m);
    EXPECT_FLOAT_EQ(got.lift, want.lift) << m;
    EXPECT_FLOAT_EQ(got.overturning, want.overturning) << m;
    EXPECT_FLOAT_EQ(got.yawDrag, want.yawDrag) << m;
  }
  // Between points: linear.
  const float mid = drag.Cd(1.025f);
  // Mach 1.025 is halfway between points 20 and 21, so linear interpolation must give their plain
  // mean.
  EXPECT_NEAR(mid, (EstimateZeroYawDrag(b, shape, 1.0f) + EstimateZeroYawDrag(b, shape, 1.05f)) / 2, 1e-5);
}
