// The layout's game targets on the projector view: placed from the room, drawn standing on the
// wall by their state, in their clay slot, and moved by the animation steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "modes/game_target.h"
#include "modes_test_support.h"
#include "projector_test_support.h"
#include "result_panel_fakes.h"

namespace vk::testing {
namespace {

// A view of 1150 x 820 (500 px a metre, eye 1 m: x = 500 (u + 1), y = 500 (1.3 - v)) and a bird
// of 0.8 m whose picture is 80 x 40 (0.4 m high), aim point and hit circle at (0.4, 0.2).
struct GameFixture : ProjectorFixture {
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{*started.app, reporter, pictures};

  GameFixture() {
    pictures.sizes[started.app->InstallFilePath(L"Images\\Game\\pheasant.png").ToStdWString()] = {80, 40};
  }

  std::unique_ptr<CGameTarget> Bird(const wchar_t* delay = L"0") {
    std::vector<CString> fields = {L"#GAME",    L"1", L"1",   L"bird", delay, L"0.05",
                                   L"pheasant", L"1", L"0.8", L"0.4",  L"0.2"};
    return std::make_unique<CGameTarget>(context, nullptr, &fields);
  }
};

std::vector<ProjectorStep> GameTargetPlan(CProjectorView& view) {
  std::vector<ProjectorStep> steps;
  std::lock_guard<std::mutex> lock(view.DrawLock());
  view.DrawProjectorView(steps, 0);
  return steps;
}

std::vector<const ProjectorStep*> Pictures(const std::vector<ProjectorStep>& steps) {
  std::vector<const ProjectorStep*> out;
  for (const ProjectorStep& s : steps)
    if (s.op == ProjectorOp::kPicture && s.gamePicture) out.push_back(&s);
  return out;
}

int ZoneCircles(const std::vector<ProjectorStep>& steps) {
  return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const ProjectorStep& s) {
    return s.op == ProjectorOp::kFillEllipse && (s.argb == 0xFFC0C0C0u || s.argb == 0x80C0C0C0u);
  }));
}

// Projected corners are truncated floats: a pixel either way.
bool SameRect(const PixelRect& r, int l, int t, int rr, int b) {
  return std::abs(r.left - l) <= 1 && std::abs(r.top - t) <= 1 && std::abs(r.right - rr) <= 1 &&
         std::abs(r.bottom - b) <= 1;
}

TEST(ProjectorGameTargets, PreparedTargetsStandAtTheirStartWithTheirHighlightsBuilt) {
  GameFixture f;
  auto bird = f.Bird();
  f.frame.states = {TargetStateRow{1, 1, bird.get()}, TargetStateRow{2, 2, nullptr}};
  f.frame.statesOnWall = true;

  f.view->PrepareGameTargets(false);
  ASSERT_EQ(f.view->GameTargetCount(), 2);
  // Start (0, 0, 0): corner A (-0.4, 0.2) and D (0.4, -0.2) on the plane.
  ASSERT_NE(f.view->GetGameTargetRect(0), nullptr);
  EXPECT_TRUE(SameRect(*f.view->GetGameTargetRect(0), 300, 550, 700, 750));
  EXPECT_TRUE(f.view->GetGameTargetRect(1)->IsEmpty());
  EXPECT_EQ(f.view->GetGameTargetRect(2), nullptr);
  EXPECT_EQ(f.view->GetGameTargetRect(-1), nullptr);
  // Every state disabled without keep, standing with it.
  EXPECT_EQ(f.frame.states[0].state, 3);
  EXPECT_EQ(f.frame.states[1].state, 3);
  f.view->PrepareGameTargets(true);
  EXPECT_EQ(f.frame.states[0].state, 0);
  EXPECT_EQ(f.frame.states[1].state, 0);
  // The highlight set exists and the normal one is still shown.
  const auto* highlight = dynamic_cast<const FakePicture*>(bird->GetImage(0, 2));
  ASSERT_NE(highlight, nullptr);
  EXPECT_TRUE(highlight->highlight);
  EXPECT_TRUE(bird->NormalImagesSelected());

  // Targets not on the wall: no list. Cleared: none either.
  f.frame.statesOnWall = false;
  f.view->PrepareGameTargets(true);
  EXPECT_EQ(f.view->GameTargetCount(), 0);
  f.frame.statesOnWall = true;
  f.view->PrepareGameTargets(true);
  f.view->ClearGameTargets();
  EXPECT_EQ(f.view->GameTargetCount(), 0);
  EXPECT_TRUE(Pictures(GameTargetPlan(*f.view)).empty());
}

