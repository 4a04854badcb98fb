/*
 * Exercises the interior ballistics of the library, from checks of the case record through seating
 * volume and bullet mass distribution to the powder burn and the search for a charge. Most tests
 * build a Cartridge, which loads a fresh library with fixture records; a burn then leaves a
 * history inside the library that BurnData resamples, so the burn has to come first. Expected
 * values come from textbook geometry, conservation laws and comparisons between runs, not from
 * stored outputs. Error cases are tables of rows, each pairing a record with the code it must
 * produce.
 */
#include "ballistics/interior.h"
#include "ballistics/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace trajex;
using namespace trajex::testing;

namespace {

constexpr double kPiD = 3.141592653589793;

// A powder whose specific energy is that of a common single-base rifle powder.
PowderData RiflePowder(float charge = 0.00285f) {
  // The tests multiply this field by gamma - 1 to get the force of the gas law: 0.24 * 4.0e6 =
  // 0.96e6 J/kg. The fixture's own 1.0e6 would give just a quarter of that.
  PowderData p = Powder(charge);
  p.force = 4.0e6f;
  return p;
}

// A library with rifle, bullet, case and powder set.
struct Cartridge {
  Library lib;
  // Parameters are taken by value so that the setters get addresses of private copies a caller may
  // have altered. The checks are EXPECT because gtest's ASSERT macros return from the function and
  // cannot be used in a constructor. They also mean that a record passed here must be valid on its
  // own; errors that arise from combining records show up later.
  explicit Cartridge(CaseData c = Case(), PowderData p = RiflePowder(), BulletData b = Bullet()) {
    lib.Init();
    SetFlightRecords(lib, b);
    EXPECT_EQ(lib.SetCase(&c), kOk);
    EXPECT_EQ(lib.SetPowder(&p), kOk);
  }
  // Checks the return code and hands the result back even when a failure was expected, so a caller
  // testing an error should ignore the contents.
  BurnResult Burn(int expect = kOk) {
    BurnResult r{};
    r.size = sizeof r;
    EXPECT_EQ(lib.Burn(&r), expect);
    return r;
  }
};

// Volume of a frustum of radii a and b over length h, by the textbook formula.
double Frustum(double a, double b, double h) { return kPiD * h * (a * a + a * b + b * b) / 3; }

// Volume of the fixture bullet inside the fixture case: a cylinder down to the boattail, then
// the boattail frustum.
double SeatedVolume() {
  // The depth is 11.7 mm: 8.2 mm of cylinder and 3.5 mm of boattail. That makes about 0.394 +
  // 0.138 = 0.531 ml, leaving roughly 3.069 ml of the 3.6 ml case.
  const double depth = 0.0513 + 0.0315 - 0.0711;
  return kPiD * 0.00782 * 0.00782 / 4 * (depth - 0.0035) + Frustum(0.00391, 0.00315, 0.0035);
}

}  // namespace

