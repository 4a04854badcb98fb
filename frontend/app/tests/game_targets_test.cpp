#include "app/game_targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/frame_core.h"
#include "data/world_definition.h"
#include "memory_platform.h"
#include "modes/game_items.h"
#include "modes/game_target.h"

namespace {

using vk::testing::StartedApp;

struct NoWarnings : GameFlightReporter {
  std::vector<CString> texts;
  void Warn(const CString& text) override { texts.push_back(text); }
};

struct NoPictures : GamePictures {
  std::unique_ptr<GamePicture> Load(const CString&) override { return nullptr; }
};

// A layout of the target modes' objects: a bird with an inline flight on trap 1, one whose
// flight file is missing on trap 2, and one without a name.
struct GameLayout {
  StartedApp app;
  NoWarnings warnings;
  NoPictures pictures;
  GameModeContext context{*app.app, warnings, pictures};
  GameModeItems items{context};
  CWorldDefinition layout{*app.app};
  LayoutGameTargets port{layout};

  GameLayout() {
    layout.SetItemFactory(items);
    const int loaded = layout.Load(
        L"#VERSION 4\r\nTRAP 1, \"A\", 0, 20, 2, 0, -30, 22\r\nTRAP 2, \"B\", 5, 20, 2, 0, -30, 22\r\n"
        L"#Hitzone model,h(0.2 0.1),c(0.2 0.1 0.05 0.1)\r\n"
        L"#Flight \"bird\", {pos 0, 0, 0:v 10},{pos 0, -10, 1:t 1}\r\n"
        L"#Game 1, 1, \"bird\", 0, 0.05/0.1/model, pheasant, 1, 0.4, 0.2, 0.1, 0, 20, 2, 0, 0, 0, 0, 0, 1, *, -1, "
        L"S1+K1\r\n"
        L"#Game 2, 2, \"lost\", 0, 0.05, pheasant, 1, 0.4, 0.2, 0.1\r\n"
        L"#Game 3, 1, \"\", 0, 0.05, pheasant, 1, 0.4, 0.2, 0.1\r\n",
        CWorldDefinition::kLoadText);
    EXPECT_EQ(loaded, CWorldDefinition::kLoadOk);
  }
  GameRule* Rule(int i) { return layout.GetScoringRule(i); }
};

TEST(LayoutGameTargets, FlightsCodesAndCounts) {
  GameLayout g;
  ASSERT_NE(g.Rule(2), nullptr);
  EXPECT_EQ(g.port.LoadFlight(g.Rule(0)), 2);
  EXPECT_TRUE(g.port.HasFlight(g.Rule(0)));
  EXPECT_EQ(g.port.LoadFlight(g.Rule(1)), -1);  // "Can't load flight file: lost"
  EXPECT_EQ(g.port.Name(g.Rule(1)), L"lost");
  EXPECT_EQ(g.port.LoadFlight(g.Rule(2)), 0);  // no name: nothing to say
  EXPECT_EQ(g.port.StartValue(g.Rule(0)), -1);
  EXPECT_EQ(g.port.ShotCount(g.Rule(0)), 2);
  EXPECT_EQ(g.port.ShotCount(g.Rule(1)), 10000);
  EXPECT_EQ(g.port.NextSequenceCode(g.Rule(0), 0), 'S');
  EXPECT_EQ(g.port.NextSequenceCode(g.Rule(0), 1), '+');
  EXPECT_EQ(g.port.NextSequenceCode(g.Rule(0), 1), 'K');
  g.port.ShowHighlightImages(g.Rule(0));
  EXPECT_FALSE(g.Rule(0)->AsGameTarget()->NormalImagesSelected());
  g.port.ShowNormalImages(g.Rule(0));
  EXPECT_TRUE(g.Rule(0)->AsGameTarget()->NormalImagesSelected());
}

// Told to follow trap A, the bird flies once trap A's flight is over.
TEST(LayoutGameTargets, ABirdFollowsTrapA) {
  GameLayout g;
  CGameTarget* bird = g.Rule(0)->AsGameTarget();
  ASSERT_NE(bird, nullptr);
  g.port.FollowTrapA(g.Rule(0), 1.25);
  EXPECT_DOUBLE_EQ(bird->GetFollowDelay(), 1.25);
  bird->SetFlightTime(2.0);
  EXPECT_DOUBLE_EQ(bird->GetElapsedTime(), 0.75);
}

// The shot's point: the pattern's centre less the bird's position at impact, seen from the
// shooter (x to his right, y up).
TEST(LayoutGameTargets, ShotsAgainstTheZones) {
  GameLayout g;
  struct Case {
    float right, up, patternRadius;
    int radiusSet, expected;
  } cases[] = {
      {0, 0, 0.1F, 0, 1},      // on the aim point
      {0.12F, 0, 0.1F, 0, 1},  // the rim (0.05) within the pattern's radius
      {0.19F, 0, 0.1F, 0, 0},  // 0.14 beyond the rim
      {0.19F, 0, 0.1F, 1, 1},  // the larger radius set: 0.09 beyond
      {0, -0.3F, 0.1F, 0, 0},  // below
  };
  for (const Case& c : cases) {
    ShotRecord shot{};
    // Shooting north (+y): his right is +x.
    shot.shotDirection[1] = 1;
    shot.clayAtImpact[0] = 3;
    shot.clayAtImpact[1] = 20;
    shot.clayAtImpact[2] = 4;
    shot.patternCentre[0] = 3 + c.right;
    shot.patternCentre[1] = 20;
    shot.patternCentre[2] = 4 + c.up;
    shot.patternRadius = c.patternRadius;
    EXPECT_EQ(g.port.TestShot(g.Rule(0), shot, c.radiusSet), c.expected) << c.right << " " << c.up;
  }
  // Shooting east (+x): his right is -y.
  float x = 0, y = 0;
  ShotRecord east{};
  east.shotDirection[0] = 1;
  east.patternCentre[1] = -0.5F;
  CGameTarget::ShotPoint(east, x, y);
  EXPECT_FLOAT_EQ(x, 0.5F);
  EXPECT_FLOAT_EQ(y, 0);
}

}  // namespace
