/*
 * Turns the stages of a target's life (presented, armed, launched, released, stopped, frozen,
 * replayed) into calls on the projector window and the views. A step first checks which of the
 * window and the pane's view it needs, takes the traps and game targets from m_frame.Cycle(), then
 * uses m_window for the flight and m_port for what the views draw. The class keeps nothing but
 * references, so the frame's order of calls matters: LaunchTarget hands the window its target
 * before OnLaunched begins the flight.
 */
#include "app/frame_projector_cycle.h"

#include <cstddef>
#include <cstring>

#include "app/frame_arcade.h"
#include "app/frame_projector.h"
#include "app/frame_session.h"
#include "app/target_shot.h"
#include "data/gun_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"

namespace {
constexpr unsigned kCycleShotAimOption = 0x20;   // "ProjDisplayOptions": the perfect shot's aim marks
constexpr unsigned kCycleNoWindowOption = 0x40;  // "ProjDisplayOptions": no separate projector window
constexpr unsigned kCycleProjectorPlays = 0x800;
constexpr unsigned kCycleIndicatorMs = 100;
constexpr int kCycleBannerKind = 5;           // the message as the wall's banner
constexpr int kCycleTargetStarting = 0x8000;  // the views' session state when a target starts
// The engine's request for a clay's position as the practical layout shows it.
constexpr std::uint16_t kCyclePracticalPosition = 3;

// A clay record's room position (the engine's record is packed: copied out).
void CycleFrozenPosition(const ClayPositionRecordEx& clay, double out[3]) {
  // The address is the record's start plus two offsets: the inner record's within the outer one,
  // and the position's within the inner. Copying bytes avoids reading a float through a pointer
  // that packing may have left misaligned; the loop then widens the values to the doubles the mark
  // calls take.
  float at[3];
  std::memcpy(at,
              reinterpret_cast<const unsigned char*>(&clay) + offsetof(ClayPositionRecordEx, position) +
                  offsetof(ClayPositionRecord, position),
              sizeof at);
  for (int i = 0; i < 3; ++i) out[i] = at[i];
}
}  // namespace

// Gathers the state into one input and leaves the decision to SimPlayFlags, so the rule is not
// repeated here. No gun counts as not a rifle, and only game target A is asked whether it lacks a
// flight.
bool ProjectorCycleSteps::ShowsTargets() const {
  const TargetCycleState& cycle = m_frame.Cycle();
  const CGunDetails* gun = m_frame.CurrentGun();
  PlayFlagsInput in;
  in.projectorVisible = m_window.IsVisible();
  in.simulatorOpen = m_frame.SimulatorIsOpen();
  in.arcadeOptions = m_app.ArcadeOptions;
  in.gameTarget = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
  in.rifleGun = gun != nullptr && gun->GunType != gun::kShotgun;
  in.gameTargetAWithoutFlight = cycle.gameTargetA != nullptr && !m_gameTargets.HasFlight(cycle.gameTargetA);
  return (SimPlayFlags(in) & kCycleProjectorPlays) != 0;
}

void ProjectorCycleSteps::PresentTarget() {
  const bool window = m_window.Exists();
  if (!window && !m_port.HasPaneView()) return;
  m_frame.RefreshProjectorTargets();
  if (window) {
    // OnLeaveStopMotion may have left this timer running; unless stopped, it could bring the idle
    // screen up over the target.
    m_frame.CycleSystem().KillTimer(kProjectorIdleTimer);
    m_port.PresentOnWindow((m_app.ProjDisplayOptions & kCycleShotAimOption) != 0);
  }
  // A game target that starts without texts (a negative start field) silences every view.
  bool noTexts = false;
  // One negative start value is enough: with A at 0 and B at -1 the texts go for both. Without
  // game targets noTexts stays false, and the call below gives the views their own options back.
  for (GameRule* game : {m_frame.Cycle().gameTargetA, m_frame.Cycle().gameTargetB})
    if (game != nullptr && m_gameTargets.StartValue(game) < 0) noTexts = true;
  m_port.SetTextFlags(noTexts);
}

void ProjectorCycleSteps::DrawStartMarks() {
  if (m_frame.CoachingHolds()) return;
  // A trap number above 0 means the slot is used; otherwise its mark is left out.
  m_port.DrawStartMarks(m_frame.Cycle().trapA > 0, m_frame.Cycle().trapB > 0);
}

void ProjectorCycleSteps::TellSessionState() {
  if (m_window.Exists() || m_port.HasPaneView()) m_port.SetSessionState(kCycleTargetStarting);
}