TEST(CaseCheck, EveryErrorOfTheCaseRecord) {
  // Limits are probed just past the edge, such as 9 mm against 10 or 5.9 against 6, and equality
  // with the case length must be refused too. The NaN row matters because comparisons with NaN are
  // false, so a check written as "refuse if too short" would let it through.
  struct Row {
    const char* name;
    std::function<void(CaseData&)> change;
    int error;
  } rows[] = {
      {"valid", [](CaseData&) {}, kOk},
      {"no profile points", [](CaseData& c) { c.point1Diameter = c.point2Diameter = 0; }, kOk},
      {"point 1 empty: point 2 moves up", [](CaseData& c) { c.point1Diameter = 0; }, kOk},
      {"case under 10 mm", [](CaseData& c) { c.caseLength = 0.009f; }, kCaseLengthInvalid},
      {"overall = case length", [](CaseData& c) { c.overallLength = c.caseLength; }, kCaseLengthInvalid},
      {"case length NaN", [](CaseData& c) { c.caseLength = std::numeric_limits<float>::quiet_NaN(); },
       kCaseLengthInvalid},
      {"head under 6 mm", [](CaseData& c) { c.headDiameter = 0.0059f; }, kHeadOrNeckTooSmall},
      {"neck under 6 mm", [](CaseData& c) { c.neckDiameter = 0.0059f; }, kHeadOrNeckTooSmall},
      {"point 1 under 10 mm", [](CaseData& c) { c.point1Distance = 0.009f; }, kCaseProfileInvalid},
      {"point 1 at the mouth", [](CaseData& c) { c.point1Distance = c.caseLength; }, kCaseProfileInvalid},
      {"point 1 diameter negative", [](CaseData& c) { c.point1Diameter = -0.01f; }, kCaseProfileInvalid},
      {"point 2 before point 1", [](CaseData& c) { c.point2Distance = 0.03f; }, kCaseProfileInvalid},
      {"point 2 at the mouth", [](CaseData& c) { c.point2Distance = c.caseLength; }, kCaseProfileInvalid},
      {"case type 6", [](CaseData& c) { c.caseType = 6; }, kCaseTypeInvalid},
      {"case type -1", [](CaseData& c) { c.caseType = -1; }, kCaseTypeInvalid},
  };
  for (const Row& c : rows) {
    // A fresh library per row keeps the valid bit of an accepted record from leaking into the next
    // row, where a refusal must leave the bit clear.
    Library lib;
    lib.Init();
    CaseData record = Case();
    c.change(record);
    EXPECT_EQ(lib.SetCase(&record), c.error) << c.name;
    EXPECT_EQ((lib.ValidBits() & kCaseValid) != 0, c.error == kOk) << c.name;
  }
  // Point 2 alone is moved into point 1.
  Library lib;
  lib.Init();
  CaseData record = Case();
  record.point1Diameter = 0;
  ASSERT_EQ(lib.SetCase(&record), kOk);
  // Exact comparison is right here because the values are moved, not computed. Point 2 must end up
  // empty, or the same profile point would count twice.
  EXPECT_EQ(lib.Case().point1Distance, 0.0432f);
  EXPECT_EQ(lib.Case().point1Diameter, 0.01100f);
  EXPECT_EQ(lib.Case().point2Distance, 0.0f);
}

TEST(CaseCheck, CustomHeadTable) {
  auto table = [](std::initializer_list<CasePoint> points) {
    CaseData c = Case();
    c.caseType = 5;
    // Unused slots hold the end pair {-1, 0}, so a short list is terminated even if the row does
    // not spell out its end. The list is copied without a bound and must fit headProfile.
    for (CasePoint& p : c.headProfile) p = {-1.0f, 0.0f};
    int i = 0;
    for (const CasePoint& p : points) c.headProfile[i++] = p;
    return c;
  };
  struct Row {
    const char* name;
    CaseData record;
    int error;
  } rows[] = {
      {"valid", table({{0, 0.010f}, {0.002f, 0.008f}, {0.004f, 0.004f}, {-1, 0}}), kOk},
      {"ten pairs without an end",
       table({{0, 0.01f},
              {1, 0.01f},
              {2, 0.01f},
              {3, 0.01f},
              {4, 0.01f},
              {5, 0.01f},
              {6, 0.01f},
              {7, 0.01f},
              {8, 0.01f},
              {9, 0.004f}}),
       kOk},
      {"first x not 0", table({{0.001f, 0.01f}, {0.002f, 0.004f}, {-1, 0}}), kNoViewOrBadCaseTable},
      {"x going back", table({{0, 0.01f}, {0.003f, 0.008f}, {0.002f, 0.004f}, {-1, 0}}), kNoViewOrBadCaseTable},
      {"end pair not at 0", table({{0, 0.01f}, {0.002f, 0.004f}, {-1, 0.5f}}), kNoViewOrBadCaseTable},
      // The last value is the scale's square: zero or negative is refused, not divided by.
      {"last value 0", table({{0, 0.01f}, {0.002f, 0.0f}, {-1, 0}}), kNoViewOrBadCaseTable},
      {"last value negative", table({{0, 0.01f}, {0.002f, -0.004f}, {-1, 0}}), kNoViewOrBadCaseTable},
      {"last value NaN", table({{0, 0.01f}, {0.002f, std::numeric_limits<float>::quiet_NaN()}, {-1, 0}}),
       kNoViewOrBadCaseTable},
  };
  for (Row& c : rows) {
    Library lib;
    lib.Init();
    EXPECT_EQ(lib.SetCase(&c.record), c.error) << c.name;
  }
}

