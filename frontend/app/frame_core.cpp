/*
 * Ties the main frame's parts together around the state they share: the layout, the current
 * shooter and gun, the target cycle, the session and the squad. The parts reach that state through
 * a single links object, and most calls pass straight on to the part that does the work. What
 * stays here are the steps that cross several parts: opening the unit and choosing the first
 * layout, replacing the layout, borrowing the test plate's layout, changing the shooter, and
 * letting go of a deleted user or gun. Layout changes run through LoadLayoutFile and
 * ReloadCurrentLayout, which keep the frame and the views on the same layout.
 */
#include "app/frame_core.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include "app/frame_training.h"

#include "app/command_line.h"

#include "data/gun_details.h"
#include "data/multi_shooter_training.h"
#include "modes/rifle_simulation.h"
#include "data/user_details.h"
#include "app/frame_plinking.h"
#include "app/frame_routing.h"
#include "app/layout_loading.h"
#include "app/main_form_core.h"
#include "app/shortcut_commands.h"
#include "foundation/app_data.h"
#include "modes/game_target.h"
#include "sessions/active_squad.h"
#include "sessions/competition_dialogs_core.h"
#include "sessions/shooting_session.h"
#include "sessions/too_far_timer.h"

// Places a box of 360 by 240. Without a front view it hangs from the frame's right edge, 156 below
// its top: a frame with top 0 and right 1000 gives left 640, top 156, right 1000, bottom 396. With
// a front view at left 500, top 100 it starts exactly at that corner: left 500, right 860, top
// 100, bottom 340.
WindowBox StandWindowRect(const WindowBox& frame, int frontViewLeft, int frontViewTop) {
  constexpr int kWidth = 360, kHeight = 240, kBelowTop = 156;
  WindowBox r = frame;
  r.top += kBelowTop;
  // A left edge of 0 or less counts as no front view, and the top passed with it is then ignored.
  if (frontViewLeft > 0) {
    r.right = frontViewLeft + kWidth;
    r.top = frontViewTop;
  }
  // Left and bottom are derived last, from whichever right and top were chosen above, so the size
  // is the same in both cases.
  r.left = r.right - kWidth;
  r.bottom = r.top + kHeight;
  return r;
}

// An interval out of range is replaced by 120 and not clamped to the nearer limit: 60 and 600 are
// kept, while 59 and 601 both become 120.
int CheckedProjectionRestartInterval(int interval) { return interval < 60 || interval > 600 ? 120 : interval; }

// Compares names without regard to case and returns the first match, so of two users whose names
// differ only in case the earlier one is found. Empty places in the list are skipped. The list
// keeps ownership of the user, and null means no match.
CUserDetails* FindUserByNameNoCase(const CUserDetailsArray& users, const CString& name) {
  for (int i = 0; i < users.GetCount(); ++i) {
    CUserDetails* u = users.Get(i);
    if (u && u->name.CompareNoCase(name) == 0) return u;
  }
  return nullptr;
}

// Looks for the named gun in a fixed order: the user's own guns, ignoring case, then the shared
// guns, then the user's first gun. An own gun therefore wins over a shared one of the same name.
// Without a user there is no gun at all, not even a shared one.
CGunDetails* InitialGun(const CUserDetailsArray& users, const CUserDetails* user, const CString& name) {
  if (!user) return nullptr;
  CGunDetails* gun = user->guns.Get(0);
  for (const auto& g : user->guns) {
    if (g->name.CompareNoCase(name) == 0) return g.get();
  }
  // Shared guns are found by their exact name, as the users list keeps them.
  if (CGunDetails* shared = users.FindSharedGun(name)) return shared;
  // The name matched nothing, for example because the gun was renamed or deleted since the name
  // was stored: the first own gun, taken before the search, is used.
  return gun;
}

