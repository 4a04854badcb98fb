// Splitter windows: two panes side by side (CSplitterWindow, vertical bar) or one above the
// other (CHorSplitterWindow, horizontal bar), either of which can be shown alone.
//
//   m_hWndClient = split.Create(m_hWnd, &r, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
//   split.SetSplitterPanes(panel, views);
//   split.SetSplitterPos(260);                 // pixels from the left (top)
//   split.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);   // the user cannot drag the bar
//   split.SetSinglePaneMode(SPLIT_PANE_LEFT);  // the left pane alone, the right one hidden
//
// A splitter is only layout: WM_COMMAND and WM_NOTIFY from its panes go on to its parent.
#pragma once
#include <windows.h>

#include "platform/win/window_impl.h"

// Divides one rectangle between two pane windows and a bar the user can drag. Setters and messages
// change the stored rectangle, position, panes or mode, and UpdateSplitterLayout turns that state
// into window positions. GetPaneRect and GetSplitterBarRect hold the arithmetic shared by layout,
// painting and hit testing. A drag runs from OnLButtonDown through OnMouseMove, which calls
// SetSplitterPos, and ends in OnCaptureChanged. The rectangle must be known before a position is
// set, so create and size the window first.
#define SPLIT_PANE_LEFT 0
#define SPLIT_PANE_RIGHT 1
#define SPLIT_PANE_TOP SPLIT_PANE_LEFT
#define SPLIT_PANE_BOTTOM SPLIT_PANE_RIGHT
#define SPLIT_PANE_NONE (-1)
#define SPLIT_PROPORTIONAL 0x00000001
#define SPLIT_NONINTERACTIVE 0x00000002
#define SPLIT_RIGHTALIGNED 0x00000004
#define SPLIT_BOTTOMALIGNED SPLIT_RIGHTALIGNED

// t_bVertical picks the axis at compile time: true measures and drags along x, false along y. The
// pane handles are only stored; the splitter never destroys them.
template <bool t_bVertical>
class CSplitterWindowT : public CWindowImpl<CSplitterWindowT<t_bVertical>> {
 public:
  using Base = CWindowImpl<CSplitterWindowT<t_bVertical>>;
  using Base::StartWindowProc;
  DECLARE_WND_CLASS_EX(t_bVertical ? L"VkSplitterWindowV" : L"VkSplitterWindowH", CS_DBLCLKS, COLOR_3DFACE)

  HWND m_hWndPane[2] = {nullptr, nullptr};
  // In client coordinates of the splitter; each WM_SIZE other than a minimize sets it back to the
  // full client area.
  RECT m_rcSplitter{0, 0, 0, 0};
  // Measured from the left (top) edge of m_rcSplitter, not of the window.
  int m_xySplitterPos = -1;  // -1: in the middle at the next layout
  int m_nSinglePane = SPLIT_PANE_NONE;
  // Replaced by the system's sizing frame width in OnCreate, so a value set before creation is
  // lost.
  int m_cxySplitBar = 4;
  int m_cxyMin = 0;
  DWORD m_dwExtendedStyle = 0;

  void SetSplitterRect(const RECT* r = nullptr, BOOL update = TRUE) {
    if (r)
      m_rcSplitter = *r;
    else
      this->GetClientRect(&m_rcSplitter);
    if (m_xySplitterPos == -1) m_xySplitterPos = Extent() / 2 - m_cxySplitBar / 2;
    if (update) UpdateSplitterLayout();
  }

  // Position of the bar in pixels from the left (top); -1 puts it in the middle.
  BOOL SetSplitterPos(int pos = -1, BOOL update = TRUE) {
    // With an extent of 800 and a bar of 4, -1 becomes 400 - 2 = 398.
    if (pos == -1) pos = Extent() / 2 - m_cxySplitBar / 2;
    int max = Extent() - m_cxySplitBar - m_cxyMin;
    if (pos > max) pos = max;
    // The lower bound is applied last, so m_cxyMin wins when there is too little room for both
    // limits. With no rectangle yet (extent 0, bar 4, minimum 0), 260 is cut to -4 and then raised
    // to 0: the requested position is lost.
    if (pos < m_cxyMin) pos = m_cxyMin;
    BOOL changed = pos != m_xySplitterPos;
    m_xySplitterPos = pos;
    if (update) UpdateSplitterLayout();
    return changed;
  }
  int GetSplitterPos() const { return m_xySplitterPos; }

