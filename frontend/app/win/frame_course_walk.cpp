/*
 * Runs a course walk over the loaded layout and answers what the walk asks of the main window
 * meanwhile. Start makes the CWalkCourse and hands it this object as its WalkFrame; Step drives it
 * on, and the walk calls back here to select and launch targets and to show its text. The walk
 * exists from Start until End, while Stop only asks it to stop. m_stepping marks the time the
 * walk's own code runs.
 */
#include "app/win/frame_course_walk.h"

#include "app/frame_core.h"
#include "app/win/frame_projector_window.h"
#include "app/win/frame_views.h"
#include "projector/win/projector_view_window.h"
#include "projector/win/projector_window.h"
#include "sessions/win/score_card_view.h"

namespace {

constexpr unsigned kWalkProjectorMessageKind = 5;
constexpr unsigned kWalkProjectorMessageFlags = 0x100;

}  // namespace

// Returns the period the walk gives, or -1 when a walk already exists. The walk object stays
// whatever period comes back, so End must come before another Start.
int FrameCourseWalk::Start(int flags) {
  if (m_walk) return -1;
  if (CProjectorWindow* projector = m_windows.projector.Window()) {
    projector->View().Reset();
    m_windows.projector.Group().ShowMessage(nullptr, 0, 0);
    projector->Core().Lock();
    projector->View().SetBlankScreen(false, true);
    projector->Core().Unlock();
  }
  // Without preview records the walk goes through the targets.
  if (m_frame.CurrentLayout().GetPreviewCount() == 0) flags &= ~static_cast<int>(designer::CWalkCourse::kWalkPreviews);
  m_walk = std::make_unique<designer::CWalkCourse>();
  m_stepping = true;
  const int period = m_walk->Start(*this, m_frame.CurrentLayout(), static_cast<std::uint32_t>(flags));
  m_stepping = false;
  return period;
}

int FrameCourseWalk::Step() {
  if (!m_walk) return designer::CWalkCourse::kWalkEnded;
  m_stepping = true;
  const int result = m_walk->Step();
  m_stepping = false;
  return result;
}

// A Stop that arrives during Start, Step or the restore in End comes from the walk ending its own
// target, so it is dropped.
void FrameCourseWalk::Stop() {
  if (m_walk && !m_stepping) m_walk->Stop();
}

void FrameCourseWalk::End() {
  if (!m_walk) return;
  const std::uint32_t state = m_walk->GetState();
  // A walk still under way is stopped here, before RestoreIfStopped looks at its state; a finished
  // or stopped one is left as it is.
  if (state != designer::CWalkCourse::kWalkFinished && state != designer::CWalkCourse::kWalkStopped) m_walk->Stop();
  m_stepping = true;
  m_walk->RestoreIfStopped();
  m_stepping = false;
  // Destroys the walk, so End must not be called from inside one of the walk's own calls, and
  // pointers taken from Walk() are dead afterwards.
  m_walk.reset();
  if (CProjectorWindow* projector = m_windows.projector.Window()) {
    projector->Core().StopAnimation(true);
    m_windows.projector.Group().ShowMessage(nullptr, 0, 0);
  }
}

const LayoutTarget* FrameCourseWalk::CurrentRecord() { return m_walk ? m_walk->GetCurrentTargetRecord() : nullptr; }

CString FrameCourseWalk::Text() { return m_walk ? m_walk->GetText() : CString(); }

// ---- what the walk asks of the main window ------------------------------------------------------

int FrameCourseWalk::GetCurrentTarget() const { return m_frame.CycleState().currentTarget; }

// Target numbers run from 1: with 25 targets, 0 and 26 are refused before the frame is asked.
bool FrameCourseWalk::SelectTarget(int number) {
  if (number < 1 || number > m_frame.CurrentLayout().GetTargetCount()) return false;
  return m_frame.SelectTarget(number, -1);
}

// The target played into the unit as a trial, without a session: the walk's release launches it.
// Without the unit nothing could fly, and the walk would wait for flights that never end.
bool FrameCourseWalk::PrepareLaunch() {
  if (!m_windows.views.IsSimulatorOpen()) return false;
  if (m_frame.PrepareTargets(m_frame.CycleState().trapA, m_frame.CycleState().trapB, 1, 0) != 0) return false;
  return m_frame.TargetCyclePart().RunTrialTarget(-1) == 0;
}

bool FrameCourseWalk::AreFlightsOver() { return m_frame.SettingsPart().AllFlightsEnded(); }

void FrameCourseWalk::EndTarget() { m_frame.Walk().EndTarget(); }

CString FrameCourseWalk::GetStationName() {
  const LayoutTarget* station = m_frame.GetStationName();
  return station != nullptr ? CString(station->name) : CString();
}

// Posted rather than sent, so the frame handles it from its message loop and not inside the walk's
// current call.
void FrameCourseWalk::PostRelease() { m_windows.frame.PostMessageW(WM_USER + 20, 0, 0); }

bool FrameCourseWalk::IsViewMoving() { return m_windows.views.mainView.IsWalking(); }

void FrameCourseWalk::SetViewStatusText(const CString& text) {
  if (text.IsEmpty())
    m_windows.views.mainView.ClearStatusText();
  else
    m_windows.views.mainView.SetStatusText(text.GetString());
}

void FrameCourseWalk::RepaintView() {
  if (m_windows.views.mainView.m_hWnd != nullptr) m_windows.views.mainView.Invalidate(FALSE);
}

// Looks the name up over the layout's targets. Of two targets with the same name the first wins,
// and an unknown name leaves the selection alone.
void FrameCourseWalk::SelectScoreCardEntry(const CString& name) {
  if (m_windows.scoreCard.m_hWnd == nullptr) return;
  for (int n = 1; n <= m_frame.CurrentLayout().GetTargetCount(); ++n) {
    const LayoutTarget* target = m_frame.CurrentLayout().GetTarget(n);
    if (target != nullptr && name == target->name) {
      m_windows.scoreCard.SelectEntry(target);
      return;
    }
  }
}

void FrameCourseWalk::RepaintScoreCard() {
  if (m_windows.scoreCard.m_hWnd != nullptr) m_windows.scoreCard.Invalidate(FALSE);
}

void FrameCourseWalk::ShowOnProjector(const CString& text) {
  if (m_windows.projector.Window() == nullptr && !(m_windows.projectorView && m_windows.projectorView->IsWindow()))
    return;
  m_windows.projector.Group().ShowMessage(text.GetString(), kWalkProjectorMessageKind, kWalkProjectorMessageFlags);
}

CString FrameCourseWalk::WalkMessage(unsigned n, const CString& item1, const CString& item2) {
  return m_texts.Message(n, item1, item2);
}
