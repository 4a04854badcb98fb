// CMainFormView: the form in the frame's form pane (template 201): the shooter and gun with
// their add and edit pictures, the layout's target list, start/stop, the stop-motion slider, the
// distance and clock readouts, the note, the replay navigation and the round's status lamp. It
// decides nothing of the shooting: each action goes to the frame (MainFormFrame), and the frame
// calls the operations below to show its state.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "app/main_form_core.h"
#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/panels/win/status_lamp.h"
#include "platform/core/cstring.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/tooltip_dialog.h"

class CAppData;
class CInteractivePictureControl;
class ProjectorMessageTarget;
class CWorldDefinition;
struct PanelMessage;

// Controls of the form.
enum MainFormControl : int {
  kFormShooterLine = 1000,
  kFormProjectedTargets = 1001,
  kFormStartStop = 1003,
  kFormTitle = 1005,
  kFormResetScore = 1008,
  kFormClock = 1010,
  kFormDistance = 1011,
  kFormUsers = 1044,
  kFormStopMotion = 1074,
  kFormNextShot = 1113,
  kFormPreviousShot = 1114,
  kFormGuns = 1139,
  kFormShooterGroup = 1219,
  kFormGunGroup = 1220,
  kFormNoteGroup = 1221,
  kFormNote = 1223,
  kFormAlignMuzzle = 1225,
  kFormReplayGroup = 1226,
  kFormLeaveReplay = 1227,
  kFormResetScore2 = 1228,
  kFormReplayPosition = 1229,
  kFormStopMotionGroup = 1254,
  kFormLeaveStopMotion = 1262,
  kFormDistanceUnit = 1296,
  kFormAddUser = 1356,
  kFormEditUser = 1357,
  kFormAddGun = 1358,
  kFormEditGun = 1359,
  kFormTargets = 1362,
  kFormScoreItems = 1410,
  kFormLamp = 1522,
};

// The user's questions when he has no usable gun (message 419, his password, the user dialog);
// the main form's and the rifle panel's shooter lists ask them.
class FormQuestions : public ShooterChoiceQuestions {
 public:
  // The projector's wall shows the password question while the window exists (null: none).
  FormQuestions(HWND form, CAppData& app, MainFormFrame& frame, ProjectorMessageTarget* projector = nullptr)
      : m_form(form), m_app(&app), m_frame(&frame), m_projector(projector) {}
  bool AddGunForUser(CUserDetails* user) override;

 private:
  HWND m_form;
  CAppData* m_app;
  MainFormFrame* m_frame;
  ProjectorMessageTarget* m_projector;
};

class CMainFormView : public CDialogImpl<CMainFormView>, public CToolTipDialog<CMainFormView> {
 public:
  enum { IDD = 201 };

  BEGIN_MSG_MAP(CMainFormView)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_RANGE_HANDLER(WM_USER + 110, WM_USER + 113, OnPanelMessage)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

  // Set by the frame before the form is created.
  MainFormFrame* frame = nullptr;
  CAppData* app = nullptr;
  // The projector window's message for the password question (unset or null: none).
  std::function<ProjectorMessageTarget*()> projectorMessage;

  // ---- operations ----
  void ShowShooter(CUserDetails* user, CGunDetails* gun, const wchar_t* note);
  void ResetStopMotion();
  // The slider at a point another control chose (the target tools panel's), stop motion shown.
  void ShowStopMotionPosition(int position);
  void UpdateStopMotion();
  void SetReplayMode(bool replay);
  void ShowReplayPosition(int shot, int count);
  void ShowReplayShooter(CUserDetails* user, CGunDetails* gun);
  void SelectTarget(CWorldDefinition& layout, int round, int target);
  void SetNote(const wchar_t* text);
  void ShowTargetDistance(double value);
  void ShowTargetDistance(double first, double second);
  void ShowScoreItems(int show);
  // Mode 1: the stop-motion button; 2: the projected-targets button (enabled when the frame's
  // first game target has no motion).
  void SetModeButtons(int mode, bool firstGameTargetStill = false);
  // The local time, then the engine's two clock values.
  void ShowClock(int first, int second);
  void SetUnitText();
  // Item 1005, shown only with a text: empty, it would still cover the groups' captions.
  void SetTitle(const wchar_t* text);
  void SetProgressLamp(COLORREF colour, int time);
  BOOL PreTranslateMessage(MSG* msg);
  // Lays the groups out for the current size and mode.
  void LayoutForm();

  CPanelViewHelper& Panel() { return m_panel; }
  StatusLamp& Lamp() { return m_lamp; }
  int StopMotionPosition() const { return m_stopMotionPosition; }
  bool ReplayMode() const { return m_replay; }
  HMENU AddGunMenu() const { return m_addGunMenu; }

 private:
  CPanelViewHelper m_panel;
  HMENU m_addGunMenu = nullptr;
  HFONT m_noteFont = nullptr;
  CInteractivePictureControl* m_pictures[4] = {};
  int m_stopMotionPosition = 0;
  bool m_replay = false;
  StatusLamp m_lamp;
  CString m_tipTexts[6];

  LRESULT OnMouse(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMeasureItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPanelMessage(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

  void OnShooterOrGunChanged();
  void OnTargetChosen();
  void OnAddGunClicked();
  FormBox Box(int id) const;
  void Move(int id, const FormBox& box);
  void MoveGroupBy(int group, const int* members, int count, int dx);
};
