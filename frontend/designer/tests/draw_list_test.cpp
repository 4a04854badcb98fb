// The designer's draw lists: shifting what an object drew, and the drag outlines the selection
// collects while it is dragged.
#include <gtest/gtest.h>

#include "designer/draw_list.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

// Checks a draw list's commands after a shift, the box around them, and the outlines a selection
// adds to a list during a drag. The first two tests fill a list by hand and read it back through
// its commands and bounds. The last one drives a selection through a drag using the fixture's view
// cursor, drawing into a fresh list before, during and after, so each result stands alone.
TEST(DrawList, MoveShiftsEveryFigureAndTextButNoPenOrColour) {
  DrawList list;
  list.FillAndStroke(DrawSurface::kWorld, Polygon({{0, 0}, {1, 0}, {1, 1}}), 0x80FF0000, DashedPen(0xFF000000, 2, 5));
  DrawText label;
  label.text = L"Stand";
  label.at = {-1, 2};
  list.Text(DrawSurface::kOverlay, label);
  list.Move(3, -2);

  const auto& c = list.Commands();
  ASSERT_EQ(c.size(), 3U);
  EXPECT_EQ(c[0].kind, DrawCommand::Kind::kFill);
  EXPECT_EQ(c[0].fill, 0x80FF0000U);
  EXPECT_FLOAT_EQ(c[0].figure.points[2].x, 4);
  EXPECT_FLOAT_EQ(c[0].figure.points[2].y, -1);
  EXPECT_EQ(c[1].kind, DrawCommand::Kind::kStroke);
  EXPECT_FLOAT_EQ(c[1].figure.points[0].x, 3);
  EXPECT_FLOAT_EQ(c[1].pen.width, 2);
  EXPECT_EQ(c[1].pen.dash, (std::vector<float>{5, 5}));
  EXPECT_EQ(c[2].surface, DrawSurface::kOverlay);
  EXPECT_FLOAT_EQ(c[2].text.at.x, 2);
  EXPECT_FLOAT_EQ(c[2].text.at.y, 0);
  EXPECT_EQ(c[2].text.text, CString(L"Stand"));

  // The label's anchor widens the box: the triangle now spans x 3 to 4 and y -2 to -1, and the
  // text at (2, 0) stretches that to x 2 to 4 and y -2 to 0.
  const PlanRect box = list.Bounds();
  EXPECT_FLOAT_EQ(box.left, 2);
  EXPECT_FLOAT_EQ(box.top, -2);  // the least y
  EXPECT_FLOAT_EQ(box.width, 2);
  EXPECT_FLOAT_EQ(box.height, 2);
}

TEST(DrawList, AnEmptyListHasNoBounds) {
  const PlanRect box = DrawList().Bounds();
  EXPECT_EQ(box.width, 0);
  EXPECT_EQ(box.height, 0);
}

TEST(DrawList, TheSelectionDrawsEverySelectedOutlineAtTheDragOffsetOnlyWhileDragging) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Stand 0,0,0\r\nTree 4,0,0\r\nTree 8,0,0\r\n");
  Selection& selection = world->GetSelection();
  selection.AddRange({world->GetObjectByNumber(1), world->GetObjectByNumber(2)}, true);

  DrawList idle;
  selection.DrawDragOutlines(idle);
  EXPECT_TRUE(idle.IsEmpty());

  // The cursor must be placed before BeginDrag, because the offset is measured from where the drag
  // starts.
  f.view.cursor = world->WorldToClient(0, 0);
  selection.BeginDrag();
  f.view.cursor = world->WorldToClient(2, 3);
  selection.OnMouseMove();
  const PlanVector offset = *selection.GetDragOffset();
  DrawList dragged;
  selection.DrawDragOutlines(dragged);
  // The stand's and the first tree's squares, not the unselected tree's, each moved by the offset.
  ASSERT_EQ(dragged.Commands().size(), 2U);
  for (int i = 0; i < 2; ++i) {
    const DrawCommand& c = dragged.Commands()[i];
    EXPECT_EQ(c.surface, DrawSurface::kOverlay);
    const PlanRect box = FigureBounds(c.figure);
    // Commands count from 0 but objects from 1. The object keeps its old position during the drag,
    // so the offset is added here.
    const PlanPoint at = world->GetObjectByNumber(i + 1)->GetPosition2D();
    EXPECT_NEAR(box.left + box.width / 2, at.x + offset.dx, 1e-4);
    EXPECT_NEAR(box.top + box.height / 2, at.y + offset.dy, 1e-4);
  }
  // The loop would also pass with a zero offset; these bounds prove that the drag moved.
  EXPECT_GT(offset.dx, 1.5F);
  EXPECT_GT(offset.dy, 2.5F);

  selection.EndDrag();
  DrawList after;
  selection.DrawDragOutlines(after);
  EXPECT_TRUE(after.IsEmpty());
}

}  // namespace
}  // namespace designer::testing
