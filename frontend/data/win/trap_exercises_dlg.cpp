/*
 * Edits the trap exercises of a plan, or one exercise wrapped in a temporary plan. The list rows
 * carry raw pointers to exercises the plan owns, and m_current and m_selectedRow must name the
 * same one. Fields on screen reach m_current through CheckAndStore, which runs before a switch, a
 * new exercise or OK. Until then m_copy holds the chosen type and fixed-angle checks, and m_values
 * holds the layout values until OK. While m_showing is set, the list, name and field handlers
 * ignore changes the code itself makes.
 */
#include <utility>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "data/win/editor_dialogs.h"
#include "data/win/exercise_editor_dlgs.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"

namespace {

namespace ee = exercise_editing;

constexpr int kTrapEditorFixedPairs = exercise::kFixedAngleCount;

// Check boxes and angle boxes alternate in the control ids: pair 2 has its check at the first id
// plus 4 and its angle at plus 5. OnFixedCheck reverses this sum.
int TrapEditorCheckId(int i) { return IDC_EXERCISE_FIRST_FIXED_CHECK + 2 * i; }
int TrapEditorAngleId(int i) { return TrapEditorCheckId(i) + 1; }

}  // namespace

CEditTrapExercisesDlg::CEditTrapExercisesDlg(CAppData& app, ExerciseEditorDialogs& dialogs)
    : m_app(app), m_dialogs(dialogs) {}

CEditTrapExercisesDlg::~CEditTrapExercisesDlg() = default;

// Only stores the pointers and the mode; DoModal must follow, and returns -1 if the plan is null.
void CEditTrapExercisesDlg::SetPlan(ExercisePlan* plan, EngineIdSource* objects) {
  m_plan = plan;
  m_objects = objects;
  m_mode = kPlanMode;
}

INT_PTR CEditTrapExercisesDlg::DoModal(HWND owner) {
  if (m_plan == nullptr) return -1;
  return CDialogImpl<CEditTrapExercisesDlg>::DoModal(owner);
}

INT_PTR CEditTrapExercisesDlg::RunForExercise(HWND owner, CExercise& exercise, EngineIdSource* objects) {
  // The single-exercise plan makes no exercise of its own: its numbers are never drawn.
  ZeroRandom random;
  m_ownPlan = std::make_unique<ExercisePlan>(m_app, random, exercise::kLayoutPlan);
  // The plan's unique_ptr now holds an object the caller owns. It has to be released after the
  // dialog, or resetting m_ownPlan would delete the caller's exercise.
  m_ownPlan->exercises.emplace_back(&exercise);
  m_plan = m_ownPlan.get();
  m_objects = objects;
  m_mode = kExerciseMode;
  const INT_PTR result = CDialogImpl<CEditTrapExercisesDlg>::DoModal(owner);
  // The caller's exercise leaves the plan before the plan deletes what it holds.
  for (auto& held : m_ownPlan->exercises)
    if (held.get() == &exercise) (void)held.release();
  m_ownPlan.reset();
  m_copy.reset();
  // Both pointers led into the temporary plan or to the caller's exercise, so they are cleared. A
  // later DoModal without SetPlan then returns -1.
  m_plan = nullptr;
  m_current = nullptr;
  return result;
}

INT_PTR CEditTrapExercisesDlg::RunForPlan(HWND owner, ExercisePlan& plan, EngineIdSource* objects) {
  m_plan = &plan;
  m_objects = objects;
  m_mode = kTrainingPlanMode;
  return CDialogImpl<CEditTrapExercisesDlg>::DoModal(owner);
}

// Turns a row into the exercise stored as its item data. The row does not own it, so the pointer
// is good only while the plan holds that exercise.
CExercise* CEditTrapExercisesDlg::RowExercise(int row) const {
  if (row < 0) return nullptr;
  return reinterpret_cast<CExercise*>(m_helper.GetListItemData(IDC_EXERCISE_LIST, row));
}

