// CRifleTargetDlg: the rifle target and its rules before a rifle session (template 334, section
// "RifleTarget"): distance, diameter and height, the shots with "endless", the shot and target
// time limits with "no limit", the shooter's eye height, how shooting opens, the projector's aim
// point (offered only with a projector) and the countdown of trigger mode 4.
//
//   CRifleTargetDlg dlg;
//   dlg.m_choice = choice;                        // the settings' last one, the shooter's eye
//   if (dlg.DoModal(owner) == 1) choice = dlg.m_choice;
#pragma once
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "modes/rifle_target_choice.h"
#include "platform/win/dialog_impl.h"

enum RifleTargetControls {
  IDD_RIFLE_TARGET = 334,
  IDC_RIFLE_TRIGGER = 1003,
  IDC_RIFLE_PROJECTOR = 1004,
  IDC_RIFLE_DISTANCE = 1378,
  IDC_RIFLE_DIAMETER = 1379,
  IDC_RIFLE_HEIGHT = 1380,
  IDC_RIFLE_SHOTS = 1381,
  IDC_RIFLE_SHOT_TIME = 1382,
  IDC_RIFLE_TARGET_TIME = 1383,
  IDC_RIFLE_COUNTDOWN = 1384,
  IDC_RIFLE_EYE_HEIGHT = 1385,
  IDC_RIFLE_SHOT_NO_LIMIT = 1444,
  IDC_RIFLE_TARGET_NO_LIMIT = 1445,
  IDC_RIFLE_ENDLESS = 1446,
  IDC_RIFLE_DISTANCE_UNIT = 1743,
  IDC_RIFLE_DIAMETER_UNIT = 1744,
  IDC_RIFLE_HEIGHT_UNIT = 1745,
  IDC_RIFLE_EYE_UNIT = 1747,
  IDC_RIFLE_PROJECTOR_LABEL = 1799,
  IDC_RIFLE_COUNTDOWN_LABEL = 1800,
};

// The dialog helper's range warning for a value OK has refused (a whole number or not): the
// field's label, its limits; the dialog stays open. Both rifle dialogs use it.
void WarnRifleValueRange(CDialogHelper& helper, const wchar_t* label, int control, double min, double max, bool whole);

class CRifleTargetDlg : public CDialogImpl<CRifleTargetDlg> {
 public:
  enum { IDD = IDD_RIFLE_TARGET };

  RifleTargetChoice m_choice;  // preset by the caller; the choice after OK

  // 1 after OK, 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(CRifleTargetDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_RIFLE_ENDLESS, OnLimitBox)
    COMMAND_ID_HANDLER(IDC_RIFLE_SHOT_NO_LIMIT, OnLimitBox)
    COMMAND_ID_HANDLER(IDC_RIFLE_TARGET_NO_LIMIT, OnLimitBox)
    COMMAND_HANDLER(IDC_RIFLE_TRIGGER, CBN_SELCHANGE, OnTriggerChanged)
  END_MSG_MAP()

 private:
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_imperial = false;

  void SetNumber(int id, double value);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnLimitBox(WORD, WORD, HWND, BOOL&);
  LRESULT OnTriggerChanged(WORD, WORD, HWND, BOOL&);
};
