// Evaluations from two threads (one on the trap's own row, as VKShot does, one on a copy of the
// row, as the motion thread does) while a third thread keeps replacing the laser adjust tables
// that the spot shots' laser positioning reads. Run under AddressSanitizer in the native tree,
// and under ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "laser_adjust.h"
#include "scene_faces.h"
#include "shot_fixture.h"
#include "sight.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

// Every point of table A corrects by (+5, -5), every point of table B by (-9, +9): a lookup at
// a key sees one table or the other, never a mixture.
std::vector<LaserAdjustEntry> Table(int16_t correction, uint16_t strength) {
  std::vector<LaserAdjustEntry> entries;
  for (int i = 0; i < 24; ++i) {
    LaserAdjustEntry e{};
    e.size = 36;
    e.position[0] = static_cast<float>(-600 + 50 * i);
    e.position[1] = static_cast<float>((i % 5) * 40 - 80);
    e.flags = kAdjustPositionInSteps | kAdjustCorrectionInSteps;
    e.correction[0] = correction;
    e.correction[1] = static_cast<float>(-correction);
    e.strength = strength;
    entries.push_back(e);
  }
  return entries;
}

TEST_F(ShotFixture, ConcurrentEvaluationsWhileTheLaserAdjustTableChanges) {
  state.link.headPresent[0] = state.link.headPresent[1] = true;
  FaceList scene;
  scene.AddObject(1, {{{-3, 20, 0}, {2.3f, 20, 0}, {2.3f, 20, 6}, {-3, 20, 6}}});
  state.faces = &scene;
  const HeadBlock& block = state.env.simulator.heads[0];
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0}, failed{0}, evaluations{0};

  // The reference: one spot shot with no adjust table at all.
  ShotRecord reference = Record(0.6f, 0);
  reference.spotX = static_cast<int16_t>(block.imagerCentre[0]);
  reference.spotY = static_cast<int16_t>(block.imagerCentre[1]);
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &reference), 0);

  std::thread writer([&] {
    std::vector<LaserAdjustEntry> a = Table(5, 2), b = Table(-9, 1);
    for (int i = 0; !stop.load(); ++i) {
      std::vector<LaserAdjustEntry>& t = (i % 2) ? a : b;
      uint32_t failures = 0;
      if (SetLaserAdjust(state, 1 + i % 2, t.data(), static_cast<uint32_t>(t.size()), 1, &failures) != 0 ||
          failures != 0)
        ++failed;
      if (i % 7 == 0) ClearLaserAdjust(state);
    }
  });
  auto reader = [&](bool onCopy) {
    TrapState copy;
    for (int i = 0; i < 400; ++i) {
      ShotRecord r = Record(0.6f, 0, i % 2 ? 208 : 248);
      r.spotX = reference.spotX;
      r.spotY = reference.spotY;
      uint16_t e;
      if (onCopy) {
        if (CopyTrapForShot(state, kCrossingTrap, &copy) != 0) ++failed;
        e = EvaluateShot(state, copy, &r);
      } else {
        e = ShootTrap(state, kCrossingTrap, &r);
      }
      if (e != 0 || !(r.options & kShotResultValid) || r.obscured != 1 || !std::isfinite(r.missAngle)) ++failed;
      ++evaluations;
      // Exact keys of either table: the correction is all of A's or all of B's.
      for (int head = 1; head <= 2; ++head) {
        LaserAdjustEntry q{};
        q.size = 36;
        q.position[0] = -600 + 50 * (i % 24);
        q.position[1] = static_cast<float>(((i % 24) % 5) * 40 - 80);
        q.flags = kAdjustPositionInSteps;
        if (GetLaserAdjust(state, static_cast<uint16_t>(head), &q) != 0) ++failed;
        bool none = q.strength == kAdjustRemove && q.result[0] == 0 && q.result[1] == 0;
        bool tableA = q.strength == 2 && q.result[0] == 5 && q.result[1] == -5;
        bool tableB = q.strength == 1 && q.result[0] == -9 && q.result[1] == 9;
        if (!none && !tableA && !tableB) ++mixed;
      }
      // Lines of sight from both threads, outside any lock; the motion thread reads the trap
      // only through its copy.
      const TrapState& row = onCopy ? copy : Row(kCrossingTrap);
      if (IsClayObscured(state, row, {0, 30, 1.5f}) != 1) ++failed;
    }
  };
  std::thread motion(reader, true), caller(reader, false);
  motion.join();
  caller.join();
  stop = true;
  writer.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_EQ(evaluations.load(), 800);
  // The trap's own row holds the caller's last shot, whole.
  EXPECT_TRUE(Row(kCrossingTrap).flags & kRowShotHeld);
  EXPECT_TRUE(Row(kCrossingTrap).shot.lastShot.options & kShotResultValid);
  EXPECT_EQ(Row(kCrossingTrap).shot.path.size(), 600u);
  state.faces = nullptr;
}

// The motion thread copies a row while the caller defines traps with ever higher numbers, which
// moves the whole table: the copy never reads a table being moved.
TEST_F(ShotFixture, ConcurrentCopiesWhileTheTrapTableGrows) {
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::thread motion([&] {
    TrapState copy;
    while (!stop.load()) {
      if (CopyTrapForShot(state, kCrossingTrap, &copy) != 0 || !(copy.flags & kRowLaunched) ||
          copy.segments[0].count < 2)
        ++failed;
    }
  });
  for (uint32_t trap = 10; trap < 400; trap += 3) {
    TrapDefinition d{};
    d.size = 70;
    d.trap = trap;
    d.flags = kTrapPoint;
    if (DefineTrap(state, &d) != 0) ++failed;
  }
  stop = true;
  motion.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_GE(state.traps.size(), 400u);
}

// A scene that grows on the caller's thread (under the world's lock, as the scene language
// holds it) while another thread looks along lines of sight through it.
TEST_F(ShotFixture, ConcurrentLinesOfSightWhileTheSceneChanges) {
  FaceList scene;
  scene.AddObject(1, {{{-3, 20, 0}, {2.3f, 20, 0}, {2.3f, 20, 6}, {-3, 20, 6}}});
  state.faces = &scene;
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::thread motion([&] {
    TrapState copy;
    if (CopyTrapForShot(state, kCrossingTrap, &copy) != 0) ++failed;
    while (!stop.load()) {
      if (IsClayObscured(state, copy, {0, 30, 1.5f}) != 1) ++failed;
    }
  });
  for (int i = 0; i < 300; ++i) {
    std::unique_lock<vk::SharedMutex> changing(state.world.lock);
    float x = 10.0f + static_cast<float>(i);
    scene.AddObject(1, {{{x, 40, 0}, {x + 0.5f, 40, 0}, {x + 0.5f, 40, 2}}});
  }
  stop = true;
  motion.join();
  EXPECT_EQ(failed.load(), 0);
  state.faces = nullptr;
}

}  // namespace
