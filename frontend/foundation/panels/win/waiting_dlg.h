// CWaitingDlg: the modeless "please wait" box shown while long work runs (template 272: an icon
// and the text 1428). It goes away with the object or its window.
//
//   CWaitingDlg wait;
//   wait.Show(frame, caption, L"Please wait...", true);   // no close: Close greyed
//   LongWork();
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "platform/win/dialog_impl.h"

class CWaitingDlg : public CDialogImpl<CWaitingDlg> {
 public:
  enum { IDD = 272 };
  static constexpr int kTextId = 1428;
  static constexpr int kIconId = 1429;

  CWaitingDlg() = default;
  ~CWaitingDlg() override;
  CWaitingDlg(const CWaitingDlg&) = delete;
  CWaitingDlg& operator=(const CWaitingDlg&) = delete;

  // Creates the dialog (once), sets the caption and text, centres it on the parent and shows and
  // paints it at once; `noClose` disables and greys the system menu's Close.
  bool Show(HWND parent, const wchar_t* caption, const wchar_t* text, bool noClose);

  BEGIN_MSG_MAP(CWaitingDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  END_MSG_MAP()

 private:
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
};
