// CExercisePlansDlg (template 274, section "TrainingPlans"): the data folder's training plans, one
// row each (name, layout), made, edited, copied, deleted, imported and exported in place; every
// change is saved as it is made.
//
//   CExercisePlansDlg dlg(app, random, frame, editorDialogs);
//   dlg.DoModal(owner);   // 1 OK, 2 Cancel; nothing else comes back
#pragma once
#include <windows.h>

#include "data/exercise_editing.h"
#include "data/exercise_plan.h"
#include "data/win/exercise_editor_dlgs.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

class EngineIdSource;
class RandomSource;

enum ExercisePlansControls : int {
  IDD_EXERCISE_PLANS = 274,
  IDC_PLANS_NEW_TRAP = 1001,
  IDC_PLANS_DELETE = 1002,
  IDC_PLANS_EDIT = 1003,
  IDC_PLANS_NEW_LAYOUT = 1004,
  IDC_PLANS_LIST = 1431,
  IDC_PLANS_IMPORT = 1439,
  IDC_PLANS_EXPORT = 1440,
  IDC_PLANS_COPY = 1452,
};

// What the plans dialog needs of the main frame.
class TrainingPlansFrame {
 public:
  virtual ~TrainingPlansFrame() = default;
  // The layout file a new layout-target plan starts on.
  virtual CString CurrentLayoutFile() = 0;
  // The engine's object list, for the trap layout dialog's stand markers.
  virtual EngineIdSource* EngineObjects() = 0;
};

class CExercisePlansDlg : public CDialogImpl<CExercisePlansDlg> {
 public:
  enum { IDD = IDD_EXERCISE_PLANS };
  CExercisePlansDlg(CAppData& app, RandomSource& random, TrainingPlansFrame& frame, ExerciseEditorDialogs& dialogs);

  const ExercisePlanList& Plans() const { return m_plans; }

  BEGIN_MSG_MAP(CExercisePlansDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    NOTIFY_HANDLER(IDC_PLANS_LIST, LVN_ITEMCHANGED, OnSelectionChanged)
    NOTIFY_HANDLER(IDC_PLANS_LIST, NM_DBLCLK, OnDoubleClick)
    COMMAND_ID_HANDLER(IDC_PLANS_NEW_LAYOUT, OnNewLayoutPlan)
    COMMAND_ID_HANDLER(IDC_PLANS_NEW_TRAP, OnNewTrapPlan)
    COMMAND_ID_HANDLER(IDC_PLANS_EDIT, OnEdit)
    COMMAND_ID_HANDLER(IDC_PLANS_COPY, OnCopy)
    COMMAND_ID_HANDLER(IDC_PLANS_DELETE, OnDelete)
    COMMAND_ID_HANDLER(IDC_PLANS_IMPORT, OnImport)
    COMMAND_ID_HANDLER(IDC_PLANS_EXPORT, OnExport)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  RandomSource& m_random;
  TrainingPlansFrame& m_frame;
  ExerciseEditorDialogs& m_dialogs;
  ExercisePlanList m_plans;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  CString Text(unsigned n) { return CString(m_texts.GetText(n)); }
  void AddRow(ExercisePlan* plan, plan_rows::Origin origin);
  ExercisePlan* SelectedPlan(int* row);
  void UpdateButtons();
  // The plan's editor, then Save: true when both went well (a failed save is told).
  bool EditPlan(ExercisePlan& plan);
  void ShowSaveError(int error, const ExercisePlan& plan);
  void NewPlan(std::unique_ptr<ExercisePlan> plan, plan_rows::Origin origin);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSelectionChanged(int, LPNMHDR, BOOL&);
  LRESULT OnDoubleClick(int, LPNMHDR, BOOL&);
  LRESULT OnNewLayoutPlan(WORD, WORD, HWND, BOOL&);
  LRESULT OnNewTrapPlan(WORD, WORD, HWND, BOOL&);
  LRESULT OnEdit(WORD, WORD, HWND, BOOL&);
  LRESULT OnCopy(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
  LRESULT OnImport(WORD, WORD, HWND, BOOL&);
  LRESULT OnExport(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
