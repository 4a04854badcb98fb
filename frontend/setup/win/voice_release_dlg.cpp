/*
 * Runs a modal dialog whose controls feed a VoiceReleaseCore and show what it answers. Opening
 * fills the device list, the source buttons and the slider from the core, then selects the source;
 * later clicks and slider moves go back to the core with the current slider position. Level
 * messages of two kinds end in one display routine, which shows the number and starts a timer that
 * clears the heard text. OK copies the accepted settings into m_settings, Cancel leaves them as
 * they were, and destroying the window closes the core.
 */
#include "setup/win/voice_release_dlg.h"

#include <commctrl.h>

#include "foundation/win/show_help.h"

namespace {

constexpr UINT kVoiceReleaseHeardMessage = 123;

}  // namespace

CVoiceReleaseConfigDlg::CVoiceReleaseConfigDlg(VoiceReleaseUnit& unit, AudioCaptureEndpoints& endpoints,
                                               SimulatorMessagePoster& poster, WaitClock& clock,
                                               const VoiceReleaseSettings& settings)
    : m_settings(settings), m_meter(endpoints, poster, clock), m_core(unit, m_meter, settings) {}

// Answers -1 at once while m_hWnd is set, because one object can serve one window at a time.
INT_PTR CVoiceReleaseConfigDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  // The dialog is started with an init parameter of 0, so the object is handed over by being
  // parked here; the slot is emptied again after the run.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_VOICE_RELEASE), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CVoiceReleaseConfigDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"VoiceRelease");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  // Has to come before TBM_SETPOS: a trackbar keeps its position inside its range, and 700 would
  // not fit the default 0 to 100.
  SendDlgItemMessage(IDC_VOICE_SENSITIVITY, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1000));
  const VoiceReleaseCore::Opening opening = m_core.Open(m_hWnd);
  for (size_t i = 0; i < opening.names.size(); ++i)
    m_helper.AddComboItem(IDC_VOICE_DEVICES, opening.names[i], static_cast<LPARAM>(i));
  m_helper.EnableItem(IDC_VOICE_COMPUTER, opening.devicesOffered);
  SendDlgItemMessage(IDC_VOICE_DEVICES, CB_SETCURSEL, static_cast<WPARAM>(opening.comboSelection), 0);
  CheckDlgButton(opening.source == VoiceReleaseCore::kUnitMicrophone ? IDC_VOICE_UNIT : IDC_VOICE_COMPUTER,
                 BST_CHECKED);
  SendDlgItemMessage(IDC_VOICE_SENSITIVITY, TBM_SETPOS, TRUE, opening.position);
  // The slider already stands at its opening position here, so Position() gives the core that
  // value.
  m_core.SelectSource(opening.source, Position());
  EnableDevices();
  CenterWindow(GetParent());
  return TRUE;
}

int CVoiceReleaseConfigDlg::Position() const {
  return static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_VOICE_SENSITIVITY, TBM_GETPOS, 0, 0));
}

void CVoiceReleaseConfigDlg::EnableDevices() {
  const bool devices = IsDlgButtonChecked(IDC_VOICE_COMPUTER) == BST_CHECKED;
  m_helper.EnableItem(IDC_VOICE_DEVICES, devices);
  m_helper.EnableItem(IDC_VOICE_DEVICES_LABEL, devices);
}

// Serves both source buttons and the device list, so it reads the controls themselves instead of
// the notification. With nothing selected CB_GETCURSEL gives -1, which SourceFor receives as it
// is.
LRESULT CVoiceReleaseConfigDlg::OnSourceChange(WORD, WORD, HWND, BOOL&) {
  const bool devices = IsDlgButtonChecked(IDC_VOICE_COMPUTER) == BST_CHECKED;
  const int selection = static_cast<int>(SendDlgItemMessage(IDC_VOICE_DEVICES, CB_GETCURSEL, 0, 0));
  const int source = m_core.SourceFor(devices, selection);
  if (devices && source == VoiceReleaseCore::kUnitMicrophone) {
    // The core keeps its present source. The list is enabled all the same, so that picking an
    // entry sends CBN_SELCHANGE and comes through here again.
    EnableDevices();  // no device to choose yet
    return 0;
  }
  m_core.SelectSource(source, Position());
  EnableDevices();
  return 0;
}

LRESULT CVoiceReleaseConfigDlg::OnScroll(UINT, WPARAM, LPARAM control, BOOL& handled) {
  if (reinterpret_cast<HWND>(control) != GetDlgItem(IDC_VOICE_SENSITIVITY)) {
    handled = FALSE;
    return 0;
  }
  m_core.OnScroll(Position());
  return 0;
}

// Stopping and restarting the timer makes the heard text last kDetectionMs after the latest call,
// not the first. The level number stays when the text goes.
void CVoiceReleaseConfigDlg::ShowDetection(int level) {
  KillTimer(VoiceReleaseCore::kDetectionTimer);
  CString text;
  text.Format(L"%d", level);
  SetDlgItemText(IDC_VOICE_LEVEL, text);
  SetDlgItemText(IDC_VOICE_HEARD, m_section.GetText(kVoiceReleaseHeardMessage));
  SetTimer(VoiceReleaseCore::kDetectionTimer, VoiceReleaseCore::kDetectionMs, nullptr);
}

// Levels are tested against the slider here, while OnCallHeard shows what it gets without a test.
LRESULT CVoiceReleaseConfigDlg::OnLevel(UINT, WPARAM level, LPARAM, BOOL&) {
  if (VoiceReleaseCore::ShowsLevel(static_cast<int>(level), Position())) ShowDetection(static_cast<int>(level));
  return 0;
}

LRESULT CVoiceReleaseConfigDlg::OnCallHeard(UINT, WPARAM level, LPARAM, BOOL&) {
  ShowDetection(static_cast<int>(level));
  return 0;
}

LRESULT CVoiceReleaseConfigDlg::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled) {
  if (id != VoiceReleaseCore::kDetectionTimer) {
    handled = FALSE;
    return 0;
  }
  // A SetTimer timer repeats, so it is stopped on its first tick.
  KillTimer(VoiceReleaseCore::kDetectionTimer);
  SetDlgItemText(IDC_VOICE_HEARD, L"");
  return 0;
}

// However the dialog goes, neither its meter nor the unit posts to it any more.
LRESULT CVoiceReleaseConfigDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  KillTimer(VoiceReleaseCore::kDetectionTimer);
  m_core.Close();
  handled = FALSE;
  return 0;
}

LRESULT CVoiceReleaseConfigDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Accept runs before the window is destroyed, thus before OnDestroy closes the core.
  m_settings = m_core.Accept(Position());
  EndDialog(IDOK);
  return 0;
}

LRESULT CVoiceReleaseConfigDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_core.Cancel();
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CVoiceReleaseConfigDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"VoiceRelease");
  return 0;
}
