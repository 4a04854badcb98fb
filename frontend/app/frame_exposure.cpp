// The imager exposure commands of the main frame (32798 from the menu and F6, 33013).
#include "app/frame_settings.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "sessions/session_frame.h"

namespace {

constexpr int kSimulatorNotOpenMessage = 517;

}  // namespace

// Without an open simulator nothing is run or relaunched.
void FrameSettings::OnImagerExposure() {
  if (!m_frame.SimulatorIsOpen()) {
    m_frame.ShowMessageBox(m_frame.RootMessage(kSimulatorNotOpenMessage, {}), m_frame.RootMessage(1, {}),
                           msgbox::kIconWarning);
    return;
  }
  // Read before the exposure run, so the choice below rests on the state at the command's arrival.
  const bool running = m_frame.RunState().SessionRunning();
  const ExposurePort::Result chosen = m_exposure.RunExposure();
  // Another result leaves all three settings as they were, but the target is still relaunched or
  // selected below.
  if (chosen.result == 1) {
    m_app.CameraGain = chosen.gain;
    m_app.CameraExposure = chosen.exposure;
    m_app.CameraExposure2 = chosen.exposure;
  }
  if (running || m_frame.Cycle().sessionMode == 5)
    m_frame.RelaunchCurrentTarget();
  else
    m_frame.SelectTarget(m_frame.Cycle().currentTarget, -1);
}