TEST(Seating, CaseVolumeLeftByTheSeatedBullet) {
  Cartridge cart;
  float volume = 0;
  ASSERT_EQ(cart.lib.GetCaseVolume(&volume), kOk);
  // The expected value is about 3.069e-6 cubic metres, so the tolerance is some three parts in a
  // million, enough for float rounding but not for a wrong boattail.
  EXPECT_NEAR(volume, 3.6e-6 - SeatedVolume(), 1e-11);

  // The lengths are chosen around the seating depth. An overall length of 79.3 mm leaves 3.5 mm in
  // the case, exactly the boattail. At 69.3 mm the depth is 13.5 mm, more than the 13 mm behind
  // the nose, so the nose starts below the mouth. In the last row the capacity equals the seated
  // volume and nothing is left for powder.
  struct Row {
    const char* name;
    std::function<void(CaseData&)> change;
    int error;
  } rows[] = {
      {"boattail at the mouth", [](CaseData& c) { c.overallLength = 0.0513f + 0.0315f - 0.0035f; },
       kBoattailAtCaseMouth},
      {"nose inside the case", [](CaseData& c) { c.overallLength = 0.0513f + 0.0180f; }, kBulletInsideCase},
      {"bullet fills the case", [](CaseData& c) { c.capacity = static_cast<float>(SeatedVolume()); },
       kBulletInsideCase},
  };
  for (const Row& c : rows) {
    CaseData record = Case();
    c.change(record);
    // The constructor expects SetCase to succeed, so these records pass the case's own checks and
    // fail only once the bullet is considered.
    Cartridge bad(record);
    EXPECT_EQ(bad.lib.GetCaseVolume(&volume), c.error) << c.name;
    // The simulation must refuse with the same code as the volume query.
    bad.Burn(c.error);
  }
}

TEST(MassDistribution, HomogeneousBulletMatchesClosedForms) {
  // A cone-nosed bullet (Rt/R 0: an ogive of 100 m is straight to within a micrometre) of one
  // material, summed from textbook frustum formulas: volume, centroid and axial inertia.
  BulletData b = Bullet();
  b.rtr = 0.0f;
  b.ogiveRadius = 0.0f;
  // Without a jacket the bullet is one material, which the closed forms below require.
  b.jacketExtent = 0.0f;
  Library lib;
  lib.Init();
  ASSERT_EQ(lib.SetBullet(&b), kOk);
  const MassDistribution m = ComputeMassDistribution(lib.Bullet());

  // Nose, shank and boattail, with radii that are half the record's meplat, body and base
  // diameters. The shank is what remains: 31.5 - 18.5 - 3.5 = 9.5 mm.
  struct Piece {
    double x0, a, b, h;  // start from the tip, radii, length
  } pieces[] = {{0, 0.00075, 0.00391, 0.0185},
                {0.0185, 0.00391, 0.00391, 0.0315 - 0.0185 - 0.0035},
                {0.0315 - 0.0035, 0.00391, 0.00315, 0.0035}};
  double volume = 0, moment = 0, inertia = 0;
  // The centroid is measured from the end of radius a; for equal radii it reduces to 6 / 12 = half
  // the length, and x0 then shifts it to the tip. The inertia formula divides by b - a, so the
  // shank needs the separate cylinder branch. Inertia is summed for unit density and scaled
  // afterwards.
  for (const Piece& p : pieces) {
    const double v = Frustum(p.a, p.b, p.h);
    const double centroid =
        p.h * (p.a * p.a + 2 * p.a * p.b + 3 * p.b * p.b) / (4 * (p.a * p.a + p.a * p.b + p.b * p.b));
    volume += v;
    moment += v * (p.x0 + centroid);
    // Integral of pi r^4 / 2 along a linear radius.
    inertia += std::fabs(p.a - p.b) < 1e-12 ? kPiD * std::pow(p.a, 4) / 2 * p.h
                                            : kPiD * p.h * (std::pow(p.b, 5) - std::pow(p.a, 5)) / (10 * (p.b - p.a));
  }
  const double density = 0.01134 / volume;
  EXPECT_NEAR(m.volume, volume, 0.002 * volume);
  // The library gives the centre of gravity in calibres from the tip, hence the division by the
  // diameter.
  EXPECT_NEAR(m.centreOfGravity, moment / volume / 0.00782, 0.002 * moment / volume / 0.00782);
  EXPECT_NEAR(m.axialInertia, density * inertia, 0.003 * density * inertia);
}

