// What the competition dialogs and the competition panel decide, without windows: the finished
// competitions' layouts given back, the rows of the open list, the intro's items and combos, the
// end-of-round texts, the panel's round control over the frame and its layout. The windows are
// sessions/win/competition_dialogs.h and competition_panel_view.h.
#pragma once
#include <cstdint>
#include <vector>

#include "data/user_details.h"
#include "platform/core/cstring.h"
#include "sessions/competition.h"

class CGunDetails;
class CUserDetails;
class CUserDetailsArray;
class FileSystem;

// Messages of section "Competitions".
enum CompetitionMessage : int {
  kCompetitionCaption = 1,
  kCompetitionNameColumn = 110,
  kCompetitionDateColumn = 111,
  kCompetitionRoundsColumn = 113,
  kCompetitionIntroTitle = 151,
  kCompetitionIntroRounds = 154,
  kCompetitionIntroDate = 157,
  kCompetitionBestWaiting = 164,
  kCompetitionNothingPending = 167,
  kCompetitionResult = 171,
  kCompetitionAbandoned = 173,
  kCompetitionAbandonCaption = 210,
  kCompetitionAbandonQuestion = 211,
  kCompetitionStartCaption = 215,
  kCompetitionStartQuestion = 216,
  kCompetitionRetired = 230,
  kCompetitionRetiredCaption = 231,
  kCompetitionUploadFailed = 235,
  kCompetitionExportTitle = 236,
  kCompetitionExportFilter = 237,
  kCompetitionUploaded = 238,
  kCompetitionExportFailed = 239,
  kCompetitionNothingToExport = 240,
  kCompetitionNoRandomBytes = 241,
};

// ---- finished competitions ------------------------------------------------------------------

// The layout path without the final ".comp" of its file name; empty when the name has none.
CString RetiredLayoutPath(const CString& path);

struct RetiredCompetitions {
  int count = 0;
  CString names;  // joined by "\r\n"
};
// Lists the store with its finished competitions and gives each one's layout back as an ordinary
// layout; a layout whose plain name is taken, or that cannot be renamed, stays as it is.
RetiredCompetitions RetireFinishedCompetitions(CCompetitionStore& store, FileSystem& files);

// ---- the open dialog ------------------------------------------------------------------------

struct OpenCompetitionRow {
  CString name;
  std::int64_t lastValidSecond = 0;
  CString rounds;  // "shot / allowed"
  int index = 0;   // in the list
};
std::vector<OpenCompetitionRow> OpenCompetitionRows(const CCompetitionList& list);
// The upload and export group is shown only while a best score waits.
inline bool ShowsUploadGroup(int pendingUploads) { return pendingUploads > 0; }
inline bool OpenCompetitionOkEnabled(int selectedRows) { return selectedRows == 1; }

// ---- the intro ------------------------------------------------------------------------------

// Items 3 and 4 of the intro's texts: the round and the rounds allowed, 1 and 1 once expired.
struct CompetitionIntroItems {
  int round = 1;
  int of = 1;
};
CompetitionIntroItems CompetitionIntroRound(const CCompetition& competition);

// The users that own a gun, the preset one selected, else the first listed (-1: none listed).
struct CompetitionShooterChoice {
  std::vector<CUserDetails*> users;
  int selected = -1;
};
CompetitionShooterChoice ChooseCompetitionShooters(const CUserDetailsArray& users, const CUserDetails* preset);
// The shooter's own guns, the preset one selected, else the first (-1: none).
struct CompetitionGunChoice {
  std::vector<CGunDetails*> guns;
  int selected = -1;
};
CompetitionGunChoice ChooseShooterGuns(const CUserDetails* shooter, const CGunDetails* preset);

struct CompetitionIntroState {
  bool startShown = false, startEnabled = false;
  bool okShown = false, okEnabled = false;
  bool startGroupShown = true;  // 1528
};
// Start for a competition never started, OK after; neither passes without a shooter and a gun.
CompetitionIntroState CompetitionIntroButtons(bool started, bool shooterChosen, bool gunChosen);
// Start (1001) with Shift held starts at once (1); else the view walks to the stand first.
inline int CompetitionIntroStartResult(bool shiftHeld) { return shiftHeld ? 1 : 1001; }

// ---- the end of a round ---------------------------------------------------------------------

struct CompetitionEndState {
  int uploadText = kCompetitionNothingPending;  // 164 or 167
  bool uploadEnabled = false;                   // 1003 and 1004
  bool noRoundLeft = false;                     // 1794
};
CompetitionEndState CompetitionEndRoundState(int pendingUploads, int canShoot);

// The message an export's outcome shows; 0 when it was written.
int CompetitionExportMessage(const CompetitionExportResult& result);

