/*
 * Runs the plinking mode's windows: the rifle panel that replaces the main form, the projector
 * views, the score card and a text report of the state. The panel comes up when a layout carries
 * the plinking flags, and its sight table is sized from the round's targets. Drawing requests go
 * to the projector group, while questions about screen positions are answered by its first view.
 * The engine's projection and field of view are reached through the views' simulator binding.
 * PreparePanel sizes the table again, since the layout may have changed after the panel was shown.
 */
#include "app/win/frame_plinking_window.h"

#include <cstdio>

#include "app/win/frame_report_bitmap.h"
#include "app/frame_core.h"
#include "app/frame_window_ops.h"
#include "app/win/frame_projector_window.h"
#include "app/win/frame_views.h"
#include "app/win/main_form_view.h"
#include "app/win/rifle_panel_view.h"
#include "sessions/win/score_card_view.h"
#include "data/target_round.h"
#include "projector/projector_view.h"
#include "vkgraph_field.h"

namespace {
constexpr int kPlinkingNextTarget = 1753;
constexpr int kPlinkingStations = 1362;
constexpr int kPlinkingStart = 1003;
}  // namespace

FramePlinkingWindow::FramePlinkingWindow(FrameCore& frame, FramePanesPort& panes, const PlinkingWindows& windows)
    : m_frame(frame), m_panes(panes), m_windows(windows), m_services(frame.PlinkingLinks(), *this) {}

// Does nothing for a layout without a plinking flag or before the panel's window exists. The main
// form is disabled as well as hidden, and the splitter then gets the panel in its place.
void FramePlinkingWindow::ShowPanelForLayout() {
  FrameCore& f = m_frame;
  if ((f.CurrentLayout().DisciplineFlags() & kPlinkingLayoutFlags) == 0 || m_windows.riflePanel.m_hWnd == nullptr)
    return;
  CRiflePanelView& panel = m_windows.riflePanel;
  GiveTargets();
  panel.ShowShooter(f.CurrentUser(), f.CurrentGun());
  panel.EnableWindow(TRUE);
  panel.ShowWindow(SW_SHOW);
  if (m_windows.mainForm.m_hWnd != nullptr) {
    m_windows.mainForm.EnableWindow(FALSE);
    m_windows.mainForm.ShowWindow(SW_HIDE);
  }
  m_windows.formSplitter.SetSplitterPanes(panel, m_windows.sideSplitter);
  m_windows.frame.UpdateLayout();
}

WindowHandle FramePlinkingWindow::RiflePanelWindow() { return m_windows.riflePanel.m_hWnd; }

// Sizes the panel's adjustment table to the number of targets in the round; without an order the
// count is 0.
void FramePlinkingWindow::GiveTargets() {
  FrameCore& f = m_frame;
  // An order set in the cycle state goes before the layout's own order for the current round.
  const CTargetRound* order = f.CycleState().roundOrder != nullptr
                                  ? f.CycleState().roundOrder
                                  : f.GetLayout()->GetSquadOrder(f.CycleState().currentRound);
  const int count = order != nullptr ? order->GetTargetCount() : 0;
  // The same layout's round shot again keeps the sight adjustments typed for its targets.
  const RifleAdjustmentTable& table = m_windows.riflePanel.Table();
  // All three conditions must hold to keep the table: with 5 rows for this layout, a round of 5
  // targets keeps it, while a round of 8 or another layout path replaces it.
  if (table.PerTarget() && table.Count() == count && m_tableLayout == f.CurrentLayoutPath()) return;
  m_windows.riflePanel.SetTargets(count);
  // Remembered only after the table was set, so the next call compares with the layout the table
  // was made for.
  m_tableLayout = f.CurrentLayoutPath();
}

void FramePlinkingWindow::PreparePanel() {
  const HWND panel = m_windows.riflePanel.m_hWnd;
  if (panel == nullptr) return;
  const HWND next = ::GetDlgItem(panel, kPlinkingNextTarget);
  ::EnableWindow(next, FALSE);
  ::ShowWindow(next, SW_HIDE);
  // A layout opened after the start has its per-target table only from here.
  GiveTargets();
  // No stands to choose: the targets stand where the layout puts them.
  ::SendDlgItemMessageW(panel, kPlinkingStations, CB_RESETCONTENT, 0, 0);
}

void FramePlinkingWindow::SetStartButtonText(const CString& text) {
  if (m_windows.riflePanel.m_hWnd != nullptr) ::SetDlgItemTextW(m_windows.riflePanel.m_hWnd, kPlinkingStart, text);
}

void FramePlinkingWindow::ClearGameTargets() { m_windows.projector.Group().ClearGameTargets(); }

void FramePlinkingWindow::PrepareGameTargets(int firstViewFlags) {
  // Any value other than 0 counts as true, so the individual flags do not reach the group.
  m_windows.projector.Group().PrepareGameTargets(firstViewFlags != 0);
}

void FramePlinkingWindow::SetCountdown(int value) { m_windows.projector.Group().SetCountdown(value); }

void FramePlinkingWindow::RedrawViews() { m_windows.projector.Group().Redraw(false); }

