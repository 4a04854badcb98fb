// CWindow: an HWND with methods. Nothing is hidden: every method is the Win32 call of the same
// name on m_hWnd, so Win32 knowledge applies as it stands. Copying a CWindow copies the handle,
// never the window; destroying a CWindow leaves the window alone.
//
//   CWindow w(GetDlgItem(hDlg, IDC_NAME));
//   w.SetWindowText(L"Ann");
//   CString name = w.GetWindowText();
//
// Window traits (CWinTraits<style, exStyle>) give a window class its default styles for Create.
#pragma once
#include <windows.h>

#include "platform/core/cstring.h"

// Holds one window handle and forwards to Win32 on it. The handle is the only state, so Create,
// Attach, the constructor or an assignment has to supply it before the other calls mean anything.
// A few methods do more than forward: Create and DestroyWindow keep the handle in step with the
// window, the rectangle overloads convert between edges and sizes, and both style changers share
// ModifyLong. The traits at the end only choose between a given style and a default; Create does
// not consult them, so a caller passes it their result.
class CWindow {
 public:
  // Null means no window. Only this class's own DestroyWindow clears it, so when a window goes
  // away by another route, such as with its parent, a stale value stays here.
  HWND m_hWnd;

  CWindow(HWND hWnd = nullptr) noexcept : m_hWnd(hWnd) {}  // NOLINT: implicit like the handle
  CWindow& operator=(HWND hWnd) noexcept {
    m_hWnd = hWnd;
    return *this;
  }
  operator HWND() const noexcept { return m_hWnd; }  // NOLINT

  // Replaces the handle without destroying the window held before.
  void Attach(HWND hWnd) noexcept { m_hWnd = hWnd; }
  HWND Detach() noexcept {
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    return h;
  }
  // Windows reuses handle values, so TRUE shows that some window has this handle now, not that it
  // is still the same one.
  bool IsWindow() const noexcept { return m_hWnd && ::IsWindow(m_hWnd); }

  // For a WS_CHILD window idOrMenu is the control id, otherwise a menu handle. The member is
  // assigned only after CreateWindowExW returns, so this method has not yet set it while WM_CREATE
  // is handled. A failure stores null over any earlier handle.
  HWND Create(LPCWSTR className, HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0,
              DWORD exStyle = 0, UINT_PTR idOrMenu = 0, LPVOID param = nullptr) {
    RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    // CreateWindowExW takes a size, not edges: a rect of 10, 20, 110, 70 gives 100 by 50 at 10,
    // 20.
    int w = rect ? r.right - r.left : CW_USEDEFAULT;
    int h = rect ? r.bottom - r.top : CW_USEDEFAULT;
    // CW_USEDEFAULT is meant for overlapped windows, so a child without a rect starts empty at its
    // parent's origin and must be sized later.
    if (!rect && (style & WS_CHILD)) {
      r.left = r.top = 0;
      w = h = 0;
    }
    m_hWnd = ::CreateWindowExW(exStyle, className, name, style, r.left, r.top, w, h, parent,
                               reinterpret_cast<HMENU>(idOrMenu), InstanceOfThisModule(), param);
    return m_hWnd;
  }
  BOOL DestroyWindow() {
    // Fails when called from a thread that did not create the window; the handle is then kept,
    // since the window still exists.
    if (!::DestroyWindow(m_hWnd)) return FALSE;
    m_hWnd = nullptr;
    return TRUE;
  }

