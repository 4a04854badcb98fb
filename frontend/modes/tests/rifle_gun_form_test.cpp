/*
 * Drives the conversion between a stored gun and the form that edits it, in metric and imperial
 * units. ShowRifleGun fills a form from a gun, TakeRifleGun writes an edited form back, and
 * CheckRifleGun names the first value out of range. The bool passed to each of them selects
 * imperial units and has to match the units the form was filled in. Several tests go round the
 * loop, from gun to form to gun and back to a form, so a conversion wrong in one direction shows
 * up.
 */
#include "modes/rifle_gun_form.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/gun_details.h"
#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

constexpr double kPiForm = 3.14159265358979323846;

// The platform is declared before the app because members are built in that order and destroyed in
// reverse, so the app's platform outlives it. Each test gets a fresh pair.
struct RifleGunFormTest : ::testing::Test {
  vk::testing::FakePlatform platform;
  CAppData app{platform};
};

TEST_F(RifleGunFormTest, CalibreEntriesGiveTheirBoreAreas) {
  struct Case {
    int entry;
    // Entries 25 and -1 lie just outside the list and give a diameter of 0, hence a bore area of
    // 0.
    double diameter;
  } cases[] = {{0, 0.0045}, {5, 0.00556}, {14, 0.0076962}, {24, 0.00763}, {25, 0}, {-1, 0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(rifle_gun::CalibreDiameter(c.entry), c.diameter) << c.entry;
    EXPECT_DOUBLE_EQ(rifle_gun::CalibreBoreArea(c.entry), kPiForm * (c.diameter / 2) * (c.diameter / 2)) << c.entry;
  }
  // Calibre entry 0 stored: pi x 0.00225^2 m^2 whatever the bore area typed.
  CGunDetails gun(app, gun::kRifle);
  RifleGunForm form = ShowRifleGun(gun, false);
  form.calibre = 0;
  // This typed area must lose: a listed calibre decides the bore area, and 99 would be stored only
  // with kNoCalibre.
  form.boreArea = 99;
  TakeRifleGun(form, false, gun);
  EXPECT_EQ(gun.Calibre, 0);
  EXPECT_FLOAT_EQ(gun.rifle.boreArea, static_cast<float>(kPiForm * 0.00225 * 0.00225));
  // Shown again, the edit carries the calibre's bore area in square millimetres.
  EXPECT_NEAR(ShowRifleGun(gun, false).boreArea, kPiForm * 2.25 * 2.25, 1e-9);
}

TEST_F(RifleGunFormTest, NewRiflesAndPistolsTakeTheirDefaults) {
  struct Case {
    int kind;
    double barrel;
  } cases[] = {{gun::kRifle, 0.9}, {gun::kPistol, 0.15}};
  for (const Case& c : cases) {
    // Starting from a shotgun makes the type check below prove that the call changed it.
    CGunDetails gun(app, gun::kShotgun);
    rifle_gun::SetNewGunDefaults(gun, c.kind);
    EXPECT_EQ(gun.GunType, c.kind);
    EXPECT_DOUBLE_EQ(gun.barrelLength, c.barrel);
    // The barrel length is kept twice, as a double on the gun and as a float in gun.rifle, and
    // both must be set together.
    EXPECT_FLOAT_EQ(gun.rifle.barrelLength, static_cast<float>(c.barrel));
    EXPECT_DOUBLE_EQ(gun.barrels[0].velocity, 600.0);
    EXPECT_NEAR(ShowRifleGun(gun, false).barrelLength, c.barrel, 1e-6);
  }
}

TEST_F(RifleGunFormTest, AListedTwistRatioShowsItsLengthAndLocksTheEdit) {
  CGunDetails gun(app, gun::kRifle);
  gun.TwistRatio = 12;
  RifleGunForm form = ShowRifleGun(gun, false);
  EXPECT_EQ(form.twistRatio, 12);
  // 12 inches of 0.0254 m each.
  EXPECT_NEAR(form.twistLength, 0.3048, 1e-12);
  EXPECT_FALSE(form.twistEditable);
  EXPECT_DOUBLE_EQ(ShowRifleGun(gun, true).twistLength, 12);

  // No ratio (or one the combo does not list): the custom entry with the gun's length, editable.
  for (int ratio : {0, -3, 25}) {
    gun.TwistRatio = ratio;
    gun.rifle.twist = 0.2f;
    form = ShowRifleGun(gun, false);
    EXPECT_EQ(form.twistRatio, rifle_gun::kCustomTwist) << ratio;
    EXPECT_TRUE(form.twistEditable) << ratio;
    EXPECT_NEAR(form.twistLength, 0.2, 1e-6) << ratio;
  }
  // The form is still the one from the last pass, ratio 25 shown as custom. Taking it replaces
  // that unlisted ratio with 0 and keeps the typed length.
  form.twistLength = 0.35;
  TakeRifleGun(form, false, gun);
  EXPECT_EQ(gun.TwistRatio, 0);
  EXPECT_FLOAT_EQ(gun.rifle.twist, 0.35f);
  EXPECT_DOUBLE_EQ(TwistLengthShown(9, false), 9 * 0.0254);
}

TEST_F(RifleGunFormTest, ImperialValuesAreStoredInMetres) {
  CGunDetails gun(app, gun::kRifle);
  RifleGunForm form;
  form.barrelLength = 24;  // in
  form.twistRatio = 0;
  form.twistLength = 10;
  form.twistDirection = 0;
  form.chamberLength = 0.5;
  // Without a listed calibre the typed bore area is the one stored.
  form.calibre = rifle_gun::kNoCalibre;
  form.boreArea = 0.0536;  // in^2
  form.shotCount = 5;
  form.noFireSeconds = 1.25;
  form.sightHeight = 1.5;
  form.zeroDistance = 50;  // yd
  form.velocity = 2800;    // ft/s
  form.bc = 0.45;
  form.model = 7;
  TakeRifleGun(form, true, gun);
  EXPECT_NEAR(gun.ZeroDistance, 45.72, 1e-9);
  EXPECT_NEAR(gun.rifle.barrelLength, 24 * 0.0254, 1e-6);
  EXPECT_NEAR(gun.barrelLength, 24 * 0.0254, 1e-12);
  EXPECT_NEAR(gun.rifle.twist, 0.254, 1e-6);
  EXPECT_NEAR(gun.rifle.extraTravel, 0.0127, 1e-7);
  EXPECT_NEAR(gun.BeadBarrelDistance, 0.0381, 1e-12);
  EXPECT_NEAR(gun.barrels[0].velocity, 2800 * 0.3048, 1e-9);
  // A square inch is 0.0254 x 0.0254 = 0.00064516 square metres.
  EXPECT_NEAR(gun.rifle.boreArea, 0.0536 * 0.00064516, 1e-10);
  EXPECT_EQ(gun.rifle.rightHand, 0);
  // Seconds in the form, whole milliseconds in the gun: 1.25 becomes 1250.
  EXPECT_EQ(gun.NoFireTime, 1250u);
  EXPECT_EQ(gun.NumShots, 5);
  EXPECT_EQ(gun.Calibre, rifle_gun::kNoCalibre);
  EXPECT_EQ(gun.bullet.dragModel, 7);
  EXPECT_FLOAT_EQ(gun.bullet.bc, 0.45f);

  // Shown again in the same units, the values come back.
  const RifleGunForm again = ShowRifleGun(gun, true);
  // The tolerance is loose here and for the bore area because gun.rifle holds them as floats; the
  // values checked to 1e-9 are stored as doubles.
  EXPECT_NEAR(again.barrelLength, 24, 1e-4);
  EXPECT_NEAR(again.zeroDistance, 50, 1e-9);
  EXPECT_NEAR(again.velocity, 2800, 1e-9);
  EXPECT_NEAR(again.boreArea, 0.0536, 1e-6);
  EXPECT_NEAR(again.noFireSeconds, 1.25, 1e-12);
  EXPECT_EQ(again.calibre, rifle_gun::kNoCalibre);
  // In metric units the bore area is in square millimetres.
  EXPECT_NEAR(ShowRifleGun(gun, false).boreArea, 0.0536 * 645.16, 1e-3);
}

TEST_F(RifleGunFormTest, OkRefusesValuesOutsideTheirRanges) {
  CGunDetails gun(app, gun::kRifle);
  RifleGunForm good = ShowRifleGun(gun, false);
  good.shotCount = 1;
  good.bc = 0.3;
  good.velocity = 600;
  good.zeroDistance = 100;
  good.noFireSeconds = 0;
  // The baseline has to pass, so that each refusal below comes from the case's own change.
  ASSERT_FALSE(CheckRifleGun(good, false).has_value());
  struct Case {
    const char* what;
    void (*change)(RifleGunForm&);
    unsigned label;  // 0: accepted
  } cases[] = {
      {"30 shots", [](RifleGunForm& f) { f.shotCount = 30; }, 0},
      {"no shots", [](RifleGunForm& f) { f.shotCount = 0; }, 153},
      {"31 shots", [](RifleGunForm& f) { f.shotCount = 31; }, 153},
      {"no-fire time 10 s", [](RifleGunForm& f) { f.noFireSeconds = 10; }, 0},
      {"no-fire time above 10 s", [](RifleGunForm& f) { f.noFireSeconds = 10.01; }, 152},
      {"negative no-fire time", [](RifleGunForm& f) { f.noFireSeconds = -0.5; }, 152},
      {"BC 0", [](RifleGunForm& f) { f.bc = 0; }, 120},
      {"negative BC", [](RifleGunForm& f) { f.bc = -0.2; }, 120},
      {"muzzle velocity 0", [](RifleGunForm& f) { f.velocity = 0; }, 122},
      {"zero distance 0", [](RifleGunForm& f) { f.zeroDistance = 0; }, 151},
      {"NaN velocity", [](RifleGunForm& f) { f.velocity = std::nan(""); }, 122},
      {"the first fault is named", [](RifleGunForm& f) { f.bc = 0, f.shotCount = 0; }, 153},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's bad value out of the next.
    RifleGunForm form = good;
    c.change(form);
    const auto fault = CheckRifleGun(form, false);
    EXPECT_EQ(fault ? fault->label : 0u, c.label) << c.what;
  }
  // The limits are in the shown unit: 2800 ft/s passes in imperial units, not as m/s.
  good.velocity = 2800;
  EXPECT_FALSE(CheckRifleGun(good, true).has_value());
  // Asserted first, since reading through an empty optional is undefined. Only the velocity
  // differs from the accepted form, so the control named is the velocity's.
  ASSERT_TRUE(CheckRifleGun(good, false).has_value());
  EXPECT_EQ(CheckRifleGun(good, false)->control, 1091);
}

}  // namespace
