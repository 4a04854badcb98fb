/*
 * Runs the system and advanced configuration dialogs on Win32 controls and finds the message files
 * for the language list. Most button handlers pass the click to a core object along with a
 * DialogConfigurationForm, through which the core reads and writes controls and shows its boxes.
 * The form reaches the window through the dialog's helper, so both OnInitDialog methods attach the
 * helper before the core fills anything. The advanced core is held by the system dialog's core and
 * outlives each run of the advanced dialog. Payment and display options bypass this path and apply
 * as soon as their own dialog is accepted.
 */
#include "data/win/system_config_dlgs.h"

#include <commctrl.h>

#include <cwchar>

#include "data/win/about_display_dlgs.h"
#include "data/win/maintenance_dlg.h"
#include "data/win/password_dlg.h"
#include "data/win/payment_admin_dlg.h"
#include "data/win/release_dlgs.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "foundation/win/show_help.h"

namespace {

// "vk" and a three-letter code.
constexpr int kLanguageFileNameLength = 9;

// GetText may return null; callers here get an empty string instead, so they can pass the result
// straight on as a caption or label.
CString SysConfigSectionText(CMessageSection& section, int n) {
  const wchar_t* text = section.GetText(static_cast<UINT>(n));
  return text ? CString(text) : CString();
}

}  // namespace

// ---- the form over a dialog ----------------------------------------------------------------

CString DialogConfigurationForm::Text(int id) { return m_helper.GetItemText(id); }

void DialogConfigurationForm::SetText(int id, const CString& text) { ::SetDlgItemTextW(Window(), id, text); }

bool DialogConfigurationForm::Checked(int id) { return ::IsDlgButtonChecked(Window(), id) == BST_CHECKED; }

