#include "results/target_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/world_definition.h"
#include "modes/game_items.h"
#include "modes/game_target.h"
#include "modes/target_history.h"
#include "modes_test_support.h"

namespace vk::testing {
namespace {

// A step as "picture x,y,w,h" or "circle x,y,w,h argb".
std::string DescribePlotStep(const PlotStep& step) {
  char text[120];
  if (step.kind == PlotStep::kPicture) {
    std::snprintf(text, sizeof text, "picture %g,%g,%g,%g", static_cast<double>(step.x), static_cast<double>(step.y),
                  static_cast<double>(step.w), static_cast<double>(step.h));
  } else {
    std::snprintf(text, sizeof text, "circle %g,%g,%g,%g %08X", static_cast<double>(step.x),
                  static_cast<double>(step.y), static_cast<double>(step.w), static_cast<double>(step.h), step.argb);
  }
  return text;
}
std::vector<std::string> DescribePlotSteps(const std::vector<PlotStep>& steps) {
  std::vector<std::string> out;
  for (const PlotStep& step : steps) out.push_back(DescribePlotStep(step));
  return out;
}

std::unique_ptr<TargetHistoryEntry> PlotGroup(int target, std::vector<float> shots) {
  auto entry = std::make_unique<TargetHistoryEntry>(static_cast<int>(shots.size() / 2), 0, 0, 0);
  entry->targetNumber = target;
  entry->fromTargetGroup = true;
  for (size_t i = 0; i + 1 < shots.size(); i += 2) entry->AddShot(nullptr, &shots[i]);
  return entry;
}

// A bird of 200 x 100 pixels, 0.5 wide, aim point (0.25, 0.1) from its top-left corner.
struct PlotFixture : ::testing::Test {
  ModesFixture f;
  CGameTarget bird{f.context, nullptr, nullptr};
  void SetUp() override {
    f.pictures.sizes[f.Install(L"Images\\Game\\bird.png").GetString()] = {200, 100};
    bird.SetPicture(L"bird", 1, 0.5, 0.25, 0.1);
    ASSERT_NE(bird.GetImage(0, 0), nullptr);
  }
};

TEST_F(PlotFixture, ThePictureFitsTheRectangleAndTheShotsStandAboutTheAimPoint) {
  // Shot 1 right of and above the aim point, shot 2 left of and below it.
  auto group = PlotGroup(1, {0.05f, 0.02f, -0.1f, -0.05f});
  struct Case {
    PlotRect rect;
    std::vector<std::string> steps;
  } cases[] = {
      // Wider in proportion than the square: the width filled, space below; 200 units a metre.
      {{10, 20, 100, 100},
       {"picture 10,20,100,50", "circle 58,38,4,4 800000FF", "circle 68,34,4,4 FFFF0000", "circle 38,48,4,4 FFFF0000"}},
      // A flat rectangle: the height filled, space to the right; 400 units a metre.
      {{0, 0, 1000, 100},
       {"picture 0,0,200,100", "circle 98,38,4,4 800000FF", "circle 118,30,4,4 FFFF0000", "circle 58,58,4,4 FFFF0000"}},
      // A size that does not divide: the picture truncated, the marks not.
      {{0, 0, 75, 75},
       {"picture 0,0,75,37", "circle 35.5,13,4,4 800000FF", "circle 43,10,4,4 FFFF0000",
        "circle 20.5,20.5,4,4 FFFF0000"}},
  };
  for (const Case& c : cases) {
    std::vector<PlotStep> steps;
    TargetPlot(&bird, group.get()).Draw(steps, c.rect, bird);
    EXPECT_EQ(DescribePlotSteps(steps), c.steps) << c.rect.width;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].picture, bird.GetImage(0, 0));
  }
}

TEST_F(PlotFixture, WithoutShotsOnlyThePictureAndTheAimPoint) {
  auto empty = PlotGroup(1, {});
  auto odd = PlotGroup(
      1, {std::numeric_limits<float>::quiet_NaN(), 0, 0.05f, std::numeric_limits<float>::infinity(), 0.05f, 0.02f});
  struct Case {
    const TargetHistoryEntry* group;
    size_t steps;
  } cases[] = {{nullptr, 2}, {empty.get(), 2}, {odd.get(), 3}};  // a shot that is no number is left out
  for (const Case& c : cases) {
    std::vector<PlotStep> steps;
    TargetPlot(&bird, c.group).Draw(steps, {10, 20, 100, 100}, bird);
    ASSERT_EQ(steps.size(), c.steps);
    EXPECT_EQ(DescribePlotStep(steps[1]), "circle 58,38,4,4 800000FF");
    if (c.steps == 3) EXPECT_EQ(DescribePlotStep(steps[2]), "circle 68,34,4,4 FFFF0000");
  }
}

