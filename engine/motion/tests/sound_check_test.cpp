// The sound check on the shot tests' set-up: its refusals, the busy mark of the trap it plays,
// the crossing clay's whistle replayed on the recording device, and the clay as the whistle sees
// it at a tick (a point target, the end of the flight, hidden by the scene).
#include "sound_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "scene_faces.h"
#include "shot_fixture.h"

namespace vk::engine::testing {
namespace {

using namespace std::chrono_literals;

struct SoundCheckTest : ShotFixture {
  sound::RecordingWaveOut out;
  sound::FlightSoundOutput output{out, [] { return false; }};
  void SetUp() override {
    ShotFixture::SetUp();
    FlightSoundSettings s{};
    s.size = sizeof s;
    s.enable = 0;  // the check sounds even with the flight sound off
    s.nearDistance = 5;
    s.farDistance = 60;
    s.nearFrequency = 1800;
    s.farFrequency = 600;
    ASSERT_EQ(output.SetSettings(&s), 0);
    out.autoReturn = true;
  }
  void TearDown() override { output.StopThread(); }
};

TEST_F(SoundCheckTest, Refusals) {
  EngineState fresh;
  EXPECT_EQ(motion::SoundCheck(fresh, output, kCrossingTrap, 0), vk::kEnvironmentNotDefined);
  EXPECT_EQ(motion::SoundCheck(state, output, 0, 0), 0) << "nothing to stop";
  EXPECT_EQ(motion::SoundCheck(state, output, 99, 0), vk::kUndefinedTrap);
  EXPECT_EQ(motion::SoundCheck(state, output, 7, 0), vk::kUndefinedTrap);
  Row(kCrossingTrap).flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(motion::SoundCheck(state, output, kCrossingTrap, 0), vk::kUnlaunchedTrap);
  Row(kCrossingTrap).flags |= kRowLaunched;
  state.motion[1].flags = 0x0002;
  EXPECT_EQ(motion::SoundCheck(state, output, kCrossingTrap, 0), vk::kATargetIsCurrentlyActive);
  EXPECT_FALSE(output.CheckRunning());
  EXPECT_EQ(out.Opens(), 0);
  EXPECT_FALSE(Row(kCrossingTrap).flags & kRowBusy);
}

TEST_F(SoundCheckTest, TheCrossingClayWhistlesUntilTheCheckStops) {
  ASSERT_EQ(motion::SoundCheck(state, output, kCrossingTrap, 1), 0);
  EXPECT_TRUE(Row(kCrossingTrap).flags & kRowBusy);
  EXPECT_TRUE(output.CheckRunning());
  bool heard = false;
  for (int i = 0; i < 20000 && !heard; ++i) {
    for (const auto& w : out.Writes()) {
      const auto* s = reinterpret_cast<const int16_t*>(w.bytes.data());
      for (size_t k = 0; k < w.bytes.size() / 2; ++k) heard = heard || s[k] > 1000;
    }
    if (!heard) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(heard);
  ASSERT_EQ(motion::SoundCheck(state, output, 0, 0), 0);
  EXPECT_FALSE(output.CheckRunning());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(Row(kCrossingTrap).flags & kRowBusy);
}

// The check's thread reads the rows under the shot lock while the caller's thread moves the check
// to another trap and ends it: the busy marks change under that lock, and a row is let go only
// once the thread no longer reads it (scripts/tsan.sh runs this).
TEST_F(SoundCheckTest, ConcurrentChecksMovedAndEnded) {
  out.autoReturn = false;
  for (int round = 0; round < 10; ++round) {
    ASSERT_EQ(motion::SoundCheck(state, output, kCrossingTrap, 0), 0);
    for (int i = 0; i < 20000 && out.Queued() < 2; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(out.Queued(), 2u);
    out.ReturnOne();  // the thread wakes and reads the crossing clay's row for the next slot
    // Time for it to do so (waiting on anything the thread does would order its reads before
    // the move, and hide what is tested).
    std::this_thread::sleep_for(2ms);
    ASSERT_EQ(motion::SoundCheck(state, output, kStillTrap, 0), 0);
    EXPECT_FALSE(Row(kCrossingTrap).flags & kRowBusy);
    EXPECT_TRUE(Row(kStillTrap).flags & kRowBusy);
    ASSERT_EQ(motion::SoundCheck(state, output, kCrossingTrap, 0), 0);
    out.ReturnOne();
    ASSERT_EQ(motion::SoundCheck(state, output, 0, 0), 0);
    EXPECT_FALSE(Row(kCrossingTrap).flags & kRowBusy);
    EXPECT_FALSE(Row(kStillTrap).flags & kRowBusy);
  }
}

TEST_F(SoundCheckTest, TheClayAsTheWhistleSeesIt) {
  const sound::CheckSample start = motion::ClaySoundAt(state, kCrossingTrap, 10);
  ASSERT_TRUE(start.valid);
  EXPECT_FALSE(start.pointTarget);
  const V3 clay = ClayAt(kCrossingTrap, 10 * 0.018);
  EXPECT_NEAR(start.target.clay[0], clay.x, 1e-3);
  EXPECT_NEAR(start.target.clay[1], clay.y, 1e-3);
  EXPECT_NEAR(start.target.clay[2], clay.z, 1e-3);
  EXPECT_NEAR(start.target.shooter[2], 1.5, 1e-6);
  EXPECT_EQ(start.target.flags & sound::kMotionEnded, 0);
  EXPECT_TRUE(motion::ClaySoundAt(state, kCrossingTrap, 100000).target.flags & sound::kMotionEnded);
  EXPECT_TRUE(motion::ClaySoundAt(state, kStillTrap, 0).pointTarget);
  EXPECT_FALSE(motion::ClaySoundAt(state, 99, 0).valid);
}

// Behind a wall of the scene the clay is heard at the attenuated level, in the open at full.
TEST_F(SoundCheckTest, AClayBehindTheScenesFacesIsAttenuated) {
  FaceList scene;
  scene.AddObject(1, {{{-3, 20, 0}, {2.3f, 20, 0}, {2.3f, 20, 6}, {-3, 20, 6}}});
  const uint32_t behind = 33;  // 0.594 s: the clay crosses behind the wall
  for (bool wall : {false, true}) {
    state.faces = wall ? &scene : nullptr;
    const sound::CheckSample c = motion::ClaySoundAt(state, kCrossingTrap, behind);
    ASSERT_TRUE(c.valid);
    EXPECT_EQ((c.target.flags & sound::kMotionAttenuate) != 0, wall);
    EXPECT_FALSE(motion::ClaySoundAt(state, kCrossingTrap, 1).target.flags & sound::kMotionAttenuate)
        << "the clay's start is in the open";
  }
  state.faces = nullptr;
}

}  // namespace
}  // namespace vk::engine::testing
