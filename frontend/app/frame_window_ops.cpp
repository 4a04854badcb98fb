/*
 * Turns frame commands into window work: notices, the projector window, view refreshes, the
 * shooter's and camera's place at a stand, status panes and the return to the application. Current
 * user, layout, session and target cycle are read through m_frame, and the results go out through
 * m_panes and m_projector. Between calls it keeps a pending-refresh flag and the stand window's
 * remembered state, which the hide, hold and take-back methods share.
 */
#include "app/frame_window_ops.h"

#include "app/frame_projector.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/shooting_session.h"

namespace {
// The camera's stand and target, counted from 0 (no target: 0).
int StandIndex(const TargetCycleState& cycle) { return cycle.currentStation - 1; }
int TargetIndex(const TargetCycleState& cycle) { return cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0; }
}  // namespace

void FrameWindowOps::ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) {
  // With the low bit of ViewState clear, or no window in the form pane, the notice is dropped, not
  // kept for later.
  if ((m_app.ViewState & 1u) == 0 || !m_panes.FormPaneHoldsWindow()) return;
  FrameNotice notice;
  notice.text = text;
  notice.linkText = link;
  notice.value1 = value1;
  notice.value2 = value2;
  notice.kind = kind;
  m_panes.SendNotice(notice);
  m_panes.SetFormPaneHeight(kNoticeFormPaneHeight);
}

void FrameWindowOps::ShowProjectorWindow(bool show, bool blank) {
  if ((m_app.ProjDisplayOptions & kProjectorInPaneOption) != 0) return;
  m_projector.Show(show, blank);
  // A window that could not be made leaves the command as it was.
  if (show && !m_projector.Exists()) return;
  // The check mark follows the window's real state: a request to show that leaves it invisible
  // unchecks the command, as hiding does.
  m_frame.CheckCommand(kProjectorWindowCommand, show && m_projector.IsVisible());
}

void FrameWindowOps::OnToggleProjector() {
  const bool shown = m_projector.IsVisible();
  ShowProjectorWindow(!shown, true);
}

void FrameWindowOps::SetResultFontSize(int height) {
  m_app.ResultFontSize = height;
  m_panes.SetViewFonts(height);
}

void FrameWindowOps::RefreshViews(bool force) {
  // A forced refresh also uses up a pending one, so the next unforced call returns here.
  if (!m_viewsNeedRefresh && !force) return;
  m_viewsNeedRefresh = false;
  m_panes.DeleteSceneObjects(kRefreshedEngineObject);
  m_panes.ShowScene(m_app.ViewScene);
  m_panes.RepaintSideViews();
}

void FrameWindowOps::StandWindowHidden(bool wasShown) {
  // Held by design mode: its window is hidden already, what it was before is what counts.
  if (m_standWindowHeld) return;
  m_standWindowShown = wasShown ? 1 : 0;
}

void FrameWindowOps::HoldStandWindowHidden(bool wasShown) {
  m_standWindowShown = wasShown ? 1 : 0;
  m_standWindowHeld = true;
}

// Answers true once per remembered showing: a stored 1 becomes -1, so a second call gives false.
// While the hold lasts the stored value stays untouched.
bool FrameWindowOps::TakeStandWindowBack() {
  if (m_standWindowHeld || m_standWindowShown <= 0) return false;
  m_standWindowShown = -1;
  return true;
}

int FrameWindowOps::SetShooterPosition(int letter, bool relaunch, int eyeArgument) {
  CUserDetails* currentUser = m_frame.CurrentUser();
  // The letter comes back on every path; without a user or a change of position nothing moves, and
  // relaunch is ignored.
  if (currentUser == nullptr || currentUser->shootingPosition == static_cast<wchar_t>(letter)) return letter;
  currentUser->shootingPosition = static_cast<wchar_t>(letter);
  const TargetCycleState& cycle = m_frame.Cycle();
  m_panes.PlaceShooter(StandIndex(cycle), TargetIndex(cycle), currentUser->GetEyeHeight(eyeArgument != 0));
  // The simulator stops before the target continues.
  if (relaunch) m_panes.StopSimulator();
  if (relaunch) m_frame.ContinueTarget();
  return letter;
}

void FrameWindowOps::SetStandScale(double scale) {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  LayoutTarget* target = layout.GetTarget(cycle.currentTarget);
  // The stand scaled is the one the current target names, while the camera goes to the current
  // station.
  LayoutStand* stand = target != nullptr ? layout.GetStand(target->stand) : nullptr;
  if (stand == nullptr) return;
  stand->factor = scale;
  if (cycle.currentStation >= 0) m_panes.CameraToStand(StandIndex(cycle), TargetIndex(cycle));
}

void FrameWindowOps::ShowStandView() {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (cycle.currentStation < 0) return;
  if (m_frame.Replaying()) m_panes.DeleteSceneObjects(-1);  // replayed shots are shown
  m_panes.CameraToStand(StandIndex(cycle), TargetIndex(cycle));
  m_panes.SetPaneMessage(kViewModePane, kStandViewMessage);
}

void FrameWindowOps::SetStatusMessage(int message) {
  m_panes.SetPaneMessage(kDefaultPane, static_cast<unsigned>(message));
}

void FrameWindowOps::SetStatusText(const CString& text) { m_panes.SetPaneText(kDefaultPane, text); }

void FrameWindowOps::SetRifleProjectorValue(int, std::intptr_t value) {
  CShootingSession* session = m_frame.Session();
  if (session == nullptr || !m_panes.RifleSimulationExists()) return;
  // The value is the score card's entry, handed on as the event's data.
  session->OnFrameEvent(kFrameEventRingEntry, reinterpret_cast<void*>(value));  // NOLINT(performance-no-int-to-ptr)
  m_panes.RepaintRifleTargetPlate();
  m_panes.ClearProjectorBlankScreen();
}

void FrameWindowOps::OnActivateApp(bool active) {
  if (!active || m_frame.IsDesignerVisible()) return;
  const TargetCycleState& cycle = m_frame.Cycle();
  GameRule* game = cycle.gameTargetA != nullptr ? cycle.gameTargetA : cycle.gameTargetB;
  if (game == nullptr || !m_gameTargets.HasFlight(game)) return;
  // Prepares only when no launched flight is still open: with 2 launched and 1 ended nothing
  // happens, with 2 ended or none launched it goes ahead.
  if (cycle.flightsLaunched == 0 || m_frame.RunState().FlightsEnded() >= cycle.flightsLaunched)
    m_frame.PrepareWithChecks();
}
