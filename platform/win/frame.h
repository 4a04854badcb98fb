// CFrameWindowImpl: a top-level window with a toolbar area (a rebar or a toolbar), a status bar
// and one client window that fills the rest.
//
//   class CMainFrame : public CFrameWindowImpl<CMainFrame>, public CMessageFilter, ... {
//       DECLARE_FRAME_WND_CLASS(L"VkMainFrame", 128)   // menu, accelerators, icon, title 128
//       BEGIN_MSG_MAP(CMainFrame)
//           MESSAGE_HANDLER(WM_CREATE, OnCreate)
//           CHAIN_MSG_MAP(CFrameWindowImpl<CMainFrame>)
//       END_MSG_MAP()
//   };
//   // in OnCreate:
//   HWND tb = CreateSimpleToolBarCtrl(m_hWnd, 128);     // TOOLBAR-type resource 128 + bitmap 128
//   CreateSimpleReBar();  AddSimpleReBarBand(tb, nullptr, TRUE);
//   m_hWndStatusBar = status.Create(m_hWnd, L"");     // or CreateSimpleStatusBar()
//   m_hWndClient = splitter.Create(m_hWnd, ...);
//
// The frame's map lays out the bars and the client on WM_SIZE and RBN_AUTOSIZE, shows a menu
// item's prompt (its string resource up to '\n') in the status bar while the menu is open,
// answers toolbar tooltips (the string after '\n'), passes the focus to the client, and posts
// WM_QUIT with code 1 when a top-level frame is destroyed.
//
// A toolbar resource is the user-defined resource type 241: version 1, button width, height,
// count, then one command id per button (0 = separator); its images are the bitmap of the
// same id, one button after another.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "platform/win/controls.h"
#include "platform/win/window_impl.h"

#define VK_IDW_TOOLBAR 0xE800
#define VK_IDW_FIRST_BAND 0xEB00
#define VK_RT_TOOLBAR MAKEINTRESOURCEW(241)
#define VK_SIMPLE_TOOLBAR_STYLE (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TBSTYLE_TOOLTIPS)
#define VK_SIMPLE_TOOLBAR_PANE_STYLE                                                                              \
  (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN | \
   TBSTYLE_TOOLTIPS | TBSTYLE_FLAT)
#define VK_SIMPLE_REBAR_STYLE \
  (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | RBS_VARHEIGHT | RBS_BANDBORDERS | RBS_AUTOSIZE)
#define VK_SIMPLE_REBAR_NOBORDER_STYLE                                                                          \
  (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | RBS_VARHEIGHT | RBS_BANDBORDERS | RBS_AUTOSIZE | \
   CCS_NODIVIDER)
#define VK_SIMPLE_STATUSBAR_STYLE (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP)

// A frame class with its shared resource id (menu, accelerators, icon and title string).
#define DECLARE_FRAME_WND_CLASS(className, commonResourceId) \
  DECLARE_WND_CLASS_EX(className, CS_DBLCLKS, COLOR_WINDOW)  \
  static UINT GetFrameResourceId() { return (commonResourceId); }

namespace vk::win {

// The command ids of a toolbar resource (0 = separator); false when there is none.
inline bool ReadToolBarResource(HINSTANCE instance, UINT id, std::vector<WORD>& commands, SIZE& buttonSize) {
  HRSRC res = ::FindResourceW(instance, MAKEINTRESOURCEW(id), VK_RT_TOOLBAR);
  if (!res) return false;
  HGLOBAL g = ::LoadResource(instance, res);
  const WORD* w = g ? static_cast<const WORD*>(::LockResource(g)) : nullptr;
  DWORD size = ::SizeofResource(instance, res);
  if (!w || size < 8 || w[0] != 1 || size < 8u + 2u * w[3]) return false;
  buttonSize = SIZE{w[1], w[2]};
  commands.assign(w + 4, w + 4 + w[3]);
  return true;
}

// The part of a string resource before (prompt) or after (tooltip) the first '\n'.
inline CString LoadResourceText(HINSTANCE instance, UINT id, bool tooltip) {
  const wchar_t* p = nullptr;
  int n = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&p), 0);
  if (n <= 0 || !p) return CString();
  CString s(p, n);
  int nl = s.Find(L'\n');
  if (tooltip) return nl >= 0 ? s.Mid(nl + 1) : s;
  return nl >= 0 ? s.Left(nl) : s;
}

}  // namespace vk::win

