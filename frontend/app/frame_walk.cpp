// The course walk in the frame: its end (the walk command again, or the walk's last step) and the
// step of the frame's timer 5.
#include "app/course_walk_port.h"
#include "app/frame_core.h"
#include "app/frame_settings.h"
#include "app/target_shot.h"

namespace {

constexpr int kWalkMenuMessage = 256;

}  // namespace

void FrameCore::EndCourseWalk() {
  if (courseWalk == nullptr || !courseWalk->IsWalking()) return;
  m_system->KillTimer(kWalkStepTimer);
  courseWalk->End();
  RefreshProjectorTargets();
  m_panels->SendPanelLamp(kLampGrey, 0);
  ArmArcadeShooting(2);
  if (settingsPort != nullptr) settingsPort->SetMenuItemText(kWalkCommand, kWalkMenuMessage);
  m_panels->SetStatusText(m_system->RootMessage(kReadyMessage, {}));
  if (settingsPort != nullptr) settingsPort->SetMainViewStatusMessage(0);
}

bool FrameCore::StepCourseWalk() {
  if (courseWalk == nullptr || !courseWalk->IsWalking()) return false;
  const int result = courseWalk->Step();
  const CString text = courseWalk->Text();
  if (!text.IsEmpty()) m_panels->SetStatusText(text);
  if (result != 2 && result != 3) return true;
  EndCourseWalk();
  // A finished walk hands on to the session (a round offered once the view stands at the stand).
  if (result == 2 && session != nullptr) session->OnStepTimer();
  return true;
}
