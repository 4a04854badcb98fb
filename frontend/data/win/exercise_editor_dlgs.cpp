/*
 * Runs the editor for a plan of exercises and exports a single exercise to a file. Each row of the
 * exercise list carries a pointer to an exercise the plan owns, and m_current is the one on
 * screen. Its target rows and name live in the controls until CollectInto writes them back, which
 * must happen before another exercise is shown. Gun, wind and accuracy settings go into the
 * current exercise as soon as their dialogs are accepted, while the plan's name and order are
 * written on OK. Two flags keep this consistent: m_renaming mutes notifications the code itself
 * causes, and m_rowsArePairs tells whether target row n is still the exercise's pair n.
 */
#include "data/win/exercise_editor_dlgs.h"

#include <algorithm>
#include <utility>

#include "data/exercise.h"
#include "foundation/number_text.h"
#include "foundation/text_list.h"
#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "data/win/shooting_option_dlgs.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"

namespace {

namespace ee = exercise_editing;

// Width of the target name column in the exercise's own target list, which also needs room for the
// repeats column.
constexpr int kLayoutEditorTargetColumnWidth = 160;

// The layout file a chosen path gives: a layout of the install folder's "Layouts4\" by its bare
// name, any other by its path (so that a layout of the data folder is found again).
CString LayoutFileOfChoice(const CAppData& app, const CString& chosen) {
  // Without a backslash ReverseFind gives -1, so Mid(0) below takes the whole string as the name.
  const int slash = chosen.ReverseFind(L'\\');
  CString name = chosen.Mid(slash + 1);
  // The length test keeps a name that is nothing but the extension: "Trap.wdf" becomes "Trap", but
  // ".wdf" stays as it is.
  if (name.GetLength() > 4 && name.Right(4).CompareNoCase(L".wdf") == 0) name = name.Left(name.GetLength() - 4);
  // The folder is compared with its trailing backslash, so a layout in a subfolder of "Layouts4\"
  // does not match and keeps its full path, extension included.
  if (slash < 0 || chosen.Left(slash + 1).CompareNoCase(app.InstallFilePath(L"Layouts4\\")) == 0) return name;
  return chosen;
}

}  // namespace

// ---- the export, shared with the trap editor ----------------------------------------------------

void ExportExercise(HWND owner, CMessageSection& texts, ExerciseEditorDialogs& dialogs, CExercise& exercise) {
  // The OPENFILENAMEW below holds bare pointers into filterChars, title and name, so all three
  // must stay alive and unchanged in place until SaveFile returns.
  const std::wstring filterChars = FileDialogFilter(texts.GetText(ee::kExportFilter));
  const CString title = texts.GetText(ee::kExportTitle);
  wchar_t name[MAX_PATH] = {};
  const CString safe = exercise.MakeFileName();
  // wcsncpy writes no terminator when the source fills the count. Copying at most MAX_PATH - 1
  // characters into the zeroed buffer keeps the last one null.
  wcsncpy(name, safe.GetString(), MAX_PATH - 1);
  OPENFILENAMEW file{};
  file.lStructSize = sizeof file;
  file.hwndOwner = owner;
  file.lpstrFilter = filterChars.c_str();
  file.lpstrFile = name;
  file.nMaxFile = MAX_PATH;
  file.lpstrTitle = title.GetString();
  file.lpstrDefExt = L"vkx";
  file.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!dialogs.SaveFile(file)) return;
  CString email, guidance;  // the exchange dialog's texts belong to a plan's export
  if (dialogs.Exchange(owner, email, guidance) != 1) return;
  CString path;
  // A path that does not fit never reaches SaveAs; it is reported through the same message as a
  // failed write, with the system's code for a name that is too long.
  const bool fits = ExportFileName(name, MAX_PATH, path);
  const int error = fits ? exercise.SaveAs(path) : ERROR_FILENAME_EXCED_RANGE;
  if (error == 0) return;
  // The items must be set before GetTextWithItems, which builds the message from them: 1 is the
  // path, 2 the error code.
  texts.SetStringItem(1, path);
  texts.SetIntItem(2, error);
  const CString text = texts.GetTextWithItems(ee::kExportFailed);
  vk::ui::ShowMessageBoxW(owner, text, title, MB_ICONWARNING | MB_OK);
}

