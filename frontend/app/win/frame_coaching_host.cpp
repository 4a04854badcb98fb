// The coaching script's window side in the main frame.
#include "app/win/frame_coaching_host.h"

#include "app/win/main_frame.h"
#include "projector/win/projector_window.h"

// The frame's projector views as they are at each call: the group follows the window.
FrameCoachingHost::FrameCoachingHost(CMainFrame& frame)
    : m_frame(frame),
      m_marks([&frame] { return &frame.m_projectorWindow.Group(); },
              [&frame]() -> CProjectorView* {
                CProjectorWindow* window = frame.m_projectorWindow.Window();
                return window != nullptr ? &window->View() : nullptr;
              }) {}

CoachingSideBarPort& FrameCoachingHost::CoachingSideBar() { return m_frame.coachingSideBar; }

// The main form's slider takes the position before its display is brought up to date, so the
// frozen clays (and a hold or kill point recorded from them) are those of this position.
void FrameCoachingHost::SetCoachingSliders(int position) {
  if (m_frame.mainForm.m_hWnd) {
    m_frame.mainForm.SendDlgItemMessage(kFormStopMotion, TBM_SETPOS, TRUE, position);
    m_frame.mainForm.UpdateStopMotion();
  }
  m_frame.targetToolsPanel.FollowStopMotion(position);
}

bool FrameCoachingHost::IsCoachingSideBarVisible() {
  const HWND bar = m_frame.coachingSideBar.m_hWnd;
  return bar != nullptr && ::IsWindowVisible(bar);
}