void CEditTrapExercisesDlg::SelectRow(int row) {
  HWND list = GetDlgItem(IDC_EXERCISE_LIST);
  LVITEMW state{};
  // Index -1 applies the state to all rows, so the old selection and focus are cleared before one
  // row is selected. These messages raise change notifications, and callers that must not react to
  // them set m_showing first. A negative row leaves nothing selected.
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  if (row < 0) return;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

LRESULT CEditTrapExercisesDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Filling the controls raises the same notifications as typing, so they are muted until the
  // dialog is complete.
  m_showing = true;
  m_texts.LoadSubSection(RootMessageSection, L"TrapExercises");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(Text(ee::kCaption));
  m_imperial = !m_helper.UsesMetricUnits(true);
  m_helper.AddListColumn(IDC_EXERCISE_LIST, Text(ee::kListColumn), -1);
  m_helper.SetListFullRowStyle(IDC_EXERCISE_LIST);
  if (m_mode == kExerciseMode) {
    m_helper.HideGroup(IDC_EXERCISE_LIST_GROUP, 0);
    SetWindowText(Text(ee::kSingleExerciseCaption));
  } else if (m_plan->GetExerciseCount() == 0) {
    // An empty plan gets a first exercise, so that there is a current one to show and a row to
    // select.
    std::unique_ptr<CExercise> first = m_plan->MakeExercise();
    first->Name = Text(ee::kFirstExerciseName);
    m_plan->AddExercise(std::move(first));
  }
  // Rows in every mode: their order is the plan's on OK (the list is hidden for one exercise).
  for (const auto& e : m_plan->exercises)
    m_helper.AddListItem(IDC_EXERCISE_LIST, e->Name, reinterpret_cast<LPARAM>(e.get()));
  m_current = m_plan->GetExercise(0);
  m_selectedRow = 0;
  SelectRow(0);
  if (m_mode != kPlanMode) m_helper.HideGroup(IDC_EXERCISE_PLAN_GROUP, 0);
  if (m_mode == kExerciseMode) m_helper.SetItemReadOnly(IDC_EXERCISE_NAME, true);

  // The layout values are edited in this copy and go back to the plan in OnOk.
  m_values = {m_plan->TrapLayoutType, m_plan->Yardage, m_plan->NumStands, m_plan->StandAngle};
  // m_copy must match m_current before ShowExercise, which takes the type and the fixed-angle
  // checks from it.
  m_copy = m_plan->MakeExercise();
  if (m_current) m_copy->CopyFrom(*m_current);
  SetDlgItemText(IDC_EXERCISE_PLAN_NAME, m_plan->Name);

  for (int unit = 0; unit < ee::kWindUnitCount; ++unit)
    m_helper.AddComboItem(IDC_EXERCISE_WIND_UNIT, Text(ee::kFirstWindUnit + static_cast<unsigned>(unit)), unit);
  // A stored wind unit outside the list falls back to unit 0, because it chooses both the combo
  // entry and the conversion of the wind speeds.
  m_windUnit = m_app.WindUnits >= 0 && m_app.WindUnits < ee::kWindUnitCount ? m_app.WindUnits : 0;
  editor_dialogs::SelectCombo(m_hWnd, IDC_EXERCISE_WIND_UNIT, m_windUnit);
  SetDlgItemText(IDC_EXERCISE_HEIGHT_UNIT, Text(m_imperial ? ee::kFeet : ee::kMetres));
  SetDlgItemText(IDC_EXERCISE_SIZE_UNIT, Text(m_imperial ? ee::kInches : ee::kMetres));
  SetDlgItemText(IDC_EXERCISE_DISTANCE_UNIT, Text(m_imperial ? ee::kYards : ee::kMetres));
  m_helper.AddComboItem(IDC_EXERCISE_TYPE, Text(ee::kRandomAngleType), exercise::kRandomAngle);
  m_helper.AddComboItem(IDC_EXERCISE_TYPE, Text(ee::kFixedAngleType), exercise::kFixedAngle);
  for (int mode = 0; mode < ee::kAccuracyModeCount; ++mode)
    m_helper.AddComboItem(IDC_EXERCISE_ACCURACY_MODE, Text(ee::kFirstAccuracyMode + static_cast<unsigned>(mode)), mode);
  ShowExercise();
  EnableAccuracyControls();
  UpdateOk();
  UpdateButtons();
  CenterWindow(GetParent());
  m_showing = false;
  return TRUE;
}

