// The target pages' decisions: the target list's buttons, making, deleting and finding targets
// and the repeat counts; the picker's clicks, texts and which target survives; the final page's
// completion, direction, mode and order boxes and its finish; the pages' scrolling.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "designer/page_scroller.h"
#include "designer/target_check.h"
#include "designer/target_final_page.h"
#include "designer/target_list_page.h"
#include "designer/target_picker.h"
#include "designer_test_hosts.h"

namespace designer {
namespace {

using testing::DesignerFixture;

// Objects 1, 2 stands; 3, 4, 5 traps; 6 a game point without flight, 7 and 8 with one.
const wchar_t kPagesLayout[] = L"Stand 0,0,0\r\nStand 10,0,0\r\nTrap 0,10,0\r\nTrap 5,10,0\r\nTrap 10,10,0\r\n";

// The layout with its game points, added after reading (a layout's game lines take its traps).
std::unique_ptr<World> OpenPagesWorld(DesignerFixture& f) {
  // The layout's five objects are read first, so the game points take numbers 6, 7 and 8 in the
  // order they are added here. The tests rely on those numbers: only object 6 has an empty flight,
  // so a changed order would change what a click on 6, 7 or 8 means.
  std::unique_ptr<World> world = f.OpenShown(kPagesLayout);
  world->AddObject(std::make_unique<testing::TestGame>(L"0,20,0", L"", L"Trap 1: DrawTrap"), true);
  world->AddObject(std::make_unique<testing::TestGame>(L"5,20,0", L"f", L"Trap 2: DrawTrap"), true);
  world->AddObject(std::make_unique<testing::TestGame>(L"10,20,0", L"g", L"Trap 3: DrawTrap"), true);
  return world;
}

WorldObject* PagesObject(World& world, int number) { return world.GetObjectByNumber(number); }

// A new target as the list's New button makes it: an empty draft, current.
LayoutTarget* StartNewTarget(World& world) {
  // The world takes ownership of the draft and the tests keep a bare pointer, good only while the
  // draft is held. SelectTarget then matters as much as holding it: the pages' Open takes no
  // argument, so the current target is how a page learns what to work on.
  LayoutTarget* made = world.HoldDraft(std::make_unique<LayoutTarget>(&world));
  world.GetSelection().SelectTarget(made);
  return made;
}

// ---- the target list ---------------------------------------------------------------------

TEST(TargetListPage, RowButtonsOnTheFirstMiddleAndLastRowAndWithoutSelection) {
  struct Case {
    int row, count;
    bool shown, up, down;
  };
  // Row -1 and row 3 of 3 both mean that no row is selected: the buttons are hidden, and the
  // arrows' enabled flags stay true. A single row is first and last at once, so both arrows are
  // off.
  const Case cases[] = {{0, 3, true, false, true},  {1, 3, true, true, true},   {2, 3, true, true, false},
                        {0, 1, true, false, false}, {-1, 3, false, true, true}, {3, 3, false, true, true}};
  for (const Case& c : cases) {
    const RowButtons b = RowButtonsFor(c.row, c.count);
    EXPECT_EQ(b.shown, c.shown) << c.row << "/" << c.count;
    EXPECT_EQ(b.upEnabled, c.up) << c.row << "/" << c.count;
    EXPECT_EQ(b.downEnabled, c.down) << c.row << "/" << c.count;
  }
}

TEST(TargetListPage, MakingFromTheSelectionTakesTheLaunchersInSelectionOrder) {
  DesignerFixture f;
  auto world = OpenPagesWorld(f);
  Selection& selection = world->GetSelection();
  // Trap 5 selected before trap 4: it becomes trap 1.
  selection.AddRange({PagesObject(*world, 5), PagesObject(*world, 1), PagesObject(*world, 4)}, true);
  // Only the order among the launchers counts. The selection is 5, 1, 4: the stand in the middle
  // goes to its own slot, and the traps fill slots 1 and 2 as 5 and 4, not by object number.
  LayoutTarget* made = MakeTargetFromSelection(*world);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(world->IsDraft(made));
  EXPECT_EQ(made->GetStand(), PagesObject(*world, 1));
  EXPECT_EQ(made->GetTrap(1), PagesObject(*world, 5));
  EXPECT_EQ(made->GetTrap(2), PagesObject(*world, 4));

  // Clearing the selection does not drop the first draft, which the world still holds. That is why
  // the count at the end of the test is 2.
  selection.Clear(true, false, false);
  selection.AddRange({PagesObject(*world, 2), PagesObject(*world, 7)}, true);
  LayoutTarget* game = MakeTargetFromSelection(*world);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GetStand(), PagesObject(*world, 2));
  EXPECT_EQ(game->GetGame(1), PagesObject(*world, 7));
  EXPECT_EQ(game->GetGame(2), nullptr);
  EXPECT_FALSE(game->HasTrap());