// ---- CEditExercisesDlg -------------------------------------------------------------------------

CEditExercisesDlg::CEditExercisesDlg(CAppData& app, ExerciseEditorDialogs& dialogs) : m_app(app), m_dialogs(dialogs) {}

// Defined here, where the types held by the unique_ptr members are complete and can be deleted.
CEditExercisesDlg::~CEditExercisesDlg() = default;

// Keeps only a plain pointer: the caller still owns the plan and must keep it alive while the
// dialog runs.
void CEditExercisesDlg::SetPlan(ExercisePlan* plan, const CString& layoutFile) {
  m_plan = plan;
  m_layoutFile = layoutFile;
}

INT_PTR CEditExercisesDlg::DoModal(HWND owner) {
  if (m_plan == nullptr) return -1;
  return CDialogImpl<CEditExercisesDlg>::DoModal(owner);
}

// Wraps the caller's exercise in a temporary plan, so that the same handlers serve one exercise or
// many. For the length of the run the plan's unique_ptr holds an object that belongs to the
// caller, so it has to be released on the way out or it would be deleted twice. The release looks
// for the address rather than a position, because OnOk rebuilds the vector.
INT_PTR CEditExercisesDlg::RunForExercise(HWND owner, CExercise& exercise, const CString& layoutFile) {
  // The single-exercise plan makes no exercise of its own: its numbers are never drawn.
  ZeroRandom random;
  m_ownPlan = std::make_unique<ExercisePlan>(m_app, random, exercise::kLayoutPlan);
  m_ownPlan->exercises.emplace_back(&exercise);
  m_plan = m_ownPlan.get();
  m_layoutFile = layoutFile;
  m_single = true;
  const INT_PTR result = CDialogImpl<CEditExercisesDlg>::DoModal(owner);
  // The caller's exercise leaves the plan before the plan deletes what it holds.
  for (auto& held : m_ownPlan->exercises)
    if (held.get() == &exercise) (void)held.release();
  m_ownPlan.reset();
  m_copy.reset();
  // Both pointers would dangle after this: the plan is gone, and the exercise belongs to the
  // caller.
  m_plan = nullptr;
  m_current = nullptr;
  return result;
}

// The pointer was stored as the row's item data on insertion. It stays valid when the plan's
// vector is reordered, since moving a unique_ptr does not move the exercise it holds.
CExercise* CEditExercisesDlg::RowExercise(int row) const {
  if (row < 0) return nullptr;
  return reinterpret_cast<CExercise*>(m_helper.GetListItemData(IDC_EXERCISE_LIST, row));
}

