// The exercise editors. CEditExercisesDlg (template 264, section "Exercises") edits a plan's
// layout-target exercises: their names and order, each one's layout, targets and repeats, and
// its gun, wind and hit criteria through their own dialogs. CEditTrapExercisesDlg (template 249,
// section "TrapExercises") edits trap exercises in place and checks every field before it keeps
// them. Both edit a plan, or one exercise (RunForExercise); saving is the caller's.
//
//   CEditTrapExercisesDlg dlg(app, dialogs);
//   dlg.SetPlan(&plan, &engineObjects);
//   if (dlg.DoModal(owner) == 1) plan.Save();
//
// The dialogs of other items (the gun editor, the release delays, the layout chooser, the trap
// layout, the exchange and save dialogs) come through ExerciseEditorDialogs, which the program
// gives at construction.
#pragma once
#include <windows.h>

#include <memory>

#include "data/exercise_editing.h"
#include "foundation/controls/win/list_view_cell_editor.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

class CAppData;
class CExercise;
class CGunDetails;
class CWorldDefinition;
class EngineIdSource;
class ExercisePlan;

enum ExerciseEditorTemplates {
  IDD_EDIT_TRAP_EXERCISES = 249,
  IDD_EDIT_EXERCISES = 264,
};

enum ExerciseEditorControl : int {
  IDC_EXERCISE_NEW = 1001,
  IDC_EXERCISE_DELETE = 1002,
  IDC_EXERCISE_LAYOUT = 1003,  // the layout-target editor's layout; the trap editor's trap layout
  IDC_EXERCISE_EXPORT = 1004,
  IDC_EXERCISE_GUN = 1014,
  IDC_EXERCISE_RELEASE = 1015,
  IDC_EXERCISE_WIND = 1016,
  IDC_EXERCISE_ACCURACY = 1017,
  IDC_EXERCISE_TYPE = 1138,
  IDC_EXERCISE_LAYOUT_NAME = 1190,
  IDC_EXERCISE_GUN_SUMMARY = 1191,
  IDC_EXERCISE_RELEASE_SUMMARY = 1192,
  IDC_EXERCISE_WIND_SUMMARY = 1193,
  IDC_EXERCISE_LIST = 1263,
  IDC_EXERCISE_NAME = 1264,
  IDC_EXERCISE_HEIGHT_UNIT = 1266,
  IDC_EXERCISE_FIXED_GROUP = 1267,
  IDC_EXERCISE_RANDOM_GROUP = 1268,
  IDC_EXERCISE_FIRST_FIXED_CHECK = 1269,  // checks 1269, 1271, ... 1287; each angle edit is check + 1
  IDC_EXERCISE_LIST_GROUP = 1293,
  IDC_EXERCISE_STAND = 1295,
  IDC_EXERCISE_DISTANCE_UNIT = 1304,
  IDC_EXERCISE_SIZE_UNIT = 1305,
  IDC_EXERCISE_TARGETS = 1365,
  IDC_EXERCISE_ACCURACY_MODE = 1378,  // the trap editor's combo; the layout editor's summary edit
  IDC_EXERCISE_CELL_EDIT = 1381,
  IDC_EXERCISE_ADD_TARGET = 1383,
  IDC_EXERCISE_LAYOUT_TARGETS = 1384,
  IDC_EXERCISE_REMOVE_TARGETS = 1385,
  IDC_EXERCISE_PLAN_GROUP = 1435,
  IDC_EXERCISE_PLAN_NAME = 1436,
  IDC_EXERCISE_UP = 1437,
  IDC_EXERCISE_DOWN = 1438,
  IDC_EXERCISE_WIND_UNIT = 1453,
  IDC_EXERCISE_NEAREST_LABEL = 1456,
  IDC_EXERCISE_FARTHEST_LABEL = 1457,
  IDC_EXERCISE_SIZE_LABEL = 1458,
};

// A trap plan's stand layout as the trap layout dialog edits it.
struct TrapLayoutValues {
  int trapLayoutType = 0;
  double yardage = 0;  // metres
  int numStands = 5;
  double standAngle = 0;
};

class ExerciseEditorDialogs {
 public:
  virtual ~ExerciseEditorDialogs() = default;
  // The gun editor on an exercise's gun (no shooter): 1 after OK with the gun changed.
  virtual int EditGun(HWND owner, CGunDetails& gun, double eyeHeight, unsigned modeFlags) = 0;
  // The release-delay dialog with its own values; nothing comes back to the exercise.
  virtual int EditReleaseDelays(HWND owner) = 0;
  // The layout chooser from the current layout file: 1 with the chosen layout's path.
  virtual int ChooseLayout(HWND owner, const CString& currentLayout, CString& chosenPath) = 0;
  // The trap layout dialog (stand distance in metres, the engine's object ids for its markers):
  // 1 after OK with the values changed.
  virtual int DefineTrapLayout(HWND owner, TrapLayoutValues& values, EngineIdSource* objects) = 0;
  // The exchange dialog before an export: 1 to go on, with its e-mail and guidance texts.
  virtual int Exchange(HWND owner, CString& email, CString& guidance) = 0;
  // The save dialog: true with the chosen name in file.lpstrFile.
  virtual bool SaveFile(OPENFILENAMEW& file) = 0;
};

