// CRiflePanelView: the form pane while rifle shooting runs (template 34301 in vk2.rc, its own
// texts in section "RiflePanel"): the shooter and gun
// with their add and edit pictures, start/stop and the next target, and the sight adjustment in
// millimetres, one default pair or one pair per target of the round (modes/rifle_adjustments),
// handed to the running session as its aim offset.
//
//   panel.frame = this;  panel.core = this;  panel.app = &app;  panel.Create(formSplitter);
//   panel.SetContext(app.TargetAdjustX, app.TargetAdjustY);
//   panel.ShowShooter(currentUser, currentGun);
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "foundation/panels/win/panel_view_helper.h"
#include "modes/rifle_adjustments.h"
#include "platform/core/cstring.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/tooltip_dialog.h"

class CAppData;
class CGunDetails;
class CInteractivePictureControl;
class FrameCore;
class MainFormFrame;
class PrecisionEngine;
class ProjectorMessageTarget;
class CUserDetails;
class CWorldDefinition;

enum RiflePanelControl : int {
  kRiflePanelTemplate = 34301,
  kRifleShooterLine = 1000,
  kRifleStartStop = 1003,
  kRifleUsers = 1044,
  kRifleStands = 1362,
  kRifleGuns = 1139,
  kRifleChooseShooter = 1183,
  kRifleShooterGroup = 1219,
  kRifleGunGroup = 1220,
  kRifleAdjustGroup = 1221,
  kRifleAlignMuzzle = 1225,
  kRifleAddUser = 1356,
  kRifleEditUser = 1357,
  kRifleAddGun = 1358,
  kRifleEditGun = 1359,
  kRifleAdjustX = 1378,
  kRifleAdjustY = 1379,
  kRifleScale = 1585,
  kRiflePrecisionX = 1751,
  kRiflePrecisionY = 1752,
  kRifleNextTarget = 1753,
  kRiflePreviousEntry = 1755,
  kRifleNextEntry = 1756,
  kRifleSingleEntry = 1800,
};

class CRiflePanelView : public CDialogImpl<CRiflePanelView>, public CToolTipDialog<CRiflePanelView> {
 public:
  enum { IDD = kRiflePanelTemplate };

  BEGIN_MSG_MAP(CRiflePanelView)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
  END_MSG_MAP()

  // Set by the frame before the panel is created: its form actions (as the main form's) and its
  // sessions.
  MainFormFrame* frame = nullptr;
  FrameCore* core = nullptr;
  CAppData* app = nullptr;
  // The projector window's message for the password question (unset or null: none).
  std::function<ProjectorMessageTarget*()> projectorMessage;
  // The engine of the precision controller that moves the laser spot without a session.
  PrecisionEngine* precision = nullptr;

  void SetContext(int x, int y);
  // The stand list (1362): the layout's stands.
  void ShowStands(const CWorldDefinition& layout);
  void ShowShooter(CUserDetails* user, CGunDetails* gun);
  // A pair per target of the layout's round replaces the table.
  void SetTargets(int count);
  void ResetToDefault();
  void UpdateNavigation();
  void SelectEntry(int index, bool show);
  void StoreEntry();
  // The two edits as the aim offset in metres, to the running session.
  void ApplyAdjustment();
  // Start/stop's text: root message 113 while a session runs, else 111.
  void ShowSessionState(bool running);
  // Next target (1753).
  void EnableNextTarget(bool enabled);
  void ShowNextTarget();
  // The gun list holds the gun alone, chosen (empty without one).
  void ShowOnlyGun(CGunDetails* gun);
  // The two adjustment edits as typed, in millimetres.
  AdjustmentPair TypedPair();

  const RifleAdjustmentTable& Table() const { return m_table; }
  // The last aim offset handed on (metres).
  double AppliedX() const { return m_appliedX; }
  double AppliedY() const { return m_appliedY; }

 private:
  CPanelViewHelper m_panel;
  RifleAdjustmentTable m_table;
  CInteractivePictureControl* m_pictures[4] = {};
  CString m_tipTexts[4];
  bool m_typing = false;  // the adjustment edits are being written: their changes are not typing
  double m_appliedX = 0;
  double m_appliedY = 0;

  void ShowPair(const AdjustmentPair& pair);
  void OnAdjustmentTyped(int id);
  void OnShooterOrGunChanged();
  LRESULT OnMouse(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  // The scale trackbar moved: the current target's stand scale.
  LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
  // The stand list is drawn by the panel helper.
  LRESULT OnMeasureItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
};
