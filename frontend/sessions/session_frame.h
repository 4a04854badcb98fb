// SessionFrame: what the shooting sessions, their timers and the score card ask of the main
// frame. The frame implements it; tests give a recording fake. Everything here is called on
// the window thread, except where an operation says otherwise.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/app_platform.h"
#include "platform/core/cstring.h"

class CAppData;
class GameRule;
class CJsonRoot;
class CShootingSession;
class CShotLog;
class CSoundCueList;
class CTargetRound;
class CUserDetails;
class CWorldDefinition;
class RandomSource;
struct LayoutTarget;
struct ScoreCardEntry;

// A window as the portable code carries it (the HWND on Windows); null for none.
using WindowHandle = void*;

// Flags of the sound calls: every session announcement plays with kSoundSequence, single
// warnings with kSoundFile.
enum SessionSoundFlags : unsigned {
  kSoundSequence = 0x20002,
  kSoundFile = 0x20003,
};

// The root message every box of a session takes as its caption.
constexpr int kBoxCaptionMessage = 1;

// Straight-line distance between two points of the room.
inline double RoomDistance(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace rifle {
// The target kind of a rifle target (TargetCycleState::targetKind).
inline constexpr int kRifleTargetKind = 1000;
}  // namespace rifle

// The frame's target-cycle members that sessions read and write.
struct TargetCycleState {
  int currentTarget = 0;  // from 1; 0 = none
  int currentStation = 0;
  int trapA = 0;  // 0 = none
  int trapB = 0;
  int targetKind = 0;  // 0 single, 1 simultaneous pair, 2 report pair, 3 following pair, 1000 rifle
  int sessionMode = 1;
  int shotsAllowed = 2;
  int shotsFired = 0;       // of the target just ended
  int flightsLaunched = 0;  // 2 for a simultaneous pair
  int currentRound = 0;
  CTargetRound* roundOrder = nullptr;  // the layout's order of the current round
  int roundPosition = -1;              // in roundOrder, from 0
  GameRule* gameTargetA = nullptr;     // null for clays
  GameRule* gameTargetB = nullptr;
  int score = 0;
  int roundScore = 0;  // points since the last stand announcement
  int targetsScored = 0;
};

// The fields of a layout target record that the sessions read.
struct TargetRecordValues {
  CString name;
  int station = 0;
  int trapA = 0;
  int trapB = 0;
  int firstTrap = -1;  // -1: report pair order, else the trap that flies first
};

// The current shooter as the sessions read him.
struct ShooterValues {
  CUserDetails* user = nullptr;
  int id = 0;
  CString name;
  double eyeHeight = 0;  // metres
  int onlineScores = 1;  // the online-scores setting; above 0 when in use
  CString email;
};

// A shooter's values as the sessions read them; false, values untouched, without one.
bool ShooterValuesOf(CUserDetails* user, ShooterValues& values);

// The current gun as the score upload reads it.
struct GunValues {
  int id = 0;
  CString name;
  double muzzleVelocity[2] = {};  // barrel 1, barrel 2
};

// The online score card of a shooter.
class OnlineScorecard {
 public:
  virtual ~OnlineScorecard() = default;
  // The shooter whose round the card holds and under whose login it goes out (null: none, as
  // after that shooter was deleted).
  virtual void SetShooter(CUserDetails* shooter) = 0;
  virtual CUserDetails* Shooter() const = 0;
  // Starts a new round.
  virtual void Reset() = 0;
  // Set by the complete-layout session when its round ends: whether the whole round was shot.
  virtual void SetComplete(bool complete) = 0;
  virtual bool IsComplete() const = 0;
  // Builds the card of the round from the log and runs the upload dialog, which reports itself.
  virtual void Upload(const CShotLog& log) = 0;
};

// The arcade game's result display.
class ArcadeGame {
 public:
  virtual ~ArcadeGame() = default;
  virtual void ShowResult(int message, const CShotLog* log, int displayMode) = 0;
};

// What the statistics dialog is opened with.
struct StatisticsRequest {
  CString title;
  CUserDetails* shooter = nullptr;
  const CShotLog* log = nullptr;
  std::vector<CString> layouts;  // the station list: names of the layouts the log covers
};

class SessionFrame {
 public:
  virtual ~SessionFrame() = default;

  // ---- target cycle --------------------------------------------------------------------
  virtual TargetCycleState& Cycle() = 0;
  // Makes target current (refresh as the frame defines it); false, changing nothing, for a
  // target beyond the layout.
  virtual bool SelectTarget(int target, int refresh) = 0;
  // The user's choice of entry itemIndex in the main form's target list.
  virtual void OnTargetSelected(int itemIndex) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual void ReleaseTarget(bool newTarget) = 0;
  virtual void EndTarget(int mode) = 0;
  virtual void ContinueSession() = 0;
  virtual void FinishSession(bool stoppedByUser) = 0;
  // Bit 0 of options clear: target 1 becomes current and roundPosition 0.
  virtual void PrepareLayoutSession(int options) = 0;
  // Trap A and B of the current target become the traps of its record; their flights loaded.
  virtual void SelectTargetTraps() = 0;
  virtual void ShowScoreText() = 0;
  virtual void UpdateScoreCard() = 0;
  // Shows the flight-data warning when the last preparation set it; returns the warning bits
  // (bit 0: the current target's flight data could not be loaded).
  virtual int CheckFlightData() = 0;
  virtual void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) = 0;
  // The frame's arcade game when the arcade option is on or force is set; else null.
  virtual ArcadeGame* GetArcadeGame(bool force) = 0;
  // The current session, or null.
  virtual CShootingSession* GetSession() = 0;
  // The layout target record that stands for the current target; null when there is none.
  virtual const LayoutTarget* GetStationName() = 0;
  // The fields of a layout target record; false for null.
  virtual bool ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) = 0;
  // Defines, calibrates and launches a trap in the engine through the simulator view, with the
  // session as launch adjuster (may be null).
  virtual void PrepareTrapInEngine(int trap, const LayoutTarget* target, int flags, CShootingSession* adjuster) = 0;

  // ---- layout, shooter, gun, settings --------------------------------------------------
  virtual const CWorldDefinition* Layout() = 0;
  // Option word 0 (the first: disciplines and play options) or 1 (the second).
  virtual int LayoutOptions(int word) = 0;
  virtual CString LayoutDisplayName() = 0;
  // The layout's name ("#NAME", else its file name).
  virtual CString LayoutName() = 0;
  virtual int LayoutTargetCount() = 0;
  // The record of target n (from 1); null outside the layout.
  virtual const LayoutTarget* LayoutTargetRecord(int n) = 0;
  // "dtl", "d/r", "abt", ...; empty when the layout has none.
  virtual CString LayoutDisciplineCode() = 0;
  // Entries of the main form's target list ahead of target 1.
  virtual int TargetListOffset() = 0;
  // Positions in metres; false when the layout has no such station or trap.
  virtual bool GetStationPosition(const CWorldDefinition* layout, int station, double position[3]) = 0;
  virtual bool GetTrapPosition(const CWorldDefinition* layout, int trap, double position[3]) = 0;
  // Rebuild the current layout's targets for the Olympic-trap (option 0x2) and random-trap
  // (0x200) disciplines.
  virtual void BuildOlympicTrapTargets() = 0;
  virtual void BuildRandomTrapTargets() = 0;
  // False when no shooter (gun) is current.
  virtual bool GetCurrentShooter(ShooterValues& shooter) = 0;
  virtual bool GetCurrentGun(GunValues& gun) = 0;
  // Stores a shooter's e-mail address and online-scores setting.
  virtual void SetShooterOnlineScores(CUserDetails* user, const CString& email, int onlineScores) = 0;
  virtual CAppData& Settings() = 0;

  // ---- main form and side panel --------------------------------------------------------
  virtual WindowHandle MainFormWindow() = 0;
  // The distance or distances (second below 0: one) to the current target's traps.
  virtual void ShowTargetDistances(double first, double second) = 0;
  // The target list (item 1362): selected entry (-1 none), an entry's value, selecting one.
  virtual int GetTargetListSelection() = 0;
  virtual std::intptr_t GetTargetListItemData(int index) = 0;
  virtual void SelectTargetListItem(int index) = 0;
  // Refills the target list from the layout.
  virtual void FillStandCombo() = 0;
  // What the score card lists: 1 one target, 2 a round's ordered targets, 3 a training plan,
  // anything else the layout's targets.
  virtual int ScoreCardMode() = 0;
  // The score card's marks of the layout's targets (CScoreCard::BuildScoreString); false when
  // the frame has no card.
  virtual bool GetScoreString(int groupSize, CString& marks) = 0;
  // A ring-score entry was chosen in the card (the rifle session's frame event 6).
  virtual void OnScoreCardEntryChosen(int index, ScoreCardEntry* entry) = 0;
  // The rifle session's target score ("%d / %d") while a rifle target is current; else empty.
  virtual CString RifleTargetScoreText() = 0;
  // The anchor points command (32901); nonzero when the points were changed.
  virtual int OnAnchorPoints() = 0;
  // Sends WM_USER+112 (code, value) to a panel window, synchronously.
  virtual void SendPanelNotification(WindowHandle panel, int code, int value) = 0;

  // ---- views and engine ----------------------------------------------------------------
  // Adds the last shot of 3D view 0 (main) or 1 (second) to the log; value, when 0 or more, is
  // stored as the entry's list index. Without force nothing happens while the view's shot is
  // marked as handled.
  virtual void AddShotToLog(int view, CShotLog& log, int value, bool force) = 0;
  virtual void PlaySoundSequence(const CSoundCueList& sounds, unsigned flags) = 0;
  // Plays one wave file. Safe on any thread (the too-far timer's worker calls it).
  virtual void PlaySoundFile(const wchar_t* name, unsigned flags) = 0;
  // The clay of the trap seconds after its launch (metres); the engine's error number.
  virtual int GetClayPosition(int trap, double seconds, double position[3]) = 0;
  // The unit's serial number; 0 when it cannot be read.
  virtual std::uint32_t GetUnitSerialNumber() = 0;
  // Posts a score upload (ScoreUpload fields) to the score service; the outcome is not reported.
  virtual void PostScoreUpload(const CJsonRoot& data) = 0;

  // ---- texts, boxes, chance, cards and dialogs -----------------------------------------
  // Root message n with its items "!1", "!2", ... replaced by items.
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  // A box over the frame window (through the modal seam; style: msgbox::Style bits); the button
  // pressed (msgbox::Answer).
  virtual int ShowMessageBox(const CString& text, const CString& caption, unsigned style) = 0;
  virtual RandomSource& Random() = 0;
  // The frame's online score card, null when it has none; Create makes one for the shooter.
  virtual OnlineScorecard* GetOnlineScorecard() = 0;
  virtual OnlineScorecard* CreateOnlineScorecard(CUserDetails* shooter) = 0;
  // The statistics dialog, modal, owned by the frame window.
  virtual void ShowStatistics(const StatisticsRequest& request) = 0;
  // Message n of a section below the root section ("Competitions", ...), items replaced.
  virtual CString SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items) = 0;

  // ---- borrowed layouts (competitions) -------------------------------------------------
  // The first 3D view loads the layout file's world; both views clear their message texts.
  virtual void LoadWorldInViews(const CString& path) = 0;
  // Opens a layout file; flag 4 remembers the layout and target current before it, for
  // RestorePreviousLayout. False when it could not be loaded.
  virtual bool OpenLayoutFile(const CString& path, int flags) = 0;
  // The name the frame shows for the current layout.
  virtual void SetLayoutName(const CString& name) = 0;
  virtual void RestorePreviousLayout() = 0;
  virtual void SetTitle(const CString& title) = 0;
  // The window that holds the main form (its pane), parent of a session's panel, which takes the
  // main form's place.
  virtual WindowHandle SidePanelContainer() = 0;
  // Makes a shooter and gun current (flags as the frame's shooter change).
  virtual void SetShooter(int shooterId, int gunId, int flags) = 0;
  // Walks the view to the stand; the session's step timer fires when it arrives.
  virtual void StartWalkCourse(int flags) = 0;
  // Adds an empty entry (a clay not shot at) of 3D view 0 or 1 to the log.
  virtual void AddEmptyShotToLog(int view, CShotLog& log) = 0;
};