  // No launcher: nothing is made, nothing held.
  selection.Clear(true, false, false);
  selection.Add(PagesObject(*world, 1), true);
  EXPECT_EQ(MakeTargetFromSelection(*world), nullptr);
  // The two drafts are those made above; the refused attempt must not leave an empty third one
  // behind.
  EXPECT_EQ(world->GetDraftCount(), 2);
}

TEST(TargetListPage, TheSelectionFindsTheLastExactTargetAndOffersMakingOnlyWithoutOne) {
  DesignerFixture f;
  auto world = f.OpenShown(
      L"Stand 0,0,0\r\nTrap 0,10,0\r\nTrap 5,10,0\r\n"
      L"#Target \"A\",1,1,0\r\n#Target \"B\",1,1,2\r\n#Target \"C\",1,1,0\r\n");
  ASSERT_EQ(world->GetTargetCount(), 3);
  Selection& selection = world->GetSelection();
  selection.AddRange({world->GetStand(1), world->GetTrap(1)}, true);
  // Rows count from 0 while target numbers count from 1. A and C both have exactly stand 1 and
  // trap 1, and the later one wins, so the answer is row 2.
  EXPECT_EQ(FindSelectedTargetRow(*world), 2);  // C, not A
  EXPECT_FALSE(CanMakeFromSelection(*world));
  selection.Add(world->GetTrap(2), true);
  // A match needs the same set of objects, not just a part of it: with trap 2 added, A and C no
  // longer fit and only B, in row 1, does.
  EXPECT_EQ(FindSelectedTargetRow(*world), 1);
  selection.Remove(world->GetTrap(1), true);
  EXPECT_EQ(FindSelectedTargetRow(*world), -1);
  // Stand 1 with trap 2 belongs to no target yet and could form one. Both conditions are needed
  // for making to be offered: no exact match, and a selection that can form a target.
  EXPECT_TRUE(CanMakeFromSelection(*world));
  // A stand alone cannot form a target.
  selection.Remove(world->GetTrap(2), true);
  EXPECT_EQ(FindSelectedTargetRow(*world), -1);
  EXPECT_FALSE(CanMakeFromSelection(*world));
}

TEST(TargetListPage, DeletingSelectsTheSameOrTheNewLastRowAndTheOnlyTargetStays) {
  DesignerFixture f;
  auto world = f.OpenShown(
      L"Stand 0,0,0\r\nTrap 0,10,0\r\n#Target \"A\",1,1,0\r\n#Target \"B\",1,1,0\r\n#Target \"C\",1,1,0\r\n");
  // The result is the row to select after the deletion, not the row deleted. Of three rows the
  // last, 2, goes, and the new last row is 1.
  EXPECT_EQ(DeleteTargetRow(*world, 2), 1);  // C was last: B's row
  EXPECT_EQ(DeleteTargetRow(*world, 0), 0);  // A: B moves up into row 0
  ASSERT_EQ(world->GetTargetCount(), 1);
  EXPECT_EQ(world->GetTarget(1)->GetName(), CString(L"B"));
  // The number of boxes is taken before the refused deletion, so that exactly one further warning
  // is proved whatever was shown earlier. The refusal gives -1, as does a row outside the list.
  const size_t boxes = f.view.boxes.size();
  EXPECT_EQ(DeleteTargetRow(*world, 0), -1);
  EXPECT_EQ(world->GetTargetCount(), 1);
  EXPECT_EQ(f.view.boxes.size(), boxes + 1);  // the World's warning
  EXPECT_EQ(DeleteTargetRow(*world, 5), -1);
}

TEST(TargetListPage, MovingATargetGivesItsNewRow) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Stand 0,0,0\r\nTrap 0,10,0\r\n#Target \"A\",1,1,0\r\n#Target \"B\",1,1,0\r\n");
  EXPECT_EQ(MoveTargetRow(*world, 0, +1), 1);
  EXPECT_EQ(world->GetTarget(1)->GetName(), CString(L"B"));
  // After the first move B is in row 0 and A in row 1, so these two calls push against the top and
  // the bottom of the list. Neither wraps round; both give -1.
  EXPECT_EQ(MoveTargetRow(*world, 0, -1), -1);
  EXPECT_EQ(MoveTargetRow(*world, 1, +1), -1);
}

TEST(TargetListPage, RepeatCountsSetOrRemoveTheEntry) {
  struct Case {
    const wchar_t* text;
    int result;  // 0 removed
  };
  // The leading number of the text decides: "7x" gives 7, and text without one counts as 0. Zero
  // or less removes the entry. At most three characters are used, so "1234" becomes 123.
  const Case cases[] = {{L"0", 0}, {L"-1", 0}, {L"abc", 0}, {L"", 0}, {L"3", 3}, {L"1234", 123}, {L"7x", 7}};
  for (const Case& c : cases) {
    DesignerFixture f;
    auto world = f.OpenShown(L"Stand 0,0,0\r\nTrap 0,10,0\r\n#Target \"A\",1,1,0\r\n#Target \"B\",1,1,0\r\n");
    CTargetRoundList& order = world->GetTargetOrder();
    order.AddEntry(world->GetTarget(1), 1);
    order.AddEntry(world->GetTarget(2), 1);
    // Taken after both entries are added, so the difference below belongs to ApplyRepeatCount
    // alone. Setting a count and removing an entry must each cost exactly one undo step.
    const int steps = world->GetUndoCount();
    EXPECT_EQ(ApplyRepeatCount(order, 1, c.text), c.result) << c.text;
    EXPECT_EQ(world->GetUndoCount(), steps + 1) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(order.GetCount(), 1) << c.text;
    } else {
      ASSERT_EQ(order.GetCount(), 2) << c.text;
      EXPECT_EQ(order.GetEntry(1)->repeat, c.result) << c.text;
    }
  }
  // The second argument is the number of rows left after the removal. Row 1 removed with one left
  // moves the selection up to 0, row 0 with two left stays at 0, and an empty list gives -1.
  EXPECT_EQ(RowAfterRemoval(1, 1), 0);
  EXPECT_EQ(RowAfterRemoval(0, 2), 0);
  EXPECT_EQ(RowAfterRemoval(0, 0), -1);
  EXPECT_EQ(RepeatText(3), CString(L"3"));
}