// ---- the parts' links ----
// What the frame's parts reach of FrameCore: one object that implements each part's interface
// over the frame, so that no part includes frame_core.h.
class FrameCore::PartLinks final : public FrameForReplay,
                                   public FrameForCourseWalk,
                                   public FrameForArcade,
                                   public FrameForCoaching,
                                   public FrameForSettings,
                                   public FrameForRoomCommands,
                                   public FrameForProjector,
                                   public FrameForWindowOps,
                                   public FrameForTraining,
                                   public ShortcutFrame,
                                   public CompetitionPanelFrame,
                                   public FrameForPlinking,
                                   public FrameForShotGroup,
                                   public FrameForSquadSession,
                                   public FrameForCommandLine,
                                   public FrameForShooterCommands,
                                   public FrameForLayoutTables,
                                   public FrameForTargetPanes,
                                   public FrameForTargetShots,
                                   public FrameForTargetEnd,
                                   public FrameForRifleSession,
                                   public FrameForSessionAnswers,
                                   public FrameForTargetCycle,
                                   public FrameForSessionControl {
 public:
  // Keeps only a reference to the frame, so the links see each change of its state at once and
  // must not outlive it.
  explicit PartLinks(FrameCore& frame) : m_frame(frame) {}

  // ---- TargetCycleFrame, which every part's interface extends ----
  TargetCycleState& Cycle() override { return m_frame.cycle; }
  const TargetRunState& RunState() override { return m_frame.RunState(); }
  FrameTargetCycle& TargetCyclePart() override { return m_frame.m_targetCycle; }
  CycleEnginePort& CycleEngine() override { return m_frame.m_engine; }
  CyclePanelsPort& CyclePanels() override { return m_frame.m_panels; }
  CycleSystemPort& CycleSystem() override { return m_frame.m_system; }
  const CWorldDefinition& CurrentLayout() override { return m_frame.m_layout; }
  CGunDetails* CurrentGun() override { return m_frame.m_currentGun; }
  void SyncShotGate() override { m_frame.SyncShotGate(); }

  // ---- FrameForReplay ----
  TargetPanesPort& Panes() override { return m_frame.TargetPanes(); }
  ProjectorCycleSteps& ProjectorCycle() override { return m_frame.m_projectorCycle; }
  CString& CurrentLayoutPath() override { return m_frame.m_currentLayoutPath; }
  CString& SavedLayoutPath() override { return m_frame.savedLayoutPath; }
  int& SavedTarget() override { return m_frame.savedTarget; }
  bool MayLeaveForReplay() override;
  void StopTarget() override { m_frame.StopTarget(); }
  void ClearViewMessages() override { m_frame.ClearViewMessages(); }
  void ShowMainFormPanel(bool force) override { m_frame.m_sessionControl.ShowMainFormPanel(force); }
  void LoadWorld(const CString& path) override { m_frame.m_views.LoadWorld(path, 0); }
  int ReloadCurrentLayout(int flags) override { return m_frame.ReloadCurrentLayout(flags); }
  void FillStandCombo() override { m_frame.FillStandCombo(); }
  void CheckCommand(unsigned id, bool check) override { m_frame.m_window.CheckCommand(id, check); }
  void ResetTargetState() override { m_frame.m_sessionControl.ResetTargetState(); }
  void SetStatusMessage(int message) override { m_frame.m_windowOps.SetStatusMessage(message); }
  void UpdateAnchorErrors() override { m_frame.UpdateAnchorErrors(); }
  void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) override { m_frame.SetShooter(user, gun, flags); }
  void ShowShotDisplay(int mode, const double* cameraPose) override { m_frame.ShowShotDisplay(mode, cameraPose); }

  // ---- FrameForCourseWalk (and StopTarget, ResetTargetState above) ----
  FrameSettingsPort& Settings() override { return m_frame.m_settings.Port(); }
  CShootingSession* Session() override { return m_frame.session; }
  bool SessionRefusesChange() override { return m_frame.SessionRefusesChange(); }
  void CancelTooFarWarning() override;
  void RefreshProjectorTargets() override { m_frame.m_targetCycle.RefreshProjectorTargets(); }
  void ArmArcadeShooting(int flags) override { m_frame.ArmArcadeShooting(flags); }

  // ---- FrameForArcade (and SetShooter, ArmArcadeShooting above) ----
  CWorldDefinition& Layout() override { return m_frame.m_layout; }
  CUserDetails* CurrentUser() override { return m_frame.m_currentUser; }
  void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) override {
    m_frame.m_views.SetEnvironment(FrameViewsPort::kSimulatorView, gun, eyeHeight);
  }
  CString ScoreText() override { return m_frame.m_targetEnd.ScoreText(); }
  bool GetScoreString(int groupSize, CString& marks) override { return m_frame.GetScoreString(groupSize, marks); }
  int LayoutOptions(int word) override { return m_frame.LayoutOptions(word); }
  CActiveSquad* ActiveSquad() override { return m_frame.activeSquad.get(); }
  FrameTraining& Training() override { return m_frame.Training(); }

  // ---- FrameForCoaching ----
  const LayoutTarget* GetStationName() override { return m_frame.GetStationName(); }
  void SetStopMotionTrap(int trap) override { m_frame.StopMotionPart().ShowPatternOfTrap(trap); }
  bool GetStopMotionPosition(float position[3], int i) override {
    return m_frame.StopMotionPart().GetStopMotionPosition(position, i);
  }
  void LeaveStopMotion(int resume) override { m_frame.LeaveStopMotion(resume); }
  ProjectorWindowPort* ProjectorWindow() override {
    // Null when the frame has no projector window, so a caller has to test the pointer before
    // using it.
    return m_frame.HasProjectorWindow() ? &m_frame.m_projectorWindow : nullptr;
  }
  void PostCommand(unsigned id) override { m_frame.Window().PostCommand(id); }
  bool StartSession(int type, int option) override { return m_frame.m_sessionControl.StartSession(type, option); }
  void RunTarget(int speedPercent) override { m_frame.RunTarget(speedPercent); }
  int RunTrialTarget(int speedPercent) override { return m_frame.m_targetCycle.RunTrialTarget(speedPercent); }
  int DrawFlightPaths() override { return m_frame.DrawFlightPaths(); }

  // ---- FrameForSettings (and what the parts above share) ----
  bool IsFrameVisible() override { return m_frame.m_window.IsFrameVisible(); }
  void RememberExpandedSection(int section) override { m_frame.m_sessionControl.RememberExpandedSection(section); }
  bool IsCommandChecked(unsigned id) override { return m_frame.m_window.IsCommandChecked(id); }
  void ShowHelpPage(const wchar_t* page) override { m_frame.m_window.ShowHelpPage(page); }
  CString RootMessage(int n, const std::vector<CString>& items) override { return m_frame.RootMessage(n, items); }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    return m_frame.ShowMessageBox(text, caption, style);
  }
  bool Replaying() override { return m_frame.m_replay.Replaying(); }
  bool ShotTestMode() override { return m_frame.testPlateOn; }
  bool StopMotionShown() override { return m_frame.RunState().StopMotionActive(); }
  bool SessionPanelShown() override { return m_frame.m_sessionControl.SessionPanel() != nullptr; }
  bool MultiShooterTraining() override { return m_frame.m_training.TrainingLoaded(); }
  // Asks the views at the moment of the call, whereas SimulatorOpen returns the flag the frame
  // stored last. The two agree only as long as whoever opens or closes the simulator also updates
  // m_simulatorOpen, as OpenSimulatorAgain and AbandonStart do.
  bool SimulatorIsOpen() override { return m_frame.m_views.IsSimulatorOpen(); }
  bool OpenSimulatorAgain() override {
    // The result of the call is not used; the next line asks the views whether the simulator
    // really is open, and that answer becomes both the stored flag and the return value.
    m_frame.m_views.OpenSimulator(2);
    m_frame.m_simulatorOpen = m_frame.m_views.IsSimulatorOpen();
    return m_frame.m_simulatorOpen;
  }
  int CheckDevice(int flags) override { return m_frame.CheckDevice(flags); }
  int ApplyCommandLine(const wchar_t* text, int mode) override { return m_frame.ApplyCommandLine(text, mode); }
  void FinishSession(bool stoppedByUser) override { m_frame.FinishSession(stoppedByUser); }
  bool SelectTarget(int target, int refresh) override { return m_frame.SelectTarget(target, refresh); }
  int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) override {
    return m_frame.m_targetCycle.PrepareTargets(trapA, trapB, loadUnit, flags);
  }
  void RelaunchCurrentTarget() override { m_frame.RelaunchCurrentTarget(); }
  void PauseTargetCycle() override { m_frame.m_targetCycle.PauseForDialog(); }
  void ResumeTargetCycle() override { m_frame.m_targetCycle.ResumeAfterDialog(); }
  void ShowProjectorWindow(bool show, bool blank) override { m_frame.m_windowOps.ShowProjectorWindow(show, blank); }
  GunMotionSettingsAnswer RunGunMotionSettings(int current) override { return m_frame.RunGunMotionSettings(current); }
  FrameGunMotion& GunMotion() override { return m_frame.m_gunMotionPart; }
  void OnWalkCommand() override { m_frame.m_walk.OnWalkCommand(); }

  // ---- FrameForRoomCommands ----
  int RunAnchorPointsDialog() override { return m_frame.RunAnchorPointsDialog(); }
  SquadWindowPort& SquadWindow() override { return m_frame.m_squadSession.Window(); }
  const std::vector<TrapAnchorError>& AnchorErrors() override { return m_frame.anchorErrors; }
  void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options) override {
    m_frame.ApplyGunParameters(user, gun, options);
  }
  void SetAcousticRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold) override {
    m_frame.m_shooterCommands.SetAcousticRelease(microphoneId, unitThreshold, microphoneThreshold);
  }
  SoundMeterPort& SoundMeter() override { return m_frame.m_soundMeter; }
  LayoutEngine* UnitLayoutEngine() override { return m_frame.m_layoutLoading.UnitLayoutEngine(); }

  // ---- FrameForProjector (and what the parts above share) ----
  bool SimulatorOpen() override { return m_frame.m_simulatorOpen; }
  bool ProjectorInPane() override { return m_frame.m_targetPanes.ProjectorInPane(); }
  bool KeepsShotGroups() override { return m_frame.m_shotGroup.KeepsShotGroups(); }
  bool CoachingHolds() override { return m_frame.m_coaching.Holds(); }
  const ClayPositionRecordEx& FrozenClay(int i) override { return m_frame.m_stopMotionPart.FrozenClay(i); }
  CRifleSimulation* RifleSimulation() override { return m_frame.RifleSimulation(); }
  RifleShotSource& RifleShots() override { return m_frame.m_rifleSession.Shots(); }
  ProjectorLaunchSteps& ProjectorLaunch() override { return m_frame.m_projectorLaunch; }
  void EndTarget(int mode) override { m_frame.EndTarget(mode); }
  std::uint16_t Project(int trap, ProjectRecord& record) override { return m_frame.m_views.Project(trap, record); }
  void DisplayOffsets(float& horizontal, float& wall) override { m_frame.m_views.DisplayOffsets(horizontal, wall); }
  float FlightTime(int slot) override { return m_frame.m_views.FlightTime(slot); }
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    return m_frame.m_views.ClayPositionEx(trap, record);
  }

  // ---- FrameForWindowOps ----
  bool IsDesignerVisible() override { return m_frame.m_window.IsDesignerVisible(); }
  void ContinueTarget() override { m_frame.m_targetCycle.ContinueTarget(); }
  int PrepareWithChecks() override { return m_frame.m_targetCycle.PrepareWithChecks(); }

  // ---- FrameForTraining ----
  RandomSource& Random() override { return m_frame.Random(); }
  void SetExerciseSessionMaker(std::function<std::unique_ptr<CShootingSession>()> maker) override {
    m_frame.m_sessionControl.SetSessionMaker(SessionKind::kExercise, std::move(maker));
  }
  SessionFrame& Sessions() override { return m_frame; }
  void RestorePreviousLayout() override { m_frame.RestorePreviousLayout(); }
  bool TestPlateOn() override { return m_frame.testPlateOn; }
  void OnTestPlate() override { m_frame.OnTestPlate(); }
  // Sets the pair as it is given: unlike SetShooter, it does not check that the gun belongs to the
  // user, load a shot sound, pass gun parameters on or launch a target again. Only the no-fire
  // time follows, because the shot gate would otherwise keep that of the former gun.
  void SetCurrentShooter(CUserDetails* user, CGunDetails* gun) override {
    m_frame.m_currentUser = user;
    m_frame.m_currentGun = gun;
    m_frame.m_targetEnd.SyncGunNoFireTime();
  }
  void ShowShooterOnForm(CUserDetails* user, CGunDetails* gun) override { m_frame.m_window.ShowShooter(user, gun); }
  AccessShooter& AccessUser() override { return m_frame.m_accessUser; }
  int PrepareCurrentTargets(bool checkStart) override { return m_frame.PrepareCurrentTargets(checkStart); }
  void RelayoutWithSidePanel() override { m_frame.m_sessionControl.RelayoutWithSidePanel(); }
  void RefreshViews(bool force) override { m_frame.m_windowOps.RefreshViews(force); }
  void ComputeShotSpread() override { m_frame.m_projectorLaunch.ComputeShotSpread(); }
  void ListPlanOnScoreCard(bool shown) override { m_frame.m_sessionControl.ListPlanOnScoreCard(shown); }

  // ---- ShortcutFrame (and StopTarget above) ----
  ShortcutSetup CurrentSetup() override;
  SetupNames CurrentSetupNames() override;
  // Without a session there is nothing to lose, so the change is agreed to at once.
  // SessionRefusesChange gives the opposite answer to the same question.
  bool ConfirmChange() override { return m_frame.session == nullptr || m_frame.session->ConfirmChange(); }
  bool LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut) override {
    return m_frame.LoadLayoutFile(path, flags, shortcut);
  }
  int LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut) override {
    return m_frame.LoadInstalledLayout(name, flags, shortcut);
  }

  // ---- CompetitionPanelFrame (and SetShooter, CurrentGun above): the round started again as
  // the current session, its end, the shooter and the frame's muzzle and release commands ----
  bool StartSession() override { return m_frame.m_sessionControl.StartSession(kSessionRestart, 0); }
  void FinishSession() override { m_frame.FinishSession(false); }
  void EndSessionMode() override { m_frame.m_sessionControl.EndSessionMode(); }
  void OnAlignMuzzle() override { m_frame.m_shooterCommands.OnAlignMuzzle(); }
  void OnAutoReleaseSettings() override { m_frame.m_shooterCommands.OnAutoReleaseSettings(); }
  const CUserDetailsArray* Users() override { return m_frame.App().users.get(); }
  CUserDetails* CurrentShooter() override { return m_frame.m_currentUser; }
  int TargetsScored() override { return m_frame.cycle.targetsScored; }

  // ---- FrameForPlinking (and CurrentUser, RifleSimulation above) ----
  bool GetStationPosition(const CWorldDefinition* layout, int station, double position[3]) override {
    return m_frame.GetStationPosition(layout, station, position);
  }
  bool GetTrapPosition(const CWorldDefinition* layout, int trap, double position[3]) override {
    return m_frame.GetTrapPosition(layout, trap, position);
  }
  GameTargetPort& GameTargets() override { return m_frame.m_gameTargets; }
  void SimStop(int code) override { m_frame.m_sessionWindow.SimStop(code); }

  // ---- FrameForShotGroup (and CurrentUser, RifleSimulation above) ----
  void MarkScoreCard(int shots, int kills, bool firstKilled) override {
    m_frame.m_targetEnd.MarkScoreCard(shots, kills, firstKilled);
  }

  // ---- FrameForSquadSession (and what the parts above share) ----
  void SetCurrentUser(CUserDetails* user) override { m_frame.m_currentUser = user; }
  void SetCurrentGun(CGunDetails* gun) override {
    m_frame.m_currentGun = gun;
    m_frame.m_targetEnd.SyncGunNoFireTime();
  }
  int& SquadOrderNumber() override { return m_frame.squadOrderNumber; }
  void ShowShooter(CUserDetails* user, CGunDetails* gun) override { m_frame.m_window.ShowShooter(user, gun); }
  bool GetViewShotInfo(int view, ShotInfo& info) override { return m_frame.GetViewShotInfo(view, info); }
  void CloseSession() override { m_frame.m_sessionControl.CloseSession(); }
  void EndSquad(bool force) override { m_frame.m_sessionControl.EndSquad(force); }
  void RestoreSidebarSections() override { m_frame.m_sessionControl.RestoreSidebarSections(); }
  void TakeDemoCheck() override { m_frame.m_sessionControl.TakeDemoCheck(); }
  bool StartSquadSession() override { return m_frame.m_sessionControl.StartSquadSession(); }
  void SetProjectorDisplayModes(unsigned pane, unsigned window) override {
    m_frame.m_projectorLaunch.Port().SetDisplayModes(pane, window);
  }

  // ---- FrameForCommandLine (and SimulatorOpen, SessionRefusesChange, StopTarget,
  // ClearViewMessages, PostCommand above) ----
  void DeleteSceneObjects() override { m_frame.DeleteSceneObjects(); }
  // Goes through SetShooter with flag 1 alone: gun parameters and simulator environment are
  // applied again and the target is normally selected or launched again, while the user kept in
  // m_accessUser stays the same. The gun is checked against the user again on the way, so it can
  // change to the user's first one.
  void ApplyCurrentShooter() override { m_frame.SetShooter(m_frame.m_currentUser, m_frame.m_currentGun, 1); }
  void AbandonStart() override {
    m_frame.m_views.StopSimulatorAndClose(0);
    m_frame.m_simulatorOpen = false;
    // With this flag cleared WriteExitSettings stores nothing, so an abandoned start leaves the
    // saved shooter, gun and target untouched.
    m_frame.m_creationComplete = false;
  }

  // ---- FrameForShooterCommands (and what the parts above share) ----
  void KeepShooterInList() override { m_frame.KeepShooterInList(); }
  int EnsureUserHasGun() override { return m_frame.EnsureUserHasGun(); }
  void SetMainViewEnvironment(CGunDetails* gun, double eyeHeight) override {
    m_frame.m_views.SetEnvironment(FrameViewsPort::kMainView, gun, eyeHeight);
  }
  bool SessionRunning() override { return m_frame.RunState().SessionRunning(); }
  int SessionMode() override { return m_frame.cycle.sessionMode; }
  int CurrentTarget() override { return m_frame.cycle.currentTarget; }
  // Has to follow a change of the current gun that does not go through SetShooter,
  // SetCurrentShooter or SetCurrentGun, since those already do it.
  void SyncGunNoFireTime() override { m_frame.m_targetEnd.SyncGunNoFireTime(); }

  // ---- FrameForTargetShots (and what the parts above share) ----
  CycleExercise* ExerciseStep() override { return m_frame.m_training.ExerciseStep(); }
  ArcadeTimerHook* ArcadeTimers() override { return m_frame.m_arcade.Port().GameTimers(); }
  RifleWindowPort& RifleWindow() override { return m_frame.m_rifleSession.Window(); }
  // The setting as start-up read it: nothing changes it while the program runs.
  int ShowShotResultsMode() override { return m_frame.m_app.ShowShotResultsMode; }
  const FrameSessionState::ViewShot& ViewShotOf(int view) override { return m_frame.viewShots[view]; }
  void KeepViewShot(int view, const FrameSessionState::ViewShot& shot) override { m_frame.viewShots[view] = shot; }
  FrameArcade& Arcade() override { return m_frame.m_arcade; }
  ShotTests& ShotTestPart() override { return m_frame.m_shotTestPart; }
  FrameStopMotion& StopMotionPart() override { return m_frame.m_stopMotionPart; }
  FrameShotGroup& ShotGroup() override { return m_frame.m_shotGroup; }
  FrameWindowOps& WindowOps() override { return m_frame.m_windowOps; }
  void NoteSecondClayLaunched() override { m_frame.m_targetCycle.NoteSecondClayLaunched(); }
  void StopWalk() override { m_frame.m_walk.Stop(); }
  void BeginSessionTargets() override { m_frame.m_targetCycle.BeginSessionTargets(); }
  void EndSessionTargets() override { m_frame.m_targetCycle.EndSessionTargets(); }

  // ---- FrameForTargetEnd (and what the parts above share) ----
  void ShowCoachedTrapState() override { m_frame.m_coaching.ShowCoachedTrapState(); }
  void ContinueSession() override { m_frame.ContinueSession(); }
  void ShowScoreText() override { m_frame.ShowScoreText(); }
  void ChargeTargetCredits() override { m_frame.m_targetCycle.ChargeTargetCredits(); }
  void ShowStandView() override { m_frame.m_views.SetStandView(FrameViewsPort::kStandView); }

  // ---- FrameForRifleSession (and what the parts above share) ----
  void SetStatusText(const CString& text) override { m_frame.m_windowOps.SetStatusText(text); }
  int SetSession(CShootingSession* session, int option) override {
    return m_frame.m_sessionControl.SetSession(session, option);
  }
  void EndRunningSession() override { m_frame.m_sessionControl.EndRunningSession(); }
  void UpdateScoreCard() override { m_frame.UpdateScoreCard(); }

  // ---- FrameForSessionAnswers (and what the parts above share) ----
  bool OpenLayout(const CString& path, int flags) override { return m_frame.LoadLayoutFile(path, flags); }

  // ---- FrameForTargetCycle (and what the parts above share) ----
  FrameCoaching& Coaching() override { return m_frame.m_coaching; }
  FrameWalk& Walk() override { return m_frame.m_walk; }
  FrameTargetShots& TargetShots() override { return m_frame.m_targetShots; }
  int PrepareTrap(int trap, int flags) override { return m_frame.PrepareTrap(trap, flags); }
  int CheckFlightData() override { return m_frame.CheckFlightData(); }
  void ReleaseTarget(bool newTarget) override { m_frame.ReleaseTarget(newTarget); }
  void FireAutoShot() override { m_frame.FireAutoShot(); }
  void UpdateModeButtons() override { m_frame.UpdateModeButtons(); }
  void SetTooFarDistance(double distance) override;
  void StartTooFarWarning() override {
    // The timer exists only while a positive distance is set; without one the warning is switched
    // off and there is nothing to start.
    if (m_frame.tooFarTimer) m_frame.tooFarTimer->Start();
  }

  // ---- FrameForSessionControl (and what the parts above share) ----
  bool& SessionLayout() override { return m_frame.sessionLayout; }
  void InstallSession(CShootingSession* session) override;
  // The former squad is deleted by this assignment. A pointer obtained from ActiveSquad before the
  // call must not be used afterwards, and an empty argument simply ends the squad.
  void SetActiveSquad(std::unique_ptr<CActiveSquad> squad) override { m_frame.activeSquad = std::move(squad); }
  void SetAnchorErrors(std::vector<TrapAnchorError> errors) override { m_frame.anchorErrors = std::move(errors); }
  void ResetAfterSession() override { m_frame.ResetAfterSession(); }
  bool LeaveReplay() override { return m_frame.m_replay.Leave(); }
  const LayoutTarget* WalkedRecord() override { return m_frame.m_walk.WalkedRecord(); }
  FrameSquadSession& SquadSession() override { return m_frame.m_squadSession; }
  void OnRifleTarget() override { m_frame.m_rifleSession.OnRifleTarget(); }

 private:
  FrameCore& m_frame;
};

