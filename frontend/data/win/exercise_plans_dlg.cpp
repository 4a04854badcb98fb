/*
 * Keeps a list control and the plans behind it in step while the user works on them. Each row
 * carries a raw pointer to a plan held by m_plans, so a row is made after its plan is in that list
 * and goes before the plan does. Commands on an existing plan find it through SelectedPlan, which
 * wants exactly one selected row. New and edited plans go through the editor for their type and
 * then Save; a new plan or a copy gets its row only once it is saved.
 */
#include "data/win/exercise_plans_dlg.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "foundation/app_data.h"
#include "foundation/text_list.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

enum PlansMessage : unsigned {
  kPlansCaption = 1,
  kPlansNameColumn = 104,
  kPlansLayoutColumn = 105,
  kPlansSaveFailed = 140,
  kPlansDeleteQuestion = 141,
  kPlansExportTitle = 150,
  kPlansExportFilter = 151,
  kPlansExportFailed = 152,
};
// Section "OpenExercise".
enum OpenExerciseMessage : unsigned { kOpenExerciseTitle = 130, kOpenExerciseFilter = 131 };
constexpr int kPlansNameColumnWidth = 160;

}  // namespace

// The frame, the random source, the dialogs and the application data are kept by reference, so
// they must outlive this dialog.
CExercisePlansDlg::CExercisePlansDlg(CAppData& app, RandomSource& random, TrainingPlansFrame& frame,
                                     ExerciseEditorDialogs& dialogs)
    : m_app(app), m_random(random), m_frame(frame), m_dialogs(dialogs), m_plans(app, random) {}

LRESULT CExercisePlansDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"TrainingPlans");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(Text(kPlansCaption));
  ::SetWindowTextW(m_hWnd, Text(kPlansCaption));
  m_helper.AddListColumn(IDC_PLANS_LIST, Text(kPlansNameColumn), kPlansNameColumnWidth);
  m_helper.AddListColumn(IDC_PLANS_LIST, Text(kPlansLayoutColumn), -1);
  m_helper.SetListFullRowStyle(IDC_PLANS_LIST);
  m_plans.Scan(-1, nullptr);
  for (int i = 0; i < m_plans.GetCount(); ++i) AddRow(m_plans.Get(i), plan_rows::kListed);
  UpdateButtons();
  CenterWindow(GetParent());
  return 1;
}

// The plan's pointer becomes the row's item data, which SelectedPlan later casts back; the plan
// must therefore stay in m_plans as long as the row exists. An empty layout column gets the "no
// layout" text instead.
void CExercisePlansDlg::AddRow(ExercisePlan* plan, plan_rows::Origin origin) {
  const int row = m_helper.AddListItem(IDC_PLANS_LIST, plan->Name, reinterpret_cast<LPARAM>(plan));
  CString layout = PlanLayoutColumn(plan->LayoutFile, plan->PlanType, origin);
  if (layout.IsEmpty()) layout = Text(plan_rows::kNoLayout);
  m_helper.SetListSubItemText(IDC_PLANS_LIST, row, 1, layout);
}

// Gives null unless exactly one row is selected, so with two rows selected no command acts. When
// the result is not null, *row is its valid index.
ExercisePlan* CExercisePlansDlg::SelectedPlan(int* row) {
  *row = -1;
  if (m_helper.GetListSelectedCount(IDC_PLANS_LIST) != 1) return nullptr;
  *row = m_helper.GetListSelection(IDC_PLANS_LIST);
  if (*row < 0) return nullptr;
  return reinterpret_cast<ExercisePlan*>(m_helper.GetListItemData(IDC_PLANS_LIST, *row));
}

void CExercisePlansDlg::UpdateButtons() {
  const bool one = m_helper.GetListSelectedCount(IDC_PLANS_LIST) == 1;
  for (int id : {IDC_PLANS_DELETE, IDC_PLANS_EDIT, IDC_PLANS_COPY, IDC_PLANS_EXPORT}) m_helper.EnableItem(id, one);
}

LRESULT CExercisePlansDlg::OnSelectionChanged(int, LPNMHDR, BOOL&) {
  UpdateButtons();
  return 0;
}

// The message text takes the error as item 1 and the path as item 2; the export failure message
// takes them the other way round.
void CExercisePlansDlg::ShowSaveError(int error, const ExercisePlan& plan) {
  m_texts.SetIntItem(1, error);
  m_texts.SetStringItem(2, plan.filePath);
  m_helper.ShowMessage(m_texts.GetTextWithItems(kPlansSaveFailed), MB_ICONWARNING | MB_OK);
}

