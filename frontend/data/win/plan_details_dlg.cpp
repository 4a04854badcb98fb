/*
 * Lets the user edit the name of one plan through the reference given at construction.
 * OnInitDialog shows the current name, OnNameChange keeps OK in step with the field, and only OnOk
 * writes to the plan.
 */
#include "data/win/plan_details_dlg.h"

#include "data/exercise_plan.h"

LRESULT CExercisePlanDetailsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"PlanDetails");
  m_texts.SetDialogTexts(m_hWnd);
  // The helper must be attached before the name is set, because setting the text can raise
  // EN_CHANGE and so run OnNameChange.
  m_helper.Attach(m_hWnd);
  ::SetWindowTextW(m_hWnd, m_texts.GetText(1));
  ::SetDlgItemTextW(m_hWnd, IDC_PLAN_DETAILS_NAME, m_plan.Name);
  m_helper.EnableItem(IDOK, m_helper.GetItemTextLength(IDC_PLAN_DETAILS_NAME) > 0);
  CenterWindow(GetParent());
  return 1;
}

LRESULT CExercisePlanDetailsDlg::OnNameChange(WORD, WORD, HWND, BOOL&) {
  m_helper.EnableItem(IDOK, m_helper.GetItemTextLength(IDC_PLAN_DETAILS_NAME) > 0);
  return 0;
}

LRESULT CExercisePlanDetailsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_plan.Name = m_helper.GetItemText(IDC_PLAN_DETAILS_NAME);
  EndDialog(1);
  return 0;
}

LRESULT CExercisePlanDetailsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}