// Makes the links object during the frame's construction, when the parts need it. Storing a
// reference to the unfinished frame is allowed, but the constructor of PartLinks must not call
// into the frame, whose other members may not exist yet.
std::unique_ptr<FrameCore::PartLinks, FrameCore::PartLinksDeleter> FrameCore::LinkParts() {
  return std::unique_ptr<PartLinks, PartLinksDeleter>(new PartLinks(*this));
}

// Defined here because PartLinks is a complete type only in this source. The header can so hold
// the owning pointer while knowing no more than the class's name.
void FrameCore::PartLinksDeleter::operator()(PartLinks* links) const { delete links; }

// This and the similar functions return the same object, each time as another of its base
// interfaces. They dereference m_links, so it must already be set when the constructor calls them
// for the parts.
FrameForReplay& FrameCore::ReplayLinks() { return *m_links; }
FrameForCourseWalk& FrameCore::WalkLinks() { return *m_links; }
FrameForArcade& FrameCore::ArcadeLinks() { return *m_links; }
FrameForCoaching& FrameCore::CoachingLinks() { return *m_links; }
FrameForSettings& FrameCore::SettingsLinks() { return *m_links; }
ShortcutFrame& FrameCore::ShortcutLinks() { return *m_links; }
FrameForRoomCommands& FrameCore::RoomCommandsLinks() { return *m_links; }
FrameForProjector& FrameCore::ProjectorLinks() { return *m_links; }
CompetitionPanelFrame& FrameCore::CompetitionPanelLinks() { return *m_links; }
FrameForPlinking& FrameCore::PlinkingLinks() { return *m_links; }
FrameForShotGroup& FrameCore::ShotGroupLinks() { return *m_links; }
FrameForSquadSession& FrameCore::SquadSessionLinks() { return *m_links; }
FrameForTargetPanes& FrameCore::TargetPanesLinks() { return *m_links; }
FrameForTargetShots& FrameCore::TargetShotsLinks() { return *m_links; }
FrameForTargetEnd& FrameCore::TargetEndLinks() { return *m_links; }
FrameForTargetCycle& FrameCore::TargetCycleLinks() { return *m_links; }

TargetPanesPort& FrameCore::TargetPanes() const { return m_targetPanesPort; }
// StopTarget and the short functions after it let code that holds a FrameCore use the same part
// methods the links offer. A change of behaviour belongs in the part, so that both ways keep the
// same effect.
void FrameCore::StopTarget() { m_targetShots.StopTarget(); }
void FrameCore::DeleteSceneObjects() { m_engine.DeleteSceneObjects(); }
void FrameCore::ClearViewMessages() { m_engine.ClearViewMessages(); }
void FrameCore::LeaveStopMotion(int resume) { m_targetCycle.LeaveStopMotion(resume); }
void FrameCore::ShowShotDisplay(int mode, const double* cameraPose) { m_targetShots.ShowShotDisplay(mode, cameraPose); }
void FrameCore::ResetAfterSession() { m_sessionControl.ResetAfterSession(); }
void FrameCore::ArmArcadeShooting(int flags) { m_sessionControl.ArmArcadeShooting(flags); }
FrameForRifleSession& FrameCore::RifleSessionLinks() { return *m_links; }
FrameForSessionAnswers& FrameCore::SessionAnswersLinks() { return *m_links; }
FrameForWindowOps& FrameCore::WindowOpsLinks() { return *m_links; }
FrameForTraining& FrameCore::TrainingLinks() { return *m_links; }
FrameForCommandLine& FrameCore::CommandLineLinks() { return *m_links; }
FrameForShooterCommands& FrameCore::ShooterCommandsLinks() { return *m_links; }
FrameForLayoutTables& FrameCore::LayoutTablesLinks() { return *m_links; }
FrameForSessionControl& FrameCore::SessionControlLinks() { return *m_links; }

// The engine's thread asks the session about shots under the shot lock: the pointer changes under
// it, and the old session is deleted once no shot can reach it.
void FrameCore::PartLinks::InstallSession(CShootingSession* session) {
  CShootingSession* old = nullptr;
  {
    const ShotLockHeld lock = m_frame.RunState().LockShots();
    // Installing the session that is already installed leaves old at null, so it is not deleted
    // under its own user's hands. Installing null removes the current session and deletes it
    // below.
    if (m_frame.session != session) old = m_frame.session;
    m_frame.session = session;
  }
  // Runs after the block has released the lock, so the engine's thread is not held up by the
  // session's destructor. Deleting null does nothing, which covers the first session and a
  // repeated one.
  delete old;
}

// The views ask for the running exercise only while a plan's exercise is current.
ExerciseServices* FrameCore::GetExercise() { return m_training.ExerciseStep() != nullptr ? &m_training : nullptr; }

bool FrameCore::PartLinks::MayLeaveForReplay() {
  // A squad session refuses outright, without its ConfirmChange being called. For the other modes
  // the session itself decides, and without one the way is free.
  if (m_frame.cycle.sessionMode == kSessionSquad) return false;
  return m_frame.session == nullptr || m_frame.session->ConfirmChange();
}

void FrameCore::PartLinks::CancelTooFarWarning() {
  // Cancelling is harmless when no distance is set, because there is no timer then.
  if (m_frame.tooFarTimer) m_frame.tooFarTimer->Cancel();
}

// The warning's worker plays through the frame, which it is made with.
void FrameCore::PartLinks::SetTooFarDistance(double distance) {
  // A positive distance makes the timer on first use and afterwards only changes its distance, so
  // the existing worker is kept. Zero or a negative value removes the timer, after which
  // StartTooFarWarning and CancelTooFarWarning do nothing until a new distance arrives.
  if (distance > 0) {
    if (!m_frame.tooFarTimer) m_frame.tooFarTimer = std::make_unique<CTooFarTimer>(&m_frame);
    m_frame.tooFarTimer->SetDistance(distance);
  } else {
    m_frame.tooFarTimer.reset();
  }
}

// Describes the present setup by identifiers: -1 stands for a missing user or gun, and target 0
// for none selected. CurrentSetupNames gives the same setup by names for display, and both take
// the layout's name from the same path function.
ShortcutSetup FrameCore::PartLinks::CurrentSetup() {
  ShortcutSetup setup;
  setup.layout = ShortcutLayoutName(m_frame.m_currentLayoutPath);
  setup.target = m_frame.cycle.currentTarget;
  setup.userId = m_frame.m_currentUser != nullptr ? m_frame.m_currentUser->UserID : -1;
  setup.gunId = m_frame.m_currentGun != nullptr ? m_frame.m_currentGun->GunID : -1;
  return setup;
}

ShortcutFrame::SetupNames FrameCore::PartLinks::CurrentSetupNames() {
  SetupNames names;
  names.layout = ShortcutLayoutName(m_frame.m_currentLayoutPath);
  const int current = m_frame.cycle.currentTarget;
  // Targets count from 1, so 0 is not looked up. A number the layout does not have gives null as
  // well, and in both cases the name stays empty.
  const LayoutTarget* target = current > 0 ? m_frame.m_layout.GetTarget(current) : nullptr;
  if (target != nullptr) names.target = target->name;
  if (m_frame.m_currentUser != nullptr) names.shooter = m_frame.m_currentUser->name;
  if (m_frame.m_currentGun != nullptr) names.gun = m_frame.m_currentGun->name;
  return names;
}

