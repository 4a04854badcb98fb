// The course walk in the frame (frame_walk.h).
#include "app/frame_walk.h"

#include <mutex>

#include "app/course_walk_port.h"
#include "app/frame_settings.h"
#include "app/target_cycle.h"
#include "app/target_shot.h"
#include "sessions/session_frame.h"
#include "sessions/shooting_session.h"

namespace {

constexpr int kWalkMenuMessage = 256;
// A timed step without a walk ends at its first tick.
constexpr unsigned kStepWithoutWalkMs = 100;
// The walk command's walk: each target launched, along the preview list.
constexpr int kCommandWalkFlags = 3;

}  // namespace

bool FrameWalk::Walking() const { return m_port.IsWalking(); }

void FrameWalk::OnWalkCommand() {
  if (m_frame.SessionRefusesChange()) return;
  FrameSettingsPort& settings = m_frame.Settings();
  if (settings.IsWalking()) {
    settings.EndWalk();
    return;
  }
  m_frame.StopTarget();
  settings.SetMainViewStatusMessage(0);
  settings.ShowMainViewAlone();
  settings.LayoutFrame();
  Begin(kCommandWalkFlags);
}

bool FrameWalk::Begin(int flags) {
  FrameSettingsPort& settings = m_frame.Settings();
  const int next = settings.StartWalk(flags);
  if (next < 0) return false;
  // The walk's launches are released and their flights counted while it runs.
  m_frame.TargetCyclePart().BeginTimedStep();
  settings.SetMenuItemText(kWalkCommand, kStopWalkingMessage);
  if (next > 0) m_frame.CycleSystem().SetTimer(kWalkStepTimer, static_cast<unsigned>(next));
  return true;
}

void FrameWalk::StartForSession(int flags) {
  if (Begin(flags)) return;
  // No walk: the session must not wait for one that never ends.
  m_frame.TargetCyclePart().BeginTimedStep();
  m_frame.CycleSystem().SetTimer(kWalkStepTimer, kStepWithoutWalkMs);
}

void FrameWalk::Stop() {
  if (Walking()) {
    m_port.Stop();  // its next step ends it: the timer stays
    return;
  }
  if (!m_frame.RunState().WalkRunning()) return;
  m_frame.CycleSystem().KillTimer(kWalkStepTimer);
  m_frame.TargetCyclePart().EndTimedStep();
}

void FrameWalk::EndTarget() {
  if (m_frame.Session() == nullptr) {
    m_frame.StopTarget();
    return;
  }
  m_frame.CancelTooFarWarning();
  {
    const ShotLockHeld lock = m_frame.RunState().LockShots();
    m_frame.Cycle().flightsLaunched = 0;
  }
  m_frame.TargetCyclePart().DropRelease();
  m_frame.ResetTargetState();
}

void FrameWalk::End() {
  if (!Walking()) return;
  CycleSystemPort& system = m_frame.CycleSystem();
  CyclePanelsPort& panels = m_frame.CyclePanels();
  system.KillTimer(kWalkStepTimer);
  m_frame.TargetCyclePart().EndTimedStep();
  m_port.End();
  m_frame.RefreshProjectorTargets();
  panels.SetFormLamps(kLampGrey);
  m_frame.ArmArcadeShooting(2);
  m_frame.Settings().SetMenuItemText(kWalkCommand, kWalkMenuMessage);
  panels.SetStatusText(system.RootMessage(kReadyMessage, {}));
  m_frame.Settings().SetMainViewStatusMessage(0);
}

bool FrameWalk::Step() {
  if (!Walking()) return false;
  const int result = m_port.Step();
  const CString text = m_port.Text();
  if (!text.IsEmpty()) m_frame.CyclePanels().SetStatusText(text);
  if (result != 2 && result != 3) return true;
  End();
  // A finished walk hands on to the session (a round offered once the view stands at the stand).
  CShootingSession* session = m_frame.Session();
  if (result == 2 && session != nullptr) session->OnStepTimer();
  return true;
}

void FrameWalk::OnStepTimer() {
  if (Step()) return;
  // Without a walk the timed step ends at once.
  m_frame.CycleSystem().KillTimer(kWalkStepTimer);
  m_frame.TargetCyclePart().EndTimedStep();
  if (CShootingSession* session = m_frame.Session()) session->OnStepTimer();
}

const LayoutTarget* FrameWalk::WalkedRecord() const { return Walking() ? m_port.CurrentRecord() : nullptr; }
