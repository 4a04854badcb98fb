// The drawings' numbers kept in a trap row while another thread copies the row, as the motion
// thread does for the trap it plays and the shot evaluation for the trap it judges (scripts/tsan.sh
// runs this).
#include <atomic>
#include <memory>
#include <thread>

#include "drawings.h"
#include "render_state.h"
#include "shot_fixture.h"

namespace vk::engine::testing {
namespace {

struct DrawnRows : ShotFixture {
  void SetUp() override {
    ShotFixture::SetUp();
    state.render = std::make_shared<RenderState>();
    state.world.palette.resize(6);
    state.world.palette[5].defined = 1;
  }
  static DrawClayRecord Line() {
    DrawClayRecord d{};
    d.size = sizeof d;
    d.parts = kDrawLine;
    d.points = 20;
    d.lineColour = 5;
    d.end = 1;
    return d;
  }
};

TEST_F(DrawnRows, ConcurrentCopiesOfTheRowWhileItsClayAndGunLineAreDrawn) {
  ShotRecord shot = Record(0.5f, kShotGivenDirection);
  const V3 gun = AimBeside(kCrossingTrap, 0.5, {0, 0, 1}, 0);
  shot.gunDirection[0] = static_cast<float>(gun.x);
  shot.gunDirection[1] = static_cast<float>(gun.y);
  shot.gunDirection[2] = static_cast<float>(gun.z);
  ASSERT_EQ(ShootTrap(state, kCrossingTrap, &shot), 0);

  std::atomic<bool> stop{false};
  std::atomic<int> copies{0};  // relaxed: the count orders nothing between the threads
  std::thread motion([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      TrapState copy;
      EXPECT_EQ(CopyTrapForShot(state, kCrossingTrap, &copy), 0);
      copies.fetch_add(1, std::memory_order_relaxed);
    }
  });
  while (copies.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
  for (int i = 0; i < 10; ++i) {
    DrawClayRecord clay = Line(), sight = Line();
    EXPECT_EQ(DrawClay(state, kCrossingTrap, &clay), 0);
    EXPECT_EQ(DrawShot(state, kCrossingTrap, &sight, true), 0);
  }
  const int drawn = copies.load(std::memory_order_relaxed);
  while (copies.load(std::memory_order_relaxed) < drawn + 2) std::this_thread::yield();
  stop = true;
  motion.join();
  EXPECT_NE(Row(kCrossingTrap).segments[0].sceneObject, 0);
  EXPECT_NE(Row(kCrossingTrap).shot.drawnSight, 0);
}

}  // namespace
}  // namespace vk::engine::testing
