// The imager exposure commands of the main frame (32798 from the menu and F6, 33013).
#include "app/frame_core.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"

namespace {

constexpr int kSimulatorNotOpenMessage = 517;

}  // namespace

void FrameCore::OnImagerExposure() {
  if (!m_views->IsSimulatorOpen()) {
    ShowMessageBox(RootMessage(kSimulatorNotOpenMessage, {}), RootMessage(1, {}), msgbox::kIconWarning);
    return;
  }
  const bool running = run.sessionRunning;
  const ExposurePort::Result chosen = exposure ? exposure->RunExposure() : ExposurePort::Result{};
  if (chosen.result == 1) {
    m_app->CameraGain = chosen.gain;
    m_app->CameraExposure = chosen.exposure;
    m_app->CameraExposure2 = chosen.exposure;
  }
  if (running || cycle.sessionMode == 5)
    RelaunchCurrentTarget();
  else
    SelectTarget(cycle.currentTarget, -1);
}
