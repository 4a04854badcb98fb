// The animation thread steps clays and game targets through the view while the window thread
// composes frames, projects points and calls the view's setters: run under ThreadSanitizer by
// scripts/tsan.sh. Each field a step reads is written under the draw lock or atomically
// (projector_view.h), so none of these cases reports a race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "modes/game_target.h"
#include "modes_test_support.h"
#include "projector_test_support.h"

namespace vk::testing {
namespace {

constexpr int kSteps = 300;

void PrepareClay(ProjectorFixture& f) {
  f.view->SetIncrementalDrawing(true);
  ProjectorLaunch launch;
  launch.trap = 1;
  launch.end[0] = 0.5f;
  launch.end[1] = 20;
  launch.end[2] = 0.5f;
  launch.size = 0.1;
  ASSERT_EQ(f.view->PrepareFlight(0, launch), 0);
}

// One clay step as the projector window's loop makes it, at step i.
void ClayStep(CProjectorView& view, int i, CDrawList& list) {
  const float at[3] = {-1.0f + static_cast<float>(i % 300) * 0.005f, 20, 0.3f + static_cast<float>(i % 300) * 0.001f};
  ProjectorAimRecord aim;
  aim.u = at[0];
  aim.v = at[2];
  view.DrawClayFrame(&list, 1, 0, i * 8, at, nullptr, &aim);
}

// Steps on a thread of their own until the window thread has made its calls.
class Animation {
 public:
  explicit Animation(CProjectorView& view)
      : m_thread([this, &view] {
          for (int i = 0; !m_stop.load() || i < kSteps; ++i) {
            CDrawList list(view.Client());
            ClayStep(view, i, list);
            view.FlushDrawList(list);
            ++m_steps;
          }
        }) {}
  ~Animation() { Stop(); }
  const std::atomic<int>& Steps() const { return m_steps; }
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_steps{0};
  std::thread m_thread;
};

// The window thread's calls made while the steps surely run: each of kSteps calls waits for the
// animation's next step (a thread that starts late would otherwise find the calls done and joined
// before its first step, and a race unseen).
template <typename Call>
void BesideSteps(const std::atomic<int>& steps, Call call) {
  for (int i = 0; i < kSteps; ++i) {
    const int before = steps.load();
    call(i);
    while (steps.load() == before) std::this_thread::yield();
  }
}

bool ErasesPie(const CDrawList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const DrawItem& item = list.Item(i);
    if (item.kind == kDrawErase && item.rect.left <= 10 && item.rect.top <= 10 && item.rect.right >= 50 &&
        item.rect.bottom >= 50)
      return true;
  }
  return false;
}

TEST(ProjectorAnimationThread, StepsAndFramesRunSideBySide) {
  ProjectorFixture f;
  PrepareClay(f);
  int frames = 0;
  {
    Animation animation(*f.view);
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
  }
  EXPECT_EQ(frames, kSteps);
  EXPECT_GE(f.host.rendered.load(), kSteps);
}

// The release timer's handler clears the countdown's pie while clays fly (on an animated view it
// only asks the next step to erase it): the next step erases it, once.
TEST(ProjectorAnimationThread, TheTimerPieClearedBesideTheStepsIsErasedByTheNextStep) {
  ProjectorFixture f;
  PrepareClay(f);
  {
    Animation animation(*f.view);
    BesideSteps(animation.Steps(), [&](int i) { f.view->SetStatusIndicator(-1, i % 2 == 0 ? 0 : 5000); });
  }
  f.view->SetStatusIndicator(-1, 0);
  CDrawList first(f.view->Client());
  ClayStep(*f.view, 1, first);
  EXPECT_TRUE(ErasesPie(first));
  CDrawList second(f.view->Client());
  ClayStep(*f.view, 2, second);
  EXPECT_FALSE(ErasesPie(second));
}

// Coaching shows a target's shot marks while clays fly: the steps draw the marks of the filter's
// target only, and none once they are hidden.
TEST(ProjectorAnimationThread, CoachingsShotFilterChangesBesideTheSteps) {
  ProjectorFixture f;
  PrepareClay(f);
  const double shot[3] = {0.2, 20, 0.6};
  f.frame.target = 3;
  f.view->AddShot(1, 1, shot);
  {
    Animation animation(*f.view);
    BesideSteps(animation.Steps(), [&](int i) { f.view->SetShotFilter(i % 2 == 0 ? 3 : 4, i % 3 != 0); });
  }
  auto squares = [&](int target, bool show) {
    f.view->SetShotFilter(target, show);
    CDrawList list(f.view->Client());
    ClayStep(*f.view, 5, list);
    int n = 0;
    for (int i = 0; i < list.Count(); ++i) n += list.Item(i).kind == kDrawShotSquare ? 1 : 0;
    return n;
  };
  EXPECT_EQ(squares(3, true), 1);
  EXPECT_EQ(squares(4, true), 0);
  EXPECT_EQ(squares(3, false), 0);
}

// The window thread converts plane points itself (the options' overlay, the aim point) and
// changes the display options while the steps project theirs: each conversion takes the
// rectangle it needs without writing the view's.
TEST(ProjectorAnimationThread, DirectConversionsAndDisplayOptionsBesideTheSteps) {
  ProjectorFixture f;
  PrepareClay(f);
  f.App().ProjScreenLeft = -2.0;
  f.App().ProjScreenTop = 2.5;
  f.App().ProjScreenRight = 2.0;
  f.App().ProjScreenBottom = 0.5;
  const double own[4] = {-1.0, 2.0, 1.0, 1.0};
  {
    Animation animation(*f.view);
    BesideSteps(animation.Steps(), [&](int i) {
      PixelPoint p;
      f.view->AngleToScreen(p, 0.1 * (i % 10), 0.2, i % 2 == 0 ? own : nullptr, 1);
      if (i % 50 == 0) f.view->SetDisplayFlags(i % 100 == 0 ? CProjectorView::kShowClays : 0);
      if (i % 70 == 0) f.view->LoadDisplayOptions();
      f.view->SetAimPoint(0.1, 1.7, i % 2 == 0);
    });
  }
  // The settings' rectangle (display option bit 0): x = 1150 (0 + 2) / 4, y = 820 (2.5 - 1) / 2.
  f.App().ProjDisplayOptions |= CProjectorView::kUseProjectionRect;
  f.view->LoadDisplayOptions();
  PixelPoint p;
  f.view->AngleToScreen(p, 0, 0);
  EXPECT_EQ(p.x, 575);
  EXPECT_EQ(p.y, 615);
  // A rectangle given for one conversion leaves the view's as it was.
  f.view->AngleToScreen(p, 0, 0, own);
  EXPECT_EQ(p.x, 575);
  EXPECT_EQ(p.y, 820);
  f.view->AngleToScreen(p, 0, 0);
  EXPECT_EQ(p.y, 615);
}

// A game target's steps (the idle screen's bit cleared by a step drawn alone) beside the window
// thread's blank screen, countdown, wind dial and shot aim marks: no bit set by one is lost.
TEST(ProjectorAnimationThread, GameTargetStepsAndTheIdleFlagsOfTheWindowThread) {
  ProjectorFixture f;
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{f.App(), reporter, pictures};
  pictures.sizes[f.App().InstallFilePath(L"Images\\Game\\pheasant.png").ToStdWString()] = {80, 40};
  std::vector<CString> fields = {L"#GAME",    L"1", L"1",   L"bird", L"0",  L"0.05",
                                 L"pheasant", L"1", L"0.8", L"0.4",  L"0.2"};
  CGameTarget bird(context, nullptr, &fields);
  std::atomic<bool> stop{false};
  std::atomic<int> steps{0};
  std::thread animation([&] {
    for (int i = 0; !stop.load() || i < kSteps; ++i) {
      const float at[3] = {-0.5f + static_cast<float>(i % 100) * 0.01f, 20, 0.5f};
      f.view->DrawGameTargetFrame(nullptr, 1, 0, &bird, at, nullptr, 0, 0, 0);
      ++steps;
    }
  });
  BesideSteps(steps, [&](int i) {
    f.view->SetBlankScreen(i % 2 == 0, false);
    f.view->SetWind(i % 3 != 0, 4.0, 90);
    f.view->SetShowShotAim(i % 5 != 0);
    f.view->SetCountdown(i % 7 == 0 ? 3 : 0);
  });
  f.view->SetWind(true, 4.0, 90);
  f.view->SetShowShotAim(true);
  stop = true;
  animation.join();
  const unsigned flags = f.view->IdleFlags();
  EXPECT_NE(flags & CProjectorView::kWindOn, 0u);
  EXPECT_NE(flags & CProjectorView::kShotAimPoints, 0u);
  EXPECT_EQ(flags & CProjectorView::kIdleScreen, 0u);  // cleared by the countdown and the steps
}

}  // namespace
}  // namespace vk::testing