TEST(TargetListPage, ARepeatCountOfThreeIsWrittenAsARound) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Stand 0,0,0\r\nTrap 0,10,0\r\n#Target \"A\",1,1,0\r\n");
  CTargetRoundList& order = world->GetTargetOrder();
  order.AddEntry(world->GetTarget(1), 1);
  ASSERT_EQ(ApplyRepeatCount(order, 0, L"3"), 3);
  // The repeat count does not appear in the text as a number: target 1 with a count of 3 is
  // written as its number three times in one round. Find gives -1 when the text is absent, hence
  // the comparison with 0.
  EXPECT_GE(world->WriteLayout().Find(L"#Round 1,1,1\r\n"), 0);
}

// ---- the picker --------------------------------------------------------------------------

struct PickerBench {
  // The order of these members matters. The world is opened through the fixture and the picker
  // refers to the world, so each must be built after, and destroyed before, the one above it.
  DesignerFixture f;
  std::unique_ptr<World> world = OpenPagesWorld(f);
  TargetPicker picker{*world};

  void Click(int number) {
    // Pick works from the view's cursor, so a click is made by placing the cursor on the object's
    // own position first. The object is then found as it would be for a real click, which needs
    // the objects to lie apart from each other.
    const PlanPoint at = world->GetObjectByNumber(number)->GetPosition2D();
    f.view.cursor = world->WorldToClient(at.x, at.y);
    picker.Pick();
  }
  // The order is stand, first launcher, second launcher. In these tests 301 is the text of a
  // chosen object in each of the three places, while 300, 302 and 303 are the texts of the empty
  // ones.
  std::vector<int> Texts() const { return {picker.GetStandText(), picker.GetFirstText(), picker.GetSecondText()}; }
};

TEST(TargetPickerPage, ClickingTheChosenStandAgainUnchoosesIt) {
  PickerBench b;
  LayoutTarget* made = StartNewTarget(*b.world);
  b.picker.Open();
  // An empty draft is worked on directly, without a copy, so the clicks below show at once in the
  // pointer the test holds. A draft that already has its objects is copied instead, as the later
  // test of Next and Cancel shows.
  EXPECT_EQ(b.picker.GetWorking(), made);
  EXPECT_FALSE(b.picker.IsChanging());
  EXPECT_EQ(b.Texts(), (std::vector<int>{300, 302, 303}));
  b.Click(1);
  b.Click(3);
  EXPECT_TRUE(b.picker.CanGoNext());
  EXPECT_EQ(b.Texts(), (std::vector<int>{301, 301, 303}));
  EXPECT_TRUE(b.world->GetSelection().ContainsExactly({b.world->GetObjectByNumber(1), b.world->GetObjectByNumber(3)}));
  // The trap stays chosen, yet the page can no longer go on: a launcher without a stand is not
  // enough.
  b.Click(1);
  EXPECT_EQ(b.picker.GetStandText(), 300);
  EXPECT_FALSE(b.picker.CanGoNext());
  EXPECT_EQ(made->GetStand(), nullptr);
  // Another stand replaces the chosen one, which is no longer selected.
  b.Click(1);
  b.Click(2);
  EXPECT_EQ(made->GetStand(), b.world->GetObjectByNumber(2));
  EXPECT_FALSE(b.world->GetSelection().Contains(b.world->GetObjectByNumber(1)));
}

TEST(TargetPickerPage, TrapsAndGamePointsDoNotMixAndAThirdTrapIsIgnored) {
  // The first launcher chosen fixes the kind for the second. Each half of the test needs a bench
  // of its own, since its target must start without launchers.
  PickerBench traps;
  LayoutTarget* t = StartNewTarget(*traps.world);
  traps.picker.Open();
  traps.Click(3);
  traps.Click(7);  // a game point after a trap
  EXPECT_FALSE(t->HasGame());
  traps.Click(4);
  traps.Click(5);  // a third trap
  // With both slots full the third click is ignored and replaces neither trap; the slots keep the
  // order of the clicks.
  EXPECT_EQ(t->GetTrap(1), traps.world->GetObjectByNumber(3));
  EXPECT_EQ(t->GetTrap(2), traps.world->GetObjectByNumber(4));
  EXPECT_EQ(traps.Texts(), (std::vector<int>{300, 301, 301}));

  PickerBench games;
  LayoutTarget* g = StartNewTarget(*games.world);
  games.picker.Open();
  // Objects 7 and 8 are used because both have a flight. Object 6 would block a second launcher by
  // itself and hide what is tested here.
  games.Click(7);
  games.Click(3);  // a trap after a game point
  EXPECT_FALSE(g->HasTrap());
  games.Click(8);
  EXPECT_EQ(g->GetGame(1), games.world->GetObjectByNumber(7));
  EXPECT_EQ(g->GetGame(2), games.world->GetObjectByNumber(8));
  EXPECT_EQ(games.Texts(), (std::vector<int>{300, 301, 301}));
}