// The gun editor's mode and eye height for an exercise's gun.
namespace exercise_editing {
constexpr unsigned kExerciseGunFlags = 10;
constexpr double kExerciseEyeHeight = 1.8;
}  // namespace exercise_editing

// The export of the current exercise, shared by both editors: save dialog (title 190, filter
// 191), the exchange dialog, ".vkx" added to a name without extension, the exercise written
// alone; a failure is told with 192 (path, error) under title 190.
void ExportExercise(HWND owner, CMessageSection& texts, ExerciseEditorDialogs& dialogs, CExercise& exercise);

class CEditExercisesDlg : public CDialogImpl<CEditExercisesDlg> {
 public:
  enum { IDD = IDD_EDIT_EXERCISES };
  CEditExercisesDlg(CAppData& app, ExerciseEditorDialogs& dialogs);
  ~CEditExercisesDlg() override;

  // Plan mode: the plan, its layout file. 1 OK, 2 Cancel.
  void SetPlan(ExercisePlan* plan, const CString& layoutFile);
  INT_PTR DoModal(HWND owner);
  // One exercise, on a plan of its own that gives it back before it goes; the edits stay in it.
  INT_PTR RunForExercise(HWND owner, CExercise& exercise, const CString& layoutFile);

  const CString& LayoutFile() const { return m_layoutFile; }
  CWorldDefinition* LoadedLayout() const { return m_layout.get(); }

  BEGIN_MSG_MAP(CEditExercisesDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kCellEditDone, OnCellEditDone)
    MESSAGE_HANDLER(kCellEditCancelled, OnCellEditCancelled)
    NOTIFY_HANDLER(IDC_EXERCISE_LIST, LVN_ITEMCHANGED, OnExerciseChanged)
    NOTIFY_HANDLER(IDC_EXERCISE_LAYOUT_TARGETS, NM_DBLCLK, OnLayoutTargetDoubleClick)
    NOTIFY_HANDLER(IDC_EXERCISE_LAYOUT_TARGETS, LVN_ITEMCHANGED, OnTargetListChanged)
    NOTIFY_HANDLER(IDC_EXERCISE_TARGETS, LVN_ITEMCHANGED, OnTargetListChanged)
    NOTIFY_HANDLER(IDC_EXERCISE_TARGETS, NM_DBLCLK, OnTargetDoubleClick)
    COMMAND_HANDLER(IDC_EXERCISE_NAME, EN_CHANGE, OnNameChange)
    COMMAND_ID_HANDLER(IDC_EXERCISE_NEW, OnNew)
    COMMAND_ID_HANDLER(IDC_EXERCISE_UP, OnMove)
    COMMAND_ID_HANDLER(IDC_EXERCISE_DOWN, OnMove)
    COMMAND_ID_HANDLER(IDC_EXERCISE_LAYOUT, OnChooseLayout)
    COMMAND_ID_HANDLER(IDC_EXERCISE_ADD_TARGET, OnAddTarget)
    COMMAND_ID_HANDLER(IDC_EXERCISE_REMOVE_TARGETS, OnRemoveTargets)
    COMMAND_ID_HANDLER(IDC_EXERCISE_GUN, OnGun)
    COMMAND_ID_HANDLER(IDC_EXERCISE_RELEASE, OnRelease)
    COMMAND_ID_HANDLER(IDC_EXERCISE_WIND, OnWind)
    COMMAND_ID_HANDLER(IDC_EXERCISE_ACCURACY, OnAccuracy)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ExerciseEditorDialogs& m_dialogs;
  ExercisePlan* m_plan = nullptr;
  std::unique_ptr<ExercisePlan> m_ownPlan;  // single-exercise mode
  CExercise* m_current = nullptr;
  std::unique_ptr<CExercise> m_copy;
  CString m_layoutFile;
  CString m_layoutName;
  std::unique_ptr<CWorldDefinition> m_layout;
  int m_selectedRow = -1;
  bool m_single = false;
  bool m_renaming = false;
  // The rows of 1365 are the current exercise's pairs one to one (nothing added or removed
  // since shown, no hidden pair): only then does a typed repeat reach its pair at once.
  bool m_rowsArePairs = false;
  CMessageSection m_texts;
  CDialogHelper m_helper;
  CListViewCellEditor m_cellEditor;

