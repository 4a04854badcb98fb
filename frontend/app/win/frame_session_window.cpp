/*
 * Carries out what a shooting session asks of the main window, so that the session itself needs no
 * window classes. Requests arrive as message numbers, handles and plain values; they are turned
 * into texts, pane changes, control messages or engine calls on the frame's parts. Many parts may
 * not have been created yet, so their handles are tested and a request for a missing one is
 * dropped or answered with a neutral value. The form pane is shared: ShowSessionPanel puts a
 * session's form there in place of the main form, and ShowMainFormPanel reverses it.
 */
#include "app/win/frame_session_window.h"

#include "app/win/main_frame.h"
#include "foundation/app_data.h"
#include "foundation/panels/win/message_window.h"
#include "foundation/win/message_section.h"

namespace {

constexpr UINT kPanelNotifyMessage = WM_USER + 112;
constexpr UINT kPanelNoticeMessage = WM_USER + 113;
constexpr int kTitleMessage = 20;

HWND Handle(WindowHandle window) { return static_cast<HWND>(window); }

}  // namespace

CString FrameSessionWindow::Text(int message) const { return RootMessageSection.GetText(static_cast<UINT>(message)); }

// The answer is the same with or without the box; `showMessage` only decides whether the user is
// told. Callers that merely probe the state should pass false.
bool FrameSessionWindow::IsSimulatorReady(bool showMessage) {
  if (m_frame.SimulatorBinding().SimulatorReady) return true;
  if (showMessage) ShowWarningBox(Text(kMessageSimulatorClosed));
  return false;
}

void FrameSessionWindow::RelayoutWithSidePanel() {
  if (!m_frame.formSplitter.m_hWnd) return;
  // The splitter position is set first, because UpdateLayout then arranges the frame with the new
  // form height.
  m_frame.formSplitter.SetSplitterPos(kFormPaneHeight);
  m_frame.UpdateLayout();
}

void FrameSessionWindow::ShowMainFormPanel() {
  // The designer holds the form pane while it is open; closing it gives the main form back.
  if (m_frame.designMode.IsOpen()) return;
  // The other forms that may occupy the pane are hidden before the main form appears, so two of
  // them do not lie over each other. Forms not created have a null handle and are skipped.
  for (HWND other : {m_frame.exerciseForm.m_hWnd, m_frame.testPlateForm.m_hWnd, m_frame.targetPracticePanel.m_hWnd,
                     m_frame.riflePanel.m_hWnd}) {
    if (other) ::ShowWindow(other, SW_HIDE);
  }
  if (!m_frame.mainForm.m_hWnd) return;
  // ShowSessionPanel disables the main form as well as hiding it, so showing alone would bring
  // back a form that takes no input.
  m_frame.mainForm.EnableWindow(TRUE);
  m_frame.mainForm.ShowWindow(SW_SHOW);
  m_frame.formSplitter.SetSplitterPane(SPLIT_PANE_LEFT, m_frame.mainForm);
  m_frame.UpdateLayout();
}

void FrameSessionWindow::OpenTargetPractice(bool formPane) { m_frame.m_practice.Open(formPane); }

void FrameSessionWindow::ShowSessionPanel(WindowHandle panel) {
  HWND window = Handle(panel);
  // IsWindow refuses a null handle and one whose window is already destroyed, so a panel that has
  // gone leaves the pane as it is.
  if (!::IsWindow(window)) return;
  ::EnableWindow(window, TRUE);
  ::ShowWindow(window, SW_SHOW);
  // The panel passed in may be the main form itself. Without the comparison it would be disabled
  // and hidden just after being shown.
  if (window != m_frame.mainForm.m_hWnd && m_frame.mainForm.m_hWnd) {
    m_frame.mainForm.EnableWindow(FALSE);
    m_frame.mainForm.ShowWindow(SW_HIDE);
  }
  m_frame.formSplitter.SetSplitterPane(SPLIT_PANE_LEFT, window);
  m_frame.UpdateLayout();
}

void FrameSessionWindow::HideExerciseForm() {
  if (!m_frame.exerciseForm.m_hWnd) return;
  // Disabled as well as hidden, so it cannot take keyboard input while out of sight.
  // ShowSessionPanel enables it again.
  m_frame.exerciseForm.EnableWindow(FALSE);
  m_frame.exerciseForm.ShowWindow(SW_HIDE);
}