TEST(MassDistribution, JacketOfTheCoreDensityChangesNothing) {
  BulletData plain = Bullet();
  plain.jacketExtent = 0.0f;
  Library lib;
  lib.Init();
  ASSERT_EQ(lib.SetBullet(&plain), kOk);
  const MassDistribution solid = ComputeMassDistribution(lib.Bullet());
  // The extents cover a jacket ending inside the nose, one of exactly the bullet's length, and one
  // far longer than the bullet, which must act as if cut off at the base.
  for (float extent : {0.01f, 0.0315f, 1.0f}) {
    BulletData jacketed = Bullet();
    jacketed.jacketExtent = extent;
    // Mass over volume is the mean density, so jacket and core come out equal and the boundary
    // between them must have no effect.
    jacketed.jacketDensity = 0.01134f / solid.volume;
    ASSERT_EQ(lib.SetBullet(&jacketed), kOk);
    const MassDistribution m = ComputeMassDistribution(lib.Bullet());
    EXPECT_NEAR(m.volume, solid.volume, 1e-4 * solid.volume) << extent;
    EXPECT_NEAR(m.centreOfGravity, solid.centreOfGravity, 1e-4 * solid.centreOfGravity) << extent;
    EXPECT_NEAR(m.axialInertia, solid.axialInertia, 1e-4 * solid.axialInertia) << extent;
  }
  // A dense jacket over a light core moves mass outward: more inertia for the same mass.
  BulletData heavy = Bullet();
  // The total mass stays at 11.34 g, so doubling the jacket's density over the mean makes the core
  // lighter.
  heavy.jacketDensity = 2.0f * 0.01134f / solid.volume;
  ASSERT_EQ(lib.SetBullet(&heavy), kOk);
  EXPECT_GT(ComputeMassDistribution(lib.Bullet()).axialInertia, 1.05f * solid.axialInertia);
}

