// The frame's gun-motion part: what the client posts, the trace after a target (timer 44) and the
// connection's state in the side panel.
#include "app/frame_gun_motion.h"

#include <algorithm>

#include "app/frame_projector.h"
#include "app/frame_session.h"
#include "app/target_panes.h"
#include "data/shot_log.h"
#include "foundation/app_data.h"

namespace {

constexpr int kGunMotionSection = 7;
constexpr int kShotsInOneViewMessage = 692;
constexpr unsigned kGunMotionConnectedButtons = 0x10000;
constexpr unsigned kGunMotionDisconnectedButtons = 0x20000;
// The projector window's status box: the hub connected, or not.
constexpr int kHubConnectedOverlay = 1;
constexpr int kHubAbsentOverlay = 2;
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

}  // namespace

FrameGunMotion::FrameGunMotion(CAppData& app, GunMotionFrame& frame, GunMotionClient& client, GunMotionViewPort* view,
                               SessionWindowPort& sessionWindow)
    : m_app(app), m_frame(frame), m_client(client), m_view(view), m_sessionWindow(sessionWindow) {}

FrameGunMotion::~FrameGunMotion() = default;

std::vector<RovAzovezShotRecord> FrameGunMotion::ViewShots() const {
  std::vector<RovAzovezShotRecord> shots;
  for (int view = 0; view < 2; ++view) {
    ShotInfo info;
    if (m_frame.GetViewShotInfo(view, info)) shots.push_back(GunMotionShot(info));
  }
  return shots;
}

void FrameGunMotion::OnGunMotionData(int wParam) {
  if (!m_client.Exists()) return;
  switch (wParam) {
    case 1:  // the connection ended: its thread is joined, the panel shows no sensor
      m_client.JoinEndedConnection();
      OnRovAzovezConnection(-1, 0);
      return;
    case 2:
      OnRovAzovezConnection(m_client.SensorCount(), static_cast<int>(m_client.SensorTypes()));
      return;
    case 3:  // the trigger unit's pull is an automatic shot
      if (m_frame.SessionTargetsRun()) m_frame.FireAutoShot();
      return;
    default:
      return;
  }
}

void FrameGunMotion::OnRovAzovezConnection(int state, int value) {
  if (m_view != nullptr) m_view->ShowConnectionState(state, value);
  m_sessionWindow.SetSectionButtons(kGunMotionSection,
                                    state == 1 ? kGunMotionConnectedButtons : kGunMotionDisconnectedButtons);
  if (state == 1 && !m_frame.SessionTargetsRun()) m_sessionWindow.ExpandSection(kGunMotionSection);
  if (m_frame.ProjectorWindow().Exists())
    m_frame.ProjectorWindow().SetOverlayMode(state == 1 ? kHubConnectedOverlay : kHubAbsentOverlay);
  if (m_client.Exists() && state > 0) m_frame.PostToFrame(kGunMotionReplyMessage, 1, 0);
}

void FrameGunMotion::DropProjectorTrace() {
  m_frame.TargetPanes().ShowProjectorTrace(nullptr, 0, 0);
  if (m_frame.ProjectorWindow().Exists()) m_frame.ProjectorWindow().ShowTrace(nullptr, 0, 0);
  m_projectorTrace.reset();
}

void FrameGunMotion::ShowGunMotionTrace() {
  if (!m_client.Exists()) return;
  const int stored = m_client.StopRecording();
  const int shotsFired = m_frame.TargetShotsFired();
  if (stored <= 0 || shotsFired <= 0) return;
  const std::vector<RovAzovezShotRecord> shots = ViewShots();
  m_client.ExportRecording(shots);
  std::unique_ptr<CRovAzovezRecording> recording = m_client.DetachRecording();
  if (!recording) return;
  for (size_t i = 0; i < shots.size() && static_cast<int>(i) < (shotsFired > 1 ? 2 : 1); ++i)
    recording->MarkShot(shots[i].time, shots[i].hit, shots[i].point, 0);
  recording->FindSteadyRange();
  // The view lists it and owns it; without a view, or when the view could not list it, the
  // part keeps it as the last one. Only what one of them keeps is shown and moved later.
  CRovAzovezRecording* shown = recording.get();
  if (m_view != nullptr) recording = m_view->SetRecording(std::move(recording));
  if (recording) std::swap(m_gunMotionRecording, recording);
  ShowRovAzovezResult(shown, m_sessionWindow.ExpandedSection() == kGunMotionSection, 0);
  // A trace still drawn from the earlier recording goes with it.
  if (m_projectorTrace && &m_projectorTrace->Recording() != shown) DropProjectorTrace();
}

void FrameGunMotion::ShowRovAzovezResult(CRovAzovezRecording* recording, bool show, int timeMs) {
  if (recording == nullptr) return;
  m_shownGunMotionRecording = recording;
  recording->timeOffset = timeMs / 1000.0;
  const int shotsFired = m_frame.TargetShotsFired();
  std::vector<RovAzovezShotRecord> shots = ViewShots();
  recording->Align(shots.data(), std::min(static_cast<int>(shots.size()), shotsFired), m_frame.GetTargetViewAngle());
  TargetPanesPort& panes = m_frame.TargetPanes();
  ProjectorWindowPort& window = m_frame.ProjectorWindow();
  const bool pane = panes.HasProjectorView();
  if (!pane && !window.Exists()) return;
  if (pane) m_frame.ShowProjectorInMainPane();
  // The views take the new trace before the old one goes.
  auto trace = std::make_unique<RecordingOnProjector>(*recording);
  if (pane) panes.ShowProjectorTrace(trace.get(), show ? 1 : 0, shotsFired);
  if (window.Exists()) window.ShowTrace(trace.get(), show ? 1 : 0, shotsFired);
  m_projectorTrace = std::move(trace);
  if (pane) m_frame.ShowNotification(m_frame.RootMessage(kShotsInOneViewMessage, {}), CString(), 0, 0, 0);
}

void FrameGunMotion::OnRovAzovezReplayTime(int timeMs) {
  // The slider moves the trace shown last (the view's selection or the latest target's).
  CRovAzovezRecording* shown = m_shownGunMotionRecording;
  if (shown == nullptr) return;
  m_frame.ShowForTarget(shown->TargetNumber(), [&] { ShowRovAzovezResult(shown, true, timeMs); });
}

void FrameGunMotion::ClearGunMotionRecordings() {
  if (m_projectorTrace) DropProjectorTrace();
  m_shownGunMotionRecording = nullptr;
  m_gunMotionRecording.reset();
  if (m_view != nullptr) m_view->ClearRecordings();
}

void FrameGunMotion::ChangeSensorOrientation(int orientation) {
  m_app.RovAzovezSensorOrientation = orientation;
  m_client.SetSensorOrientation(orientation);
}

void FrameGunMotion::LayoutOrientationButtons() {
  if (m_view != nullptr) m_view->LayoutOrientationButtons();
}

void FrameGunMotion::LabelGunMotionRecording() {
  if (!m_client.Exists() || !m_client.IsRecording()) return;
  CString name;
  const int target = m_frame.CurrentTargetLabel(name);
  m_client.LabelRecording(target, name);
}

bool FrameGunMotion::SetRovAzovezRealtime(bool on) { return m_client.Exists() && m_client.SetRealtime(on); }
