/*
 * Holds one sight offset for the rifle target or one per target, and moves an index round the
 * entries. SetTargets or ResetToDefault fixes the table's size, Select chooses an entry, and Store
 * and Current then work on that entry.
 */
#include "modes/rifle_adjustments.h"

#include <algorithm>

namespace {

constexpr int kChosenTargetState = 0;
constexpr int kOtherTargetState = 3;

}  // namespace

void RifleAdjustmentTable::SetTargets(int count) {
  m_pairs.assign(static_cast<size_t>(std::max(count, 0)), AdjustmentPair{});
  m_perTarget = count > 0;
  // An index of -1 passes this test and stays, so Current answers the default pair until Select is
  // called.
  if (m_index >= Count()) m_index = 0;
}

void RifleAdjustmentTable::ResetToDefault() {
  m_pairs.clear();
  m_perTarget = false;
  if (m_index >= Count()) m_index = 0;
}

AdjustmentPair RifleAdjustmentTable::Select(int index) {
  m_index = std::clamp(index, 0, Count() - 1);
  return Current();
}

// With three entries, index 2 steps to 0, and so does -1.
int RifleAdjustmentTable::NextIndex() const { return m_index + 1 >= Count() ? 0 : m_index + 1; }

int RifleAdjustmentTable::PreviousIndex() const { return m_index <= 0 ? Count() - 1 : m_index - 1; }

void RifleAdjustmentTable::Store(const AdjustmentPair& pair) {
  if (m_perTarget && m_index >= 0 && m_index < Count()) m_pairs[static_cast<size_t>(m_index)] = pair;
}

AdjustmentPair RifleAdjustmentTable::Current() const {
  if (!m_perTarget || m_index < 0 || m_index >= Count()) return m_default;
  return m_pairs[static_cast<size_t>(m_index)];
}

void RifleAdjustmentTable::MarkTargetStates(std::vector<TargetStateRow>& rows, int chosen) {
  for (TargetStateRow& row : rows) row.state = row.target == chosen + 1 ? kChosenTargetState : kOtherTargetState;
}
