// CDialogImpl: a dialog is a DIALOGEX resource (compiled by windres, linked into the module)
// plus a class with a message map.
//
//   class CGunDlg : public CDialogImpl<CGunDlg> {
//   public:
//       enum { IDD = 221 };
//       BEGIN_MSG_MAP(CGunDlg)
//           MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//           COMMAND_ID_HANDLER(IDOK, OnOk)
//       END_MSG_MAP()
//       ...
//   };
//   CGunDlg dlg;  INT_PTR r = dlg.DoModal(owner);   // modal: IDOK / IDCANCEL / -1
//   CWaitingDlg w; w.Create(owner); ... w.DestroyWindow();   // modeless
//
// DoModal goes through the modal seam (platform/ui_seam.h): in a program it is DialogBoxParam;
// in a test the dialog is handed alive to the test's driver and ends when EndDialog is called
// or the driver returns. A handled message's result goes to DWLP_MSGRESULT, except for the
// messages whose result a dialog procedure returns directly (WM_INITDIALOG, WM_CTLCOLOR*, ...).
#pragma once
#include <windows.h>

#include "platform/ui_seam.h"
#include "platform/win/window_impl.h"

template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
 public:
  virtual DLGPROC GetDialogProc() { return DialogProc; }
  // Runs after WM_NCDESTROY, when no message of the dialog is in progress any more.
  virtual void OnFinalMessage(HWND /*hWnd*/) {}

  static INT_PTR CALLBACK StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return DialogProc(hWnd, uMsg, wParam, lParam);
  }

  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CDialogImplBaseT*>(vk::win::FindObject(hWnd));
    if (!self) {
      self = static_cast<CDialogImplBaseT*>(vk::win::ClaimCreatingObject(hWnd));
      if (!self) return FALSE;
      self->m_hWnd = hWnd;
    }
    return self->Dispatch(hWnd, uMsg, wParam, lParam);
  }

  // Ends a modal run (seam or real) with the result.
  BOOL EndDialog(INT_PTR result) {
    if (vk::ui::EndModal(this->m_hWnd, result)) return TRUE;
    return ::EndDialog(this->m_hWnd, result);
  }
  BOOL MapDialogRect(LPRECT r) const { return ::MapDialogRect(this->m_hWnd, r); }
  // Moves the focus to the next (or previous) control, as the Tab key does.
  void NextDlgCtrl() const { ::SendMessageW(this->m_hWnd, WM_NEXTDLGCTL, 0, FALSE); }
  void PrevDlgCtrl() const { ::SendMessageW(this->m_hWnd, WM_NEXTDLGCTL, 1, FALSE); }

 private:
  int m_depth = 0;
  bool m_finalPending = false;

  INT_PTR Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
    const MSG* outer = this->m_pCurrentMsg;
    this->m_pCurrentMsg = &msg;
    ++m_depth;
    LRESULT result = 0;
    BOOL handled = this->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
    INT_PTR answer = FALSE;
    if (handled) {
      switch (uMsg) {
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
          answer = result;
          break;
        default:
          if (uMsg != WM_NCDESTROY) ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
          answer = TRUE;
          break;
      }
    }
    if (uMsg == WM_NCDESTROY) {
      vk::win::UnbindObject(hWnd);
      this->m_hWnd = nullptr;
      m_finalPending = true;
    }
    --m_depth;
    this->m_pCurrentMsg = outer;
    if (m_depth == 0 && m_finalPending) {
      m_finalPending = false;
      OnFinalMessage(hWnd);  // may delete this
    }
    return answer;
  }
};

using CDialogImplBase = CDialogImplBaseT<CWindow>;

template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
 public:
  bool m_bModal = false;

  // Modal run: the dialog's result, -1 when it cannot be created.
  INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM initParam = 0) {
    if (this->m_hWnd) return -1;
    m_bModal = true;
    vk::win::ParkCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(this));
    INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(T::IDD), owner,
                                       T::StartDialogProc, initParam);
    vk::win::ParkCreatingObject(nullptr);
    this->m_hWnd = nullptr;
    m_bModal = false;
    return r;
  }

  // Modeless: the dialog's window, null on failure. The caller ends it with DestroyWindow.
  HWND Create(HWND parent, LPARAM initParam = 0) {
    if (this->m_hWnd) return nullptr;
    m_bModal = false;
    vk::win::ParkCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(this));
    HWND h = ::CreateDialogParamW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(T::IDD), parent, T::StartDialogProc,
                                  initParam);
    vk::win::ParkCreatingObject(nullptr);  // a refused dialog had its final message already
    return h;
  }
};