TEST(TargetPickerPage, AFlightlessGamePointLaunchesAlone) {
  PickerBench b;
  LayoutTarget* t = StartNewTarget(*b.world);
  b.picker.Open();
  b.Click(6);
  // The second text changes as soon as the flightless game point is chosen, before anything else
  // is clicked. The click on object 7 must then leave both the slot and this text as they are.
  EXPECT_EQ(b.picker.GetSecondText(), 312);
  b.Click(7);
  EXPECT_EQ(t->GetGame(2), nullptr);
  EXPECT_EQ(b.picker.GetSecondText(), 312);
  // Un-choosing it empties both launcher texts.
  b.Click(6);
  EXPECT_EQ(b.Texts(), (std::vector<int>{300, 302, 303}));
  EXPECT_FALSE(t->HasGame());
}

TEST(TargetPickerPage, RemovingTrapOneKeepsTrapTwoInItsSlot) {
  PickerBench b;
  LayoutTarget* t = StartNewTarget(*b.world);
  b.picker.Open();
  b.Click(1);
  b.Click(3);
  b.Click(4);
  b.Click(3);
  EXPECT_EQ(b.picker.GetFirstText(), 302);
  // Trap 2 does not move up when slot 1 is emptied. Its text differs from the usual 301 while it
  // stands alone, and returns to 301 once slot 1 is filled again.
  EXPECT_EQ(b.picker.GetSecondText(), 304);
  EXPECT_EQ(t->GetTrap(1), nullptr);
  EXPECT_EQ(t->GetTrap(2), b.world->GetObjectByNumber(4));
  // One launcher in either slot is enough to go on. The final page accepts this state and moves
  // the trap into slot 1 when it opens.
  EXPECT_TRUE(b.picker.CanGoNext());
  // A trap chosen again fills slot 1 and both read chosen.
  b.Click(5);
  EXPECT_EQ(t->GetTrap(1), b.world->GetObjectByNumber(5));
  EXPECT_EQ(b.Texts(), (std::vector<int>{301, 301, 301}));
  b.Click(4);
  EXPECT_EQ(b.picker.GetSecondText(), 303);
}

TEST(TargetPickerPage, AClickOnEmptyCanvasDoesNothing) {
  PickerBench b;
  LayoutTarget* t = StartNewTarget(*b.world);
  b.picker.Open();
  b.Click(1);
  const int invalidations = b.f.view.invalidations;
  // All objects lie between 0 and 10 m east and 0 and 20 m north, so this point is far from each
  // of them. The unchanged invalidation count shows that a miss does not even redraw the view.
  b.f.view.cursor = b.world->WorldToClient(40, -40);
  EXPECT_FALSE(b.picker.Pick());
  EXPECT_EQ(b.f.view.invalidations, invalidations);
  EXPECT_EQ(t->GetStand(), b.world->GetObjectByNumber(1));
  EXPECT_EQ(b.world->GetSelection().GetCount(), 1);
  EXPECT_EQ(b.world->GetObjectByNumber(1)->GetPosition2D().x, 0);
}

// Only one of the working and the starting target survives the page.
TEST(TargetPickerPage, NextAndCancelKeepTheRightTarget) {
  {  // a new target, Next: it goes on to the final page
    PickerBench b;
    LayoutTarget* t = StartNewTarget(*b.world);
    b.picker.Open();
    b.Click(1);
    b.Click(3);
    EXPECT_EQ(b.picker.Next(), 314);
    EXPECT_EQ(b.world->GetDraftCount(), 1);
    EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), t);
  }
  {  // a new target, Cancel: nothing is left
    PickerBench b;
    StartNewTarget(*b.world);
    b.picker.Open();
    b.Click(1);
    EXPECT_EQ(b.picker.Cancel(), 311);
    EXPECT_EQ(b.world->GetDraftCount(), 0);
    EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), nullptr);
    EXPECT_TRUE(b.world->GetSelection().IsEmpty());
  }
  {  // the final page's copy, changed: Next keeps the changed copy
    PickerBench b;
    LayoutTarget* start = StartNewTarget(*b.world);
    start->SetStand(b.world->GetObjectByNumber(1));
    start->SetTrap(1, b.world->GetObjectByNumber(3));
    // The draft already has a stand and a trap, so Open treats it as a change: the picker works on
    // a copy and keeps the starting draft in case of Cancel.
    b.picker.Open();
    EXPECT_TRUE(b.picker.IsChanging());
    LayoutTarget* working = b.picker.GetWorking();
    EXPECT_NE(working, start);
    EXPECT_EQ(b.Texts(), (std::vector<int>{301, 301, 303}));
    EXPECT_TRUE(b.picker.CanGoNext());
    b.Click(4);
    EXPECT_EQ(b.picker.Next(), 314);
    // One draft is left and it is the copy, so the starting target is gone. The start pointer must
    // not be read from here on; the checks use only the working one.
    EXPECT_EQ(b.world->GetDraftCount(), 1);
    EXPECT_TRUE(b.world->IsDraft(working));
    EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), working);
    EXPECT_EQ(working->GetTrap(2), b.world->GetObjectByNumber(4));
  }
  {  // the final page's copy, Cancel: the copy as it was goes back
    PickerBench b;
    LayoutTarget* start = StartNewTarget(*b.world);
    start->SetStand(b.world->GetObjectByNumber(1));
    start->SetTrap(1, b.world->GetObjectByNumber(3));
    b.picker.Open();
    b.Click(4);
    // The reverse of Next: the starting draft survives and the copy goes, so the working pointer
    // would be stale now. Cancel gives the same number as Next here, whereas cancelling a new
    // target gives 311.
    EXPECT_EQ(b.picker.Cancel(), 314);
    EXPECT_EQ(b.world->GetDraftCount(), 1);
    EXPECT_TRUE(b.world->IsDraft(start));
    EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), start);
    // Trap 4 was clicked into the copy only, so the starting target still has an empty second
    // slot.
    EXPECT_EQ(start->GetTrap(2), nullptr);
  }
}

