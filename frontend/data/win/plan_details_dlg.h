// CExercisePlanDetailsDlg (section "PlanDetails"): a plan's name, OK only while it holds text.
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

// A forward declaration is enough here, since the header only holds a reference to the plan.
class ExercisePlan;

enum PlanDetailsControls : int {
  IDD_PLAN_DETAILS = 37200,
  IDC_PLAN_DETAILS_NAME = 1436,
};

// DoModal gives 1 after OK and 2 after Cancel.
class CExercisePlanDetailsDlg : public CDialogImpl<CExercisePlanDetailsDlg> {
 public:
  enum { IDD = IDD_PLAN_DETAILS };
  explicit CExercisePlanDetailsDlg(ExercisePlan& plan) : m_plan(plan) {}

  BEGIN_MSG_MAP(CExercisePlanDetailsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_PLAN_DETAILS_NAME, EN_CHANGE, OnNameChange)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  // The caller's own object, not a copy: it must outlive the dialog, and its name changes as soon
  // as OK is pressed. Nothing is written to permanent storage here.
  ExercisePlan& m_plan;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};