// The projector gets the text unchanged; m_message is a copy kept for Report. The blank screen is
// cleared before the redraw so that the message can be seen.
void FramePlinkingWindow::ShowMessage(const CString& text, int mode) {
  m_message.clear();
  // Only printable ASCII, 32 to 126, is kept, and each other character becomes one underscore:
  // "Größe 3" is stored as "Gr__e 3".
  for (const wchar_t* c = text.GetString(); *c != 0; ++c) m_message += *c >= 32 && *c < 127 ? char(*c) : '_';
  m_windows.projector.Group().ShowMessage(text, mode, 0);
  m_panes.ClearProjectorBlankScreen();
  RedrawViews();
}

CProjectorView* FramePlinkingWindow::FirstView() { return m_windows.projector.Group().View(0); }

bool FramePlinkingWindow::AngleToScreen(double yaw, double pitch, double& x, double& y) {
  CProjectorView* view = FirstView();
  if (view == nullptr) return false;
  PixelPoint point;
  // Here 0 means success. On failure x and y keep the caller's values.
  if (view->AngleToScreen(point, yaw, pitch) != 0) return false;
  x = point.x;
  y = point.y;
  return true;
}

bool FramePlinkingWindow::TargetRectangle(int row, PlinkingRect& rect) {
  CProjectorView* view = FirstView();
  // Without a view the helper is given a null rectangle, so the missing view and the missing
  // target take the same path.
  return PlacedTargetRectangle(view != nullptr ? view->GetGameTargetRect(row) : nullptr, rect);
}

int FramePlinkingWindow::GetClayPosition(int trap, double position[3]) {
  return m_frame.GetClayPosition(trap, 0.0, position);
}

// Projects a point for the cycle's current trap, narrowing it to float for the engine's record.
// The screen values are written even when an error is returned, so the caller must check the
// result before using them.
int FramePlinkingWindow::Project(const double position[3], double screen[2]) {
  ProjectRecord record{};
  for (int i = 0; i < 3; ++i) record.point[i] = static_cast<float>(position[i]);
  const int error =
      m_windows.views.SimulatorBinding().Project(static_cast<std::uint32_t>(m_frame.CycleState().trapA), &record);
  screen[0] = record.u;
  screen[1] = record.v;
  return error;
}

int FramePlinkingWindow::FieldOfView(double corners[4]) {
  FieldOfViewRequest request{};
  // The request carries its own size, which is set before the call.
  request.size = sizeof request;
  const int error = m_windows.views.SimulatorBinding().FieldOfView(1, &request);
  // The corners are copied whatever the result, as in Project.
  for (int i = 0; i < 4; ++i) corners[i] = request.field[i];
  return error;
}

void FramePlinkingWindow::AppendCardMark(int row, wchar_t mark) { m_windows.scoreCard.AppendMark(row, mark); }

void FramePlinkingWindow::RestartProjectorTimeout() { m_frame.SessionControl().RestartProjectorTimeout(); }

namespace {
// The window's client area painted into memory (WM_PRINTCLIENT) and written as a bitmap file.
bool WritePlinkingPicture(HWND window, const CString& path) {
  RECT client{};
  // A window without a client area, such as a minimised one, gives no picture.
  if (window == nullptr || !::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  FrameReportBitmap picture(client.right, client.bottom);
  // Without bits there is nothing to paint into, and the picture counts as failed.
  if (picture.bits == nullptr) return false;
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.dc), PRF_CLIENT | PRF_ERASEBKGND);
  return picture.Write(path);
}
}  // namespace

// Builds one line of text from the target states, the last message and the misses. Targets 1 and 2
// in states 0 and 1 begin it with "rows=1:0,2:1,"; without a round order the list stays empty.
std::string FramePlinkingWindow::Report(const CString& pictureFolder) {
  std::string text = "rows=";
  if (CTargetRound* order = m_frame.CycleState().roundOrder) {
    for (const TargetStateRow& row : order->GetTargetStates(m_frame.CurrentLayout()))
      text += std::to_string(row.target) + ":" + std::to_string(row.state) + ",";
  }
  // A dash stands for an empty message, so the field always has a value.
  text += " message=" + (m_message.empty() ? std::string("-") : m_message) + " misses=";
  const auto put = [&text](const std::vector<FramePlinking::TargetMiss>& misses) {
    char entry[96];
    for (const FramePlinking::TargetMiss& miss : misses) {
      // Target 3 with 0.125 across, -0.05 up, distance 25 and error 0 becomes
      // "3:0.1250,-0.0500,25.0000,0;". An entry too long for the buffer is cut off, not written
      // past its end.
      std::snprintf(entry, sizeof entry, "%d:%.4f,%.4f,%.4f,%d;", miss.target, miss.across, miss.up, miss.distance,
                    miss.error);
      text += entry;
    }
  };
  put(m_services.LastShotMisses());
  text += " unscored=";
  put(m_services.UnscoredMisses());
  // An empty folder leaves the picture field out altogether. The file name is appended directly,
  // so the folder must end with its separator.
  if (!pictureFolder.IsEmpty())
    text += WritePlinkingPicture(m_windows.scoreCard.GetList(), pictureFolder + L"plinking_card.bmp") ? " picture=1"
                                                                                                      : " picture=0";
  return text;
}
