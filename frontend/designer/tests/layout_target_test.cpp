// A layout's targets: the "#Target" line read and written, and the queries on a target's
// stand and launchers.
#include <gtest/gtest.h>

#include <string>

#include "designer/layout_target.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

// Stand 1 and stand 2, traps 1 and 2.
const wchar_t kGround[] = L"Stand 0,0,0\r\nStand 10,0,0\r\nTrap 5,5,0\r\nTrap 6,6,0\r\n";

std::wstring Line(const LayoutTarget& target) { return std::wstring(target.WriteLine().View()); }

TEST(DesignerLayoutTarget, AQuotedNameKeepsItsCommaAndTheLettersGiveTheModes) {
  DesignerFixture f;
  auto world = f.Open(kGround);
  const LayoutTarget target(world.get(), L"\"North, high\", 1, 2, 0, 0, S, 90.00");
  EXPECT_TRUE(target.IsValid());
  EXPECT_EQ(std::wstring(target.GetName().View()), L"North, high");
  EXPECT_EQ(target.GetStand(), world->GetStand(1));
  EXPECT_EQ(target.GetTrap(1), world->GetTrap(2));
  EXPECT_EQ(target.GetTrap(2), nullptr);
  EXPECT_FALSE(target.HasSecondLauncher());
  EXPECT_EQ(target.GetDesignator(), 0);
  EXPECT_EQ(target.GetMode(), 0);
  EXPECT_FLOAT_EQ(target.GetDirection(), 90);
  EXPECT_EQ(Line(target), L"#Target \"North, high\",1,2,0,0,0,90.00\r\n");

  struct Case {
    const wchar_t* mode;
    int expected;
  };
  for (const Case& c : {Case{L"S", 0}, Case{L"D", 1}, Case{L"R", 2}, Case{L"2", 2}, Case{L"-1", -1}}) {
    const LayoutTarget t(world.get(), CString(L"\"A\",1,1,2,0,") + c.mode + L",0");
    EXPECT_EQ(t.GetMode(), c.expected) << c.mode;
    EXPECT_FALSE(t.GetDelay().has_value());
  }
}

TEST(DesignerLayoutTarget, TheDelayFormGivesModeThreeAndIsWrittenBack) {
  DesignerFixture f;
  auto world = f.Open(kGround);
  const LayoutTarget followed(world.get(), L"\"F\",2,1,2,0,F1.5,45.25");
  EXPECT_EQ(followed.GetMode(), 3);
  ASSERT_TRUE(followed.GetDelay().has_value());
  EXPECT_FLOAT_EQ(*followed.GetDelay(), 1.5F);
  EXPECT_FLOAT_EQ(followed.GetFollowDelay(2), 1.5F);
  EXPECT_FLOAT_EQ(followed.GetDirection(), 45.25F);
  EXPECT_EQ(Line(followed), L"#Target \"F\",2,1,2,0,F1.50,45.25\r\n");
  const LayoutTarget single(world.get(), L"\"S\",2,1,2,0,D,0");
  EXPECT_FLOAT_EQ(single.GetFollowDelay(2), 2);
}

TEST(DesignerLayoutTarget, TheDesignatorNamesALauncherByItsNumber) {
  DesignerFixture f;
  auto world = f.Open(kGround);
  // Traps 1 and 2 in order: number 2 is the second launcher.
  const LayoutTarget inOrder(world.get(), L"\"A\",1,1,2,2,D,90");
  EXPECT_EQ(inOrder.GetDesignator(), 2);
  EXPECT_EQ(Line(inOrder), L"#Target \"A\",1,1,2,2,1,90.00\r\n");
  // Trap 2 first: number 2 is now the first launcher, and is written as its number again.
  LayoutTarget swapped(world.get(), L"\"B\",1,2,1,2,D,90");
  EXPECT_EQ(swapped.GetDesignator(), 1);
  EXPECT_EQ(Line(swapped), L"#Target \"B\",1,2,1,2,1,90.00\r\n");
  swapped.SwapLaunchers();
  EXPECT_EQ(swapped.TrapSlotOf(world->GetTrap(1)), 1);
  EXPECT_EQ(swapped.TrapSlotOf(world->GetTrap(2)), 2);
  EXPECT_EQ(swapped.TrapSlotOf(world->GetStand(1)), -1);
  // The designator stays on the first slot, which now holds trap 1.
  EXPECT_EQ(Line(swapped), L"#Target \"B\",1,1,2,1,1,90.00\r\n");
}