TEST(ProjectorGameTargets, TheFrameDrawsEachTargetByItsState) {
  GameFixture f;
  auto bird = f.Bird();
  f.frame.states = {TargetStateRow{1, 0, bird.get()}};
  f.frame.statesOnWall = true;
  f.view->PrepareGameTargets(true);
  struct Case {
    int state;
    int zones;
    bool highlight;
  } cases[] = {{0, 1, false}, {1, 1, false}, {2, 0, true}, {3, 0, true}};
  for (const Case& c : cases) {
    f.frame.states[0].state = c.state;
    const auto steps = GameTargetPlan(*f.view);
    const auto pictures = Pictures(steps);
    ASSERT_EQ(pictures.size(), 1u) << c.state;
    EXPECT_NEAR(pictures[0]->x, 300.0f, 2.0f);
    EXPECT_NEAR(pictures[0]->y, 550.0f, 2.0f);
    EXPECT_NEAR(pictures[0]->w, 400.0f, 2.0f);
    EXPECT_NEAR(pictures[0]->h, 200.0f, 2.0f);
    EXPECT_EQ(pictures[0]->opacity, 1.0f);
    EXPECT_EQ(static_cast<const FakePicture*>(pictures[0]->gamePicture.get())->highlight, c.highlight) << c.state;
    EXPECT_EQ(ZoneCircles(steps), c.zones) << c.state;
  }
  // The hit circle of 0.05 m at (0.4, 0.2) on a picture 500 px a metre: 25 px around (500, 650).
  f.frame.states[0].state = 0;
  const auto steps = GameTargetPlan(*f.view);
  const auto circle = std::find_if(steps.begin(), steps.end(), [](const ProjectorStep& s) {
    return s.op == ProjectorOp::kFillEllipse && s.argb == 0xFFC0C0C0u;
  });
  ASSERT_NE(circle, steps.end());
  EXPECT_NEAR(circle->x, 475.0f, 2.0f);
  EXPECT_NEAR(circle->y, 625.0f, 2.0f);
  EXPECT_NEAR(circle->w, 50.0f, 2.0f);
  // A rifle session's panels hide them.
  FakeRifleSession session;
  f.view->SetSession(&session, false);
  EXPECT_TRUE(Pictures(GameTargetPlan(*f.view)).empty());
}

TEST(ProjectorGameTargets, DrawGameTargetFitsKeepsAspectAndMarksTheAim) {
  GameFixture f;
  auto bird = f.Bird();
  struct Case {
    PixelRect rect;
    PixelRect fitted;
  } cases[] = {
      {PixelRect{0, 0, 400, 400}, PixelRect{0, 0, 400, 200}},    // the height follows the width
      {PixelRect{0, 0, 400, 100}, PixelRect{100, 0, 300, 100}},  // too tall: narrowed, centred
      {PixelRect{10, 20, 90, 60}, PixelRect{10, 20, 90, 60}},    // already the picture's shape
  };
  for (const Case& c : cases) {
    PixelRect rect = c.rect;
    std::vector<ProjectorStep> steps;
    ASSERT_TRUE(f.view->DrawGameTarget(&steps, nullptr, 0, bird.get(), &rect, 0.0, 0x80000 | 0x200000 | 0x100000));
    EXPECT_TRUE(SameRect(rect, c.fitted.left, c.fitted.top, c.fitted.right, c.fitted.bottom)) << c.rect.right;
    const auto pictures = Pictures(steps);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->opacity, 0.5f);
    EXPECT_EQ(pictures[0]->x, static_cast<float>(c.fitted.left));
    EXPECT_EQ(pictures[0]->w, static_cast<float>(c.fitted.Width()));
  }
  // Without 0x200000 the caller's rectangle stays; into a list with 0x40000 the aim point
  // (0.4, 0.2) of the 0.8 x 0.4 m picture is erased and marked at (200, 100).
  PixelRect rect{0, 0, 400, 400};
  CDrawList list(f.view->Client());
  ASSERT_TRUE(f.view->DrawGameTarget(nullptr, &list, 0, bird.get(), &rect, -1.0, 0x80000 | 0x40000));
  EXPECT_TRUE(SameRect(rect, 0, 0, 400, 400));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0).kind, kDrawPicture);
  EXPECT_TRUE(list.Item(0).gamePicture != nullptr);
  EXPECT_EQ(list.Item(1).kind, kDrawErase);
  EXPECT_TRUE(SameRect(list.Item(1).rect, 185, 85, 215, 115));
  EXPECT_EQ(list.Item(2).kind, kDrawAimMark);
  // With hit zones the list gets the zones' item instead; no target, no picture: nothing.
  CDrawList zones(f.view->Client());
  ASSERT_TRUE(f.view->DrawGameTarget(nullptr, &zones, 0, bird.get(), &rect, -1.0, 0x10000 | 0x40000));
  ASSERT_EQ(zones.Count(), 2);
  EXPECT_EQ(zones.Item(1).kind, kDrawHitZones);
  EXPECT_EQ(zones.Item(1).gameTarget, bird.get());
  EXPECT_FALSE(f.view->DrawGameTarget(nullptr, &zones, 0, nullptr, &rect, -1.0, 0));
  PixelRect empty;
  EXPECT_FALSE(f.view->DrawGameTarget(nullptr, &zones, 0, bird.get(), &empty, -1.0, 0));
}