template <class TBase = CWindow, class TWinTraits = CFrameWinTraits>
class CFrameWindowImplBase : public CWindowImplBaseT<TBase> {
 public:
  HWND m_hWndToolBar = nullptr;  // the rebar, or a toolbar without one
  HWND m_hWndStatusBar = nullptr;
  HWND m_hWndClient = nullptr;
  HACCEL m_hAccel = nullptr;

  static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
  static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

  // A toolbar from a toolbar resource and its bitmap; null without the resource.
  static HWND CreateSimpleToolBarCtrl(HWND parent, UINT resourceId, BOOL initialSeparator = FALSE,
                                      DWORD style = VK_SIMPLE_TOOLBAR_STYLE, UINT id = VK_IDW_TOOLBAR) {
    EnsureCommonControls();
    HINSTANCE inst = CWindow::InstanceOfThisModule();
    std::vector<WORD> commands;
    SIZE size{16, 15};
    if (!vk::win::ReadToolBarResource(inst, resourceId, commands, size)) return nullptr;
    CToolBarCtrl tb;
    if (!tb.Create(TOOLBARCLASSNAMEW, parent, nullptr, nullptr, style, 0, id)) return nullptr;
    tb.SetButtonStructSize();
    tb.SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy));
    int images = 0;
    std::vector<TBBUTTON> buttons;
    if (initialSeparator) buttons.push_back(TBBUTTON{8, 0, TBSTATE_ENABLED, BTNS_SEP, {0}, 0, 0});
    for (WORD c : commands) {
      if (c == 0)
        buttons.push_back(TBBUTTON{8, 0, TBSTATE_ENABLED, BTNS_SEP, {0}, 0, 0});
      else
        buttons.push_back(TBBUTTON{images++, c, TBSTATE_ENABLED, BTNS_BUTTON, {0}, 0, 0});
    }
    if (images > 0 && ::FindResourceW(inst, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(2) /* RT_BITMAP */)) {
      TBADDBITMAP bmp{inst, resourceId};
      tb.SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&bmp));
    }
    if (!buttons.empty()) tb.AddButtons(static_cast<int>(buttons.size()), buttons.data());
    tb.AutoSize();
    return tb.m_hWnd;
  }

  // The rebar becomes the frame's toolbar window. False when the rebar refuses its bar info.
  BOOL CreateSimpleReBar(DWORD style = VK_SIMPLE_REBAR_STYLE, UINT id = VK_IDW_TOOLBAR) {
    m_hWndToolBar = CreateSimpleReBarCtrl(this->m_hWnd, style, id);
    return m_hWndToolBar != nullptr;
  }
  static HWND CreateSimpleReBarCtrl(HWND parent, DWORD style = VK_SIMPLE_REBAR_STYLE, UINT id = VK_IDW_TOOLBAR) {
    EnsureCommonControls();
    CReBarCtrl rb;
    if (!rb.Create(REBARCLASSNAMEW, parent, nullptr, nullptr, style, 0, id)) return nullptr;
    REBARINFO info{sizeof(REBARINFO), 0, nullptr};
    if (!rb.SetBarInfo(&info)) {
      rb.DestroyWindow();
      return nullptr;
    }
    return rb.m_hWnd;
  }
  // Adds a band holding the window (usually a toolbar): id VK_IDW_FIRST_BAND + its index,
  // chevron style when the toolbar has buttons.
  BOOL AddSimpleReBarBand(HWND band, LPCWSTR title = nullptr, BOOL newRow = FALSE, int cx = 0,
                          BOOL fullWidthAlways = FALSE) {
    return AddSimpleReBarBandCtrl(m_hWndToolBar, band, 0, title, newRow, cx, fullWidthAlways);
  }
  static BOOL AddSimpleReBarBandCtrl(HWND rebar, HWND band, int id = 0, LPCWSTR title = nullptr, BOOL newRow = FALSE,
                                     int cx = 0, BOOL fullWidthAlways = FALSE) {
    if (!rebar || !band) return FALSE;
    CReBarCtrl rb(rebar);
    REBARBANDINFOW rbi{};
    rbi.cbSize = REBARBANDINFOW_V6_SIZE;
    rbi.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_ID | RBBIM_SIZE | RBBIM_IDEALSIZE;
    rbi.fStyle = RBBS_CHILDEDGE | (newRow ? RBBS_BREAK : 0);
    if (title) {
      rbi.fMask |= RBBIM_TEXT;
      rbi.lpText = const_cast<LPWSTR>(title);
    }
    rbi.hwndChild = band;
    rbi.wID = id ? static_cast<UINT>(id) : VK_IDW_FIRST_BAND + rb.GetBandCount();
    RECT r{};
    wchar_t cls[32] = L"";
    ::GetClassNameW(band, cls, 32);
    bool isToolBar = lstrcmpiW(cls, TOOLBARCLASSNAMEW) == 0 || lstrcmpiW(cls, L"VkCommandBar") == 0;
    int buttons = isToolBar ? static_cast<int>(::SendMessageW(band, TB_BUTTONCOUNT, 0, 0)) : 0;
    if (buttons > 0) {
      rbi.fStyle |= RBBS_USECHEVRON;
      ::SendMessageW(band, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_HIDECLIPPEDBUTTONS);
      ::SendMessageW(band, TB_GETITEMRECT, static_cast<WPARAM>(buttons - 1), reinterpret_cast<LPARAM>(&r));
      rbi.cyChild = static_cast<UINT>(r.bottom - r.top);
      // The band is as high as its minimum: without it the rebar keeps the band at no height.
      rbi.cyMinChild = rbi.cyChild;
      rbi.cxMinChild = static_cast<UINT>(r.right);
      rbi.cxIdeal = static_cast<UINT>(r.right);
    } else {
      ::GetWindowRect(band, &r);
      rbi.cyChild = static_cast<UINT>(r.bottom - r.top);
      rbi.cyMinChild = rbi.cyChild;
      rbi.cxMinChild = 0;
      rbi.cxIdeal = static_cast<UINT>(r.right - r.left);
    }
    rbi.cx = cx > 0 ? static_cast<UINT>(cx) : rbi.cxIdeal;
    if (fullWidthAlways) rbi.fStyle |= RBBS_NOGRIPPER;
    return rb.InsertBand(-1, &rbi);
  }

  BOOL CreateSimpleStatusBar(LPCWSTR text = L"", DWORD style = VK_SIMPLE_STATUSBAR_STYLE, UINT id = 0xE801) {
    EnsureCommonControls();
    m_hWndStatusBar =
        ::CreateWindowExW(0, STATUSCLASSNAMEW, text, style, 0, 0, 0, 0, this->m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), CWindow::InstanceOfThisModule(), nullptr);
    return m_hWndStatusBar != nullptr;
  }

  // The bars take their heights from the top and bottom; the client gets the rest.
  void UpdateLayout(BOOL resizeBars = TRUE) {
    RECT r;
    this->GetClientRect(&r);
    UpdateBarsPosition(r, resizeBars);
    if (m_hWndClient)
      ::SetWindowPos(m_hWndClient, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void UpdateBarsPosition(RECT& r, BOOL resizeBars = TRUE) {
    // The style bit, not IsWindowVisible: a frame lays out before it is shown.
    if (m_hWndToolBar && (::GetWindowLongW(m_hWndToolBar, GWL_STYLE) & WS_VISIBLE)) {
      if (resizeBars) ::SendMessageW(m_hWndToolBar, WM_SIZE, 0, 0);
      RECT tb;
      ::GetWindowRect(m_hWndToolBar, &tb);
      r.top += tb.bottom - tb.top;
    }
    if (m_hWndStatusBar && (::GetWindowLongW(m_hWndStatusBar, GWL_STYLE) & WS_VISIBLE)) {
      if (resizeBars) ::SendMessageW(m_hWndStatusBar, WM_SIZE, 0, 0);
      RECT sb;
      ::GetWindowRect(m_hWndStatusBar, &sb);
      r.bottom -= sb.bottom - sb.top;
    }
    if (r.bottom < r.top) r.bottom = r.top;
  }

  BEGIN_MSG_MAP(CFrameWindowImplBase)
    MESSAGE_HANDLER(WM_MENUSELECT, OnMenuSelect)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    NOTIFY_CODE_HANDLER(TTN_GETDISPINFOW, OnToolTipText)
  END_MSG_MAP()

  LRESULT OnMenuSelect(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    if (!m_hWndStatusBar) return 1;
    WORD flags = HIWORD(wParam);
    if (flags == 0xFFFF && lParam == 0) {  // the menu closed
      ::SendMessageW(m_hWndStatusBar, SB_SIMPLE, FALSE, 0);
      return 1;
    }
    CString prompt;
    if (!(flags & (MF_POPUP | MF_SEPARATOR)))
      prompt = vk::win::LoadResourceText(CWindow::InstanceOfThisModule(), LOWORD(wParam), false);
    ::SendMessageW(m_hWndStatusBar, SB_SIMPLE, TRUE, 0);
    ::SendMessageW(m_hWndStatusBar, SB_SETTEXTW, 255 /* the simple pane */ | SBT_NOBORDERS,
                   reinterpret_cast<LPARAM>(prompt.GetString()));
    return 1;
  }
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (m_hWndClient && ::IsWindowVisible(m_hWndClient))
      ::SetFocus(m_hWndClient);
    else
      bHandled = FALSE;
    return 0;
  }
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    if (!(this->GetStyle() & WS_CHILD)) ::PostQuitMessage(1);
    return 1;
  }
  LRESULT OnToolTipText(int, LPNMHDR header, BOOL& bHandled) {
    auto* info = reinterpret_cast<LPNMTTDISPINFOW>(header);
    if (info->uFlags & TTF_IDISHWND) {
      bHandled = FALSE;
      return 0;
    }
    m_tipText = vk::win::LoadResourceText(CWindow::InstanceOfThisModule(), static_cast<UINT>(header->idFrom), true);
    info->lpszText = const_cast<LPWSTR>(m_tipText.GetString());
    return 0;
  }

 private:
  CString m_tipText;
};