TEST(Coppock, ClosedFormBehavesAsInteriorBallistics) {
  Cartridge cart;
  // Barrel length comes from the rifle record, not from CoppockData, so the rifle is set again
  // before each run. The result is rebuilt with its size and zeros, which keeps values of an
  // earlier run from passing as new ones.
  auto run = [&](float charge, float web, float rate, float barrel, CoppockResult& r, float heatLoss = 1.0f) {
    RifleData rifle = Rifle();
    rifle.barrelLength = barrel;
    cart.lib.SetRifle(&rifle);
    CoppockData d{sizeof(CoppockData),
                  0,
                  3.6e-6f,
                  0.0082f,
                  charge,
                  0,
                  rate,
                  1.0e6f,
                  3000.0f,
                  web,
                  0.002f,
                  1.24f,
                  0.001f,
                  heatLoss,
                  5.0f};
    r = CoppockResult{sizeof(CoppockResult), 0, 0, 0, 0, 0, 0, 0};
    return cart.lib.Coppock(&d, &r);
  };
  CoppockResult base, moreCharge, longer, scaled;
  ASSERT_EQ(run(0.00285f, 0.0005f, 0.7f, 0.61f, base), kOk);
  // Broad plausibility bands, 700 to 1000 m/s and 200 to 800 MPa; the comparisons between runs
  // below are the sharper test.
  EXPECT_GT(base.muzzleVelocity, 700.0f);
  EXPECT_LT(base.muzzleVelocity, 1000.0f);
  EXPECT_GT(base.peakPressure, 2e8f);
  EXPECT_LT(base.peakPressure, 8e8f);
  EXPECT_GT(base.webAtPeak, 0.0f);
  EXPECT_LT(base.webAtPeak, 1.0f);
  EXPECT_LT(base.peakTravel, base.burntTravel);
  ASSERT_EQ(run(0.0030f, 0.0005f, 0.7f, 0.61f, moreCharge), kOk);
  EXPECT_GT(moreCharge.muzzleVelocity, base.muzzleVelocity);
  EXPECT_GT(moreCharge.peakPressure, base.peakPressure);
  ASSERT_EQ(run(0.00285f, 0.0005f, 0.7f, 0.71f, longer), kOk);
  EXPECT_GT(longer.muzzleVelocity, base.muzzleVelocity);
  // The barrel's length reaches the peak only through the heat lost to its walls.
  EXPECT_LT(longer.peakPressure, base.peakPressure);
  CoppockResult cool, coolLonger;
  ASSERT_EQ(run(0.00285f, 0.0005f, 0.7f, 0.61f, cool, 0.0f), kOk);
  ASSERT_EQ(run(0.00285f, 0.0005f, 0.7f, 0.71f, coolLonger, 0.0f), kOk);
  // With no heat loss the barrel length must drop out of the peak altogether, which is why this is
  // an exact comparison.
  EXPECT_EQ(coolLonger.peakPressure, cool.peakPressure);
  EXPECT_GT(cool.peakPressure, base.peakPressure);
  // The characteristic velocity goes as web over burning rate.
  ASSERT_EQ(run(0.00285f, 0.001f, 1.4f, 0.61f, scaled), kOk);
  // Web and rate are both doubled, 0.5 to 1 mm and 0.7 to 1.4, so their quotient and with it the
  // velocity must stay the same.
  EXPECT_NEAR(scaled.characteristicVelocity, base.characteristicVelocity, 1e-4f * base.characteristicVelocity);

  // The log is declared before the library that holds its address, so it is destroyed after it.
  TraceLog log;
  Library traced(&log);
  traced.Init();
  SetFlightRecords(traced);
  CaseData c = Case();
  traced.SetCase(&c);
  // The same load as the base run but with a charge of 0. It must end in an error code and one
  // trace line, leaving the caller's result untouched.
  CoppockData none{sizeof(CoppockData),
                   0,
                   3.6e-6f,
                   0.0082f,
                   0.0f,
                   0,
                   0.7f,
                   1.0e6f,
                   3000.0f,
                   0.0005f,
                   0.002f,
                   1.24f,
                   0.001f,
                   1.0f,
                   5.0f};
  CoppockResult r{sizeof(CoppockResult), 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(traced.Coppock(&none, &r), kFloatingPointFault);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "TRAJEX: Error calculating Coppock's model!\n");
  EXPECT_EQ(r.muzzleVelocity, 0.0f) << "not copied back on failure";
}

