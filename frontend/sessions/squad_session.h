// CSquadShootingSession: the shooters of the active squad take turns on the layout. Before every
// target it makes the shooter whose turn it is current with his gun, handicap stands and next
// target; after every target it gives the result to the squad, whose rotation decides who is
// next; it announces changes of shooter and of squad position and keeps the squad shooters
// window up to date. The frame makes it for session type 5 through the session factory.
#pragma once
#include "sessions/active_squad.h"
#include "sessions/layout_sessions.h"

class CGunDetails;
struct ShotInfo;

// What the squad session asks of the main frame beyond SessionFrame: the squad, the users, the
// exercise form view that serves as the squad's side panel, and the squad shooters window.
class SquadSessionFrame {
 public:
  virtual ~SquadSessionFrame() = default;

  virtual CActiveSquad* GetActiveSquad() = 0;
  // The current layout, which the squad's trap assignments and handicap stands change.
  virtual CWorldDefinition* GetSquadLayout() = 0;
  virtual CUserDetailsArray& GetUsers() = 0;
  // The frame's current shooter and gun.
  virtual void SetCurrentShooter(CUserDetails* shooter) = 0;
  virtual void SetCurrentGun(CGunDetails* gun) = 0;
  // The gun's barrels to the engine, and the simulator view's room and shooter set-up.
  virtual void ApplyGunParameters(CUserDetails* shooter, CGunDetails* gun) = 0;
  virtual void SetEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  // The shot of 3D view 0 (main) or 1 (second) that the frame last evaluated; false for none.
  virtual bool GetViewShotInfo(int view, ShotInfo& info) = 0;

  // ---- the exercise form view ------------------------------------------------------------
  virtual WindowHandle ExerciseFormWindow() = 0;
  virtual void ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) = 0;
  virtual void ExerciseSetShotNumber(int number) = 0;
  virtual void ExerciseSetItemText(int item, const CString& text) = 0;
  // second below 0: one distance.
  virtual void ExerciseShowDistances(double first, double second) = 0;
  virtual void ExerciseSelectTargetItem(int index) = 0;

  // ---- squad shooters window, commands, side panel ---------------------------------------
  virtual void ShowSquad(CActiveSquad* squad) = 0;
  virtual void EnableCommand(int command, bool enable) = 0;
  // Ends squad shooting (charging the credits once); unless forced only while a squad shoots.
  virtual void EndSquad(bool force) = 0;
  // The squad's results, modal over the frame: dialog template 346 (per-target squad results)
  // or 258 (the squad results dialog with the active squad).
  virtual void ShowSquadResults(int dialogTemplate) = 0;
  // The accordion shows section n, the sections of the side panel come back, and one expands.
  virtual void ShowSidebarSection(int section) = 0;
  virtual void RestoreSidebarSections() = 0;
  virtual void ExpandSidebarSection(int section) = 0;
  virtual void PostCommand(int command) = 0;
  // Both projector views.
  virtual void SetProjectorDisplayMode(int mode) = 0;
};

// Squad session numbers the frame and the tests share.
enum SquadSessionValues : int {
  kSquadResultsPerTarget = 346,
  kSquadResultsDialog = 258,
  kSquadStatusItem = 1001,
  kCommandStandView = 32787,
  kGroupedShotOption = 0x4,  // second option word: shot-group layouts
};

class CSquadShootingSession : public CSingleTargetShootingSession {
 public:
  explicit CSquadShootingSession(SquadSessionFrame& squadFrame) : m_squadFrame(squadFrame) {}

  WindowHandle GetPanelWindow() override;
  // Refuses (-1) when the single-target start does, and when a member has no usable gun (root
  // message 550 names them): he would shoot with another's gun.
  int Start(SessionFrame* frame) override;
  int BeginTarget(CString* status) override;
  void ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB) override;
  int ScoreTarget(int shotsFired, int kills, int* counted) override;
  bool AdvanceTarget() override;
  void OnTargetAbort() override;
  void OnFinished(int score, int standScore, int flags) override;
  int OnFrameEvent(int code, void* data) override;

  // The member's gun: his own with his gun number, else a shared gun with that number.
  static CGunDetails* FindMemberGun(const CUserDetails* member, const CUserDetailsArray& users);

 private:
  int ShotNumberOf(CUserDetails* shooter);

  SquadSessionFrame& m_squadFrame;
};

// Installs the squad session's maker in the frame's session factory (session type 5).
void RegisterSquadSession();