bool CExercisePlansDlg::EditPlan(ExercisePlan& plan) {
  // Starting at 2, the Cancel result, makes a plan of neither type return false without being
  // saved.
  INT_PTR result = 2;
  if (plan.PlanType == exercise::kLayoutPlan) {
    CEditExercisesDlg editor(m_app, m_dialogs);
    editor.SetPlan(&plan, CString(plan.LayoutFile));
    result = editor.DoModal(m_hWnd);
  } else if (plan.PlanType == exercise::kTrapPlan) {
    CEditTrapExercisesDlg editor(m_app, m_dialogs);
    editor.SetPlan(&plan, m_frame.EngineObjects());
    result = editor.DoModal(m_hWnd);
  }
  if (result != 1) return false;
  // Save gives 0 on success and an error code otherwise. False thus covers both a cancelled editor
  // and a failed save, and callers then leave the list alone.
  if (const int error = plan.Save()) {
    ShowSaveError(error, plan);
    return false;
  }
  return true;
}

void CExercisePlansDlg::NewPlan(std::unique_ptr<ExercisePlan> plan, plan_rows::Origin origin) {
  if (!EditPlan(*plan)) return;  // the plan goes with the unique pointer
  // Add takes over ownership and returns the pointer the row keeps, as the unique pointer is empty
  // after the move.
  AddRow(m_plans.Add(std::move(plan)), origin);
}

LRESULT CExercisePlansDlg::OnNewLayoutPlan(WORD, WORD, HWND, BOOL&) {
  auto plan = std::make_unique<ExercisePlan>(m_app, m_random, exercise::kLayoutPlan);
  // Set before NewPlan, because EditPlan passes the plan's layout file to the editor.
  plan->LayoutFile = m_frame.CurrentLayoutFile();
  NewPlan(std::move(plan), plan_rows::kNewLayoutPlan);
  return 0;
}

LRESULT CExercisePlansDlg::OnNewTrapPlan(WORD, WORD, HWND, BOOL&) {
  NewPlan(std::make_unique<ExercisePlan>(m_app, m_random, exercise::kTrapPlan), plan_rows::kNewTrapPlan);
  return 0;
}

LRESULT CExercisePlansDlg::OnEdit(WORD, WORD, HWND, BOOL&) {
  int row = -1;
  ExercisePlan* plan = SelectedPlan(&row);
  if (plan != nullptr && EditPlan(*plan)) m_helper.SetListItemText(IDC_PLANS_LIST, row, plan->Name);
  return 0;
}

// Shares the Edit button's path, so a double-click that leaves no single row selected does
// nothing.
LRESULT CExercisePlansDlg::OnDoubleClick(int, LPNMHDR, BOOL&) {
  BOOL handled = TRUE;
  return OnEdit(0, 0, nullptr, handled);
}

LRESULT CExercisePlansDlg::OnCopy(WORD, WORD, HWND, BOOL&) {
  int row = -1;
  ExercisePlan* plan = SelectedPlan(&row);
  if (plan == nullptr) return 0;
  std::unique_ptr<ExercisePlan> copy = DuplicateExercisePlan(*plan, m_plans);
  if (!copy) return 0;
  // Saved before it is listed: if the save fails, the copy is destroyed on return and neither
  // m_plans nor the rows change.
  if (const int error = copy->Save()) {
    ShowSaveError(error, *copy);
    return 0;
  }
  AddRow(m_plans.Add(std::move(copy)), plan_rows::kCopied);
  return 0;
}

LRESULT CExercisePlansDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
  int row = -1;
  ExercisePlan* plan = SelectedPlan(&row);
  if (plan == nullptr) return 0;
  m_texts.SetStringItem(1, plan->Name);
  if (m_helper.ShowMessage(m_texts.GetTextWithItems(kPlansDeleteQuestion), MB_ICONQUESTION | MB_YESNO) != IDYES)
    return 0;
  // The plan leaves the list only once its file is gone: a refused delete keeps row and plan.
  if (DeletePlanFile(*plan) == 0) return 0;
  // The row goes first because its item data points at the plan that is removed next.
  m_helper.DeleteListItem(IDC_PLANS_LIST, row);
  m_plans.Remove(plan);
  UpdateButtons();
  return 0;
}

