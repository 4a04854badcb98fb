// CToolTipDialog: tooltips for the child controls of a dialog (or of a window that calls
// TTInit itself). Each child with an id gets a tool whose text is the string resource of that
// id; mouse messages of the window are relayed to the tooltip.
//
//   class CPanelView : public CDialogImpl<CPanelView>, public CToolTipDialog<CPanelView> {
//       BEGIN_MSG_MAP(CPanelView)
//           CHAIN_MSG_MAP(CToolTipDialog<CPanelView>)   // first: it only looks and declines
//           ...
//       END_MSG_MAP()
//   };
//
// The tools are made at WM_INITDIALOG; a window created with Create never receives that
// message, so it has no tooltips unless it calls TTInit.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/win/controls.h"
#include "platform/win/msg_map.h"

template <class T>
class CToolTipDialog {
 public:
  CToolTipCtrl m_tip;
  DWORD m_tipStyle;
  UINT m_toolFlags;

  explicit CToolTipDialog(DWORD tipStyle = TTS_NOPREFIX, UINT toolFlags = TTF_IDISHWND | TTF_SUBCLASS)
      : m_tipStyle(tipStyle), m_toolFlags(toolFlags) {}

  void TTInit() {
    HWND owner = static_cast<T*>(this)->m_hWnd;
    if (m_tip.IsWindow() || !owner) return;
    EnsureCommonControls();
    if (!m_tip.Create(owner, m_tipStyle)) return;
    for (HWND c = ::GetWindow(owner, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      int id = ::GetDlgCtrlID(c);
      if (id > 0 && id != 0xFFFF) TTAddTool(c, MAKEINTRESOURCEW(id));
    }
  }
  BOOL TTAddTool(HWND control, LPCWSTR text) {
    if (!m_tip.IsWindow()) return FALSE;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = m_toolFlags;
    ti.hwnd = static_cast<T*>(this)->m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.hinst = CWindow::InstanceOfThisModule();
    ti.lpszText = const_cast<LPWSTR>(text);
    return m_tip.AddTool(&ti);
  }
  void TTActivate(BOOL active) {
    if (m_tip.IsWindow()) m_tip.Activate(active);
  }

  BEGIN_MSG_MAP(CToolTipDialog<T>)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    TTInit();
    bHandled = FALSE;
    return TRUE;
  }
  LRESULT OnMouse(UINT msg, WPARAM w, LPARAM l, BOOL& bHandled) {
    if (m_tip.IsWindow()) {
      MSG m{static_cast<T*>(this)->m_hWnd, msg, w, l, 0, {0, 0}};
      m_tip.RelayEvent(&m);
    }
    bHandled = FALSE;
    return 0;
  }
};