LRESULT CEditExercisesDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"Exercises");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(Text(ee::kCaption));
  m_helper.AddListColumn(IDC_EXERCISE_LIST, Text(ee::kListColumn), -1);
  if (m_single) {
    SetWindowText(Text(ee::kSingleExerciseCaption));
    m_helper.HideGroup(IDC_EXERCISE_LIST_GROUP, 0);
  } else if (m_plan->GetExerciseCount() == 0) {
    // An empty plan gets a first exercise, so that row 0 and m_current exist for the steps below.
    std::unique_ptr<CExercise> first = m_plan->MakeExercise();
    first->Name = Text(ee::kFirstExerciseName);
    first->ExerciseType = exercise::kLayoutTargets;
    first->LayoutFile = m_layoutFile;
    m_plan->AddExercise(std::move(first));
  }
  // The rows are the plan's order on OK, in both modes (the list is hidden for one exercise).
  for (const auto& e : m_plan->exercises)
    m_helper.AddListItem(IDC_EXERCISE_LIST, e->Name, reinterpret_cast<LPARAM>(e.get()));
  m_current = m_plan->GetExercise(0);
  SetDlgItemText(IDC_EXERCISE_PLAN_NAME, m_plan->Name);
  // LoadLayout returns at once without m_copy and looks at its type, so the copy has to be made
  // and filled before that call.
  m_copy = m_plan->MakeExercise();
  if (m_current) m_copy->CopyFrom(*m_current);
  // Set before SelectRow, whose notification reaches OnExerciseChanged. With the row already equal
  // to m_selectedRow nothing is collected; otherwise the still empty target list would wipe the
  // first exercise's targets.
  m_selectedRow = 0;
  SelectRow(0);
  m_helper.AddListColumn(IDC_EXERCISE_LAYOUT_TARGETS, Text(ee::kTargetColumn), -1);
  m_helper.AddListColumn(IDC_EXERCISE_TARGETS, Text(ee::kTargetColumn), kLayoutEditorTargetColumnWidth);
  m_helper.AddListColumn(IDC_EXERCISE_TARGETS, Text(ee::kRepeatsColumn), -1);
  for (int id : {IDC_EXERCISE_LIST, IDC_EXERCISE_LAYOUT_TARGETS, IDC_EXERCISE_TARGETS})
    m_helper.SetListFullRowStyle(id);
  // Comes before ShowExercise, which takes the target names from the loaded layout; LoadLayout
  // also empties the target list that ShowExercise fills.
  LoadLayout();
  ShowExercise();
  m_cellEditor.SubclassDlgItem(m_hWnd, IDC_EXERCISE_CELL_EDIT);
  m_cellEditor.ShowWindow(SW_HIDE);
  UpdateButtons();
  CenterWindow(GetParent());
  return TRUE;
}

