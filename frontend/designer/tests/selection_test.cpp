// The course designer's selection: states, clicks with and without Ctrl, the rubber band,
// dragging, copy and paste, deleting and forming targets.
#include <gtest/gtest.h>

#include <string>

#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

// The stand at the world's origin and a tree 2 m east. Laid out on 800 x 600 pixels, the view
// is centred on (1, 0): world (0, 0) is the client point (392, 300), 8 pixels a metre.
constexpr ClientPoint kOrigin{392, 300};
const wchar_t kStandAndTree[] = L"Stand 0,0,0\r\nTree 2,0,0\r\n";

ClientPoint Offset(ClientPoint p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

TEST(DesignerSelection, StatesAndCtrlClicks) {
  DesignerFixture f;
  auto world = f.OpenShown(kStandAndTree);
  WorldObject* stand = world->GetObjectByNumber(1);
  WorldObject* tree = world->GetObjectByNumber(2);
  Selection& selection = world->GetSelection();
  EXPECT_EQ(stand->GetSelectionState(), 0);

  stand->OnLButtonDown();
  EXPECT_EQ(stand->GetSelectionState(), 2);
  EXPECT_TRUE(selection.IsDragging());  // a click on a selected object starts a drag
  selection.EndDrag();
  f.view.ctrl = true;
  tree->OnLButtonDown();
  EXPECT_EQ(stand->GetSelectionState(), 3);
  EXPECT_EQ(tree->GetSelectionState(), 3);
  selection.EndDrag();
  // A Ctrl-click on one of several takes it out; the other is the only one again.
  stand->OnLButtonDown();
  EXPECT_EQ(stand->GetSelectionState(), 0);
  EXPECT_EQ(tree->GetSelectionState(), 2);
  EXPECT_FALSE(selection.IsDragging());  // no drag of an object that is not selected
  // Without Ctrl, a click on an unselected object selects only it.
  f.view.ctrl = false;
  stand->OnLButtonDown();
  EXPECT_EQ(stand->GetSelectionState(), 2);
  EXPECT_EQ(tree->GetSelectionState(), 0);
  EXPECT_TRUE(selection.ContainsExactly({stand}));
}

TEST(DesignerSelection, CtrlRubberBandTogglesWhatItCovers) {
  DesignerFixture f;
  auto world = f.OpenShown(kStandAndTree);
  WorldObject* stand = world->GetObjectByNumber(1);
  WorldObject* tree = world->GetObjectByNumber(2);
  world->GetSelection().Add(stand, true);
  const int changes = f.sideBar.selectionChanges;
  f.view.ctrl = true;
  f.view.cursor = Offset(kOrigin, -8, -8);  // (-1, 1)
  world->OnLButtonDown();
  EXPECT_EQ(f.windows.capture, TestWindows::Capture::World);
  f.view.cursor = Offset(kOrigin, 24, 8);  // (3, -1)
  world->OnMouseMove();
  EXPECT_EQ(world->GetBandPoint()->x, kOrigin.x + 24);
  world->OnLButtonUp();
  EXPECT_EQ(stand->GetSelectionState(), 0);
  EXPECT_EQ(tree->GetSelectionState(), 2);
  EXPECT_EQ(f.sideBar.selectionChanges, changes + 1);  // once, at the end
  EXPECT_EQ(f.windows.capture, TestWindows::Capture::None);
  EXPECT_FALSE(world->GetBandAnchor());

  // Without Ctrl a press clears the selection and forgets the current target first.
  f.view.ctrl = false;
  world->OnLButtonDown();
  EXPECT_TRUE(world->GetSelection().IsEmpty());
  world->OnLButtonUp();
}

TEST(DesignerSelection, ShortDragsAreClicksAndLongOnesMove) {
  DesignerFixture f;
  auto world = f.OpenShown(kStandAndTree);
  WorldObject* stand = world->GetObjectByNumber(1);
  Selection& selection = world->GetSelection();
  struct Case {
    int dx;
    float x;  // where the stand is afterwards
    int steps;
  };
  const Case cases[] = {{4, 0, 0}, {6, 0.75F, 1}, {100, 0.75F, 0}};  // 100: released outside the view
  float from = 0;
  for (const Case& c : cases) {
    const int steps = world->GetUndoCount();
    const ClientPoint start = world->WorldToClient(from, 0);
    f.view.cursor = start;
    stand->OnLButtonDown();
    ASSERT_EQ(f.windows.capture, TestWindows::Capture::Selection);
    f.view.cursor = Offset(start, c.dx > 50 ? 500 : c.dx, 0);
    selection.OnMouseMove();
    selection.OnLButtonUp();
    EXPECT_FLOAT_EQ(stand->GetPosition2D().x, c.x) << c.dx;
    EXPECT_EQ(world->GetUndoCount(), steps + c.steps) << c.dx;
    EXPECT_EQ(f.windows.capture, TestWindows::Capture::None);
    EXPECT_FALSE(selection.IsDragging());
    from = c.x;
  }
  // The side bar saw the values change and settle.
  ASSERT_FALSE(f.sideBar.changing.empty());
  EXPECT_EQ(f.sideBar.changing[0], std::make_pair(kControlX, std::wstring(L"0.50")));
  EXPECT_EQ(f.sideBar.finals.back(), kControlY);
}

TEST(DesignerSelection, AfterADragTreesLieBeneath) {
  DesignerFixture f;
  auto world = f.OpenShown(kStandAndTree);
  WorldObject* stand = world->GetObjectByNumber(1);
  WorldObject* tree = world->GetObjectByNumber(2);
  world->GetSelection().AddRange({stand, tree}, true);
  f.view.cursor = kOrigin;
  stand->OnLButtonDown();
  f.view.cursor = Offset(kOrigin, 16, 0);
  world->GetSelection().OnMouseMove();
  world->GetSelection().OnLButtonUp();
  EXPECT_FLOAT_EQ(tree->GetPosition2D().x, 4);
  const std::vector<std::pair<WorldObject*, bool>> expected = {{stand, false}, {tree, true}};
  EXPECT_EQ(f.windows.zOrders, expected);
}

TEST(DesignerSelection, PastingTwiceCopiesTheCopies) {
  DesignerFixture f;
  auto world = f.OpenShown(kStandAndTree);
  Selection& selection = world->GetSelection();
  selection.SelectOnly(world->GetObjectByNumber(2), true);
  selection.Copy();
  const int steps = world->GetUndoCount();
  selection.Paste();
  selection.Paste();
  ASSERT_EQ(world->GetObjectCount(), 4);
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(4)->GetPosition2D().x, 4);
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(4)->GetPosition2D().y, -2);
  EXPECT_EQ(world->GetObjectByNumber(4)->GetKind(), kKindTree);
  EXPECT_EQ(world->GetUndoCount(), steps + 2);
  EXPECT_TRUE(selection.ContainsExactly({world->GetObjectByNumber(4)}));
  EXPECT_NE(world->GetObjectByNumber(4)->GetHost(), nullptr);

  // A game point's lines begin with "#Game", which the factory does not build.
  auto games = f.OpenShown(L"#Game 1,1,0\r\nTrap 1: DrawTrap\r\n");
  games->GetSelection().SelectOnly(games->GetObjectByNumber(1), true);
  games->GetSelection().Copy();
  games->GetSelection().Paste();
  EXPECT_EQ(games->GetObjectCount(), 1);
}