// Fills the status from the frame as it stands, turning each name into a std::string with the
// function the caller passes. A squad is reported by its members alone: that branch returns early,
// so user, gun and score stay empty. Otherwise the current shooter, gun and score are given, each
// only if present.
TestStatus FrameCore::TestServerStatus(std::string (*text)(const CString&)) {
  TestStatus status;
  status.layoutName = text(m_layout.GetDisplayName());
  if (cycle.sessionMode == kSessionSquad && activeSquad != nullptr) {
    status.squadShooting = true;
    for (int i = 0; i < activeSquad->GetMemberCount(); ++i) {
      const CUserDetails* member = activeSquad->GetMember(i);
      // Members whose state is not 1 are left out, so the reported list can be shorter than the
      // squad and its positions do not match the squad's indexes.
      if (member == nullptr || activeSquad->GetMemberState(i) != 1) continue;
      const CGunDetails* gun = member->FindGunById(member->GunIndex);
      // A member whose gun is not found is still listed, with an empty gun name.
      status.members.push_back({text(member->name), gun != nullptr ? text(gun->name) : std::string()});
    }
    return status;
  }
  if (m_currentUser) status.user = text(m_currentUser->name);
  if (m_currentGun) status.gun = text(m_currentGun->name);
  CString marks;
  // The score is set only when GetScoreString reports success; otherwise it stays empty, which is
  // not the same as a score of zero.
  if (GetScoreString(0, marks)) status.score = text(marks);
  return status;
}

int FrameCore::ApplyCommandLine(const wchar_t* text, int mode) { return m_commandLinePart.Apply(text, mode); }

bool FrameCore::SessionRefusesChange() { return session != nullptr && !session->ConfirmChange(); }

GunMotionSettingsAnswer FrameCore::RunGunMotionSettings(int current) {
  // A frame without windows (the native tests) has no dialog to show: Cancel.
  GunMotionSettingsAnswer answer;
  answer.value = current;
  return answer;
}

// Members are initialised in the order the class declares them, not in the order written here. The
// calls such as TargetCycleLinks() dereference m_links, so m_links has to be declared before every
// part that takes links. The ports are passed by reference and must outlive the frame. A part's
// constructor should store what it gets and not use the frame, which is still incomplete.
FrameCore::FrameCore(CAppData& app, FrameWindowPort& window, FrameViewsPort& views, LayoutChooserPort& chooser,
                     SleepPort& sleep, SessionWindowPort& sessionPort, ShootAccessPort& accessPort,
                     const FramePorts& ports)
    : m_layout(app),
      m_projectorWindow(ports.projectorWindow),
      m_gunMotion(ports.gunMotion),
      m_deviceCheck(ports.deviceCheck),
      m_afterShow(ports.afterShow),
      m_gameTargets(ports.gameTargets),
      m_countdown(ports.countdown),
      m_soundMeter(ports.soundMeter),
      m_shotViews(ports.shotViews),
      m_targetPanesPort(ports.targetPanes),
      m_sessionWindow(sessionPort),
      m_trainingWindow(ports.trainingWindow),
      m_app(app),
      m_window(window),
      m_views(views),
      m_chooser(chooser),
      m_sleep(sleep),
      m_currentObjects(ports.currentObjects),
      m_layoutLoading(ports.layoutLoading),
      m_userCommands(ports.userCommands),
      m_scorecards(ports.scorecards),
      m_engine(ports.cycleEngine),
      m_panels(ports.cyclePanels),
      m_system(ports.cycleSystem),
      m_gunMotionPart(app, *this, ports.gunMotion, &ports.gunMotionView, sessionPort),
      m_stopMotionPart(app, *this, ports.stopMotion),
      m_shotTestPart(app, *this, ports.shotTests),
      m_targetCycle(TargetCycleLinks(), app, m_accessUser,
                    {ports.cycleEngine, ports.cyclePanels, ports.cycleSystem, views, ports.gameTargets,
                     ports.projectorWindow, ports.gunMotion, ports.countdown, ports.soundMeter, sessionPort}),
      m_replay(ReplayLinks(), app, sessionPort, ports.replayCommands),
      m_walk(WalkLinks(), ports.courseWalk),
      m_arcade(ArcadeLinks(), app, ports.arcade),
      m_coaching(CoachingLinks(), app, ports.coachingHost),
      m_settings(SettingsLinks(), app, ports.settings, ports.exposure, ports.panes),
      m_squadSession(SquadSessionLinks(), app, sessionPort, ports.squadWindow),
      m_targetPanes(TargetPanesLinks(), app, ports.targetPanes, ports.cycleSystem, sessionPort),
      m_targetShots(TargetShotsLinks(), app,
                    {ports.shotViews, ports.cycleEngine, ports.cyclePanels, ports.cycleSystem, ports.gameTargets,
                     ports.projectorWindow, sessionPort, ports.countdown}),
      m_targetEnd(TargetEndLinks(), app,
                  {ports.cycleEngine, ports.cyclePanels, ports.cycleSystem, ports.projectorWindow, ports.gunMotion,
                   ports.shotSound}),
      m_rifleSession(RifleSessionLinks(), app, sessionPort, ports.rifleWindow, ports.rifleTargetDialog,
                     ports.rifleShots),
      m_sessionAnswers(SessionAnswersLinks(), app, sessionPort),
      // Only the addresses are kept: the window build's ports are its members, made after this base.
      m_projectorFrame(ProjectorLinks(), app),
      m_projectorLaunch(ProjectorLinks(), app, ports.projectorWindow, ports.projectorLaunch),
      m_projectorCycle(ProjectorLinks(), app, m_projectorLaunch,
                       {ports.projectorWindow, ports.projectorCycle, ports.gameTargets, ports.shotViews, ports.arcade}),
      m_windowOps(WindowOpsLinks(), app, ports.panes, ports.projectorWindow, ports.gameTargets),
      m_training(TrainingLinks(), app, ports.trainingWindow, sessionPort),
      m_commandLinePart(CommandLineLinks(), app, ports.commandLine, ports.deviceCheck),
      m_shooterCommands(ShooterCommandsLinks(), app, ports.currentObjects, ports.userCommands, ports.soundMeter),
      m_layoutTables(LayoutTablesLinks(), app, ports.layoutLoading, ports.currentObjects),
      m_sessionControl(SessionControlLinks(), app,
                       {sessionPort, ports.shootDialogs, accessPort, views, ports.projectorWindow, ports.gunMotion,
                        ports.soundMeter}) {
  // Comes last on purpose: OnUserLeaving and OnGunLeaving use the training, rifle session and
  // session control parts, so no such notice may arrive before they are built.
  Watch(Users(app));
}

int FrameCore::TargetShotsFired() {
  // Takes the same lock under which InstallSession exchanges the session, so the count is not read
  // in the middle of a change made by a thread holding that lock. The copy is made before the lock
  // is released.
  const ShotLockHeld lock = RunState().LockShots();
  return cycle.shotsFired;
}

// Returns the target's number and writes its name. When the layout has no such target the name is
// emptied, so the caller's old text cannot remain, but the number is returned all the same.
int FrameCore::CurrentTargetLabel(CString& name) {
  const LayoutTarget* target = m_layout.GetTarget(cycle.currentTarget);
  name = target ? CString(target->name) : CString();
  return cycle.currentTarget;
}

void FrameCore::ShowProjectorInMainPane() {
  // Returns before the setting is touched: UnifiedView is set to 1 only when the projector really
  // has to move into the pane.
  if (m_targetPanes.ProjectorInPane()) return;
  m_app.UnifiedView = 1;
  m_targetPanes.UpdateProjectorPane(true);
}

void FrameCore::PostToFrame(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  m_system.PostFrameMessage(message, wParam, lParam);
}

OnlineScorecard* FrameCore::CreateOnlineScorecard(CUserDetails* shooter) {
  // One card is made and then kept for the frame's lifetime. A later call with another shooter
  // returns the same card and does not use the argument; the frame remains the owner of the
  // returned pointer.
  if (!m_onlineScorecard) m_onlineScorecard = m_scorecards.Make(shooter);
  return m_onlineScorecard.get();
}

void FrameCore::CloseTooFarWarning() {
  if (tooFarTimer) tooFarTimer->Close();
}

// The order matters. Watching stops first, so no notice about a leaving user reaches a frame being
// taken apart. The timer goes next, since it was made with a pointer to this frame and plays
// through it. The session is a plain owning pointer and must be deleted by hand before the parts
// it may use are destroyed after this body.
FrameCore::~FrameCore() {
  StopWatching();
  tooFarTimer.reset();
  delete session;
}

bool FrameCore::FileExists(const CString& path) const {
  // An empty path is answered without asking the file system, so callers may pass a path that was
  // never set.
  return !path.IsEmpty() && m_app.Platform().Files().Exists(path);
}

// Opens the unit and settles who shoots with which gun, then hands both to the views. False means
// the start is over, and the window has then already been asked to close. A unit that does not
// open is no failure: the steps that need it are skipped and the start goes on without it.
bool FrameCore::OpenSimulatorAndShooter() {
  CAppData& app = m_app;
  const int opened = m_views.OpenSimulator(1);
  // The result is a set of bits: one of them ends the program, and the whole value goes on to
  // CheckDevice as its flags.
  if (opened & kOpenEndProgram) {
    m_window.PostClose();
    return false;
  }
  m_simulatorOpen = m_views.IsSimulatorOpen();
  // The check is made only for an open unit, so a start without one cannot be refused by it.
  if (m_simulatorOpen && CheckDevice(opened) == 0) {
    m_window.PostClose();
    return false;
  }
  m_views.GetSetup();
  // The servos are exercised only when the calibration image call returns 0; any other result
  // skips them.
  if (m_simulatorOpen && m_views.SaveCalibrationImage(false) == 0) m_views.ExerciseServos(2, 100000);

  CUserDetailsArray* users = app.users.get();
  // Stays null when the stored name matches nobody. The first user is taken as a substitute only
  // further down, so until then the environment is set with an eye height of 0.0 and set again
  // once the shooter is known.
  m_currentUser = users ? FindUserByNameNoCase(*users, app.InitialUserName) : nullptr;

  // Without the unit there is no calibration to read nor environment to check.
  if (m_simulatorOpen) {
    int result = m_views.ReadCalibration();
    // The two field-of-view results do not stop the start: the environment is still set, and its
    // result replaces the calibration's. Any other error skips that call and is judged as it is
    // below.
    if (result == kEngineOk || result == kEngineNoFieldOfView || result == kEngineUnknownFieldOfView)
      result = m_views.SetEnvironment(FrameViewsPort::kSimulatorView, m_currentGun,
                                      m_currentUser ? m_currentUser->eyeHeight : 0.0);
    // With automatic upgrading on, a result other than success or the need for the V3 environment
    // closes the program. With it off, only that need is acted on, and other errors let the start
    // continue.
    if (app.AutoUpgradeFirmware > 0) {
      if (result != kEngineOk && result != kEngineNeedsV3Environment) {
        m_window.PostClose();
        return false;
      }
    } else if (result == kEngineNeedsV3Environment) {
      m_views.SetV3Environment(0);
    }
  }

  if (!m_currentUser && users) m_currentUser = users->Get(0);
  // May replace the current user by the first one who has a gun, or ask for a gun to be entered. A
  // 0 means neither worked.
  if (EnsureUserHasGun() == 0) {
    m_window.PostClose();
    return false;
  }
  // Taken only now, because the check just above may have changed the current user; taken earlier,
  // it could name a shooter who is not the one in use.
  if (m_currentUser != nullptr) m_accessUser = AccessShooter{m_currentUser->UserID, m_currentUser->name};
  m_window.ShowShooter(m_currentUser, m_currentGun);
  // Replaces the gun that EnsureUserHasGun may have set: the stored gun name counts first, and the
  // user's first gun is used when the name matches nothing.
  if (users && m_currentUser) m_currentGun = InitialGun(*users, m_currentUser, app.InitialGunName);
  m_targetEnd.SyncGunNoFireTime();

  // Without a gun the barrel length is 0.9, so the environment never works with a length of zero
  // for want of a gun.
  app.environment.barrelLength = static_cast<float>(m_currentGun ? m_currentGun->barrelLength : 0.9);
  if (m_currentUser) {
    // The eye height serves both as the shooter's height and as the usable wall's value, as in
    // ApplyGunParameters; the two places have to stay alike.
    app.ShooterHeight = static_cast<float>(m_currentUser->eyeHeight);
    app.UsableWall = static_cast<float>(m_currentUser->eyeHeight);
  }
  // The ceiling has no limits of its own at this point and takes the left and right limits of the
  // wall.
  app.UsableCeilingLeft = app.UsableWallLeft;
  app.UsableCeilingRight = app.UsableWallRight;
  m_window.ShowShooter(m_currentUser, m_currentGun);
  ApplyGunParameters(m_currentUser, m_currentGun, nullptr);
  const double eye = m_currentUser ? m_currentUser->eyeHeight : 0.0;
  // The user and gun are final now, so both views get the environment again, replacing what the
  // unit received before the shooter was settled.
  m_views.SetEnvironment(FrameViewsPort::kMainView, m_currentGun, eye);
  m_views.SetEnvironment(FrameViewsPort::kSimulatorView, m_currentGun, eye);
  if (m_simulatorOpen) m_views.ReadSimulatorCalibration();
  return true;
}

