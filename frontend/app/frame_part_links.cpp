// The frame's side of its parts' interfaces (frame_part_links.h).
#include "app/frame_part_links.h"

#include "sessions/shooting_session.h"
#include "sessions/too_far_timer.h"

// Builds the one PartLinks object and hands it out as four interfaces, so each caller sees only
// its own part of the frame. The accessors dereference m_links unchecked, so it must be set before
// they are called.
std::unique_ptr<FrameCore::PartLinks, FrameCore::PartLinksDeleter> FrameCore::LinkParts() {
  return std::unique_ptr<PartLinks, PartLinksDeleter>(new PartLinks(*this));
}

void FrameCore::PartLinksDeleter::operator()(PartLinks* links) const { delete links; }

FrameForReplay& FrameCore::ReplayLinks() { return *m_links; }
FrameForCourseWalk& FrameCore::WalkLinks() { return *m_links; }
FrameForArcade& FrameCore::ArcadeLinks() { return *m_links; }
FrameForCoaching& FrameCore::CoachingLinks() { return *m_links; }

// Squad mode refuses at once, without asking the session; with no session, leaving is allowed.
bool FrameCore::PartLinks::MayLeaveForReplay() {
  if (m_frame.cycle.sessionMode == kSessionSquad) return false;
  return m_frame.session == nullptr || m_frame.session->ConfirmChange();
}

void FrameCore::PartLinks::CancelTooFarWarning() {
  if (m_frame.tooFarTimer) m_frame.tooFarTimer->Cancel();
}