// Makes the given row the only selected one, or clears the selection for a negative row. Callers
// set m_selectedRow first, so that OnExerciseChanged does not take the change for a user's choice.
void CEditExercisesDlg::SelectRow(int row) {
  HWND list = GetDlgItem(IDC_EXERCISE_LIST);
  LVITEMW state{};
  // Sent to item -1, the state change applies to all rows.
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  if (row < 0) return;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Fills the list of available targets from m_layoutFile. The old rows are cleared only after a
// successful load; when it fails, the lists and the shown layout name stay as they were.
void CEditExercisesDlg::LoadLayout() {
  if (!m_copy || m_copy->ExerciseType != exercise::kLayoutTargets) return;
  const CString path = ExerciseLayoutPath(m_app, m_layoutFile);
  if (path.IsEmpty()) return;
  if (!m_layout) m_layout = std::make_unique<CWorldDefinition>(m_app);
  if (m_layout->Load(path, 0) == CWorldDefinition::kLoadOk) {
    m_layoutName = m_layout->GetDisplayName();
    m_helper.ClearList(IDC_EXERCISE_LAYOUT_TARGETS);
    m_helper.ClearList(IDC_EXERCISE_TARGETS);
    // The target list is now empty while the current exercise still has its pairs, so a row index
    // says nothing about a pair.
    m_rowsArePairs = false;
    // Targets are numbered from 1, and that number, not the row, is kept as item data.
    for (int n = 1; n <= m_layout->GetTargetCount(); ++n)
      m_helper.AddListItem(IDC_EXERCISE_LAYOUT_TARGETS, m_layout->GetTarget(n)->name, n);
  }
  SetDlgItemText(IDC_EXERCISE_LAYOUT_NAME, m_layoutName);
}

void CEditExercisesDlg::ShowExercise() {
  if (!m_current) return;
  // Setting the text notifies OnNameChange, which would otherwise write the name back into the
  // list row.
  m_renaming = true;
  SetDlgItemText(IDC_EXERCISE_NAME, m_current->Name);
  m_renaming = false;
  if (m_layout && m_layout->GetTargetCount() > 0) {
    m_helper.ClearList(IDC_EXERCISE_TARGETS);
    m_rowsArePairs = true;
    for (int i = 0; i < m_current->GetTargetCount(); ++i) {
      int repeats = 0;
      const int target = m_current->GetTarget(i, &repeats);
      // A pair with a negative number is not shown: rows and pairs no longer match one to one.
      if (target < 0) {
        // With pairs (3, 2), (-1, 1), (5, 1) only two rows appear, and row 1 is pair 2. Clearing
        // the flag stops OnCellEditDone from changing pair 1 by mistake.
        m_rowsArePairs = false;
        continue;
      }
      // A number the layout does not have gives a row with an empty name. The number stays in the
      // item data, so CollectInto still keeps the pair.
      const LayoutTarget* t = m_layout->GetTarget(target);
      const int row = m_helper.AddListItem(IDC_EXERCISE_TARGETS, t ? t->name : L"", target);
      m_helper.SetListSubItemText(IDC_EXERCISE_TARGETS, row, 1, IntText(repeats));
    }
  }
  ShowSummaries();
}

// Reads everything from m_current, so a settings handler must store its new values there before
// calling this.
void CEditExercisesDlg::ShowSummaries() {
  if (!m_current) return;
  const bool metric = m_helper.UsesMetricUnits(true);
  const ExerciseSectionText text = [this](unsigned n) { return Text(n); };
  const struct {
    int id;
    ExerciseSummary summary;
  } summaries[] = {{IDC_EXERCISE_GUN_SUMMARY, GunSummary(m_current->gun, metric)},
                   {IDC_EXERCISE_RELEASE_SUMMARY, ReleaseDelaySummary(*m_current)},
                   {IDC_EXERCISE_WIND_SUMMARY, WindSummary(*m_current, metric, text)},
                   {IDC_EXERCISE_ACCURACY_MODE, AccuracySummary(*m_current, metric, text)}};
  for (const auto& s : summaries) SetDlgItemText(s.id, SummaryText(s.summary, text));
}

// Rebuilds the exercise from the controls. The rows are the source for the targets: rows holding 3
// with "2" and 5 with "1" become AddTarget(3, 2) and AddTarget(5, 1), and pairs without a row are
// dropped. The exercise also takes the dialog's one layout file.
void CEditExercisesDlg::CollectInto(CExercise& exercise) {
  exercise.Name = m_helper.GetItemText(IDC_EXERCISE_NAME);
  exercise.LayoutFile = m_layoutFile;
  exercise.ExerciseType = exercise::kLayoutTargets;
  exercise.ClearTargets();
  const int rows = m_helper.GetListItemCount(IDC_EXERCISE_TARGETS);
  for (int row = 0; row < rows; ++row) {
    const CString repeats = m_helper.GetListItemText(IDC_EXERCISE_TARGETS, row, 1);
    exercise.AddTarget(static_cast<int>(m_helper.GetListItemData(IDC_EXERCISE_TARGETS, row)), _wtoi(repeats));
  }
  // True because callers pass the current exercise, whose pairs were just made from these rows in
  // order.
  m_rowsArePairs = true;
}

// Deleting and exporting need exactly one selected exercise and a real plan, while removing
// targets works on a multiple selection.
void CEditExercisesDlg::UpdateButtons() {
  const bool one = m_helper.GetListSelectedCount(IDC_EXERCISE_LIST) == 1;
  m_helper.EnableItem(IDC_EXERCISE_DELETE, one && !m_single);
  m_helper.EnableItem(IDC_EXERCISE_EXPORT, one && !m_single);
  m_helper.EnableItem(IDC_EXERCISE_ADD_TARGET, m_helper.GetListSelection(IDC_EXERCISE_LAYOUT_TARGETS) >= 0);
  m_helper.EnableItem(IDC_EXERCISE_REMOVE_TARGETS, m_helper.GetListSelectedCount(IDC_EXERCISE_TARGETS) > 0);
}

LRESULT CEditExercisesDlg::OnExerciseChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // The list also reports text changes here; only state changes can mean a new selection.
  if (m_renaming || (change->uChanged & LVIF_STATE) == 0) return 0;
  const int row = m_helper.GetListSelection(IDC_EXERCISE_LIST);
  if (row >= 0 && row != m_selectedRow) {
    // The target rows and the name box still belong to the previous exercise, so they are
    // collected before m_current moves on. A selection of -1, as between deselecting one row and
    // selecting the next, never gets this far.
    if (m_current) CollectInto(*m_current);
    m_current = RowExercise(row);
    m_selectedRow = row;
    if (m_current) {
      m_copy->CopyFrom(*m_current);
      ShowExercise();
    }
  }
  UpdateButtons();
  return 0;
}

