// CExerciseFormView: the form pane while a training or a squad is shot (template 251 in vk2.rc,
// a child dialog): the shooter and his gun, the exercise or (for a squad) the stand, the round,
// the exercise's target speed and trap angle, the status lamp, start/stop and close, the
// exercise's editor and the gun's commands. Sessions drive it with the panel messages
// WM_USER+110 to +113; everything else it needs of the frame comes through ExerciseFormFrame.
//
//   CExerciseFormView form(framePort, app, editorDialogs);   // ports given at construction
//   form.Create(formSplitter);
//   form.SetPlanMode(true);  form.SetShooter(user, gun);
#pragma once
#include <windows.h>

#include <memory>

#include "app/exercise_form_core.h"
#include "data/random_source.h"
#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/panels/win/status_lamp.h"
#include "platform/core/cstring.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/tooltip_dialog.h"

class CAppData;
class CExercise;
class CInteractivePictureControl;
class ExerciseEditorDialogs;

enum ExerciseFormControl : int {
  kExerciseFormTemplate = 251,
  kExerciseFormStart = 1001,
  kExerciseFormEdit = 1002,
  kExerciseFormClose = 1009,
  kExerciseFormValue = 1011,
  kExerciseFormUsers = 1044,
  kExerciseFormSpeed = 1045,
  kExerciseFormGuns = 1139,
  kExerciseFormAngle = 1163,
  kExerciseFormShooterGroup = 1219,
  kExerciseFormGunGroup = 1220,
  kExerciseFormAlignMuzzle = 1225,
  kExerciseFormRound = 1291,
  kExerciseFormUnit = 1296,
  kExerciseFormTitle = 1306,
  kExerciseFormSecondGroup = 1360,
  kExerciseFormAddGun = 1358,
  kExerciseFormEditGun = 1359,
  kExerciseFormTargets = 1362,
  kExerciseFormLamp = 1522,
};

class CExerciseFormView : public CDialogImpl<CExerciseFormView>, public CToolTipDialog<CExerciseFormView> {
 public:
  enum { IDD = kExerciseFormTemplate };

  CExerciseFormView(ExerciseFormFrame& frame, CAppData& app, ExerciseEditorDialogs& editors);
  ~CExerciseFormView() override;
  CExerciseFormView(const CExerciseFormView&) = delete;
  CExerciseFormView& operator=(const CExerciseFormView&) = delete;

  BEGIN_MSG_MAP(CExerciseFormView)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_RANGE_HANDLER(WM_USER + 110, WM_USER + 113, OnPanelMessage)
  END_MSG_MAP()

  HWND Create(HWND parent) { return CDialogImpl<CExerciseFormView>::Create(parent); }

  // Squad (true) or training: 1306's and 1009's texts, 1002 only in a training, laid out again.
  void SetPlanMode(bool squad);
  bool IsSquadMode() const { return m_squad; }
  void ShowExercise(const CExercise& exercise);
  // 1362 in a training: the plan's exercises or the layout-target exercise's next target.
  void FillTargetCombo();
  // 1362 in a squad: the layout's stands, the station's entry selected.
  void FillStandCombo();
  void SelectStation(int station);
  void SelectTargetEntry(int index);
  void SetShooter(CUserDetails* user, CGunDetails* gun);
  void SetShotNumber(int n);
  void ShowRound(int rounds);
  void ClearRound();
  void SetProgressLamp(COLORREF colour, int value);
  void SetItemValue(double value);
  void SetItemValuePair(double first, double second);
  void UpdateModeText();
  int LastExerciseIndex() const { return m_lastExerciseIndex; }
  const StatusLamp& Lamp() const { return m_lamp; }

 private:
  ExerciseFormFrame& m_frame;
  CAppData& m_app;
  ExerciseEditorDialogs& m_editors;
  CPanelViewHelper m_panel;
  StatusLamp m_lamp;
  std::unique_ptr<CExercise> m_copy;
  bool m_squad = false;
  int m_lastExerciseIndex = -1;
  CInteractivePictureControl* m_pictures[2] = {};
  CString m_tipTexts[2];
  CString m_autoReleaseTip;
  HFONT m_roundFont = nullptr;
  // The copy is shown and edited, never shot: it draws no random numbers.
  ZeroRandom m_noRandom;

  void Layout();
  void OnEditExercise();
  void OnGunChanged();
  void OnExerciseChosen();
  LRESULT OnMouse(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMeasureItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPanelMessage(UINT, WPARAM, LPARAM, BOOL&);
};