// Picks the path to try first: the most recent layout, else the stored start layout, else the
// starter layout. Nothing is loaded and no member changes. The starter file is returned without
// checking that it exists; ChooseStartLayout does that and asks the user if it is missing.
CString FrameCore::StartLayoutCandidate() const {
  CAppData& app = m_app;
  CString candidate;
  const CString* recent = app.GetRecentLayout(0, false);
  if (recent && FileExists(*recent)) {
    const int slash = recent->ReverseFind(L'\\');
    const CString inLayouts = app.layoutsFolder + recent->Mid(slash + 1);
    candidate = !app.layoutsFolder.IsEmpty() && FileExists(inLayouts) ? inLayouts : *recent;
  } else {
    candidate = app.WDFName;
  }
  if (candidate.IsEmpty() || !FileExists(candidate)) candidate = app.starterLayoutFile;
  return candidate;
}

// Tries the candidate and lets the user choose until a layout loads. False means the user gave up
// and the window was asked to close. The loop ends only by a successful load or by an answer other
// than 1.
bool FrameCore::ChooseStartLayout() {
  m_currentLayoutPath = StartLayoutCandidate();
  bool loadFailed = false;
  for (;;) {
    // Once a load has failed, loadFailed stays true, so each further round asks again; without it
    // the same unreadable file, which does exist, would be tried for ever.
    if (loadFailed || !FileExists(m_currentLayoutPath)) {
      m_window.ShowFrame(false);
      LayoutChooserPort::Result chosen = m_chooser.Run(m_currentLayoutPath, kLayoutChooserStartMode);
      if (chosen.answer != 1) {
        m_layoutChooserPath.Empty();
        m_window.PostClose();
        return false;
      }
      m_layoutChooserPath = chosen.path;
      m_layoutChooserValue = chosen.value;
      m_sleep.Sleep(1000);
      m_currentLayoutPath = chosen.path;
      m_layoutChooserShown = true;
    }
    if (m_views.LoadWorld(m_currentLayoutPath, 0)) break;
    loadFailed = true;
  }
  // Stored only after the views have loaded the layout, so a broken file never becomes the next
  // start layout.
  m_app.WDFName = m_currentLayoutPath;
  // The frame was hidden for the chooser and is shown again only in that case; otherwise showing
  // it is left to the normal start.
  if (m_layoutChooserShown && !m_window.IsFrameVisible()) m_window.ShowFrame(true);
  return true;
}

// Stores shooter, gun and target for the next start. Nothing is written when the start did not
// complete or when there is no shooter or gun, so the earlier settings survive a start that was
// broken off.
void FrameCore::WriteExitSettings() {
  if (!m_creationComplete || !m_currentUser || !m_currentGun) return;
  CAppData& app = m_app;
  // While a layout is borrowed, the current target belongs to the borrowed one. If the user was on
  // target 7 and the test plate shows target 3, then 7 is stored, because savedLayoutPath is not
  // empty.
  app.Target = !savedLayoutPath.IsEmpty() ? savedTarget : cycle.currentTarget;
  app.InitialUserName = m_currentUser->name;
  app.InitialGunName = m_currentGun->name;
  app.WriteIniFile();
}

// Returns 1 when the unit may be used and 0 when it may not. The facts are all gathered first and
// DeviceCheckDecision chooses the step from them; the dialogs and the upgrade are carried out
// here.
int FrameCore::CheckDevice(int flags) {
  DeviceCheckFacts facts;
  facts.status = m_deviceCheck.ReadUnitStatus();
  facts.otherInstance = m_deviceCheck.FindOtherInstance();
  facts.firstVersion = m_deviceCheck.FirstVersionWord();
  facts.secondVersion = m_deviceCheck.SecondVersionWord();
  switch (DeviceCheckDecision(facts, flags)) {
    case DeviceCheckStep::kUsable:
      return 1;
    case DeviceCheckStep::kAskWarning:
      // Only the answer that ends the program refuses the unit; any other answer accepts the
      // warning and goes on.
      return m_deviceCheck.ConfirmSimulatorWarning() == kOpenEndProgram ? 0 : 1;
    case DeviceCheckStep::kRefuse:
      return 0;
    case DeviceCheckStep::kRefuseWithBox:
      m_deviceCheck.ShowErrorMessage(kDeviceBrokenMessage);
      return 0;
    case DeviceCheckStep::kV3EnvironmentThenUpgrade: {
      // The V3 environment has to be set before the upgrade starts. If that fails, the error is
      // reported and the unit refused without the upgrade being tried.
      const int error = m_views.SetV3Environment(1);
      if (error != 0) {
        m_deviceCheck.ReportEngineError(error, L"SetV3Environment");
        return 0;
      }
      return m_deviceCheck.RunUpgradeFirmware(0) == 1 ? 1 : 0;
    }
    case DeviceCheckStep::kRequiredUpgrade:
      // Only a result of 1 from the upgrade makes the unit usable; every other result refuses it.
      return m_deviceCheck.RunUpgradeFirmware(1) == 1 ? 1 : 0;
  }
  // Reached only by a step that has no case above; such a unit is refused.
  return 0;
}

// Does what needs a visible frame: the stand window, the projector pane, the anchor errors, the
// first-time projector page and the gun-motion hub. The mode buttons are set late, since they
// depend on the projector window and the current targets, and the frame is activated last, after
// the windows and dialogs opened on the way.
void FrameCore::OnAfterShow() {
  if (m_app.SimulatorHeadCount == 1) m_layout.ResetDisabledTargets();
  m_afterShow.ShowStandWindow(m_app.FrontViewVisible != 0);
  if (m_targetPanes.ProjectorInPane()) {
    m_projectorLaunch.PrepareGameTargets(false);
    m_targetCycle.RefreshProjectorTargets();
  }
  if (!anchorErrors.empty()) m_panels.ShowAnchorErrors(anchorErrors);
  // The projector's first-time page until it is set up or the user asks not to see it again.
  if (m_app.ProjectionSetup == 0 && (m_app.ProjDisplayOptions & 1) == 0) {
    bool dontShowAgain = false;
    // The two answers are independent: the options open when the page returns 1, and the tick
    // alone marks the setup as done. A user can do both, or neither and see the page again next
    // time.
    if (m_afterShow.RunProjectorFirstTime(dontShowAgain) == 1) m_settings.OnProjectorOptions(1);
    if (dontShowAgain) m_app.ProjectionSetup = 1;
  } else if (m_afterShow.ProjectorWindowExists()) {
    // Flag 1 in the value 5 applies the gun and environment again and normally launches the
    // target, now that the projector window exists. Flag 2 is not in it, so m_accessUser stays.
    SetShooter(m_currentUser, m_currentGun, 5);
  }
  // The gun-motion hub started and its client connected (once per run). Only when the hub program
  // could be started: a hub of another program on the port would be told to end with VK2.
  if (!m_gunMotion.Exists()) {
    m_gunMotion.Create(m_app.RovAzovezServer);
    // StartHub returns 0 on success. The address and the hub's name are set in either case; only
    // the connection depends on it.
    const bool started = m_gunMotion.StartHub() == 0;
    m_gunMotion.SetHubAddress();
    m_app.RovAzovezServer = m_gunMotion.HubName();
    if (started) m_gunMotion.Connect();
  }
  m_afterShow.SaveSidePanelState();
  m_coaching.CreateScript();
  UpdateModeButtons();
  m_afterShow.ActivateFrame();
}

void FrameCore::SetShooter(CUserDetails* user, CGunDetails* gun, int flags) {
  // The flags are bits. Flag 1 applies gun parameters and the simulator's environment and then
  // selects or launches the target again, flag 2 also makes the user the one in m_accessUser, and
  // flag 8 holds back the new target. So 9 applies the parameters but leaves the target alone, and
  // 0 only changes the pair, the no-fire time and the shot sound.
  m_currentUser = user;
  // A gun of another shooter is taken only when it is shared; else the shooter's first gun.
  if (gun == nullptr || user == nullptr || !(user->HasGun(gun) || gun->Sharing != 0))
    gun = user != nullptr && user->guns.GetCount() > 0 ? user->guns.Get(0) : nullptr;
  // Stored after the check above, so the frame never takes another shooter's unshared gun from
  // here. It can be null when the user has no guns or there is no user.
  m_currentGun = gun;
  // The engine's thread reads the gun's no-fire time from the shot gate.
  m_targetEnd.SyncGunNoFireTime();
  if ((flags & 2) != 0 && user != nullptr) m_accessUser = AccessShooter{user->UserID, user->name};
  // A rifle has its own shot sound.
  m_targetShots.LoadShotSound();
  // The parameters go first, because the target selected or launched below should already fly for
  // the new gun and eye height.
  if (flags & 1) {
    ApplyGunParameters(user, gun, nullptr);
    m_views.SetEnvironment(FrameViewsPort::kSimulatorView, gun, user != nullptr ? user->eyeHeight : 0.0);
    // A target of kind 1000 is not started again either, whatever flag 8 says.
    if (!(flags & 8) && cycle.targetKind != 1000) {
      // A finished session stays installed: only one that runs has a target to launch again.
      if (!RunState().SessionRunning() && cycle.sessionMode != 5)
        SelectTarget(cycle.currentTarget, -1);
      else
        RelaunchCurrentTarget();
    }
  }
}

CWorldDefinition* FrameCore::GetLayout() { return &m_layout; }
// Returns cycle.currentStation, while GetCurrentStation just below returns cycle.currentTarget.
// The two numbers are not interchangeable, so check which one a caller needs.
int FrameCore::GetCurrentStand() { return cycle.currentStation; }
int FrameCore::GetCurrentStation() { return cycle.currentTarget; }
int FrameCore::GetFirstTrap() { return cycle.trapA; }
int FrameCore::GetSecondTrap() { return cycle.trapB; }

// 0 means the first rule and any other value the second. Null when that place is empty, as it is
// after ForgetLayoutObjects.
GameRule* FrameCore::GetGameTarget(int which) { return which == 0 ? cycle.gameTargetA : cycle.gameTargetB; }

