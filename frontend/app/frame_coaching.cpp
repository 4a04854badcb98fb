// What the coaching script reads and changes of the main frame, and its commands to the frame.
// All run on the window thread from posted messages.
#include "app/frame_coaching.h"

#include "app/frame_projector.h"
#include "app/target_cycle.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/session_frame.h"

namespace {

constexpr unsigned kReleaseCommand = 32909;
// The projector group's session states: a target begins, the coached trap is A or B.
constexpr int kTargetBeginsState = 0x8000;
constexpr int kCoachedTrapA = 1;
constexpr int kCoachedTrapB = 2;
// Coaching shows the clays at this time of their flight: before it.
constexpr int kBeforeFlightMs = -1;

}  // namespace

int FrameCoachingPort::TrapA() { return m_frame.Cycle().trapA; }
int FrameCoachingPort::TrapB() { return m_frame.Cycle().trapB; }
int FrameCoachingPort::TargetKind() { return m_frame.Cycle().targetKind; }
int FrameCoachingPort::CurrentTarget() { return m_frame.Cycle().currentTarget; }

int FrameCoachingPort::FirstTrapValue() {
  const LayoutTarget* record = m_frame.GetStationName();
  return record != nullptr ? record->markedTrap : 0;
}

CString FrameCoachingPort::TrapName(int trap) {
  const LayoutTrap* record = trap > 0 ? m_frame.CurrentLayout().GetTrap(trap) : nullptr;
  return record != nullptr ? CString(record->name) : CString();
}

CString FrameCoachingPort::InstallFilePath(const CString& name) { return m_app.InstallFilePath(name); }

void FrameCoachingPort::SetStopMotionTrap(int trap) { m_frame.SetStopMotionTrap(trap); }

bool FrameCoachingPort::GetStopMotionPosition(float position[3], int i) {
  return m_frame.GetStopMotionPosition(position, i);
}

void FrameCoachingPort::LeaveStopMotion() { m_frame.LeaveStopMotion(0); }

void FrameCoachingPort::SetStopMotionSliders(int position) { m_coaching.Host().SetCoachingSliders(position); }

void FrameCoachingPort::PostCoachingCode(unsigned code, std::intptr_t value) { m_coaching.PostCode(code, value); }

bool FrameCoachingPort::HasProjectorWindow() { return m_frame.ProjectorWindow() != nullptr; }

ProjectorCoachingMarks& FrameCoachingPort::Marks() { return m_coaching.Host().CoachingProjector(); }

void FrameCoachingPort::ProjectorBlankScreenOff() { Marks().BlankScreenOff(); }

bool FrameCoachingPort::HasProjectorViews() { return Marks().HasViews(); }

void FrameCoachingPort::ResetTrack() { Marks().ResetTrack(); }

void FrameCoachingPort::AddHoldPoint(int trap, const float* position) { Marks().AddHoldPoint(trap, position); }

void FrameCoachingPort::AddKillPoint(int trap, const float* position) { Marks().AddKillPoint(trap, position); }

void FrameCoachingPort::SetScoreCounts(int target, int value) { Marks().SetScoreCounts(target, value); }

void FrameCoachingPort::RedrawProjectors(bool now) { Marks().Redraw(now); }

// ---- the frame's side ----

// Only with the side bar shown ("ShowCoaching"): a script over a hidden side bar would play its
// sounds and hold targets on every selection with nothing on screen to go on with.
void FrameCoaching::CreateScript() {
  if (m_script != nullptr || m_app.ShowCoaching == 0) return;
  m_script = std::make_unique<CCoachingScript>(m_port, m_host.CoachingSideBar(), m_host.CoachingMedia(), L"bh.dcs");
}

void FrameCoaching::PostCode(unsigned code, std::intptr_t value) {
  m_frame.CycleSystem().PostFrameMessage(kCoachingMessage, code, value);
}

int FrameCoaching::CoachedTrapState() const {
  return m_script != nullptr && m_script->IsCurrentTrap(m_frame.Cycle().trapB) ? kCoachedTrapB : kCoachedTrapA;
}

void FrameCoaching::ShowCoachedTrapState() {
  if (!Holds()) return;
  ProjectorCoachingMarks& marks = m_host.CoachingProjector();
  if (!marks.HasViews()) return;
  marks.SetSessionState(CoachedTrapState());
  marks.Redraw(true);
}

void FrameCoaching::OnCommand(unsigned code, std::intptr_t value) {
  ProjectorCoachingMarks& marks = m_host.CoachingProjector();
  TargetCycleState& cycle = m_frame.Cycle();
  switch (code) {
    case kCoachingScoreCounts:
      // Only the target's marks are left, hidden, for the release.
      marks.SetScoreCounts(cycle.currentTarget, 0);
      m_frame.PostCommand(kReleaseCommand);
      return;
    case kCoachingRunTarget:
      // A session that could not start (the unit not ready) runs no target.
      if (!m_frame.RunState().SessionRunning() && !m_frame.StartSession(1, 0)) return;
      m_frame.RunTarget(0);
      m_frame.CycleSystem().KillTimer(kCountdownTimer);
      return;
    case kCoachingShowPair:
      if (cycle.trapB == 0) return;
      m_frame.DrawFlightPaths();
      m_frame.CycleEngine().InvalidateViews();
      marks.BlankScreenOff();
      marks.SetSessionState(kTargetBeginsState);
      marks.SetSessionState(CoachedTrapState());
      marks.Redraw(true);
      return;
    case kCoachingRunTrialTarget:
      if (ProjectorWindowPort* window = m_frame.ProjectorWindow()) window->StartTarget();
      m_frame.LeaveStopMotion(0);
      if (!m_frame.RunState().SessionRunning() && !m_frame.StartSession(1, 0)) return;
      m_frame.RunTrialTarget(static_cast<int>(value));
      m_frame.PostCommand(kReleaseCommand);
      return;
    case kCoachingLaunchOnProjector:
      if (ProjectorWindowPort* window = m_frame.ProjectorWindow()) {
        int precision[2] = {};
        m_frame.CurrentLayout().GetPrecision(cycle.currentTarget - 1, precision);
        window->LaunchTarget(cycle.trapA, cycle.trapB, cycle.targetKind, 1.0, precision[0], precision[1]);
        // Each set trap's clay as it stands before its flight.
        marks.ShowClaysAt(cycle.trapA, cycle.trapB, kBeforeFlightMs);
      }
      return;
    default:
      return;
  }
}
