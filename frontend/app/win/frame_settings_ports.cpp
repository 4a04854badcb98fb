/*
 * Carries out the settings, view, projector and tool commands by acting on windows and objects
 * that the main frame owns. Each call goes through the stored frame reference to a view, splitter,
 * form or projector, and many return quietly when that window has not been created, so a command
 * can arrive before the whole frame exists. The dialog runners copy values in, run modally and
 * copy the values back into an answer for the caller to judge. Almost all state stays in the
 * frame; the exception is the flag for hidden message texts. The frame's link status icon is also
 * replaced by FrameShotPorts, so both must leave it either null or a live handle.
 */
#include "app/win/frame_settings_ports.h"

#include "app/win/main_frame.h"
#include "data/win/shooting_option_dlgs.h"
#include "foundation/app_data.h"
#include "projector/win/projector_window.h"

namespace {

constexpr int kSettingsCaptionStyle = 15;
// The two preview values are the wParam that SwapDesignerPanes sends to the design view, one for
// each pane.
constexpr unsigned kSettingsPreviewSecond = 0x103;
constexpr unsigned kSettingsPreviewFirst = 0x203;
// Text ids for the stand window's menu command: the first is set after the window is shown, the
// second after it is hidden.
constexpr int kSettingsStandShownText = 253;
constexpr int kSettingsStandHiddenText = 252;

// Maps a pane content to its window. The main form case, and a value outside the listed ones,
// falls out of the switch to the main form. The handle may be null or stale, so ShowFormPane tests
// it before use.
HWND SettingsFormPaneWindow(CMainFrame& frame, FormPaneContent content) {
  switch (content) {
    case FormPaneContent::kSessionPanel:
      return static_cast<HWND>(frame.SessionControl().SessionPanel());
    case FormPaneContent::kExerciseForm:
      return frame.exerciseForm.m_hWnd;
    case FormPaneContent::kTestPlateForm:
      return frame.testPlateForm.m_hWnd;
    case FormPaneContent::kMainForm:
      break;
  }
  return frame.mainForm.m_hWnd;
}

}  // namespace

// Applies one camera to both views, skipping a view without a window. A camera that is neither
// front nor stand gives the view from above.
void FrameSettingsPorts::SetViewsCamera(Camera camera) {
  for (CVKGraphView* view : {&m_frame.m_views.mainView, &m_frame.m_views.secondView}) {
    if (!view->m_hWnd) continue;
    if (camera == Camera::kFront)
      view->SetFrontView();
    else if (camera == Camera::kStand)
      view->SetStandView();
    else
      view->SetAboveView();
  }
}

void FrameSettingsPorts::ShowMainViewAlone() {
  if (m_frame.viewSplitter.m_hWnd) m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
}

void FrameSettingsPorts::ShowMainViewFlightPath(int mode) { m_frame.TargetPanes().ShowFlightPath(mode); }

// Message 0 is not looked up as a text: it clears the status line.
void FrameSettingsPorts::SetMainViewStatusMessage(int message) {
  CVKGraphView& view = m_frame.MainView();
  if (!view.m_hWnd) return;
  if (message == 0)
    view.ClearStatusText();
  else
    view.SetStatusText(RootText(message).GetString());
}

// Trap numbers count from 1, so 0 or less means no trap and nothing moves. The station is not
// used.
void FrameSettingsPorts::FlyAlongTrap(int trap, int /*station*/, double speed) {
  CVKGraphView& view = m_frame.MainView();
  if (view.m_hWnd && trap > 0) view.FollowClay(m_frame.GetLayout(), trap, static_cast<float>(speed));
}

// The main view stands for the simulator view: it prepared the traps and holds their check points.
void FrameSettingsPorts::ShowClayPositions(int trapA, int trapB, int station) {
  CVKGraphView& view = m_frame.m_views.mainView;
  // Station 0 or less counts as station 1.
  const int from = station > 0 ? station : 1;
  // A target of trap B alone shows it as its first clay.
  const int first = trapA > 0 ? trapA : trapB;
  // The check points go into clay slots 0 and 1, and both must be computed before the positions
  // are shown. Traps 3 and 5 fill slot 0 with 3 and slot 1 with 5; traps 0 and 5 put 5 in slot 0
  // and skip the second call.
  view.ComputeClayCheckPoints(m_frame.GetLayout(), first, 0, from);
  if (trapA > 0 && trapB > 0) view.ComputeClayCheckPoints(m_frame.GetLayout(), trapB, 1, from);
  view.ShowClayPositions();
}

