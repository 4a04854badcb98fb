// CWindowImpl: a window class that is a C++ class with a message map.
//
//   class CScoreView : public CWindowImpl<CScoreView> {
//   public:
//       DECLARE_WND_CLASS(L"VkScoreView")
//       BEGIN_MSG_MAP(CScoreView)
//           MESSAGE_HANDLER(WM_PAINT, OnPaint)
//       END_MSG_MAP()
//       LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
//   };
//   view.Create(parent, &rect);             // registers the class on first use
//   edit.SubclassWindow(GetDlgItem(1159));  // or takes over an existing window
//
// The object is found from its window through a window property set by the first message the
// new window receives (the creating object is parked per thread during CreateWindowEx), so
// even WM_GETMINMAXINFO and WM_NCCREATE reach the map. After WM_NCDESTROY the object is
// detached (m_hWnd null) and OnFinalMessage runs once the outermost message of that window has
// returned, so a class may `delete this` there.
#pragma once
#include <windows.h>

#include "platform/win/msg_map.h"
#include "platform/win/window.h"

namespace vk::win {

// Window-to-object binding (window_map.cpp).
void ParkCreatingObject(void* object);  // the object whose window is being created on this thread
void* ClaimCreatingObject(HWND hWnd);   // binds and returns the parked object, or null
void* FindObject(HWND hWnd);
void BindObject(HWND hWnd, void* object);
void UnbindObject(HWND hWnd);
// The module-wide lock of class registration.
void LockModule();
void UnlockModule();

}  // namespace vk::win

// The record of a registered window class.
struct CWndClassInfo {
  WNDCLASSEXW m_wc;
  LPCWSTR m_lpszOrigName;  // class to superclass, or null
  WNDPROC pWndProc;        // the superclassed class's procedure (unhandled messages go there)
  LPCWSTR m_lpszCursorID;
  BOOL m_bSystemCursor;
  ATOM m_atom;
  wchar_t m_szAutoName[16];

  // Registers once (under the module lock); later calls return the stored atom. A class of the
  // same name that already exists for this instance is taken as it is. A global class
  // (CS_GLOBALCLASS) can be named by dialog templates of any module.
  ATOM Register(WNDPROC* superProc, bool global = false) {
    vk::win::LockModule();
    ATOM atom = RegisterLocked(global);
    if (superProc) *superProc = pWndProc;
    vk::win::UnlockModule();
    return atom;
  }

 private:
  ATOM RegisterLocked(bool global) {
    if (m_atom) return m_atom;
    HINSTANCE instance = CWindow::InstanceOfThisModule();
    if (m_lpszOrigName) {
      WNDCLASSEXW orig{};
      orig.cbSize = sizeof(orig);
      if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &orig) && !::GetClassInfoExW(instance, m_lpszOrigName, &orig))
        return 0;
      pWndProc = orig.lpfnWndProc;
      WNDPROC own = m_wc.lpfnWndProc;
      LPCWSTR name = m_wc.lpszClassName;
      m_wc = orig;
      m_wc.cbSize = sizeof(m_wc);
      m_wc.lpfnWndProc = own;
      m_wc.lpszClassName = name;
    } else {
      pWndProc = ::DefWindowProcW;
      if (m_lpszCursorID) m_wc.hCursor = ::LoadCursorW(m_bSystemCursor ? nullptr : instance, m_lpszCursorID);
    }
    m_wc.hInstance = instance;
    m_wc.style = global ? (m_wc.style | CS_GLOBALCLASS) : (m_wc.style & ~CS_GLOBALCLASS);
    if (!m_wc.lpszClassName) {
      wsprintfW(m_szAutoName, global ? L"WTL:%8.8X" : L"VK:%8.8X",
                static_cast<unsigned>(reinterpret_cast<UINT_PTR>(this)));
      m_wc.lpszClassName = m_szAutoName;
    }
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    m_atom = static_cast<ATOM>(::GetClassInfoExW(instance, m_wc.lpszClassName, &existing));
    if (!m_atom) m_atom = ::RegisterClassExW(&m_wc);
    return m_atom;
  }
};

