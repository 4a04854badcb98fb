// The projector window's animation loop reads the main frame on a thread of its own: through the
// flight the frame hands it when a flight begins (its traps, game targets, gun, eye height,
// station, the room's ceiling), so what the window thread changes meanwhile (the shooter and gun,
// the settings, a bird's pictures, its fall) is never read unguarded by the loop. The cases drive
// the frame the program's way (a layout file read, a shooter chosen, a session started and its
// target released) with the real loop on its thread, and are run under ThreadSanitizer by
// scripts/tsan.sh.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_targets.h"
#include "projector_flight_fixture.h"

namespace vk::testing {
namespace {

// Another shooter chosen while a bird flies on the ceiling: the frame replaces its shooter, gun
// and the shooter's height, then stops the target (which joins the loop); the loop read none of
// them, only the flight's copy (the aim of Ann's gun, the ceiling above her height).
TEST(ProjectorFlightCopy, AShooterChosenWhileABirdFliesOnTheCeilingIsNotReadByTheLoop) {
  Flight f;
  f.Fly(1);
  ASSERT_NE(f.Bird(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Asked(f.aim) >= 3; }));  // the bird stepped, unfolded on the ceiling
  f.Choose(f.bob, f.second);
  EXPECT_FALSE(f.projector.AnimationRunning());
  EXPECT_EQ(f.core.CurrentGun(), &f.second);
  EXPECT_FLOAT_EQ(f.app.ShooterHeight, 1.2f);
  EXPECT_FLOAT_EQ(f.aim.elevation.load(), 1.0f);  // every aim point of the flight was Ann's gun's
}

// The window thread reads the frame live while the loop goes on with the flight's copy: once
// the loop was joined the next flight copies the frame as it is then.
TEST(ProjectorFlightCopy, TheNextFlightTakesTheShooterAndGunChosenMeanwhile) {
  Flight f;
  f.Fly(1);
  ASSERT_TRUE(WaitUntil([&] { return Asked(f.aim) >= 3; }));
  EXPECT_FLOAT_EQ(f.aim.elevation.load(), 1.0f);
  EXPECT_DOUBLE_EQ(f.core.ProjectorViewsFrame().EyeHeight(), f.ann.GetEyeHeight(false));
  f.Choose(f.bob, f.second);
  EXPECT_FALSE(f.projector.AnimationRunning());
  EXPECT_DOUBLE_EQ(f.core.ProjectorViewsFrame().EyeHeight(), f.bob.GetEyeHeight(false));
  f.Fly(1);
  const int before = Asked(f.aim);
  ASSERT_TRUE(WaitUntil([&] { return Asked(f.aim) >= before + 3; }));
  EXPECT_FLOAT_EQ(f.aim.elevation.load(), 2.0f);
}

// The loop steps the pheasant while the window thread does what a shot's scoring does with it:
// its normal pictures back (a shot at it), its highlight pictures (the next presentation), its
// hit (it falls) and the count of the birds that fall.
TEST(ProjectorFlightCopy, TheLoopStepsABirdWhileItsShotIsScoredAndItsFallCounted) {
  Flight f;
  f.Fly(1);
  CGameTarget* bird = f.Bird();
  ASSERT_NE(bird, nullptr);
  LayoutGameTargets games(f.core.CurrentLayout());
  const auto scoring = [&] {
    games.ShowNormalImages(bird);
    games.ShowHighlightImages(bird);
    const int falling = f.core.ProjectorLaunch().CountFallingTargets();
    std::this_thread::yield();
    return falling;
  };
  // Beside the loop's steps of the flying bird (each asks its aim point)...
  const int before = Asked(f.aim);
  ASSERT_TRUE(WaitUntil([&] { return scoring() == 0 && Asked(f.aim) >= before + 3; }));
  // ...then hit at 0.2 s for a fall of 0.3 s: it falls, and the loop lays it down at 0.5 s of
  // its flight while the count goes on.
  ShotRecord shot{};
  shot.shotTime = 0.2f;
  EXPECT_EQ(f.windowPort.HitTarget(1, 0, shot), 0);
  EXPECT_NEAR(bird->GetFallStart(), 0.2, 1e-6);
  EXPECT_NEAR(bird->GetFallEndTime(), 0.5, 1e-6);
  ASSERT_TRUE(WaitUntil([&] { return scoring() == 0 && bird->GetLandingTime() > 0; }));
  EXPECT_FALSE(bird->IsFalling());
  f.core.StopTarget();
  EXPECT_FALSE(f.projector.AnimationRunning());
}

// The skeet options (33009) changed while a clay flies: the blink time the loop reads each frame
// is the flight's own; the next flight takes the new one.
TEST(ProjectorFlightCopy, TheSkeetOptionsChangedDuringAFlightAreNotReadByItsLoop) {
  Flight f;
  f.Fly(2);
  ASSERT_TRUE(f.view.IncrementalDrawing());  // the clay steps run each frame
  const int before = f.windowEngine.trapTimeCalls.load();
  for (int i = 0; i < 100; ++i) {
    f.core.SettingsPart().OnSkeetOptions();
    std::this_thread::yield();
  }
  // Some frames beside them (the loop asks the unit's trap time about every millisecond).
  ASSERT_TRUE(WaitUntil([&] { return f.windowEngine.trapTimeCalls.load() >= before + 50; }));
  EXPECT_EQ(f.settings.shown.load(), 100);
  EXPECT_GT(f.app.BlinkTime, 0);
  f.core.StopTarget();
  EXPECT_FALSE(f.projector.AnimationRunning());
}

// A pheasant hit on one flight flies its next one from the start: the flight that begins resets
// its fall, so its loop neither finds it down nor ends the target at the first frame.
TEST(ProjectorFlightCopy, AHitBirdFliesItsNextFlightAfresh) {
  Flight f;
  f.Fly(1);
  CGameTarget* bird = f.Bird();
  ASSERT_NE(bird, nullptr);
  ShotRecord shot{};
  shot.shotTime = 0.05f;
  ASSERT_EQ(f.windowPort.HitTarget(1, 0, shot), 0);
  // The loop moves its time past the fall's end: down.
  ASSERT_TRUE(WaitUntil([&] { return bird->GetLandingTime() > 0; }));
  f.core.StopTarget();
  ASSERT_FALSE(f.projector.AnimationRunning());
  const int ended = f.host.endPosts.load();
  f.Fly(1);
  EXPECT_LT(bird->GetFallStart(), 0);
  EXPECT_LT(bird->GetLandingTime(), 0);
  const int before = Asked(f.aim);
  ASSERT_TRUE(WaitUntil([&] { return Asked(f.aim) >= before + 5; }));  // stepped, not falling, as it flies
  EXPECT_FALSE(bird->IsFalling());
  EXPECT_EQ(f.host.endPosts.load(), ended);  // its delay of 5 s is far off: nothing ends
}

}  // namespace
}  // namespace vk::testing
