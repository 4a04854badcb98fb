/*
 * Keeps one name label and one read-only score box per squad member and paints the coloured bands
 * behind them. SetSquad fits the number of rows to the squad and writes names, ShowScores fills
 * the score boxes, and SelectShooter moves the highlight. No child handles are stored: the methods
 * find a control again through the id computed from its row number. Band painting and label
 * colouring both read the same current row, so a label's background matches its band.
 */
#include "sessions/win/squad_shooters_window.h"

#include "data/user_details.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/number_text.h"
#include "foundation/win/message_section.h"
#include "sessions/active_squad.h"

namespace {

constexpr COLORREF kHighlightColour = RGB(165, 1, 13);
constexpr int kNameFontHeight = 20;
constexpr int kScoreFontHeight = 30;

// A font member is null when its creation failed. The stock font is put in only at the point of
// use, so the members hold nothing but fonts the destructor has to delete.
HFONT OrDefault(HFONT font) { return font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

CSquadShootersWindow::CSquadShootersWindow(SquadShootersCommands& commands)
    : m_commands(commands),
      m_background(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH))),
      m_highlight(::CreateSolidBrush(kHighlightColour)),
      m_nameFont(CDialogHelper::CreateGuiFont(kNameFontHeight, FW_NORMAL)),
      m_scoreFont(CDialogHelper::CreateGuiFont(kScoreFontHeight, FW_BOLD)) {}

CSquadShootersWindow::~CSquadShootersWindow() {
  // The background brush is a stock object and needs no deletion, so it is left out here.
  if (m_highlight != nullptr) ::DeleteObject(m_highlight);
  if (m_nameFont != nullptr) ::DeleteObject(m_nameFont);
  if (m_scoreFont != nullptr) ::DeleteObject(m_scoreFont);
}

void CSquadShootersWindow::CreateRow(int row) {
  RECT client{};
  GetClientRect(&client);
  const SquadShooterCells c = SquadShooterCellsOf(row, client.right - client.left, m_rowsTop);
  HINSTANCE instance = CWindow::InstanceOfThisModule();
  HWND name = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, c.nameLeft, c.top,
                                c.nameRight - c.nameLeft, c.bottom - c.top, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.nameId)), instance, nullptr);
  HWND score = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_CENTER,
                                 c.scoreLeft, c.top, c.scoreRight - c.scoreLeft, c.bottom - c.top, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.scoreId)), instance, nullptr);
  ::SendMessageW(name, WM_SETFONT, reinterpret_cast<WPARAM>(OrDefault(m_nameFont)), FALSE);
  ::SendMessageW(score, WM_SETFONT, reinterpret_cast<WPARAM>(OrDefault(m_scoreFont)), FALSE);
}

void CSquadShootersWindow::SetSquad(CActiveSquad* squad, int flags) {
  const int n = squad != nullptr ? squad->GetMemberCount() : 0;
  const int old = m_rowCount;
  if (m_hWnd != nullptr) {
    for (int r = n; r < old; ++r) {
      // Width 0 is enough, because only the control ids are used here and not the positions.
      const SquadShooterCells c = SquadShooterCellsOf(r, 0, m_rowsTop);
      ::DestroyWindow(GetDlgItem(c.nameId));
      ::DestroyWindow(GetDlgItem(c.scoreId));
    }
    // Only the difference is built or removed. Going from 3 rows to 5 creates rows 3 and 4; going
    // from 5 to 3 destroys rows 3 and 4 above.
    for (int r = old; r < n; ++r) CreateRow(r);
    for (int r = (flags & 1) != 0 ? 0 : old; r < n; ++r) {
      const CUserDetails* member = squad->GetMember(r);
      ::SetDlgItemTextW(m_hWnd, SquadShooterCellsOf(r, 0, m_rowsTop).nameId, member != nullptr ? member->name : L"");
    }
  }
  // Without a window no controls exist, so the count stays 0 and a later call with a window
  // creates every row.
  m_rowCount = m_hWnd != nullptr ? n : 0;
  // Only the pointer is kept, and SelectShooter reads through it later. The squad must stay alive
  // until another SetSquad call replaces it.
  m_squad = squad;
}

void CSquadShootersWindow::ShowScores(CActiveSquad* squad) {
  if (squad == nullptr || m_hWnd == nullptr) return;
  // The squad may have changed size since SetSquad. With 6 members and 4 rows, only the first 4
  // scores are written.
  const int n = squad->GetMemberCount() < m_rowCount ? squad->GetMemberCount() : m_rowCount;
  for (int i = 0; i < n; ++i) {
    const SquadMemberStats* stats = squad->GetStats(i);
    if (stats == nullptr) continue;
    // Both items must be set before the text is fetched: 18 kills from 20 shots give "18 / 20".
    RootMessageSection.SetStringItem(1, IntText(stats->kills));
    RootMessageSection.SetStringItem(2, IntText(stats->shots));
    const CString text = RootMessageSection.GetTextWithItems(kScoreMessage);
    ::SetDlgItemTextW(m_hWnd, SquadShooterCellsOf(i, 0, m_rowsTop).scoreId, text);
  }
}

void CSquadShootersWindow::SelectShooter(CUserDetails* shooter, int) {
  if (m_squad == nullptr || shooter == nullptr) return;
  for (int i = 0; i < m_rowCount && i < m_squad->GetMemberCount(); ++i) {
    // Members are compared by address, so a copy of the shooter's details does not match.
    if (m_squad->GetMember(i) != shooter) continue;
    m_current = i;
    // The labels change colour with the band: they are repainted with it.
    if (m_hWnd != nullptr) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return;
  }
}

LRESULT CSquadShootersWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  PaintBands(dc);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

// The caller supplies the device context in wParam, so BeginPaint and EndPaint have no place here.
LRESULT CSquadShootersWindow::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  PaintBands(reinterpret_cast<HDC>(wParam));
  return 0;
}

void CSquadShootersWindow::PaintBands(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  for (const SquadShooterBand& band : SquadShooterBands(m_current, m_rowCount, client.bottom, m_rowsTop)) {
    RECT r{client.left, band.top, client.right, band.bottom};
    ::FillRect(dc, &r, band.brush == SquadShooterBrush::kHighlight ? m_highlight : m_background);
  }
}

// Read-only edit controls send this message as static labels do, so it serves both the names and
// the score boxes. The control's id decides its look.
LRESULT CSquadShootersWindow::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  const SquadShooterLabel look = SquadShooterLabelOf(id, m_current);
  if (look == SquadShooterLabel::kDefault) {
    // Clearing the flag passes the message on to default processing, which picks the colours for
    // other controls.
    handled = FALSE;
    return 0;
  }
  HDC dc = reinterpret_cast<HDC>(wParam);
  ::SetBkMode(dc, TRANSPARENT);
  const bool current = look == SquadShooterLabel::kCurrent;
  ::SetTextColor(dc, current ? RGB(255, 255, 255) : RGB(0, 0, 0));
  // The system paints the control's background with the returned brush but does not take
  // ownership. Returning the member brushes avoids creating one for each message.
  return reinterpret_cast<LRESULT>(current ? m_highlight : m_background);
}

LRESULT CSquadShootersWindow::OnAnchorPoints(WORD, WORD, HWND, BOOL&) {
  m_commands.AnchorPointsAndRunTarget();
  return 0;
}
