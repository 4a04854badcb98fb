// What the coaching script reads and changes of the main frame.
#include "app/frame_coaching.h"

#include "app/frame_core.h"
#include "foundation/app_data.h"

int FrameCoachingPort::TrapA() { return m_frame.cycle.trapA; }
int FrameCoachingPort::TrapB() { return m_frame.cycle.trapB; }
int FrameCoachingPort::TargetKind() { return m_frame.cycle.targetKind; }
int FrameCoachingPort::CurrentTarget() { return m_frame.cycle.currentTarget; }

int FrameCoachingPort::FirstTrapValue() {
  const LayoutTarget* record = m_frame.GetStationName();
  return record != nullptr ? record->markedTrap : 0;
}

CString FrameCoachingPort::TrapName(int trap) {
  const LayoutTrap* record = trap > 0 ? m_frame.layout.GetTrap(trap) : nullptr;
  return record != nullptr ? CString(record->name) : CString();
}

CString FrameCoachingPort::InstallFilePath(const CString& name) { return m_frame.App().InstallFilePath(name); }

void FrameCoachingPort::SetStopMotionTrap(int trap) { m_frame.StopMotionPart().stopMotionTrap = trap; }

bool FrameCoachingPort::GetStopMotionPosition(float position[3], int i) {
  return m_frame.StopMotionPart().GetStopMotionPosition(position, i);
}

void FrameCoachingPort::LeaveStopMotion() { m_frame.LeaveStopMotion(0); }

void FrameCoachingPort::SetStopMotionSliders(int position) {
  if (m_frame.coachingHost != nullptr) m_frame.coachingHost->SetCoachingSliders(position);
}

void FrameCoachingPort::PostCoachingCode(unsigned code, std::intptr_t value) { m_frame.PostCoachingCode(code, value); }

bool FrameCoachingPort::HasProjectorWindow() { return m_frame.HasProjectorWindow(); }

ProjectorCoachingMarks* FrameCoachingPort::Marks() {
  return m_frame.coachingHost != nullptr ? &m_frame.coachingHost->CoachingProjector() : nullptr;
}

void FrameCoachingPort::ProjectorBlankScreenOff() {
  if (ProjectorCoachingMarks* marks = Marks()) marks->BlankScreenOff();
}

bool FrameCoachingPort::HasProjectorViews() {
  ProjectorCoachingMarks* marks = Marks();
  return marks != nullptr && marks->HasViews();
}

void FrameCoachingPort::ResetTrack() {
  if (ProjectorCoachingMarks* marks = Marks()) marks->ResetTrack();
}

void FrameCoachingPort::AddHoldPoint(int trap, const float* position) {
  if (ProjectorCoachingMarks* marks = Marks()) marks->AddHoldPoint(trap, position);
}

void FrameCoachingPort::AddKillPoint(int trap, const float* position) {
  if (ProjectorCoachingMarks* marks = Marks()) marks->AddKillPoint(trap, position);
}

void FrameCoachingPort::SetScoreCounts(int target, int value) {
  if (ProjectorCoachingMarks* marks = Marks()) marks->SetScoreCounts(target, value);
}

void FrameCoachingPort::RedrawProjectors(bool now) {
  if (ProjectorCoachingMarks* marks = Marks()) marks->Redraw(now);
}

// ---- the frame's side ----

// Only with the side bar shown ("ShowCoaching"): a script over a hidden side bar would play its
// sounds and hold targets on every selection with nothing on screen to go on with.
void FrameCore::CreateCoachingScript() {
  if (coachingHost == nullptr || coachingScript != nullptr || m_app->ShowCoaching == 0) return;
  coachingScript = std::make_unique<CCoachingScript>(coachingFrame, coachingHost->CoachingSideBar(),
                                                     coachingHost->CoachingMedia(), L"bh.dcs");
}

void FrameCore::PostCoachingCode(unsigned code, std::intptr_t value) {
  m_system->PostFrameMessage(kCoachingMessage, code, value);
}
