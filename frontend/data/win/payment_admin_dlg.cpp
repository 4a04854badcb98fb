/*
 * Shows the payment options, keeps the user's choice and can warn when that choice was not stored.
 * OnInitDialog loads the texts and sets the controls from m_choice, OnOk reads them back into it,
 * and Cancel leaves it as it was. The access file is not written here, so the caller must call
 * Apply after DoModal returns 1.
 */
#include "data/win/payment_admin_dlg.h"

#include "foundation/win/show_help.h"

namespace {

enum PaymentAdminMessages {
  kPaymentCaption = 1,
  kPaymentNotStored = 120,
};

}  // namespace

void CPaymentAdminDlg::WarnNotApplied(HWND owner) {
  // Being static, it has no m_section to use and loads the texts itself.
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"PaymentAdmin");
  section.ShowMessageBox(owner, kPaymentNotStored, kPaymentCaption, MB_ICONEXCLAMATION);
}

LRESULT CPaymentAdminDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"PaymentAdmin");
  m_section.SetDialogTexts(m_hWnd);
  CheckDlgButton(IDC_PAYMENT_REFUSE, m_choice.refuseWithoutCredit ? BST_CHECKED : BST_UNCHECKED);
  // Checks one id and clears the rest of the range 1523 to 1524, so the two radio ids must stay
  // next to each other.
  CheckRadioButton(IDC_PAYMENT_PER_TARGET, IDC_PAYMENT_PER_CLAY,
                   m_choice.chargePerClay ? IDC_PAYMENT_PER_CLAY : IDC_PAYMENT_PER_TARGET);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CPaymentAdminDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_choice.refuseWithoutCredit = IsDlgButtonChecked(IDC_PAYMENT_REFUSE) == BST_CHECKED;
  m_choice.chargePerClay = IsDlgButtonChecked(IDC_PAYMENT_PER_TARGET) != BST_CHECKED;
  EndDialog(1);
  return 0;
}

LRESULT CPaymentAdminDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CPaymentAdminDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"PaymentAdmin");
  return 0;
}