int FrameSettingsPorts::CaptionPosition() { return m_frame.MainView().GetSlidePosition(true); }
// The result texts over the scene (the caption's own texts are not a message).
bool FrameSettingsPorts::MainViewHasMessage() {
  const CVKGraphView& view = m_frame.MainView();
  return !view.ResultText(0).IsEmpty() || !view.ResultText(1).IsEmpty();
}
void FrameSettingsPorts::ClearMainViewMessage() { m_frame.MainView().ClearMessage(); }

void FrameSettingsPorts::SetCaption(bool shown) {
  CVKGraphView& view = m_frame.MainView();
  if (!view.m_hWnd) return;
  // Both info texts are passed even when the caption is being hidden; only the flag after the null
  // argument tells the two cases apart.
  view.SetCaption(m_frame.CurrentLayout().GetInfoText().GetString(),
                  m_frame.CurrentLayout().GetSecondInfoText().GetString(), nullptr, shown ? 1 : 0,
                  kSettingsCaptionStyle);
}

// The windows' own visibility: the frame itself may be hidden (at start-up, in the tests).
bool FrameSettingsPorts::IsStandWindowVisible() {
  // Tests the window's own style bit, because IsWindowVisible would also answer no whenever a
  // parent is hidden.
  return m_frame.standWindow.m_hWnd && (m_frame.standWindow.GetStyle() & WS_VISIBLE) != 0;
}

void FrameSettingsPorts::ShowStandWindow(bool show) {
  CInsetViewToolWindow& window = m_frame.standWindow;
  if (!window.m_hWnd) return;
  // Its view shows the layout from the front, as at start-up: one never shown has not drawn yet.
  m_frame.ShowStandWindow(show);
  // RDW_UPDATENOW makes the window and its children paint before this call returns, instead of
  // waiting for the next paint message.
  window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  m_frame.UISetText(ID_VIEW_STAND, RootText(show ? kSettingsStandShownText : kSettingsStandHiddenText).GetString());
  // The frame takes the keyboard focus after hiding as well as after showing.
  m_frame.SetFocus();
}

bool FrameSettingsPorts::IsStatusBarVisible() {
  return m_frame.statusBar.m_hWnd && (m_frame.statusBar.GetStyle() & WS_VISIBLE) != 0;
}