void ProjectorCycleSteps::LaunchTarget(double speed, bool presented) {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (m_window.Exists()) {
    // The status box shows on the wall from the target's presentation (its texts 664, 665).
    if (presented) m_port.SetOverlayFlag(true);
    int precision[2] = {};
    // currentTarget counts from 1 and GetPrecision from 0, so target 3 asks for index 2.
    m_frame.Layout().GetPrecision(cycle.currentTarget - 1, precision);
    m_window.LaunchTarget(cycle.trapA, cycle.trapB, cycle.targetKind, speed, precision[0], precision[1]);
  }
  if (presented && m_port.HasPaneView()) m_port.AttachPaneView();
}

void ProjectorCycleSteps::OnLaunched() {
  const int trapA = m_frame.Cycle().trapA;
  if (m_frame.ProjectorInPane()) {
    // The reset comes first: after MarkPaneClay it would take the clay's mark away again.
    m_port.ResetViews();
    if ((m_frame.Layout().PlayOptions() & layout::kPractical) != 0 && trapA > 0) {
      ClayPositionRecordEx record{};
      record.size = sizeof(ClayPositionRecordEx);
      record.position.mode = kCyclePracticalPosition;
      // Any result but 0 means there is no position to show, and the pane stays without a mark.
      if (m_frame.ClayPositionEx(trapA, record) == 0) {
        double at[3];
        CycleFrozenPosition(record, at);
        m_port.MarkPaneClay(trapA, at);
      }
    }
  }
  if (m_window.Exists()) m_window.BeginSession();
}

void ProjectorCycleSteps::OnRelease() {
  if (!m_window.Exists()) return;
  CAppData& app = m_app;
  // Either source is enough: an interval set in the application or the layout's own flag. With
  // neither, the timer is not started.
  const bool countdown = app.AutoReleaseInterval > 0 || (m_frame.Layout().PlayOptions() & layout::kAutoRelease) != 0;
  if (!countdown) return;
  SetStatusIndicator(-1, 0);
  m_frame.CycleSystem().SetTimer(kIndicatorTimer, kCycleIndicatorMs);
}

void ProjectorCycleSteps::OnStopTarget() {
  if (!m_window.Exists()) return;
  m_window.StartTarget();
  m_port.SetOverlayFlag(false);
}

void ProjectorCycleSteps::OnSessionStopped() {
  if (m_window.Exists()) m_port.ClearWindowMessage();
}

void ProjectorCycleSteps::OnSessionStarting() {
  if (m_window.Exists() || m_port.HasPaneView()) m_port.ResetForSession();
}

void ProjectorCycleSteps::OnSessionReset() {
  // A layout that keeps its shot groups keeps its results on the views.
  m_port.DetachSession(!m_frame.KeepsShotGroups());
}

void ProjectorCycleSteps::ShowLayoutCaption() { m_port.SetCaption(m_frame.Layout().GetCaption()); }

void ProjectorCycleSteps::OnEnterStopMotion() {
  if (m_window.Exists()) {
    ProjectorWindowPort& window = m_window;
    // The old target is ended and the view emptied before LaunchTarget, so the frozen target's
    // flight goes onto a clean view.
    window.StartTarget();
    m_port.ClearWindowForStopMotion();
    int precision[2] = {};
    m_frame.Layout().GetPrecision(m_frame.Cycle().currentTarget - 1, precision);
    window.LaunchTarget(m_frame.Cycle().trapA, m_frame.Cycle().trapB, m_frame.Cycle().targetKind, 1.0, precision[0],
                        precision[1]);
  }
  // Also reached with the pane's view alone; the first argument is then false and the window is
  // left out.
  if ((m_app.ProjDisplayOptions & kCycleShotAimOption) != 0 && (m_window.Exists() || m_port.HasPaneView()))
    m_port.SetStopMotionShotAim(m_window.Exists(), true);
}

// With option bit 0x20 set, a call with laserMode false returns early, so the marks from
// OnEnterStopMotion stay. With the bit clear laserMode is passed on as it is, and false switches
// the marks off.
void ProjectorCycleSteps::SetStopMotionShotAim(bool laserMode) {
  const bool shows = ShowsTargets();
  if (!shows && !m_frame.ProjectorInPane()) return;
  // The tools panel's display box (the laser mode) decides unless the settings fix the aim marks.
  if ((m_app.ProjDisplayOptions & kCycleShotAimOption) != 0 && !laserMode) return;
  m_port.SetStopMotionShotAim(shows, laserMode);
}

void ProjectorCycleSteps::ClearClayMarks() {
  if ((m_window.Exists() || m_frame.ProjectorInPane())) m_port.ClearClayMarks();
}

