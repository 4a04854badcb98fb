// CSquadCreditsDlg: the administrator's view of the shooters' target accounts (template 263,
// section "SquadCredits"): targets paid, shot and credit left per shooter, paid and credit left
// edited in place, an account reset, a search box, and the list printed. The figures and their
// arithmetic are SquadCredits (squad_credits.h); this is the window.
//
//   CSquadCreditsDlg dlg(TheAppData, outputs);
//   dlg.DoModal(owner, &members);        // or nullptr: every shooter of the users list
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "data/win/payment_admin_dlg.h"
#include "foundation/controls/win/list_view_cell_editor.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/squad_credits.h"
#include "sessions/win/session_results_dlg.h"

enum SquadCreditsControls : int {
  IDD_SQUAD_CREDITS = 263,
  IDC_CREDITS_SEARCH = 1355,
  IDC_CREDITS_LIST = 1377,
  IDC_CREDITS_EDIT = 1378,
  IDC_CREDITS_PRINT = 1001,
  IDC_CREDITS_PAYMENT = 1002,
  IDC_CREDITS_RESET = 1003,
  IDC_CREDITS_HELP = 9,
};

class CSquadCreditsDlg : public CDialogImpl<CSquadCreditsDlg> {
 public:
  enum { IDD = IDD_SQUAD_CREDITS };

  // The printer comes from outputs; until it can print, the print button is disabled.
  CSquadCreditsDlg(CAppData& app, ResultsOutputs& outputs) : m_app(app), m_outputs(outputs) {}
  ~CSquadCreditsDlg() override = default;
  CSquadCreditsDlg(const CSquadCreditsDlg&) = delete;
  CSquadCreditsDlg& operator=(const CSquadCreditsDlg&) = delete;

  // Over the owner for the shooters, or for every user of the users list when null. 1 after OK
  // (the edits written), 2 after Cancel (nothing written).
  INT_PTR DoModal(HWND owner, const UserPointers* shooters);

  // After OK: the shooters whose values could not be written (also shown in a box).
  const std::vector<CString>& GetUnwritten() const { return m_unwritten; }
  SquadCredits* GetCredits() const { return m_credits.get(); }

  BEGIN_MSG_MAP(CSquadCreditsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kCellEditDone, OnCellEdited)
    MESSAGE_HANDLER(kCellEditCancelled, OnCellCancelled)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_CREDITS_HELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_CREDITS_PRINT, OnPrint)
    COMMAND_ID_HANDLER(IDC_CREDITS_RESET, OnReset)
    COMMAND_ID_HANDLER(IDC_CREDITS_PAYMENT, OnPayment)
    COMMAND_HANDLER(IDC_CREDITS_SEARCH, EN_CHANGE, OnSearch)
    NOTIFY_HANDLER(IDC_CREDITS_LIST, NM_DBLCLK, OnDoubleClick)
    NOTIFY_HANDLER(IDC_CREDITS_LIST, LVN_ITEMCHANGED, OnItemChanged)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ResultsOutputs& m_outputs;
  UserPointers m_shooters;
  std::unique_ptr<SquadCredits> m_credits;
  std::vector<int> m_shown;  // the listed shooters' indexes, in list order
  std::vector<CString> m_unwritten;
  CMessageSection m_section;
  CDialogHelper m_helper;
  CListViewCellEditor m_editor;
  // The payment options chosen here (after the payment dialog's OK), applied at this OK.
  std::unique_ptr<UserAccessFile> m_paymentAccess;
  std::unique_ptr<CPaymentAdminDlg> m_payment;

  void Fill(const wchar_t* filter);
  void UpdateResetButton();
  void HideEditor();
  // The cell editor over a row's column 1 or 3.
  void EditCell(int row, int column);
  // A box of the section's message with the items set before (caption: message 1).
  int AskOrTell(UINT message, UINT style);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCellEdited(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnCellCancelled(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrint(WORD, WORD, HWND, BOOL&);
  LRESULT OnReset(WORD, WORD, HWND, BOOL&);
  LRESULT OnPayment(WORD, WORD, HWND, BOOL&);
  LRESULT OnSearch(WORD, WORD, HWND, BOOL&);
  LRESULT OnDoubleClick(int, LPNMHDR header, BOOL&);
  LRESULT OnItemChanged(int, LPNMHDR, BOOL&);
};