TEST(Burn, ResultsAreConsistentWithTheGasLaw) {
  Cartridge cart;
  const BurnResult r = cart.Burn();
  // The effective mass W is the bullet's mass plus 5 %; the muzzle energy further down uses the
  // plain mass.
  const double C = 0.00285, W = 1.05 * 0.01134;
  // Lagrange's pressure gradient: g3 is mean over base pressure and g is mean over breech
  // pressure. Here g3 = 1.080 and g = 0.964, so the breech sees about 3.7 % more than the mean and
  // the bullet's base about 7.4 % less.
  const double g3 = 1 + C / (3 * W), g = g3 / (1 + C / (2 * W));
  // The barrel length includes the chamber, and the bullet's base starts 11.7 mm inside the case:
  // 610 - 51.3 + 11.7 = 570.4 mm.
  EXPECT_NEAR(r.totalTravel, 0.61 - 0.0513 + (0.0513 + 0.0315 - 0.0711), 1e-6);
  EXPECT_NEAR(r.peakBreechPressure, r.peakMeanPressure / g, 1e-5 * r.peakBreechPressure);
  EXPECT_NEAR(r.peakBasePressure, r.peakMeanPressure / g3, 1e-5 * r.peakBasePressure);
  EXPECT_GT(r.peakBreechPressure, r.peakMeanPressure);
  EXPECT_NEAR(r.muzzleEnergy, 0.5 * 0.01134 * r.muzzleVelocity * r.muzzleVelocity, 1e-4 * r.muzzleEnergy);
  EXPECT_NEAR(r.efficiency, r.muzzleEnergy * 100.0 / (4.0e6 * C), 1e-4 * r.efficiency);
  EXPECT_GT(r.muzzleVelocity, 600.0f);
  EXPECT_LT(r.muzzleVelocity, 1100.0f);
  EXPECT_GT(r.shotStartTime, 0.0f);
  EXPECT_GT(r.barrelTime, 0.0f);
  EXPECT_LT(r.peakTime, r.barrelTime);
  EXPECT_LT(r.peakTravel, r.totalTravel);
  EXPECT_GT(r.peakBurnt, r.shotStartBurnt);
  EXPECT_LE(r.muzzleBurnt, 1.0f);

  // Every sampled state obeys Resal's equation: P (V - eta C z) = f C z - (gamma - 1)(W + C/3) v^2 / 2,
  // plus the air first in the case.
  BurnSampleRequest req{sizeof(BurnSampleRequest), 0, 0.0f, 20, kSampleByTravel, 0, 0};
  BurnSample samples[20];
  ASSERT_EQ(cart.lib.BurnData(&req, samples), kOk);
  ASSERT_EQ(req.written, 20);
  const double f = 0.24 * 4.0e6, eta = 0.001;
  // Free volume at ignition is the case less the seated bullet and the solid powder: about 3.069 -
  // 1.781 = 1.287 ml.
  const double v0 = 3.6e-6 - SeatedVolume() - C / 1600;
  for (const BurnSample& s : samples) {
    const double gas =
        (f * C * s.burnt - 0.24 * (W + C / 3) * s.velocity * s.velocity / 2) / (s.freeVolume - eta * C * s.burnt);
    // Air starts at 1e5 Pa in v0 and its pressure falls in inverse proportion to the free volume.
    const double air = 1e5 * v0 / s.freeVolume;
    EXPECT_NEAR(s.meanPressure, gas + air, 2e-3 * s.meanPressure) << "travel " << s.travel;
    // Free volume: the initial one plus the bore behind the bullet and the burnt powder.
    const double inCase = std::min<double>(s.travel, 0.0513 + 0.0315 - 0.0711);
    // For the first 11.7 mm the bullet withdraws from the case and frees volume at its own section
    // of 4.80e-5; after that the smaller bore section counts. Burnt powder adds the space its
    // solid grains took up.
    const double volume =
        v0 + kPiD * 0.00782 * 0.00782 / 4 * inCase + 4.77e-5 * (s.travel - inCase) + s.burnt * C / 1600;
    EXPECT_NEAR(s.freeVolume, volume, 1e-4 * volume) << "travel " << s.travel;
  }
}