void ProjectorCycleSteps::MarkFrozenClays(bool markA, bool markB) {
  if (!m_window.Exists()) return;
  double at[3];
  // Needs both the caller's request and a used slot, so a record left in an unused slot is not
  // drawn.
  if (markA && m_frame.Cycle().trapA > 0) {
    CycleFrozenPosition(m_frame.FrozenClay(0), at);
    m_port.MarkClay(1, m_frame.Cycle().trapA, at);
  }
  if (markB && m_frame.Cycle().trapB > 0) {
    CycleFrozenPosition(m_frame.FrozenClay(1), at);
    m_port.MarkClay(2, m_frame.Cycle().trapB, at);
  }
}

void ProjectorCycleSteps::OnLeaveStopMotion(bool resumed) {
  const bool window = m_window.Exists();
  if (window) m_port.UnblankWindow();
  // The value 3 sets bits 0 and 1, so both text blocks go. This runs without a window too, for the
  // pane's view.
  m_port.ClearTextAndRedraw(3);
  if (resumed || !window) return;
  // Stopping and starting again makes the wait count from now: an interval of 30 becomes 30000 ms.
  // With 0 the timer stays off and the view is not sent to the idle screen by it.
  m_frame.CycleSystem().KillTimer(kProjectorIdleTimer);
  const int seconds = m_app.ProjectionRestartInterval;
  if (seconds > 0) m_frame.CycleSystem().SetTimer(kProjectorIdleTimer, static_cast<unsigned>(seconds) * 1000u);
}

void ProjectorCycleSteps::SetStatusIndicator(int value, int total) {
  // Without a separate window the pane's view counts down.
  if ((m_app.ProjDisplayOptions & kCycleNoWindowOption) != 0) {
    // The option decides, not which view happens to exist: if it is set and there is no pane view,
    // nothing is drawn and the window does not stand in.
    if (m_port.HasPaneView()) m_port.SetStatusIndicator(true, value, total);
    return;
  }
  if (m_window.Exists()) m_port.SetStatusIndicator(false, value, total);
}

bool ProjectorCycleSteps::ShowWarningText(const CString& text) {
  if (!m_window.Exists() || (m_app.ArcadeOptions & 1u) == 0) return false;
  m_port.ShowGroupMessage(text, kCycleBannerKind);
  return true;
}

void ProjectorCycleSteps::ClearWarningText() { m_port.ShowGroupMessage(CString(), 0); }

void ProjectorCycleSteps::ShowShotDisplay(int mode, int shots) {
  if (shots <= 0) return;
  if (!m_window.Exists() && !m_port.HasPaneView()) return;
  if (mode == 2) {
    // The replayed shot's clay where the shot reached it, as the first mark of its target.
    ShotFields fields;
    // ShotSlot is tested first because fields holds no values until it succeeds. A failed test
    // only leaves out the mark; the shots are still shown below.
    if (m_shotViews.ShotSlot(0, &fields) && fields.resultCode == 0 && fields.trap > 0) {
      const double at[3] = {fields.clayAtImpact[0], fields.clayAtImpact[1], fields.clayAtImpact[2]};
      m_port.MarkClay(1, fields.trap, at);
    }
  }
  m_launch.ShowTargetShots();
  // A single shot in mode 1 or 2 is not redrawn here; for a replay AfterReplayedShot does it. Two
  // shots, or one in mode 0, redraw at once.
  if (shots > 1 || mode == 0) m_port.RedrawViews();
}

bool ProjectorCycleSteps::LockWindow() {
  // Visibility can change while the lock is held, so the caller must go by the returned value and
  // not ask again; UnlockWindow makes no check of its own.
  if (!m_window.IsVisible()) return false;
  m_port.LockWindow(true);
  return true;
}

void ProjectorCycleSteps::UnlockWindow() { m_port.LockWindow(false); }

void ProjectorCycleSteps::BeforeReplayedShot() {
  if (m_window.Exists()) m_port.ResetForReplay();
}

void ProjectorCycleSteps::AfterReplayedShot() { m_port.RedrawViews(); }

void ProjectorCycleSteps::OnWindowCreated(bool blank) {
  // Stands before the early return, so a window made during a session gets the shot display as
  // well.
  m_frame.ShowShotDisplay(0, nullptr);
  if (m_frame.RunState().SessionRunning() || m_frame.Cycle().sessionMode == kSessionSquad) return;
  // The game plays on the projector window's view, or on the pane's without a separate window.
  if (m_arcade.ArcadeGameMade() == nullptr)
    m_arcade.MakeArcadeGame((m_app.ProjDisplayOptions & kCycleNoWindowOption) != 0);
  if (blank && m_window.Exists()) m_window.ShowIdleScreen();
}

void ProjectorCycleSteps::OnLayoutRestored() {
  const bool sessionRunning = m_frame.RunState().SessionRunning();
  // A running session passes true for keep. The targets are prepared before the refresh shows
  // them.
  m_launch.PrepareGameTargets(sessionRunning);  // each view's shot spread first
  m_frame.RefreshProjectorTargets();
}
