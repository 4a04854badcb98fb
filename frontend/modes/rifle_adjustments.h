// The rifle panel's sight adjustment (aim offset) in whole millimetres: one default pair for the
// rifle target, or one pair per target of the current round, with the entry shown and the
// navigation between entries.
#pragma once
#include <vector>

#include "data/target_round.h"

struct AdjustmentPair {
  int x = 0;  // millimetres, horizontal
  int y = 0;  // millimetres, vertical
};

class RifleAdjustmentTable {
 public:
  // The default pair (the settings TargetAdjustX and TargetAdjustY).
  void SetContext(int x, int y) { m_default = {x, y}; }
  const AdjustmentPair& DefaultPair() const { return m_default; }

  // A pair per target (all 0) replaces the table; the index stays when it is still inside.
  void SetTargets(int count);
  // The table becomes the default pair alone; an index beyond it selects entry 0.
  void ResetToDefault();
  bool PerTarget() const { return m_perTarget; }
  int Count() const { return m_perTarget ? static_cast<int>(m_pairs.size()) : 1; }
  int Index() const { return m_index; }  // -1: none chosen yet
  // Next and previous are offered from two entries; below two the label stands in for them.
  bool ShowsSteps() const { return Count() > 1; }

  // Makes the entry current (clamped into the table) and answers its pair.
  AdjustmentPair Select(int index);
  // The entry after or before the current one, wrapping round.
  int NextIndex() const;
  int PreviousIndex() const;
  // The typed pair kept in the current entry (a per-target table only).
  void Store(const AdjustmentPair& pair);
  AdjustmentPair Current() const;

  // A round's targets when entry `chosen` (target chosen + 1) is shown: 0 for it, 3 for every
  // other.
  static void MarkTargetStates(std::vector<TargetStateRow>& rows, int chosen);
  // Millimetres as the aim offset in metres.
  static double Metres(int millimetres) { return millimetres * 0.001; }

 private:
  AdjustmentPair m_default;
  std::vector<AdjustmentPair> m_pairs;
  bool m_perTarget = false;
  int m_index = -1;
};
