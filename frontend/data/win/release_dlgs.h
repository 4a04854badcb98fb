// CDelayConfigDlg (template 253, section "Delays"): the release delay window and the delay
// between the two targets of a pair. CAutoReleaseDlg (template 287, section "AutoRelease"): the
// automatic release, the target-distance sound, the release sound and the demo mode. Each copies
// the settings at construction and leaves the storing to its caller.
//
//   CDelayConfigDlg delays(app);
//   if (delays.DoModal(owner) == 1) StoreDelays(delays.Settings());
//   CAutoReleaseDlg release(app);
//   release.Settings().demoMode = demoChecked;   // before the run
//   if (release.DoModal(owner) == 1) app.AutoReleaseInterval = release.Settings().StoredInterval();
#pragma once
#include "data/release_settings.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum ReleaseDialogControls {
  IDD_DELAY_CONFIG = 253,
  IDD_AUTO_RELEASE = 287,
  IDC_AUTO_RELEASE_GROUP = 1517,
  IDC_AUTO_RELEASE_ON = 1444,
  IDC_AUTO_RELEASE_INTERVAL_LABEL = 1745,
  IDC_AUTO_RELEASE_INTERVAL_UNIT = 1746,
  IDC_AUTO_RELEASE_OVERRIDE = 1546,
  IDC_DISTANCE_SOUND_ON = 1446,
  IDC_DISTANCE_SOUND_LABEL = 1747,
  IDC_DISTANCE_SOUND_UNIT = 1743,
  IDC_RELEASE_SOUND = 1447,
  IDC_DEMO_GROUP = 1518,
  IDC_DEMO_MODE = 1445,
};

class CDelayConfigDlg : public CDialogImpl<CDelayConfigDlg> {
 public:
  enum { IDD = IDD_DELAY_CONFIG };

  explicit CDelayConfigDlg(const CAppData& app) : m_settings(DelaySettings::From(app)) {}
  // The owner may set the minimum, inter-shot and window width before the run; after OK it reads
  // them all.
  DelaySettings& Settings() { return m_settings; }

  BEGIN_MSG_MAP(CDelayConfigDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  DelaySettings m_settings;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CAutoReleaseDlg : public CDialogImpl<CAutoReleaseDlg> {
 public:
  enum { IDD = IDD_AUTO_RELEASE };

  // With the setting DemoMode below 0 the demo group is not offered.
  explicit CAutoReleaseDlg(const CAppData& app)
      : m_settings(AutoReleaseSettings::From(app)), m_demoOffered(app.DemoMode >= 0) {}
  AutoReleaseSettings& Settings() { return m_settings; }

  BEGIN_MSG_MAP(CAutoReleaseDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_AUTO_RELEASE_ON, OnSwitch)
    COMMAND_ID_HANDLER(IDC_DISTANCE_SOUND_ON, OnSwitch)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  AutoReleaseSettings m_settings;
  bool m_demoOffered;
  bool m_imperial = false;
  CMessageSection m_texts;
  CDialogHelper m_helper;

  // The switch's controls enabled by its state; when on, its field selected and focused.
  void EnableSwitched(int switchId, bool focus);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSwitch(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
