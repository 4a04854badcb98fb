// The frame's projection dialogs: the projector's first-time page of the after-show step.
#include "app/win/main_frame.h"
#include "projector/win/projection_first_time_dlg.h"

int CMainFrame::RunProjectorFirstTime(bool& dontShowAgain) {
  CProjectionFirstTimeDlg page(App(), m_projectorWindow.Engine());
  const int result = static_cast<int>(page.DoModal(::GetActiveWindow()));
  dontShowAgain = page.DontShowAgain();
  return result;
}
