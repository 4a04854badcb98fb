// The coaching script's commands, a round's target chosen elsewhere, the flight path after a
// layout loads, the side panel's layout title and the projector's claim on the main view's pane.
// All run on the window thread from posted messages.
#include "app/target_panes.h"

#include "app/frame_core.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"

namespace {

constexpr unsigned kShootLayoutCommand = 32776;
constexpr unsigned kShootTargetCommand = 32775;
constexpr unsigned kReleaseCommand = 32909;
constexpr unsigned kSelectRoundTargetMessage = 0x400 + 55;
constexpr int kRifleTargetKind = 1000;
// The projector group's session states: a target begins, the coached trap is A or B.
constexpr int kTargetBeginsState = 0x8000;
constexpr int kCoachedTrapA = 1;
constexpr int kCoachedTrapB = 2;
// Coaching shows the clays at this time of their flight: before it.
constexpr int kBeforeFlightMs = -1;
constexpr int kFlightPathTour = 3;

}  // namespace

CString LayoutSectionTitle(const CString& roomLayout, const CString& kindText, bool rifleSessionRunning) {
  if (rifleSessionRunning) return roomLayout;
  return roomLayout + L" " + kindText;
}

bool ProjectorTakesPane(const ProjectorPaneInput& in) {
  return in.projectorView && (in.unifiedView || in.plinking || in.practical);
}

TargetPanesPort& FrameCore::TargetPanes() const { return *targetPanes; }

void FrameCore::ShowCoachedTrapState() {
  if (!CoachingHolds() || coachingHost == nullptr) return;
  ProjectorCoachingMarks& marks = coachingHost->CoachingProjector();
  if (!marks.HasViews()) return;
  marks.SetSessionState(coachingScript->IsCurrentTrap(cycle.trapB) ? kCoachedTrapB : kCoachedTrapA);
  marks.Redraw(true);
}

void FrameCore::OnCoachingCommand(unsigned code, std::intptr_t value) {
  ProjectorCoachingMarks* marks = coachingHost != nullptr ? &coachingHost->CoachingProjector() : nullptr;
  switch (code) {
    case kCoachingScoreCounts:
      // Only the target's marks are left, hidden, for the release.
      if (marks != nullptr) marks->SetScoreCounts(cycle.currentTarget, 0);
      Window().PostCommand(kReleaseCommand);
      return;
    case kCoachingRunTarget:
      // A session that could not start (the unit not ready) runs no target.
      if (!run.sessionRunning && !StartSession(1, 0)) return;
      RunTarget(0);
      m_system->KillTimer(kCountdownTimer);
      return;
    case kCoachingShowPair:
      if (cycle.trapB == 0) return;
      DrawFlightPaths();
      m_engine->InvalidateViews();
      if (marks == nullptr) return;
      marks->BlankScreenOff();
      marks->SetSessionState(kTargetBeginsState);
      marks->SetSessionState(coachingScript != nullptr && coachingScript->IsCurrentTrap(cycle.trapB) ? kCoachedTrapB
                                                                                                     : kCoachedTrapA);
      marks->Redraw(true);
      return;
    case kCoachingRunTrialTarget:
      if (HasProjectorWindow()) projectorWindowPort->StartTarget();
      LeaveStopMotion(0);
      if (!run.sessionRunning && !StartSession(1, 0)) return;
      RunTrialTarget(static_cast<int>(value));
      Window().PostCommand(kReleaseCommand);
      return;
    case kCoachingLaunchOnProjector:
      if (HasProjectorWindow()) {
        int precision[2] = {};
        layout.GetPrecision(cycle.currentTarget - 1, precision);
        projectorWindowPort->LaunchTarget(cycle.trapA, cycle.trapB, cycle.targetKind, 1.0, precision[0], precision[1]);
        // Each set trap's clay as it stands before its flight.
        if (marks != nullptr) marks->ShowClaysAt(cycle.trapA, cycle.trapB, kBeforeFlightMs);
      }
      return;
    default:
      return;
  }
}

void FrameCore::PostSelectRoundTarget(int target, int round) {
  m_system->PostFrameMessage(kSelectRoundTargetMessage, static_cast<std::uintptr_t>(target), round);
}

void FrameCore::OnSelectRoundTarget(int target, int round) {
  if (target == 0) {
    cycle.currentRound = round;
    cycle.roundOrder = layout.GetSquadOrder(round);
  }
  TargetPanesPort& panes = TargetPanes();
  panes.FillTargetList();
  // A target the layout does not have is not shot: the shoot command would take whatever
  // target was current instead.
  if (!SelectTarget(target, -1)) return;
  if (run.sessionRunning) {
    FinishSession(true);
    EndSessionMode();
    panes.FillTargetList();
    SelectTarget(target, -1);
  }
  Window().PostCommand(target < 1 ? kShootLayoutCommand : kShootTargetCommand);
}

void FrameCore::OnShowFlightPath() { TargetPanes().ShowFlightPath(kFlightPathTour); }

void FrameCore::UpdateLayoutSectionTitle() {
  const bool rifleSession = run.sessionRunning && cycle.targetKind == kRifleTargetKind;
  const CString kind = rifleSession ? CString() : m_system->RootMessage(kLayoutKindMessages + layout.GetGunType(), {});
  TargetPanes().SetSectionTitle(
      0, LayoutSectionTitle(m_system->RootMessage(kLayoutSectionMessage, {}), kind, rifleSession));
}

void FrameCore::OnToggleUnifiedView() {
  sessionWindow.ShowMainViewOnly();
  m_app->UnifiedView = m_app->UnifiedView != 0 ? 0 : 1;
  UpdateProjectorPane(true);
}

bool FrameCore::UpdateProjectorPane(bool check) {
  TargetPanesPort& panes = TargetPanes();
  if (check) {
    ProjectorPaneInput in;
    in.projectorView = panes.HasProjectorView();
    in.unifiedView = m_app->UnifiedView != 0;
    in.plinking = (layout.DisciplineFlags() & (layout::kPopup | layout::kStatic | layout::kLight)) != 0;
    in.practical = (layout.PlayOptions() & layout::kPractical) != 0;
    const bool take = ProjectorTakesPane(in);
    if (take != projectorInPane) {
      projectorInPane = take;
      // The projector's targets are brought up to date before its view is shown.
      if (take) {
        projectorLaunch.PrepareGameTargets(run.sessionRunning);
        RefreshProjectorTargets();
      }
      panes.SetProjectorPane(take);
    }
  }
  panes.RefreshFrameLayout();
  return projectorInPane;
}