// ---- the panel ------------------------------------------------------------------------------

// What the competition panel asks of the main frame.
class CompetitionPanelFrame {
 public:
  virtual ~CompetitionPanelFrame() = default;
  // The current session started again (session type 4); false when the frame refused.
  virtual bool StartSession() = 0;
  virtual void FinishSession() = 0;  // not stopped by the user
  virtual void EndSessionMode() = 0;
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  virtual void OnAlignMuzzle() = 0;
  virtual void OnAutoReleaseSettings() = 0;
  virtual const CUserDetailsArray* Users() = 0;
  virtual CUserDetails* CurrentShooter() = 0;
  virtual CGunDetails* CurrentGun() = 0;
  // Targets counted in the round (the session total).
  virtual int TargetsScored() = 0;
};

// The panel's window as its core drives it.
class CompetitionPanelWindow {
 public:
  virtual ~CompetitionPanelWindow() = default;
  // A Yes/No question of the section (No default when noDefault); true for Yes.
  virtual bool Ask(int message, int caption, bool noDefault) = 0;
  virtual void EnableItem(int id, bool enabled) = 0;
  virtual void HideAndDisable() = 0;
  // The shooters and guns, alive while ShowCombos runs: the window reads their names then, and
  // keeps each entry's index as its item data (ShooterChosen takes them back).
  struct Combos {
    std::vector<CUserDetails*> shooters;
    int shooter = -1;
    std::vector<CGunDetails*> guns;  // running: the one gun; else the frame's gun list is shown
    int gun = -1;
    bool running = false;  // one entry each, both disabled
    bool alignEnabled = false;
  };
  virtual void ShowCombos(const Combos& combos) = 0;
};

enum CompetitionPanelIds : int {
  kPanelStartRound = 1003,
  kPanelAbandon = 1009,
  kPanelCountdown = 1223,
  kPanelAlign = 1225,
};

// The panel's round and its shooter and gun lists. The lists hold shooters and guns of the frame's
// users list, which the core watches from its first filling: a shooter or gun removed there fills
// them again at once, so an entry never stands for a freed one.
class CompetitionPanelCore : private UserListWatcher {
 public:
  CompetitionPanelCore(CompetitionPanelFrame& frame, CompetitionPanelWindow& window)
      : m_frame(frame), m_window(window) {}
  ~CompetitionPanelCore() override { StopWatching(); }
  CompetitionPanelCore(const CompetitionPanelCore&) = delete;
  CompetitionPanelCore& operator=(const CompetitionPanelCore&) = delete;

  // Offers the round when ask is set; false when declined or the frame refused the start, and
  // then nothing changes.
  bool StartRound(bool ask);
  // The abandon button: asks when a target was counted; true when the round was abandoned.
  bool Abandon();
  void Cancel();
  void Close(bool abandoned);
  void RefreshShooter(CUserDetails* shooter, CGunDetails* gun);
  // The combos' choice, by the entries' indexes (-1: none): the shooter made current with the gun
  // (his first when he does not own it nor may share it), then the combos shown again. An
  // index the lists no longer hold changes nothing but the combos, shown again.
  void ShooterChosen(int shooterEntry, int gunEntry);
  // WM_USER+112: what a session notification does to the panel.
  enum class Notice { kNone, kRefreshShooter, kCountdown };
  static Notice Notification(std::uintptr_t code);

  bool IsRunning() const { return m_running; }
  bool IsAbandoned() const { return m_abandoned; }

 private:
  void EndRound(bool abandoned, bool finish);
  // The users list hears of a removal: the lists filled again without the one leaving (the frame,
  // which watched the list first, has let go of him already).
  void OnUserLeaving(CUserDetails& user) override;
  void OnGunLeaving(CUserDetails& owner, CGunDetails& gun) override;
  void RefreshWithout(const CUserDetails* user, const CGunDetails* gun);

  CompetitionPanelFrame& m_frame;
  CompetitionPanelWindow& m_window;
  bool m_running = false;
  bool m_abandoned = false;
  CompetitionPanelWindow::Combos m_shown;  // what the combos list
};

// The panel's groups and controls placed for a client width (WM_SIZE).
struct CompetitionBox {
  int x = 0, y = 0, width = 0, height = 0;
};
struct CompetitionPanelPlaces {
  CompetitionBox roundGroup, shooterGroup, gunGroup, shooterCombo, gunCombo, align;
  CompetitionBox pictures[4];  // 1356, 1357 in the shooter group; 1358, 1359 in the gun group
};
// The boxes keep their y and height, except that the three groups end at the client's bottom
// when they would reach beyond it (the form pane may be a little lower than the template).
CompetitionPanelPlaces CompetitionPanelLayout(int clientWidth, int clientHeight, const CompetitionPanelPlaces& now);