TEST(ProjectorGameTargets, FrameStepsMoveTheTargetAndEraseWhereItWas) {
  GameFixture f;
  auto bird = f.Bird();
  const float first[3] = {0, 10, 0.3f};
  f.view->DrawGameTargetFrame(nullptr, 1, 0, bird.get(), first, nullptr, 0, 0, 0);
  // Drawn at once through its own list: the picture in (300, 400, 700, 600).
  ASSERT_EQ(f.host.rendered.load(), 1);
  ASSERT_EQ(f.host.lastItems.size(), 1u);
  EXPECT_EQ(f.host.lastItems[0].kind, kDrawPicture);
  EXPECT_TRUE(SameRect(f.host.lastItems[0].rect, 300, 400, 700, 600));
  EXPECT_EQ(f.view->PlacedMask(), 1u);
  EXPECT_EQ(f.view->SlotAt(0).gameTarget, bird.get());
  EXPECT_NEAR(f.view->SlotAt(0).aimOffset, -400, 1);
  EXPECT_NEAR(f.view->SlotAt(0).aimX, 200.0f, 1.0f);
  EXPECT_NEAR(f.view->SlotAt(0).aimY, 100.0f, 1.0f);

  // Moved 0.2 m right and shifted (5, -5) with an aim mark: the old place erased first.
  const float second[3] = {0.2f, 10, 0.3f};
  ProjectorAimRecord aim;
  aim.u = 0;
  aim.v = 0.3f;
  aim.grade = 0x40;  // dim
  CDrawList list(f.view->Client());
  f.view->DrawGameTargetFrame(&list, 1, 0, bird.get(), second, &aim, 0, 5, -5);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0).kind, kDrawErase);
  EXPECT_TRUE(SameRect(list.Item(0).rect, 300, 400, 700, 600));
  EXPECT_EQ(list.Item(1).kind, kDrawPicture);
  EXPECT_TRUE(SameRect(list.Item(1).rect, 405, 395, 805, 595));
  EXPECT_EQ(list.Item(2).kind, kDrawAimMark);
  EXPECT_EQ(list.Item(2).flag, 0);
  EXPECT_TRUE(SameRect(list.Item(2).rect, 495, 485, 515, 505));
  EXPECT_EQ(f.host.rendered.load(), 1);  // the caller's list is the caller's to flush

  // Hit: the old place and the aim mark erased, the target no longer drawn.
  f.view->SetTargetHit(0, bird.get(), false);
  CDrawList after(f.view->Client());
  f.view->DrawGameTargetFrame(&after, 1, 0, bird.get(), second, nullptr, 0, 0, 0);
  ASSERT_EQ(after.Count(), 2);
  EXPECT_EQ(after.Item(0).kind, kDrawErase);
  EXPECT_EQ(after.Item(1).kind, kDrawErase);
  EXPECT_TRUE(SameRect(after.Item(1).rect, 495, 485, 516, 506));

  // A target that landed is not drawn either; a corner the engine refuses ends the step.
  f.view->ClearTargetHits();
  bird->SetFlightEndTime(2.0);
  CDrawList landed(f.view->Client());
  f.view->DrawGameTargetFrame(&landed, 1, 0, bird.get(), second, nullptr, 0, 0, 0);
  EXPECT_EQ(landed.Count(), 0);
  bird->ResetFlightTime();
  f.frame.project = [](int, ProjectRecord&) { return std::uint16_t{13}; };
  CDrawList refused(f.view->Client());
  f.view->DrawGameTargetFrame(&refused, 1, 0, bird.get(), second, nullptr, 0, 0, 0);
  EXPECT_EQ(refused.Count(), 0);
}

