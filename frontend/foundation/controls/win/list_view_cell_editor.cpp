/*
 * Lays an edit box or a combo box over one list cell and reports the end of the edit to the list's
 * parent. ShowAtCell records the cell, creates the window on first use as a sibling of the list,
 * and places it. The reports carry that recorded cell and are posted, so the dialog acts after the
 * control's own handler has returned.
 */
#include "foundation/controls/win/list_view_cell_editor.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

constexpr int kCellMargin = 4;

// Row 5, column 2 gives 2 × 65536 + 5 = 131077. Each half holds 16 bits, so rows and columns must
// stay below 65536.
LPARAM CellParam(int row, int column) { return MAKELPARAM(static_cast<WORD>(row), static_cast<WORD>(column)); }

// The cell's bounds grown on every side, in the coordinates of the list's parent.
RECT CellRectInParent(HWND list, int row, int column) {
  // LVM_GETSUBITEMRECT reads its input from the rectangle it fills: the column in top and the
  // wanted area in left.
  RECT r{};
  r.top = column;
  r.left = LVIR_BOUNDS;
  ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  ::InflateRect(&r, kCellMargin, kCellMargin);
  ::MapWindowPoints(list, ::GetParent(list), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

void CListViewCellEditor::ShowAtCell(HWND list, int row, int column) {
  // Showing the box again over the same cell would reload the text and lose what the user has
  // typed.
  if (m_hWnd != nullptr && IsWindowVisible() && list == m_list && row == m_row && column == m_column) return;
  m_list = list;
  m_row = row;
  m_column = column;
  if (m_hWnd == nullptr &&
      Create(::GetParent(list), nullptr, nullptr, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL) == nullptr)
    return;
  const RECT r = CellRectInParent(list, row, column);
  SetFont(CWindow(list).GetFont(), FALSE);
  // Above the list, which is its sibling.
  SetWindowPos(HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
  EnableWindow(TRUE);
  ShowWindow(SW_SHOW);
  wchar_t text[kMaxText] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = kMaxText;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  // Text from a longer cell is cut to 79 characters plus the terminator.
  text[kMaxText - 1] = L'\0';
  SetWindowText(text);
  SendMessage(EM_SETSEL, 0, -1);
  SetFocus();
  ::SetCapture(m_hWnd);
}

void CListViewCellEditor::PostEndEdit(UINT message) {
  // A hidden box has no edit to end, so nothing is posted twice once the dialog has hidden it.
  if (m_hWnd == nullptr || m_list == nullptr || !IsWindowVisible()) return;
  ::PostMessageW(::GetParent(m_list), message, reinterpret_cast<WPARAM>(m_list), CellParam(m_row, m_column));
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

LRESULT CListViewCellEditor::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam != VK_RETURN) {
    bHandled = FALSE;
    return 0;
  }
  PostEndEdit(kCellEditDone);
  return 0;
}

LRESULT CListViewCellEditor::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam == VK_RETURN) return 0;  // the character that follows ends the edit
  if (wParam != VK_ESCAPE) {
    bHandled = FALSE;
    return 0;
  }
  // Must come before hiding, because PostEndEdit does nothing for an invisible box.
  PostEndEdit(kCellEditCancelled);
  ShowWindow(SW_HIDE);
  EnableWindow(FALSE);
  return 0;
}

LRESULT CListViewCellEditor::OnGetDlgCode(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // Enter and Escape belong to the box while it edits, not to the dialog's OK and Cancel.
  return DefWindowProc() | (IsWindowVisible() ? DLGC_WANTALLKEYS : 0);
}

LRESULT CListViewCellEditor::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
  RECT client{};
  GetClientRect(&client);
  // ShowAtCell captured the mouse, so clicks elsewhere arrive here too, with coordinates outside
  // the client area and possibly negative.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (::PtInRect(&client, p)) {
    bHandled = FALSE;  // the edit box's own selection handling
    return 0;
  }
  PostEndEdit(kCellEditDone);
  return 0;
}

// Takes no mouse capture, unlike the edit box: here the loss of focus ends the edit.
void CListViewCellDropList::ShowAtCell(HWND list, int row, int column) {
  m_list = list;
  m_row = row;
  m_column = column;
  if (m_hWnd == nullptr &&
      Create(::GetParent(list), nullptr, nullptr, WS_CHILD | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST) == nullptr)
    return;
  const RECT r = CellRectInParent(list, row, column);
  SetFont(CWindow(list).GetFont(), FALSE);
  SetWindowPos(HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
  EnableWindow(TRUE);
  ShowWindow(SW_SHOW);
  SetFocus();
}

LRESULT CListViewCellDropList::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  if (m_list != nullptr)
    ::PostMessageW(::GetParent(m_list), kCellDropListDone, reinterpret_cast<WPARAM>(m_hWnd),
                   CellParam(m_row, m_column));
  bHandled = FALSE;  // the combo box closes its list as usual
  return 0;
}