// ---- the final page ----------------------------------------------------------------------

TEST(TargetFinalPageDecisions, ANewTargetIsCompleted) {
  DesignerFixture f;
  auto world = f.OpenShown(
      L"Stand 0,0,0\r\nTrap 0,10,0\r\nTrap 5,10,0\r\n#Target \"A\",1,1,0\r\n#Target \"B\",1,1,0\r\n"
      L"#Target \"C\",1,1,0\r\n#Target \"D\",1,1,0\r\n");
  LayoutTarget* t = StartNewTarget(*world);
  t->SetStand(world->GetStand(1));
  // Slot 1 is left empty on purpose, a state the picker can hand on. Open has to move this trap
  // up, give a name (four targets exist, so "Target 5") and settle the mode for a single launcher.
  t->SetTrap(2, world->GetTrap(2));
  TargetFinalPage page(*world);
  page.Open();
  EXPECT_EQ(page.GetTarget(), t);
  EXPECT_EQ(t->GetName(), CString(L"Target 5"));
  EXPECT_EQ(t->GetTrap(1), world->GetTrap(2));
  EXPECT_EQ(t->GetTrap(2), nullptr);
  EXPECT_EQ(t->GetMode(), 0);
  EXPECT_EQ(world->GetEditedTarget(), nullptr);
}

TEST(TargetFinalPageDecisions, DirectionsAndSliderPositions) {
  struct Case {
    float direction;
    int position;
  };
  // The slider runs against the compass and starts at 270. Positions 0 to 270 are 270 minus the
  // direction, so 90 is at 180; directions above 270 are at 631 minus the direction, so 300 is at
  // 331. Directions 0 and 360 thus have places of their own, 270 and 271. A direction out of
  // range, such as -5, gives 0.
  for (const Case& c : {Case{90, 180}, Case{300, 331}, Case{0, 270}, Case{270, 0}, Case{360, 271}, Case{-5, 0}})
    EXPECT_EQ(TargetFinalPage::PositionFromDirection(c.direction), c.position) << c.direction;
  for (const Case& c : {Case{360, 271}, Case{271, 360}, Case{270, 0}, Case{0, 270}, Case{180, 90}})
    EXPECT_EQ(TargetFinalPage::DirectionFromPosition(c.position), c.direction) << c.position;
}

struct FinalBench {
  DesignerFixture f;
  std::unique_ptr<World> world = f.OpenShown(L"Stand 0,0,0\r\nTrap 0,10,0\r\nTrap 5,10,0\r\n#Target \"A\",1,1,0\r\n");
  // The draft shares its stand and first trap with the finished target A, so a world of this bench
  // has one target and one draft. Two traps are given only for the argument 2.
  LayoutTarget* Draft(int traps) {
    LayoutTarget* t = StartNewTarget(*world);
    t->SetStand(world->GetStand(1));
    t->SetTrap(1, world->GetTrap(1));
    if (traps == 2) t->SetTrap(2, world->GetTrap(2));
    return t;
  }
};

std::vector<int> FinalMessages(const std::vector<BoxEntry>& entries) {
  std::vector<int> messages;
  for (const BoxEntry& e : entries) messages.push_back(e.message);
  return messages;
}

TEST(TargetFinalPageDecisions, TheThirdModeGivesADelayOfOne) {
  FinalBench b;
  LayoutTarget* t = b.Draft(2);
  TargetFinalPage page(*b.world);
  page.Open();
  // With two launchers the page opens in mode 1; with one it opens in mode 0. Opening therefore
  // already writes to the target.
  EXPECT_EQ(t->GetMode(), 1);
  EXPECT_EQ(FinalMessages(page.ModeEntries()), (std::vector<int>{450, 451, 453}));
  EXPECT_TRUE(page.IsModeBoxEnabled());
  EXPECT_FALSE(page.IsDelayShown());
  // The argument is the entry's place in the box, not the mode. With two traps, entries 0, 1 and 2
  // stand for modes 1, 2 and 3, so entry 2 gives mode 3, the one with a delay.
  page.ModeChanged(2);
  EXPECT_EQ(t->GetMode(), 3);
  EXPECT_TRUE(page.IsDelayShown());
  EXPECT_EQ(page.GetDelayText(), CString(L"1.00"));
  page.SetDelayText(L"0.5");
  // The text is read as a number and shown again with two decimals, so "0.5" comes back as "0.50".
  EXPECT_EQ(page.GetDelayText(), CString(L"0.50"));
  page.ModeChanged(0);
  EXPECT_FALSE(page.IsDelayShown());
}