  // Styles and attributes.
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) { return ModifyLong(GWL_STYLE, remove, add, swpFlags); }
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) {
    return ModifyLong(GWL_EXSTYLE, remove, add, swpFlags);
  }
  LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
  // Returns the previous value, so 0 may be a failure or a real earlier 0; SetLastError(0)
  // beforehand lets GetLastError tell them apart.
  LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(m_hWnd, index, value); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }

  // Messages.
  LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, msg, w, l); }
  BOOL PostMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, msg, w, l); }
  // Sends the message to every direct child (and, with deep, to their children).
  void SendMessageToDescendants(UINT msg, WPARAM w = 0, LPARAM l = 0, BOOL deep = TRUE) const {
    // The next sibling is looked up after the child has handled the message, so a child that
    // destroys itself there ends the walk early.
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      ::SendMessageW(c, msg, w, l);
      if (deep && ::GetWindow(c, GW_CHILD)) CWindow(c).SendMessageToDescendants(msg, w, l, TRUE);
    }
  }

  // Text.
  BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  CString GetWindowText() const {
    CString s;
    int n = ::GetWindowTextLengthW(m_hWnd);
    if (n > 0) {
      // The reported length may exceed the real text, so the count actually copied sets the
      // string's length. The n + 1 includes the terminator, for which GetBuffer(n) must leave
      // room.
      int got = ::GetWindowTextW(m_hWnd, s.GetBuffer(n), n + 1);
      s.ReleaseBuffer(got > 0 ? got : 0);
    }
    return s;
  }
  int GetWindowText(LPWSTR buffer, int size) const { return ::GetWindowTextW(m_hWnd, buffer, size); }
  void SetFont(HFONT font, BOOL redraw = TRUE) {
    // The window does not take ownership of the font; it must outlive its use here.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
  }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

  // Dialog items.
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  BOOL SetDlgItemText(int id, LPCWSTR text) { return ::SetDlgItemTextW(m_hWnd, id, text); }
  CString GetDlgItemText(int id) const { return CWindow(GetDlgItem(id)).GetWindowText(); }
  // A result of 0 is ambiguous without ok. With isSigned, a negative number comes back in the UINT
  // and needs a cast to int.
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, ok, isSigned);
  }
  BOOL SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { return ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
  BOOL CheckDlgButton(int id, UINT check) { return ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  BOOL CheckRadioButton(int first, int last, int check) { return ::CheckRadioButton(m_hWnd, first, last, check); }
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return ::SendDlgItemMessageW(m_hWnd, id, msg, w, l);
  }
  HWND GotoDlgCtrl(HWND ctrl) {
    // TRUE says that wParam is a handle. Going through the dialog, unlike a bare SetFocus, also
    // keeps the default button's border right.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctrl), TRUE);
    return ctrl;
  }

  // Position and size.
  BOOL GetWindowRect(LPRECT r) const { return ::GetWindowRect(m_hWnd, r); }
  BOOL GetClientRect(LPRECT r) const { return ::GetClientRect(m_hWnd, r); }
  BOOL MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { return ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  BOOL MoveWindow(const RECT* r, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, w, h, flags);
  }
  BOOL SetWindowPos(HWND after, const RECT* r, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, r->left, r->top, r->right - r->left, r->bottom - r->top, flags);
  }
  BOOL ScreenToClient(LPPOINT p) const { return ::ScreenToClient(m_hWnd, p); }
  // Treats the RECT as two adjacent POINTs, left/top and right/bottom. Each corner is converted
  // alone, so in a mirrored (right-to-left) window left can end up greater than right.
  BOOL ScreenToClient(LPRECT r) const {
    return ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r)) &&
           ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
  }
  BOOL ClientToScreen(LPPOINT p) const { return ::ClientToScreen(m_hWnd, p); }
  BOOL ClientToScreen(LPRECT r) const {
    return ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r)) &&
           ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
  }
  // A count of 2 makes Windows treat the points as a rectangle and keep left and right in order
  // under mirroring.
  int MapWindowPoints(HWND to, LPRECT r) const {
    return ::MapWindowPoints(m_hWnd, to, reinterpret_cast<LPPOINT>(r), 2);
  }
  int MapWindowPoints(HWND to, LPPOINT p, UINT count) const { return ::MapWindowPoints(m_hWnd, to, p, count); }
  // Centres on the owner (or parent), else on the screen's work area.
  BOOL CenterWindow(HWND center = nullptr) {
    if (!center) center = ::GetWindow(m_hWnd, GW_OWNER);
    if (!center) center = ::GetParent(m_hWnd);
    RECT me, area;
    GetWindowRect(&me);
    if (center)
      ::GetWindowRect(center, &area);
    else
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Centres the midpoints: an area from 0 to 1920 and a width of 400 give 960 - 200 = 760. The
    // result is not clamped to the screen.
    int x = (area.left + area.right) / 2 - (me.right - me.left) / 2;
    int y = (area.top + area.bottom) / 2 - (me.bottom - me.top) / 2;
    // The rectangles are in screen coordinates, but a child is positioned in its parent's client
    // coordinates.
    if (GetStyle() & WS_CHILD) {
      POINT p{x, y};
      ::ScreenToClient(::GetParent(m_hWnd), &p);
      x = p.x;
      y = p.y;
    }
    return SetWindowPos(nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // State.
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  // Returns whether the window was disabled before, not whether the call succeeded.
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND SetParent(HWND parent) { return ::SetParent(m_hWnd, parent); }
  // Stops at the first window without WS_CHILD, so a popup yields itself rather than its owner.
  HWND GetTopLevelParent() const {
    HWND h = m_hWnd;
    while (h && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return h;
  }
  BOOL IsChild(HWND other) const { return ::IsChild(m_hWnd, other); }

  // Painting and timers.
  BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  BOOL InvalidateRect(const RECT* r, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, r, erase); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(const RECT* r = nullptr, HRGN rgn = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, rgn, flags);
  }
  // Turning redraw back on does not repaint what changed meanwhile; follow it with Invalidate.
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, ms, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

  // Menus and properties.
  HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
  // The menu replaced is not destroyed and remains the caller's to free.
  BOOL SetMenu(HMENU menu) { return ::SetMenu(m_hWnd, menu); }
  BOOL SetProp(LPCWSTR name, HANDLE data) { return ::SetPropW(m_hWnd, name, data); }
  HANDLE GetProp(LPCWSTR name) const { return ::GetPropW(m_hWnd, name); }
  HANDLE RemoveProp(LPCWSTR name) { return ::RemovePropW(m_hWnd, name); }

  // Finds the module by this function's own address, and leaves its reference count alone, so no
  // FreeLibrary is due.
  static HINSTANCE InstanceOfThisModule() {
    // The module this code is linked into: the program, or a library that holds windows.
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&InstanceOfThisModule), &m);
    return m;
  }

 private:
  BOOL ModifyLong(int index, DWORD remove, DWORD add, UINT swpFlags) {
    DWORD old = static_cast<DWORD>(::GetWindowLongW(m_hWnd, index));
    // Removal comes first, so a bit in both masks ends up set.
    DWORD now = (old & ~remove) | add;
    // FALSE here means there was nothing to change, not an error.
    if (old == now) return FALSE;
    ::SetWindowLongW(m_hWnd, index, static_cast<LONG>(now));
    // Windows caches frame data, so a border or caption change needs SWP_FRAMECHANGED in swpFlags
    // to show.
    if (swpFlags)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
  }
};

// Default styles of a window class for Create; a style given to Create wins when not 0.
template <DWORD Style = 0, DWORD ExStyle = 0>
struct CWinTraits {
  // The styles are not merged: WS_POPUP yields WS_POPUP alone, and 0 yields the whole default.
  static DWORD GetWndStyle(DWORD style) { return style ? style : Style; }
  static DWORD GetWndExStyle(DWORD exStyle) { return exStyle ? exStyle : ExStyle; }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits =
    CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;
using CMDIChildWinTraits =
    CWinTraits<WS_OVERLAPPEDWINDOW | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_MDICHILD>;
using CNullTraits = CWinTraits<0, 0>;
