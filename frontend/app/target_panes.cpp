// A round's target chosen elsewhere, the flight path after a layout loads, the side panel's layout
// title and the projector's claim on the main view's pane. All run on the window thread from
// posted messages.
#include "app/target_panes.h"

#include "app/frame_core.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"

namespace {

constexpr unsigned kShootLayoutCommand = 32776;
constexpr unsigned kShootTargetCommand = 32775;
constexpr unsigned kSelectRoundTargetMessage = 0x400 + 55;
constexpr int kRifleTargetKind = 1000;
constexpr int kFlightPathTour = 3;

}  // namespace

CString LayoutSectionTitle(const CString& roomLayout, const CString& kindText, bool rifleSessionRunning) {
  if (rifleSessionRunning) return roomLayout;
  return roomLayout + L" " + kindText;
}

bool ProjectorTakesPane(const ProjectorPaneInput& in) {
  return in.projectorView && (in.unifiedView || in.plinking || in.practical);
}

TargetPanesPort& FrameCore::TargetPanes() const { return targetPanes; }

void FrameCore::PostSelectRoundTarget(int target, int round) {
  m_system.PostFrameMessage(kSelectRoundTargetMessage, static_cast<std::uintptr_t>(target), round);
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
  const CString kind = rifleSession ? CString() : m_system.RootMessage(kLayoutKindMessages + layout.GetGunType(), {});
  TargetPanes().SetSectionTitle(
      0, LayoutSectionTitle(m_system.RootMessage(kLayoutSectionMessage, {}), kind, rifleSession));
}

void FrameCore::OnToggleUnifiedView() {
  sessionWindow.ShowMainViewOnly();
  m_app.UnifiedView = m_app.UnifiedView != 0 ? 0 : 1;
  UpdateProjectorPane(true);
}

bool FrameCore::UpdateProjectorPane(bool check) {
  TargetPanesPort& panes = TargetPanes();
  if (check) {
    ProjectorPaneInput in;
    in.projectorView = panes.HasProjectorView();
    in.unifiedView = m_app.UnifiedView != 0;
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