#define DECLARE_WND_CLASS_EX(className, classStyle, background)                                            \
  static CWndClassInfo& GetWndClassInfo() {                                                                \
    static CWndClassInfo wc = {                                                                            \
        {sizeof(WNDCLASSEXW), (classStyle), StartWindowProc, 0, 0, nullptr, nullptr, nullptr,              \
         reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((background) + 1)), nullptr, (className), nullptr}, \
        nullptr,                                                                                           \
        nullptr,                                                                                           \
        MAKEINTRESOURCEW(32512) /* the arrow */,                                                           \
        TRUE,                                                                                              \
        0,                                                                                                 \
        L""};                                                                                              \
    return wc;                                                                                             \
  }

#define DECLARE_WND_CLASS(className) DECLARE_WND_CLASS_EX(className, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// A class built on an existing one (a control): its procedure gets what the map leaves.
#define DECLARE_WND_SUPERCLASS(className, origClassName)                                                           \
  static CWndClassInfo& GetWndClassInfo() {                                                                        \
    static CWndClassInfo wc = {{sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, nullptr, nullptr, nullptr, nullptr, \
                                nullptr, (className), nullptr},                                                    \
                               (origClassName),                                                                    \
                               nullptr,                                                                            \
                               nullptr,                                                                            \
                               TRUE,                                                                               \
                               0,                                                                                  \
                               L""};                                                                               \
    return wc;                                                                                                     \
  }

// Shared by windows and dialogs: the handle, the map and the message being processed.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
 public:
  const MSG* m_pCurrentMsg = nullptr;

  virtual ~CWindowImplRoot() = default;

  // The message whose handler is running (null outside a handler).
  const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

  // WM_COMMAND and WM_NOTIFY of a child go back to the child as OCM_* messages.
  LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    HWND child = nullptr;
    switch (uMsg) {
      case WM_COMMAND:
        if (lParam) child = reinterpret_cast<HWND>(lParam);
        break;
      case WM_NOTIFY:
        child = reinterpret_cast<LPNMHDR>(lParam)->hwndFrom;
        break;
      case WM_DRAWITEM:
        if (wParam) child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
        break;
      case WM_MEASUREITEM:
        if (wParam)
          child = ::GetDlgItem(this->m_hWnd, static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
        break;
      case WM_HSCROLL:
      case WM_VSCROLL:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORLISTBOX:
        child = reinterpret_cast<HWND>(lParam);
        break;
      default:
        break;
    }
    if (!child || !::IsWindow(child)) {
      bHandled = FALSE;
      return 1;
    }
    return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
  }

  // A reflected message that the control's map did not take: the default answer of the parent.
  static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    switch (uMsg) {
      case OCM_COMMAND:
      case OCM_NOTIFY:
      case OCM_DRAWITEM:
      case OCM_MEASUREITEM:
      case OCM_HSCROLL:
      case OCM_VSCROLL:
      case OCM_CTLCOLORSTATIC:
      case OCM_CTLCOLOREDIT:
      case OCM_CTLCOLORBTN:
      case OCM_CTLCOLORLISTBOX:
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
        return TRUE;
      default:
        return FALSE;
    }
  }
};