template <class T, class TBase = CWindow, class TWinTraits = CFrameWinTraits>
class CFrameWindowImpl : public CFrameWindowImplBase<TBase, TWinTraits> {
 public:
  using Base = CFrameWindowImplBase<TBase, TWinTraits>;
  using Base::StartWindowProc;
  DECLARE_FRAME_WND_CLASS(nullptr, 0)

  HWND Create(HWND parent = nullptr, const RECT* rect = nullptr, LPCWSTR title = nullptr, DWORD style = 0,
              DWORD exStyle = 0, HMENU menu = nullptr, LPVOID param = nullptr) {
    ATOM atom = T::GetWndClassInfo().Register(&this->m_pfnSuperWindowProc);
    return this->CreateWithClass(atom, parent, rect, title, T::GetWndStyle(style), T::GetWndExStyle(exStyle),
                                 reinterpret_cast<UINT_PTR>(menu), param);
  }

  // Create with the frame's shared resources: title string, menu, accelerators and icon.
  HWND CreateEx(HWND parent = nullptr, const RECT* rect = nullptr, DWORD style = 0, DWORD exStyle = 0,
                LPVOID param = nullptr) {
    UINT id = T::GetFrameResourceId();
    HINSTANCE inst = CWindow::InstanceOfThisModule();
    CString title;
    if (id) title = vk::win::LoadResourceText(inst, id, false);
    HMENU menu = id && ::FindResourceW(inst, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(4) /* RT_MENU */)
                     ? ::LoadMenuW(inst, MAKEINTRESOURCEW(id))
                     : nullptr;
    if (id && ::FindResourceW(inst, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(9) /* RT_ACCELERATOR */))
      this->m_hAccel = ::LoadAcceleratorsW(inst, MAKEINTRESOURCEW(id));
    HWND h = Create(parent, rect, title.IsEmpty() ? nullptr : title.GetString(), style, exStyle, menu, param);
    if (!h && menu) ::DestroyMenu(menu);
    if (h && id && ::FindResourceW(inst, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */)) {
      HICON icon = ::LoadIconW(inst, MAKEINTRESOURCEW(id));
      ::SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
    return h;
  }

  BEGIN_MSG_MAP(CFrameWindowImpl)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    NOTIFY_CODE_HANDLER(RBN_AUTOSIZE, OnReBarAutoSize)
    NOTIFY_CODE_HANDLER(RBN_CHEVRONPUSHED, OnChevronPushed)
    CHAIN_MSG_MAP(Base)
  END_MSG_MAP()

  LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (wParam != SIZE_MINIMIZED) static_cast<T*>(this)->UpdateLayout();
    bHandled = FALSE;
    return 1;
  }
  LRESULT OnReBarAutoSize(int, LPNMHDR, BOOL&) {
    static_cast<T*>(this)->UpdateLayout(FALSE);
    return 0;
  }
  // The buttons that the band hides, as a menu below the chevron.
  LRESULT OnChevronPushed(int, LPNMHDR header, BOOL& bHandled) {
    auto* chevron = reinterpret_cast<LPNMREBARCHEVRON>(header);
    REBARBANDINFOW rbi{};
    rbi.cbSize = REBARBANDINFOW_V6_SIZE;
    rbi.fMask = RBBIM_CHILD;
    if (!::SendMessageW(header->hwndFrom, RB_GETBANDINFOW, chevron->uBand, reinterpret_cast<LPARAM>(&rbi)) ||
        !rbi.hwndChild) {
      bHandled = FALSE;
      return 1;
    }
    CToolBarCtrl tb(rbi.hwndChild);
    RECT client;
    tb.GetClientRect(&client);
    HMENU menu = ::CreatePopupMenu();
    int added = 0;
    for (int i = 0; i < tb.GetButtonCount(); ++i) {
      TBBUTTON b{};
      RECT r{};
      tb.GetButton(i, &b);
      tb.GetItemRect(i, &r);
      if (r.right <= client.right || (b.fsStyle & BTNS_SEP) || (b.fsState & TBSTATE_HIDDEN)) continue;
      CString text = vk::win::LoadResourceText(CWindow::InstanceOfThisModule(), static_cast<UINT>(b.idCommand), true);
      ::AppendMenuW(menu, MF_STRING | ((b.fsState & TBSTATE_ENABLED) ? 0 : MF_GRAYED),
                    static_cast<UINT_PTR>(b.idCommand), text.GetString());
      ++added;
    }
    if (added) {
      RECT r = chevron->rc;
      ::MapWindowPoints(header->hwndFrom, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&r), 2);
      ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, this->m_hWnd, nullptr);
    }
    ::DestroyMenu(menu);
    return 0;
  }
};