void DialogConfigurationForm::SetChecked(int id, bool checked) {
  ::CheckDlgButton(Window(), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void DialogConfigurationForm::Enable(int id, bool enable) { m_helper.EnableItem(id, enable); }

void DialogConfigurationForm::ClearList(int id) { ::SendDlgItemMessageW(Window(), id, CB_RESETCONTENT, 0, 0); }

void DialogConfigurationForm::AddListEntry(int id, const CString& text, int data) {
  m_helper.AddComboItem(id, text, data);
}

void DialogConfigurationForm::SelectListEntry(int id, int index) {
  ::SendDlgItemMessageW(Window(), id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// With nothing selected CB_GETCURSEL gives CB_ERR, which is -1; SelectedListData relies on that
// sign.
int DialogConfigurationForm::SelectedListIndex(int id) {
  return static_cast<int>(::SendDlgItemMessageW(Window(), id, CB_GETCURSEL, 0, 0));
}

int DialogConfigurationForm::SelectedListData(int id) {
  const int index = SelectedListIndex(id);
  // -1 stands for no selection, so an entry stored with the data -1 could not be told apart from
  // it.
  if (index < 0) return -1;
  return static_cast<int>(::SendDlgItemMessageW(Window(), id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int DialogConfigurationForm::Position(int id) {
  return static_cast<int>(::SendDlgItemMessageW(Window(), id, TBM_GETPOS, 0, 0));
}

void DialogConfigurationForm::SetPosition(int id, int position) {
  ::SendDlgItemMessageW(Window(), id, TBM_SETPOS, TRUE, position);
}

CString DialogConfigurationForm::Message(int n, const CString& item1) {
  // An empty item means the text is wanted as it stands, without going through the item
  // substitution below.
  if (item1.IsEmpty()) return SysConfigSectionText(m_section, n);
  // The item has to be in slot 1 before GetTextWithItems builds the text from it.
  m_section.SetStringItem(1, item1);
  return m_section.GetTextWithItems(static_cast<UINT>(n));
}

// The label is a message number in this dialog's section, looked up here so that the core can name
// a field without holding its text.
void DialogConfigurationForm::RangeWarning(int id, int label, double minimum, double maximum, bool integer) {
  m_helper.ShowRangeWarning(id, SysConfigSectionText(m_section, label), minimum, maximum, integer);
}

void DialogConfigurationForm::OrderWarning(int label1, int label2) {
  m_helper.ShowOrderWarning(SysConfigSectionText(m_section, label1), SysConfigSectionText(m_section, label2));
}

bool DialogConfigurationForm::AskYesNo(int message) {
  return m_section.ShowMessageBox(Window(), static_cast<UINT>(message), kCfgCaption, MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

// Any answer other than OK counts as a refusal, including closing the box with Escape.
bool DialogConfigurationForm::AskOkCancel(int message) {
  return m_section.ShowMessageBox(Window(), static_cast<UINT>(message), kCfgCaption, MB_OKCANCEL | MB_ICONQUESTION) ==
         IDOK;
}

void DialogConfigurationForm::Notice(int message) {
  m_section.ShowMessageBox(Window(), static_cast<UINT>(message), kCfgCaption, MB_ICONEXCLAMATION);
}

void DialogConfigurationForm::AdvancedNotice(int message) {
  // The system dialog sets advancedSection because its own section is a different one. The
  // advanced dialog leaves it null, as its m_section is already the advanced section.
  CMessageSection& section = advancedSection ? *advancedSection : m_section;
  section.ShowMessageBox(Window(), static_cast<UINT>(message), kAdvCaption, MB_ICONEXCLAMATION);
}

bool DialogConfigurationForm::RunAdminSettings(UserAccessFile& access, CString& password) {
  CAdminSettingsDlg dialog(access, false);
  // On any other result the caller's password stays as it was.
  if (dialog.DoModal(Window()) != 1) return false;
  password = dialog.m_password;
  return true;
}

// ---- the advanced dialog ---------------------------------------------------------------------

LRESULT CAdvancedConfigurationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"AdvancedConfig");
  m_section.SetDialogTexts(m_hWnd);
  // Must come before Fill: the form's Window() is the helper's window, so without it the core's
  // reads and writes would reach no control.
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(SysConfigSectionText(m_section, kAdvCaption));
  m_core.Fill(m_form);
  if (!m_core.simulatorReady) m_helper.ShowItem(kAdvMaintenance, SW_HIDE);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CAdvancedConfigurationDlg::OnAccessControl(WORD, WORD, HWND, BOOL&) {
  m_core.OnAccessControl(m_form);
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnSecondFlag(WORD, WORD, HWND, BOOL&) {
  m_core.OnSecondFlag(m_form);
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnImperial(WORD, WORD, HWND, BOOL&) {
  m_core.OnImperial(m_form);
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnAdminSettings(WORD, WORD, HWND, BOOL&) {
  m_core.OnAdminSettings(m_form);
  return 0;
}

// The payment options are written at once, by their own dialog.
LRESULT CAdvancedConfigurationDlg::OnPaymentOptions(WORD, WORD, HWND, BOOL&) {
  // Declared before own, whose constructor takes its address, so that it is destroyed after own.
  const AccessShooter shooter = m_host.CurrentShooter();
  UserAccessFile own(m_app, &shooter);
  // The access object may be null; the dialog then works on the local one made for the current
  // shooter.
  CPaymentAdminDlg dialog(m_core.access != nullptr ? *m_core.access : own);
  // Apply runs only after OK, and the warning appears only when Apply returns false. Cancelling
  // the advanced dialog afterwards does nothing to undo the change.
  if (dialog.DoModal(m_hWnd) == 1 && !dialog.Apply()) CPaymentAdminDlg::WarnNotApplied(m_hWnd);
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnMaintenance(WORD, WORD, HWND, BOOL&) {
  // The host may have no unit to lend, in which case the button does nothing.
  if (MaintenanceUnit* unit = m_host.Maintenance()) {
    CMaintenanceDlg dialog(*unit, m_app);
    dialog.DoModal(m_hWnd);
  }
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // When Ok returns false the dialog stays open with the entries as they are. The result 1 is what
  // OnAdvanced tests before it calls AfterAdvanced.
  if (m_core.Ok(m_form)) EndDialog(1);
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CAdvancedConfigurationDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Advanced");
  return 0;
}

// ---- the system dialog -------------------------------------------------------------------------

void CMainConfigurationDlg::ShowLanguageChangedNotice(HWND owner) {
  // Loads its own section because the method is static and is meant for use after the dialog has
  // closed.
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"SystemConfig");
  section.ShowMessageBox(owner, kCfgLanguageChanged, kCfgCaption, MB_ICONINFORMATION);
}

// Results other than these two show no box. The texts and the caption, message 1, come from the
// root section, so no dialog's section has to be loaded.
void CMainConfigurationDlg::ShowRoomTestResult(HWND owner, RoomTestResult result) {
  if (result == RoomTestResult::kTilted)
    RootMessageSection.ShowMessageBox(owner, kCfgTiltedRoom, 1, MB_ICONEXCLAMATION);
  else if (result == RoomTestResult::kRefused)
    RootMessageSection.ShowMessageBox(owner, kCfgPointRefused, 1, MB_ICONEXCLAMATION);
}

LRESULT CMainConfigurationDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"SystemConfig");
  m_section.SetDialogTexts(m_hWnd);
  m_advancedSection.LoadSubSection(RootMessageSection, L"AdvancedConfig");
  // Set before Start, so that an advanced notice raised from there on already finds its texts.
  m_form.advancedSection = &m_advancedSection;
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(SysConfigSectionText(m_section, kCfgCaption));
  // The ranges are set before Start because a trackbar clamps a new position to its current range:
  // with the default 0 to 100, a position of -40 would end up at 0. MAKELPARAM keeps -100 as a
  // 16-bit word, which the control reads back as signed.
  for (int id : {kCfgExposure, kCfgExposure2}) {
    SendDlgItemMessage(id, TBM_SETRANGE, TRUE, MAKELPARAM(-100, 100));
    SendDlgItemMessage(id, TBM_SETTICFREQ, 100, 0);
  }
  SendDlgItemMessage(kCfgFontSize, TBM_SETRANGE, TRUE, MAKELPARAM(10, 40));
  SendDlgItemMessage(kCfgFontSize, TBM_SETTICFREQ, 100, 0);
  m_core.Start(m_form);
  // The buttons are disabled as well as hidden, since a hidden button can still be reached by its
  // keyboard mnemonic.
  if (!m_host.IsSimulatorReady()) {
    for (int id : {kCfgRoomTest, kCfgExposureButton}) {
      m_helper.ShowItem(id, SW_HIDE);
      m_helper.EnableItem(id, false);
    }
  }
  // The high bit of GetKeyState means the key is down; the low bit is just the toggle state.
  // Either condition turns the second OK button into the display options button, and clearing
  // secondOk makes OnSecondOk follow the new text.
  if ((::GetKeyState(VK_SHIFT) & 0x8000) != 0 || m_app.UsMeasurementLocale != 0) {
    SetDlgItemText(kCfgSecondOk, kDisplayOptionsText);
    m_core.secondOk = false;
  }
  m_helper.ShowItem(kCfgSecondOk, SW_SHOW);
  m_helper.EnableItem(kCfgSecondOk, true);
  if (m_app.SimulatorHeadCount == 2) {
    m_helper.ShowItem(kCfgShowSecond, SW_HIDE);
    m_helper.EnableItem(kCfgShowSecond, false);
  }
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CMainConfigurationDlg::OnDefaults(WORD, WORD, HWND, BOOL&) {
  m_core.Defaults(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnAdvanced(WORD, WORD, HWND, BOOL&) {
  // A reference, not a copy: the advanced dialog edits the state that AfterAdvanced then works
  // from. The unit and ceiling are refreshed first, so that changes made in this dialog but not
  // yet accepted carry over.
  AdvancedConfigCore& advanced = m_core.advanced;
  advanced.values.imperial = m_core.imperial;
  advanced.values.ceiling = m_core.ReadLength(m_form, kCfgCeiling);
  advanced.access = m_access;
  advanced.simulatorReady = m_host.IsSimulatorReady();
  CAdvancedConfigurationDlg dialog(m_app, m_host, advanced);
  if (dialog.DoModal(m_hWnd) == 1) m_core.AfterAdvanced(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnDelays(WORD, WORD, HWND, BOOL&) {
  CDelayConfigDlg dialog(m_app);
  dialog.Settings() = m_core.delays;
  // The two delays also have boxes in this dialog, and the user may have typed there since the
  // last copy. They are read after the whole structure is assigned, which would otherwise
  // overwrite them.
  dialog.Settings().minimumDelay = m_helper.GetItemDouble(kCfgTrapDelay);
  dialog.Settings().interShotDelay = m_helper.GetItemDouble(kCfgInterShotDelay);
  if (dialog.DoModal(m_hWnd) != 1) return 0;
  m_core.delays = dialog.Settings();
  // The boxes show two decimals, so 1.256 becomes 1.26, and the next press of this button starts
  // from that rounded text.
  SetDlgItemText(kCfgTrapDelay, RealText(m_core.delays.minimumDelay, L"%0.2f"));
  SetDlgItemText(kCfgInterShotDelay, RealText(m_core.delays.interShotDelay, L"%0.2f"));
  return 0;
}

LRESULT CMainConfigurationDlg::OnVoiceRelease(WORD, WORD, HWND, BOOL&) {
  m_core.OnVoiceRelease(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnExposure(WORD, WORD, HWND, BOOL&) {
  m_core.OnExposure(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnRoomTest(WORD, WORD, HWND, BOOL&) {
  // The test runs to its end first; its result then picks the box, shown over this dialog.
  ShowRoomTestResult(m_hWnd, m_core.RoomTest(m_form));
  return 0;
}

LRESULT CMainConfigurationDlg::OnSecondOk(WORD, WORD, HWND, BOOL&) {
  if (m_core.secondOk) {
    // Ending with the button's own id lets the caller tell this OK from the plain one, which ends
    // with IDOK.
    if (m_core.Ok(m_form)) EndDialog(kCfgSecondOk);
    return 0;
  }
  CDisplayOptionsDlg options;
  options.clayFactor = m_app.ClaySizeMultiplier2;
  options.scene = m_app.ViewScene;
  if (options.DoModal(m_hWnd) != 1) return 0;
  // Written straight to the application data, so a later Cancel of the system dialog does not take
  // these two values back.
  m_app.ClaySizeMultiplier2 = options.clayFactor;
  m_app.ViewScene = options.scene;
  m_host.ShowScene(options.scene);
  m_host.RepaintViews();
  return 0;
}

LRESULT CMainConfigurationDlg::OnOwnEyeHeight(WORD, WORD, HWND, BOOL&) {
  m_core.OnOwnEyeHeight(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnShotSound(WORD, WORD, HWND, BOOL&) {
  m_core.OnShotSound(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnWindUnit(WORD, WORD, HWND, BOOL&) {
  m_core.OnWindUnit(m_form);
  return 0;
}

LRESULT CMainConfigurationDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  if (m_core.Ok(m_form)) EndDialog(IDOK);
  return 0;
}

LRESULT CMainConfigurationDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CMainConfigurationDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"C17");
  return 0;
}

// ---- the language files ----------------------------------------------------------------------

std::vector<CString> FindLanguageFiles(const CString& installFolder) {
  std::vector<CString> files;
  // The install folder must end with a backslash: "C:\App\" gives "C:\App\Messages\", while
  // "C:\App" would give "C:\AppMessages\".
  const CString folder = installFolder + L"Messages\\";
  WIN32_FIND_DATAW found{};
  // A question mark before the dot can also match no character, so "vken.cmf" is found too; its 8
  // characters fail the length test, which wants 2 + 3 + 4 = 9.
  HANDLE find = ::FindFirstFileW(folder + L"vk???.cmf", &found);
  // A missing folder or no match gives an empty list, and there is no handle to close.
  if (find == INVALID_HANDLE_VALUE) return files;
  // FindFirstFileW has already filled in the first match, so the body runs before the next one is
  // fetched.
  do {
    // The pattern also matches shorter names.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        std::wcslen(found.cFileName) == kLanguageFileNameLength)
      files.push_back(folder + found.cFileName);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  // Full paths, in the order the file system returned them; nothing is sorted here.
  return files;
}

bool ReadLanguageFileName(const CString& path, CString& name) {
  CMessageSection section;
  // A file that does not load leaves name untouched.
  if (!section.LoadUtf8(path, L"Velkora", 0)) return false;
  // If the section loads but has no message 6, the result is true with an empty name.
  name = SysConfigSectionText(section, 6);
  return true;
}

CString UserLocaleLanguage() {
  wchar_t code[17] = L"";
  // The three-letter abbreviation, such as "ENU", which becomes "enu" below and so has the form of
  // the letters after "vk" in a language file's name. On failure the result is empty.
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, code, 17) <= 0) return CString();
  CString text(code);
  text.MakeLower();
  return text;
}