// Puts the current exercise on screen. The type and the fixed-angle checks come from m_copy and
// the rest from m_current, so callers copy m_current into m_copy first.
void CEditTrapExercisesDlg::ShowExercise() {
  if (!m_current) return;
  // The earlier state is restored at the end rather than set to false. Called from OnInitDialog,
  // where m_showing is already true, it must leave the notifications muted.
  const bool wasShowing = m_showing;
  m_showing = true;
  m_helper.SelectComboByData(IDC_EXERCISE_TYPE, m_copy->ExerciseType);
  SetDlgItemText(IDC_EXERCISE_NAME, m_current->Name);
  FillStands(m_current->Stand);
  const TrapExerciseTexts t = ShowTrapExercise(*m_current, m_imperial, m_windUnit);
  // The table holds references to the strings in t, so t must outlive the loop that reads them.
  const struct {
    int id;
    const CString& text;
  } fields[] = {{IDC_TRAP_SPEED, t.speed},
                {IDC_TRAP_MAX_DELAY, t.maxDelay},
                {IDC_TRAP_MIN_DELAY, t.minDelay},
                {IDC_TRAP_MIN_WIND, t.minWind},
                {IDC_TRAP_MAX_WIND, t.maxWind},
                {IDC_TRAP_MIN_DIRECTION, t.minDirection},
                {IDC_TRAP_MAX_DIRECTION, t.maxDirection},
                {IDC_TRAP_CENTRE_LINE, t.centreLine},
                {IDC_TRAP_ANGLE, t.trapAngle},
                {IDC_TRAP_HEIGHT, t.height},
                {IDC_TRAP_ACCURACY_SIZE, t.accuracySize},
                {IDC_TRAP_NEAREST, t.nearest},
                {IDC_TRAP_FARTHEST, t.farthest}};
  for (const auto& f : fields) SetDlgItemText(f.id, f.text);
  for (int i = 0; i < kTrapEditorFixedPairs; ++i) {
    CheckDlgButton(TrapEditorCheckId(i), m_copy->FixedAnglesSelected[i] ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(TrapEditorAngleId(i), t.fixedAngles[i]);
  }
  m_helper.SelectComboByData(IDC_EXERCISE_ACCURACY_MODE, m_current->EnablePointingAccuracy);
  // Runs after the check boxes are set, because it reads them to decide which angle boxes are
  // enabled.
  ShowTypeControls();
  EnableAccuracyControls();
  m_changed = false;
  m_showing = wasShowing;
}

// Rebuilds the stand list from m_values, not from the plan, so a stand count changed in the layout
// dialog shows before OK. The item data are stand numbers from 1, so a value below 1 read back
// means no stand is selected.
void CEditTrapExercisesDlg::FillStands(int stand) {
  ::SendDlgItemMessageW(m_hWnd, IDC_EXERCISE_STAND, CB_RESETCONTENT, 0, 0);
  const int count = ClampStandCount(m_values.numStands);
  for (int n = 1; n <= count; ++n) {
    m_texts.SetIntItem(1, n);
    m_helper.AddComboItem(IDC_EXERCISE_STAND, m_texts.GetTextWithItems(ee::kStandEntry), n);
  }
  // A stand beyond the plan's count shows (and stores) the last one.
  m_helper.SelectComboByData(IDC_EXERCISE_STAND, StandWithinPlan(stand, m_values.numStands));
}

// Shows the group of the type in m_copy; a type that is neither random nor fixed hides both. The
// loop comes after the group calls so that it has the last word on the angle boxes: one is enabled
// only for the fixed type with its check box set.
void CEditTrapExercisesDlg::ShowTypeControls() {
  const bool random = m_copy->ExerciseType == exercise::kRandomAngle;
  const bool fixed = m_copy->ExerciseType == exercise::kFixedAngle;
  m_helper.ShowGroup(IDC_EXERCISE_RANDOM_GROUP, random ? SW_SHOW : SW_HIDE, random ? 1 : 0, 0);
  m_helper.ShowGroup(IDC_EXERCISE_FIXED_GROUP, fixed ? SW_SHOW : SW_HIDE, fixed ? 1 : 0, 0);
  for (int i = 0; i < kTrapEditorFixedPairs; ++i) {
    m_helper.EnableItem(TrapEditorCheckId(i), fixed);
    m_helper.EnableItem(TrapEditorAngleId(i), fixed && IsDlgButtonChecked(TrapEditorCheckId(i)) == BST_CHECKED);
  }
}

// Mode 1 enables the size fields, and mode 2 enables the size and the distance fields. Other
// values, including a missing selection, disable both sets.
void CEditTrapExercisesDlg::EnableAccuracyControls() {
  const int mode = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_ACCURACY_MODE));
  for (int id : {static_cast<int>(IDC_EXERCISE_SIZE_LABEL), static_cast<int>(IDC_TRAP_ACCURACY_SIZE),
                 static_cast<int>(IDC_EXERCISE_SIZE_UNIT)})
    m_helper.EnableItem(id, mode == 1 || mode == 2);
  for (int id : {static_cast<int>(IDC_EXERCISE_NEAREST_LABEL), static_cast<int>(IDC_EXERCISE_FARTHEST_LABEL),
                 static_cast<int>(IDC_TRAP_NEAREST), static_cast<int>(IDC_TRAP_FARTHEST),
                 static_cast<int>(IDC_EXERCISE_DISTANCE_UNIT)})
    m_helper.EnableItem(id, mode == 2);
}