LRESULT CEditExercisesDlg::OnTargetListChanged(int, LPNMHDR, BOOL&) {
  UpdateButtons();
  return 0;
}

// Mirrors the typed name into the list row only; the exercise itself gets it from CollectInto. The
// flag keeps the row's change from being handled as a selection.
LRESULT CEditExercisesDlg::OnNameChange(WORD, WORD, HWND, BOOL&) {
  if (m_renaming || m_selectedRow < 0) return 0;
  m_renaming = true;
  m_helper.SetListItemText(IDC_EXERCISE_LIST, m_selectedRow, m_helper.GetItemText(IDC_EXERCISE_NAME));
  m_renaming = false;
  return 0;
}

LRESULT CEditExercisesDlg::OnNew(WORD, WORD, HWND, BOOL&) {
  // ShowExercise below reuses the target list, so the old exercise's rows must be saved first.
  if (m_current) CollectInto(*m_current);
  std::unique_ptr<CExercise> made = m_plan->MakeExercise();
  made->Name = NewExerciseName(*m_plan, [this](unsigned n) { return Text(n); });
  made->ExerciseType = exercise::kLayoutTargets;
  made->LayoutFile = m_layoutFile;
  m_current = m_plan->AddExercise(std::move(made));
  m_copy->CopyFrom(*m_current);
  m_renaming = true;
  // m_selectedRow is set before SelectRow, so its notification does not collect the old target
  // rows into the new exercise.
  m_selectedRow = m_helper.AddListItem(IDC_EXERCISE_LIST, m_current->Name, reinterpret_cast<LPARAM>(m_current));
  m_renaming = false;
  SelectRow(m_selectedRow);
  ShowExercise();
  UpdateButtons();
  return 0;
}

LRESULT CEditExercisesDlg::OnMove(WORD, WORD id, HWND, BOOL&) {
  const int row = m_selectedRow;
  // With four rows, moving row 0 up gives -1 and moving row 3 down gives 4; both are turned away
  // below.
  const int other = id == IDC_EXERCISE_UP ? row - 1 : row + 1;
  if (row < 0 || other < 0 || other >= m_helper.GetListItemCount(IDC_EXERCISE_LIST)) return 0;
  // The current exercise moves with its row; the swap's own selection changes are not choices.
  m_renaming = true;
  // Only the rows change places, each with its pointer; the plan's own order follows in OnOk.
  m_helper.SwapListItems(IDC_EXERCISE_LIST, row, other);
  m_renaming = false;
  m_selectedRow = other;
  SelectRow(other);
  return 0;
}

LRESULT CEditExercisesDlg::OnChooseLayout(WORD, WORD, HWND, BOOL&) {
  CString chosen;
  if (m_dialogs.ChooseLayout(m_hWnd, m_layoutFile, chosen) != 1) return 0;
  const CString file = LayoutFileOfChoice(m_app, chosen);
  // Choosing the same layout again must not reload it, since LoadLayout would empty the exercise's
  // target list.
  if (file.IsEmpty() || file.CompareNoCase(m_layoutFile) == 0) return 0;
  m_layoutFile = file;
  LoadLayout();
  UpdateButtons();
  return 0;
}