TEST_F(PlotFixture, NothingIsDrawnWithoutPixelsWidthOrRoom) {
  auto group = PlotGroup(1, {0.05f, 0.02f});
  CGameTarget missing{f.context, nullptr, nullptr};
  missing.SetPicture(L"missing", 1, 0.5, 0.25, 0.1);  // a picture of size 0
  CGameTarget narrow{f.context, nullptr, nullptr};
  narrow.SetPicture(L"bird", 1, 0, 0.25, 0.1);
  CGameTarget none{f.context, nullptr, nullptr};  // no picture at all
  struct Case {
    const CGameTarget* target;
    PlotRect rect;
  } cases[] = {{&missing, {0, 0, 100, 100}},
               {&narrow, {0, 0, 100, 100}},
               {&none, {0, 0, 100, 100}},
               {&bird, {0, 0, 0, 100}},
               {&bird, {0, 0, 100, -5}}};
  for (const Case& c : cases) {
    std::vector<PlotStep> steps;
    TargetPlot(c.target, group.get()).Draw(steps, c.rect, *c.target);
    EXPECT_TRUE(steps.empty()) << c.rect.width << " " << c.rect.height;
  }
}

// The layouts of the target history, as the dialogs' page source gives them.
class FakeGroupLayouts : public ShotGroupLayouts {
 public:
  const CWorldDefinition* layout = nullptr;
  std::vector<int> asked;
  const CWorldDefinition* FindGroupLayout(const TargetHistoryEntry& group) override {
    asked.push_back(group.targetNumber);
    return layout;
  }
};

TEST(TargetPlotLoad, TheGroupsLayoutGivesItsTargetsGameTarget) {
  ModesFixture f;
  f.pictures.sizes[f.Install(L"Images\\Game\\pheasant.png").GetString()] = {128, 64};
  f.pictures.sizes[f.Install(L"Images\\Game\\rabbit.png").GetString()] = {64, 64};
  GameModeItems items{f.context};
  CWorldDefinition layout{*f.app.app};
  layout.SetItemFactory(items);
  const wchar_t* text =
      L"#VERSION 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
      L"TRAP 1, \"Wood\", 0, 40, 4, 0, -30, 6\r\nTRAP 2, \"Ride\", -25, 20, 0, 25, 20, 0\r\n"
      L"#Target \"Pheasant\", 1, 1, 0, 0, S, 0\r\n#Target \"Rabbit\", 1, 2, 0, 0, S, -20\r\n"
      L"#Target \"Clay\", 1, 1, 0, 0, S, 0\r\n"
      L"#Game 1, 1, \"pheasant-drive\", 0.5, 0.06, pheasant, 1, 0.4, 0.2, 0.1\r\n"
      L"#Game 2, 2, \"rabbit-ride\", 0.2, 0.08, rabbit, 1, 0.2, 0.1, 0.1\r\n";
  ASSERT_EQ(layout.Load(text, CWorldDefinition::kLoadText), 0);
  FakeGroupLayouts layouts;
  layouts.layout = &layout;
  struct Case {
    int target;
    bool drawn;
    std::string picture;
  } cases[] = {
      {1, true, "picture 0,0,100,50"},   // the pheasant: 128 x 64 into 100 x 100
      {2, true, "picture 0,0,100,100"},  // the rabbit: square
      {3, false, ""},                    // a clay target: no game target
      {0, false, ""},
      {4, false, ""},
      {-1, false, ""},
  };
  for (const Case& c : cases) {
    auto group = PlotGroup(c.target, {0.05f, 0.05f});
    std::vector<PlotStep> steps;
    EXPECT_EQ(TargetPlot(group.get()).LoadTarget(steps, {0, 0, 100, 100}, layouts), c.drawn) << c.target;
    if (!c.drawn) {
      EXPECT_TRUE(steps.empty()) << c.target;
      continue;
    }
    ASSERT_EQ(steps.size(), 3u) << c.target;
    EXPECT_EQ(DescribePlotStep(steps[0]), c.picture);
    EXPECT_EQ(steps[2].argb, plot::kShotColour);
  }
  // The rabbit: 500 units a metre, aim at (50, 50), the shot 25 right of and above it.
  auto rabbit = PlotGroup(2, {0.05f, 0.05f});
  std::vector<PlotStep> steps;
  ASSERT_TRUE(TargetPlot(rabbit.get()).LoadTarget(steps, {0, 0, 100, 100}, layouts));
  EXPECT_EQ(DescribePlotSteps(steps), (std::vector<std::string>{"picture 0,0,100,100", "circle 48,48,4,4 800000FF",
                                                                "circle 73,23,4,4 FFFF0000"}));

  // No layout (a moved file, a record that cannot be read), and no group: nothing.
  layouts.layout = nullptr;
  layouts.asked.clear();
  steps.clear();
  EXPECT_FALSE(TargetPlot(rabbit.get()).LoadTarget(steps, {0, 0, 100, 100}, layouts));
  EXPECT_FALSE(TargetPlot(nullptr).LoadTarget(steps, {0, 0, 100, 100}, layouts));
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(layouts.asked, std::vector<int>{2});

  // A target given by the caller is drawn without asking for a layout.
  const CGameTarget* given = TargetPlot::FindLayoutTarget(layout, 1);
  ASSERT_NE(given, nullptr);
  EXPECT_TRUE(TargetPlot(given, rabbit.get()).LoadTarget(steps, {0, 0, 100, 100}, layouts));
  EXPECT_EQ(DescribePlotStep(steps[0]), "picture 0,0,100,50");
  EXPECT_EQ(layouts.asked, std::vector<int>{2});
}

}  // namespace
}  // namespace vk::testing