  CString Text(unsigned n) { return CString(m_texts.GetText(n)); }
  void LoadLayout();
  void ShowExercise();
  void ShowSummaries();
  void CollectInto(CExercise& exercise);
  void SelectRow(int row);
  void UpdateButtons();
  CExercise* RowExercise(int row) const;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCellEditDone(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCellEditCancelled(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnExerciseChanged(int, LPNMHDR, BOOL&);
  LRESULT OnLayoutTargetDoubleClick(int, LPNMHDR, BOOL&);
  LRESULT OnTargetListChanged(int, LPNMHDR, BOOL&);
  LRESULT OnTargetDoubleClick(int, LPNMHDR, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNew(WORD, WORD, HWND, BOOL&);
  LRESULT OnMove(WORD, WORD id, HWND, BOOL&);
  LRESULT OnChooseLayout(WORD, WORD, HWND, BOOL&);
  LRESULT OnAddTarget(WORD, WORD, HWND, BOOL&);
  LRESULT OnRemoveTargets(WORD, WORD, HWND, BOOL&);
  LRESULT OnGun(WORD, WORD, HWND, BOOL&);
  LRESULT OnRelease(WORD, WORD, HWND, BOOL&);
  LRESULT OnWind(WORD, WORD, HWND, BOOL&);
  LRESULT OnAccuracy(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CEditTrapExercisesDlg : public CDialogImpl<CEditTrapExercisesDlg> {
 public:
  enum { IDD = IDD_EDIT_TRAP_EXERCISES };
  enum Mode { kPlanMode = 0, kExerciseMode = 1, kTrainingPlanMode = 2 };
  CEditTrapExercisesDlg(CAppData& app, ExerciseEditorDialogs& dialogs);
  ~CEditTrapExercisesDlg() override;

  // Mode 0: the plan and the engine's object list (for the trap layout dialog).
  void SetPlan(ExercisePlan* plan, EngineIdSource* objects);
  INT_PTR DoModal(HWND owner);
  // Mode 1: one exercise on a plan of its own that gives it back before it goes.
  INT_PTR RunForExercise(HWND owner, CExercise& exercise, EngineIdSource* objects);
  // Mode 2: a training shooter's plan, its first exercise current.
  INT_PTR RunForPlan(HWND owner, ExercisePlan& plan, EngineIdSource* objects);

  const TrapLayoutValues& LayoutValues() const { return m_values; }

  BEGIN_MSG_MAP(CEditTrapExercisesDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    NOTIFY_HANDLER(IDC_EXERCISE_LIST, LVN_ITEMCHANGED, OnExerciseChanged)
    COMMAND_HANDLER(IDC_EXERCISE_NAME, EN_CHANGE, OnNameChange)
    COMMAND_HANDLER(IDC_EXERCISE_PLAN_NAME, EN_CHANGE, OnPlanNameChange)
    COMMAND_HANDLER(IDC_EXERCISE_TYPE, CBN_SELCHANGE, OnTypeChange)
    COMMAND_HANDLER(IDC_EXERCISE_ACCURACY_MODE, CBN_SELCHANGE, OnAccuracyModeChange)
    COMMAND_HANDLER(IDC_EXERCISE_WIND_UNIT, CBN_SELCHANGE, OnWindUnitChange)
    COMMAND_HANDLER(IDC_EXERCISE_STAND, CBN_SELCHANGE, OnFieldChange)
    COMMAND_CODE_HANDLER(EN_CHANGE, OnFieldChange)
    COMMAND_ID_HANDLER(IDC_EXERCISE_NEW, OnNew)
    COMMAND_ID_HANDLER(IDC_EXERCISE_DELETE, OnDelete)
    COMMAND_ID_HANDLER(IDC_EXERCISE_UP, OnMove)
    COMMAND_ID_HANDLER(IDC_EXERCISE_DOWN, OnMove)
    COMMAND_ID_HANDLER(IDC_EXERCISE_EXPORT, OnExport)
    COMMAND_ID_HANDLER(IDC_EXERCISE_LAYOUT, OnTrapLayout)
    COMMAND_RANGE_HANDLER(IDC_EXERCISE_FIRST_FIXED_CHECK, IDC_EXERCISE_FIRST_FIXED_CHECK + 18, OnFixedCheck)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ExerciseEditorDialogs& m_dialogs;
  ExercisePlan* m_plan = nullptr;
  std::unique_ptr<ExercisePlan> m_ownPlan;  // mode 1
  CExercise* m_current = nullptr;
  std::unique_ptr<CExercise> m_copy;
  EngineIdSource* m_objects = nullptr;
  int m_mode = kPlanMode;
  TrapLayoutValues m_values;
  int m_selectedRow = -1;
  bool m_changed = false;
  bool m_showing = false;  // fields being written: their changes are not edits
  bool m_imperial = false;
  int m_windUnit = 0;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  CString Text(unsigned n) { return CString(m_texts.GetText(n)); }
  void ShowExercise();
  // 1295 refilled with the plan's stands, the stand selected (the last one beyond them).
  void FillStands(int stand);
  void ShowTypeControls();
  void EnableAccuracyControls();
  void UpdateOk();
  void UpdateButtons();
  bool CheckAndStore();
  CExercise* RowExercise(int row) const;
  void SelectRow(int row);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnExerciseChanged(int, LPNMHDR, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnPlanNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnTypeChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnAccuracyModeChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnWindUnitChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnFieldChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNew(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
  LRESULT OnMove(WORD, WORD id, HWND, BOOL&);
  LRESULT OnExport(WORD, WORD, HWND, BOOL&);
  LRESULT OnTrapLayout(WORD, WORD, HWND, BOOL&);
  LRESULT OnFixedCheck(WORD, WORD id, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