TEST(DesignerSelection, CopyDeletePastePastesNothingDeleted) {
  DesignerFixture f;
  auto world = f.OpenShown(kStandAndTree);
  Selection& selection = world->GetSelection();
  selection.SelectOnly(world->GetObjectByNumber(2), true);
  selection.Copy();
  selection.DeleteSelected();
  EXPECT_EQ(world->GetObjectCount(), 1);
  EXPECT_TRUE(selection.Copied().empty());
  selection.Paste();
  EXPECT_EQ(world->GetObjectCount(), 1);
}

TEST(DesignerSelection, DeletingLinkedObjectsAsksFirst) {
  DesignerFixture f;
  auto world =
      f.OpenShown(L"Stand 0,0,0\r\nStand 10,0,0\r\nTrap 5,5,0\r\n#Target \"A\",1,1,0\r\n#Target \"B\",2,1,0\r\n");
  Selection& selection = world->GetSelection();
  selection.SelectOnly(world->GetObjectByNumber(1), true);
  f.view.answers = {2};  // Cancel
  selection.DeleteSelected();
  ASSERT_EQ(f.view.boxes.size(), 1U);
  EXPECT_EQ(f.view.boxes[0].text,
            L"The current selection is associated with one or more targets.\nDeleting the selection will also "
            L"delete the targets.\n\nAre you sure you want to continue?");
  EXPECT_EQ(f.view.boxes[0].caption, L"Delete Targets?");
  EXPECT_EQ(f.view.boxes[0].style, kBoxOkCancel | kBoxIconWarning);
  EXPECT_EQ(world->GetObjectCount(), 3);
  EXPECT_EQ(world->GetTargetCount(), 2);

  f.sideBar.pane = kPanelTargetList;
  selection.DeleteSelected();  // OK
  EXPECT_EQ(world->GetObjectCount(), 2);
  ASSERT_EQ(world->GetTargetCount(), 1);
  EXPECT_EQ(std::wstring(world->GetTarget(1)->GetName().View()), L"B");
  EXPECT_TRUE(selection.IsEmpty());
  EXPECT_EQ(f.sideBar.targetsDeleted, 1);

  // The stand of the only target left (now stand 1): the question, then the refusal, and
  // nothing goes.
  WorldObject* last = world->GetStand(1);
  ASSERT_EQ(world->GetTarget(1)->GetStand(), last);
  selection.SelectOnly(last, true);
  selection.DeleteSelected();
  ASSERT_EQ(f.view.boxes.size(), 4U);
  EXPECT_EQ(f.view.boxes[3].caption, L"Sorry, but...");
  EXPECT_NE(f.view.boxes[3].text.find(L"all of the remaining targets"), std::wstring::npos);
  EXPECT_EQ(world->GetObjectCount(), 2);
  EXPECT_EQ(world->GetTargetCount(), 1);
  EXPECT_TRUE(selection.Contains(last));
}

