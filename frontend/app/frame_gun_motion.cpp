// The main frame and the gun-motion hub's client: what the client posts, the trace after a target
// (timer 44) and the connection's state in the side panel.
#include <algorithm>
#include <mutex>

#include "app/frame_core.h"
#include "data/shot_log.h"
#include "foundation/app_data.h"

namespace {

constexpr int kGunMotionSection = 7;
constexpr int kShotsInOneViewMessage = 692;
constexpr unsigned kGunMotionConnectedButtons = 0x10000;
constexpr unsigned kGunMotionDisconnectedButtons = 0x20000;
// WM_USER+75: the gun-motion reply, which the frame takes and consumes.
constexpr unsigned kGunMotionReplyMessage = 0x0400 + 75;

// What the recording and its export take of a shot the view kept: the time, where the pattern went
// and whether the clay broke.
RovAzovezShotRecord GunMotionShot(const ShotInfo& info) {
  RovAzovezShotRecord shot;
  shot.time = info.record.shotTime;
  for (int i = 0; i < 3; ++i) shot.point[i] = info.record.patternCentre[i];
  shot.hit = info.record.broken;
  return shot;
}

// The shots the two views kept, in view order.
std::vector<RovAzovezShotRecord> ViewShots(const FrameCore& frame) {
  std::vector<RovAzovezShotRecord> shots;
  for (int view = 0; view < 2; ++view) {
    ShotInfo info;
    if (frame.GetViewShotInfo(view, info)) shots.push_back(GunMotionShot(info));
  }
  return shots;
}

// How many shots the target has had so far.
int ShotsFired(FrameCore& frame) {
  std::lock_guard<std::mutex> lock(frame.run.shotLock);
  return frame.cycle.shotsFired;
}

}  // namespace

void FrameCore::OnGunMotionData(int wParam) {
  if (!gunMotion.Exists()) return;
  switch (wParam) {
    case 1:  // the connection ended: its thread is joined, the panel shows no sensor
      gunMotion.JoinEndedConnection();
      OnRovAzovezConnection(-1, 0);
      return;
    case 2:
      OnRovAzovezConnection(gunMotion.SensorCount(), static_cast<int>(gunMotion.SensorTypes()));
      return;
    case 3:  // the trigger unit's pull is an automatic shot
      if (run.sessionRunning) FireAutoShot();
      return;
    default:
      return;
  }
}

void FrameCore::OnRovAzovezConnection(int state, int value) {
  if (gunMotionView != nullptr) gunMotionView->ShowConnectionState(state, value);
  sessionWindow.SetSectionButtons(kGunMotionSection,
                                  state == 1 ? kGunMotionConnectedButtons : kGunMotionDisconnectedButtons);
  if (state == 1 && !run.sessionRunning) sessionWindow.ExpandSection(kGunMotionSection);
  if (gunMotion.Exists() && state > 0) m_system->PostFrameMessage(kGunMotionReplyMessage, 1, 0);
}

void FrameCore::ShowGunMotionTrace() {
  if (!gunMotion.Exists()) return;
  const int stored = gunMotion.StopRecording();
  const int shotsFired = ShotsFired(*this);
  if (stored <= 0 || shotsFired <= 0) return;
  const std::vector<RovAzovezShotRecord> shots = ViewShots(*this);
  gunMotion.ExportRecording(shots);
  std::unique_ptr<CRovAzovezRecording> recording = gunMotion.DetachRecording();
  if (!recording) return;
  for (size_t i = 0; i < shots.size() && static_cast<int>(i) < (shotsFired > 1 ? 2 : 1); ++i)
    recording->MarkShot(shots[i].time, shots[i].hit, shots[i].point, 0);
  recording->FindSteadyRange();
  // The view lists it and owns it; without a view, or when the view could not list it, the
  // frame keeps it as the last one. Only what one of them keeps is shown and moved later.
  CRovAzovezRecording* shown = recording.get();
  if (gunMotionView != nullptr) recording = gunMotionView->SetRecording(std::move(recording));
  if (recording) std::swap(gunMotionRecording, recording);
  ShowRovAzovezResult(shown, sessionWindow.ExpandedSection() == kGunMotionSection, 0);
  // A trace still drawn from the earlier recording goes with it.
  if (projectorTrace && &projectorTrace->Recording() != shown) {
    TargetPanes().ShowProjectorTrace(nullptr, 0, 0);
    projectorTrace.reset();
  }
}

void FrameCore::ShowRovAzovezResult(CRovAzovezRecording* recording, bool show, int timeMs) {
  if (recording == nullptr) return;
  shownGunMotionRecording = recording;
  recording->timeOffset = timeMs / 1000.0;
  const int shotsFired = ShotsFired(*this);
  std::vector<RovAzovezShotRecord> shots = ViewShots(*this);
  recording->Align(shots.data(), std::min(static_cast<int>(shots.size()), shotsFired), GetTargetViewAngle());
  TargetPanesPort& panes = TargetPanes();
  if (!panes.HasProjectorView()) return;
  if (!projectorInPane) {
    m_app->UnifiedView = 1;
    UpdateProjectorPane(true);
  }
  // The view takes the new trace before the old one goes.
  auto trace = std::make_unique<RecordingOnProjector>(*recording);
  panes.ShowProjectorTrace(trace.get(), show ? 1 : 0, shotsFired);
  projectorTrace = std::move(trace);
  ShowNotification(RootMessage(kShotsInOneViewMessage, {}), CString(), 0, 0, 0);
}

void FrameCore::OnRovAzovezReplayTime(int timeMs) {
  // The slider moves the trace shown last (the view's selection or the latest target's).
  ShowRovAzovezResult(shownGunMotionRecording, true, timeMs);
}

void FrameCore::ClearGunMotionRecordings() {
  if (projectorTrace) {
    TargetPanes().ShowProjectorTrace(nullptr, 0, 0);
    projectorTrace.reset();
  }
  shownGunMotionRecording = nullptr;
  gunMotionRecording.reset();
  if (gunMotionView != nullptr) gunMotionView->ClearRecordings();
}

void FrameCore::ChangeSensorOrientation(int orientation) {
  m_app->RovAzovezSensorOrientation = orientation;
  gunMotion.SetSensorOrientation(orientation);
}

GunMotionSettingsAnswer FrameCore::RunGunMotionSettings(int current) {
  // A frame without windows (the native tests) has no dialog to show: Cancel.
  GunMotionSettingsAnswer answer;
  answer.value = current;
  return answer;
}