TEST(TargetFinalPageDecisions, TheOpeningKeepsTheDesignatorAndAModeChangeResetsIt) {
  FinalBench b;
  LayoutTarget* t = b.Draft(2);
  t->SetMode(2);
  // Set before Open, since opening must fill the boxes from the target and not reset it. In mode 2
  // the designators do not follow the entries: designator 2 is entry 1, and entry 2 gives
  // designator 1.
  t->SetDesignator(2);
  TargetFinalPage page(*b.world);
  page.Open();
  EXPECT_EQ(page.GetModeEntry(), 1);
  EXPECT_EQ(FinalMessages(page.GetOrderEntries()), (std::vector<int>{511, 512, 513}));
  EXPECT_EQ(page.GetOrderEntry(), 1);
  EXPECT_EQ(page.GetExplanation(), 505);
  page.OrderChanged(2);
  EXPECT_EQ(t->GetDesignator(), 1);
  EXPECT_EQ(page.GetExplanation(), 506);
  // Each mode has its own table of orders, and a designator of one need not exist in another. The
  // change to mode 1 therefore goes back to designator 0 and entry 0, and entry 1 now means -1.
  page.ModeChanged(0);
  EXPECT_EQ(t->GetDesignator(), 0);
  EXPECT_EQ(FinalMessages(page.GetOrderEntries()), (std::vector<int>{507, 508, 509, 510}));
  EXPECT_EQ(page.GetOrderEntry(), 0);
  EXPECT_EQ(page.GetExplanation(), 500);
  page.OrderChanged(1);
  EXPECT_EQ(t->GetDesignator(), -1);
  EXPECT_EQ(page.GetExplanation(), 501);
  page.OrderChanged(9);  // outside the table: kept
  EXPECT_EQ(t->GetDesignator(), -1);
}

TEST(TargetFinalPageDecisions, OneTrapOffersModeZeroOnly) {
  FinalBench b;
  LayoutTarget* t = b.Draft(1);
  // Mode 3 needs two launchers, and this target has one. Open must bring the mode down to 0 rather
  // than show a box entry that does not exist.
  t->SetMode(3);
  TargetFinalPage page(*b.world);
  page.Open();
  EXPECT_EQ(t->GetMode(), 0);
  EXPECT_EQ(FinalMessages(page.ModeEntries()), (std::vector<int>{452}));
  EXPECT_FALSE(page.IsModeBoxEnabled());
  EXPECT_EQ(FinalMessages(page.GetOrderEntries()), (std::vector<int>{514, 516}));
  EXPECT_EQ(page.GetExplanation(), 515);
  // The box has a single entry here, so entry 2 is outside it and the mode stays.
  page.ModeChanged(2);
  EXPECT_EQ(t->GetMode(), 0);
  // A designator the table lacks leaves the box without selection and no explanation.
  EXPECT_EQ(TargetFinalPage::OrderExplanation(2, -1), 0);
}

TEST(TargetFinalPageDecisions, TheSliderTurnsTheTargetAndPreviewsIt) {
  FinalBench b;
  LayoutTarget* t = b.Draft(1);
  TargetFinalPage page(*b.world);
  page.Open();
  // Position 180 is 270 minus 90, so the draft opens facing 90. Position 271 below lies just past
  // the jump and gives 360, not 0.
  EXPECT_EQ(page.GetPosition(), 180);
  page.SetPosition(271);
  EXPECT_EQ(t->GetDirection(), 360);
  EXPECT_FALSE(b.f.sideBar.previewed.empty() && b.f.view.invalidations == 0);
}

TEST(TargetFinalPageDecisions, AnEmptyNameIsRefused) {
  FinalBench b;
  b.Draft(1);
  TargetFinalPage page(*b.world);
  page.Open();
  page.SetName(L"");
  testing::TestTrapEngines engines;
  // The name is checked before the engines are touched, so nothing is opened. The draft stays held
  // and the target count unchanged, which lets the user enter a name and finish again.
  const TargetFinalPage::FinishResult result = page.Finish(&engines);
  EXPECT_EQ(result.kind, TargetFinalPage::FinishResult::kNoName);
  EXPECT_EQ(engines.opened, 0);
  EXPECT_EQ(b.world->GetTargetCount(), 1);
  EXPECT_EQ(b.world->GetDraftCount(), 1);
}

TEST(TargetFinalPageDecisions, BackKeepsTheTargetAndCancelDeletesIt) {
  FinalBench b;
  LayoutTarget* t = b.Draft(1);
  TargetFinalPage page(*b.world);
  page.Open();
  EXPECT_EQ(page.Back(), 312);
  EXPECT_EQ(b.f.sideBar.creatingCleared, 1);
  EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), t);
  // A second page object stands for coming back later. It finds the draft through the selection's
  // current target and takes up the same object, not a copy, because a draft is not yet one of the
  // world's targets.
  TargetFinalPage again(*b.world);
  again.Open();
  EXPECT_EQ(again.GetTarget(), t);
  EXPECT_EQ(again.Cancel(), 311);
  EXPECT_EQ(b.world->GetDraftCount(), 0);
  EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), nullptr);
  EXPECT_EQ(b.world->GetTargetCount(), 1);
}

TEST(TargetFinalPageDecisions, ChangingATargetWorksOnACopyUntilCancel) {
  FinalBench b;
  // Target 1 is finished and listed in the world, unlike the drafts above. Open therefore makes a
  // copy to edit and records the original as the edited target; Cancel drops the copy and that
  // record, leaving the original untouched.
  LayoutTarget* a = b.world->GetTarget(1);
  b.world->GetSelection().SelectTarget(a);
  TargetFinalPage page(*b.world);
  page.Open();
  EXPECT_NE(page.GetTarget(), a);
  EXPECT_EQ(b.world->GetEditedTarget(), a);
  page.SetName(L"Changed");
  EXPECT_EQ(page.Cancel(), 311);
  EXPECT_EQ(b.world->GetEditedTarget(), nullptr);
  EXPECT_EQ(b.world->GetTarget(1), a);
  EXPECT_EQ(a->GetName(), CString(L"A"));
  EXPECT_EQ(b.world->GetDraftCount(), 0);
}

