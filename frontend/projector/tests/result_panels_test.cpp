#include <gtest/gtest.h>

#include <cmath>

#include "projector_test_support.h"
#include "result_panel_fakes.h"

namespace vk::testing {
namespace {

std::vector<ProjectorStep> PanelSteps(CProjectorView& view) {
  std::vector<ProjectorStep> steps;
  std::lock_guard<std::mutex> lock(view.DrawLock());
  view.DrawProjectorView(steps, 0);
  return steps;
}

std::vector<ProjectorStep> PanelStepsOf(const std::vector<ProjectorStep>& steps, ProjectorOp op,
                                        std::uint32_t argb = 0) {
  std::vector<ProjectorStep> out;
  for (const ProjectorStep& s : steps)
    if (s.op == op && (argb == 0 || s.argb == argb)) out.push_back(s);
  return out;
}

const ProjectorStep* PanelTextOf(const std::vector<ProjectorStep>& steps, const wchar_t* text) {
  for (const ProjectorStep& s : steps)
    if (s.op == ProjectorOp::kPanelText && s.text == text) return &s;
  return nullptr;
}

// 26 entries: 25 finished rounds and the current one; round i scores i + 1 with spread i.
FakeScores TwentyFiveRounds() {
  FakeScores scores;
  for (int i = 0; i <= 25; ++i) scores.rounds.push_back(ProjectorRound{i + 1, 2, static_cast<double>(i)});
  scores.total = 351;
  scores.maxScore = 26;
  scores.maxSpread = 25;
  return scores;
}

// A 1200 x 800 view showing the result panels with the side panel (P = 300).
struct PanelFixture : ProjectorFixture {
  PanelFixture() : ProjectorFixture(1200, 800) { view->SetDisplayMode(CProjectorView::kResultPanels | 2); }
};

TEST(ProjectorResultPanels, ChartsOfTwentyFiveRoundsShowTheLastTwentyOneAndTheirTitles) {
  PanelFixture f;
  FakeScores scores = TwentyFiveRounds();
  f.view->SetScoreSource(&scores, L"Sporting 3");
  const auto steps = PanelSteps(*f.view);
  const auto scoreBars = PanelStepsOf(steps, ProjectorOp::kFillRect, 0x80FF0000);
  const auto spreadBars = PanelStepsOf(steps, ProjectorOp::kFillRect, 0x800000FF);
  ASSERT_EQ(scoreBars.size(), 21u);  // indexes 5 to 25
  ASSERT_EQ(spreadBars.size(), 21u);
  // b = P / 20 = 15; h = H / 4 - 20 = 180; the first bar is round 5 (score 6 of 26).
  EXPECT_FLOAT_EQ(scoreBars[0].x, 901.0f);
  EXPECT_FLOAT_EQ(scoreBars[0].w, 15.0f);
  EXPECT_NEAR(scoreBars[0].h, 6.0 * 180 / 26, 1e-3);
  EXPECT_NEAR(scoreBars[0].y + scoreBars[0].h, 280.0f, 1e-3);  // standing on the axis at 100 + h
  EXPECT_FLOAT_EQ(scoreBars[20].x, 901.0f + 20 * 15);
  EXPECT_NEAR(scoreBars[20].h, 180.0f, 1e-3);  // the current round, the best
  // Spread: t = H/4 + 100 = 300, round 25's spread 25 of at most 25 fills the height.
  EXPECT_NEAR(spreadBars[20].y, 300.0f, 1e-3);
  EXPECT_NEAR(spreadBars[0].h, 5.0 * 180 / 25, 1e-3);
  const ProjectorStep* title = PanelTextOf(steps, L"Scores");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->flags, kPanelBold | kPanelFar);
  EXPECT_FLOAT_EQ(title->x, 1200.0f);
  ASSERT_NE(PanelTextOf(steps, L"Spread"), nullptr);
  // The score panel: name, target and total; the side panel's last score line.
  ASSERT_NE(PanelTextOf(steps, L"Anna Lind"), nullptr);
  ASSERT_NE(PanelTextOf(steps, L"Sporting 3"), nullptr);
  const ProjectorStep* total = PanelTextOf(steps, L"351");
  ASSERT_NE(total, nullptr);
  EXPECT_FLOAT_EQ(total->x, 1200 - 300 + 295 - 50);
  ASSERT_NE(PanelTextOf(steps, L"Score: 25, shots: 2"), nullptr);
}

TEST(ProjectorResultPanels, ScoreChartScaleAndMissingParts) {
  struct Case {
    const char* name;
    int rounds;  // finished rounds
    bool practice;
    int targetMax;
    int groupMax;
    std::size_t bars;
    double firstHeight;  // of 180
  };
  const Case cases[] = {
      {"no rounds, a practice target: its maximum", 0, true, 40, 0, 1, 1.0 * 180 / 40},
      {"no rounds, a target of 1000: the group's", 0, true, 1000, 5, 1, 1.0 * 180 / 5},
      {"no practice target: the group's", 0, false, 0, 2, 1, 1.0 * 180 / 2},
      {"a scale of 0: axes and title only", 0, false, 0, 0, 0, 0},
      {"rounds recorded: the group's", 3, true, 40, 8, 4, 1.0 * 180 / 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelFixture f;
    FakeScores scores;
    for (int i = 0; i <= c.rounds; ++i) scores.rounds.push_back(ProjectorRound{i + 1, 1, 1});
    scores.maxScore = c.groupMax;
    FakePracticeTarget target;
    target.maxScore = c.targetMax;
    if (c.practice) f.view->SetPracticeTarget(&target);
    f.view->SetScoreSource(&scores, L"");
    const auto steps = PanelSteps(*f.view);
    const auto bars = PanelStepsOf(steps, ProjectorOp::kFillRect, 0x80FF0000);
    ASSERT_EQ(bars.size(), c.bars);
    if (!bars.empty()) EXPECT_NEAR(bars[0].h, c.firstHeight, 1e-3);
    EXPECT_NE(PanelTextOf(steps, L"Scores"), nullptr);
  }
  // No shooter: no score panel; no shot group: no charts and no score line.
  PanelFixture f;
  FakeScores scores;
  scores.hasUser = false;
  scores.hasGroup = false;
  f.view->SetScoreSource(&scores, L"Sporting 3");
  const auto steps = PanelSteps(*f.view);
  EXPECT_EQ(PanelTextOf(steps, L"Sporting 3"), nullptr);
  EXPECT_EQ(PanelTextOf(steps, L"Scores"), nullptr);
  EXPECT_EQ(PanelStepsOf(steps, ProjectorOp::kFillRect, 0xAAFFFFFF).size(), 1u);  // the side panel stays
}

TEST(ProjectorResultPanels, SidePanelPlacesTheHitsOnTheFittedPracticeTarget) {
  PanelFixture f;
  FakePracticeTarget target;
  target.width = 2.0;
  target.height = 4.0;
  target.aimX = 1.0;
  target.aimY = 2.0;
  target.fitted = PixelRect{50, 20, 250, 420};  // 100 pixels a unit
  f.view->SetPracticeTarget(&target);
  f.view->AddHitMark(0, 0.5f, -0.25f, 1);
  f.view->AddHitMark(1, 0.0f, 0.0f, 0);
  const auto steps = PanelSteps(*f.view);
  // P = 300: the rectangle asked for is (P/8, 20, P - P/8, H - P/4 + 20).
  EXPECT_EQ(target.asked.left, 37);
  EXPECT_EQ(target.asked.right, 263);
  EXPECT_EQ(target.asked.bottom, 745);
  const auto red = PanelStepsOf(steps, ProjectorOp::kFillEllipse, 0xFFFF0000);
  const auto purple = PanelStepsOf(steps, ProjectorOp::kFillEllipse, 0xFFC000C0);
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(purple.size(), 1u);
  // Origin (50 + 1.0 x 100, 420 - 2.0 x 100) = (150, 220).
  EXPECT_FLOAT_EQ(red[0].x, 150 + 50 - 2);
  EXPECT_FLOAT_EQ(red[0].y, 220 - 25 - 2);
  EXPECT_FLOAT_EQ(purple[0].x, 148);
  // A target without hit zones is not drawn, nor are the hits.
  target.hitZones = false;
  EXPECT_TRUE(PanelStepsOf(PanelSteps(*f.view), ProjectorOp::kFillEllipse, 0xFFFF0000).empty());
  // Display-mode bit 0 without bit 1: no panels at all.
  f.view->SetDisplayMode(CProjectorView::kResultPanels);
  EXPECT_TRUE(PanelStepsOf(PanelSteps(*f.view), ProjectorOp::kFillRect, 0xAAFFFFFF).empty());
}

TEST(ProjectorResultPanels, RiflePanelScoreErrorsAndDataText) {
  PanelFixture f;
  FakeRifleSession session;
  session.errors = {0.0, 0.1, -0.05, 0.5, -0.6, 0.499};
  session.name = L"ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  session.data.whole[0] = 7;
  session.data.real[0] = 0.5;
  session.data.real[5] = 2.25;
  f.view->SetSession(&session, false);
  auto steps = PanelSteps(*f.view);
  // P = 300: the target in (20, 120, 260 x 260).
  EXPECT_EQ(session.targetRect.left, 20);
  EXPECT_EQ(session.targetRect.top, 120);
  EXPECT_EQ(session.targetRect.Width(), 260);
  EXPECT_EQ(session.targetRect.Height(), 260);
  ASSERT_NE(PanelTextOf(steps, L"47 / 50"), nullptr);
  ASSERT_NE(PanelTextOf(steps, L"next shot"), nullptr);  // 2 of 5 fired
  // Errors under 0.5 m plotted at y0 - 100 e with y0 = P + 110 = 410; x step (P - 90) / 5 = 42.
  const auto dots = PanelStepsOf(steps, ProjectorOp::kFillRect, 0xFF0000FF);
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_FLOAT_EQ(dots[1].x, 70 + 42);
  EXPECT_NEAR(dots[1].y, 400.0f, 1e-3);
  EXPECT_NEAR(dots[3].y, 410 - 49.9f, 1e-3);
  EXPECT_EQ(PanelStepsOf(steps, ProjectorOp::kLine, 0xFF808080).size(), 8u);  // g = -0.1 to 0.6
  // The data text: message 670's items (the fake's message has none: its text as it stands).
  bool data = false;
  for (const ProjectorStep& s : steps) data = data || (s.op == ProjectorOp::kPanelText && s.text == L"message 670");
  EXPECT_TRUE(data);

  session.limit = ProjectorRifleSession::kNoShotLimit;
  session.fired = 5;
  steps = PanelSteps(*f.view);
  ASSERT_NE(PanelTextOf(steps, L"47"), nullptr);
  ASSERT_NE(PanelTextOf(steps, L"closing"), nullptr);
}

TEST(ProjectorResultPanels, DataTextItemsAndShortNames) {
  CString items[12];
  for (int i = 0; i < 12; ++i) items[i].Format(L"<%d>", i + 1);
  EXPECT_EQ(FillResultItems(L"t=!1 ms, !2/!3 !10 !12 !13 !x !", items),
            CString(L"t=<1> ms, <2>/<3> <10> <12> <1>3 !x !"));
  EXPECT_EQ(ShortTargetName(L"ABCDEFGHIJKLMNOPQRSTUVWXY"), CString(L"...FGHIJKLMNOPQRSTUVWXY"));
  EXPECT_EQ(ShortTargetName(L"ABCDEFGHIJKLMNOPQRST"), CString(L"ABCDEFGHIJKLMNOPQRST"));
}

TEST(ProjectorResultPanels, RifleAimRingAroundTheAimPoint) {
  PanelFixture f;
  f.App().ShooterToWall = 2.0f;
  FakeRifleSession session;
  session.aimU = 0.15;  // x = 1200 x (0.15 + 1) / 2.3 = 600
  session.aimV = 0.0;
  session.ratio = 0.1;  // u = 2 x 0.1 x 0.5 + 0.15 = 0.25: X = 652
  f.view->SetSession(&session, false);
  const auto steps = PanelSteps(*f.view);
  EXPECT_DOUBLE_EQ(session.askedHeight, f.frame.eye);
  const auto rings = PanelStepsOf(steps, ProjectorOp::kFrameEllipse, 0xFF000000);
  ASSERT_EQ(rings.size(), 1u);
  const int ring = static_cast<int>(rings[0].w / 2);
  EXPECT_EQ(ring, 53);  // X - cx + 1
  EXPECT_FLOAT_EQ(rings[0].x, 600 - 53);
  const auto dots = PanelStepsOf(steps, ProjectorOp::kFillEllipse, 0xFF000000);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_FLOAT_EQ(dots[0].w, 2 * 26);
  // No aim point from the ballistic data: no mark.
  session.aim = false;
  EXPECT_TRUE(PanelStepsOf(PanelSteps(*f.view), ProjectorOp::kFrameEllipse, 0xFF000000).empty());
}

// While a rifle session is attached the panels keep the screen: a message shows over them only
// with flags bit 9; without the session every message shows as asked.
TEST(ProjectorResultPanels, ARifleSessionKeepsMessagesOffUnlessTheyAskToShowOverIt) {
  PanelFixture f;
  FakeRifleSession session;
  f.view->SetSession(&session, false);
  f.view->ShowMessage(L"Target complete", 5, 0);
  EXPECT_EQ(f.view->BannerKind(), 0);
  f.view->ShowMessage(L"The shot timed out.", 5, 0x200);
  EXPECT_EQ(f.view->BannerKind(), 5);
  EXPECT_EQ(f.view->BannerText(), CString(L"The shot timed out."));
  f.view->SetSession(nullptr, false);
  f.view->ShowMessage(L"Target complete", 5, 0);
  EXPECT_EQ(f.view->BannerKind(), 5);
}

TEST(ProjectorResultPanels, WindArrowLength) {
  struct Case {
    double speed, max;
    int length;
  };
  const Case cases[] = {{0, 10, 5}, {10, 10, 16}, {20, 10, 16}, {5, 10, 13}, {6.8, 10, 15}, {3, 0, 5}, {3, -1, 5}};
  for (const Case& c : cases) EXPECT_EQ(WindArrowLength(c.speed, c.max), c.length) << c.speed << " of " << c.max;
}

TEST(ProjectorResultPanels, WindDialWithItsArrowAndText) {
  ProjectorFixture f(1200, 800);
  f.App().WindSpeedMax = 0;  // a maximum of 0 must not divide
  f.App().WindUnits = 2;
  f.started.platform.texts[{L"SystemConfig", 92}] = L" km/h";
  f.view->SetWind(true, 10.0, 0);
  EXPECT_EQ(f.view->WindText(), CString(L"36.00 km/h"));
  const auto steps = PanelSteps(*f.view);
  const auto arrows = PanelStepsOf(steps, ProjectorOp::kFillPolygon, 0xFF286D6D);
  ASSERT_EQ(arrows.size(), 1u);
  // Direction 0: the tip straight down from the centre (1160, 30), 5 pixels.
  EXPECT_NEAR(arrows[0].points[0], 1160.0f, 1e-3);
  EXPECT_NEAR(arrows[0].points[1], 35.0f, 1e-3);
  EXPECT_NEAR(arrows[0].points[4], 1160.0f, 1e-3);
  ASSERT_NE(PanelTextOf(steps, L"36.00 km/h"), nullptr);
  // Off, or under a middle-screen block: no dial.
  f.view->GetFormattedTextBlock();
  EXPECT_TRUE(PanelStepsOf(PanelSteps(*f.view), ProjectorOp::kFillPolygon, 0xFF286D6D).empty());
  f.view->ClearFormattedText();
  f.view->SetWind(false, 0, 0);
  EXPECT_TRUE(PanelStepsOf(PanelSteps(*f.view), ProjectorOp::kFillPolygon, 0xFF286D6D).empty());
}

}  // namespace
}  // namespace vk::testing