LRESULT CExercisePlansDlg::OnImport(WORD, WORD, HWND, BOOL&) {
  // A section of its own, so that m_texts keeps the "TrainingPlans" texts for the other commands.
  CMessageSection open;
  open.LoadSubSection(RootMessageSection, L"OpenExercise");
  const CString title = open.GetText(kOpenExerciseTitle);
  m_helper.SetCaption(title);
  // Kept in a local because lpstrFilter only points at its characters, which must live until the
  // dialog returns; the same holds for title and name.
  const std::wstring filter = FileDialogFilter(open.GetText(kOpenExerciseFilter));
  wchar_t name[MAX_PATH] = {};
  OPENFILENAMEW file{};
  file.lStructSize = sizeof file;
  file.hwndOwner = m_hWnd;
  file.lpstrFilter = filter.c_str();
  file.lpstrFile = name;
  file.nMaxFile = MAX_PATH;
  file.lpstrTitle = title.GetString();
  file.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!vk::ui::RunOpenFileDialog(&file)) return 0;
  auto plan = std::make_unique<ExercisePlan>(m_app, m_random, exercise::kLayoutPlan);
  const int result = plan->Import(name);
  // A message number of 0 means the import went well. Otherwise the plan is dropped on return and
  // never reaches the list.
  if (const unsigned message = ImportFailureMessage(result)) {
    // Only the low 16 bits are shown as the error number: a result of 0x10002 would appear as 2.
    open.SetIntItem(1, result & 0xFFFF);
    open.SetStringItem(2, name);
    open.SetStringItem(3, plan->filePath);
    m_helper.ShowMessage(open.GetTextWithItems(message), MB_ICONWARNING | MB_OK);
    return 0;
  }
  ExercisePlan* added = m_plans.Add(std::move(plan));
  AddRow(added, plan_rows::kImported);
  if (!added->Guidance.IsEmpty()) m_helper.ShowMessage(added->Guidance, MB_ICONINFORMATION | MB_OK);
  return 0;
}

LRESULT CExercisePlansDlg::OnExport(WORD, WORD, HWND, BOOL&) {
  int row = -1;
  ExercisePlan* plan = SelectedPlan(&row);
  if (plan == nullptr) return 0;
  const CString title = Text(kPlansExportTitle);
  const std::wstring filter = FileDialogFilter(Text(kPlansExportFilter));
  wchar_t name[MAX_PATH] = {};
  // wcsncpy adds no terminator when the source fills the count. Copying at most 259 of the 260
  // characters into a zeroed buffer keeps the last one null.
  wcsncpy(name, plan->MakeFileName().GetString(), MAX_PATH - 1);
  OPENFILENAMEW file{};
  file.lStructSize = sizeof file;
  file.hwndOwner = m_hWnd;
  file.lpstrFilter = filter.c_str();
  file.lpstrFile = name;
  file.nMaxFile = MAX_PATH;
  file.lpstrTitle = title.GetString();
  file.lpstrDefExt = L"vkx";
  file.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!m_dialogs.SaveFile(file)) return 0;
  CString email, guidance;
  // Leaving either dialog without confirming ends the export before anything is written.
  if (m_dialogs.Exchange(m_hWnd, email, guidance) != 1) return 0;
  CString path;
  const bool fits = ExportFileName(name, MAX_PATH, path);
  // The plan keeps its own file: later edits go to the data folder, not to the exported copy.
  const CString own = plan->filePath;
  // A name that does not fit is never written; it takes the Windows "file name too long" code and
  // is reported like a failed write.
  const int error = fits ? plan->Write(path, &email, &guidance) : ERROR_FILENAME_EXCED_RANGE;
  // Put back before the error is looked at, so a failed write restores the path too.
  plan->filePath = own;
  if (error == 0) return 0;
  m_texts.SetStringItem(1, path);
  m_texts.SetIntItem(2, error);
  vk::ui::ShowMessageBoxW(m_hWnd, m_texts.GetTextWithItems(kPlansExportFailed), title, MB_ICONWARNING | MB_OK);
  return 0;
}

// OK and Cancel both come here and the button's id becomes the dialog's result, 1 or 2. Cancel
// undoes nothing, since changes were saved as they were made.
LRESULT CExercisePlansDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id);
  return 0;
}

LRESULT CExercisePlansDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"TrainingPlans");
  return 0;
}
