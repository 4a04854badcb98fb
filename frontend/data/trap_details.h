// What the trap details dialog shows of a layout: the traps its targets use, six to a page, and
// the five figures of each trap's measured flight as the dialog's texts.
//
//   std::vector<int> traps = ListUsedTraps(layout);     // 1..trap count, ascending
//   TrapDetailsPages pages(static_cast<int>(traps.size()));
//   source.Measure(layout, traps of the page, figures);  // a temporary view prepares each trap
//   TrapColumnTexts texts = FormatTrapColumn(*layout.GetTrap(trap), figures[i], imperial);
#pragma once
#include <vector>

#include "platform/core/cstring.h"

class CWorldDefinition;
struct LayoutTrap;

// The trap numbers any target uses as its first or second trap, ascending. Traps outside
// 1..trap count are skipped: the layout holds no trap for them, so there is nothing to measure.
std::vector<int> ListUsedTraps(const CWorldDefinition& layout);

// A trap's flight as the engine placed it: the clay at time 0 and at the end of its flight (the
// engine clamps the asked time to the end and gives it back), and the value after the time in
// the clay position record at that end.
struct TrapFlightFigures {
  bool measured = false;
  float start[3] = {};
  float end[3] = {};
  float time = 0;
  float endLength = 0;
};

// Prepares the traps of one page in the engine and measures their flights (a temporary view).
class TrapFlightSource {
 public:
  virtual ~TrapFlightSource() = default;
  // One entry per trap, in order.
  virtual std::vector<TrapFlightFigures> Measure(const CWorldDefinition& layout, const std::vector<int>& traps) = 0;
};

// The five value rows of a column: the flight's straight-line length (only when positive), the
// reference distance and height (only when both are non-zero), the flight time in seconds and
// the value at the end of the flight. Distances in metres or imperial units.
struct TrapColumnTexts {
  CString rows[5];
};
TrapColumnTexts FormatTrapColumn(const LayoutTrap& trap, const TrapFlightFigures& figures, bool imperial);

// Six columns; the paging buttons move the first shown position by one.
class TrapDetailsPages {
 public:
  static constexpr int kColumns = 6;
  explicit TrapDetailsPages(int count) : m_count(count < 0 ? 0 : count) {}

  int Start() const { return m_start; }
  int Count() const { return m_count; }
  // Whether column i (0..5) shows a trap.
  bool ColumnShown(int column) const { return m_start + column < m_count; }
  // Fewer traps than columns: the paging buttons are disabled and hidden.
  bool PagingShown() const { return m_count >= kColumns; }
  bool CanGoBack() const { return m_start > 0; }
  bool CanGoForward() const { return m_start + kColumns < m_count; }
  // False (and nothing moved) at either end.
  bool Back();
  bool Forward();

 private:
  int m_count;
  int m_start = 0;
};
