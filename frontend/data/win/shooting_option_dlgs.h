// The shooting option dialogs. Each edits values its caller set before the run and stores
// nothing itself: 1 after OK with the values updated, 2 after Cancel.
//
//   CHitCriteriaDlg (265, "HitCriteria")  an exercise's hit criteria
//   CATATrapDlg (223, "ATATraps")          the seven values of an ATA trap layout, or a reset
//   CPreferredDistanceDlg (303, "PrefDistance")  the anchor points' distance from the wall
//   CWindDlg (266, "Wind")                 an exercise's wind range
//   CSkeetOptionsDlg (344, "SkeetOptions") the skeet blink time
//   CRemoteDisplayDlg (301, "RemoteDisplay")  the remote display's switch and channel
//
//   CATATrapDlg ata(layout);
//   std::copy(values, values + 7, ata.inputs);
//   if (ata.DoModal(frame) == 1 && !ata.reset) Rewrite(ata.outputs);
#pragma once
#include "data/shooting_options.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

class CAppData;
class CWorldDefinition;

enum ShootingOptionDialogs {
  IDD_ATA_TRAPS = 223,
  IDD_HIT_CRITERIA = 265,
  IDD_WIND = 266,
  IDD_REMOTE_DISPLAY = 301,
  IDD_PREFERRED_DISTANCE = 303,
  IDD_SKEET_OPTIONS = 344,
};

class CHitCriteriaDlg : public CDialogImpl<CHitCriteriaDlg> {
 public:
  enum { IDD = IDD_HIT_CRITERIA };
  // The defaults in the units of the setting ImperialMeasures.
  explicit CHitCriteriaDlg(const CAppData& app);
  HitCriteria criteria;

  BEGIN_MSG_MAP(CHitCriteriaDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_HIT_CRITERIA_ON, OnSwitch)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  bool m_imperial = false;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  int BoxState() const;
  void EnableGroup();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSwitch(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CATATrapDlg : public CDialogImpl<CATATrapDlg> {
 public:
  enum { IDD = IDD_ATA_TRAPS };
  explicit CATATrapDlg(const CWorldDefinition& layout) : m_layout(layout) {}
  double inputs[kAtaValueCount] = {};
  double outputs[kAtaValueCount] = {};
  // Reset chosen: the installed layout's values apply; outputs are not set.
  bool reset = false;

  BEGIN_MSG_MAP(CATATrapDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_ATA_RESET, OnReset)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  const CWorldDefinition& m_layout;
  bool m_imperial = false;
  bool m_wobble = false;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnReset(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};

// What the anchor point set-up does with a preferred distance: 0 when it took it.
class PreferredDistanceTarget {
 public:
  virtual ~PreferredDistanceTarget() = default;
  virtual int ApplyPreferredDistance(double metres) = 0;
};

class CPreferredDistanceDlg : public CDialogImpl<CPreferredDistanceDlg> {
 public:
  enum { IDD = IDD_PREFERRED_DISTANCE };
  // The distance from the setting ShooterToWall. Without a target OK keeps the dialog open.
  CPreferredDistanceDlg(const CAppData& app, PreferredDistanceTarget* target);
  double distance = 0;  // metres

  BEGIN_MSG_MAP(CPreferredDistanceDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  PreferredDistanceTarget* m_target;
  bool m_imperial = false;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CWindDlg : public CDialogImpl<CWindDlg> {
 public:
  enum { IDD = IDD_WIND };
  // The range from the settings WindDirectionMin/Max and WindSpeedMin/Max.
  explicit CWindDlg(const CAppData& app);
  double lowestDirection = 0, highestDirection = 0;  // whole degrees
  double lowestSpeed = 0, highestSpeed = 0;          // m/s

  BEGIN_MSG_MAP(CWindDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  bool m_imperial = false;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CSkeetOptionsDlg : public CDialogImpl<CSkeetOptionsDlg> {
 public:
  enum { IDD = IDD_SKEET_OPTIONS };
  // The blink time from the setting BlinkTime.
  explicit CSkeetOptionsDlg(const CAppData& app);
  double blinkTime = 0;  // seconds; 0 off

  BEGIN_MSG_MAP(CSkeetOptionsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_OPTION_SWITCH, OnSwitch)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  CMessageSection m_texts;
  CDialogHelper m_helper;

  void EnableBlink(bool focus);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSwitch(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};

class CRemoteDisplayDlg : public CDialogImpl<CRemoteDisplayDlg> {
 public:
  enum { IDD = IDD_REMOTE_DISPLAY };
  // The switch and channel from the settings NetworkMode and NetworkChannel.
  explicit CRemoteDisplayDlg(const CAppData& app);
  int enabled = 0;
  int channel = 1;

  BEGIN_MSG_MAP(CRemoteDisplayDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_OPTION_SWITCH, OnSwitch)
    COMMAND_ID_HANDLER(IDC_REMOTE_SECOND_BUTTON, OnSecondButton)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CMessageSection m_texts;
  CDialogHelper m_helper;

  void EnableChannel();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSwitch(WORD, WORD, HWND, BOOL&);
  LRESULT OnSecondButton(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
