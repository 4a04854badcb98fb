/*
 * Works out which traps a layout's targets use, turns one trap's figures into the texts of a
 * column, and moves the page window over the list. The length of the list from ListUsedTraps sizes
 * the pages, whose start position picks the traps to format.
 */
#include "data/trap_details.h"

#include <cmath>

#include "data/world_definition.h"
#include "foundation/units.h"

std::vector<int> ListUsedTraps(const CWorldDefinition& layout) {
  const int count = layout.GetTrapCount();
  // Indexed by trap number, so slot 0 stays unused; an empty layout still gets that one slot.
  std::vector<bool> used(static_cast<std::size_t>(count > 0 ? count + 1 : 1), false);
  for (int n = 1; n <= layout.GetTargetCount(); ++n) {
    const LayoutTarget* target = layout.GetTarget(n);
    if (!target) continue;
    for (const int trap : {target->firstTrap, target->secondTrap}) {
      if (trap >= 1 && trap <= count) used[static_cast<std::size_t>(trap)] = true;
    }
  }
  std::vector<int> traps;
  for (int trap = 1; trap <= count; ++trap) {
    if (used[static_cast<std::size_t>(trap)]) traps.push_back(trap);
  }
  return traps;
}

TrapColumnTexts FormatTrapColumn(const LayoutTrap& trap, const TrapFlightFigures& figures, bool imperial) {
  TrapColumnTexts texts;
  if (figures.measured) {
    double squares = 0;
    for (int i = 0; i < 3; ++i) {
      const double d = static_cast<double>(figures.end[i]) - figures.start[i];
      squares += d * d;
    }
    const double length = std::sqrt(squares);
    // Zero length leaves the row empty. A displacement of 3, 4 and 0 gives 5 feet.
    if (length > 0) texts.rows[0] = FormatDistanceText(length, kUnitFeet, imperial);
  }
  if (trap.referenceDistance != 0 && trap.referenceHeight != 0) {
    texts.rows[1] = FormatDistanceText(trap.referenceDistance, kUnitFeet, imperial);
    texts.rows[2] = FormatDistanceText(trap.referenceHeight, kUnitFeet, imperial);
  }
  if (figures.measured) {
    texts.rows[3].Format(L"%0.2f", static_cast<double>(figures.time));
    texts.rows[4] = FormatDistanceText(figures.endLength, kUnitFeet, imperial);
  }
  return texts;
}

bool TrapDetailsPages::Back() {
  if (!CanGoBack()) return false;
  --m_start;
  return true;
}

bool TrapDetailsPages::Forward() {
  // With 8 traps the start can reach 2, where 2 + 6 is no longer below 8.
  if (!CanGoForward()) return false;
  ++m_start;
  return true;
}
