// The layout's "Precision" setting: the projected targets' position offsets, one "x,y" pair per
// slot 0 to the layout's target count (slot n belongs to target n; slot 0 is carried along),
// joined with single blanks.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

struct PrecisionOffset {
  int x = 0, y = 0;
};

// Slots 0 to targetCount. An item that is not exactly two whole numbers, and every slot without an
// item, is 0, 0; items beyond the last slot have no slot and are ignored.
std::vector<PrecisionOffset> ParsePrecision(const CString& text, int targetCount);
// One "%d,%d" pair per slot, joined with single blanks.
CString FormatPrecision(const std::vector<PrecisionOffset>& slots);

// ProjectedTargetsCore: the portable half of the projected target positions dialog
// (CProjectedTargetPositionsDlg, win/). The layout's static game targets are listed; for the one
// chosen the laser spot marks where the target should be, and the projected picture is moved by
// whole pixels until it lies on the spot. OK writes the offsets back as "Precision".
//
//   ProjectedTargetsCore core(host, window);
//   core.Load();   ... core.Select(n), core.OnCommand(id) ...   core.Save() on OK
class CWorldDefinition;
class CGameTarget;

enum ProjectedTargetsControls : int {
  kTargetsList = 1365,
  kTargetsUp = 1437,     // y - 1 pixel
  kTargetsDown = 1438,   // y + 1
  kTargetsLeft = 1719,   // x - 1
  kTargetsRight = 1721,  // x + 1
  kTargetsReset = 1122,
  kTargetsNoSpot = 1826,  // shown instead of the buttons when the target cannot be projected
};

class ProjectedTargetsHost {
 public:
  virtual ~ProjectedTargetsHost() = default;
  virtual CWorldDefinition& Layout() = 0;
  // The main window's current target (-1: the one it had, made current again).
  virtual void SelectTarget(int target) = 0;
  // The laser spot on the target's projected place; the engine's error number.
  virtual int ShowSpot(int target) = 0;
  // The game target drawn on the projector window's view, moved by the offset (no window: nothing).
  virtual void DrawTarget(int trap, CGameTarget& target, const PrecisionOffset& offset) = 0;
  virtual void StopUnit() = 0;
};

class ProjectedTargetsWindow {
 public:
  virtual ~ProjectedTargetsWindow() = default;
  // The four buttons and reset shown, the no-spot text hidden, or the other way round.
  virtual void ShowAdjustment(bool shown) = 0;
};

class ProjectedTargetsCore {
 public:
  struct Entry {
    int target = 0;
    CString name;
  };
  ProjectedTargetsCore(ProjectedTargetsHost& host, ProjectedTargetsWindow& window) : m_host(host), m_window(window) {}

  // The offsets from the layout's "Precision" and the targets to list.
  void Load();
  const std::vector<Entry>& Entries() const { return m_entries; }
  const std::vector<PrecisionOffset>& Slots() const { return m_slots; }
  // The entry's target made current and shown.
  void Select(int target);
  int Selected() const { return m_selected; }
  void Show();
  // The buttons and reset.
  void OnCommand(int id);
  // The offsets written back as "Precision", one pair per slot.
  bool Save();
  // After the dialog: the main window's target current again, the unit stopped.
  void Finish();

 private:
  ProjectedTargetsHost& m_host;
  ProjectedTargetsWindow& m_window;
  std::vector<PrecisionOffset> m_slots;
  std::vector<Entry> m_entries;
  int m_selected = 0;
};