// Searches the two current rules for the trap. A rule with the right trap that is no game target
// does not end the search, so the second one can still answer. Null means the trap has no game
// target now.
GameLaunchServices* FrameCore::GetGameLaunch(int trap) {
  for (GameRule* rule : {cycle.gameTargetA, cycle.gameTargetB}) {
    if (rule == nullptr || rule->GetTrapNumber() != trap) continue;
    if (CGameTarget* game = rule->AsGameTarget()) return game;
  }
  return nullptr;
}
// The position is ignored: whichever is asked for, the current shooter is returned, and GetGun
// does the same with the gun.
CUserDetails* FrameCore::GetShooter(int) { return m_currentUser; }
CGunDetails* FrameCore::GetGun(int) { return m_currentGun; }

// ---- the current layout ----

int FrameCore::ReloadCurrentLayout(int flags, const wchar_t* text) {
  // Reads the layout again, from its file or from the text given, and brings the frame's state and
  // the views into line with it. Success is -1; any other value is a load error, so callers
  // compare with -1 and not with 0. The views' own world is not loaded here: LoadLayoutFile and
  // OnTestPlate do that before calling.
  CAppData& app = m_app;
  LayoutLoadingPort& port = m_layoutLoading;
  port.ShowLayoutStatus(700);
  const bool fromText = (flags & kReloadFromText) != 0;
  // Only a reload from the file needs a path; one from text works with no current layout at all.
  if (!fromText && m_currentLayoutPath.IsEmpty()) return CWorldDefinition::kLoadNoFile;
  // A null text is read as an empty one, so the loader is not given a null pointer.
  const wchar_t* source = fromText ? (text != nullptr ? text : L"") : m_currentLayoutPath.GetString();
  // Reading replaces the layout's tables: a file that does not read leaves the current layout as
  // it was, so it is read once aside first (its error box, when it has none, shows then).
  {
    // The probe is a separate object and is dropped at the end of the block. Because of it a
    // failed reload can return before ForgetLayoutObjects, with the round order and game targets
    // still in place.
    CWorldDefinition probe(app);
    const int error =
        probe.Load(source, CWorldDefinition::kLoadKeepTilt | (fromText ? CWorldDefinition::kLoadText : 0));
    if (error != CWorldDefinition::kLoadOk) {
      port.ShowLayoutStatus(0);
      return error;
    }
  }
  // Reading frees the layout's rounds and game targets: whoever holds them lets go first (the
  // load's own boxes may let a projector view paint meanwhile).
  ForgetLayoutObjects();
  // A projector stands level: neither the layout's angle nor its ".custom" one tilts the room.
  const bool projector = !fromText && m_projectorWindow.Exists();
  if (projector) app.TiltAngle = 0;
  const int error =
      m_layout.Load(source, fromText ? CWorldDefinition::kLoadText
                                     : CWorldDefinition::kLoadTiltMessage | CWorldDefinition::kLoadCustom |
                                           (projector ? CWorldDefinition::kLoadKeepTilt : 0));
  if (error != CWorldDefinition::kLoadOk) return error;
  // The sums start again with the m_layout; a file that does not read has kept them above.
  cycle.score = cycle.targetsScored = cycle.roundScore = 0;
  ShowScoreText();

  // Has to follow the load: the angles are written into the targets just read, and room settings
  // loaded earlier would be lost with the old tables.
  LoadUserLayoutSettings();
  // The room stands of a layout fitted to the room, placed for the unit's engine.
  if (m_layout.GetRoomStandCount() > 0) {
    // Without an engine for the unit the stands are simply not placed.
    if (LayoutEngine* engine = port.UnitLayoutEngine()) m_layout.GetRoomStandPosition(*engine, kRoomStandDistance);
  }
  if ((m_layout.DisciplineFlags() & 0x1F0) != 0 && m_currentUser != nullptr && m_currentUser->Handicap > 0)
    m_layout.BuildTrapStands(m_currentUser->Handicap);
  // No target is selected in the fresh layout; the caller selects one. The round order is pointed
  // at the first round of the new tables, since the former one was freed with the old layout, and
  // is null when there are no rounds.
  cycle.currentStation = 0;
  cycle.currentTarget = 0;
  cycle.roundOrder = m_layout.GetRoundCount() > 0 ? m_layout.GetSquadOrder(0) : nullptr;
  cycle.roundPosition = -1;
  UpdateScoreCard();
  // The views show the new layout's scene afresh (their extents came with the views' world), the
  // main view alone until the views are arranged for "UnifiedView" below.
  m_windowOps.RefreshViews(true);
  m_sessionWindow.ShowMainViewOnly();

  // Either of the two flags clears the messages, but only kReloadClearCaptions also takes the
  // check mark off the command below.
  if ((flags & kReloadClearCaptions) != 0 || (flags & kReloadClearMessages) != 0)
    ClearViewMessages();
  else
    port.ShowLayoutCaptions(m_layout.GetInfoText(), m_layout.GetSecondInfoText());
  m_window.CheckCommand(32830, (flags & kReloadClearCaptions) == 0);
  if ((flags & kReloadKeepTitle) == 0) port.SetLayoutTitle(m_layout.GetDisplayName());
  port.SetScoringText(m_layout.HasScoringRules() ? 108 : 115);
  // The views as "UnifiedView" has them, and the layout's shot sound (a duck pond's own).
  m_sessionWindow.ArrangeViews();
  m_targetShots.LoadShotSound();
  m_targetPanes.UpdateLayoutSectionTitle();  // the kind of gun the layout is for
  m_views.SetEnvironment(FrameViewsPort::kSimulatorView, m_currentGun, m_currentUser ? m_currentUser->eyeHeight : 0.0);
  // The projector's views on the new layout: its caption, each view reset (with a projector
  // window) and given the new round's game targets and shot spread; the main form's mode buttons.
  m_projectorCycle.ShowLayoutCaption();
  m_projectorLaunch.ShowNewLayout();
  UpdateModeButtons();
  port.ShowLayoutStatus(0);
  for (const LayoutCommandState& state : LayoutCommandStates(m_layout))
    port.EnableLayoutCommand(state.id, state.enabled);
  port.RefreshRoomLayout();
  port.FocusMainView();
  return -1;
}

// Replaces the layout in the views and in the frame, then restores the shooter's settings, the
// target list and a selected target. False means the file did not load and the previous layout is
// back. With a shortcut its target, user and gun are applied too; without one no target is
// selected.
bool FrameCore::LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut) {
  CAppData& app = m_app;
  const CString resolved = ResolveLayoutPath(path, flags, app.dataFolder, app.layoutsFolder,
                                             [this](const CString& p) { return FileExists(p); });
  const CString previous = m_currentLayoutPath;
  // A file that does not load leaves the previous layout in the frame and in the views, and
  // nothing is stored: the views never show a layout the frame does not hold.
  auto restore = [&] {
    m_currentLayoutPath = previous;
    // At the first load there is no previous layout to return to, so only the path is put back.
    if (previous.IsEmpty()) return;
    m_views.LoadWorld(previous, 0);
    // The frame's layout is read again only if it was already replaced. When the probe in
    // ReloadCurrentLayout failed, it still holds the previous path and nothing needs to be done.
    if (m_layout.GetPath() != previous) ReloadCurrentLayout(kReloadKeepTitle);
  };
  m_views.Render(FrameViewsPort::kMainView, 0);
  // The views load first. If they fail, the frame's own layout has not been touched yet.
  if (!m_views.LoadWorld(resolved, 0)) {
    restore();
    return false;
  }
  m_currentLayoutPath = resolved;
  if (ReloadCurrentLayout(0) != -1) {
    restore();
    return false;
  }
  // Placed after both loads, so only a layout that really opened is kept as the start layout.
  if ((flags & kLoadStoreAsStart) != 0) app.WDFName = resolved;
  if (app.SimulatorHeadCount == 1) m_layout.ResetDisabledTargets();
  if (m_currentUser != nullptr) m_currentUser->LoadHoldPoints(m_layout);
  // With a shortcut the shooter is about to change, so the display waits until SetShooter has run
  // below.
  if (shortcut == nullptr) m_window.ShowShooter(m_currentUser, m_currentGun);
  m_layoutLoading.FillTargetList();
  // Set before a target is selected, so the selection does not run under the mode of an earlier
  // session.
  cycle.sessionMode = 1;
  if (shortcut != nullptr) {
    // A target the layout does not have leaves none selected.
    if (!SelectTarget(shortcut->target, -1)) SelectTarget(0, -1);
    SetShooter(shortcut->userId, shortcut->gunId, 5);  // nothing when no such shooter
    // Shown from the frame's own members, not from the shortcut, because the shooter stays
    // unchanged when the shortcut names one who does not exist.
    m_window.ShowShooter(m_currentUser, m_currentGun);
  } else {
    SelectTarget(0, -1);
  }
  m_views.Render(FrameViewsPort::kMainView, 2);
  m_layoutLoading.ShowNewLayout(app.FlyAround != 0);
  m_roomCommands.SendLaserPositions();
  // Both are needed: the caller's flag for an arcade start and the lowest bit of ArcadeOptions.
  const bool arcadeStart = (flags & kLoadArcadeStart) != 0 && (app.ArcadeOptions & 1u) != 0;
  if (arcadeStart) {
    m_views.SetEnvironment(FrameViewsPort::kSimulatorView, m_currentGun,
                           m_currentUser ? m_currentUser->eyeHeight : 0.0);
    m_engine.LoadDisplayOffsets();
  }
  m_targetCycle.RefreshProjectorTargets();  // of the target selected (the reload placed target 0's)
  // In arcade mode the game shows the new layout's start menu; otherwise the unit is armed.
  if (arcadeStart && m_arcade.GameMade() != nullptr)
    m_arcade.OpenStartMenu();
  else
    ArmArcadeShooting(2);
  m_layoutLoading.ShowLayoutStatus(452);
  return true;
}

// Returns -1 only when the running session refuses the change. A 0 does not say that a layout was
// loaded: it is also returned for a name that is not accepted and for a file that fails. The name
// Skeet would give Layouts4\Skeet.wdf below the install folder.
int FrameCore::LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut) {
  if (session != nullptr && !session->ConfirmChange()) return -1;
  StopTarget();
  // A name, not a path: a shortcut file cannot lead the load out of the installed layouts.
  if (!IsInstalledLayoutName(name)) return 0;
  LoadLayoutFile(m_app.installFolder + L"Layouts4\\" + name + L".wdf", flags, shortcut);
  return 0;
}

void FrameCore::OnCourseDesignerClosed(std::uintptr_t wParam) {
  m_layoutLoading.ShowMainViews();
  const CString designed = m_layoutLoading.DesignerLayoutPath();
  // A wParam of 1 or a missing file means there is no designed layout to open, and an earlier one
  // is loaded instead.
  if (wParam != 1 && FileExists(designed)) {
    LoadLayoutFile(designed, kLoadStoreAsStart);
    m_app.AddRecentLayout(designed);
  } else {
    CString fallback = m_currentLayoutPath;
    // The recent layout takes precedence over the current one, and the starter layout is used only
    // when both are missing. So the frame leaves the designer with some layout to load.
    if (const CString* recent = m_app.GetRecentLayout(0, true)) fallback = *recent;
    if (fallback.IsEmpty()) fallback = m_app.starterLayoutFile;
    LoadLayoutFile(fallback, kLoadStoreAsStart);
  }
  m_layoutLoading.CloseDesignerWindows();
}