void FrameSettingsPorts::ShowStatusBar(bool show) {
  // Shown without being activated. The frame's layout is not recalculated here; LayoutFrame is the
  // separate call for that.
  if (m_frame.statusBar.m_hWnd) m_frame.statusBar.ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// Opens the upper pane at the given height and puts the wanted form in it. The splitter leaves
// single pane mode first, then the form is enabled and shown, and only then handed to the splitter
// as its pane.
void FrameSettingsPorts::ShowFormPane(FormPaneContent content, int height) {
  CHorSplitterWindow& splitter = m_frame.formSplitter;
  if (!splitter.m_hWnd) return;
  splitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  splitter.SetSplitterPos(height);
  HWND shown = SettingsFormPaneWindow(m_frame, content);
  // A form that was never created, or whose window is already destroyed, is replaced by the main
  // form. If that is missing too, the method stops with the splitter already opened.
  if (shown == nullptr || !::IsWindow(shown)) shown = m_frame.mainForm.m_hWnd;
  if (shown == nullptr) return;
  ::EnableWindow(shown, TRUE);
  ::ShowWindow(shown, SW_SHOW);
  // The main form gives way only to a different window. When it is itself the one shown, by
  // request or as the fallback, disabling and hiding it here would leave the pane empty.
  if (shown != m_frame.mainForm.m_hWnd && m_frame.mainForm.m_hWnd) {
    m_frame.mainForm.EnableWindow(FALSE);
    m_frame.mainForm.ShowWindow(SW_HIDE);
  }
  // In a horizontal splitter the left pane constant has the same value as the top one, so this
  // sets the upper pane.
  splitter.SetSplitterPane(SPLIT_PANE_LEFT, shown);
}

void FrameSettingsPorts::HideFormPane() {
  if (m_frame.formSplitter.m_hWnd) m_frame.formSplitter.SetSinglePaneMode(SPLIT_PANE_BOTTOM);
}

void FrameSettingsPorts::LayoutFrame() { m_frame.UpdateLayout(); }

void FrameSettingsPorts::ToggleViewMessageTexts() {
  // The flag, not the views, decides the direction, so both views are driven to the same state
  // even if their modes had different signs.
  m_messagesHidden = !m_messagesHidden;
  for (CVKGraphView* view : {&m_frame.m_views.mainView, &m_frame.m_views.secondView}) {
    if (!view->m_hWnd) continue;
    // With the flag now set, mode 2 becomes -2; the next toggle clears the flag and turns -2 back
    // into 2. A mode whose sign already fits is left alone, and 0 stays 0.
    const int mode = view->ResultMode();
    // The overlay's result mode carries the texts: negative hides them and keeps the mode.
    if ((mode > 0) == m_messagesHidden) view->SetOverlayMode(-mode, false);
    view->Repaint();
  }
}

// Returns false, with nothing changed, when there is no live design view. Otherwise one pane is
// shown alone and the preview is told which one; SendMessage returns only after the design view
// has handled it, so the layouts below run afterwards.
bool FrameSettingsPorts::SwapDesignerPanes(bool secondPane) {
  const HWND designView = m_frame.designMode.ViewWindow();
  if (designView == nullptr || !::IsWindow(designView)) return false;
  m_frame.viewSplitter.SetSinglePaneMode(secondPane ? SPLIT_PANE_RIGHT : SPLIT_PANE_LEFT);
  // The side bar's 3D preview takes its selection through the design view.
  ::SendMessageW(designView, WM_USER + 23, secondPane ? kSettingsPreviewSecond : kSettingsPreviewFirst, 0);
  m_frame.viewSplitter.UpdateSplitterLayout();
  m_frame.UpdateLayout();
  return true;
}

void FrameSettingsPorts::ShowNoSimulatorIcon(bool show) {
  // A reference to the frame's own handle, so the assignments below update the frame. The icon is
  // loaded without LR_SHARED and must be destroyed by its owner before the handle is overwritten.
  HICON& icon = m_frame.linkStatusIcon;
  if (icon) ::DestroyIcon(icon);
  icon = nullptr;
  if (show)
    icon = static_cast<HICON>(::LoadImageW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDI_NO_SIMULATOR),
                                           IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  // Runs for hiding too: the null handle then takes the icon off the pane.
  if (m_frame.statusBar.m_hWnd) m_frame.statusBar.SetPaneIcon(kPaneSimulator, icon);
}

void FrameSettingsPorts::EnableCommand(unsigned id, bool enable) { m_frame.UIEnable(static_cast<int>(id), enable); }

bool FrameSettingsPorts::IsTargetViewVisible() {
  // Unlike the stand window and status bar checks, this one also needs every parent window to be
  // visible.
  return m_frame.targetPlate.m_hWnd && m_frame.targetPlate.IsWindowVisible();
}

// Returns true only when a backspace was sent. The class name must be exactly "Edit", ignoring
// case, so a rich edit control does not count, and GetFocus sees only windows of the calling
// thread.
bool FrameSettingsPorts::BackspaceInFocusedEdit() {
  const HWND focus = ::GetFocus();
  wchar_t name[16] = {};
  if (focus == nullptr || ::GetClassNameW(focus, name, 16) == 0 || ::lstrcmpiW(name, L"Edit") != 0) return false;
  ::SendMessageW(focus, WM_CHAR, 8, 1);
  return true;
}

void FrameSettingsPorts::ToggleProjectorViewOption() {
  if (CProjectorWindow* window = m_frame.m_projectorWindow.Window()) window->Core().ToggleViewOption();
}

void FrameSettingsPorts::SetProjectorTargetsBox(bool checked) {
  CTargetToolsPanelForm& form = m_frame.targetToolsPanel;
  if (!form.m_hWnd) return;
  // Checking the box also disables it, so the user cannot clear it by hand; unchecking enables it
  // again.
  form.CheckDlgButton(kProjectorTargetsBox, checked ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(form.GetDlgItem(kProjectorTargetsBox), !checked);
}

RemoteDisplayAnswer FrameSettingsPorts::RunRemoteDisplay(int mode, unsigned channel) {
  CAppData& app = m_frame.App();
  CRemoteDisplayDlg dialog(app);
  dialog.enabled = mode;
  dialog.channel = static_cast<int>(channel);
  RemoteDisplayAnswer answer;
  // The dialog belongs to whichever window is active, so it also opens correctly over another
  // dialog; the frame is the owner only when this thread has no active window.
  HWND owner = ::GetActiveWindow();
  answer.result = static_cast<int>(dialog.DoModal(owner ? owner : m_frame.m_hWnd));
  // Mode and channel are copied back whatever button closed the dialog, so the caller must look at
  // the result before using them.
  answer.mode = dialog.enabled;
  answer.channel = static_cast<unsigned>(dialog.channel);
  return answer;
}

SkeetOptionsAnswer FrameSettingsPorts::RunSkeetOptions(double blinkTime) {
  CSkeetOptionsDlg dialog(m_frame.App());
  dialog.blinkTime = blinkTime;
  SkeetOptionsAnswer answer;
  answer.result = static_cast<int>(dialog.DoModal(m_frame.m_hWnd));
  answer.blinkTime = dialog.blinkTime;
  return answer;
}

void FrameSettingsPorts::WriteSettings() { m_frame.App().WriteIniFile(); }

void FrameSettingsPorts::MakeArcadeGame() {
  m_frame.m_arcade.MakeArcadeGame((m_frame.App().ProjDisplayOptions & 0x40u) != 0);
}

void FrameSettingsPorts::RestartArcadeGame() {
  if (m_frame.m_arcade.IsActive()) m_frame.m_arcade.Restart();
}

// The section shows the measures' unit as the setting now says; nothing of the running stop motion
// is asked again.
void FrameSettingsPorts::RefreshTargetTools() {
  if (m_frame.targetToolsPanel.m_hWnd) m_frame.targetToolsPanel.Panel().UpdateUnitLabels(false);
}

// The expanded section's height is the page's new room: its scroll bar follows.
void FrameSettingsPorts::RefreshCoaching() {
  if (m_frame.coachingSideBar.m_hWnd) m_frame.coachingSideBar.UpdateScrollBar();
}

void FrameSettingsPorts::SetMenuItemText(unsigned id, int message) {
  m_frame.UISetText(static_cast<int>(id), RootText(message).GetString());
}

int FrameSettingsPorts::LaunchTrapPair(const TrapDefinition* first, const LaunchRecord* firstLaunch,
                                       const TrapDefinition* second, const LaunchRecord* secondLaunch) {
  if (CProjectorWindow* projector = m_frame.m_projectorWindow.Window()) {
    // Its animation reads the view while the blank screen goes; the targets follow with the
    // projector's game targets.
    projector->Core().Lock();
    projector->View().SetBlankScreen(false, true);
    projector->Core().Unlock();
  }
  // The returned code is the main view's alone. The projector is optional and at this point has
  // only had its blank screen taken away.
  return m_frame.m_views.mainView.LaunchTrapPair(first, firstLaunch, second, secondLaunch, 0, true);
}

void FrameSettingsPorts::ResetProjectorForOptions() {
  CProjectorWindow* window = m_frame.m_projectorWindow.Window();
  if (window == nullptr) return;
  // The options' pictures and marks over a clean view of the result panels.
  CProjectorView& view = window->View();
  view.Reset();
  view.SetDisplayMode(CProjectorView::kResultPanels | CProjectorView::kSidePanel);
  view.ClearText(3);
}

// The view group is cleared and redrawn in every case, while the projector window is touched only
// if the caller asks for it and it exists.
void FrameSettingsPorts::PrepareProjectorLaunch(int trapA, int trapB, int kind, bool projector) {
  FrameProjectorWindow& projectorWindow = m_frame.m_projectorWindow;
  CProjectorViewGroup& group = projectorWindow.Group();
  group.ClearCounters();
  group.Redraw(false);
  if (projector && projectorWindow.Exists()) {
    CProjectorView& view = projectorWindow.Window()->View();
    view.SetBlankScreen(false, false);
    view.ClearTargetHits();
    projectorWindow.LaunchTarget(trapA, trapB, kind, 1.0, 0, 0);
  }
  // The given traps' shot marks, each view's path of the slot.
  if (trapA > 0) group.DrawShot(0);
  // Each trap keeps its own slot here: with traps 0 and 4 only slot 1 is drawn, whereas
  // ShowClayPositions would move a lone second trap to slot 0.
  if (trapB > 0) group.DrawShot(1);
}

void FrameSettingsPorts::LaunchOnProjector(int trapA, int trapB, int kind) {
  FrameProjectorWindow& projectorWindow = m_frame.m_projectorWindow;
  if (!projectorWindow.Exists()) return;
  // The target is launched before the session begins, and without a projector window neither
  // happens.
  projectorWindow.LaunchTarget(trapA, trapB, kind, 1.0, 0, 0);
  projectorWindow.BeginSession();
}

// ---- the walk command's window side -------------------------------------------------------------

bool FrameSettingsPorts::IsWalking() { return m_frame.courseWalkWindow.IsWalking(); }

// Ending goes through the frame's walk object, not through the walk window that the other two walk
// methods use.
void FrameSettingsPorts::EndWalk() { m_frame.Walk().End(); }

int FrameSettingsPorts::StartWalk(int flags) { return m_frame.courseWalkWindow.Start(flags); }
