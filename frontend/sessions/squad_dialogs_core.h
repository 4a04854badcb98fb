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

// ---- the squad login ------------------------------------------------------------------------
// The members sign in (one row each, at most six), choose a stand, a gun and, on handicap
// layouts, a handicap. The rows, the limits that keep OK disabled and the checks of OK are here;
// the dialog shows them.

class CActiveSquad;
class CGunDetails;
class CWorldDefinition;

inline constexpr int kSquadLoginRows = 6;
inline constexpr int kSquadLoginMinHandicap = 16;
inline constexpr int kSquadLoginMaxHandicap = 27;
// Section "SquadLogin" messages of the notice line and of OK.
inline constexpr int kSquadLoginTooManyMessage = 112;
inline constexpr int kSquadLoginShortCreditMessage = 113;
inline constexpr int kSquadLoginBadHandicapMessage = 120;
// Root message: the eyes would be within 15 cm of the ceiling.
inline constexpr int kSquadLoginEyeHeightMessage = 544;

// What the login needs of the layout.
struct SquadLoginLayout {
  int standCount = 0;
  int squaddingMode = 2;          // the first value of "#SQUADDING"
  std::vector<int> targetStands;  // the stand number (from 1) of targets 1, 2, ...
  int disciplineFlags = 0;
  int chargePerTarget = 0;  // the length of squad order 0
  int chargePerShot = 0;    // the shots of squad order 0, doubles counting 2

  // The handicap option words ("atasingle" .. "continental").
  bool IsHandicap() const { return (disciplineFlags & 0x1F0) != 0; }
  // The Olympic and trench option words: a stand without targets starts at -1.
  bool IsTrench() const { return (disciplineFlags & 0x206) != 0; }
  // The stands with at least one target, in stand order, as values from 0.
  std::vector<int> Stands() const;
  // The 1-based position of the first target on stand value + 1; when there is none, -1 on
  // trench layouts, else 1.
  int StartTarget(int standValue) const;
};
SquadLoginLayout SquadLoginLayoutOf(const CWorldDefinition& layout);

// The path of a squad record's layout name: the first existing of the data folder's
// "CDLayouts\", "Imported\" and "Layouts4\"; else the install folder's "Layouts4\" (not
// checked). The folders end in '\'.
CString SquadLayoutPath(FileSystem& files, const CString& dataFolder, const CString& installFolder,
                        const CString& name);

class SquadLoginRows {
 public:
  struct Row {
    int member = 0;  // the squad member the row shows
    bool present = false;
    bool ready = false;  // signed in
    int stand = -1;      // the selected stand value; -1: none
    int handicap = 0;    // the selected handicap
    CString password;    // typed, not yet checked
  };

  // min(memberCount, 6) rows in member order, all absent and in login mode.
  explicit SquadLoginRows(int memberCount);

  int Count() const { return static_cast<int>(m_rows.size()); }
  Row& At(int r) { return m_rows[static_cast<std::size_t>(r)]; }
  const Row& At(int r) const { return m_rows[static_cast<std::size_t>(r)]; }

  // Ready mode for row r with its stand: on squadding mode 1 the first entry n of the stand
  // list (below both its length and the number of rows) whose stand no other row holds, else
  // entry 0; then nextStand (the member's next target - 1) when it is in the list.
  void Activate(int r, const SquadLoginLayout& layout, int nextStand);
  // A password check of row r gave level (-1 wrong, 0 or 1 the member, 2 the administrator):
  // the row's present box is checked whatever the level; the rows that went to ready mode (the
  // administrator signs in every present row still in login mode). nextStands: each row's
  // member's next target - 1.
  std::vector<int> Login(int r, int level, const SquadLoginLayout& layout, const std::vector<int>& nextStands);
  // Rows present and ready.
  int ReadyCount() const;
  // OK: no limit, at least one ready, and every row ready or absent.
  bool OkEnabled(int limit) const;
  // The picture of row r was clicked: down (the left half) or up. The members trade rows with
  // their password text, mode, present box and, on handicap layouts, their handicap; the stands
  // go with them when the present boxes differ or on handicap layouts. False when nothing moved.
  bool Move(int r, bool down, bool handicapLayout);
  // The member numbers in row order.
  std::vector<int> Order() const;

 private:
  std::vector<Row> m_rows;
};

// The notice line's state (CheckLimits).
struct SquadLoginLimit {
  int result = 0;   // 0 no problem; the stand count (too many); -1 short of credit
  int message = 0;  // 0 (line hidden), kSquadLoginTooManyMessage or kSquadLoginShortCreditMessage
  CString item;     // the stand count, or the short members' names joined by ", "
  bool creditsButton = false;
};
struct SquadLoginBilling {
  bool on = false;  // the access file's second flag and payment option bit 2
  bool perShot = false;
};
// credits: each row's member's credit counter (minus the credit left), names their names.
SquadLoginLimit CheckSquadLoginLimits(const SquadLoginRows& rows, const SquadLoginLayout& layout,
                                      const SquadLoginBilling& billing, const std::vector<int>& credits,
                                      const std::vector<CString>& names);

// What a row holds when OK is pressed.
struct SquadLoginChoice {
  CUserDetails* member = nullptr;
  const CGunDetails* gun = nullptr;  // null: none selected
};
struct SquadLoginVerdict {
  int message = 0;  // 0 accepted, kSquadLoginEyeHeightMessage (name) or kSquadLoginBadHandicapMessage
  CString name;
};
// Checks every row first (eye height + 0.15 against the ceiling, then the handicaps on a
// handicap layout); only when all pass writes each member's start target, gun, muzzle
// adjustment and handicap, puts the absent members in the squad's login list and makes the
// present members, in row order, the squad's members.
SquadLoginVerdict AcceptSquadLogin(const SquadLoginRows& rows, const std::vector<SquadLoginChoice>& choices,
                                   const SquadLoginLayout& layout, double ceilingHeight, CActiveSquad& squad);

// The login's result in the squad record: the members the rows showed (users at opening, in
// member order) take the rows' order and their users' id, next target, handicap and gun; the
// record's other members (beyond the rows, or without a user) keep their values and follow in
// their order. The layout becomes the path's file name (after the last '\'; unchanged without
// one).
void StoreSquadLogin(CSquad& record, const UserPointers& openingMembers, const std::vector<int>& order,
                     const CString& layoutPath);
