/*
 * Turns the target cycle's requests into calls on the main window's views, form, panels, status
 * bar, timers and sounds. Simulator requests go to the main 3D view, which both draws the scene
 * and plays the traps into the unit. The frame holds the windows and the cycle state, and the
 * methods here read them afresh when called. Many of them test a window handle first and do
 * nothing while that window does not exist.
 */
#include "app/win/frame_cycle_ports.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/win/main_frame.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/win/anchor_error_list.h"
#include "foundation/win/message_section.h"
#include "sessions/shooting_session.h"
#include "simulator/sim_events.h"
#include "vkgraph_paths.h"
#include "vkgraph_render.h"

namespace {

constexpr UINT kPanelLampMessage = WM_USER + 110;
constexpr UINT kPanelDelayMessage = WM_USER + 111;
constexpr double kYard = 0.9144;  // metres

// Straight-line distance with the height included: from (0, 0, 0) to (3, 4, 12) it gives 13.
double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

CVKGraphView& FrameCyclePorts::Simulator() { return m_frame.m_views.mainView; }

// ---- engine and views ----------------------------------------------------------------------

int FrameCyclePorts::DeviceType() { return m_frame.App().SimulatorHeadCount > 1 ? 2 : 1; }
void FrameCyclePorts::DeleteSceneObjects() { m_frame.m_views.mainView.Objects().DeleteAll(); }
void FrameCyclePorts::DeleteShotObject(int id) { m_frame.m_views.mainView.Objects().DeleteId(id); }
// Goes straight to the engine, past the view's object list that the two calls above work on.
void FrameCyclePorts::DeleteMarkerObject(int id) {
  m_frame.m_views.mainView.Engine().Delete(static_cast<std::uint32_t>(id), 0);
}
void FrameCyclePorts::SimStop(int code) { Simulator().SimStop(code); }
// The frame gives stands and targets as indices from 0; the views look them up by their numbers.
void FrameCyclePorts::ShowShooterInMainView(int stand, int station) {
  CVKGraphView& view = m_frame.m_views.mainView;
  view.SetView();
  view.ShowShooter(m_frame.GetLayout(), m_frame.CurrentUser(), stand + 1, station + 1, 1.0f);
}
void FrameCyclePorts::SetSimulatorShooter() {
  Simulator().SetShooter(m_frame.CurrentGun(), 0, m_frame.CurrentUser() ? m_frame.CurrentUser()->eyeHeight : 0.0);
}
void FrameCyclePorts::InvalidateViews() {
  if (m_frame.m_views.mainView.m_hWnd) m_frame.m_views.mainView.Invalidate();
  if (m_frame.m_views.standView.m_hWnd) m_frame.m_views.standView.Invalidate();
}
void FrameCyclePorts::SetSimulatorView() { Simulator().SetView(); }
// Any view code but kStandView walks the main view. The arguments change order on the way, because
// the view takes stand and target of the start, then those of the end: from stand 0, target 2 to
// stand 1, target 0 is passed as 1, 3, 2, 1.
void FrameCyclePorts::WalkToStand(int view, int fromStand, int toStand, int fromTarget, int toTarget) {
  CVKGraphView& target = view == FrameViewsPort::kStandView ? m_frame.m_views.standView : m_frame.m_views.mainView;
  target.WalkToStand(m_frame.GetLayout(), fromStand + 1, fromTarget + 1, toStand + 1, toTarget + 1,
                     m_frame.CurrentUser());
}
void FrameCyclePorts::SetCameraToStand(int stand, int station) {
  Simulator().SetView();
  // The eye the traps are launched from: without it they would fly from wherever the view's
  // camera last was.
  Simulator().SetCameraToStand(m_frame.GetLayout(), stand + 1, station + 1, m_frame.CurrentUser(), 0.0);
}
// The numbers are passed on as they come, without the shift by one that the shooter and camera
// calls make.
int FrameCyclePorts::ShowTargetOfStand(int target, int station, int kind, int trap, unsigned flags) {
  return Simulator().ShowTargetOfStand(target, station, kind, trap, flags);
}
void FrameCyclePorts::PrepareTrap(int trap, int flags, CShootingSession* adjuster) {
  Simulator().PrepareTrap(m_frame.GetLayout(), trap, static_cast<unsigned>(flags), nullptr, nullptr, nullptr, adjuster,
                          m_frame.CurrentGun());
}
// Only reads the time from the view and returns it; keeping it is up to the caller.
double FrameCyclePorts::StoreFlightTime(int index) { return Simulator().GetFlightTime(index); }
void FrameCyclePorts::LoadDisplayOffsets() { Simulator().LoadDisplayOffsets(); }
// Nothing to do: the view keeps no pending shot value of its own (the simulator's event state
// holds the shots).
void FrameCyclePorts::ClearPendingShot() {}
int FrameCyclePorts::ShowTrapLaunchPosition(int trap, int head, int target) {
  return Simulator().ShowTrapLaunchPosition(m_frame.GetLayout(), trap, head, target);
}
// The details are copied into strings, so the result does not depend on the view's text pointers.
// A missing detail becomes an empty string, which ShowAnchorErrors turns back into null.
std::vector<TrapAnchorError> FrameCyclePorts::AnchorTraps(int trapA, int trapB, int target) {
  std::vector<GraphView::AnchorFailure> failures;
  Simulator().ApplyAnchors(m_frame.GetLayout(), trapA, trapB, target, &failures);
  std::vector<TrapAnchorError> errors;
  for (const GraphView::AnchorFailure& f : failures)
    errors.push_back({f.trap, f.error, f.detail != nullptr ? CString(f.detail) : CString()});
  return errors;
}
bool FrameCyclePorts::TrapsStartInRoom(int trapA, int trapB) { return Simulator().TrapsStartInRoom(trapA, trapB); }
void FrameCyclePorts::DeletePreviewObjects() { m_frame.m_views.mainView.Objects().DeletePreviews(); }
int FrameCyclePorts::DrawClayPath(int trap, const ClayDrawRequest& request, int* id) {
  // The request is copied byte for byte into the engine's record. The assertion compares only the
  // sizes, so a field moved or retyped in one structure has to be changed in the other too.
  static_assert(sizeof(DrawClayRecord) == sizeof(ClayDrawRequest), "the clay request is the engine's record");
  DrawClayRecord record;
  std::memcpy(&record, &request, sizeof record);
  CVKGraphView& view = m_frame.m_views.mainView;
  const int error = view.DrawClay(trap, &record);
  *id = static_cast<int>(record.object);
  // The id is handed back even on an error, but only a successful drawing joins the preview list
  // that DeletePreviewObjects clears.
  if (error == 0) view.Objects().AddPreviewId(static_cast<std::int32_t>(record.object));
  return error;
}
void FrameCyclePorts::ShowPreviewObject(int id) {
  for (CVKGraphView* view : {&m_frame.m_views.mainView, &m_frame.m_views.secondView})
    if (view->m_hWnd) view->Engine().ShowObject(view->m_hWnd, static_cast<std::uint32_t>(id), 0, 1);
}
void FrameCyclePorts::RandomizeWind() { Simulator().RandomizeWind(); }
// Nothing to do: the views draw distances in the format of the settings themselves.
void FrameCyclePorts::SetDistanceWords(int) {}
// The records played are the main view's own, the same ones CMainFrame::ShotParameterRecords hands
// out. The number of heads is narrowed to 16 bits.
int FrameCyclePorts::SimPlay(int trapA, int trapB, unsigned flags, int mode, int heads, double speed, int step) {
  return Simulator().SimPlay(trapA, trapB, flags, static_cast<std::uint32_t>(mode), static_cast<std::uint16_t>(heads),
                             static_cast<float>(speed), static_cast<float>(step), Simulator().TargetRecords(), true);
}
int FrameCyclePorts::SimLaunch() { return Simulator().SimLaunch(); }
int FrameCyclePorts::SimAcousticRelease(int on, int milliseconds) {
  return Simulator().Engine().SimAcousticRelease(static_cast<std::uint16_t>(on),
                                                 static_cast<std::uint32_t>(milliseconds));
}
void FrameCyclePorts::PointLaser(int head, bool atStart) {
  // The record starts zeroed, so without atStart both the laser mode and the flags go out as 0.
  SimTargetRecord record{};
  record.head = static_cast<std::uint16_t>(head);
  if (atStart) {
    record.laserMode = 1;
    record.flags = 0x40;
  }
  Simulator().SimTarget(&record);
}
// The head the simulator view prepared its last trap for (the second with the play's second-head
// flag, or a replayed shot's own); 0 is the engine's first head.
int FrameCyclePorts::CurrentHead() { return Simulator().Launch().head == 2 ? 2 : 1; }
int FrameCyclePorts::HeadForTrap(int trap) {
  int value = 0;
  // currentTarget counts from 1 and the view takes an index: target 5 gives 4, and 0 stays 0
  // instead of becoming -1.
  const int target = m_frame.CycleState().currentTarget > 0 ? m_frame.CycleState().currentTarget - 1 : 0;
  return Simulator().ChooseHead(m_frame.GetLayout(), target, trap, &value);
}
// Nothing to do: the main and second views evaluate the shots with the simulator view's binding
// already.
void FrameCyclePorts::CopyShotContext() {}
void FrameCyclePorts::ShowStatusText(const CString& text) { m_frame.m_views.mainView.SetStatusText(text); }
void FrameCyclePorts::ClearViewMessages() {
  m_frame.m_views.mainView.ClearMessage();
  m_frame.m_views.secondView.ClearMessage();
}
// While WM_SETREDRAW is off a window does not paint its changes, so a call with false needs a
// later one with true. Turning it on again paints nothing by itself, hence the explicit redraw of
// the window and its children.
void FrameCyclePorts::SetViewsRedraw(bool on) {
  for (CVKGraphView* view : {&m_frame.m_views.mainView, &m_frame.m_views.secondView}) {
    if (!view->m_hWnd) continue;
    view->SendMessage(WM_SETREDRAW, on ? TRUE : FALSE, 0);
    if (on) view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}
// On an engine error the two outputs stay untouched, so read them only after a true result.
bool FrameCyclePorts::EngineClock(int* first, int* second) {
  SceneTimeReport report{};
  if (Simulator().Engine().GetTime(&report) != 0) return false;
  *first = report.hour;
  *second = report.minute;
  return true;
}
void FrameCyclePorts::ShowNoKillText(const CString& text) { m_frame.m_views.mainView.SetMessage(text, nullptr, 0); }
void FrameCyclePorts::ResetFirstShots() { SimEventState::Instance().ResetFirstShots(); }

// ---- form, panels, status bar ----------------------------------------------------------------

void FrameCyclePorts::SetStatusText(const CString& text) {
  if (m_frame.statusBar.m_hWnd) m_frame.statusBar.SetPaneText(kPaneDefault, text);
}
void FrameCyclePorts::ShowTargetOnForm(int target) {
  if (m_frame.mainForm.m_hWnd)
    m_frame.mainForm.SelectTarget(*m_frame.GetLayout(), m_frame.CycleState().currentRound, target);
}
// The name is ignored; the form is set from the cycle's current target number instead.
void FrameCyclePorts::ShowTargetNameOnForm(const CString&) { ShowTargetOnForm(m_frame.CycleState().currentTarget); }
void FrameCyclePorts::SetFormLamps(std::uint32_t colour) { m_frame.m_sessionWindow.SetProgressLamps(colour); }
// The session's panel, or the main form while no session shows one.
static HWND PanelWindow(CMainFrame& frame) {
  if (frame.GetSession()) {
    // A session whose panel handle is null falls through to the main form. That handle can be null
    // as well, so the callers test the result.
    if (HWND panel = static_cast<HWND>(frame.GetSession()->GetPanelWindow())) return panel;
  }
  return frame.mainForm.m_hWnd;
}
void FrameCyclePorts::SendPanelLamp(std::uint32_t colour, int millisecondsLeft) {
  if (HWND panel = PanelWindow(m_frame)) ::SendMessageW(panel, kPanelLampMessage, colour, millisecondsLeft);
}
void FrameCyclePorts::SendPanelDelay(int milliseconds) {
  if (HWND panel = PanelWindow(m_frame)) ::SendMessageW(panel, kPanelDelayMessage, milliseconds, 0);
}
void FrameCyclePorts::ShowToolsAngle(double angle) {
  if (m_frame.targetToolsPanel.m_hWnd) m_frame.targetToolsPanel.Panel().ShowViewAngle(angle);
}
void FrameCyclePorts::ShowTrapNames(const CString& trapA, const CString& trapB) {
  if (m_frame.targetToolsPanel.m_hWnd) m_frame.targetToolsPanel.Panel().ShowTrapNames(trapA, trapB);
}
void FrameCyclePorts::InitialiseToolsControls() {
  if (m_frame.targetToolsPanel.m_hWnd) m_frame.targetToolsPanel.Panel().EnableControls();
}
// The card marks the station on its own room plan; it has none in use, so it shows no mark.
void FrameCyclePorts::MarkScoreCardTarget(int index) { m_frame.scoreCardView.SelectTarget(index); }
void FrameCyclePorts::MarkRoomStand(int index) { m_frame.roomLayoutWindow.SelectStationStand(index); }
void FrameCyclePorts::RefreshRoomPlans() { m_frame.RefreshRoomPlans(); }
void FrameCyclePorts::RefreshStatusLine() { m_frame.UIUpdateStatusBar(); }
void FrameCyclePorts::ShowAnchorErrors(const std::vector<TrapAnchorError>& errors) {
  CAnchorErrorList list;
  for (const TrapAnchorError& e : errors)
    list.Add(e.trap, e.error, e.detail.IsEmpty() ? nullptr : e.detail.GetString());
  list.Show(m_frame.m_hWnd);
}
void FrameCyclePorts::SetStandWindowCaption(const CString& text) {
  if (m_frame.standWindow.m_hWnd) m_frame.standWindow.SetWindowText(text);
}
void FrameCyclePorts::ResetStopMotionControls() {
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.ResetStopMotion();
  if (m_frame.targetToolsPanel.m_hWnd) m_frame.targetToolsPanel.Panel().Reset();
}
void FrameCyclePorts::ShowFormClock(int first, int second) {
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.ShowClock(first, second);
}
bool FrameCyclePorts::SendSpaceToFocusedEdit() {
  HWND focus = ::GetFocus();
  wchar_t name[16] = {};
  // The whole class name is compared, without regard to case, so a rich edit or a control class
  // registered under another name does not match. A name too long for the buffer is cut to 15
  // characters and cannot match either.
  if (!focus || !::GetClassNameW(focus, name, 16) || ::lstrcmpiW(name, L"Edit") != 0) return false;
  ::SendMessageW(focus, WM_CHAR, L' ', 0);
  return true;
}
void FrameCyclePorts::ShowTargetDistances(int station, int trapA, int trapB) {
  if (!m_frame.mainForm.m_hWnd) return;
  const CWorldDefinition& layout = m_frame.CurrentLayout();
  const LayoutStand* stand = layout.GetStand(station);
  const LayoutTrap* first = layout.GetTrap(trapA);
  const LayoutTrap* second = layout.GetTrap(trapB);
  // The divisor turns metres into yards for imperial measures: a trap 18.288 m away shows 18.288 /
  // 0.9144 = 20.
  const double unit = m_frame.App().ImperialMeasures ? kYard : 1.0;
  const double standAt[3] = {stand ? stand->x : 0, stand ? stand->y : 0, stand ? stand->z : 0};
  auto distance = [&](const LayoutTrap* trap) {
    // A stand or trap the layout does not have gives 0, so the zeros standAt falls back to never
    // enter a distance.
    if (!stand || !trap) return 0.0;
    const double trapAt[3] = {trap->x, trap->y, trap->z};
    return Distance(standAt, trapAt) / unit;
  };
  // A trapB of 0 or less means there is no second trap, and the form gets a single distance.
  if (trapB > 0)
    m_frame.mainForm.ShowTargetDistance(distance(first), distance(second));
  else
    m_frame.mainForm.ShowTargetDistance(distance(first));
}
// Returns 0 when the form does not exist, while an index outside the list gives CB_ERR, which is
// -1. Callers have to tell both from real item data.
std::intptr_t FrameCyclePorts::TargetListItemData(int index) {
  if (!m_frame.mainForm.m_hWnd) return 0;
  return static_cast<std::intptr_t>(m_frame.mainForm.SendDlgItemMessage(kFormTargets, CB_GETITEMDATA, index, 0));
}
// The pane mode is set and the splitter laid out before the redraw, so the views are drawn at
// their new sizes.
void FrameCyclePorts::ShowMainViewPane() {
  if (!m_frame.viewSplitter.m_hWnd) return;
  m_frame.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  m_frame.viewSplitter.UpdateSplitterLayout();
  m_frame.ViewWindows().RedrawShownViews();
}

void FrameCyclePorts::MarkScoreCardCell(int position, wchar_t mark) {
  if (m_frame.scoreCardView.m_hWnd) m_frame.scoreCardView.AppendMark(position, mark);
}
// Unlike the lamp and delay messages this one has no fallback: without a session panel it is
// dropped and the main form does not get it.
void FrameCyclePorts::SendPanelNotification(int code, int value) {
  if (m_frame.GetSession()) {
    if (HWND panel = static_cast<HWND>(m_frame.GetSession()->GetPanelWindow()))
      ::SendMessageW(panel, WM_USER + 112, static_cast<WPARAM>(code), value);
  }
}
void FrameCyclePorts::ClearStatusIcon() {
  if (!m_frame.statusBar.m_hWnd) return;
  // The icon message wants the pane's position, so it is looked up from the id; a negative result
  // means the bar has no such pane. The null icon handle then removes the icon.
  const int pane = m_frame.statusBar.GetPaneIndexFromID(kPaneSimulator);
  if (pane >= 0) m_frame.statusBar.SendMessage(SB_SETICON, pane, 0);
}
// The form's score items (1410) show it.
void FrameCyclePorts::ShowScoreText(const CString& text) {
  if (m_frame.mainForm.m_hWnd) m_frame.mainForm.SetDlgItemText(kFormScoreItems, text);
}

// ---- timers, clock, boxes, sounds --------------------------------------------------------------

void FrameCyclePorts::SetTimer(unsigned id, unsigned milliseconds) { m_frame.SetTimer(id, milliseconds, nullptr); }
void FrameCyclePorts::KillTimer(unsigned id) { m_frame.KillTimer(id); }
// The counter wraps to 0 after about 49.7 days, so take differences in unsigned arithmetic: from
// 0xFFFFFFF0 to 0x10 gives 0x20, which is 32 ms.
std::uint32_t FrameCyclePorts::TickCount() { return ::GetTickCount(); }
// The remainder keeps the range at 0 to 32767 even where the library's RAND_MAX is larger.
int FrameCyclePorts::Random() { return std::rand() % 32768; }
// Blocks the calling thread, whose windows handle no messages meanwhile. The value must not be
// negative, as -1 converts to INFINITE. The :: picks the system call; without it the method would
// call itself.
void FrameCyclePorts::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }
int FrameCyclePorts::ShowMessageBox(const CString& text, const CString& caption, unsigned style) {
  return m_frame.App().Platform().ShowMessageBox(m_frame.m_hWnd, text, caption, style);
}
void FrameCyclePorts::ReportEngineError(int error, const wchar_t* operation) {
  m_frame.SimulatorBinding().ReportEngineError(m_frame.m_hWnd, error, operation);
}
void FrameCyclePorts::PlaySoundFile(const wchar_t* name, unsigned) { m_frame.SimulatorBinding().PlaySoundFile(name); }
void FrameCyclePorts::PlaySoundSequence(const std::vector<CString>& names, unsigned) {
  m_frame.SimulatorBinding().PlaySoundSequence(names);
}
CString FrameCyclePorts::RootMessage(int n, const std::vector<CString>& items) {
  // The section numbers its items from 1, so items[0] fills item 1, and items beyond kItemCount
  // are dropped. The section is shared with the frame's other texts and is not cleared here, so
  // pass each item the message uses.
  for (size_t i = 0; i < items.size() && i < CMessageSection::kItemCount; ++i)
    RootMessageSection.SetStringItem(static_cast<int>(i) + 1, items[i]);
  return RootMessageSection.GetTextWithItems(static_cast<UINT>(n));
}
// Without ES_CONTINUOUS this only restarts the display's idle timer, so it has to be called
// repeatedly for as long as the screen must stay on.
void FrameCyclePorts::KeepDisplayOn() { ::SetThreadExecutionState(ES_DISPLAY_REQUIRED); }
// The frame handles the message later, from its message loop, so anything a parameter points to
// must still exist then.
void FrameCyclePorts::PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  m_frame.PostMessage(message, wParam, lParam);
}
