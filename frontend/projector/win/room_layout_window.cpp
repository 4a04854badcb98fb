/*
 * Runs the dialog that holds the room plan, its balloon tip and the anchor points button. The host
 * supplies the layout, view, distance and texts, and Refresh passes the room's part of them to the
 * plan. The plan pointer is valid from WM_INITDIALOG to WM_DESTROY; outside that span it is null
 * and the methods that need it skip it.
 */
#include "projector/win/room_layout_window.h"

#include <commctrl.h>

#include "data/world_definition.h"
#include "projector/win/room_layout_control_win.h"

namespace {

constexpr int kRoomButtonHeight = 24;
// A maximum width also makes the tooltip wrap longer text into several lines.
constexpr int kRoomTipWidth = 300;
constexpr int kRoomTipMessage = 740;

}  // namespace

LRESULT CRoomLayoutWindow::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"RoomLayout");
  m_section.SetDialogTexts(m_hWnd);
  m_plan = CRoomLayoutControlWindow::FromHandle(GetDlgItem(IDC_ROOM_LAYOUT_PLAN));
  if (m_plan != nullptr) m_plan->SetView(m_host->LaserView());
  m_tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
  if (m_tooltip != nullptr) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = m_hWnd;
      // With TTF_IDISHWND the id is the child's handle. The tooltip finds a tool by hwnd and uId
      // together, so SetPlanTip has to fill in the same pair.
      tool.uId = reinterpret_cast<UINT_PTR>(child);
      tool.lpszText = const_cast<LPWSTR>(L"");
      ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ::SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, kRoomTipWidth);
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
  }
  SetPlanTip(m_host->RootText(kRoomTipMessage));
  return TRUE;
}

LRESULT CRoomLayoutWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  if (m_tooltip != nullptr) ::DestroyWindow(m_tooltip);
  m_tooltip = nullptr;
  m_plan = nullptr;
  // Lets the message go on to further handling after this cleanup.
  handled = FALSE;
  return 0;
}

void CRoomLayoutWindow::SetPlanTip(const CString& text) {
  // The text is kept even when there is no tooltip to show it.
  m_tipText = text;
  if (m_tooltip == nullptr) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(IDC_ROOM_LAYOUT_PLAN));
  tool.lpszText = const_cast<LPWSTR>(m_tipText.GetString());
  ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CRoomLayoutWindow::ShowHint(bool show) {
  if (m_plan != nullptr) m_plan->SetAimEnabled(show);
  SetPlanTip(show ? m_host->RootText(kRoomTipMessage) : CString());
}

// Gives the plan the view, the room and the distance in turn, then enables the anchor button only
// if it is allowed and the layout has at least one anchor point.
void CRoomLayoutWindow::Refresh() {
  if (m_plan == nullptr) return;
  const CWorldDefinition& layout = m_host->Layout();
  // The view may have come after the window.
  m_plan->SetView(m_host->LaserView());
  m_plan->LoadRoom(*m_host, layout);
  m_plan->SetDistance(m_host->SimulatorToWall());
  ::EnableWindow(GetDlgItem(IDC_ROOM_ANCHOR_POINTS), m_anchorButtonAllowed && layout.GetAnchorPointCount() > 0);
}

void CRoomLayoutWindow::SelectStationStand(int station) {
  if (m_plan == nullptr) return;
  const int index = m_host->Layout().FindRoomStandIndex(station);
  // A station without a stand gives a negative index and selects the first stand instead.
  m_plan->SelectStand(index >= 0 ? index : 0);
  ::InvalidateRect(GetDlgItem(IDC_ROOM_LAYOUT_PLAN), nullptr, FALSE);
}

void CRoomLayoutWindow::SetShowProjection(bool show) {
  if (m_plan != nullptr) m_plan->SetShowProjection(show);
}

LRESULT CRoomLayoutWindow::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int width = LOWORD(lParam), height = HIWORD(lParam);
  // The button keeps 24 pixels at the bottom: a height of 300 leaves the plan 276. At 24 or less
  // the plan gets 0 and the button the whole height, so neither goes negative.
  const int planHeight = height > kRoomButtonHeight ? height - kRoomButtonHeight : 0;
  // The plan's own WM_SIZE rescales it.
  ::MoveWindow(GetDlgItem(IDC_ROOM_LAYOUT_PLAN), 0, 0, width, planHeight, TRUE);
  ::MoveWindow(GetDlgItem(IDC_ROOM_ANCHOR_POINTS), 0, planHeight, width, height - planHeight, TRUE);
  return 0;
}

LRESULT CRoomLayoutWindow::OnAnchorPoints(WORD, WORD, HWND, BOOL&) {
  // A false result leaves the plan as it is.
  if (m_host->RunAnchorPoints()) Refresh();
  return 0;
}