TEST(DesignerLayoutTarget, GamePointsAreNumberedAfterTheTraps) {
  DesignerFixture f;
  auto world = f.Open(L"Stand 0,0,0\r\nTrap 1,0,0\r\nTrap 2,0,0\r\nTrap 3,0,0\r\nTrap 4,0,0\r\n");
  WorldObject* game = world->AddObject(std::make_unique<TestGame>(L"8,8,0", L"", L"9"), true);
  WorldObject* flown = world->AddObject(std::make_unique<TestGame>(L"9,9,0", L"f", L"9"), true);
  LayoutTarget target(world.get(), L"\"G\",1,5,6,0,0,90");
  EXPECT_EQ(target.GetGame(1), game);
  EXPECT_EQ(target.GetGame(2), flown);
  EXPECT_FALSE(target.HasTrap());
  EXPECT_EQ(target.GameSlotOf(flown), 2);
  EXPECT_EQ(target.GetLauncherNumber(0), 5);
  EXPECT_EQ(target.GetLauncherNumber(2), -1);
  EXPECT_EQ(Line(target), L"#Target \"G\",1,5,6,0,0,90.00\r\n");
  // The first game point has no flight; swapped, it has one.
  EXPECT_TRUE(target.HasGameWithoutFlight());
  target.SwapLaunchers();
  EXPECT_FALSE(target.HasGameWithoutFlight());
  EXPECT_EQ(target.GetGame(1), flown);
}

// A game point's launcher number is no trap's: the designator is compared with the target's own
// launchers, so a game target's designated second launcher reads back as the second.
TEST(DesignerLayoutTarget, TheDesignatorOfGameTargetsRoundTrips) {
  DesignerFixture f;
  // One trap: the game points are launchers 2 and 3.
  auto world = f.Open(L"Stand 0,0,0\r\nTrap 1,0,0\r\n");
  world->AddObject(std::make_unique<TestGame>(L"8,8,0", L"f", L"9"), true);
  world->AddObject(std::make_unique<TestGame>(L"9,9,0", L"f", L"9"), true);
  struct Case {
    const wchar_t* rest;
    int designator;
    const wchar_t* written;
  };
  for (const Case& c : {Case{L"\"G\",1,2,3,2,D,90", 1, L"#Target \"G\",1,2,3,2,1,90.00\r\n"},
                        Case{L"\"G\",1,2,3,3,D,90", 2, L"#Target \"G\",1,2,3,3,1,90.00\r\n"},
                        Case{L"\"G\",1,3,2,2,R,90", 2, L"#Target \"G\",1,3,2,2,2,90.00\r\n"},
                        Case{L"\"G\",1,3,2,3,R,90", 1, L"#Target \"G\",1,3,2,3,2,90.00\r\n"}}) {
    const LayoutTarget target(world.get(), c.rest);
    ASSERT_TRUE(target.HasGame()) << CString(c.rest).ToUtf8();
    EXPECT_EQ(target.GetDesignator(), c.designator) << CString(c.rest).ToUtf8();
    EXPECT_EQ(Line(target), c.written);
    // Read again from what was written: the same line.
    const std::wstring rest = Line(target).substr(8, Line(target).size() - 10);
    EXPECT_EQ(Line(LayoutTarget(world.get(), rest.c_str())), c.written);
  }
}

TEST(DesignerLayoutTarget, SettingAGameLauncherClearsTheSlotsTrap) {
  DesignerFixture f;
  auto world = f.Open(kGround);
  LayoutTarget target(world.get(), L"\"A\",1,1,2,0,0,90");
  EXPECT_TRUE(target.IsComplete());
  auto game = std::make_unique<TestGame>(L"0,0,0", L"", L"9");
  target.SetGameLauncher(1, game.get());
  EXPECT_EQ(target.GetTrap(1), nullptr);
  EXPECT_TRUE(target.HasGame());
  EXPECT_TRUE(target.HasTrap());  // trap 2 stays
  // No launcher at all: both numbers are -1.
  LayoutTarget bare(world.get(), L"\"Bare\",1,0,0,0,0,90");
  EXPECT_FALSE(bare.IsComplete());
  EXPECT_EQ(Line(bare), L"#Target \"Bare\",1,-1,-1,0,0,90.00\r\n");
}

TEST(DesignerLayoutTarget, ALineOfTenPiecesIsDiscardedAndOneOfNineRead) {
  struct Case {
    const wchar_t* rest;
    bool valid;
  };
  DesignerFixture f;
  auto world = f.Open(kGround);
  for (const Case& c : {Case{L"\"A\",1,1,0,0,0,90,x,y", true}, Case{L"\"A\",1,1,0,0,0,90,x,y,z", false},
                        Case{L"\"A, B, C\",1,1,0,0,0,90,x,y", true}, Case{L"", true}, Case{L"\"Open,1,1", true}}) {
    EXPECT_EQ(LayoutTarget(world.get(), c.rest).IsValid(), c.valid) << std::wstring(c.rest);
  }
  // Read as the layout's lines: the line of ten pieces is left out.
  world =
      f.Open(L"Stand 0,0,0\r\nTrap 5,5,0\r\n#Target \"A\",1,1,0,0,0,90,x,y\r\n#Target \"B\",1,1,0,0,0,90,x,y,z\r\n");
  ASSERT_EQ(world->GetTargetCount(), 1);
  EXPECT_EQ(std::wstring(world->GetTarget(1)->GetName().View()), L"A");
  // An unclosed quote keeps its piece as it is.
  EXPECT_EQ(std::wstring(LayoutTarget(world.get(), L"\"Open,1,1").GetName().View()), L"Open");
}

}  // namespace
}  // namespace designer::testing