void FrameSessionWindow::SetStartButtonText(int message) {
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.SetDlgItemText(kFormStartStop, Text(message));
}

void FrameSessionWindow::SetExerciseButtonText(int message) {
  if (m_frame.exerciseForm.m_hWnd) m_frame.exerciseForm.SetDlgItemText(1001, Text(message));
}

void FrameSessionWindow::SetPaneText(int pane, int message) {
  if (m_frame.statusBar.m_hWnd) m_frame.statusBar.SetPaneText(pane, Text(message));
}

// Message 0 stands for no text and clears the status; another number is looked up in the message
// section.
void FrameSessionWindow::SetMainViewStatus(int message) {
  CVKGraphView& view = m_frame.m_views.mainView;
  if (!view.m_hWnd) return;
  if (message == 0)
    view.ClearStatusText();
  else
    view.SetStatusText(Text(message));
}

void FrameSessionWindow::ClearViewStatusTexts() {
  for (CVKGraphView* view : {&m_frame.m_views.mainView, &m_frame.m_views.secondView}) {
    if (view->m_hWnd) view->ClearStatusText();
  }
}

void FrameSessionWindow::SelectTargetListEntry(int index) {
  // CB_SETCURSEL sends the form no selection-change notice, so an entry set by the session is not
  // mistaken for the user's choice. Index -1 clears the selection.
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.SendDlgItemMessage(kFormTargets, CB_SETCURSEL, index, 0);
}

void FrameSessionWindow::ShowLayoutOnForm() {
  if (m_frame.mainForm.m_hWnd)
    m_frame.mainForm.SelectTarget(*m_frame.GetLayout(), m_frame.CycleState().currentRound,
                                  m_frame.CycleState().currentTarget);
}

void FrameSessionWindow::SetProgressLamps(unsigned colour) {
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.SetProgressLamp(static_cast<COLORREF>(colour), 0);
  // The exercise form's lamp follows the main form's, shown or not.
  m_frame.exerciseForm.SetProgressLamp(static_cast<COLORREF>(colour), 0);
}

void FrameSessionWindow::ShowMainViewOnly() {
  if (!m_frame.viewSplitter.m_hWnd) return;
  // Single-pane mode keeps the second view in its pane without showing it, so ShowBothViews only
  // has to end the mode, with no panes to assign again.
  m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  m_frame.m_views.RedrawShownViews();
}

void FrameSessionWindow::ShowBothViews() {
  if (!m_frame.viewSplitter.m_hWnd) return;
  m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  m_frame.m_views.RedrawShownViews();
}

void FrameSessionWindow::RefreshViewLayout() {
  if (m_frame.m_hWnd) m_frame.UpdateLayout();
}

void FrameSessionWindow::ArrangeViews() { m_frame.PanesPart().UpdateProjectorPane(true); }

void FrameSessionWindow::SetCameraToStand() {
  CVKGraphView& view = m_frame.m_views.mainView;
  const TargetCycleState& cycle = m_frame.CycleState();
  if (view.m_hWnd)
    view.SetCameraToStand(m_frame.GetLayout(), cycle.currentStation, cycle.currentTarget, m_frame.CurrentUser(), 1.5);
}

void FrameSessionWindow::ResetMainView() {
  if (m_frame.m_views.mainView.m_hWnd) m_frame.m_views.mainView.SetView();
}

void FrameSessionWindow::SetFrontView() {
  if (m_frame.m_views.standView.m_hWnd) m_frame.m_views.standView.SetFrontView();
}

void FrameSessionWindow::ResetTitle() {
  if (m_frame.standWindow.m_hWnd) m_frame.standWindow.SetWindowText(Text(kTitleMessage));
}

void FrameSessionWindow::SimStop(int code) {
  // The engine binding is called only when the simulator was opened; otherwise the stop is
  // silently dropped, and the caller gets no sign of it.
  if (m_frame.SimulatorOpened()) m_frame.SimulatorBinding().SimStop(code);
}

// The frame picks the sound itself (a duck pond's, a rifle's or the shot's).
void FrameSessionWindow::ReloadShotSound(bool) { m_frame.ShotsPart().LoadShotSound(); }

