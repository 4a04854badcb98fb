/*
 * Checks the binding to the ballistics library and the rifle simulation built on it, mostly by
 * reading the calls and queries a recorder has logged. A computation hands the library location,
 * weather, sight and calculation records, zeroes the gun if there is one, asks for a shot at each
 * metre and then at the target's range, and places that last answer as impact and miss. Window
 * shots leave their result in lastShot and the trajectory table, while impact points for the
 * projector go to a group of the caller's. Bind has to succeed first, or computations answer that
 * the library is not loaded. Timing runs on a clock set by hand, so limits can be tested to the
 * millisecond.
 */
#include "modes/rifle_simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <cstring>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "modes_test_support.h"
#include "rifle_test_support.h"

namespace vk::testing {
namespace {

// ---- the binding ----

struct BindingFixture {
  FakeTrajexLoader loader;
  RecordingTrajexReporter reporter;
  // Declared last because it takes references to the two members above, which must exist before it
  // and outlive it.
  CTrajexDll dll{loader, reporter};
};

// The expected path is a full one in the program's own folder, so the library is not left to a
// search. RFInit comes before RFVersion, and the binding counts as ready only after a successful
// start.
TEST(TrajexBinding, BindsBesideTheProgramInitialisesThenAsksTheVersionOnce) {
  BindingFixture f;
  ASSERT_TRUE(f.dll.Bind());
  EXPECT_TRUE(f.dll.IsReady());
  ASSERT_EQ(f.loader.loaded.size(), 1u);
  EXPECT_EQ(f.loader.loaded[0], CString(L"C:\\Velkora\\Trajex.DLL"));
  EXPECT_EQ(f.loader.recorder.calls, (std::vector<std::string>{"RFInit", "RFVersion"}));
  EXPECT_TRUE(f.reporter.boxes.empty());

  // A second Bind on a ready binding loads and calls nothing.
  EXPECT_TRUE(f.dll.Bind());
  EXPECT_EQ(f.loader.loaded.size(), 1u);
  EXPECT_EQ(f.loader.recorder.calls.size(), 2u);
  EXPECT_EQ(f.loader.released, 0);
}

// The functions are looked up before the first one is called, so a missing name leaves the call
// list empty. A library that was loaded and then turned down is released exactly once; one that
// could not be loaded has nothing to release.
TEST(TrajexBinding, FailuresLeaveItUnloadedWithTheirBox) {
  struct Case {
    const char* missing;
    // Matters only in the row with 515. In the rows with -1 the binding gives up before RFInit is
    // called, as their empty call lists show.
    int initAnswer;
    bool present;
    // A library that is not there is no cause for a message, while one that is there but unusable
    // gets a box with the reason.
    const wchar_t* box;  // none: no box
    std::vector<std::string> calls;
    int released;
  } cases[] = {
      {"RFCheckPowder", -1, true, L"Can't find function 'RFCheckPowder' in Trajex.DLL", {}, 1},
      {"RFInit", -1, true, L"Can't find function 'RFInit' in Trajex.DLL", {}, 1},
      {"", 515, true, L"RFInit returned an error (515)", {"RFInit"}, 1},
      {"", -1, false, nullptr, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box ? CString(c.box).ToUtf8() : "missing file");
    StartedApp app;
    HandClock clock;
    FakeTrajexLoader loader;
    RecordingTrajexReporter reporter;
    loader.present = c.present;
    if (*c.missing) loader.missing.insert(c.missing);
    loader.recorder.initAnswer = c.initAnswer;
    // Binding through the simulation rather than the bare CTrajexDll lets the same object show
    // afterwards that its computations refuse to run.
    CRifleSimulation simulation(loader, reporter, *app.app, clock);
    EXPECT_FALSE(simulation.Bind());
    EXPECT_FALSE(simulation.IsReady());
    EXPECT_EQ(loader.released, c.released);
    EXPECT_EQ(loader.recorder.calls, c.calls);
    if (c.box) {
      ASSERT_EQ(reporter.boxes.size(), 1u);
      EXPECT_EQ(reporter.boxes[0], CString(c.box));
    } else {
      EXPECT_TRUE(reporter.boxes.empty());
    }
    // Every computation answers 2000 and changes nothing.
    SimClayResult record{};
    // A marker value: if the refused computation cleared or wrote the group, the 7 would be gone.
    simulation.lastShot.impact[0] = 7;
    EXPECT_EQ(simulation.ComputeTrajectory(simulation.lastShot, &record, nullptr, nullptr, nullptr, nullptr, 0),
              trajex::kNotLoaded);
    EXPECT_EQ(simulation.lastShot.impact[0], 7.0f);
    EXPECT_EQ(simulation.GetTrajectoryCount(), 0);
  }
}

// ---- the simulation ----

struct SimulationFixture {
  // The simulation below takes references to the first four members, so their order must stay:
  // they are built before it and destroyed after it.
  StartedApp app;
  HandClock clock;
  FakeTrajexLoader loader;
  RecordingTrajexReporter reporter;
  CRifleSimulation simulation{loader, reporter, *app.app, clock};
  CGunDetails gun{*app.app, gun::kRifle};
  CUserDetails shooter{*app.app, L"Anna"};