// OK needs a name for the exercise and for the plan. With a single exercise the name is read-only
// and the plan group is hidden, so OK stays enabled there.
void CEditTrapExercisesDlg::UpdateOk() {
  const bool named = m_helper.GetItemTextLength(IDC_EXERCISE_NAME) > 0;
  const bool planNamed = m_helper.GetItemTextLength(IDC_EXERCISE_PLAN_NAME) > 0;
  m_helper.EnableItem(IDOK, m_mode == kExerciseMode || (named && planNamed));
}

// With three rows, row 0 can only move down and row 2 only up, since 2 < 3 - 1 fails. Without a
// selection the row is negative and both moves are disabled. Delete also needs a second row, so
// the list keeps at least one exercise.
void CEditTrapExercisesDlg::UpdateButtons() {
  const bool one = m_helper.GetListSelectedCount(IDC_EXERCISE_LIST) == 1;
  const int rows = m_helper.GetListItemCount(IDC_EXERCISE_LIST);
  const int row = m_helper.GetListSelection(IDC_EXERCISE_LIST);
  m_helper.EnableItem(IDC_EXERCISE_EXPORT, one);
  m_helper.EnableItem(IDC_EXERCISE_DELETE, one && rows > 1);
  m_helper.EnableItem(IDC_EXERCISE_UP, row > 0);
  m_helper.EnableItem(IDC_EXERCISE_DOWN, row >= 0 && row < rows - 1);
}

