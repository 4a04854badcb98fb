#include "app/frame_projector_cycle.h"

#include <cstddef>
#include <cstring>

#include "app/frame_arcade.h"
#include "app/frame_core.h"
#include "app/frame_session.h"
#include "app/target_shot.h"
#include "data/gun_details.h"
#include "foundation/app_data.h"

namespace {
constexpr unsigned kCycleShotAimOption = 0x20;   // "ProjDisplayOptions": the perfect shot's aim marks
constexpr unsigned kCycleNoWindowOption = 0x40;  // "ProjDisplayOptions": no separate projector window
constexpr unsigned kCycleProjectorPlays = 0x800;
constexpr unsigned kCycleIndicatorMs = 100;
constexpr int kCycleBannerKind = 5;  // the message as the wall's banner

// The frozen clay's room position (the engine's record is packed: copied out).
void CycleFrozenPosition(const ClayPositionRecordEx& clay, double out[3]) {
  float at[3];
  std::memcpy(at,
              reinterpret_cast<const unsigned char*>(&clay) + offsetof(ClayPositionRecordEx, position) +
                  offsetof(ClayPositionRecord, position),
              sizeof at);
  for (int i = 0; i < 3; ++i) out[i] = at[i];
}
}  // namespace

bool ProjectorCycleSteps::ShowsTargets() const {
  FrameCore& f = m_frame;
  PlayFlagsInput in;
  in.projectorVisible = f.projectorWindowPort->IsVisible();
  in.simulatorOpen = f.Views().IsSimulatorOpen();
  in.arcadeOptions = f.App().ArcadeOptions;
  in.gameTarget = f.cycle.gameTargetA != nullptr || f.cycle.gameTargetB != nullptr;
  in.rifleGun = f.currentGun != nullptr && f.currentGun->GunType != gun::kShotgun;
  in.gameTargetAWithoutFlight = f.cycle.gameTargetA != nullptr && !f.gameTargets.HasFlight(f.cycle.gameTargetA);
  return (SimPlayFlags(in) & kCycleProjectorPlays) != 0;
}

void ProjectorCycleSteps::PresentTarget() {
  if (m_port == nullptr) return;
  const bool window = m_frame.HasProjectorWindow();
  if (!window && !m_port->HasPaneView()) return;
  m_frame.RefreshProjectorTargets();
  if (window) {
    m_frame.m_system->KillTimer(kProjectorIdleTimer);
    m_port->PresentOnWindow((m_frame.App().ProjDisplayOptions & kCycleShotAimOption) != 0);
  }
  // A game target that starts without texts (a negative start field) silences every view.
  bool noTexts = false;
  for (GameRule* game : {m_frame.cycle.gameTargetA, m_frame.cycle.gameTargetB})
    if (game != nullptr && m_frame.gameTargets.StartValue(game) < 0) noTexts = true;
  m_port->SetTextFlags(noTexts);
}

void ProjectorCycleSteps::DrawStartMarks() {
  if (m_port == nullptr || m_frame.Coaching().Holds()) return;
  m_port->DrawStartMarks(m_frame.cycle.trapA > 0, m_frame.cycle.trapB > 0);
}

void ProjectorCycleSteps::OnRelease() {
  if (!m_frame.HasProjectorWindow()) return;
  CAppData& app = m_frame.App();
  const bool countdown = app.AutoReleaseInterval > 0 || (m_frame.layout.PlayOptions() & layout::kAutoRelease) != 0;
  if (!countdown) return;
  SetStatusIndicator(-1, 0);
  m_frame.m_system->SetTimer(kIndicatorTimer, kCycleIndicatorMs);
}

void ProjectorCycleSteps::OnStopTarget() {
  if (m_port == nullptr || !m_frame.HasProjectorWindow()) return;
  m_frame.projectorWindowPort->StartTarget();
  m_port->SetOverlayFlag(false);
}

void ProjectorCycleSteps::OnSessionStopped() {
  if (m_port != nullptr && m_frame.HasProjectorWindow()) m_port->ClearWindowMessage();
}

void ProjectorCycleSteps::OnSessionStarting() {
  if (m_port == nullptr) return;
  if (m_frame.HasProjectorWindow() || m_port->HasPaneView()) m_port->ResetForSession();
}

void ProjectorCycleSteps::OnSessionReset() {
  // A layout that keeps its shot groups keeps its results on the views.
  if (m_port != nullptr) m_port->DetachSession(!m_frame.KeepsShotGroups());
}

void ProjectorCycleSteps::ShowLayoutCaption() {
  if (m_port != nullptr) m_port->SetCaption(m_frame.layout.GetCaption());
}

void ProjectorCycleSteps::OnEnterStopMotion() {
  if (m_port == nullptr) return;
  if (m_frame.HasProjectorWindow()) {
    ProjectorWindowPort& window = *m_frame.projectorWindowPort;
    window.StartTarget();
    m_port->ClearWindowForStopMotion();
    int precision[2] = {};
    m_frame.layout.GetPrecision(m_frame.cycle.currentTarget - 1, precision);
    window.LaunchTarget(m_frame.cycle.trapA, m_frame.cycle.trapB, m_frame.cycle.targetKind, 1.0, precision[0],
                        precision[1]);
  }
  if ((m_frame.App().ProjDisplayOptions & kCycleShotAimOption) != 0 &&
      (m_frame.HasProjectorWindow() || m_port->HasPaneView()))
    m_port->SetStopMotionShotAim(m_frame.HasProjectorWindow(), true);
}