  void SetSplitterPanes(HWND first, HWND second, BOOL update = TRUE) {
    m_hWndPane[0] = first;
    m_hWndPane[1] = second;
    if (update) UpdateSplitterLayout();
  }
  BOOL SetSplitterPane(int pane, HWND window, BOOL update = TRUE) {
    if (pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return FALSE;
    m_hWndPane[pane] = window;
    if (update) UpdateSplitterLayout();
    return TRUE;
  }
  HWND GetSplitterPane(int pane) const { return pane == 0 || pane == 1 ? m_hWndPane[pane] : nullptr; }

  // One pane alone (the other is hidden), or both (SPLIT_PANE_NONE).
  BOOL SetSinglePaneMode(int pane = SPLIT_PANE_NONE) {
    if (pane != SPLIT_PANE_NONE && pane != SPLIT_PANE_LEFT && pane != SPLIT_PANE_RIGHT) return FALSE;
    m_nSinglePane = pane;
    // Panes are shown or hidden only here; a window assigned later keeps its own visibility until
    // the next call. SW_SHOWNA shows a pane without activating it.
    for (int i = 0; i < 2; ++i)
      if (m_hWndPane[i]) ::ShowWindow(m_hWndPane[i], pane == SPLIT_PANE_NONE || pane == i ? SW_SHOWNA : SW_HIDE);
    UpdateSplitterLayout();
    return TRUE;
  }
  int GetSinglePaneMode() const { return m_nSinglePane; }

  DWORD SetSplitterExtendedStyle(DWORD style, DWORD mask = 0) {
    DWORD old = m_dwExtendedStyle;
    // A mask of 0 replaces the whole style; otherwise only the masked bits change. From 0x1, style
    // 0x2 gives 0x3 with mask 0x2, but 0x2 with mask 0. Nothing is laid out here: the flags are
    // read at the next resize or mouse message.
    m_dwExtendedStyle = mask ? (m_dwExtendedStyle & ~mask) | (style & mask) : style;
    return old;
  }
  DWORD GetSplitterExtendedStyle() const { return m_dwExtendedStyle; }

  // The rectangle of a pane as laid out now (empty for a hidden pane in single-pane mode).
  RECT GetPaneRect(int pane) const {
    RECT r = m_rcSplitter;
    if (m_nSinglePane != SPLIT_PANE_NONE) {
      // The chosen pane gets the whole rectangle, without the bar; the other collapses to an empty
      // one at the top left corner.
      if (pane != m_nSinglePane) r.right = r.left, r.bottom = r.top;
      return r;
    }
    // For a width of 800, position 260 and bar 4, pane 0 covers 0 to 260, the bar 260 to 264 and
    // pane 1 264 to 800.
    if (t_bVertical) {
      if (pane == 0)
        r.right = r.left + m_xySplitterPos;
      else
        r.left += m_xySplitterPos + m_cxySplitBar;
    } else {
      if (pane == 0)
        r.bottom = r.top + m_xySplitterPos;
      else
        r.top += m_xySplitterPos + m_cxySplitBar;
    }
    return r;
  }
  RECT GetSplitterBarRect() const {
    RECT r = m_rcSplitter;
    if (t_bVertical) {
      r.left += m_xySplitterPos;
      r.right = r.left + m_cxySplitBar;
    } else {
      r.top += m_xySplitterPos;
      r.bottom = r.top + m_cxySplitBar;
    }
    return r;
  }

  // Does nothing until the window exists, so panes may be assigned earlier and are placed by the
  // first layout after creation. A hidden pane is skipped and keeps its old size until it is shown
  // again.
  void UpdateSplitterLayout() {
    if (!this->m_hWnd) return;
    if (m_xySplitterPos == -1) m_xySplitterPos = Extent() / 2 - m_cxySplitBar / 2;
    for (int i = 0; i < 2; ++i) {
      if (!m_hWndPane[i] || (m_nSinglePane != SPLIT_PANE_NONE && m_nSinglePane != i)) continue;
      RECT r = GetPaneRect(i);
      ::SetWindowPos(m_hWndPane[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    this->InvalidateRect(nullptr, TRUE);
  }

  BEGIN_MSG_MAP(CSplitterWindowT)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_COMMAND, OnForward)
    MESSAGE_HANDLER(WM_NOTIFY, OnForward)
  END_MSG_MAP()

 private:
  bool m_dragging = false;
  int m_dragOffset = 0;

  int Extent() const {
    return t_bVertical ? m_rcSplitter.right - m_rcSplitter.left : m_rcSplitter.bottom - m_rcSplitter.top;
  }
  bool OnBar(LPARAM l) const {
    // Without a usable bar there is neither a resize cursor nor the start of a drag, since both
    // ask here.
    if (m_nSinglePane != SPLIT_PANE_NONE || (m_dwExtendedStyle & SPLIT_NONINTERACTIVE)) return false;
    POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    RECT bar = GetSplitterBarRect();
    return ::PtInRect(&bar, p) != FALSE;
  }
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    m_cxySplitBar = ::GetSystemMetrics(t_bVertical ? SM_CXSIZEFRAME : SM_CYSIZEFRAME);
    if (m_cxySplitBar < 2) m_cxySplitBar = 4;
    bHandled = FALSE;
    return 0;
  }
  LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam != SIZE_MINIMIZED) {
      // The old extent must be taken before the rectangle is overwritten. It is 0 at the first
      // sizing, and the position is then left as it is rather than scaled from nothing.
      int oldExtent = Extent();
      this->GetClientRect(&m_rcSplitter);
      if (m_xySplitterPos != -1 && oldExtent > 0) {
        // When the width grows from 800 to 1000, a position of 200 becomes 250 if proportional, or
        // 400 if right-aligned, which keeps the second pane's width. Proportional wins if both
        // flags are set; with neither, the first pane keeps its size.
        if (m_dwExtendedStyle & SPLIT_PROPORTIONAL)
          m_xySplitterPos = MulDiv(m_xySplitterPos, Extent(), oldExtent);
        else if (m_dwExtendedStyle & SPLIT_RIGHTALIGNED)
          m_xySplitterPos += Extent() - oldExtent;
      }
      UpdateSplitterLayout();
    }
    bHandled = FALSE;
    return 1;
  }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(this->m_hWnd, &ps);
    if (m_nSinglePane == SPLIT_PANE_NONE) {
      RECT bar = GetSplitterBarRect();
      ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_3DFACE));
    }
    // Empty panes show the background.
    for (int i = 0; i < 2; ++i) {
      if (m_hWndPane[i] || (m_nSinglePane != SPLIT_PANE_NONE && m_nSinglePane != i)) continue;
      RECT r = GetPaneRect(i);
      ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    }
    ::EndPaint(this->m_hWnd, &ps);
    return 0;
  }
  LRESULT OnSetCursor(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    POINT p;
    ::GetCursorPos(&p);
    this->ScreenToClient(&p);
    // A pane's WM_SETCURSOR also reaches its parent, with the pane's handle in wParam; the
    // comparison leaves the cursor over panes alone.
    if (reinterpret_cast<HWND>(wParam) == this->m_hWnd && OnBar(MAKELPARAM(p.x, p.y))) {
      ::SetCursor(::LoadCursorW(nullptr, t_bVertical ? IDC_SIZEWE : IDC_SIZENS));
      return TRUE;
    }
    bHandled = FALSE;
    return 0;
  }
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM l, BOOL& bHandled) {
    if (!OnBar(l)) {
      bHandled = FALSE;
      return 0;
    }
    m_dragging = true;
    // Remembers where the bar was gripped, so that it doesn't jump to the pointer: pressed at 262
    // with the bar at 260, the offset is 2, and moving to 300 asks for 298. Capture keeps the
    // moves coming when the pointer is over a pane or outside the window.
    m_dragOffset = (t_bVertical ? static_cast<short>(LOWORD(l)) : static_cast<short>(HIWORD(l))) - m_xySplitterPos;
    ::SetCapture(this->m_hWnd);
    return 0;
  }
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM l, BOOL& bHandled) {
    if (!m_dragging) {
      bHandled = FALSE;
      return 0;
    }
    // The casts to short keep the sign, as captured coordinates go negative left of or above the
    // window.
    int xy = t_bVertical ? static_cast<short>(LOWORD(l)) : static_cast<short>(HIWORD(l));
    SetSplitterPos(xy - m_dragOffset);
    return 0;
  }
  // m_dragging isn't cleared here: ReleaseCapture sends WM_CAPTURECHANGED, whose handler does it.
  // Losing the capture to another window thus ends the drag the same way.
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (!m_dragging) {
      bHandled = FALSE;
      return 0;
    }
    ::ReleaseCapture();
    return 0;
  }
  LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    m_dragging = false;
    bHandled = FALSE;
    return 0;
  }
  // Passes the focus on to the first pane, or to the single one shown; if that is missing or
  // invisible, the default processing takes over.
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    int pane = m_nSinglePane == SPLIT_PANE_NONE ? 0 : m_nSinglePane;
    if (m_hWndPane[pane] && ::IsWindowVisible(m_hWndPane[pane]))
      ::SetFocus(m_hWndPane[pane]);
    else
      bHandled = FALSE;
    return 0;
  }
  // Sent rather than posted, because the sender waits for the parent's result and the data behind
  // a WM_NOTIFY lParam is only good during the call.
  LRESULT OnForward(UINT msg, WPARAM w, LPARAM l, BOOL&) { return ::SendMessageW(this->GetParent(), msg, w, l); }
};

using CSplitterWindow = CSplitterWindowT<true>;
using CHorSplitterWindow = CSplitterWindowT<false>;
