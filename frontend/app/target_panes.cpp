// A round's target chosen elsewhere, the flight path after a layout loads, the side panel's layout
// title and the projector's claim on the main view's pane. All run on the window thread from
// posted messages.
#include "app/target_panes.h"

#include "app/frame_projector_launch.h"
#include "app/frame_session.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "modes/rifle_session.h"
#include "sessions/session_frame.h"

namespace {

constexpr unsigned kShootLayoutCommand = 32776;
constexpr unsigned kShootTargetCommand = 32775;
constexpr unsigned kSelectRoundTargetMessage = 0x400 + 55;
constexpr int kFlightPathTour = 3;

}  // namespace

CString LayoutSectionTitle(const CString& roomLayout, const CString& kindText, bool rifleSessionRunning) {
  if (rifleSessionRunning) return roomLayout;
  return roomLayout + L" " + kindText;
}

bool ProjectorTakesPane(const ProjectorPaneInput& in) {
  return in.projectorView && (in.unifiedView || in.plinking || in.practical);
}

void FrameTargetPanes::PostSelectRoundTarget(int target, int round) {
  m_system.PostFrameMessage(kSelectRoundTargetMessage, static_cast<std::uintptr_t>(target), round);
}

void FrameTargetPanes::OnSelectRoundTarget(int target, int round) {
  TargetCycleState& cycle = m_frame.Cycle();
  if (target == 0) {
    cycle.currentRound = round;
    cycle.roundOrder = m_frame.Layout().GetSquadOrder(round);
  }
  m_panes.FillTargetList();
  // A target the layout does not have is not shot: the shoot command would take whatever
  // target was current instead.
  if (!m_frame.SelectTarget(target, -1)) return;
  if (m_frame.RunState().SessionRunning()) {
    m_frame.FinishSession(true);
    m_frame.EndSessionMode();
    m_panes.FillTargetList();
    m_frame.SelectTarget(target, -1);
  }
  m_frame.PostCommand(target < 1 ? kShootLayoutCommand : kShootTargetCommand);
}

void FrameTargetPanes::OnShowFlightPath() { m_panes.ShowFlightPath(kFlightPathTour); }

void FrameTargetPanes::UpdateLayoutSectionTitle() {
  const bool rifleSession =
      m_frame.RunState().SessionRunning() && m_frame.Cycle().targetKind == rifle::kRifleTargetKind;
  const CString kind =
      rifleSession ? CString() : m_system.RootMessage(kLayoutKindMessages + m_frame.CurrentLayout().GetGunType(), {});
  m_panes.SetSectionTitle(0, LayoutSectionTitle(m_system.RootMessage(kLayoutSectionMessage, {}), kind, rifleSession));
}

void FrameTargetPanes::OnToggleUnifiedView() {
  m_sessionWindow.ShowMainViewOnly();
  m_app.UnifiedView = m_app.UnifiedView != 0 ? 0 : 1;
  UpdateProjectorPane(true);
}

bool FrameTargetPanes::UpdateProjectorPane(bool check) {
  if (check) {
    const CWorldDefinition& layout = m_frame.CurrentLayout();
    ProjectorPaneInput in;
    in.projectorView = m_panes.HasProjectorView();
    in.unifiedView = m_app.UnifiedView != 0;
    in.plinking = (layout.DisciplineFlags() & (layout::kPopup | layout::kStatic | layout::kLight)) != 0;
    in.practical = (layout.PlayOptions() & layout::kPractical) != 0;
    const bool take = ProjectorTakesPane(in);
    if (take != m_projectorInPane) {
      m_projectorInPane = take;
      // The projector's targets are brought up to date before its view is shown.
      if (take) {
        m_frame.ProjectorLaunch().PrepareGameTargets(m_frame.RunState().SessionRunning());
        m_frame.RefreshProjectorTargets();
      }
      m_panes.SetProjectorPane(take);
    }
  }
  m_panes.RefreshFrameLayout();
  return m_projectorInPane;
}