TEST(Burn, FailuresOfTheSimulation) {
  // Each row stops the run at a different stage: 4.91 g of solid powder leaves no room before
  // ignition, a start pressure of 1e11 Pa is not reached before burnout, and a very low vivacity
  // burns too slowly to drive the bullet out.
  struct Row {
    const char* name;
    std::function<void(CaseData&, PowderData&)> change;
    int error;
  } rows[] = {
      {"solid powder fills the case",
       [](CaseData&, PowderData& p) { p.charge = static_cast<float>((3.6e-6 - SeatedVolume()) * 1600); },
       kNoFreeVolume},
      {"all burnt before the bullet moves", [](CaseData& c, PowderData&) { c.shotStartPressure = 1e11f; },
       kBurntBeforeShotStart},
      {"still in the barrel", [](CaseData&, PowderData& p) { p.vivacity = 0.0002f; }, kStillInBarrel},
  };
  for (const Row& c : rows) {
    CaseData cs = Case();
    PowderData p = RiflePowder();
    c.change(cs, p);
    Cartridge cart(cs, p);
    cart.Burn(c.error);
    // A failed run must not offer a history for BurnData to sample.
    EXPECT_EQ(cart.lib.ValidBits() & kBurnHistoryValid, 0) << c.name;
  }
}

TEST(BurnData, ResamplesTheHistory) {
  Cartridge cart;
  BurnSampleRequest req{sizeof(BurnSampleRequest), 0, 0.0f, 2, 0, 0, 0};
  BurnSample samples[8];
  EXPECT_EQ(cart.lib.BurnData(&req, samples), kRecordNotSet) << "no history yet";
  const BurnResult r = cart.Burn();

  // Two samples by travel: the shot start and the muzzle.
  req = {sizeof(BurnSampleRequest), 0, 0.0f, 2, kSampleByTravel, 0, 0};
  ASSERT_EQ(cart.lib.BurnData(&req, samples), kOk);
  EXPECT_EQ(req.written, 2);
  // A step of 0 asks the library to choose one: the whole span over one interval fewer than the
  // samples.
  EXPECT_FLOAT_EQ(req.step, r.totalTravel);
  EXPECT_EQ(samples[0].travel, 0.0f);
  EXPECT_EQ(samples[0].state, kShotStartState);
  // Time counts from the moment the bullet starts to move, not from ignition.
  EXPECT_EQ(samples[0].time, 0.0f);
  EXPECT_FLOAT_EQ(samples[1].travel, r.totalTravel);
  EXPECT_EQ(samples[1].state, kMuzzleState);
  EXPECT_FLOAT_EQ(samples[1].velocity, r.muzzleVelocity);
  EXPECT_FLOAT_EQ(samples[1].time, r.barrelTime);

  // By time from shot start, with a caller's step larger than needed: kept.
  req = {sizeof(BurnSampleRequest), 0, 1.0f, 5, 0, 0, 0};
  ASSERT_EQ(cart.lib.BurnData(&req, samples), kOk);
  EXPECT_EQ(req.step, 1.0f);
  EXPECT_EQ(req.written, 1) << "the muzzle ends the sampling";
  // A step too small is raised to span the barrel time.
  req = {sizeof(BurnSampleRequest), 0, 1e-9f, 5, 0, 0, 0};
  ASSERT_EQ(cart.lib.BurnData(&req, samples), kOk);
  // Five samples make four intervals. The requested 1e-9 s would have covered only 4 ns, so it is
  // raised to a quarter of the barrel time, and the raised value is written back to the request.
  EXPECT_FLOAT_EQ(req.step, r.barrelTime / 4);
  EXPECT_EQ(req.written, 5);
  for (int i = 1; i < 5; ++i) {
    EXPECT_NEAR(samples[i].time, i * r.barrelTime / 4, 1e-9) << i;
    EXPECT_GT(samples[i].velocity, samples[i - 1].velocity) << i;
  }

  // From ignition: the standing bullet's states come first, times before the shot start negative.
  req = {sizeof(BurnSampleRequest), 0, 0.0f, 8, kSampleFromIgnition, 0, 0};
  ASSERT_EQ(cart.lib.BurnData(&req, samples), kOk);
  EXPECT_EQ(req.written, 8);
  EXPECT_FLOAT_EQ(samples[0].time, -r.shotStartTime);
  EXPECT_EQ(samples[0].state, kBulletStanding);
  EXPECT_EQ(samples[0].travel, 0.0f);

  req = {sizeof(BurnSampleRequest), 0, 0.0f, 1, 0, 0, 0};
  // A single sample has no interval to span, so two is the minimum.
  EXPECT_EQ(cart.lib.BurnData(&req, samples), kTooFewSamples);
}

