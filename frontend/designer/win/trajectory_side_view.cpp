/*
 * Shows one trap's flight in a small panel of sliders, a check box and an owner-drawn picture, and
 * passes the user's changes back to the trap. The SideView functions do the deciding: the handlers
 * read the controls, call them with the trap and put the answers back on screen. Refresh goes the
 * other way and sets every control from the trap's state. CreateIn makes the window and then
 * attaches the panel to the trap; the destructor detaches it, so the trap must still exist at that
 * point.
 */
#include "designer/win/trajectory_side_view.h"

#include "designer/trap.h"
#include "designer/win/draw_list_gdiplus.h"
#include "designer/world.h"
#include "foundation/controls/win/gdiplus_session.h"

namespace designer {

void DrawPanelList(HDC dc, const DrawList& list, bool antialias) {
  // GDI+ has to be running before a Graphics object is built; without it the drawing calls fail.
  vk::controls::EnsureGdiplusStarted();
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(antialias ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
  // Fixes one unit to one pixel, so the list's coordinates do not depend on the resolution of the
  // device.
  g.SetPageUnit(Gdiplus::UnitPixel);
  ExecuteDrawList(list, &g, nullptr, 1);
}

TextSize MeasurePanelText(HDC dc, const CString& text, float points) {
  vk::controls::EnsureGdiplusStarted();
  Gdiplus::Graphics g(dc);
  const Gdiplus::SizeF size = MeasureLabel(g, text, points);
  return {size.Width, size.Height};
}

TrajectorySideView::TrajectorySideView(Trap& trap, World& world, HWND worldWindow)
    : m_trap(trap), m_world(world), m_worldWindow(worldWindow) {}

TrajectorySideView::~TrajectorySideView() {
  // Detach first, so the trap no longer points here while the windows go. The comparison keeps a
  // different panel attached if one has since taken this place.
  if (m_trap.GetSideViewWindow() == this) m_trap.AttachSideView(nullptr);
  // A tooltip is a popup owned by the top-level window above the panel, so destroying the child
  // panel alone would leave it behind.
  if (m_tip != nullptr) ::DestroyWindow(m_tip);
  if (m_hWnd != nullptr) DestroyWindow();
}

HWND TrajectorySideView::CreateIn(HWND parent) {
  if (Create(parent, reinterpret_cast<LPARAM>(&m_trap)) == nullptr) return nullptr;
  // Attached only once the window exists; after a failed Create the trap keeps what it had.
  m_trap.AttachSideView(this);
  return m_hWnd;
}

void TrajectorySideView::ToolInfo(TOOLINFOW& info, HWND tool, UINT flags) const {
  info = TOOLINFOW{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;  // 48 bytes, as the common controls of every version read it
  info.uFlags = flags;
  info.hwnd = m_hWnd;
  // The tooltip finds a tool by hwnd and uId together. OnHScroll must therefore build the same
  // pair that OnInitDialog registered, and as uId is a window handle, flags must contain
  // TTF_IDISHWND.
  info.uId = reinterpret_cast<UINT_PTR>(tool);
}

LRESULT TrajectorySideView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // The texts must be loaded before Refresh below, which takes the angle label from them.
  m_texts.LoadSubSection(RootMessageSection, L"TrajectorySideViewDialog");
  m_texts.SetDialogTexts(m_hWnd);
  // Static types are numbers, not separate bits, so the old type is cleared first. SS_BITMAP
  // (0x0E) merely combined with SS_OWNERDRAW (0x0D) would give 0x0F, which is SS_ENHMETAFILE.
  HWND drawing = GetDlgItem(kDrawing);
  ::SetWindowLongW(drawing, GWL_STYLE, (::GetWindowLongW(drawing, GWL_STYLE) & ~SS_TYPEMASK) | SS_OWNERDRAW);
  m_tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            m_hWnd, nullptr, nullptr, nullptr);
  // With TTF_TRACK a tip does not appear on hovering; OnHScroll shows, moves and hides it.
  for (int id : {kSpeed, kAngle, kLowest}) {
    TOOLINFOW info;
    ToolInfo(info, GetDlgItem(id), TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  Refresh();
  return TRUE;
}

LRESULT TrajectorySideView::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
  RECT r{};
  GetClientRect(&r);
  ::FillRect(reinterpret_cast<HDC>(wParam), &r, ::GetSysColorBrush(COLOR_BTNFACE));
  return 0;
}

void TrajectorySideView::SetLabel(unsigned message) {
  // A number without a text leaves the previous label standing.
  if (const wchar_t* text = m_texts.GetText(message)) ::SetDlgItemTextW(m_hWnd, kAngleLabel, text);
}

void TrajectorySideView::Refresh() {
  if (m_hWnd == nullptr) return;
  const SideViewControls c = SideViewRefresh(m_trap);
  // Ranges go before positions because a slider clamps its position to the current range: with an
  // old maximum of 100, a position of 150 would end at 100. TBM_SETPOS sends no WM_HSCROLL, so
  // this does not run OnHScroll.
  for (int id : {kAngle, kLowest})
    ::SendDlgItemMessageW(m_hWnd, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, c.range.maximum));
  ::SendDlgItemMessageW(m_hWnd, kAngle, TBM_SETPOS, TRUE, c.anglePosition);
  ::SendDlgItemMessageW(m_hWnd, kLowest, TBM_SETPOS, TRUE, c.lowestPosition);
  ::SendDlgItemMessageW(m_hWnd, kSpeed, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  ::SendDlgItemMessageW(m_hWnd, kSpeed, TBM_SETPOS, TRUE, c.speedPosition);
  ::CheckDlgButton(m_hWnd, kRange, c.rangeChecked ? BST_CHECKED : BST_UNCHECKED);
  SetLabel(c.angleLabel);
  for (int id : {kLowestLabel, kLowest}) ::ShowWindow(GetDlgItem(id), c.lowestShown ? SW_SHOWNA : SW_HIDE);
  // The angle slider is not in this list, so it stays usable when the others are disabled.
  for (int id : {kLowest, kSpeed, kRange}) ::EnableWindow(GetDlgItem(id), c.othersEnabled ? TRUE : FALSE);
  ::InvalidateRect(GetDlgItem(kDrawing), nullptr, TRUE);
}

LRESULT TrajectorySideView::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item == nullptr || item->CtlID != kDrawing) {
    handled = FALSE;
    return 0;
  }
  const int width = item->rcItem.right - item->rcItem.left;
  const int height = item->rcItem.bottom - item->rcItem.top;
  HDC dc = item->hDC;
  // Both callbacks capture values of this call, and measuring uses the same device context as the
  // drawing, so text sizes match what is painted.
  const DrawList list = SideViewDrawing(
      m_trap, width, height, m_world.GetView().IsImperial(),
      [this](unsigned n) {
        const wchar_t* text = m_texts.GetText(n);
        return CString(text != nullptr ? text : L"");
      },
      [dc](const CString& text, float points) { return MeasurePanelText(dc, text, points); });
  DrawPanelList(dc, list, false);
  return TRUE;
}

