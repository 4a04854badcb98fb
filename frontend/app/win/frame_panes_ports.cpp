#include "app/win/frame_panes_ports.h"

#include "app/win/main_frame.h"
#include "results/replay_shot.h"
#include "simulator/sim_events.h"

void FramePanesPorts::FillTargetList() { m_frame.FillTargetList(); }

// The main view follows the current target's clay along its path (mode 3).
void FramePanesPorts::ShowFlightPath(int /*mode*/) {
  CVKGraphView& view = m_frame.MainView();
  if (!view.m_hWnd) return;
  view.Invalidate();
  if (m_frame.CycleState().trapA > 0) view.FollowClay(m_frame.GetLayout(), m_frame.CycleState().trapA, 0.0f);
}

void FramePanesPorts::SetSectionTitle(int section, const CString& title) {
  if (m_frame.sidePanel.m_hWnd) m_frame.sidePanel.SetSectionTitle(section, title.GetString());
}

// Without a projector view only the giving back can happen: the 3D views take their panes again.
bool FramePanesPorts::HasProjectorView() { return m_frame.projectorView && m_frame.projectorView->IsWindow(); }

void FramePanesPorts::SetProjectorPane(bool take) {
  if (!m_frame.viewSplitter.m_hWnd) return;
  FrameViews& views = m_frame.ViewWindows();
  if (take && HasProjectorView()) {
    CProjectorViewWindow& projector = *m_frame.projectorView;
    m_frame.viewSplitter.SetSplitterPanes(projector, views.secondView);
    projector.ShowWindow(SW_SHOW);
    views.mainView.ShowWindow(SW_HIDE);
    views.secondView.ShowWindow(SW_HIDE);
    m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
    projector.View().Redraw();
    return;
  }
  if (take) return;
  views.mainView.ShowWindow(SW_SHOW);
  m_frame.WindowOps().ShowStandView();
  m_frame.viewSplitter.SetSplitterPanes(views.mainView, views.secondView);
  if (HasProjectorView()) m_frame.projectorView->ShowWindow(SW_HIDE);
}

void FramePanesPorts::ShowProjectorTrace(ProjectorRecording* trace, int mode, int shotCount) {
  if (!HasProjectorView()) return;
  CProjectorView& view = m_frame.projectorView->View();
  if (trace != nullptr) view.ProjectRecording(*trace, shotCount);
  view.ShowResults(trace, mode);
}

void FramePanesPorts::RefreshFrameLayout() {
  if (m_frame.m_hWnd) m_frame.UpdateLayout();
}

void FramePanesPorts::PrepareReplayTrap(const CReplayShot& shot) {
  m_frame.MainView().PrepareTrap(m_frame.GetLayout(), shot.trap, 0, nullptr, &shot, nullptr, nullptr, shot.gun);
}

void FramePanesPorts::InvalidateStandView() {
  CVKGraphView& stand = m_frame.ViewWindows().standView;
  if (stand.m_hWnd) stand.Invalidate();
}

void FramePanesPorts::FillShotSlot(int slot, const SimShotSlot& record) {
  SimEventState::Instance().SetFirstShot(slot, record);
}

void FramePanesPorts::ShowReplayOnForm(const CReplayShot& shot, int position, int count) {
  if (!m_frame.mainForm.m_hWnd) return;
  m_frame.mainForm.ShowReplayShooter(shot.shooter, shot.gun);
  m_frame.mainForm.ShowReplayPosition(position, count);
}