// ---- undo and redo while a page works on a target -------------------------------------------

// An undo step rebuilds every object: the working target then refers to the rebuilt ones, or to
// none where the step has no such object. Read under AddressSanitizer, a stale reference fails.
TEST(TargetPagesUndo, AWorkingTargetFollowsTheRebuiltObjects) {
  // The world is declared after the fixture so that it is destroyed first. The picker, declared
  // later still, refers to the world and goes before both.
  struct {
    DesignerFixture f;
    std::unique_ptr<World> world = f.OpenShown(kPagesLayout);
  } b;
  TargetPicker picker(*b.world);
  LayoutTarget* t = StartNewTarget(*b.world);
  picker.Open();
  for (int number : {1, 3}) {
    const PlanPoint at = b.world->GetObjectByNumber(number)->GetPosition2D();
    b.f.view.cursor = b.world->WorldToClient(at.x, at.y);
    picker.Pick();
  }
  ASSERT_TRUE(picker.CanGoNext());
  // A trap added (an undo step) and taken as the second launcher, as the final page has it.
  WorldObject* added = b.world->AddObject(WorldObject::CreateFromLine(L"Trap 20,10,0"), false);
  ASSERT_NE(added, nullptr);
  t->SetTrap(2, added);
  b.f.sideBar.editing = t;
  // The number is kept because the undo destroys the object: the added pointer is stale afterwards
  // and must not be used to ask for it.
  const int addedNumber = b.world->GetObjectNumber(added);

  b.world->Undo();
  EXPECT_EQ(b.f.sideBar.pane, 0);
  // The draft itself is not rebuilt, so the pointer t stays good across the step. Only its
  // references change, and they are compared with objects looked up afresh by number.
  ASSERT_TRUE(b.world->IsDraft(t));
  EXPECT_EQ(t->GetStand(), b.world->GetObjectByNumber(1));
  EXPECT_EQ(t->GetTrap(1), b.world->GetObjectByNumber(3));
  EXPECT_EQ(t->GetTrap(2), nullptr);
  EXPECT_EQ(b.world->GetObjectByNumber(addedNumber), nullptr);
  // The side bar selects its target under creation again on the rebuilt objects.
  b.world->GetSelection().SelectTarget(t);
  // State 3 marks an object selected together with others, here the stand and the one trap left.
  // Reading it through the target also touches the rebuilt objects themselves.
  for (WorldObject* o : t->GetObjects()) EXPECT_EQ(o->GetSelectionState(), 3);
  EXPECT_EQ(t->GetStand()->GetPosition2D().x, 0.0F);

  // Redo brings the trap back, though the target no longer refers to it.
  b.world->Redo();
  // Redo rebuilds the objects once more, so the references have to be moved a second time.
  // Checking only after Undo would miss a target left pointing at the objects from between the two
  // steps.
  EXPECT_EQ(t->GetStand(), b.world->GetObjectByNumber(1));
  EXPECT_EQ(t->GetTrap(1), b.world->GetObjectByNumber(3));
  EXPECT_EQ(t->GetTrap(2), nullptr);
  EXPECT_EQ(t->GetTrap(1)->GetPosition2D().y, 10.0F);
  EXPECT_TRUE(t->IsComplete());
}

// A stand placed, picked with a trap, the final page opened, then Ctrl+Z: the undo takes the placed
// stand, and with it the draft's stand. Finish adds no target without its stand (the loader
// refuses one, error 31): the picker takes the draft up again.
TEST(TargetPagesUndo, FinishRefusesATargetWhoseStandAnUndoTook) {
  struct {
    DesignerFixture f;
    testing::TestTrapEngines engines;  // the designer's own trap, which the engine can serve
    std::unique_ptr<World> world = f.OpenShown(
        L"Trap 1,\"N\",0,0,0,0,10,0,0,12,12,12,0,20,0: DrawTrap 0,0,0,360:\r\nStand 5,5,0\r\n#Target \"A\",1,1,0\r\n");
  } b;
  WorldObject* placed = b.world->AddObject(WorldObject::CreateFromLine(L"Stand 0,0,0"), false);
  ASSERT_NE(placed, nullptr);
  // Makes sure the trap was read as the designer's own class, which the engine can serve.
  // Otherwise the refusal below might come from the trap and not from the lost stand.
  ASSERT_NE(dynamic_cast<Trap*>(b.world->GetTrap(1)), nullptr);
  LayoutTarget* t = StartNewTarget(*b.world);
  t->SetStand(placed);
  t->SetTrap(1, b.world->GetTrap(1));
  TargetFinalPage page(*b.world);
  // The target is complete at this point, and Open also names it. Only the undo that follows makes
  // it incomplete, so the refusal has a single cause.
  page.Open();
  b.f.sideBar.editing = t;

  b.world->Undo();
  ASSERT_TRUE(b.world->IsDraft(t));
  EXPECT_EQ(t->GetStand(), nullptr);
  const TargetFinalPage::FinishResult result = page.Finish(&b.engines);
  EXPECT_EQ(result.kind, TargetFinalPage::FinishResult::kIncomplete);
  EXPECT_EQ(result.added, nullptr);
  EXPECT_EQ(b.world->GetTargetCount(), 1);
  EXPECT_TRUE(b.world->IsDraft(t));
  // One target exists, so the draft was named "Target 2". Its absence from the written layout
  // shows that the refused finish left no trace there.
  EXPECT_EQ(b.world->WriteLayout().Find(L"#Target \"Target 2\""), -1) << b.world->WriteLayout().ToUtf8();
  EXPECT_EQ(page.Back(), 312);
}

