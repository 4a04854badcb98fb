// CPaymentAdminDlg: the venue's payment options (template 289, section "PaymentAdmin"): refuse
// what the shooter's credit does not cover (1444), charge per target or per clay (1523, 1524).
// OK only keeps the choice; the caller applies it, at once or at its own OK, and warns when the
// access file did not take it.
//
//   UserAccessFile access(app, nullptr);
//   CPaymentAdminDlg dlg(access);
//   if (dlg.DoModal(owner) == 1 && !dlg.Apply()) CPaymentAdminDlg::WarnNotApplied(owner);
#pragma once
#include "data/payment_admin_core.h"
#include "data/user_access_file.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum PaymentAdminControls {
  IDD_PAYMENT_ADMIN = 289,
  IDC_PAYMENT_REFUSE = 1444,
  IDC_PAYMENT_PER_TARGET = 1523,
  IDC_PAYMENT_PER_CLAY = 1524,
};

class CPaymentAdminDlg : public CDialogImpl<CPaymentAdminDlg> {
 public:
  enum { IDD = IDD_PAYMENT_ADMIN };

  // Reads the stored options into the choice.
  explicit CPaymentAdminDlg(UserAccessFile& access) : m_access(access), m_choice(ReadPaymentChoice(access)) {}

  const PaymentChoice& GetChoice() const { return m_choice; }
  // What the controls show at opening (a choice made before and not yet applied).
  void SetChoice(const PaymentChoice& choice) { m_choice = choice; }
  // The choice into the access file's header; false when the header was not written.
  bool Apply() { return ApplyPaymentChoice(m_access, m_choice); }
  // Message 120: the options were not stored.
  static void WarnNotApplied(HWND owner);

  BEGIN_MSG_MAP(CPaymentAdminDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  UserAccessFile& m_access;
  PaymentChoice m_choice;
  CMessageSection m_section;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
