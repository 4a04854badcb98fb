/*
 * Turns rows, selections and typed text into the results the list page shows, keeping no state of
 * its own between calls. Rows count from 0 and -1 stands for no row or a refused action, whereas
 * the World numbers its targets from 1. Changes go straight to the World or the order list, and
 * the returned row tells the window what to select next.
 */
#include "designer/target_list_page.h"

#include <cwctype>

#include "designer/world.h"
#include "foundation/number_text.h"

namespace designer {

// Row 0 of 3 can move down only, and a single row can move neither way. An invalid row returns the
// defaults, with the buttons hidden.
RowButtons RowButtonsFor(int row, int rowCount) {
  if (row < 0 || row >= rowCount) return {};
  return {true, row > 0, row < rowCount - 1};
}

LayoutTarget* MakeTargetFromSelection(World& world) {
  const Selection& selection = world.GetSelection();
  const std::vector<WorldObject*> stands = selection.ObjectsOfKind(kKindStand);
  const std::vector<WorldObject*> traps = selection.ObjectsOfKind(kKindTrap);
  const std::vector<WorldObject*> games = selection.ObjectsOfKind(kKindGame);
  // Tested before the target is made, so that no draft is left in the World when there is no
  // launcher.
  if (traps.empty() && games.empty()) return nullptr;
  auto target = std::make_unique<LayoutTarget>(&world);
  if (!stands.empty()) target->SetStand(stands.front());
  if (!traps.empty()) {
    target->SetTrap(1, traps[0]);
    // The second slot is filled for exactly two traps; with three selected, just the first is
    // used.
    if (traps.size() == 2) target->SetTrap(2, traps[1]);
  } else {
    target->SetGameLauncher(1, games[0]);
    if (games.size() == 2) target->SetGameLauncher(2, games[1]);
  }
  return world.HoldDraft(std::move(target));
}

int FindSelectedTargetRow(World& world) {
  const Selection& selection = world.GetSelection();
  if (!selection.CanFormTarget()) return -1;
  const std::vector<LayoutTarget*> targets = world.GetTargets();
  // Searches from the end, so the later of two targets with the same objects is found.
  for (int i = static_cast<int>(targets.size()) - 1; i >= 0; --i)
    if (selection.ContainsExactly(targets[static_cast<size_t>(i)]->GetObjects())) return i;
  return -1;
}

bool CanMakeFromSelection(World& world) {
  return world.GetSelection().CanFormTarget() && FindSelectedTargetRow(world) < 0;
}

int DeleteTargetRow(World& world, int row) {
  LayoutTarget* target = world.GetTarget(row + 1);
  if (target == nullptr) return -1;
  if (world.DeleteTarget(target, false) == 0) return -1;
  const int count = world.GetTargetCount();
  // Deleting row 2 of 3 leaves two targets, so row 1 is selected.
  return row < count ? row : count - 1;
}

int MoveTargetRow(World& world, int row, int step) {
  const int other = row + step;
  if (row < 0 || other < 0 || row >= world.GetTargetCount() || other >= world.GetTargetCount()) return -1;
  return world.SwapTargets(row, other) ? other : -1;
}

// "12a" gives 12 and "1000" gives 100. A minus sign uses up one of the three characters, so "-123"
// gives -12. The cut also keeps the value from overflowing.
int ReadRepeatCount(const CString& text) {
  // The editor takes digits only, but a pasted text may hold anything: read a leading number
  // of at most three characters.
  const CString head = text.Left(3);
  int value = 0;
  int i = 0;
  bool negative = false;
  if (i < head.GetLength() && head[i] == L'-') {
    negative = true;
    ++i;
  }
  for (; i < head.GetLength() && std::iswdigit(static_cast<wint_t>(head[i])) != 0; ++i)
    value = value * 10 + (head[i] - L'0');
  return negative ? -value : value;
}

// Text without a leading number reads as 0 and therefore removes the entry, just as a typed 0
// does.
int ApplyRepeatCount(CTargetRoundList& order, int entry, const CString& text) {
  if (order.GetEntry(entry) == nullptr) return -1;
  const int count = ReadRepeatCount(text);
  if (count <= 0) {
    order.RemoveAt(entry, false);
    return 0;
  }
  order.SetRepeat(entry, count);
  return count;
}

int RowAfterRemoval(int row, int rowsLeft) {
  if (rowsLeft <= 0) return -1;
  return row < rowsLeft ? row : rowsLeft - 1;
}

CString RepeatText(int repeat) { return IntText(repeat); }

}  // namespace designer
