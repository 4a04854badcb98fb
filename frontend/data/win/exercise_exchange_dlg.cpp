/*
 * Shows the two export texts in a modal dialog and hands them back only on OK. The dialog object
 * holds its own copies, which outlive the window, so the caller's strings are updated after it
 * closes.
 */
#include "data/win/exercise_exchange_dlg.h"

#include "foundation/win/show_help.h"

namespace {

// An edit box holds CR LF; the plan file writes its own line ends.
CString ExchangeLinesFromEdit(const CString& text) {
  CString lines(text);
  lines.Replace(L"\r\n", L"\n");
  return lines;
}

// Going to \n first keeps an existing \r\n from becoming \r\r\n: "a\r\nb\nc" ends as
// "a\r\nb\r\nc".
CString ExchangeLinesToEdit(const CString& text) {
  CString lines = ExchangeLinesFromEdit(text);
  lines.Replace(L"\n", L"\r\n");
  return lines;
}

}  // namespace

LRESULT CExerciseExchange::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"ExerciseExchange");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  ::SetWindowTextW(m_hWnd, m_texts.GetText(1));
  ::SetDlgItemTextW(m_hWnd, IDC_EXCHANGE_EMAIL, email);
  ::SetDlgItemTextW(m_hWnd, IDC_EXCHANGE_GUIDANCE, ExchangeLinesToEdit(guidance));
  CenterWindow(GetParent());
  return 1;
}

LRESULT CExerciseExchange::OnOk(WORD, WORD, HWND, BOOL&) {
  email = m_helper.GetItemText(IDC_EXCHANGE_EMAIL);
  guidance = ExchangeLinesFromEdit(m_helper.GetItemText(IDC_EXCHANGE_GUIDANCE));
  EndDialog(1);
  return 0;
}

LRESULT CExerciseExchange::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CExerciseExchange::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"ExerciseExchange");
  return 0;
}

int RunExerciseExchange(HWND owner, CString& email, CString& guidance) {
  CExerciseExchange dialog;
  dialog.email = email;
  dialog.guidance = guidance;
  // Any result but 1 counts as Cancel, a dialog that could not open included, and both caller
  // strings stay as they were.
  if (dialog.DoModal(owner) != 1) return 2;
  email = dialog.email;
  guidance = dialog.guidance;
  return 1;
}