// Checks the fields and then writes them into m_current. Nothing is stored until the last check
// has passed, so a refusal leaves the exercise as it was and the caller must stop. With no current
// exercise it returns true, which OnDelete relies on when it selects another row.
bool CEditTrapExercisesDlg::CheckAndStore() {
  if (!m_current) return true;
  const int accuracyMode = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_ACCURACY_MODE));
  const auto value = [this](int id) { return m_helper.GetItemDouble(id); };
  // The checks work on the numbers as typed, in the units on screen; conversion is left to
  // StoreTrapExercise. The first failure ends the loop, so the user sees one warning at a time.
  for (const TrapExerciseCheck& c : TrapExerciseChecks(m_imperial, accuracyMode, value)) {
    bool passes = true;
    switch (c.kind) {
      case TrapExerciseCheck::kOrder:
        // Equal values pass: a minimum of 5 with a maximum of 5 is accepted, 6 with 5 is not.
        if (value(c.control) > value(c.secondControl)) {
          m_helper.ShowOrderWarning(Text(static_cast<unsigned>(c.label)), Text(static_cast<unsigned>(c.secondLabel)));
          passes = false;
        }
        break;
      case TrapExerciseCheck::kIntRange:
        passes = m_helper.ValidateIntRange(c.control, Text(static_cast<unsigned>(c.label)), static_cast<int>(c.minimum),
                                           static_cast<int>(c.maximum), true);
        break;
      case TrapExerciseCheck::kFloatRange:
        passes =
            m_helper.ValidateFloatRange(c.control, Text(static_cast<unsigned>(c.label)), c.minimum, c.maximum, true);
        break;
    }
    if (!passes) return false;
  }
  TrapExerciseFields f;
  f.name = m_helper.GetItemText(IDC_EXERCISE_NAME);
  f.stand = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_STAND));
  // With no stand selected, the exercise keeps its own stand, limited to the current stand count.
  if (f.stand < 1) f.stand = StandWithinPlan(m_current->Stand, m_values.numStands);
  f.type = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_TYPE));
  if (f.type != exercise::kRandomAngle && f.type != exercise::kFixedAngle) f.type = m_copy->ExerciseType;
  // The TRUE argument reads a signed number, so a minus sign is accepted. Text that is not a
  // number gives 0.
  f.speedPercent = static_cast<int>(GetDlgItemInt(IDC_TRAP_SPEED, nullptr, TRUE));
  f.maxDelay = value(IDC_TRAP_MAX_DELAY);
  f.minDelay = value(IDC_TRAP_MIN_DELAY);
  f.minWind = value(IDC_TRAP_MIN_WIND);
  f.maxWind = value(IDC_TRAP_MAX_WIND);
  f.windUnit = m_windUnit;
  f.minDirection = static_cast<int>(GetDlgItemInt(IDC_TRAP_MIN_DIRECTION, nullptr, TRUE));
  f.maxDirection = static_cast<int>(GetDlgItemInt(IDC_TRAP_MAX_DIRECTION, nullptr, TRUE));
  f.centreLine = value(IDC_TRAP_CENTRE_LINE);
  f.trapAngle = value(IDC_TRAP_ANGLE);
  f.height = value(IDC_TRAP_HEIGHT);
  for (int i = 0; i < kTrapEditorFixedPairs; ++i) {
    f.fixedSelected[i] = IsDlgButtonChecked(TrapEditorCheckId(i)) == BST_CHECKED;
    f.fixedAngles[i] = value(TrapEditorAngleId(i));
  }
  // A combo without a selection gives a negative value, which is stored as mode 0.
  f.accuracyMode = accuracyMode < 0 ? 0 : accuracyMode;
  f.accuracySize = value(IDC_TRAP_ACCURACY_SIZE);
  f.nearest = value(IDC_TRAP_NEAREST);
  f.farthest = value(IDC_TRAP_FARTHEST);
  StoreTrapExercise(f, m_imperial, *m_current);
  // Keeps the working copy equal to what was just stored, so that a later ShowExercise or
  // ShowTypeControls does not use an old type.
  m_copy->CopyFrom(*m_current);
  return true;
}