TEST(ProjectorGameTargets, AnimationStepsAskTheEngineAndEndAStartedTarget) {
  GameFixture f;
  auto bird = f.Bird(L"0.5");
  f.frame.positionAt = [](int, ClayPositionRecordEx& r) {
    r.position.position[0] = r.position.time;  // 1 m a second across
    r.position.position[1] = 10;
    r.position.position[2] = 0.3f;
    return std::uint16_t{0};
  };
  bird->SetFlightTime(0.4);
  CDrawList list(f.view->Client());
  f.view->DrawGameTargetStep(&list, 1, 0, bird.get(), nullptr, nullptr, 0, 0);
  EXPECT_EQ(f.frame.positionRequests, 1);
  EXPECT_EQ(f.frame.lastRequestMode, 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(SameRect(list.Item(0).rect, 500, 400, 900, 600));  // x 0.4

  // A given position is used as it is.
  const float given[3] = {0, 10, 0.3f};
  CDrawList second(f.view->Client());
  f.view->DrawGameTargetStep(&second, 1, 0, bird.get(), given, nullptr, 0, 0);
  EXPECT_EQ(f.frame.positionRequests, 1);
  EXPECT_TRUE(SameRect(second.Item(second.Count() - 1).rect, 300, 400, 700, 600));

  // The engine failing draws nothing.
  f.frame.positionAt = [](int, ClayPositionRecordEx&) { return std::uint16_t{4}; };
  CDrawList failed(f.view->Client());
  f.view->DrawGameTargetStep(&failed, 1, 0, bird.get(), nullptr, nullptr, 0, 0);
  EXPECT_EQ(failed.Count(), 0);

  // A falling target without motion (no flight) is not drawn and not asked for.
  bird->Fall(0.45, -1);
  const int asked = f.frame.positionRequests;
  CDrawList falling(f.view->Client());
  f.view->DrawGameTargetStep(&falling, 1, 0, bird.get(), given, nullptr, 0, 0);
  EXPECT_EQ(falling.Count(), 0);
  EXPECT_EQ(f.frame.positionRequests, asked);

  // Past its delay the target is gone: its slot is marked hit and its rectangle repainted.
  bird->ResetFlightTime();
  bird->SetFlightTime(0.6);
  f.host.invalidations.clear();
  CDrawList gone(f.view->Client());
  f.view->DrawGameTargetStep(&gone, 1, 0, bird.get(), given, nullptr, 0, 0);
  EXPECT_EQ(gone.Count(), 0);
  EXPECT_EQ(f.view->HitMask(), 1u);
  ASSERT_EQ(f.host.invalidations.size(), 1u);
  EXPECT_TRUE(SameRect(f.host.invalidations[0].rect, 300, 400, 700, 600));
  // Marked hit again: nothing more to repaint.
  f.view->DrawGameTargetStep(&gone, 1, 0, bird.get(), given, nullptr, 0, 0);
  EXPECT_EQ(f.host.invalidations.size(), 1u);
}

// The steps that drew the bird in flight are counted for the flight (the test server reports
// them): a bird down, or hit on the view, is not drawn and not counted; a new flight counts
// afresh.
TEST(ProjectorGameTargets, TheStepsThatDrawTheBirdInFlightAreCounted) {
  GameFixture f;
  auto bird = f.Bird(L"0.5");
  f.frame.positionAt = [](int, ClayPositionRecordEx& r) {
    r.position.position[0] = r.position.time;
    r.position.position[1] = 10;
    r.position.position[2] = 0.3f;
    return std::uint16_t{0};
  };
  const auto step = [&](double t) {
    bird->SetFlightTime(t);
    CDrawList list(f.view->Client());
    f.view->DrawGameTargetStep(&list, 1, 0, bird.get(), nullptr, nullptr, 0, 0);
  };
  step(0.1);
  step(0.2);
  EXPECT_EQ(f.view->FlyingGameSteps(), 2);
  bird->SetFlightEndTime(0.25);  // down
  step(0.3);
  EXPECT_EQ(f.view->FlyingGameSteps(), 2);
  f.view->ClearAnimation();
  EXPECT_EQ(f.view->FlyingGameSteps(), 0);
  bird->ResetFlightTime();
  step(0.1);
  EXPECT_EQ(f.view->FlyingGameSteps(), 1);
}

TEST(ProjectorGameTargets, APreparedFlightPutsTheTargetInItsSlotWithItsZones) {
  GameFixture f;
  auto bird = f.Bird();
  ProjectorLaunch launch;
  launch.trap = 1;
  launch.start[1] = launch.second[1] = 10;
  launch.start[2] = launch.second[2] = 0.3f;
  launch.end[0] = 0.5f;
  launch.end[1] = 10;
  launch.end[2] = 0.5f;
  launch.size = 0.05;
  launch.time = 1.5;
  ASSERT_EQ(f.view->PrepareFlight(0, launch, bird.get()), 0);
  EXPECT_EQ(f.view->PlacedMask(), 1u);
  EXPECT_TRUE(SameRect(f.view->SlotAt(0).targetRect, 300, 400, 700, 600));
  EXPECT_DOUBLE_EQ(f.view->SlotAt(0).breakSeconds, 1.5);
  EXPECT_EQ(f.host.rendered.load(), 1);

  // The clay marks: the target's picture at its rectangle and its hit circle instead of the
  // start disc; the end disc stays.
  const auto steps = GameTargetPlan(*f.view);
  const auto pictures = Pictures(steps);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_NEAR(pictures[0]->x, 300.0f, 2.0f);
  EXPECT_NEAR(pictures[0]->y, 400.0f, 2.0f);
  EXPECT_EQ(ZoneCircles(steps), 1);
  const PixelPoint start = f.view->SlotAt(0).start;
  EXPECT_FALSE(std::any_of(steps.begin(), steps.end(), [&](const ProjectorStep& s) {
    return s.op == ProjectorOp::kFillEllipse && s.x == static_cast<float>(start.x) - 3.0f;
  }));
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const ProjectorStep& s) {
    return s.op == ProjectorOp::kFillEllipse && s.argb == 0x80282828u;
  }));
}