void ProjectorCycleSteps::SetStopMotionShotAim(bool laserMode) {
  if (m_port == nullptr) return;
  const bool shows = ShowsTargets();
  if (!shows && !m_frame.projectorInPane) return;
  // The tools panel's display box (the laser mode) decides unless the settings fix the aim marks.
  if ((m_frame.App().ProjDisplayOptions & kCycleShotAimOption) != 0 && !laserMode) return;
  m_port->SetStopMotionShotAim(shows, laserMode);
}

void ProjectorCycleSteps::ClearClayMarks() {
  if (m_port != nullptr && (m_frame.HasProjectorWindow() || m_frame.projectorInPane)) m_port->ClearClayMarks();
}

void ProjectorCycleSteps::MarkFrozenClays(bool markA, bool markB) {
  if (m_port == nullptr || !m_frame.HasProjectorWindow()) return;
  double at[3];
  if (markA && m_frame.cycle.trapA > 0) {
    CycleFrozenPosition(m_frame.StopMotionPart().stopMotionClays[0], at);
    m_port->MarkClay(1, m_frame.cycle.trapA, at);
  }
  if (markB && m_frame.cycle.trapB > 0) {
    CycleFrozenPosition(m_frame.StopMotionPart().stopMotionClays[1], at);
    m_port->MarkClay(2, m_frame.cycle.trapB, at);
  }
}

void ProjectorCycleSteps::OnLeaveStopMotion(bool resumed) {
  if (m_port == nullptr) return;
  const bool window = m_frame.HasProjectorWindow();
  if (window) m_port->UnblankWindow();
  m_port->ClearTextAndRedraw(3);
  if (resumed || !window) return;
  m_frame.m_system->KillTimer(kProjectorIdleTimer);
  const int seconds = m_frame.App().ProjectionRestartInterval;
  if (seconds > 0) m_frame.m_system->SetTimer(kProjectorIdleTimer, static_cast<unsigned>(seconds) * 1000u);
}

void ProjectorCycleSteps::SetStatusIndicator(int value, int total) {
  if (m_port == nullptr) return;
  // Without a separate window the pane's view counts down.
  if ((m_frame.App().ProjDisplayOptions & kCycleNoWindowOption) != 0) {
    if (m_port->HasPaneView()) m_port->SetStatusIndicator(true, value, total);
    return;
  }
  if (m_frame.HasProjectorWindow()) m_port->SetStatusIndicator(false, value, total);
}

bool ProjectorCycleSteps::ShowWarningText(const CString& text) {
  if (m_port == nullptr || !m_frame.HasProjectorWindow() || (m_frame.App().ArcadeOptions & 1u) == 0) return false;
  m_port->ShowGroupMessage(text, kCycleBannerKind);
  return true;
}

void ProjectorCycleSteps::ClearWarningText() {
  if (m_port != nullptr) m_port->ShowGroupMessage(CString(), 0);
}

void ProjectorCycleSteps::ShowShotDisplay(int mode, int shots) {
  if (m_port == nullptr || shots <= 0) return;
  if (!m_frame.HasProjectorWindow() && !m_port->HasPaneView()) return;
  if (mode == 2) {
    // The replayed shot's clay where the shot reached it, as the first mark of its target.
    ShotFields fields;
    if (m_frame.ShotViews().ShotSlot(0, &fields) && fields.resultCode == 0 && fields.trap > 0) {
      const double at[3] = {fields.clayAtImpact[0], fields.clayAtImpact[1], fields.clayAtImpact[2]};
      m_port->MarkClay(1, fields.trap, at);
    }
  }
  m_frame.projectorLaunch.ShowTargetShots();
  if (shots > 1 || mode == 0) m_port->RedrawViews();
}

bool ProjectorCycleSteps::LockWindow() {
  if (m_port == nullptr || !m_frame.projectorWindowPort->IsVisible()) return false;
  m_port->LockWindow(true);
  return true;
}

void ProjectorCycleSteps::UnlockWindow() {
  if (m_port != nullptr) m_port->LockWindow(false);
}

void ProjectorCycleSteps::BeforeReplayedShot() {
  if (m_port != nullptr && m_frame.HasProjectorWindow()) m_port->ResetForReplay();
}

void ProjectorCycleSteps::AfterReplayedShot() {
  if (m_port != nullptr) m_port->RedrawViews();
}

void ProjectorCycleSteps::OnWindowCreated(bool blank) {
  m_frame.ShowShotDisplay(0, nullptr);
  if (m_frame.run.sessionRunning || m_frame.cycle.sessionMode == kSessionSquad) return;
  // The game plays on the projector window's view, or on the pane's without a separate window.
  FrameArcadePort& arcade = m_frame.Arcade().Port();
  if (arcade.ArcadeGameMade() == nullptr)
    arcade.MakeArcadeGame((m_frame.App().ProjDisplayOptions & kCycleNoWindowOption) != 0);
  if (blank && m_frame.HasProjectorWindow()) m_frame.projectorWindowPort->ShowIdleScreen();
}

void ProjectorCycleSteps::OnLayoutRestored() {
  FrameCore& f = m_frame;
  f.projectorLaunch.PrepareGameTargets(f.run.sessionRunning);  // each view's shot spread first
  if (f.HasProjectorWindow()) {
    if (!f.run.sessionRunning && f.cycle.sessionMode != kSessionSquad && !f.Replay().Replaying())
      f.ArmArcadeShooting(2);
    f.UpdateAnchorErrors();
  }
  f.RefreshProjectorTargets();
}
