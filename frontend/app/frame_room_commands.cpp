// The room commands of the main frame (frame_room_commands.h).
#include "app/frame_room_commands.h"

#include "app/frame_session.h"
#include "app/frame_session_squad.h"
#include "data/gun_details.h"
#include "data/laser_positions.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/active_squad.h"
#include "sessions/session_frame.h"

int FrameRoomCommands::OnAnchorPoints() {
  const int accepted = m_frame.RunAnchorPointsDialog();
  TargetCycleState& cycle = m_frame.Cycle();
  CWorldDefinition& layout = m_frame.Layout();
  if (accepted != 0) {
    // The room's anchors and stands moved: the plans and their marks follow, and the unit's
    // lasers take the layout's corrections at its anchors.
    CyclePanelsPort& panels = m_frame.CyclePanels();
    panels.RefreshRoomPlans();
    const int index = cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0;
    if (cycle.sessionMode == kSessionSquad) {
      if (CActiveSquad* squad = m_frame.ActiveSquad())
        m_frame.SquadWindow().SelectSquadShooter(squad->GetCurrentShooter(), index);
    } else if (layout.CountActiveAnchorPoints() > 0) {
      panels.MarkScoreCardTarget(index);
    }
    panels.MarkRoomStand(index);
    panels.RefreshStatusLine();
    SendLaserPositions();
    m_frame.RefreshProjectorTargets();
    const std::vector<TrapAnchorError>& errors = m_frame.AnchorErrors();
    if (!errors.empty()) panels.ShowAnchorErrors(errors);
  }
  // The dialog stopped the unit: the gun and the eye height go to it again even after Cancel.
  m_frame.ApplyGunParameters(m_frame.CurrentUser(), m_frame.CurrentGun(), nullptr);
  CUserDetails* user = m_frame.CurrentUser();
  m_frame.SetSimulatorEnvironment(m_frame.CurrentGun(), user != nullptr ? user->GetEyeHeight(true) : 0.0);
  const int current = cycle.currentTarget;
  if ((m_frame.RunState().SessionRunning() || cycle.sessionMode == 5) && current >= 1 &&
      current <= layout.GetTargetCount()) {
    m_frame.PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
    m_frame.RunTarget(0);
  } else {
    m_frame.SelectTarget(current, -1);
  }
  return accepted;
}

void FrameRoomCommands::RearmSoundMeter() {
  m_frame.SetAcousticRelease(m_app.MicrophoneId, m_app.ARThreshold, m_app.MicrophoneThreshold);
  // A target that waits for the shooter's call listens again.
  if (!m_app.MicrophoneId.IsEmpty() && m_frame.RunState().ReleasePending()) m_frame.SoundMeter().Arm(1, 0);
}

void FrameRoomCommands::SendLaserPositions() {
  LayoutEngine* engine = m_frame.UnitLayoutEngine();
  if (engine == nullptr) return;
  CLaserPositionList positions(m_app, true, engine);
  positions.SendToSimulator(*engine, &m_frame.Layout());
}
