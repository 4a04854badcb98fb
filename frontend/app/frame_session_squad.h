// The frame's side of squad shooting: what the squad session asks of the frame (SquadSessionFrame,
// answered by FrameSquadSession on FrameCore's state), and the windows a squad uses beside those
// of session control: the exercise form, which is the squad's side panel, and the squad shooters
// window (SquadWindowPort, which CMainFrame implements and native tests record).
#pragma once
#include "platform/core/cstring.h"
#include "sessions/squad_session.h"

class CActiveSquad;
class FrameCore;

class SquadWindowPort {
 public:
  virtual ~SquadWindowPort() = default;
  // The squad shooters window: one row per member of the squad, with the names (after the
  // login); the members' scores (after the start and every scored target); the current
  // shooter's row marked (before each target); no row marked (before the login).
  virtual void SetSquadInWindow(CActiveSquad* squad) = 0;
  virtual void ShowSquadScores(CActiveSquad* squad) = 0;
  virtual void SelectSquadShooter(CUserDetails* shooter, int target) = 0;
  virtual void ClearSquadSelection() = 0;
  // The exercise form: its window, plan mode, the shooter, shot number, an item's text, the
  // target distances (second below 0: one), the target list's entry, the stand combo and its
  // station.
  virtual WindowHandle ExerciseFormWindow() = 0;
  virtual void ExerciseSetPlanMode(bool plan) = 0;
  virtual void ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) = 0;
  virtual void ExerciseSetShotNumber(int number) = 0;
  virtual void ExerciseSetItemText(int item, const CString& text) = 0;
  virtual void ExerciseShowDistances(double first, double second) = 0;
  virtual void ExerciseSelectTargetItem(int index) = 0;
  virtual void ExerciseFillStandCombo() = 0;
  virtual void ExerciseSelectStation(int station) = 0;
  // The squad's results over the frame (a dialog template of SquadSessionValues).
  virtual void ShowSquadResults(int dialogTemplate) = 0;
  // The view pane's first window shown.
  virtual void ShowFirstViewPane() = 0;
};

// SquadSessionFrame on the frame: the squad, the layout and the users are the frame's; the
// windows go through the frame's session and squad ports.
class FrameSquadSession : public SquadSessionFrame {
 public:
  explicit FrameSquadSession(FrameCore& frame) : m_frame(frame) {}

  CActiveSquad* GetActiveSquad() override;
  CWorldDefinition* GetSquadLayout() override;
  CUserDetailsArray& GetUsers() override;
  void SetCurrentShooter(CUserDetails* shooter) override;
  void SetCurrentGun(CGunDetails* gun) override;
  void ApplyGunParameters(CUserDetails* shooter, CGunDetails* gun) override;
  void SetEnvironment(CGunDetails* gun, double eyeHeight) override;
  bool GetViewShotInfo(int view, ShotInfo& info) override;

  WindowHandle ExerciseFormWindow() override;
  void ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) override;
  void ExerciseSetShotNumber(int number) override;
  void ExerciseSetItemText(int item, const CString& text) override;
  void ExerciseShowDistances(double first, double second) override;
  void ExerciseSelectTargetItem(int index) override;

  void ShowSquad(CActiveSquad* squad) override;
  void EnableCommand(int command, bool enable) override;
  void EndSquad(bool force) override;
  void ShowSquadResults(int dialogTemplate) override;
  void ShowSidebarSection(int section) override;
  void RestoreSidebarSections() override;
  void ExpandSidebarSection(int section) override;
  void PostCommand(int command) override;
  // Both projector views (the pane's and the window's) take the display mode.
  void SetProjectorDisplayMode(int mode) override;

 private:
  FrameCore& m_frame;
};