template <class TBase = CWindow>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
 public:
  WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

  virtual WNDPROC GetWindowProc() { return WindowProc; }
  // Runs after WM_NCDESTROY, when no message of the window is in progress any more.
  virtual void OnFinalMessage(HWND /*hWnd*/) {}

  LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
  }
  // The current message to the default processing (for handlers that add to it).
  LRESULT DefWindowProc() {
    const MSG* m = this->m_pCurrentMsg;
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
  }

  static LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return WindowProc(hWnd, uMsg, wParam, lParam);
  }

  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CWindowImplBaseT*>(vk::win::FindObject(hWnd));
    if (!self) {
      self = static_cast<CWindowImplBaseT*>(vk::win::ClaimCreatingObject(hWnd));
      if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
      self->m_hWnd = hWnd;
    }
    return self->Dispatch(hWnd, uMsg, wParam, lParam);
  }

  // Takes over an existing window (a control of a dialog): its messages reach this map
  // first, then the window's own procedure.
  BOOL SubclassWindow(HWND hWnd) {
    if (this->m_hWnd || !::IsWindow(hWnd) || vk::win::FindObject(hWnd)) return FALSE;
    vk::win::BindObject(hWnd, this);
    this->m_hWnd = hWnd;
    m_pfnSuperWindowProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
    m_subclassed = true;
    return TRUE;
  }
  HWND UnsubclassWindow() {
    if (!m_subclassed || !this->m_hWnd) return nullptr;
    HWND h = this->m_hWnd;
    ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    vk::win::UnbindObject(h);
    m_pfnSuperWindowProc = ::DefWindowProcW;
    m_subclassed = false;
    this->m_hWnd = nullptr;
    return h;
  }

 protected:
  HWND CreateWithClass(ATOM atom, HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD exStyle,
                       UINT_PTR idOrMenu, LPVOID param) {
    if (!atom || this->m_hWnd) return nullptr;
    vk::win::ParkCreatingObject(this);
    RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    int w = rect ? r.right - r.left : CW_USEDEFAULT, h = rect ? r.bottom - r.top : CW_USEDEFAULT;
    if (!rect && (style & WS_CHILD)) {
      r.left = r.top = 0;
      w = h = 0;
    }
    HWND hWnd = ::CreateWindowExW(exStyle, MAKEINTRESOURCEW(atom), name, style, r.left, r.top, w, h, parent,
                                  reinterpret_cast<HMENU>(idOrMenu), CWindow::InstanceOfThisModule(), param);
    // A window that a handler refused was destroyed again, and the object got its final
    // message (it may be gone): nothing here touches it any more.
    vk::win::ParkCreatingObject(nullptr);
    return hWnd;
  }

 private:
  int m_depth = 0;
  bool m_finalPending = false;
  bool m_subclassed = false;

  LRESULT Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
    const MSG* outer = this->m_pCurrentMsg;
    this->m_pCurrentMsg = &msg;
    ++m_depth;
    LRESULT result = 0;
    BOOL handled = this->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
    if (!handled) result = ::CallWindowProcW(m_pfnSuperWindowProc, hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_NCDESTROY) {
      // Put the window's own procedure back before the window goes.
      if (m_subclassed && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == GetWindowProc())
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
      vk::win::UnbindObject(hWnd);
      this->m_hWnd = nullptr;
      m_pfnSuperWindowProc = ::DefWindowProcW;
      m_subclassed = false;
      m_finalPending = true;
    }
    --m_depth;
    this->m_pCurrentMsg = outer;
    if (m_depth == 0 && m_finalPending) {
      m_finalPending = false;
      OnFinalMessage(hWnd);  // may delete this: nothing touches the object afterwards
    }
    return result;
  }
};

using CWindowImplBase = CWindowImplBaseT<CWindow>;

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase> {
 public:
  using CWindowImplBaseT<TBase>::StartWindowProc;
  DECLARE_WND_CLASS(nullptr)

  static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
  static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

  HWND Create(HWND parent, const RECT* rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
              UINT_PTR idOrMenu = 0, LPVOID param = nullptr) {
    ATOM atom = T::GetWndClassInfo().Register(&this->m_pfnSuperWindowProc);
    return this->CreateWithClass(atom, parent, rect, name, T::GetWndStyle(style), T::GetWndExStyle(exStyle), idOrMenu,
                                 param);
  }
};
