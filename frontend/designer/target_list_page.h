// The decisions of the target list page (side-bar page 311): which buttons its two lists show,
// making a target from the canvas selection, deleting and moving targets, the repeat counts of
// the target order and finding the target that the canvas selection is. The page's window
// (win/target_list_dialog) shows what these give.
#pragma once
#include <memory>

#include "designer/designer_messages.h"
#include "platform/core/cstring.h"

class CTargetRoundList;

namespace designer {

class LayoutTarget;
class Selection;
class World;

// The target pages and the side bar's page types.
constexpr int kPanelTargetPicker = 312;
constexpr int kPanelTargetFinal = kPaneTargetCreation;

// The move-up, move-down and the row's other buttons of a list.
struct RowButtons {
  bool shown = false;
  bool upEnabled = true;
  bool downEnabled = true;
};
// Row -1: no selection.
RowButtons RowButtonsFor(int row, int rowCount);

// A new draft target from the selection (stand, then traps in selection order, else game
// points); none, and nothing held, when no launcher is selected.
LayoutTarget* MakeTargetFromSelection(World& world);

// The last target whose objects are exactly the selected ones, as a row (from 0); -1 when the
// selection cannot form a target or none matches.
int FindSelectedTargetRow(World& world);
// Button 1638: the selection can form a target that the layout does not have yet.
bool CanMakeFromSelection(World& world);

// Deletes the target on the row; the row to select afterwards (the same, or the new last row),
// -1 when the World refused (the last target) or the row is outside the list.
int DeleteTargetRow(World& world, int row);
// Swaps the row with the one above (-1) or below (+1); the moved target's new row, or -1.
int MoveTargetRow(World& world, int row, int step);

// The count typed into the cell editor: up to three characters read as a whole number; 0 for
// a text that is not a number.
int ReadRepeatCount(const CString& text);
// Sets the entry's count (an undo step), or removes the entry for a count of 0 or less; the
// count set, 0 when removed, -1 for an entry outside the order.
int ApplyRepeatCount(CTargetRoundList& order, int entry, const CString& text);
// The row to select after removing the entry (same or new last), -1 when none is left.
int RowAfterRemoval(int row, int rowsLeft);
// The "Times" cell of an entry: "%d".
CString RepeatText(int repeat);

}  // namespace designer
