// The frame's projection dialogs: the projector's first-time page of the after-show step and the
// projection properties.
#include "app/win/frame_settings_ports.h"
#include "app/win/main_frame.h"
#include "projector/win/projection_first_time_dlg.h"
#include "projector/win/projection_properties_dlg.h"
#include "projector/win/projector_window.h"

int CMainFrame::RunProjectorFirstTime(bool& dontShowAgain) {
  CProjectionFirstTimeDlg page(App(), m_projectorWindow.Engine());
  const int result = static_cast<int>(page.DoModal(::GetActiveWindow()));
  dontShowAgain = page.DontShowAgain();
  return result;
}

int FrameSettingsPorts::RunProjectionProperties() {
  // The dot goes on the projector window's view, else on the main window's embedded one.
  CProjectorViewWindow* view = nullptr;
  if (CProjectorWindow* window = m_frame.m_projectorWindow.Window())
    view = &window->ViewWindow();
  else if (m_frame.projectorView && m_frame.projectorView->IsWindow())
    view = m_frame.projectorView.get();
  CProjectionPropertiesDlg dialog(m_frame.App(), m_frame.MainView(), view);
  const int result = static_cast<int>(dialog.DoModal(::GetActiveWindow()));
  if (result == 1) WriteSettings();  // the rectangle is kept beyond this run
  return result;
}
