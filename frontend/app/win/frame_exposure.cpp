/*
 * Forwards to the global function of the same name and repacks its answer as the port's own
 * Result.
 */
#include "app/win/frame_exposure.h"

#include "app/win/main_frame.h"
#include "setup/win/exposure_dlg.h"

ExposurePort::Result FrameExposure::RunExposure() {
  const ExposureResult r =
      ::RunExposure(m_frame.m_hWnd, m_frame.App(), m_frame.MainView(), m_frame.CurrentUser(), m_frame.CurrentGun());
  return Result{static_cast<int>(r.result), r.gain, r.exposure};
}