int FrameCore::PrepareCurrentTargets(bool checkStart) {
  const int result = m_targetCycle.PrepareCurrentTargets(checkStart);
  // During a replay the buttons stay as they are; otherwise they follow the game targets just
  // prepared.
  if (!m_replay.Replaying()) UpdateModeButtons();
  return result;
}

// Drops the pointers into the layout's tables, first the projector's and then the cycle's. It has
// to run before m_layout is loaded again, as a pointer kept over the load would refer to freed
// rounds or rules. Until new targets are prepared, GetGameTarget returns null.
void FrameCore::ForgetLayoutObjects() {
  m_projectorLaunch.ClearGameTargets();
  cycle.roundOrder = nullptr;
  cycle.gameTargetA = cycle.gameTargetB = nullptr;
}

void FrameCore::UpdateModeButtons() {
  // Two conditions give mode 2: a projector window and at least one target whose scoring rule is
  // not set. In all other cases the mode is 1.
  const bool projectedTargets = m_afterShow.ProjectorWindowExists() && m_layout.CountUnsetScoringRules() > 0;
  const CGameTarget* first = cycle.gameTargetA != nullptr ? cycle.gameTargetA->AsGameTarget() : nullptr;
  // The second argument is true only when the first rule is a game target without motion; with no
  // rule, or one of another type, it is false.
  m_afterShow.SetModeButtons(projectedTargets ? 2 : 1, first != nullptr && !first->HasMotion());
}

void FrameCore::SelectTargetTraps() {
  // The sessions rebuild a trap discipline's targets: the frame takes the current record's traps.
  const LayoutTarget* record = m_layout.GetTarget(cycle.currentTarget);
  // A missing record gives trap 0 for both, and the targets are then prepared from that, so the
  // traps of the former target do not remain.
  cycle.trapA = record != nullptr ? record->firstTrap : 0;
  cycle.trapB = record != nullptr ? record->secondTrap : 0;
  PrepareCurrentTargets(false);
}

// Returns the chooser's value, or -1 when it was left without a choice. OnOpenLayout acts on two
// values: 0 opens the layout and stores it for the next start, 2 opens it for design and does not
// store it. The chosen path is left in m_layoutChooserPath, which is emptied on cancel.
int FrameCore::ChooseLayout() {
  const LayoutChooserPort::Result chosen = m_chooser.Run(m_currentLayoutPath, kLayoutChooserStartMode);
  if (chosen.answer != 1) {
    m_layoutChooserPath.Empty();
    return -1;
  }
  m_layoutChooserPath = chosen.path;
  m_sleep.Sleep(1000);
  return chosen.value;
}

void FrameCore::OnOpenLayout() {
  // A refused change leaves before anything is stopped or saved, so the running session goes on
  // undisturbed.
  if (session != nullptr && !session->ConfirmChange()) return;
  // A squad shot before the choice is shot again on whatever layout is current after it.
  const bool squadWasShot = cycle.sessionMode == kSessionSquad;
  // The plate's layout is borrowed: it is given back before another is chosen, else the chosen
  // layout would replace the saved one and the user's layout be lost.
  if (testPlateOn) OnTestPlate();
  // A multi-shooter training belongs to its layout: it ends with the choice.
  if (m_training.TrainingLoaded())
    m_sessionControl.CloseSession();
  else
    StopTarget();
  DeleteSceneObjects();
  ClearViewMessages();
  // The layout counts as borrowed while the chooser is open: RestorePreviousLayout finds the path
  // and target here after a cancel, and settings written meanwhile would store this target.
  savedLayoutPath = m_currentLayoutPath;
  savedTarget = cycle.currentTarget;
  const int result = ChooseLayout();
  if (result == 0 || result == 2) {
    // The old layout is given up, so nothing may remain to be restored. With the path empty,
    // WriteExitSettings takes the current target again and not the saved one.
    savedLayoutPath.Empty();
    LoadLayoutFile(m_layoutChooserPath,
                   result == 0 ? kLoadPreferLayoutsFolder | kLoadStoreAsStart : kLoadPreferLayoutsFolder);
    if (result == 2) {
      m_window.PostCommand(32877);  // design mode
      // Leaves before the squad command at the end, so a squad is not started again while the
      // layout is being designed.
      return;
    }
  } else {
    RestorePreviousLayout();
    m_views.SetStandView(FrameViewsPort::kMainView);
  }
  // The squad is checked again here because closing the training or loading a layout may have
  // ended it. The mode was remembered before the load, which sets it to 1. The command is posted,
  // so it runs after this one has finished.
  if (squadWasShot && activeSquad != nullptr) m_window.PostCommand(32898);  // shoot the squad
}

void FrameCore::OnTestPlate() {
  // Switches the plate on or off. Mode 5 does not allow either, and a session that refuses the
  // change keeps the present layout.
  if (cycle.sessionMode == 5 || (session != nullptr && !session->ConfirmChange())) return;
  StopTarget();
  if (testPlateOn) {
    // The order is that of taking things down: the pattern test and the scene's objects go while
    // the plate is still the current layout, and only then is the user's layout brought back.
    m_shotTestPart.EndPatternTest();  // a pattern test on the plate ends with it
    DeleteSceneObjects();
    m_views.Render(FrameViewsPort::kMainView, 0);
    testPlateOn = false;
    m_shotTestPart.ForgetShownShot();
    // The user's layout and target back; the commands enabled and the session-layout flag cleared.
    RestorePreviousLayout();
    m_sessionControl.ShowMainFormPanel(false);
    m_layoutLoading.ShowTestPlate(false, CString());
    return;
  }
  // A session is closed before the layout is saved: closing gives back a layout it borrowed, and
  // the plate must keep the user's own.
  if (session != nullptr) m_sessionControl.CloseSession();
  // A plate that cannot be loaded leaves the layout as it is.
  const CString plate = m_app.testPlateLayoutFile;
  if (!m_views.LoadWorld(plate, 0)) return;
  // The old path and target are held in local variables until the plate has loaded. The members
  // are written only after that, so a failure leaves no sign of a borrowed layout behind.
  const CString previous = m_currentLayoutPath;
  const int previousTarget = cycle.currentTarget;
  m_currentLayoutPath = plate;
  ClearViewMessages();
  if (ReloadCurrentLayout(kReloadClearCaptions) != -1) {
    // The views already show the plate at this point, so they have to be given the previous layout
    // again, not just the frame's path.
    m_currentLayoutPath = previous;
    if (!previous.IsEmpty()) m_views.LoadWorld(previous, 0);
    return;
  }
  // From here on the plate is a borrowed layout: the flag, the saved path and the saved target
  // belong together, and the next call of this command uses them to give the user's layout back.
  sessionLayout = true;
  savedLayoutPath = previous;
  savedTarget = previousTarget;
  testPlateOn = true;
  // The commands in this list are disabled while the layout is borrowed, and become available
  // again when it is given back.
  for (const unsigned id : BorrowedLayoutCommands()) m_layoutLoading.EnableLayoutCommand(id, false);
  m_layoutLoading.FillTargetList();
  // The plate's third distance; a plate layout of fewer targets shows its first.
  if (!SelectTarget(3, -1)) SelectTarget(1, -1);
  m_layoutLoading.ShowTestPlate(true, m_layout.GetDisplayName());
}

// ---- the current shooter and gun ----

void FrameCore::ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void*) {
  // Applies the user and the gun independently, so either may be null and its values then stay as
  // they were. The third argument is not used. The layout's stands and hold points and the
  // session's copy of the gun data are refreshed too, which is why this also runs when only the
  // shooter changed.
  CAppData& app = m_app;
  if (gun != nullptr) {
    app.environment.barrelLength = static_cast<float>(gun->barrelLength);
    app.environment.muzzleAngles[0] = static_cast<float>(gun->muzzleAdjustment[0]);
    app.environment.muzzleAngles[1] = static_cast<float>(gun->muzzleAdjustment[1]);
  }
  if (user != nullptr) {
    app.ShooterHeight = static_cast<float>(user->eyeHeight);
    app.UsableWall = static_cast<float>(user->eyeHeight);
  }
  // Null means there are no records to write to; the gun's values in the environment are set
  // anyway, but the session is not told.
  std::uint8_t* records = m_currentObjects.ShotParameterRecords();
  if (records != nullptr && gun != nullptr) {
    // A result other than 0 means the gun's choke was not known, and the user is warned; the
    // remaining steps still run.
    if (WriteShotParameterRecords(records, *gun, app) != 0) m_currentObjects.ShowWarningText(UnknownChokeWarning(*gun));
  }
  if (user != nullptr) user->LoadHoldPoints(m_layout);
  if ((m_layout.DisciplineFlags() & 0x1F0) != 0 && m_currentUser != nullptr && m_currentUser->Handicap > 0)
    m_layout.BuildTrapStands(m_currentUser->Handicap);
  if (session != nullptr && records != nullptr) {
    ShotRecord first{};
    // Copies the smaller of the two sizes, so it neither reads past the first record nor writes
    // past the local one. If the record is the shorter, the rest of the local copy stays zero from
    // its initialisation.
    std::memcpy(static_cast<void*>(&first), records,
                sizeof first < kShotParameterRecordSize ? sizeof first : kShotParameterRecordSize);
    session->OnGunParametersSet(&first);
  }
  LoadUserLayoutSettings();
}

// Replaces pointers to a user or gun that is no longer in the list. A missing user gives way to
// the first user with that user's first gun; a user who is still there keeps their place and only
// a missing gun is replaced. When nobody is left both become null.
void FrameCore::KeepShooterInList() {
  const CUserDetailsArray* users = m_app.users.get();
  // Looks through the guns of all users, not just the current one, because the current gun may be
  // a shared gun of somebody else. Without a list nothing is held.
  const auto held = [users](const CGunDetails* gun) {
    for (int i = 0; users != nullptr && i < users->GetCount(); ++i)
      if (users->Get(i)->HasGun(gun)) return true;
    return false;
  };
  // The gun a rifle target gives back at its end goes when its owner deleted it.
  m_rifleSession.ForgetSavedGunUnlessHeld(users);
  if (users == nullptr || !users->Contains(m_currentUser)) {
    m_currentUser = users != nullptr ? users->Get(0) : nullptr;
    m_currentGun = m_currentUser != nullptr ? m_currentUser->guns.Get(0) : nullptr;
  } else if (!held(m_currentGun)) {
    m_currentGun = m_currentUser->guns.Get(0);
  }
  m_targetEnd.SyncGunNoFireTime();
}

// Lets go of every place that still points to the user. The object must still be alive, as its
// address and guns are read here, while the list must already have dropped it: KeepShooterInList
// changes the current shooter only when the list does not contain it.
void FrameCore::OnUserLeaving(CUserDetails& user) {
  const auto holds = [&user](const UserPointers& list) {
    return std::find(list.begin(), list.end(), &user) != list.end();
  };
  const bool inSquad =
      activeSquad != nullptr && (holds(activeSquad->GetMembers()) || holds(activeSquad->GetLoginList()));
  const bool inTraining = m_training.Training() != nullptr && m_training.Training()->FindEntryForUser(&user) != nullptr;
  // A squad or training cannot go on without one of its people, so the session is closed as a
  // whole. This comes first, while the pointers inside the squad and the entries are still valid.
  if (inSquad || inTraining) m_sessionControl.CloseSession();
  // A round's card without its shooter has nothing left to send.
  if (m_onlineScorecard != nullptr && m_onlineScorecard->Shooter() == &user) {
    m_onlineScorecard->SetShooter(nullptr);
    m_onlineScorecard->Reset();
  }
  CRifleSimulation* simulation = RifleSimulation();
  // The simulation is detached only if it follows this user; another shooter's aim source stays
  // connected.
  if (simulation != nullptr && simulation->AttachedShooter() == &user) simulation->AttachAimSource(nullptr);
  // The guns count as well as the user: somebody else may be shooting with a shared gun of the one
  // who leaves, or a rifle target may be keeping one to give back.
  if (m_currentUser == &user || user.HasGun(m_currentGun) || user.HasGun(m_rifleSession.SavedGun()))
    KeepShooterInList();
}

