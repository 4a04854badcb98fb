// CMainConfigurationDlg (template 204, section "SystemConfig", Help "C17"): room and unit, clay
// speed, delays, voice release, exposure, display, sounds, wind, language and voice.
// CAdvancedConfigurationDlg (template 238, section "AdvancedConfig", Help "Advanced"): laser
// start, formats, rendering, access control, units, ceiling slope, side walls, mounting and the
// shooting location; it lives inside the system dialog and runs from its button 1003. The logic is
// SystemConfigCore's; the main window lends the rest as a ConfigurationHost.
//
//   CMainConfigurationDlg dlg(TheAppData, host, &access);
//   const INT_PTR result = dlg.DoModal(frame);     // 1 OK, 1004 OK through button 1004, 2 Cancel
//   if (result != 2 && languageChanged) CMainConfigurationDlg::ShowLanguageChangedNotice(frame);
#pragma once
#include <windows.h>

#include <vector>

#include "data/system_config_core.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum SystemConfigDialogs {
  IDD_SYSTEM_CONFIG = 204,
  IDD_ADVANCED_CONFIG = 238,
};

// A ConfigurationForm over a dialog's controls, its helper and its message section.
class DialogConfigurationForm : public ConfigurationForm {
 public:
  DialogConfigurationForm(CDialogHelper& helper, CMessageSection& section) : m_helper(helper), m_section(section) {}
  HWND Window() const { return m_helper.GetWindow(); }
  // The section of the advanced dialog's notices.
  CMessageSection* advancedSection = nullptr;

  CString Text(int id) override;
  void SetText(int id, const CString& text) override;
  bool Checked(int id) override;
  void SetChecked(int id, bool checked) override;
  void Enable(int id, bool enable) override;
  void ClearList(int id) override;
  void AddListEntry(int id, const CString& text, int data) override;
  void SelectListEntry(int id, int index) override;
  int SelectedListIndex(int id) override;
  int SelectedListData(int id) override;
  int Position(int id) override;
  void SetPosition(int id, int position) override;
  CString Message(int n, const CString& item1) override;
  void RangeWarning(int id, int label, double minimum, double maximum, bool integer) override;
  void OrderWarning(int label1, int label2) override;
  bool AskYesNo(int message) override;
  bool AskOkCancel(int message) override;
  void Notice(int message) override;
  void AdvancedNotice(int message) override;
  bool RunAdminSettings(UserAccessFile& access, CString& password) override;

 private:
  CDialogHelper& m_helper;
  CMessageSection& m_section;
};

class CAdvancedConfigurationDlg : public CDialogImpl<CAdvancedConfigurationDlg> {
 public:
  enum { IDD = IDD_ADVANCED_CONFIG };

  CAdvancedConfigurationDlg(CAppData& app, ConfigurationHost& host, AdvancedConfigCore& core)
      : m_app(app), m_host(host), m_core(core) {}

  BEGIN_MSG_MAP(CAdvancedConfigurationDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(kAdvAccessControl, OnAccessControl)
    COMMAND_ID_HANDLER(kAdvSecondFlag, OnSecondFlag)
    COMMAND_ID_HANDLER(kAdvImperial, OnImperial)
    COMMAND_ID_HANDLER(kAdvAdminSettings, OnAdminSettings)
    COMMAND_ID_HANDLER(kAdvPaymentOptions, OnPaymentOptions)
    COMMAND_ID_HANDLER(kAdvMaintenance, OnMaintenance)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ConfigurationHost& m_host;
  AdvancedConfigCore& m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  DialogConfigurationForm m_form{m_helper, m_section};

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnAccessControl(WORD, WORD, HWND, BOOL&);
  LRESULT OnSecondFlag(WORD, WORD, HWND, BOOL&);
  LRESULT OnImperial(WORD, WORD, HWND, BOOL&);
  LRESULT OnAdminSettings(WORD, WORD, HWND, BOOL&);
  LRESULT OnPaymentOptions(WORD, WORD, HWND, BOOL&);
  LRESULT OnMaintenance(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CMainConfigurationDlg : public CDialogImpl<CMainConfigurationDlg> {
 public:
  enum { IDD = IDD_SYSTEM_CONFIG };
  // The scenery variant's button text (not from the message file).
  static constexpr const wchar_t* kDisplayOptionsText = L"Display options...";

  // The access object may be null; the advanced dialog copies its settings here.
  CMainConfigurationDlg(CAppData& app, ConfigurationHost& host, UserAccessFile* access)
      : m_app(app), m_host(host), m_access(access), m_core(app, host, access) {}

  SystemConfigCore& Core() { return m_core; }
  // Information box 224 of "SystemConfig": the new language shows at the next start.
  static void ShowLanguageChangedNotice(HWND owner);
  // The room test's boxes over the owner: the tilted simulator, a point the unit refused.
  static void ShowRoomTestResult(HWND owner, RoomTestResult result);

  BEGIN_MSG_MAP(CMainConfigurationDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(kCfgDefaults, OnDefaults)
    COMMAND_ID_HANDLER(kCfgAdvanced, OnAdvanced)
    COMMAND_ID_HANDLER(kCfgDelaysButton, OnDelays)
    COMMAND_ID_HANDLER(kCfgVoiceReleaseButton, OnVoiceRelease)
    COMMAND_ID_HANDLER(kCfgExposureButton, OnExposure)
    COMMAND_ID_HANDLER(kCfgRoomTest, OnRoomTest)
    COMMAND_ID_HANDLER(kCfgSecondOk, OnSecondOk)
    COMMAND_ID_HANDLER(kCfgOwnEyeHeight, OnOwnEyeHeight)
    COMMAND_HANDLER(kCfgShotSound, CBN_SELCHANGE, OnShotSound)
    COMMAND_HANDLER(kCfgWindUnit, CBN_SELCHANGE, OnWindUnit)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ConfigurationHost& m_host;
  UserAccessFile* m_access;
  SystemConfigCore m_core;
  CMessageSection m_section;
  CMessageSection m_advancedSection;
  CDialogHelper m_helper;
  DialogConfigurationForm m_form{m_helper, m_section};

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDefaults(WORD, WORD, HWND, BOOL&);
  LRESULT OnAdvanced(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelays(WORD, WORD, HWND, BOOL&);
  LRESULT OnVoiceRelease(WORD, WORD, HWND, BOOL&);
  LRESULT OnExposure(WORD, WORD, HWND, BOOL&);
  LRESULT OnRoomTest(WORD, WORD, HWND, BOOL&);
  LRESULT OnSecondOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnOwnEyeHeight(WORD, WORD, HWND, BOOL&);
  LRESULT OnShotSound(WORD, WORD, HWND, BOOL&);
  LRESULT OnWindUnit(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

// The Win32 side of the language list: the install folder's "Messages\vk???.cmf" files and
// message 6 of their section "Velkora"; the user's default locale's language code, lower case.
std::vector<CString> FindLanguageFiles(const CString& installFolder);
bool ReadLanguageFileName(const CString& path, CString& name);
CString UserLocaleLanguage();
