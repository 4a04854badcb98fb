// The course walk in the frame: its end (the walk command again, or the walk's last step) and the
// step of the frame's timer 5.
#include <mutex>

#include "app/course_walk_port.h"
#include "app/frame_core.h"
#include "app/frame_settings.h"
#include "app/target_shot.h"

namespace {

constexpr int kWalkMenuMessage = 256;
// A timed step without a walk ends at its first tick.
constexpr unsigned kStepWithoutWalkMs = 100;

}  // namespace

bool FrameCore::BeginCourseWalk(int flags) {
  if (settingsPort == nullptr) return false;
  const int next = settingsPort->StartWalk(flags);
  if (next < 0) return false;
  // The walk's launches are released and their flights counted while it runs.
  run.walkRunning = true;
  settingsPort->SetMenuItemText(kWalkCommand, kStopWalkingMessage);
  if (next > 0) m_system->SetTimer(kWalkStepTimer, static_cast<unsigned>(next));
  return true;
}

void FrameCore::StartWalkCourse(int flags) {
  if (BeginCourseWalk(flags)) return;
  // No walk: the session must not wait for one that never ends.
  run.walkRunning = true;
  m_system->SetTimer(kWalkStepTimer, kStepWithoutWalkMs);
}

void FrameCore::StopCourseWalk() {
  if (courseWalk != nullptr && courseWalk->IsWalking()) {
    courseWalk->Stop();  // its next step ends it: the timer stays
    return;
  }
  if (!run.walkRunning) return;
  m_system->KillTimer(kWalkStepTimer);
  run.walkRunning = false;
}

void FrameCore::EndWalkTarget() {
  if (session == nullptr) {
    StopTarget();
    return;
  }
  if (tooFarTimer) tooFarTimer->Cancel();
  {
    std::lock_guard<std::mutex> lock(run.shotLock);
    cycle.flightsLaunched = 0;
    run.continuing = false;
  }
  run.releasePending = false;
  ResetTargetState();
}

void FrameCore::EndCourseWalk() {
  if (courseWalk == nullptr || !courseWalk->IsWalking()) return;
  m_system->KillTimer(kWalkStepTimer);
  run.walkRunning = false;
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
