#include "app/frame_window_ops.h"

#include "app/frame_core.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "sessions/shooting_session.h"

namespace {
// The camera's stand and target, counted from 0 (no target: 0).
int StandIndex(const TargetCycleState& cycle) { return cycle.currentStation - 1; }
int TargetIndex(const TargetCycleState& cycle) { return cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0; }
}  // namespace

void FrameCore::ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) {
  if ((App().ViewState & 1u) == 0 || !panes.FormPaneHoldsWindow()) return;
  FrameNotice notice;
  notice.text = text;
  notice.linkText = link;
  notice.value1 = value1;
  notice.value2 = value2;
  notice.kind = kind;
  panes.SendNotice(notice);
  panes.SetFormPaneHeight(kNoticeFormPaneHeight);
}

void FrameCore::ShowProjectorWindow(bool show, bool blank) {
  if ((App().ProjDisplayOptions & kProjectorInPaneOption) != 0) return;
  projectorWindowPort.Show(show, blank);
  // A window that could not be made leaves the command as it was.
  if (show && !projectorWindowPort.Exists()) return;
  Window().CheckCommand(kProjectorWindowCommand, show && projectorWindowPort.IsVisible());
}

void FrameCore::OnToggleProjector() {
  const bool shown = projectorWindowPort.IsVisible();
  ShowProjectorWindow(!shown, true);
}

void FrameCore::SetResultFontSize(int height) {
  App().ResultFontSize = height;
  panes.SetViewFonts(height);
}

void FrameCore::RefreshViews(bool force) {
  if (!viewsNeedRefresh && !force) return;
  viewsNeedRefresh = false;
  panes.DeleteSceneObjects(kRefreshedEngineObject);
  panes.ShowScene(App().ViewScene);
  panes.RepaintSideViews();
}

int FrameCore::SetShooterPosition(int letter, bool relaunch, int eyeArgument) {
  if (currentUser == nullptr || currentUser->shootingPosition == static_cast<wchar_t>(letter)) return letter;
  currentUser->shootingPosition = static_cast<wchar_t>(letter);
  panes.PlaceShooter(StandIndex(cycle), TargetIndex(cycle), currentUser->GetEyeHeight(eyeArgument != 0));
  if (relaunch) panes.StopSimulator();
  if (relaunch) ContinueTarget();
  return letter;
}

void FrameCore::SetStandScale(double scale) {
  LayoutTarget* target = layout.GetTarget(cycle.currentTarget);
  LayoutStand* stand = target != nullptr ? layout.GetStand(target->stand) : nullptr;
  if (stand == nullptr) return;
  stand->factor = scale;
  if (cycle.currentStation >= 0) panes.CameraToStand(StandIndex(cycle), TargetIndex(cycle));
}

void FrameCore::ShowStandView() {
  if (cycle.currentStation < 0) return;
  if (m_replay.Replaying()) panes.DeleteSceneObjects(-1);  // replayed shots are shown
  panes.CameraToStand(StandIndex(cycle), TargetIndex(cycle));
  panes.SetPaneMessage(kViewModePane, kStandViewMessage);
}

void FrameCore::SetStatusMessage(int message) { panes.SetPaneMessage(kDefaultPane, static_cast<unsigned>(message)); }

void FrameCore::SetStatusText(const CString& text) { panes.SetPaneText(kDefaultPane, text); }

void FrameCore::SetRifleProjectorValue(int, std::intptr_t value) {
  if (session == nullptr || !panes.RifleSimulationExists()) return;
  // The value is the score card's entry, handed on as the event's data.
  session->OnFrameEvent(kFrameEventRingEntry, reinterpret_cast<void*>(value));  // NOLINT(performance-no-int-to-ptr)
  panes.RepaintRifleTargetPlate();
  panes.ClearProjectorBlankScreen();
}

void FrameCore::OnActivateApp(bool active) {
  if (!active || Window().IsDesignerVisible()) return;
  GameRule* game = cycle.gameTargetA != nullptr ? cycle.gameTargetA : cycle.gameTargetB;
  if (game == nullptr || !gameTargets.HasFlight(game)) return;
  if (cycle.flightsLaunched == 0 || run.flightsEnded >= cycle.flightsLaunched) PrepareWithChecks();
}