// Switches exercises when the list selection moves. m_current still names the old exercise when
// this runs, so the screen is stored into it before the pointer changes. The list also reports the
// row losing its selection; if no row is selected at that moment, only the buttons are updated.
LRESULT CEditTrapExercisesDlg::OnExerciseChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (m_showing || (change->uChanged & LVIF_STATE) == 0) return 0;
  const int row = m_helper.GetListSelection(IDC_EXERCISE_LIST);
  if (row >= 0 && row != m_selectedRow) {
    if (!CheckAndStore()) {
      // The refused exercise stays current and selected.
      m_showing = true;
      SelectRow(m_selectedRow);
      m_showing = false;
      return 0;
    }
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

// Copies the typed name into the list row at once, while the exercise itself gets it only in
// CheckAndStore. The row update is muted because it may report a list change.
LRESULT CEditTrapExercisesDlg::OnNameChange(WORD, WORD, HWND, BOOL&) {
  if (m_showing) return 0;
  if (m_selectedRow >= 0) {
    m_showing = true;
    m_helper.SetListItemText(IDC_EXERCISE_LIST, m_selectedRow, m_helper.GetItemText(IDC_EXERCISE_NAME));
    m_showing = false;
  }
  UpdateOk();
  m_changed = true;
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnPlanNameChange(WORD, WORD, HWND, BOOL&) {
  UpdateOk();
  return 0;
}

// Changes the type in m_copy only, to swap the visible group. m_current keeps its type until
// CheckAndStore reads the combo.
LRESULT CEditTrapExercisesDlg::OnTypeChange(WORD, WORD, HWND, BOOL&) {
  const int type = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_TYPE));
  if (type == exercise::kRandomAngle || type == exercise::kFixedAngle) m_copy->ExerciseType = type;
  ShowTypeControls();
  m_changed = true;
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnAccuracyModeChange(WORD, WORD, HWND, BOOL&) {
  EnableAccuracyControls();
  m_changed = true;
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnWindUnitChange(WORD, WORD, HWND, BOOL&) {
  const int unit = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_WIND_UNIT));
  // Choosing the same unit again returns early, so the texts are not converted and rounded for
  // nothing.
  if (unit < 0 || unit >= ee::kWindUnitCount || unit == m_windUnit) return 0;
  for (int id : {static_cast<int>(IDC_TRAP_MIN_WIND), static_cast<int>(IDC_TRAP_MAX_WIND)})
    SetDlgItemText(id, ConvertWindSpeedText(m_helper.GetItemDouble(id), m_windUnit, unit));
  // Set after the loop, which still needs the old unit to convert from. CheckAndStore passes
  // m_windUnit along with the two speeds, so the texts and the unit must change together.
  m_windUnit = unit;
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnFieldChange(WORD, WORD, HWND, BOOL&) {
  if (!m_showing) m_changed = true;
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnFixedCheck(WORD, WORD id, HWND, BOOL&) {
  const int i = (id - IDC_EXERCISE_FIRST_FIXED_CHECK) / 2;
  // Accepts only ids of check boxes. An offset of 4 gives pair 2, while 5 is that pair's angle box
  // and is refused. The remainder test also catches an offset of -1, which the division alone
  // would round to pair 0.
  if ((id - IDC_EXERCISE_FIRST_FIXED_CHECK) % 2 != 0 || i < 0 || i >= kTrapEditorFixedPairs) return 0;
  const bool checked = IsDlgButtonChecked(id) == BST_CHECKED;
  m_copy->FixedAnglesSelected[i] = checked ? 1 : 0;
  m_helper.EnableItem(TrapEditorAngleId(i), checked);
  // The focus moves after the box is enabled, as a disabled control cannot take it.
  if (checked) GotoDlgCtrl(GetDlgItem(TrapEditorAngleId(i)));
  m_changed = true;
  return 0;
}

// Stores the exercise on screen first, and makes no new one if its fields are refused.
LRESULT CEditTrapExercisesDlg::OnNew(WORD, WORD, HWND, BOOL&) {
  if (!CheckAndStore()) return 0;
  std::unique_ptr<CExercise> made = m_plan->MakeExercise();
  made->Name = NewExerciseName(*m_plan, [this](unsigned n) { return Text(n); });
  m_current = m_plan->AddExercise(std::move(made));
  m_copy->CopyFrom(*m_current);
  // m_current is already the new exercise while the screen still shows the old one. An unmuted
  // selection change would call CheckAndStore and write the old fields into the new exercise.
  m_showing = true;
  m_selectedRow = m_helper.AddListItem(IDC_EXERCISE_LIST, m_current->Name, reinterpret_cast<LPARAM>(m_current));
  SelectRow(m_selectedRow);
  m_showing = false;
  ShowExercise();
  UpdateOk();
  UpdateButtons();
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
  const int row = m_selectedRow;
  if (!m_current || row < 0 || m_helper.GetListItemCount(IDC_EXERCISE_LIST) < 2) return 0;
  m_texts.SetStringItem(1, m_current->Name);
  if (m_helper.ShowMessage(m_texts.GetTextWithItems(ee::kDeleteQuestion), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // Out of the plan, then its row gone, then the exercise itself.
  std::unique_ptr<CExercise> removed = m_plan->RemoveExercise(m_current);
  // With no current exercise and no selected row, the selection changes below count as a move to a
  // new row, and CheckAndStore lets them pass without storing the deleted exercise's fields.
  m_current = nullptr;
  m_selectedRow = -1;
  m_showing = true;
  m_helper.DeleteListItem(IDC_EXERCISE_LIST, row);
  m_showing = false;
  // The exercise is destroyed only now because its row held a pointer to it until the row was
  // deleted.
  removed.reset();
  SelectRow(row > 0 ? row - 1 : 0);
  SelectRow(0);
  if (m_selectedRow != 0) {  // the selection was already on row 0: no change came
    m_current = RowExercise(0);
    m_selectedRow = 0;
    if (m_current) {
      m_copy->CopyFrom(*m_current);
      ShowExercise();
    }
  }
  UpdateButtons();
  return 0;
}

// Swaps two rows and leaves the plan's own order alone until OnOk. Moving row 2 up swaps it with
// row 1 and makes m_selectedRow 1; m_current stays the same exercise, so its fields need neither
// storing nor showing again. A move past either end does nothing.
LRESULT CEditTrapExercisesDlg::OnMove(WORD, WORD id, HWND, BOOL&) {
  const int row = m_selectedRow;
  const int other = id == IDC_EXERCISE_UP ? row - 1 : row + 1;
  if (row < 0 || other < 0 || other >= m_helper.GetListItemCount(IDC_EXERCISE_LIST)) return 0;
  m_showing = true;
  m_helper.SwapListItems(IDC_EXERCISE_LIST, row, other);
  m_selectedRow = other;
  SelectRow(other);
  m_showing = false;
  UpdateButtons();
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnExport(WORD, WORD, HWND, BOOL&) {
  if (m_current) ExportExercise(m_hWnd, m_texts, m_dialogs, *m_current);
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnTrapLayout(WORD, WORD, HWND, BOOL&) {
  // The layout dialog works on a copy, so m_values stays as it was unless the dialog returns 1.
  TrapLayoutValues values = m_values;
  if (m_dialogs.DefineTrapLayout(m_hWnd, values, m_objects) != 1) return 0;
  const bool standsChanged = values.numStands != m_values.numStands;
  m_values = values;
  if (!standsChanged) return 0;
  m_changed = true;
  // The stand list follows at once; the stand shown stays, or becomes the last one.
  const int stand = static_cast<int>(m_helper.GetComboSelData(IDC_EXERCISE_STAND));
  m_showing = true;
  // FillStands counts the stands from m_values, which therefore has to be updated before this
  // call. Without a selection, the stand of the current exercise is used, or 1 if there is none.
  FillStands(stand >= 1 ? stand : (m_current ? m_current->Stand : 1));
  m_showing = false;
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  if (!CheckAndStore()) return 0;
  m_plan->Name = m_helper.GetItemText(IDC_EXERCISE_PLAN_NAME);
  m_plan->TrapLayoutType = m_values.trapLayoutType;
  m_plan->Yardage = m_values.yardage;
  m_plan->NumStands = m_values.numStands;
  m_plan->StandAngle = m_values.standAngle;
  // Rebuilds the plan in the order of the rows. If the plan holds A, B, C and the rows read C, A,
  // B, the pointers are moved out in that order. Each move leaves a null behind, which the test on
  // held skips in later passes.
  std::vector<std::unique_ptr<CExercise>> ordered;
  const int rows = m_helper.GetListItemCount(IDC_EXERCISE_LIST);
  for (int row = 0; row < rows; ++row) {
    CExercise* e = RowExercise(row);
    for (auto& held : m_plan->exercises)
      if (held && held.get() == e) ordered.push_back(std::move(held));
  }
  // Exercises that matched no row are appended; otherwise replacing the vector below would delete
  // them.
  for (auto& held : m_plan->exercises)
    if (held) ordered.push_back(std::move(held));
  m_plan->exercises = std::move(ordered);
  EndDialog(1);
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CEditTrapExercisesDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"TrapExercises");
  return 0;
}