TEST(ChargeSearch, FindsChargesForTargetsAndLimits) {
  Cartridge cart;
  // Starts each search from a zeroed check and result with a tolerance of 1, then lets the caller
  // set its limits. A limit left at zero counts as not set. In the limits array, entry 0 bounds
  // the breech pressure, 1 the muzzle velocity and 2 the fill.
  auto check = [&](const std::function<void(PowderCheck&)>& set, PowderCheck& c, BurnResult& r) {
    c = PowderCheck{};
    c.size = sizeof c;
    c.version = 1;
    c.tolerance = 1.0f;
    set(c);
    r = BurnResult{};
    r.size = sizeof r;
    return cart.lib.CheckPowder(&c, &r);
  };
  PowderCheck c;
  BurnResult r;
  // A velocity target.
  ASSERT_EQ(check([](PowderCheck& c) { c.limits[1].target = 800.0f; }, c, r), kOk);
  EXPECT_NEAR(r.muzzleVelocity, 800.0f, 8.0f);
  // A fill of 1 is powder at bulk density filling the space behind the seated bullet, about
  // 3.069e-6 * 900 = 2.76 g.
  EXPECT_NEAR(c.charge, c.fill * (3.6e-6 - SeatedVolume()) * 900, 1e-9);
  // The divisor 8 is 1 % of the target, so a result 4 m/s off has a deviation of 0.5.
  EXPECT_NEAR(c.deviation, std::fabs(r.muzzleVelocity - 800.0f) / 8.0f, 1e-3);
  // The search leaves a burn history behind, so BurnData can follow without a separate burn.
  EXPECT_NE(cart.lib.ValidBits() & kBurnHistoryValid, 0);
  // A pressure ceiling with a velocity window: the middle of the window is aimed at.
  ASSERT_EQ(check(
                [](PowderCheck& c) {
                  c.limits[0].maximum = 4.0e8f;
                  c.limits[1].minimum = 700.0f;
                  c.limits[1].maximum = 900.0f;
                },
                c, r),
            kOk);
  EXPECT_NEAR(r.muzzleVelocity, 800.0f, 8.0f);
  // The ceiling is allowed the same 1 % as the velocity.
  EXPECT_LE(r.peakBreechPressure, 4.0e8f * 1.01f);
  // No limits at all: a full case that burns out near the muzzle.
  ASSERT_EQ(check([](PowderCheck&) {}, c, r), kOk);
  EXPECT_GT(c.fill, 0.85f);
  EXPECT_LT(c.fill, 1.1f);
  EXPECT_GT(r.muzzleBurnt, 0.95f);
  // Inconsistent targets and impossible limits.
  EXPECT_EQ(check([](PowderCheck& c) { c.limits[1] = {900.0f, 0.0f, 800.0f}; }, c, r), kInconsistentCheckTargets);
  // The minimum exceeds the maximum, a contradiction even with no target given.
  EXPECT_EQ(check([](PowderCheck& c) { c.limits[1] = {700.0f, 600.0f, 0.0f}; }, c, r), kInconsistentCheckTargets);
  EXPECT_EQ(check([](PowderCheck& c) { c.limits[1] = {-1.0f, 0.0f, 0.0f}; }, c, r), kInconsistentCheckTargets);
  // Powder cannot fill beyond its solid density (1600 / 900 = 1.78 times the bulk fill).
  EXPECT_EQ(check([](PowderCheck& c) { c.limits[2] = {1.9f, 2.0f, 0.0f}; }, c, r), kNoChargeMeetsLimits);
}
