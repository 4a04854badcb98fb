// What the frame's parts reach of FrameCore: one object that implements each part's interface
// over the frame, so that no part includes frame_core.h. Only the frame's own sources include it.
#pragma once
#include "app/frame_core.h"

// Forwards the calls of four parts to one frame, nearly all of them in a single step and without
// state of its own. Where several interfaces declare the same function, such as Cycle, one
// override here serves them all, so its signature has to keep matching each of them. Accessors
// that return references give the parts the frame's live objects, and a change made by one part is
// seen at once by the frame and the others.
class FrameCore::PartLinks final : public FrameForReplay,
                                   public FrameForCourseWalk,
                                   public FrameForArcade,
                                   public FrameForCoaching {
 public:
  // Only binds the reference and reads nothing from the frame, which has to outlive this object.
  explicit PartLinks(FrameCore& frame) : m_frame(frame) {}

  // ---- FrameForReplay ----
  CycleSystemPort& System() override { return *m_frame.m_system; }
  // The pointer is dereferenced unchecked, so the engine must be set before a part asks for it.
  CycleEnginePort& Engine() override { return *m_frame.m_engine; }
  TargetPanesPort& Panes() override { return m_frame.TargetPanes(); }
  TargetCycleState& Cycle() override { return m_frame.cycle; }
  TargetRunState& Run() override { return m_frame.run; }
  ProjectorCycleSteps& ProjectorCycle() override { return m_frame.projectorCycle; }
  CWorldDefinition& Layout() override { return m_frame.layout; }
  // A writable reference: assigning to it changes the frame's own path, and loads nothing by
  // itself.
  CString& CurrentLayoutPath() override { return m_frame.currentLayoutPath; }
  CString& SavedLayoutPath() override { return m_frame.savedLayoutPath; }
  int& SavedTarget() override { return m_frame.savedTarget; }
  // Defined in the .cpp, which includes the session's header for the call to ConfirmChange.
  bool MayLeaveForReplay() override;
  void StopTarget() override { m_frame.StopTarget(); }
  void ClearViewMessages() override { m_frame.ClearViewMessages(); }
  void ShowMainFormPanel(bool force) override { m_frame.ShowMainFormPanel(force); }
  void LoadWorld(const CString& path) override { m_frame.m_views->LoadWorld(path, 0); }
  int ReloadCurrentLayout(int flags) override { return m_frame.ReloadCurrentLayout(flags); }
  void FillStandCombo() override { m_frame.FillStandCombo(); }
  void CheckCommand(unsigned id, bool check) override { m_frame.m_window->CheckCommand(id, check); }
  void ResetTargetState() override { m_frame.ResetTargetState(); }
  void SetStatusMessage(int message) override { m_frame.SetStatusMessage(message); }
  void UpdateAnchorErrors() override { m_frame.UpdateAnchorErrors(); }
  void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) override { m_frame.SetShooter(user, gun, flags); }
  void SyncShotGate() override { m_frame.SyncShotGate(); }
  void ShowShotDisplay(int mode, const double* cameraPose) override { m_frame.ShowShotDisplay(mode, cameraPose); }

  // ---- FrameForCourseWalk (and System, Cycle, Run, StopTarget, ResetTargetState above) ----
  CyclePanelsPort& Panels() override { return *m_frame.m_panels; }
  FrameSettingsPort* Settings() override { return m_frame.settingsPort; }
  // Null while no session exists, so a caller has to test it before use.
  CShootingSession* Session() override { return m_frame.session; }
  bool SessionRefusesChange() override { return m_frame.SessionRefusesChange(); }
  void CancelTooFarWarning() override;
  void RefreshProjectorTargets() override { m_frame.RefreshProjectorTargets(); }
  void ArmArcadeShooting(int flags) override { m_frame.ArmArcadeShooting(flags); }

  // ---- FrameForArcade (and Engine, Cycle, Layout, SetShooter, ArmArcadeShooting above) ----
  CUserDetails* CurrentUser() override { return m_frame.currentUser; }
  CGunDetails* CurrentGun() override { return m_frame.currentGun; }
  // The view is fixed here to the simulator's, so the caller passes just the gun and the eye
  // height.
  void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) override {
    m_frame.m_views->SetEnvironment(FrameViewsPort::kSimulatorView, gun, eyeHeight);
  }
  CString ScoreText() override { return m_frame.ScoreText(); }
  bool GetScoreString(int groupSize, CString& marks) override { return m_frame.GetScoreString(groupSize, marks); }
  int LayoutOptions(int word) override { return m_frame.LayoutOptions(word); }
  // A borrowed pointer: the frame keeps ownership, and it is null when there is no active squad.
  CActiveSquad* ActiveSquad() override { return m_frame.activeSquad.get(); }
  FrameTraining& Training() override { return m_frame.Training(); }

  // ---- FrameForCoaching (and System, Engine, Cycle, Run, Layout above) ----
  const LayoutTarget* GetStationName() override { return m_frame.GetStationName(); }
  // Writes the field of the stop-motion part directly; no other step of the frame runs with it.
  void SetStopMotionTrap(int trap) override { m_frame.StopMotionPart().stopMotionTrap = trap; }
  bool GetStopMotionPosition(float position[3], int i) override { return m_frame.GetStopMotionPosition(position, i); }
  void LeaveStopMotion(int resume) override { m_frame.LeaveStopMotion(resume); }
  // Gives null when the frame has no projector window, so the port's presence doubles as the test
  // for the window.
  ProjectorWindowPort* ProjectorWindow() override {
    return m_frame.HasProjectorWindow() ? m_frame.projectorWindowPort : nullptr;
  }
  void PostCommand(unsigned id) override { m_frame.Window().PostCommand(id); }
  bool StartSession(int type, int option) override { return m_frame.StartSession(type, option); }
  void RunTarget(int speedPercent) override { m_frame.RunTarget(speedPercent); }
  int RunTrialTarget(int speedPercent) override { return m_frame.RunTrialTarget(speedPercent); }
  int DrawFlightPaths() override { return m_frame.DrawFlightPaths(); }

 private:
  // A reference, so the links stay bound to the same frame for their whole life.
  FrameCore& m_frame;
};