TEST(ProjectorGameTargets, TheDrawListPlansTheHitZonesInTheirCluster) {
  GameFixture f;
  auto bird = f.Bird();
  CDrawList list(f.view->Client());
  list.AddHitZones(PixelRect{300, 400, 700, 600}, bird.get(), 0);
  std::vector<PixelRect> clusters;
  ASSERT_EQ(list.MergeRects(clusters, CDrawList::kMaxItems), 1);
  std::vector<ProjectorStep> steps;
  list.PlanCluster(0, clusters[0], false, 0, 0, steps);
  // The aim point's dot and the hit circle, relative to the cluster's corner.
  ASSERT_EQ(ZoneCircles(steps), 1);
  const auto circle = std::find_if(steps.begin(), steps.end(), [](const ProjectorStep& s) {
    return s.op == ProjectorOp::kFillEllipse && s.argb == 0xFFC0C0C0u;
  });
  EXPECT_NEAR(circle->x, 475.0f - static_cast<float>(clusters[0].left), 2.0f);
  EXPECT_NEAR(circle->y, 475.0f - static_cast<float>(clusters[0].top), 2.0f);
  // A target without hit zones plans nothing.
  CDrawList none(f.view->Client());
  none.AddHitZones(PixelRect{0, 0, 10, 10}, nullptr, 0);
  none.MergeRects(clusters, CDrawList::kMaxItems);
  steps.clear();
  none.PlanCluster(0, clusters[0], false, 0, 0, steps);
  EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace vk::testing