TEST(DesignerSelection, WhatFormsATarget) {
  DesignerFixture f;
  auto world = f.OpenShown(
      L"Stand 0,0,0\r\nStand 1,0,0\r\nTrap 5,5,0\r\nTrap 6,5,0\r\nTrap 7,5,0\r\nTree 9,9,0\r\n"
      L"#Game 1,1,0\r\nTrap 1: DrawTrap\r\n#Game 2,2,0\r\n#Flight f\r\nTrap 2: DrawTrap\r\n");
  // The traps went with the game points; read them again as a layout of their own.
  auto traps = f.OpenShown(L"Stand 0,0,0\r\nStand 1,0,0\r\nTrap 5,5,0\r\nTrap 6,5,0\r\nTrap 7,5,0\r\nTree 9,9,0\r\n");
  WorldObject* s1 = traps->GetStand(1);
  WorldObject* s2 = traps->GetStand(2);
  WorldObject* t1 = traps->GetTrap(1);
  WorldObject* t2 = traps->GetTrap(2);
  WorldObject* t3 = traps->GetTrap(3);
  WorldObject* tree = traps->GetObjectByNumber(6);
  struct Case {
    std::vector<WorldObject*> objects;
    bool forms;
  };
  const Case trapCases[] = {
      {{s1, t1}, true},      {{t1, s1, t2}, true},    {{s1}, false},     {{s1, t1, t2, t3}, false},
      {{s1, s2, t1}, false}, {{s1, t1, tree}, false}, {{t1, t2}, false},
  };
  for (const Case& c : trapCases) {
    traps->GetSelection().Clear(true, false, false);
    traps->GetSelection().AddRange(c.objects, true);
    EXPECT_EQ(traps->GetSelection().CanFormTarget(), c.forms) << c.objects.size();
  }
  WorldObject* stand = world->GetStand(1);
  const std::vector<WorldObject*> games = world->ObjectsOfKind(kKindGame);
  ASSERT_EQ(games.size(), 2U);
  const Case gameCases[] = {
      {{stand, games[0]}, true},
      {{stand, games[0], games[1]}, true},   // the second has a flight
      {{stand, games[1], games[0]}, false},  // the second has none
  };
  for (const Case& c : gameCases) {
    world->GetSelection().Clear(true, false, false);
    world->GetSelection().AddRange(c.objects, true);
    EXPECT_EQ(world->GetSelection().CanFormTarget(), c.forms);
  }
}

TEST(DesignerSelection, TheObjectUnderTheCursorIsATrapStandOrGamePoint) {
  DesignerFixture f;
  // A tree over the stand does not count; the stand, first in the list, answers before the trap.
  // The cursor is a whole pixel: 0.65 m east is 0.625 m, past the stand and on the trap.
  auto world = f.OpenShown(L"Tree 0,0,0\r\nStand 0,0,0\r\nTrap 0.2,0,0\r\nTrap 5,5,0\r\n");
  struct Case {
    float x, y;
    int number;  // 0: none
  };
  const Case cases[] = {{0, 0, 2}, {0.65F, 0, 3}, {5, 5.25F, 4}, {10, 10, 0}};
  for (const Case& c : cases) {
    f.view.cursor = world->WorldToClient(c.x, c.y);
    EXPECT_EQ(world->GetObjectNumber(world->FindObjectUnderCursor()), c.number) << c.x << "," << c.y;
  }
}

TEST(DesignerSelection, SelectingATargetShowsItAndSelectsItsObjects) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Stand 0,0,0\r\nTree 1,1,0\r\nTrap 5,5,0\r\n#Target \"A\",1,1,0\r\n");
  Selection& selection = world->GetSelection();
  selection.SelectOnly(world->GetObjectByNumber(2), true);
  const int changes = f.sideBar.selectionChanges;
  LayoutTarget* a = world->GetTarget(1);
  selection.SelectTarget(a);
  EXPECT_EQ(selection.GetCurrentTarget(), a);
  ASSERT_EQ(f.sideBar.shown.size(), 1U);
  EXPECT_EQ(f.sideBar.shown[0], a);
  EXPECT_TRUE(selection.ContainsExactly({world->GetStand(1), world->GetTrap(1)}));
  EXPECT_EQ(world->GetStand(1)->GetSelectionState(), 3);
  EXPECT_EQ(world->GetObjectByNumber(2)->GetSelectionState(), 0);
  EXPECT_EQ(f.sideBar.selectionChanges, changes);
  EXPECT_TRUE(selection.IsInCurrentTarget(world->GetTrap(1)));
  EXPECT_EQ(selection.LinkedTargets(), std::vector<LayoutTarget*>{a});
}

}  // namespace
}  // namespace designer::testing
