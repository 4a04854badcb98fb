// The frame's side of squad shooting: what the squad session asks of the frame (SquadSessionFrame,
// answered by FrameSquadSession), the squad's start after its login, and the windows a squad uses
// beside those of session control: the exercise form, which is the squad's side panel, and the
// squad shooters window (SquadWindowPort, which CMainFrame implements and native tests record).
// FrameSquadSession reaches the frame's selection and session control through
// FrameForSquadSession, which FrameCore hands it.
#pragma once
#include <vector>

#include "app/frame_session.h"
#include "app/target_cycle.h"
#include "platform/core/cstring.h"
#include "sessions/squad_session.h"

class CActiveSquad;
class CAppData;
class CShootingSession;
class CSquad;
struct LayoutShortcut;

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

// What the squad's side reads and changes of the rest of the frame.
class FrameForSquadSession : public TargetCycleFrame {
 public:
  // ---- the selection ----
  virtual CWorldDefinition& Layout() = 0;
  virtual CString& CurrentLayoutPath() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  // The current shooter or gun replaced as it is, nothing else done.
  virtual void SetCurrentUser(CUserDetails* user) = 0;
  virtual void SetCurrentGun(CGunDetails* gun) = 0;
  virtual CShootingSession* Session() = 0;
  virtual CActiveSquad* ActiveSquad() = 0;
  // The layout's squad order the squad shoots.
  virtual int& SquadOrderNumber() = 0;
  // ---- the frame window ----
  // The main form shows the shooter and gun.
  virtual void ShowShooter(CUserDetails* user, CGunDetails* gun) = 0;
  virtual void PostCommand(unsigned id) = 0;
  virtual bool IsCommandChecked(unsigned id) = 0;
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  // ---- the shooter, the layout and the target ----
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options) = 0;
  // The simulator view's environment for the gun and eye height.
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual bool GetViewShotInfo(int view, ShotInfo& info) = 0;
  virtual bool LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut) = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual void StopTarget() = 0;
  virtual void ClearViewMessages() = 0;
  // ---- session control ----
  // The squad's session (type 5) started; from then on the squad is in progress.
  virtual bool StartSquadSession() = 0;
  virtual void CloseSession() = 0;
  virtual void EndSquad(bool force) = 0;
  virtual void RestoreSidebarSections() = 0;
  // The demonstration's flag taken from the menu's check mark.
  virtual void TakeDemoCheck() = 0;
  // Both projector views (the pane's and the window's) take the display modes.
  virtual void SetProjectorDisplayModes(unsigned pane, unsigned window) = 0;
};

// SquadSessionFrame on the frame: the squad, the layout and the users are the frame's; the
// windows go through the frame's session and squad ports, given at construction.
class FrameSquadSession : public SquadSessionFrame {
 public:
  FrameSquadSession(FrameForSquadSession& frame, CAppData& app, SessionWindowPort& sessionWindow,
                    SquadWindowPort& window)
      : m_frame(frame), m_app(app), m_sessionWindow(sessionWindow), m_window(window) {}
  FrameSquadSession(const FrameSquadSession&) = delete;
  FrameSquadSession& operator=(const FrameSquadSession&) = delete;

  // The squad's windows.
  SquadWindowPort& Window() const { return m_window; }
  // This side handed to the squad session (the session's maker installed once for the whole
  // program): from then on type 5 makes a squad session.
  SquadSessionFrame& Hand();
  bool Handed() const { return m_handed; }
  // The squad's start after its login: false when the login's layout did not load or the session
  // refused to start (nothing stays started).
  bool StartLoggedInSquad(const ShootDialogs::SquadLogin& login, CSquad* chosen);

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
  FrameForSquadSession& m_frame;
  CAppData& m_app;
  SessionWindowPort& m_sessionWindow;
  SquadWindowPort& m_window;
  bool m_handed = false;
};
