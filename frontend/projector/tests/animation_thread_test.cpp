// The animation thread steps a clay through the view while the window thread composes frames
// and projects points: run under ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <thread>

#include "projector_test_support.h"

namespace vk::testing {
namespace {

TEST(ProjectorAnimationThread, StepsAndFramesRunSideBySide) {
  ProjectorFixture f;
  f.view->SetIncrementalDrawing(true);
  ProjectorLaunch launch;
  launch.trap = 1;
  launch.end[0] = 0.5f;
  launch.end[1] = 20;
  launch.end[2] = 0.5f;
  launch.size = 0.1;
  ASSERT_EQ(f.view->PrepareFlight(0, launch), 0);
  constexpr int kSteps = 300;
  std::thread animation([&] {
    for (int i = 0; i < kSteps; ++i) {
      const float at[3] = {-1.0f + i * 0.005f, 20, 0.3f + i * 0.001f};
      CDrawList list(f.view->Client());
      f.view->DrawClayFrame(&list, 1, 0, i * 8, at, nullptr);
      f.view->FlushDrawList(list);
    }
  });
  int frames = 0;
  for (int i = 0; i < kSteps; ++i) {
    std::vector<ProjectorStep> steps;
    {
      std::lock_guard<std::mutex> lock(f.view->DrawLock());
      f.view->DrawProjectorView(steps, 0);
    }
    const float at[3] = {0.1f * static_cast<float>(i % 10), 15, 0.5f};
    PixelPoint p;
    f.view->ProjectPoint(1, at, p, true);
    if (!steps.empty()) ++frames;
  }
  animation.join();
  EXPECT_EQ(frames, kSteps);
  EXPECT_EQ(f.host.rendered.load(), kSteps);
}

}  // namespace
}  // namespace vk::testing