  SimulationFixture() {
    EXPECT_TRUE(simulation.Bind());
    // Forgets the calls made by Bind, so the tests count only those of their own computations.
    loader.recorder.calls.clear();
    simulation.SetTarget(100.0, 0.2, 1.5);
  }

  // A shot straight along dir at a target at the given range, aimed at aim.
  static SimClayResult Record(float dx, float dy, float dz, float range, const float aim[3]) {
    SimClayResult r{};
    r.trap = 1;
    r.shot.shotTime = 0.5f;
    // The direction must have length 1, because the elevation is taken as the arcsine of its z.
    // Callers may pass any length except 0: (0.3, 100, -0.1) becomes about (0.003, 1, -0.001).
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    r.shot.gunDirection[0] = dx / length;
    r.shot.gunDirection[1] = dy / length;
    r.shot.gunDirection[2] = dz / length;
    for (int i = 0; i < 3; ++i) r.shot.clayAtTrigger[i] = aim[i];
    r.shot.rangeAtTrigger = range;
    return r;
  }
  // The result goes to lastShot, as for a shot of the window. The answer is the library's error
  // number, 0 on success, and a null wind, user or gun selects the simulation's own defaults.
  int Compute(const SimClayResult* record, const CUserDetails* user, const CGunDetails* g, int flags = 0,
              const LaunchRecord* wind = nullptr) {
    return simulation.ComputeTrajectory(simulation.lastShot, record, nullptr, wind, user, g, flags);
  }
};

TEST(RifleSimulation, WithoutGunOrShooterTheDefaultsAreUsedAndNothingIsZeroed) {
  SimulationFixture f;
  const float aim[3] = {0, 100, 1.6f};
  const SimClayResult record = SimulationFixture::Record(0, 1, 0, 100, aim);
  // The library has no bullet yet: every shot answers "record not set".
  EXPECT_EQ(f.Compute(&record, nullptr, nullptr), trajex::kRecordNotSet);
  const TrajexRecorder& r = f.loader.recorder;
  // Bullet and zero both come from the gun, so without one neither call is made. That is also why
  // the library has no bullet to compute with.
  EXPECT_EQ(r.Count("RFZeroShot"), 0);
  EXPECT_EQ(r.Count("RFSetBullet"), 0);
  ASSERT_FALSE(r.shotQueries.empty());
  // With no zero shot there are no corrections to turn into clicks, so both counts stay 0 in each
  // query, and speed and eye height are the simulation's defaults.
  for (const ShotQuery& q : r.shotQueries) {
    EXPECT_FLOAT_EQ(q.speed, 792.48f);
    EXPECT_FLOAT_EQ(q.groundHeight, 1.6f);
    EXPECT_EQ(q.clicks1, 0);
    EXPECT_EQ(q.clicks2, 0);
  }
  // The records as the rifle mode fills them.
  ASSERT_EQ(r.locations.size(), 1u);
  EXPECT_FLOAT_EQ(r.locations[0].azimuth, 45.0f);
  EXPECT_FLOAT_EQ(r.locations[0].roughness, 1.0f);
  EXPECT_FLOAT_EQ(r.locations[0].latitude, f.app.app->Latitude);
  EXPECT_FLOAT_EQ(r.locations[0].altitude, f.app.app->Height);
  ASSERT_EQ(r.weathers.size(), 1u);
  EXPECT_FLOAT_EQ(r.weathers[0].pressure, f.app.app->Pressure * 100.0f);
  EXPECT_FLOAT_EQ(r.weathers[0].windHeight, 2.0f);
  EXPECT_FLOAT_EQ(r.weathers[0].windSpeed, 0.0f);
  ASSERT_EQ(r.sights.size(), 1u);
  // A click is an angle in degrees. The corrections of a zero shot are divided by it to get whole
  // clicks: 0.01 / 0.00286 gives 3.49.
  EXPECT_FLOAT_EQ(r.sights[0].click1, 0.0028647889848798513f);
  EXPECT_FLOAT_EQ(r.sights[0].click2, 0.0028647889848798513f);
  EXPECT_EQ(r.sights[0].reticle[1], 100.0f);
  ASSERT_EQ(r.calculations.size(), 1u);
  EXPECT_EQ(r.calculations[0].options, 7);
}

TEST(RifleSimulation, TheTrajectoryTableHoldsTheFirstHundredMetres) {
  struct Case {
    float range;
    // The metres run up to, but not including, the range plus ten: 95 gives 1 to 104 and 20 gives
    // 1 to 29. All of them are asked for, but the table keeps at most 100.
    int computed, stored;
  } cases[] = {{95, 104, 100}, {20, 29, 29}};
  for (const Case& c : cases) {
    SimulationFixture f;
    const float aim[3] = {0, c.range, 1.6f};
    const SimClayResult record = SimulationFixture::Record(0, 1, 0, c.range, aim);
    EXPECT_EQ(f.Compute(&record, &f.shooter, &f.gun), 0);
    // Every metre to ten beyond the target, then the target's range.
    const auto& queries = f.loader.recorder.shotQueries;
    // One query more than the metres, since the target's exact range is asked last. The order
    // matters: that last answer is the one used for the impact.
    ASSERT_EQ(queries.size(), static_cast<size_t>(c.computed + 1));
    EXPECT_FLOAT_EQ(queries[static_cast<size_t>(c.computed) - 1].range, static_cast<float>(c.computed));
    EXPECT_FLOAT_EQ(queries.back().range, c.range);
    ASSERT_EQ(f.simulation.GetTrajectoryCount(), c.stored);
    // Entry i belongs to metre i + 1, so the table starts at 1 m and not at the muzzle. An index
    // of -1 or one equal to the count gives null instead of a point.
    EXPECT_EQ(f.simulation.GetTrajectoryPoint(0)->distance, 1.0f);
    EXPECT_EQ(f.simulation.GetTrajectoryPoint(c.stored - 1)->distance, static_cast<float>(c.stored));
    EXPECT_EQ(f.simulation.GetTrajectoryPoint(c.stored - 1)->error, 0);
    EXPECT_EQ(f.simulation.GetTrajectoryPoint(c.stored), nullptr);
    EXPECT_EQ(f.simulation.GetTrajectoryPoint(-1), nullptr);
  }
}

TEST(RifleSimulation, TheZerosCorrectionsBecomeNegatedTruncatedClicks) {
  SimulationFixture f;
  ShotResult zero{};
  zero.size = sizeof zero;
  zero.version = 4;
  zero.correctionH = 0.01f;   // 3.49 clicks
  zero.correctionV = -0.02f;  // -6.98 clicks
  // Replaces the library's answer to the zero shot with fixed corrections, so the clicks can be
  // worked out by hand.
  f.loader.recorder.zeroAnswer = zero;
  const float aim[3] = {0, 100, 1.5f};
  const SimClayResult record = SimulationFixture::Record(0, 1, 0, 100, aim);
  ASSERT_EQ(f.Compute(&record, &f.shooter, &f.gun), 0);
  const auto& r = f.loader.recorder;
  ASSERT_EQ(r.zeroQueries.size(), 1u);
  // The zero is shot at the gun's own zero distance, not at the target's 100 m, with the velocity
  // of the first barrel and the shooter's eye height.
  EXPECT_FLOAT_EQ(r.zeroQueries[0].range, static_cast<float>(f.gun.ZeroDistance));
  EXPECT_FLOAT_EQ(r.zeroQueries[0].speed, static_cast<float>(f.gun.barrels[0].velocity));
  EXPECT_FLOAT_EQ(r.zeroQueries[0].groundHeight, static_cast<float>(f.shooter.eyeHeight));
  const ShotQuery& last = r.shotQueries.back();
  // The signs are turned round and the fraction is cut off toward zero. 3.49 becomes -3, and -6.98
  // becomes 6, where rounding would give 7.
  EXPECT_EQ(last.clicks1, -3);
  EXPECT_EQ(last.clicks2, 6);
  // The zero's vertical correction raises the line of sight.
  EXPECT_FLOAT_EQ(last.inclination, -0.02f);
  // The gun points level, so the direction itself adds 0 and the -0.02 degrees are the zero's
  // correction alone.
  EXPECT_NEAR(f.simulation.lastShot.elevation, -0.02, 1e-6);
}

TEST(RifleSimulation, TheImpactIsTheLibrarysOwnAnswerPlacedAlongTheShot) {
  SimulationFixture f;
  // No layout puts the station at the origin, which is why the eye further down can be written as
  // 0, 0 and the eye height.
  f.simulation.SetStationConditions(nullptr, 0);
  const float aim[3] = {0.5f, 100, 1.5f};
  const SimClayResult record = SimulationFixture::Record(0.3f, 100, -0.1f, 100, aim);
  LaunchRecord wind{};
  wind.windDirection = 90;
  wind.windSpeed = 4;
  ASSERT_EQ(f.Compute(&record, &f.shooter, &f.gun, 0, &wind), 0);
  EXPECT_FLOAT_EQ(f.loader.recorder.weathers.back().windDirection, 90.0f);
  EXPECT_FLOAT_EQ(f.loader.recorder.weathers.back().windSpeed, 4.0f);

  // The same query asked of the library directly, placed by hand.
  ShotQuery query = f.loader.recorder.shotQueries.back();
  ShotResult answer{};
  answer.size = sizeof answer;
  answer.version = 4;
  ASSERT_EQ(f.loader.recorder.library->Shot(&query, &answer), 0);
  RifleShotGroup expected;
  const float eye[3] = {0, 0, static_cast<float>(f.shooter.eyeHeight)};
  expected.PlaceImpact(eye, aim, record.shot.gunDirection, answer, 0);
  // A reference, not a copy. The computation without wind writes to the same lastShot, so the
  // drift has to be read out before it.
  const RifleShotGroup& got = f.simulation.lastShot;
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got.impact[i], expected.impact[i]) << i;
  // The miss is the aim point minus the impact. Its second value is the height, index 2 of the
  // points, and not the distance along the range; the third stays 0.
  EXPECT_FLOAT_EQ(got.miss[0], aim[0] - got.impact[0]);
  EXPECT_FLOAT_EQ(got.miss[1], aim[2] - got.impact[2]);
  EXPECT_EQ(got.miss[2], 0.0f);
  EXPECT_NEAR(got.missDistance, std::hypot(got.miss[0], got.miss[1]), 1e-6);
  EXPECT_EQ(got.result.time, answer.time);
  EXPECT_NEAR(got.impact[1], 100, 0.1);
  // The wind from the right carries the bullet left; without it the bullet lands near where the
  // gun pointed, 0.3 m right at 100 m.
  const float windDrift = got.impact[0];
  ASSERT_EQ(f.Compute(&record, &f.shooter, &f.gun), 0);
  EXPECT_NEAR(f.simulation.lastShot.impact[0], 0.3, 0.02);
  EXPECT_LT(windDrift, f.simulation.lastShot.impact[0] - 0.1);
}

// The projector's impact point: the shot from the eye toward the sample, then the engine's target
// at the sample's time plus the bullet's flight, moved by the miss; the sample itself when the
// engine cannot say.
TEST(RifleSimulation, TheImpactPointIsTheTargetInFlightMovedByTheMiss) {
  SimulationFixture f;
  f.simulation.SetStationConditions(nullptr, 0);
  // Plays two parts at once: the source of shooter, gun and wind, and the tracker that says where
  // the target is at a given time.
  struct Engine : RifleTargetTracker, RifleShotSource {
    const CUserDetails* shooter = nullptr;
    const CGunDetails* gun = nullptr;
    int answer = 0;
    int asked = 0;
    float askedTime = 0;
    // Writes a position even when the answer is an error, so the last checks also show that such a
    // position is not used.
    int TargetPosition(int trap, float time, float position[3]) override {
      asked = trap;
      askedTime = time;
      position[0] = 1;
      position[1] = 60;
      position[2] = 2;
      return answer;
    }
    RifleTargetTracker* EngineView() override { return this; }         // the clay's position below
    const LaunchRecord* WindSource() override { return nullptr; }      // no wind
    const CUserDetails* CurrentShooter() override { return shooter; }  // the fixture's shooter
    const CGunDetails* CurrentGun() override { return gun; }           // the fixture's rifle
  } engine;
  engine.shooter = &f.shooter;
  engine.gun = &f.gun;
  // Three coordinates and the time of the sample in seconds.
  const float sample[4] = {0.4f, 50, 1.9f, 0.75f};
  float out[3] = {};
  RifleShotGroup shot;
  ASSERT_EQ(f.simulation.ComputeImpactPoint(engine, 3, sample, out, &shot), 0);
  // The window's last shot and the table it draws are not the aim sample's.
  EXPECT_EQ(f.simulation.lastShot.missDistance, 0.0);
  EXPECT_EQ(f.simulation.GetTrajectoryCount(), 0);
  // The shot went from the eye (1.6 m up) to the sample: 50 m out, the aim point the sample.
  const double length = std::sqrt(0.4 * 0.4 + 50.0 * 50.0 + 0.3 * 0.3);
  // The eye is at 1.6 and the sample at 1.9, so the shot rises by 0.3 over 50 m. The length is
  // about 50.0025, which makes the x part 0.4 / 50.0025, or about 0.008.
  EXPECT_NEAR(shot.record.shot.gunDirection[0], 0.4 / length, 1e-6);
  EXPECT_NEAR(shot.record.shot.gunDirection[2], 0.3 / length, 1e-6);
  EXPECT_NEAR(shot.record.shot.rangeAtTrigger, length, 1e-4);
  EXPECT_EQ(shot.record.trap, 3);
  EXPECT_GT(shot.missDistance, 0.0);
  EXPECT_EQ(engine.asked, 3);
  // The target flies on while the bullet is under way, so the engine is asked for the moment of
  // impact and not for that of the sample.
  EXPECT_FLOAT_EQ(engine.askedTime, 0.75f + shot.result.time);
  EXPECT_GT(shot.result.time, 0.0f);
  EXPECT_FLOAT_EQ(out[0], 1 + shot.miss[0]);
  EXPECT_FLOAT_EQ(out[1], 60 + shot.miss[1]);
  EXPECT_FLOAT_EQ(out[2], 2 + shot.miss[2]);
  // With an error from the engine the sample takes the place of the target: x starts from 0.4
  // again and not from the 1 the engine wrote.
  engine.answer = 12;
  ASSERT_EQ(f.simulation.ComputeImpactPoint(engine, 3, sample, out, &shot), 0);
  EXPECT_FLOAT_EQ(out[0], sample[0] + shot.miss[0]);
  EXPECT_FLOAT_EQ(out[2], sample[2] + shot.miss[2]);
}

// The projector's animation thread computes impact points while the window thread computes the
// shots and reads the last one and its table for the rifle panels: each sees only its own
// computation (ThreadSanitizer runs this).
TEST(RifleSimulation, TheAnimationThreadsImpactPointsLeaveTheWindowsShotAlone) {
  SimulationFixture f;
  f.simulation.SetStationConditions(nullptr, 0);
  struct Source : RifleShotSource {
    const CUserDetails* shooter = nullptr;
    const CGunDetails* gun = nullptr;
    RifleTargetTracker* EngineView() override { return nullptr; }      // the sample is the target
    const LaunchRecord* WindSource() override { return nullptr; }      // no wind
    const CUserDetails* CurrentShooter() override { return shooter; }  // the fixture's shooter
    const CGunDetails* CurrentGun() override { return gun; }           // the fixture's rifle
  } source;
  source.shooter = &f.shooter;
  source.gun = &f.gun;
  const float sample[4] = {0.4f, 50, 1.9f, 0.75f};
  // Worked out before the second thread exists, as the value to compare with later.
  float alone[3] = {};
  ASSERT_EQ(f.simulation.ComputeImpactPoint(source, 3, sample, alone), 0);
  const float aim[3] = {0, 100, 1.6f};
  const SimClayResult record = SimulationFixture::Record(0.01f, 1, 0.02f, 100, aim);
  ASSERT_EQ(f.simulation.ComputeShot(source, &record, 0), 0);
  // A copy on purpose: lastShot is written again in each round below, and a reference would
  // compare it with itself.
  const RifleShotGroup expected = f.simulation.lastShot;
  const int table = f.simulation.GetTrajectoryCount();
  ASSERT_GT(table, 0);
  // Copied for the same reason, since the table is rebuilt with each computed shot.
  const RifleTrajectoryPoint last = *f.simulation.GetTrajectoryPoint(table - 1);

  std::atomic<bool> stop{false};
  // Atomic because the animation thread counts in it; the counter for the window's side can be a
  // plain int, as only this thread touches it.
  std::atomic<int> differing{0};
  std::thread animation([&] {
    while (!stop.load()) {
      float out[3] = {};
      // The floats are compared exactly. Equal input must give equal bits, so even a tiny
      // difference would mean that the two computations had shared some state.
      if (f.simulation.ComputeImpactPoint(source, 3, sample, out) != 0 || out[0] != alone[0] || out[2] != alone[2])
        ++differing;
    }
  });
  int changed = 0;
  for (int round = 0; round < 25; ++round) {
    ASSERT_EQ(f.simulation.ComputeShot(source, &record, 0), 0);
    if (f.simulation.lastShot.miss[0] != expected.miss[0] || f.simulation.lastShot.miss[1] != expected.miss[1] ||
        f.simulation.GetTrajectoryCount() != table ||
        f.simulation.GetTrajectoryPoint(table - 1)->position[0] != last.position[0])
      ++changed;
  }
  // The animation thread loops until it sees this, so it must be set before the join. Its counter
  // is read after the join, when it can no longer change.
  stop = true;
  animation.join();
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(differing.load(), 0);
}

TEST(RifleSimulation, AnglesAreTheDirectionsElevationAndBearing) {
  // dx 0.3, dz 0.2: the elevation is asin(dz), not asin(dz / cos(dx)).
  RifleShotGroup shot;
  // The y part fills the vector up to length 1: 1 - 0.09 - 0.04 = 0.87, whose root is about 0.933.
  const float d[3] = {0.3f, std::sqrt(1 - 0.09f - 0.04f), 0.2f};
  ShotResult answer{};
  // A bullet 100 m along the line of the shot with no drop and no drift, so the impact depends on
  // the angles alone.
  answer.position[0] = 100;
  const float eye[3] = {0, 0, 0};
  const float target[3] = {0, 0, 0};
  shot.PlaceImpact(eye, target, d, answer, 0);
  // A bullet 100 m along the shot lands where the gun pointed.
  const double e = std::asin(0.2);
  EXPECT_NEAR(e * 180 / 3.14159265358979, 11.54, 0.005);
  // The level part of the 100 m is 100 x cos(e), about 97.98, and it is shared out by bearing:
  // 97.98 x 0.3 / 0.98 gives 30 for x, and in the same way about 93.3 for y.
  EXPECT_NEAR(shot.impact[0], 100 * std::cos(e) * 0.3 / std::hypot(0.3, d[1]), 1e-3);
  EXPECT_NEAR(shot.impact[1], 100 * std::cos(e) * d[1] / std::hypot(0.3, d[1]), 1e-3);

  SimulationFixture f;
  const float aim[3] = {0, 100, 1.6f};
  const SimClayResult record = SimulationFixture::Record(d[0], d[1], d[2], 100, aim);
  // The answer is ignored: without a gun the library has no bullet and reports an error. The
  // angles are set all the same, and no zero correction is mixed into them.
  f.Compute(&record, &f.shooter, nullptr);
  EXPECT_NEAR(f.simulation.lastShot.elevation, 11.54, 0.005);
  // The units differ: the elevation is kept in degrees, the azimuth in radians.
  EXPECT_NEAR(f.simulation.lastShot.azimuth, std::atan2(0.3, d[1]), 1e-6);
  EXPECT_FLOAT_EQ(f.loader.recorder.shotQueries.back().inclination, 11.536959f);

  // Flag bit 2 mirrors the bearing; bit 0 keeps the stored one.
  RifleShotGroup mirrored;
  mirrored.PlaceImpact(eye, target, d, answer, rifle::kMirrorAzimuth);
  EXPECT_NEAR(mirrored.impact[0], -shot.impact[0], 1e-4);
  RifleShotGroup kept;
  // With the stored bearing of 0 kept, the shot goes straight down the range although the
  // direction points 0.3 to the side.
  kept.azimuth = 0;
  kept.PlaceImpact(eye, target, d, answer, rifle::kKeepAzimuth);
  EXPECT_NEAR(kept.impact[0], 0, 1e-6);
}

TEST(RifleSimulation, TheShotRecordCopyCarriesTheRifleResults) {
  RifleShotGroup shot;
  shot.miss[0] = -0.03f;
  shot.miss[1] = 0.04f;
  shot.missDistance = 0.05;
  SimClayResult record{};
  record.trap = 9;
  record.shot.rangeAtTrigger = 100;
  // Stands for the engine's own miss distance, which the rifle's 0.05 has to replace in the copy.
  // The range of 100 beside it must come through unchanged.
  record.shot.missDistance = 99;
  EXPECT_EQ(shot.StoreShotRecord(record), 0);
  // The copy is checked by byte offset and not by field name, so a shift in the layout of the
  // record fails here as well.
  uint8_t bytes[rifle::kShotRecordSize];
  std::memcpy(bytes, &shot.record, sizeof bytes);
  auto f32 = [&](int at) {
    float v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  int16_t three;
  std::memcpy(&three, bytes + 196, 2);
  int32_t trap;
  std::memcpy(&trap, bytes, 4);
  EXPECT_EQ(trap, 9);
  EXPECT_EQ(f32(144), 100.0f);
  EXPECT_EQ(f32(172), 0.05f);
  EXPECT_EQ(f32(176), -1.0f);
  EXPECT_EQ(f32(180), 1.0f);
  // Stored as a positive number although the miss is -0.03.
  EXPECT_EQ(f32(184), 0.03f);
  EXPECT_EQ(f32(188), 0.04f);
  EXPECT_EQ(three, 3);
  // Nothing beyond the 220 bytes is copied.
  SimClayResult longer{};
  std::memset(&longer, 0x5A, sizeof longer);
  shot.StoreShotRecord(longer);
  // The source is filled with 0x5A throughout, so a 0 in the first byte after the copied part
  // shows that the copy stopped in time.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&shot.record)[rifle::kShotRecordSize], 0);
}

TEST(RifleSimulation, StationHoldOffsetAndTargetPosition) {
  SimulationFixture f;
  f.simulation.SetTarget(50.0, 0.2, 1.7);
  f.simulation.SetSightAdjustment(0.01, 0.02);
  float out[2];
  const double wall = f.app.app->ShooterToWall;
  f.simulation.GetHoldOffset(out, 1.5, 0);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  // The target is 0.2 above the eye at 50 m. On the wall, which is nearer, that shrinks in
  // proportion: at 3 m it would be 3 x 0.2 / 50 = 0.012.
  EXPECT_FLOAT_EQ(out[1], static_cast<float>(wall * 0.2 / 50));
  f.simulation.GetHoldOffset(out, 1.5, 3);
  EXPECT_FLOAT_EQ(out[0], -0.01f);
  // Flags of 3 take the sight adjustment off in both directions, 0.01 sideways and 0.02 in height;
  // flags of 0 leave it out.
  EXPECT_FLOAT_EQ(out[1], static_cast<float>(wall * 0.2 / 50 - 0.02));
  float target[3];
  f.simulation.GetTargetPosition(target);
  EXPECT_EQ(target[1], 50.0f);
  EXPECT_EQ(target[2], 1.7f);
  float point[2] = {1, 1};
  f.simulation.ApplySightAdjustment(point);
  EXPECT_FLOAT_EQ(point[0], 0.99f);
  EXPECT_FLOAT_EQ(point[1], 0.98f);

  // The shooter's eye height is the shooting position's while attached.
  f.simulation.shootingEyeHeight = 0.9;
  f.shooter.eyeHeight = 1.75;
  f.simulation.AttachAimSource(&f.shooter);
  // The height is changed in the shooter object itself, so other users of that object see 0.9
  // while it is attached.
  EXPECT_EQ(f.shooter.eyeHeight, 0.9);
  f.simulation.AttachAimSource(nullptr);
  // Detaching puts back the height found at attaching. The simulation needs the shooter for that,
  // so a shooter must be detached before it is destroyed.
  EXPECT_EQ(f.shooter.eyeHeight, 1.75);
}

TEST(RifleSimulation, TimingOnTheTickCount) {
  SimulationFixture f;
  f.simulation.SetShotTime(2);
  f.simulation.SetTargetTime(10);
  // A reading of 0 is stored as 1: timing still runs.
  f.clock.now = 0;
  f.simulation.StartTiming(2, false);  // not the trigger mode: only the shot's timing starts
  EXPECT_FALSE(f.simulation.IsTiming());
  f.simulation.StartTiming(1, false);
  EXPECT_TRUE(f.simulation.IsTiming());
  // The start was stored as 1, so 2000 ms have passed, exactly the limit of 2 seconds. Time is up
  // only beyond the limit, at 2002.
  f.clock.now = 2001;
  EXPECT_EQ(f.simulation.GetTargetElapsedText(), CString(L"2.0"));
  EXPECT_FALSE(f.simulation.IsShotTimeUp());
  f.clock.now = 2002;
  EXPECT_TRUE(f.simulation.IsShotTimeUp());
  EXPECT_FALSE(f.simulation.IsTargetTimeUp());
  f.simulation.StartTiming(2, false);  // a new shot
  EXPECT_FALSE(f.simulation.IsShotTimeUp());
  // The target's time still counts from 1 and reaches 10001 ms, just over its limit. The shot's
  // time was restarted at 2002, which gives 8000 ms.
  f.clock.now = 10002;
  EXPECT_TRUE(f.simulation.IsTargetTimeUp());
  EXPECT_EQ(f.simulation.GetShotElapsedText(), CString(L"8.0"));
  f.clock.now = 10450;
  EXPECT_EQ(f.simulation.GetTargetElapsedText(), CString(L"10.4"));
  double seconds = 0;
  EXPECT_TRUE(f.simulation.GetElapsedSeconds(&seconds));
  // 10450 - 1 = 10449 ms: the seconds keep the thousandths, while the text shows a single decimal.
  EXPECT_DOUBLE_EQ(seconds, 10.449);
  // Stopped: the texts stay as they were.
  f.simulation.StopTiming();
  f.clock.now = 20000;
  EXPECT_EQ(f.simulation.GetTargetElapsedText(), CString(L"10.4"));
  // The count wraps: differences are signed.
  f.clock.now = 0xFFFFFF00u;
  f.simulation.StartTiming(1, true);
  f.clock.now = 0x00000100u;
  // From 0xFFFFFF00 to 0x00000100 is 0x200, or 512 ms, across the wrap. Comparing the raw readings
  // instead of their difference would put the start after the present.
  EXPECT_EQ(f.simulation.GetTargetElapsedText(), CString(L"0.5"));
  // No shots per target: only the shot's timing starts.
  f.simulation.StopTiming();
  f.simulation.SetShotsPerTarget(0);
  f.simulation.StartTiming(1, true);
  EXPECT_FALSE(f.simulation.IsTiming());
}

TEST(RifleSimulation, TheStationIsTheTargetsStandScaled) {
  SimulationFixture f;
  CWorldDefinition layout(*f.app.app);
  ASSERT_EQ(layout.Load(L"#VERSION 4\r\n#STAND One, 1.5, -2, 0.25, 0\r\nTRAP 1, \"Wood\", 1, 2, 3, 0, -30, 22\r\n"
                        L"#TARGET T, 1, 1\r\n",
                        CWorldDefinition::kLoadText),
            0);
  ASSERT_NE(layout.GetTargetStand(1), nullptr);
  layout.GetStand(1)->factor = 2.0;  // the stand scale
  // The layout has one target on one stand, and target 0 gives the same station as target 1. The
  // stand's 1.5, -2 and 0.25 are all multiplied by its factor 2.
  for (int target : {0, 1}) {
    f.simulation.SetStationConditions(&layout, target);
    EXPECT_FLOAT_EQ(f.simulation.stationPosition[0], 3.0f);
    EXPECT_FLOAT_EQ(f.simulation.stationPosition[1], -4.0f);
    EXPECT_FLOAT_EQ(f.simulation.stationPosition[2], 0.5f);
  }
  f.simulation.SetStationConditions(nullptr, 1);
  // Without a layout the station goes back to the origin and does not keep the 3.0 of the call
  // before.
  EXPECT_EQ(f.simulation.stationPosition[0], 0.0f);
}

}  // namespace
}  // namespace vk::testing