TEST(TargetPagesUndo, AChangedTargetsCopyFollowsTheStep) {
  FinalBench b;
  LayoutTarget* a = b.world->GetTarget(1);
  b.world->GetSelection().SelectTarget(a);
  TargetFinalPage page(*b.world);
  page.Open();
  LayoutTarget* copy = page.GetTarget();
  b.f.sideBar.editing = copy;
  ASSERT_NE(b.world->AddObject(WorldObject::CreateFromLine(L"Stand 3,3,0"), false), nullptr);

  b.world->Undo();
  ASSERT_EQ(b.world->GetObjectCount(), 3);
  ASSERT_TRUE(b.world->IsDraft(copy));
  // The undo also rebuilds the world's own targets, so the pointer a is stale here. The record of
  // the edited target must follow to the new target 1, or finishing would work on an object that
  // no longer exists.
  EXPECT_EQ(b.world->GetEditedTarget(), b.world->GetTarget(1));
  EXPECT_EQ(copy->GetStand(), b.world->GetStand(1));
  EXPECT_EQ(copy->GetTrap(1), b.world->GetTrap(1));
  // Reading the position goes through the pointer, which an equality check alone does not do, and
  // so shows that the copy refers to a living trap.
  EXPECT_EQ(copy->GetTrap(1)->GetPosition2D().y, 10.0F);
}

TEST(TargetPagesUndo, ARemovedObjectLeavesTheWorkingTargets) {
  PickerBench b;
  LayoutTarget* t = StartNewTarget(*b.world);
  b.picker.Open();
  b.Click(1);
  b.Click(3);
  b.Click(4);
  WorldObject* second = b.world->GetObjectByNumber(4);
  // The removal destroys the object, so the draft must let go of it at once, without an undo step
  // in between. Slot 1 is untouched, and slot 2 becomes empty instead of keeping a stale pointer.
  b.world->RemoveObject(second);
  EXPECT_EQ(t->GetTrap(2), nullptr);
  EXPECT_EQ(t->GetTrap(1), b.world->GetObjectByNumber(3));
  EXPECT_FALSE(t->HasSecondLauncher());
}

// ---- the pages' scrolling ----------------------------------------------------------------

TEST(PageScrollerTest, ATallPageScrollsByLinesPagesAndThumb) {
  PageScroller s;
  s.SetFullHeight(400);
  // Fit takes the height of the whole side bar, and the page begins 180 below its top. That leaves
  // 500 for a page 400 high, so nothing scrolls; the next call leaves 250 and does.
  EXPECT_EQ(s.Fit(180 + 500), 0);
  EXPECT_FALSE(s.Scrolls());
  EXPECT_EQ(s.GetBar().maximum, 0);
  EXPECT_EQ(s.Fit(180 + 250), 0);
  ASSERT_TRUE(s.Scrolls());
  const PageScroller::Bar bar = s.GetBar();
  EXPECT_EQ(bar.minimum, 0);
  EXPECT_EQ(bar.maximum, 400);
  EXPECT_EQ(bar.page, 250);
  struct Step {
    int code, thumb, delta, position;
  };
  // The delta is how far the content moves, the old position minus the new one, so scrolling down
  // is negative. A line is 10 and a page 100. The furthest position is 400 minus 250, which is
  // 150: a page down from 110 moves only 40, and a thumb at 999 stops there too.
  const Step steps[] = {{PageScroller::kLineDown, 0, -10, 10},         {PageScroller::kPageDown, 0, -100, 110},
                        {PageScroller::kPageDown, 0, -40, 150},  // the rest is 150
                        {PageScroller::kLineDown, 0, 0, 150},          {PageScroller::kLineUp, 0, 10, 140},
                        {PageScroller::kThumbTrack, 30, 110, 30},      {PageScroller::kPageUp, 0, 30, 0},
                        {PageScroller::kThumbPosition, 999, -150, 150}};
  for (const Step& st : steps) {
    EXPECT_EQ(s.Scroll(st.code, st.thumb), st.delta) << st.code;
    EXPECT_EQ(s.GetPosition(), st.position) << st.code;
  }
  // More room while scrolled: the page scrolls back so nothing empty shows below it.
  EXPECT_EQ(s.Fit(180 + 350), 100);
  // With 350 available the furthest position is 400 minus 350, so 150 is pulled back to 50 and the
  // content moves down by 100. At 600 the page fits and returns to 0.
  EXPECT_EQ(s.GetPosition(), 50);
  EXPECT_EQ(s.Fit(180 + 600), 50);
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(s.Fit(100), 0);  // the side bar lower than the page's top
  // 100 minus 180 would be negative; the available height stops at 0.
  EXPECT_EQ(s.GetAvailable(), 0);
}

}  // namespace
}  // namespace designer