void FrameSessionWindow::ShowRoomLayoutHint(bool show) { m_frame.roomLayoutWindow.ShowHint(show); }
void FrameSessionWindow::AllowRoomAnchorButton(bool allowed) {
  m_frame.roomLayoutWindow.SetLocked(allowed);
  if (m_frame.roomLayoutWindow.m_hWnd) m_frame.roomLayoutWindow.Refresh();
}
void FrameSessionWindow::EnableAngleControls(bool enable) {
  if (m_frame.targetToolsPanel.m_hWnd) m_frame.targetToolsPanel.Panel().EnableAngleControls(enable);
}

void FrameSessionWindow::EnableCommands(const std::vector<unsigned>& ids, bool enable) {
  for (unsigned id : ids) m_frame.UIEnable(static_cast<int>(id), enable);
}

void FrameSessionWindow::StartTimer(int id, int milliseconds) {
  // With no callback given, the ticks reach the frame as WM_TIMER with this id. Starting an id
  // that already runs replaces its interval instead of adding a second timer, and KillTimer must
  // be given the same id.
  m_frame.SetTimer(static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void FrameSessionWindow::KillTimer(int id) { m_frame.KillTimer(static_cast<UINT_PTR>(id)); }

// The notice goes to the main form's message pane; a click on it comes back to the frame as
// WM_USER+72 with the kind as its code.
void FrameSessionWindow::ShowPanelNotice(int message, int kind) {
  // The notice holds only a pointer into this string, so the string has to live until both sends
  // below have returned.
  const CString text = Text(message);
  PanelMessage notice;
  notice.notify = m_frame.m_hWnd;
  notice.text = text.GetString();
  notice.value = static_cast<WPARAM>(kind);
  // The main form holds it, and so does a session's form the pane shows instead (a finished
  // squad's exercise form stays); a squad stopped part-way gives the pane back to the main form.
  const HWND shown = m_frame.formSplitter.m_hWndPane[SPLIT_PANE_TOP];
  // Sent, not posted: SendMessage returns after the form has handled the notice, which lies on
  // this function's stack. A posted message would be read after it was gone.
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.SendMessage(kPanelNoticeMessage, 0, reinterpret_cast<LPARAM>(&notice));
  // The main form has had the notice already, so it is left out here and does not receive it twice
  // when it is the form shown.
  if (shown != nullptr && shown != m_frame.mainForm.m_hWnd && ::IsWindow(shown))
    ::SendMessageW(shown, kPanelNoticeMessage, 0, reinterpret_cast<LPARAM>(&notice));
}

void FrameSessionWindow::SetSectionState(int section, int state) {
  if (m_frame.sidePanel.m_hWnd) m_frame.sidePanel.ShowSection(section, state);
}

void FrameSessionWindow::SetSectionButtons(int section, unsigned buttons) {
  if (m_frame.sidePanel.m_hWnd) m_frame.sidePanel.SetSectionButtons(section, buttons);
}

void FrameSessionWindow::ExpandSection(int section) {
  if (!m_frame.sidePanel.m_hWnd) return;
  // The flag is up only during the call, so code that runs inside it can tell an expansion asked
  // for by the session from one made by the user. It must come down again straight after.
  m_expanding = true;
  m_frame.sidePanel.ExpandSection(section);
  m_expanding = false;
}

int FrameSessionWindow::ExpandedSection() {
  // -1 means that there is no side panel to ask.
  return m_frame.sidePanel.m_hWnd ? m_frame.sidePanel.GetExpandedSectionId() : -1;
}

bool FrameSessionWindow::IsSidePanelHidden() { return (m_frame.App().SideBarState & kSideBarHidden) != 0; }

bool FrameSessionWindow::HasConfigurationSection() { return m_frame.configurationTree != nullptr; }

void FrameSessionWindow::SetSidePanelSplit(int position) {
  if (!m_frame.sideSplitter.m_hWnd) return;
  // Both panes must be showing for a split position to have a visible effect, so single-pane mode
  // is ended first.
  m_frame.sideSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  m_frame.sideSplitter.SetSplitterPos(position);
}

// Every row goes and the window forgets the squad, which is about to be deleted.
void FrameSessionWindow::ClearSquadWindow() {
  // The squad is taken off before the selection is cleared, so the window has let go of it by the
  // time this returns and the caller can delete it.
  m_frame.squadShootersWindow.SetSquad(nullptr, 1);
  m_frame.squadShootersWindow.ClearSelection();
}

void FrameSessionWindow::SetSquadInWindow(CActiveSquad* squad) { m_frame.squadShootersWindow.SetSquad(squad, 1); }

void FrameSessionWindow::ShowSquadScores(CActiveSquad* squad) { m_frame.squadShootersWindow.ShowScores(squad); }

void FrameSessionWindow::SelectSquadShooter(CUserDetails* shooter, int target) {
  m_frame.squadShootersWindow.SelectShooter(shooter, target);
}

void FrameSessionWindow::ClearSquadSelection() { m_frame.squadShootersWindow.ClearSelection(); }

// The window takes the key only while a squad shoots: the frame's operation then presents the
// current target again itself, OK or Cancel.
void FrameSessionWindow::AnchorPointsAndRunTarget() { m_frame.OnAnchorPoints(); }

WindowHandle FrameSessionWindow::ExerciseFormWindow() { return m_frame.exerciseForm.m_hWnd; }

void FrameSessionWindow::ExerciseSetItemText(int item, const CString& text) {
  if (m_frame.exerciseForm.m_hWnd) m_frame.exerciseForm.SetDlgItemText(item, text);
}

void FrameSessionWindow::ExerciseSetPlanMode(bool plan) { m_frame.exerciseForm.SetPlanMode(plan); }

void FrameSessionWindow::ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) {
  m_frame.exerciseForm.SetShooter(shooter, gun);
}

void FrameSessionWindow::ExerciseSetShotNumber(int number) { m_frame.exerciseForm.SetShotNumber(number); }

void FrameSessionWindow::ExerciseShowDistances(double first, double second) {
  // A negative second distance means there is only one. Zero still counts as a distance: (20, -1)
  // shows 20 alone, while (20, 0) shows the pair. ShowTargetDistances uses the same rule for the
  // main form.
  if (second < 0) {
    m_frame.exerciseForm.SetItemValue(first);
  } else {
    m_frame.exerciseForm.SetItemValuePair(first, second);
  }
}

void FrameSessionWindow::ExerciseSelectTargetItem(int index) { m_frame.exerciseForm.SelectTargetEntry(index); }

void FrameSessionWindow::ExerciseFillStandCombo() { m_frame.exerciseForm.FillStandCombo(); }

void FrameSessionWindow::ExerciseSelectStation(int station) { m_frame.exerciseForm.SelectStation(station); }

void FrameSessionWindow::ShowFirstViewPane() {
  // The pane is asked for its window instead of naming a view, because the plate or the main view
  // can be in it. An empty pane gives null and is skipped.
  if (HWND first = m_frame.viewSplitter.GetSplitterPane(0)) ::ShowWindow(first, SW_SHOW);
}

bool FrameSessionWindow::HasScoreCard() { return m_frame.scoreCardView.m_hWnd != nullptr; }

void FrameSessionWindow::ScoreCardShowTarget(int target) { m_frame.scoreCardView.ShowTarget(target); }

void FrameSessionWindow::ScoreCardShowLayout(const CTargetRound* order) { m_frame.scoreCardView.ShowLayout(order); }

void FrameSessionWindow::ClearShotGroupText() {
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.SetDlgItemText(kFormNote, L"");
}

void FrameSessionWindow::ShowRestoredLayout() {
  // Only the second view and the stand view are rendered here; the main view is left to its own
  // drawing.
  m_frame.m_views.Render(FrameViewsPort::kSecondView, 2);
  m_frame.m_views.Render(FrameViewsPort::kStandView, 2);
}

void FrameSessionWindow::ShowWarningBox(const CString& text) {
  // The frame is passed as the box's owner, and the caption is the same for warnings and
  // information; only the icon differs.
  m_frame.App().Platform().ShowMessageBox(m_frame.m_hWnd, text, Text(kMessageBoxCaption),
                                          msgbox::kOk | msgbox::kIconWarning);
}

void FrameSessionWindow::ShowInformationBox(const CString& text) {
  m_frame.App().Platform().ShowMessageBox(m_frame.m_hWnd, text, Text(kMessageBoxCaption),
                                          msgbox::kOk | msgbox::kIconInformation);
}

// Both are asked only in arcade mode with the simulator open; a failure leaves the unit as it was,
// and the next target or menu sets it up again.
void FrameSessionWindow::AimHeadLaser(int head, double offset) {
  if (!m_frame.SimulatorOpened()) return;
  // The record starts at zero, so only the horizontal offset and the head differ from zero in what
  // the engine receives. The double is narrowed to the record's float.
  SimTargetRecord record{};
  record.x = static_cast<float>(offset);
  record.head = static_cast<std::uint16_t>(head);
  m_frame.MainView().SimTarget(&record);
}

void FrameSessionWindow::ArmShotDetection(int head, int mode) {
  if (!m_frame.SimulatorOpened()) return;
  SimShotDetectRecord record{};
  // The record carries its own size, which has to be set before the call. `mode` is passed through
  // as the enable value, so it is more than a yes or no.
  record.size = sizeof record;
  record.head = static_cast<std::uint16_t>(head);
  record.enable = static_cast<std::uint16_t>(mode);
  m_frame.SimulatorBinding().SimShotDetect(&record);
}

WindowHandle FrameSessionWindow::FrameWindow() { return m_frame.m_hWnd; }
WindowHandle FrameSessionWindow::MainFormWindow() { return m_frame.mainForm.m_hWnd; }
// The form pane's splitter: a session's panel in the main form's place is its child, as the
// main form is (a child of another window would be placed in that window's coordinates).
WindowHandle FrameSessionWindow::SidePanelContainer() { return m_frame.formSplitter.m_hWnd; }

void FrameSessionWindow::ShowTargetDistances(double first, double second) {
  if (!m_frame.mainForm.m_hWnd) return;
  if (second < 0)
    m_frame.mainForm.ShowTargetDistance(first);
  else
    m_frame.mainForm.ShowTargetDistance(first, second);
}

int FrameSessionWindow::GetTargetListSelection() {
  if (!m_frame.mainForm.m_hWnd) return -1;
  // CB_GETCURSEL gives -1 when nothing is selected, the same answer as for a missing form, so
  // callers need just one test for no selection.
  return static_cast<int>(m_frame.mainForm.SendDlgItemMessage(kFormTargets, CB_GETCURSEL, 0, 0));
}

std::intptr_t FrameSessionWindow::GetTargetListItemData(int index) {
  if (!m_frame.mainForm.m_hWnd) return 0;
  // An index outside the list gives CB_ERR, which is -1, while a missing form gives 0; the two
  // cases can be told apart.
  return static_cast<std::intptr_t>(m_frame.mainForm.SendDlgItemMessage(kFormTargets, CB_GETITEMDATA, index, 0));
}

void FrameSessionWindow::FillTargetList() { m_frame.FillTargetList(); }

bool FrameSessionWindow::GetScoreString(int groupSize, CString& marks) {
  // Without a score card `marks` is left untouched, so it may be used only after a true result.
  if (!m_frame.scoreCardView.m_hWnd) return false;
  marks = m_frame.scoreCardView.BuildScoreString(groupSize);
  return true;
}

void FrameSessionWindow::SendPanelNotification(WindowHandle panel, int code, int value) {
  // The call waits until the panel has handled the notification. The handle is checked first,
  // since a panel may be destroyed while the session still holds its handle.
  if (::IsWindow(Handle(panel))) ::SendMessageW(Handle(panel), kPanelNotifyMessage, code, value);
}

void FrameSessionWindow::SetTitle(const CString& title) {
  if (m_frame.m_hWnd) m_frame.SetWindowText(title);
}

bool FrameSessionWindow::IsGunMotionConnected() {
  GunMotionClient& client = m_frame.MotionClient();
  // The tests run from left to right, so the connection and the sensors are asked about only when
  // the client exists. A connection with no sensors counts as not connected, as it could deliver
  // no motion.
  return client.Exists() && client.IsConnected() && client.SensorCount() > 0;
}

bool FrameSessionWindow::ProjectorWindowExists() { return m_frame.HasProjectorWindow(); }
