// The frame's side of rifle shooting: the rifle target command, what the rifle session asks of the
// frame (RifleSessionFrame, answered by FrameRifleSession), the windows and the engine operations
// it reaches through them (RifleWindowPort, which CMainFrame implements and native tests record),
// the target history file and the rifle target dialog (RifleTargetDialogPort). FrameRifleSession
// reaches the frame's selection and session control through FrameForRifleSession, which FrameCore
// hands it; its windows are given at construction.
#pragma once
#include <memory>
#include <vector>

#include "app/frame_rifle_projector.h"
#include "app/target_cycle.h"
#include "modes/rifle_session.h"
#include "modes/rifle_target_choice.h"

class CAppData;
class CUserDetailsArray;
class SessionWindowPort;

// The engine and windows the rifle session reaches: the simulator view's target display, its
// engine binding's aim, loaded sound and the score card.
class RifleWindowPort {
 public:
  virtual ~RifleWindowPort() = default;
  // The window's rifle simulation: made and bound at the window's creation, gone at its
  // destruction (null before and after).
  virtual CRifleSimulation* Simulation() = 0;
  // The simulator view shows the target (CVKGraphView::SimTarget).
  virtual void ShowTargetDisplay(const RifleTargetDisplay& display) = 0;
  // VKAim through the simulator view's binding: 0, the aim offsets in the request.
  virtual int Aim(AimRequest& request) = 0;
  // The file loaded into the engine's sound slot; played from any thread.
  virtual void LoadRifleSound(const CString& file) = 0;
  virtual void PlayLoadedSound() = 0;
  // The score card's line of ring scores (a new line, or the last one's marks replaced).
  virtual void AddRingScores(const CString& marks, bool newLine, int style, void* group) = 0;
  // The target plate view (made on first use) in the view pane with the session, the rifle panel
  // in the form pane; and the main view and form given back when the session stops.
  virtual void ShowRifleWindows(CRifleShootingSession* session) = 0;
  virtual void HideRifleWindows() = 0;
  // The target plate view is shown (in the view pane).
  virtual bool PlateShown() = 0;
  // The rifle panel's items at the session's stages.
  virtual void RiflePanel(RiflePanelStage stage) = 0;
  virtual WindowHandle RiflePanelWindow() = 0;
  // The plate view's status time (red with the alert) and a repaint of the whole plate.
  virtual void PlateText(const CString& text, bool alert) = 0;
  virtual void RepaintPlate() = 0;
  virtual void PlateCountdown(int number) = 0;
  // ---- the projector views (the pane's and the projector window's) ----
  // The rifle panels drawn from the session on every view (none: the live scene again).
  virtual void ProjectorSession(ProjectorRifleSession* session) = 0;
  // The message shown for the seconds (style 512: over the rifle panels too); empty clears it.
  virtual void ProjectorMessage(const CString& text, int seconds, int style) = 0;
  // The shooter's aim point on the wall (x across, y up from the floor); none hides it.
  virtual void ProjectorAimPoint(const float* point) = 0;
  virtual void ProjectorUnblank() = 0;
  virtual void ProjectorRedraw() = 0;
  virtual bool HasProjector() = 0;
};

// The rifle target dialog, modal: true after OK with the choice filled in.
class RifleTargetDialogPort {
 public:
  virtual ~RifleTargetDialogPort() = default;
  virtual bool Run(RifleTargetChoice& choice) = 0;
};

// What the rifle side reads and changes of the rest of the frame.
class FrameForRifleSession : public TargetCycleFrame {
 public:
  virtual CUserDetails* CurrentUser() = 0;
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  // The window's rifle simulation (null: none was made or it is gone).
  virtual CRifleSimulation* RifleSimulation() = 0;
  // The main view's environment for the gun and eye height.
  virtual void SetMainViewEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual void SetStatusText(const CString& text) = 0;
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  virtual void OnAlignMuzzle() = 0;
  // ---- the session and the target cycle ----
  virtual CShootingSession* Session() = 0;
  // The frame as the sessions see it.
  virtual SessionFrame& Sessions() = 0;
  virtual int SetSession(CShootingSession* session, int option) = 0;
  virtual void EndRunningSession() = 0;
  virtual void UpdateScoreCard() = 0;
  virtual void StopTarget() = 0;
  virtual int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  // The rifle session's targets run from now on (the target cycle's running flag).
  virtual void BeginSessionTargets() = 0;
};

class FrameRifleSession : public RifleSessionFrame, public RifleHistoryFiles, public RifleClock {
 public:
  FrameRifleSession(FrameForRifleSession& frame, CAppData& app, SessionWindowPort& sessionWindow,
                    RifleWindowPort& window, RifleTargetDialogPort& dialog, RifleShotSource& shots);
  FrameRifleSession(const FrameRifleSession&) = delete;
  FrameRifleSession& operator=(const FrameRifleSession&) = delete;

  // Command 32999: the rifle target dialog, then a rifle session on its choice with the shooter's
  // rifle (the gun before is given back when the session stops).
  void OnRifleTarget();
  // The current rifle session's target as "score / most" (empty without a rifle target).
  CString TargetScoreText();
  RifleWindowPort& Window() const { return m_window; }
  // What a rifle shot reads of the frame (the main view's target and wind, shooter and gun).
  RifleShotSource& Shots() const { return m_shots; }
  // The gun before the rifle target command took the rifle; null while none is kept.
  CGunDetails* SavedGun() const { return savedGun; }
  // The kept gun is forgotten when no user of the list holds it any longer (its owner deleted it).
  void ForgetSavedGunUnlessHeld(const CUserDetailsArray* users);

  // ---- RifleSessionFrame ----
  void ShowTargetDisplay(const RifleTargetDisplay& display) override;
  uint32_t LastRawShotWord() override;
  uint16_t LastRawHead() override;
  int Aim(AimRequest& request) override;
  void LoadRifleSound(const CString& file) override;
  void PlayLoadedSound() override;
  void RandomizeWind() override;
  const LaunchRecord* TrapLaunch() override;
  int CurrentTrap() override;
  CUserDetails* CurrentShooter() override;
  const CGunDetails* CurrentGun() override;
  void CountShot() override;
  void RestoreAfterRifle() override;
  void SetStatusText(const CString& text) override;
  void AddRifleCardLine(const CString& marks, bool newLine, int style, RifleTargetScore* group) override;
  void PlateText(const CString& text, bool alert) override;
  void RepaintPlate() override;
  void PlateCountdown(int number) override;
  void RiflePanel(RiflePanelStage stage) override;
  WindowHandle RiflePanelWindow() override;
  void ProjectorMessage(const CString& text, int seconds, int style) override;
  void ProjectorAimPoint(const float* point) override;
  void ProjectorUnblank() override;
  void ProjectorRedraw() override;
  bool HasProjector() override;
  // The session as the projector views read it; attached while a rifle target runs.
  RifleProjectorSession& ProjectorView() { return m_projector; }  // what the projector views read of this session

  // ---- RifleHistoryFiles ----
  std::unique_ptr<RecordFile> OpenHistory() override;
  int64_t UtcSeconds() override;

  // ---- RifleClock: the frame's tick count ----
  uint32_t Now() override;

 private:
  FrameForRifleSession& m_frame;
  CAppData& m_app;
  SessionWindowPort& m_sessionWindow;
  RifleWindowPort& m_window;
  RifleTargetDialogPort& m_dialog;
  RifleShotSource& m_shots;
  RifleProjectorSession m_projector;
  CGunDetails* savedGun = nullptr;
};
