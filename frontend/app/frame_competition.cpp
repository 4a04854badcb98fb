/*
 * Hands the competition panel's calls on to the main frame it was built with. It keeps no state
 * besides that reference, so the shooter, the gun and the count are those the frame has at the
 * moment of the call.
 */
#include "app/frame_competition.h"

#include "app/frame_core.h"

bool FrameCompetitionPanelPort::StartSession() { return m_frame.StartSession(kSessionRestart, 0); }

void FrameCompetitionPanelPort::FinishSession() { m_frame.FinishSession(false); }

void FrameCompetitionPanelPort::EndSessionMode() { m_frame.EndSessionMode(); }

void FrameCompetitionPanelPort::SetShooter(CUserDetails* user, CGunDetails* gun, int flags) {
  m_frame.SetShooter(user, gun, flags);
}

void FrameCompetitionPanelPort::OnAlignMuzzle() { m_frame.OnAlignMuzzle(); }

void FrameCompetitionPanelPort::OnAutoReleaseSettings() { m_frame.OnAutoReleaseSettings(); }

// The application data keeps ownership of the list; the caller only borrows the pointer.
const CUserDetailsArray* FrameCompetitionPanelPort::Users() { return m_frame.App().users.get(); }

CUserDetails* FrameCompetitionPanelPort::CurrentShooter() { return m_frame.currentUser; }

CGunDetails* FrameCompetitionPanelPort::CurrentGun() { return m_frame.currentGun; }

int FrameCompetitionPanelPort::TargetsScored() { return m_frame.cycle.targetsScored; }