LRESULT CEditExercisesDlg::OnLayoutTargetDoubleClick(int, LPNMHDR, BOOL& handled) {
  return OnAddTarget(0, IDC_EXERCISE_ADD_TARGET, nullptr, handled);
}

// Appends the selected layout target with one repeat. There is no check for duplicates, so a
// target can appear in several rows.
LRESULT CEditExercisesDlg::OnAddTarget(WORD, WORD, HWND, BOOL&) {
  const int source = m_helper.GetListSelection(IDC_EXERCISE_LAYOUT_TARGETS);
  if (source < 0) return 0;
  const LPARAM target = m_helper.GetListItemData(IDC_EXERCISE_LAYOUT_TARGETS, source);
  const int row = m_helper.AddListItem(IDC_EXERCISE_TARGETS,
                                       m_helper.GetListItemText(IDC_EXERCISE_LAYOUT_TARGETS, source, 0), target);
  m_helper.SetListSubItemText(IDC_EXERCISE_TARGETS, row, 1, L"1");
  // The new row has no pair in the exercise until CollectInto runs.
  m_rowsArePairs = false;
  HWND list = GetDlgItem(IDC_EXERCISE_TARGETS);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  m_helper.EnableItem(IDC_EXERCISE_REMOVE_TARGETS, true);
  return 0;
}

LRESULT CEditExercisesDlg::OnRemoveTargets(WORD, WORD, HWND, BOOL&) {
  // Runs from the last row upwards, so that a deletion does not shift rows still to be checked:
  // with rows 1 and 2 selected, 2 goes first and 1 keeps its index.
  for (int row = m_helper.GetListItemCount(IDC_EXERCISE_TARGETS) - 1; row >= 0; --row) {
    if (::SendDlgItemMessageW(m_hWnd, IDC_EXERCISE_TARGETS, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                              LVIS_SELECTED) != 0) {
      m_helper.DeleteListItem(IDC_EXERCISE_TARGETS, row);
      m_rowsArePairs = false;
    }
  }
  m_helper.EnableItem(IDC_EXERCISE_REMOVE_TARGETS, false);
  return 0;
}

LRESULT CEditExercisesDlg::OnTargetDoubleClick(int, LPNMHDR header, BOOL&) {
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
  const int row = m_helper.GetListSelection(IDC_EXERCISE_TARGETS);
  // Only the repeats column can be edited, and only on the selected row; a click outside the items
  // matches no row.
  if (row < 0 || click->iItem != row || click->iSubItem != 1) return 0;
  m_cellEditor.ShowAtCell(GetDlgItem(IDC_EXERCISE_TARGETS), row, 1);
  return 0;
}

LRESULT CEditExercisesDlg::OnCellEditDone(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int row = CellRow(lParam);
  const int column = CellColumn(lParam);
  wchar_t typedText[CListViewCellEditor::kMaxText] = {};
  ::GetWindowTextW(m_cellEditor.m_hWnd, typedText, CListViewCellEditor::kMaxText);
  const CString typed(typedText);
  // Hidden before the input is checked, so a rejected entry closes the editor too.
  m_cellEditor.ShowWindow(SW_HIDE);
  int repeats = 0;
  // Anything but 1 to 99 leaves the cell and the pair as they were.
  if (column != 1 || row < 0 || row >= m_helper.GetListItemCount(IDC_EXERCISE_TARGETS) ||
      !ParseTargetRepeats(typed, repeats))
    return 0;
  m_helper.SetListSubItemText(IDC_EXERCISE_TARGETS, row, 1, IntText(repeats));
  // Written through only while rows and pairs match. Otherwise the cell alone holds the new count
  // until CollectInto reads it.
  if (m_rowsArePairs && m_current && row < m_current->GetTargetCount()) m_current->SetTargetRepeats(row, repeats);
  return 0;
}

LRESULT CEditExercisesDlg::OnCellEditCancelled(UINT, WPARAM, LPARAM, BOOL&) {
  m_cellEditor.ShowWindow(SW_HIDE);
  return 0;
}

