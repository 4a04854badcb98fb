/*
 * Carries the cycle handlers' display requests to the frame's windows. Several of these windows
 * may not exist yet or at all, so most methods test the handle first and quietly do nothing
 * without it. The projector view is held through a reference to the frame's own pointer, so its
 * creation or removal is noticed at the next call. State such as the current trap and layout is
 * read from the frame each time.
 */
#include "app/win/frame_panes_ports.h"

#include "app/frame_core.h"
#include "app/layout_loading.h"
#include "app/win/frame_views.h"
#include "app/win/main_form_view.h"
#include "foundation/panels/win/accordion_window.h"
#include "projector/win/projector_view_window.h"
#include "results/replay_shot.h"
#include "simulator/sim_events.h"

void FramePanesPorts::FillTargetList() { m_layouts.FillTargetList(); }

// The main view follows the current target's clay along its path (mode 3).
void FramePanesPorts::ShowFlightPath(int /*mode*/) {
  CVKGraphView& view = m_windows.views.mainView;
  if (!view.m_hWnd) return;
  view.Invalidate();
  // The path is followed only with a trap above 0; otherwise the view is just redrawn.
  if (m_frame.CycleState().trapA > 0) view.FollowClay(m_frame.GetLayout(), m_frame.CycleState().trapA, 0.0f);
}

void FramePanesPorts::SetSectionTitle(int section, const CString& title) {
  if (m_windows.sidePanel.m_hWnd) m_windows.sidePanel.SetSectionTitle(section, title.GetString());
}

// Without a projector view only the giving back can happen: the 3D views take their panes again.
bool FramePanesPorts::HasProjectorView() { return m_windows.projectorView && m_windows.projectorView->IsWindow(); }

// Taking puts the projector view in the left pane and hides both 3D views; giving back restores
// them and hides the projector view.
void FramePanesPorts::SetProjectorPane(bool take) {
  if (!m_windows.viewSplitter.m_hWnd) return;
  FrameViews& views = m_windows.views;
  if (take && HasProjectorView()) {
    CProjectorViewWindow& projector = *m_windows.projectorView;
    m_windows.viewSplitter.SetSplitterPanes(projector, views.secondView);
    projector.ShowWindow(SW_SHOW);
    views.mainView.ShowWindow(SW_HIDE);
    views.secondView.ShowWindow(SW_HIDE);
    m_windows.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
    projector.View().Redraw();
    return;
  }
  // A request to take the pane without a projector view leaves the panes as they are.
  if (take) return;
  views.mainView.ShowWindow(SW_SHOW);
  m_frame.WindowOps().ShowStandView();
  m_windows.viewSplitter.SetSplitterPanes(views.mainView, views.secondView);
  // The projector view is hidden only after the splitter has its 3D views back.
  if (HasProjectorView()) m_windows.projectorView->ShowWindow(SW_HIDE);
}

void FramePanesPorts::ShowProjectorTrace(ProjectorRecording* trace, int mode, int shotCount) {
  if (!HasProjectorView()) return;
  CProjectorView& view = m_windows.projectorView->View();
  // The recording is projected before it is shown. A null trace skips this step but still reaches
  // ShowResults.
  if (trace != nullptr) view.ProjectRecording(*trace, shotCount);
  view.ShowResults(trace, mode);
}

void FramePanesPorts::RefreshFrameLayout() {
  if (m_windows.frame.m_hWnd) m_windows.frame.UpdateLayout();
}

void FramePanesPorts::PrepareReplayTrap(const CReplayShot& shot) {
  // The gun is the one recorded with the shot, not the frame's current gun.
  m_windows.views.mainView.PrepareTrap(m_frame.GetLayout(), shot.trap, 0, nullptr, &shot, nullptr, nullptr, shot.gun);
}

void FramePanesPorts::InvalidateStandView() {
  CVKGraphView& stand = m_windows.views.standView;
  if (stand.m_hWnd) stand.Invalidate();
}

void FramePanesPorts::FillShotSlot(int slot, const SimShotSlot& record) {
  SimEventState::Instance().SetFirstShot(slot, record);
}

void FramePanesPorts::ShowReplayOnForm(const CReplayShot& shot, int position, int count) {
  if (!m_windows.mainForm.m_hWnd) return;
  m_windows.mainForm.ShowReplayShooter(shot.shooter, shot.gun);
  m_windows.mainForm.ShowReplayPosition(position, count);
}