LRESULT TrajectorySideView::OnRangeClicked(WORD, WORD, HWND, BOOL&) {
  // Relies on the box having toggled itself already, so this is the new state.
  const bool checked = ::IsDlgButtonChecked(m_hWnd, kRange) == BST_CHECKED;
  SetLabel(checked ? 103 : 100);
  for (int id : {kLowestLabel, kLowest}) ::ShowWindow(GetDlgItem(id), checked ? SW_SHOWNA : SW_HIDE);
  SideViewRangeClicked(m_trap, checked);
  return 0;
}

LRESULT TrajectorySideView::OnHScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  HWND bar = reinterpret_cast<HWND>(lParam);
  if (bar == nullptr) return 0;
  const int control = ::GetDlgCtrlID(bar);
  // Asked from the slider because wParam carries a position only for thumb messages, not for arrow
  // keys or page clicks.
  const int position = static_cast<int>(::SendMessageW(bar, TBM_GETPOS, 0, 0));
  const bool checked = ::IsDlgButtonChecked(m_hWnd, kRange) == BST_CHECKED;
  TOOLINFOW info;
  ToolInfo(info, bar, TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
  // The end of a drag hides the tip but is still reported to the trap; its answer is not needed.
  if (LOWORD(wParam) == TB_ENDTRACK) {
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    SideViewSliderMoved(m_trap, control, TB_ENDTRACK, position, checked);
    return 0;
  }
  // The thumb's place before the flight is computed again (that sets the sliders anew).
  RECT thumb{};
  ::SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // One thumb height above the thumb, at its right edge: right 58, top 10 and bottom 30 give (58,
  // -10) before the change to screen coordinates.
  POINT corner{thumb.right, thumb.top - (thumb.bottom - thumb.top)};
  ::ClientToScreen(bar, &corner);
  const SideViewSliderAnswer answer = SideViewSliderMoved(m_trap, control, LOWORD(wParam), position, checked);
  // A negative setPosition means the slider stays where the user put it.
  if (answer.setPosition >= 0) ::SendMessageW(bar, TBM_SETPOS, TRUE, answer.setPosition);
  // The local copy keeps the characters alive while info points to them. Text and place are sent
  // before activation, so the tip does not first appear with old content.
  CString tip = answer.tip;
  info.lpszText = const_cast<wchar_t*>(tip.GetString());
  ::SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  ::SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(corner.x, corner.y));
  ::SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
  return 0;
}

LRESULT TrajectorySideView::OnPlace(UINT, WPARAM, LPARAM, BOOL&) {
  m_trap.PlaceSideView();
  return 0;
}

LRESULT TrajectorySideView::OnClipRegion(UINT, WPARAM, LPARAM lParam, BOOL&) {
  HRGN region = reinterpret_cast<HRGN>(lParam);
  // A hidden panel leaves the view whole.
  if (region == nullptr || !IsWindowVisible()) return 0;
  RECT r{};
  GetWindowRect(&r);
  ::MapWindowPoints(nullptr, GetParent(), reinterpret_cast<POINT*>(&r), 2);
  HRGN mine = ::CreateRectRgnIndirect(&r);
  ::CombineRgn(region, region, mine, RGN_DIFF);
  ::DeleteObject(mine);
  return 0;
}

ClientPoint TrajectorySideView::ClientSize() const {
  // Stays zero without a window, giving a size of 0 by 0.
  RECT r{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &r);
  return {r.right - r.left, r.bottom - r.top};
}

void TrajectorySideView::MoveTo(ClientPoint point) {
  if (m_hWnd == nullptr) return;
  POINT p{point.x, point.y};
  ::MapWindowPoints(m_worldWindow, GetParent(), &p, 1);
  SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TrajectorySideView::Show(bool show) {
  // SW_SHOWNA shows the panel without activating it, so keyboard focus stays where it was.
  if (m_hWnd != nullptr) ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

}  // namespace designer