LRESULT CEditExercisesDlg::OnGun(WORD, WORD, HWND, BOOL&) {
  if (!m_current) return 0;
  // The gun is handed over directly, so after an accepted edit only the summaries need refreshing.
  if (m_dialogs.EditGun(m_hWnd, m_current->gun, ee::kExerciseEyeHeight, ee::kExerciseGunFlags) == 1) ShowSummaries();
  return 0;
}

LRESULT CEditExercisesDlg::OnRelease(WORD, WORD, HWND, BOOL&) {
  // The release-delay dialog keeps its own values; the exercise's delays are not changed here.
  m_dialogs.EditReleaseDelays(m_hWnd);
  return 0;
}

// The dialog works on its own four values, copied back only when it returns 1, so cancelling it
// leaves the exercise alone.
LRESULT CEditExercisesDlg::OnWind(WORD, WORD, HWND, BOOL&) {
  if (!m_current) return 0;
  CWindDlg wind(m_app);
  wind.lowestDirection = m_current->WindDirectionMin;
  wind.highestDirection = m_current->WindDirectionMax;
  wind.lowestSpeed = m_current->WindSpeedMin;
  wind.highestSpeed = m_current->WindSpeedMax;
  if (wind.DoModal(m_hWnd) != 1) return 0;
  // The exercise stores whole directions; the cast drops any fraction, so 45.7 would become 45.
  m_current->WindDirectionMin = static_cast<int>(wind.lowestDirection);
  m_current->WindDirectionMax = static_cast<int>(wind.highestDirection);
  m_current->WindSpeedMin = wind.lowestSpeed;
  m_current->WindSpeedMax = wind.highestSpeed;
  ShowSummaries();
  return 0;
}

// Same pattern as OnWind: the criteria are copied out, edited and copied back only on 1.
LRESULT CEditExercisesDlg::OnAccuracy(WORD, WORD, HWND, BOOL&) {
  if (!m_current) return 0;
  CHitCriteriaDlg accuracy(m_app);
  accuracy.criteria.mode = m_current->EnablePointingAccuracy;
  accuracy.criteria.size = m_current->PointingAccuracy;
  accuracy.criteria.nearest = m_current->MinHitDistance;
  accuracy.criteria.farthest = m_current->MaxHitDistance;
  if (accuracy.DoModal(m_hWnd) != 1) return 0;
  m_current->EnablePointingAccuracy = accuracy.criteria.mode;
  m_current->PointingAccuracy = accuracy.criteria.size;
  m_current->MinHitDistance = accuracy.criteria.nearest;
  m_current->MaxHitDistance = accuracy.criteria.farthest;
  ShowSummaries();
  return 0;
}

// Moves the plan's exercises into a new vector in row order: a plan A, B, C with rows C, A, B ends
// as C, A, B. Each move leaves a null slot behind, which is how the second loop finds the
// exercises not yet taken.
LRESULT CEditExercisesDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_plan->Name = m_helper.GetItemText(IDC_EXERCISE_PLAN_NAME);
  // The rows' order becomes the plan's.
  std::vector<std::unique_ptr<CExercise>> ordered;
  const int rows = m_helper.GetListItemCount(IDC_EXERCISE_LIST);
  for (int row = 0; row < rows; ++row) {
    CExercise* e = RowExercise(row);
    for (auto& held : m_plan->exercises)
      if (held.get() == e) ordered.push_back(std::move(held));
  }
  // An exercise without a row (none should be) stays at the end rather than being lost.
  for (auto& held : m_plan->exercises)
    if (held) ordered.push_back(std::move(held));
  m_plan->exercises = std::move(ordered);
  // m_current is still valid after the reordering, because only the owning pointers moved. This
  // last collect saves the target rows on screen.
  if (m_current) CollectInto(*m_current);
  EndDialog(1);
  return 0;
}

// Only ends the run; the plan's name and the row order are written by OnOk alone.
LRESULT CEditExercisesDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CEditExercisesDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Exercises");
  return 0;
}
