// The anchor points command (32908; also the room layout, the score card and the squad shooters
// window): the window side runs the dialog; whatever its end, the gun's parameters are applied
// again and the current target selected again, or launched again while a session runs. And the
// configuration command's cancel, which must not leave the sound-level meter off.
#include "app/frame_core.h"
#include "app/frame_session_squad.h"
#include "app/layout_loading.h"
#include "data/gun_details.h"
#include "data/laser_positions.h"
#include "data/user_details.h"
#include "sessions/active_squad.h"

int FrameCore::OnAnchorPoints() {
  const int accepted = RunAnchorPointsDialog();
  if (accepted != 0) {
    // The room's anchors and stands moved: the plans and their marks follow, and the unit's
    // lasers take the layout's corrections at its anchors.
    m_panels->RefreshRoomPlans();
    const int index = cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0;
    if (cycle.sessionMode == kSessionSquad) {
      if (squadWindow != nullptr && activeSquad != nullptr)
        squadWindow->SelectSquadShooter(activeSquad->GetCurrentShooter(), index);
    } else if (layout.CountActiveAnchorPoints() > 0) {
      m_panels->MarkScoreCardTarget(index);
    }
    m_panels->MarkRoomStand(index);
    m_panels->RefreshStatusLine();
    SendLaserPositions();
    RefreshProjectorTargets();
    if (!anchorErrors.empty()) m_panels->ShowAnchorErrors(anchorErrors);
  }
  // The dialog stopped the unit: the gun and the eye height go to it again even after Cancel.
  ApplyGunParameters(currentUser, currentGun, nullptr);
  m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun,
                          currentUser != nullptr ? currentUser->GetEyeHeight(true) : 0.0);
  const int current = cycle.currentTarget;
  if ((run.sessionRunning || cycle.sessionMode == 5) && current >= 1 && current <= layout.GetTargetCount()) {
    PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
    RunTarget(0);
  } else {
    SelectTarget(current, -1);
  }
  return accepted;
}

void FrameCore::RearmSoundMeter() {
  CAppData& app = *m_app;
  SetAcousticRelease(app.MicrophoneId, app.ARThreshold, app.MicrophoneThreshold);
  // A target that waits for the shooter's call listens again.
  if (!app.MicrophoneId.IsEmpty() && run.releasePending) soundMeter.Arm(1, 0);
}

void FrameCore::SendLaserPositions() {
  LayoutEngine* engine = layoutLoading.UnitLayoutEngine();
  if (engine == nullptr) return;
  CLaserPositionList positions(*m_app, true, engine);
  positions.SendToSimulator(*engine, &layout);
}
