// The coaching script's window side in the main frame.
#include "app/win/frame_coaching_host.h"

#include <commctrl.h>

#include "app/win/frame_projector_window.h"
#include "app/win/main_form_view.h"
#include "modes/win/target_tools_win.h"
#include "projector/win/projector_window.h"

// The frame's projector views as they are at each call: the group follows the window.
FrameCoachingHost::FrameCoachingHost(const CoachingWindows& windows)
    : m_windows(windows),
      m_marks([&projector = windows.projector] { return &projector.Group(); },
              [&projector = windows.projector]() -> CProjectorView* {
                CProjectorWindow* window = projector.Window();
                return window != nullptr ? &window->View() : nullptr;
              }) {}

CoachingSideBarPort& FrameCoachingHost::CoachingSideBar() { return m_windows.sideBar; }

// The main form's slider takes the position before its display is brought up to date, so the
// frozen clays (and a hold or kill point recorded from them) are those of this position.
void FrameCoachingHost::SetCoachingSliders(int position) {
  if (m_windows.mainForm.m_hWnd) {
    m_windows.mainForm.SendDlgItemMessage(kFormStopMotion, TBM_SETPOS, TRUE, position);
    m_windows.mainForm.UpdateStopMotion();
  }
  m_windows.targetTools.FollowStopMotion(position);
}

bool FrameCoachingHost::IsCoachingSideBarVisible() {
  const HWND bar = m_windows.sideBar.m_hWnd;
  return bar != nullptr && ::IsWindowVisible(bar);
}
