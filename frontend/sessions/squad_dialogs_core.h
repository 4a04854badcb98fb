// What the squad dialogs decide, without their windows.
//
// SelectSquadCore: the select squad dialog's list over the program's squad list. The list
// shows the squads by name (each row keeping the squad's index in the list); the user makes new
// squads, edits and deletes them. A new squad is the venue's at once: the squad file is written
// right away. Edits and deletions wait for OK; Cancel puts the squads back as they were when the
// dialog opened (new squads stay). The file written for a new squad therefore holds what a
// Cancel would leave: the squads as they were at opening, plus the new ones.
//
//   SelectSquadCore core(Squads(app), SelectSquadCore::kChoosing);
//   core.Add(std::move(made)); core.WriteKept(files, app.squadsFile);
//   ... core.Remove(index) ... core.Commit() or core.Cancel()
#pragma once
#include <memory>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/squad.h"

struct SaveResult;

// A copy of the squad's name, layout and members (the users it found are not copied).
std::unique_ptr<CSquad> CopySquad(const CSquad& squad);
// Gives the squad the name, layout and members of another.
void AssignSquad(CSquad& squad, const CSquad& from);

class SelectSquadCore {
 public:
  enum Mode : int { kManaging = 0, kChoosing = 1 };

  struct Row {
    CString name;
    CString members;  // the members' names joined by ", "
    int index = -1;   // the squad's index in the squad list
  };
  struct Buttons {
    bool remove = false;
    bool edit = false;
    bool ok = false;
  };

  // Remembers the list as it is now (the state Cancel restores).
  SelectSquadCore(SquadList& list, int mode);
  ~SelectSquadCore();
  SelectSquadCore(const SelectSquadCore&) = delete;
  SelectSquadCore& operator=(const SelectSquadCore&) = delete;

  int Mode() const { return m_mode; }
  // The rows in name order (ignoring case; equal names in list order).
  std::vector<Row> Rows() const;
  // Delete with a selection, Edit with one row, OK always when managing, with one row when choosing.
  static Buttons ButtonStates(int selected, int mode);

  CSquad* Squad(int index) const { return m_list.Get(index); }
  // The squad at index was edited in place; written at OK.
  void Edited(int index);
  // A new squad at the end of the list; its index.
  int Add(std::unique_ptr<CSquad> squad);
  // Takes the squad at index out of the list (kept until OK or Cancel); false outside the list.
  bool Remove(int index);
  // Something waits for OK's write (an edit or a deletion).
  bool Changed() const { return m_changed; }

  // The squads a Cancel would leave (as at opening, then the new ones), written to the file: 0,
  // or -1 when the save failed (the previous file stays).
  int WriteKept(FileSystem& files, const CString& path, SaveResult* result = nullptr) const;
  // OK: the edits and deletions stand; the deleted squads go to the list's removed ones (the
  // active squad may still point at one).
  void Commit();
  // Cancel: the list as at opening, with the opening squads' contents, then the new squads.
  void Cancel();

 private:
  struct Kept {
    CSquad* squad;
    std::unique_ptr<CSquad> copy;  // the contents at opening
  };
  SquadList& m_list;
  int m_mode;
  bool m_changed = false;
  bool m_done = false;
  std::vector<Kept> m_opening;
  std::vector<CSquad*> m_added;
  std::vector<std::unique_ptr<CSquad>> m_removed;
};

// ---- the squad shooters window --------------------------------------------------------------
// One row per member: the name label (id 9000 + 2r) on the left two thirds, the score box
// (9001 + 2r) on the right third, rows of 60 pixels; the current shooter's row is a dark red band.

struct SquadShooterCells {
  int nameId = 0;
  int scoreId = 0;
  int nameLeft = 0, nameRight = 0;
  int scoreLeft = 0, scoreRight = 0;
  int top = 0, bottom = 0;
};
inline constexpr int kSquadShooterRowHeight = 60;
inline constexpr int kSquadShooterFirstId = 9000;
// Row r's cells for a window `width` wide (260 when 0: a window not laid out yet), the rows
// starting at rowsTop.
SquadShooterCells SquadShooterCellsOf(int row, int width, int rowsTop);

enum class SquadShooterBrush { kBackground, kHighlight };
struct SquadShooterBand {
  int top = 0;
  int bottom = 0;
  SquadShooterBrush brush = SquadShooterBrush::kBackground;
};
// The full-width bands painted, top to bottom, for the current row (-1: none) of rowCount in a
// client area `height` high. Bands wholly above the window are left out.
std::vector<SquadShooterBand> SquadShooterBands(int current, int rowCount, int height, int rowsTop);

// How a static control of the window is coloured.
enum class SquadShooterLabel { kDefault, kPlain, kCurrent };
// Below 9000 or odd ids (the score boxes): the default colours; the current row's label: white
// on the band; every other label: black on the background.
SquadShooterLabel SquadShooterLabelOf(int id, int current);