void FrameCore::OnGunLeaving(CUserDetails&, CGunDetails& gun) {
  // The same check for a single gun. A gun that is neither current nor saved by the rifle session
  // needs no action.
  if (m_currentGun == &gun || m_rifleSession.SavedGun() == &gun) KeepShooterInList();
}

// Returns 1 once the current user has a gun. A current user with guns is accepted at once and
// m_currentGun is left alone; otherwise the first user who has a gun becomes current. Only when
// nobody in the list has one is the user asked to enter a gun, so the dialogs do not appear as
// long as some shooter can be used.
int FrameCore::EnsureUserHasGun() {
  if (m_currentUser != nullptr && m_currentUser->guns.GetCount() > 0) return 1;
  if (CUserDetailsArray* users = m_app.users.get()) {
    for (int i = 0; i < users->GetCount(); ++i) {
      CUserDetails* user = users->Get(i);
      if (user != nullptr && user->guns.GetCount() > 0) {
        m_currentUser = user;
        m_currentGun = user->guns.Get(0);
        return 1;
      }
    }
  }
  // Nobody to give a gun to: the caller keeps what it has.
  if (m_currentUser == nullptr) return 0;
  // Repeats until a gun exists or one of the three steps is turned down: the question, the
  // password or the user dialog. Closing the dialog with success but without adding a gun brings
  // the question back.
  while (m_currentUser->guns.GetCount() == 0) {
    const int answer = ShowMessageBox(RootMessage(419, {m_currentUser->name}), RootMessage(1, {}),
                                      msgbox::kYesNo | msgbox::kIconQuestion);
    if (answer != msgbox::kIdYes) return 0;
    if (m_userCommands.AskOwnPasswordOrSet(*m_currentUser) != 1) return 0;
    if (m_userCommands.RunUserDialog(*m_currentUser, true).result != 1) return 0;
    // Saved after each accepted dialog, even if it added no gun, so other changes made there are
    // kept when the next question is answered with no.
    if (m_app.users) m_app.users->SaveToFile(m_app.usersFile);
  }
  m_currentGun = m_currentUser->guns.Get(0);
  return 1;
}

void FrameCore::LoadUserLayoutSettings() {
  // The view angles are the shooter's own; without a shooter the layout's stay.
  if (m_currentUser != nullptr) {
    // The angles are stored by shooter name, one for each target, so a renamed shooter is looked
    // up under the new name.
    for (int i = 0; i < m_layout.GetTargetCount(); ++i) m_layout.LoadViewAngle(i, m_currentUser->name.GetString());
  }
  m_layout.LoadSimAngle();
  m_layout.LoadRoomSettings(0);
}

void FrameCore::SetStationAngle(int degrees) {
  // One full turn is added to a negative angle: -90 becomes 270. An angle of -360 or less would
  // stay negative or become 0 after this single step, so callers should pass values above it.
  if (degrees < 0) degrees += 360;
  // With no target selected the angle goes to the first target, since numbering begins at 1.
  LayoutTarget* target = m_layout.GetTarget(cycle.currentTarget > 0 ? cycle.currentTarget : 1);
  // The stored angle is compared as a whole number, so a fraction does not count as a difference.
  // When nothing changes the camera is not moved again.
  if (target == nullptr || static_cast<int>(target->viewAngle) == degrees) return;
  target->viewAngle = degrees;
  // The main view's camera at the stand, looking the new way.
  m_views.SetStandView(FrameViewsPort::kMainView);
}

void FrameCore::RelaunchCurrentTarget() {
  // The traps come from the cycle, so the same target flies again with whatever gun and
  // environment are set now. It has to be prepared before it runs.
  PrepareTargets(cycle.trapA, cycle.trapB, true, 0);
  RunTarget(0);
}

void FrameCore::OnAlignMuzzle() { m_shooterCommands.OnAlignMuzzle(); }

// Carries out a command that concerns the shooter, the gun or the layout. True means the
// identifier was recognised, not that the command succeeded or that the user completed its dialog;
// false lets the caller offer it elsewhere.
bool FrameCore::RunCurrentObjectsCommand(unsigned id) {
  switch (id) {
    case 32782:
      m_shooterCommands.OnManageUsers(false);
      return true;
    case 32848:
      m_shooterCommands.OnEditSquads();
      return true;
    case 32783:
    case 32784:
      // One method serves both commands; the first argument is true for 32783 and false for 32784.
      m_shooterCommands.OnEditEquipment(id == 32783, 0);
      return true;
    case 57601:
      OnOpenLayout();
      return true;
    case 32799:
    case 32911:
      OnTestPlate();
      return true;
    case 32867:
      m_shooterCommands.OnAlignMuzzle();
      return true;
    case 32919:
      m_shooterCommands.OnAutoReleaseSettings();
      return true;
    case 33006:
      m_shooterCommands.OnVoiceReleaseSettings();
      return true;
    case 32975:
      m_commandLinePart.OnImportWorld();
      return true;
    case 32850:
      m_layoutTables.OnATATrapSettings();
      return true;
    case 32800:
      m_layoutTables.OnHandicapYardage();
      return true;
    case 32802:
      m_layoutTables.OnOlympicTrapTable();
      return true;
    case 32803:
      m_layoutTables.OnUniversalTrenchTable();
      return true;
    default:
      return false;
  }
}

// True allows the window to close. The session is asked first, so a refusal leaves the gun motion
// and everything else running.
bool FrameCore::OnClose() {
  if (session && !session->ConfirmChange()) return false;
  if (m_window.IsDesignerVisible()) {
    // With the designer open the close is turned down and a command is posted to it instead, so
    // the frame has to be closed again afterwards.
    m_window.PostCommand(32955);
    return false;
  }
  if (m_gunMotion.Exists()) {
    // Recording has to stop while the connection still exists, so it comes before the shutdown.
    m_gunMotion.StopRecording();
    m_gunMotion.Shutdown();
  }
  m_sessionControl.EndForExit();
  return true;
}

void FrameCore::OnViewButton(std::uintptr_t wParam) {
  const ViewButtonAction action = ViewButtonFor(wParam);
  // Number 1 means the second view; every other number falls back to the main view.
  const auto view = action.view == 1 ? FrameViewsPort::kSecondView : FrameViewsPort::kMainView;
  const unsigned state = ViewButtonTitleState(action.view, action.newState);
  switch (action.kind) {
    case ViewButtonAction::kStandView:
      m_views.SetStandView(view);
      m_views.SetTitleText(view, action.titleMessage, state);
      break;
    case ViewButtonAction::kEvaluateShot: {
      m_views.ClearDisplayObjects();
      float pose[6] = {};
      const int gunType = m_currentGun ? m_currentGun->GunType : 0;
      // Without a result the camera and the title stay as they are. On success the evaluation has
      // filled the six pose values, which place the camera before the view is drawn.
      if (!m_views.EvaluateLastShot(view, ViewButtonEvaluationFlags(gunType, m_replay.Replaying()), pose)) break;
      m_views.Look(view, pose);
      m_views.Render(view, 0);
      m_views.SetTitleText(view, action.titleMessage, state);
      break;
    }
    case ViewButtonAction::kNothing:
      break;
  }
}

void FrameCore::OnViewHelp() { m_window.ShowHelpPage(ResultHelpPage(testPlateOn, RunState().StopMotionActive())); }

void FrameCore::OnTooFarWarning() {
  // Does nothing if the distance was cleared after the warning had been sent, because the timer is
  // gone by then.
  if (tooFarTimer) tooFarTimer->PlayWarning();
}

void FrameCore::OnServoExerciseDone() {
  // The unit is armed again after the exercise only when the lowest bit of ArcadeOptions is set.
  if (m_app.ArcadeOptions & 1u) ArmArcadeShooting(2);
}

void FrameCore::OnUploadScore(unsigned code) {
  // The session's presence is passed into the decision, and the call after it relies on a no when
  // there is none: UploadScoreWanted must keep returning false for a missing session.
  if (UploadScoreWanted(code, session != nullptr)) session->UploadScore();
}

// Changes the unit and redraws what shows distances. Any value other than 0 turns into 0, and 0
// turns into 1. A session shows its own distances; without one the panels do. For the test plate
// the station and target numbers, which count from 1, become indexes from 0, so 3 is passed as 2,
// and an unset 0 stays 0.
void FrameCore::ToggleUnits() {
  m_app.ImperialMeasures = m_app.ImperialMeasures ? 0 : 1;
  // Reads the value just changed: text 16 belongs to imperial measures and 15 to metric ones.
  m_window.SetUnitsPaneText(m_app.ImperialMeasures ? 16 : 15);
  // The target's distances in the new unit.
  if (session != nullptr)
    session->ShowTargetDistances(&m_layout, cycle.currentStation, cycle.trapA, cycle.trapB);
  else
    m_panels.ShowTargetDistances(cycle.currentStation, cycle.trapA, cycle.trapB);
  // The test plate's shooter and the shot tests' result texts carry distances too.
  if (testPlateOn)
    m_engine.ShowShooterInMainView(cycle.currentStation > 0 ? cycle.currentStation - 1 : 0,
                                   cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  m_shotTestPart.RedrawShotTestDisplay();
}

bool FrameCore::RunTableCommand(unsigned id) {
  // The replay is asked first and the settings only if it declines, so an identifier handled by
  // either never reaches the table below.
  if (m_replay.RunCommand(id) || m_settings.RunCommand(id)) return true;
  switch (id) {
    case 57665:
      m_window.PostClose();
      return true;
    case 32994:
      m_window.CheckCommand(id, !m_window.IsCommandChecked(id));
      return true;
    case 32991:
      m_targetPanes.OnToggleUnifiedView();
      return true;
    case 32779:
      m_views.StartAimView();
      return true;
    case 33014:
      m_views.ParkLasers();
      return true;
    case 33030:
      m_sessionWindow.OpenTargetPractice((m_app.ViewState & 1u) != 0);
      return true;
    case 32921:
      m_windowOps.OnToggleProjector();
      return true;
    case 32881:
    case 32989:
    case 32990:
    case 32882:
    case 32987:
    case 32883: {
      const int size = ResultFontSizeAfter(id, m_app.ResultFontSize);
      // The size is set only if it differs, so a command that leads to the size already in use
      // changes nothing on the screen but still counts as handled.
      if (size != m_app.ResultFontSize) m_windowOps.SetResultFontSize(size);
      return true;
    }
    case 32868:
    case 32869:
      // 32868 moves one shot forward and 32869 one back. The neighbouring number is passed on
      // without a check here, so the log has to deal with a step beyond its first or last shot.
      // Without a log the command is accepted and does nothing.
      if (ReplayLogPort* log = m_replay.Log()) log->ReplayShot(log->CurrentShot() + (id == 32868 ? 1 : -1));
      return true;
    case 32955:
    case 32961:
    case 32962:
    case 32965:
    case 32966:
    case 32968:  // the course designer's commands: nothing while it does not exist
    case 57600:
    case 32979:
    case 33020:
    case 32855:
    case 32977:
      return true;
    default:
      // Not owned: the frame owns this object through m_links, so the reference stays valid as
      // long as the links exist.
      return false;
  }
}
