/*
 * Shows the firmware upgrade and runs it on the dialog's own thread. OnStart calls the core's Run,
 * which reports back through the text, progress, button and question methods and returns the
 * dialog's result or kWaitForCancel. As Run occupies the message loop's thread, the display
 * methods repaint at once, and m_running turns away a second start or a cancel in the meantime.
 */
#include "setup/win/upgrade_firmware_dlg.h"

#include <commctrl.h>

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "platform/ui_seam.h"
#include "simulator/vkgraph_func.h"

namespace {
constexpr wchar_t kUpgradePicture[] = L"Images\\firmware.png";
}  // namespace

CUpgradeFirmwareDlg::CUpgradeFirmwareDlg(CVKGraphFunc& engine, int mode)
    : m_engine(engine), m_core(engine, *this, mode) {}

INT_PTR CUpgradeFirmwareDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return 2;
  // Registered before the dialog creates its controls, so that IDC_UPGRADE_PICTURE can be of this
  // class.
  CInteractivePictureControl::RegisterControlClass();
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_UPGRADE_FIRMWARE),
                                           owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  // Callers see only 1 or 2; a dialog that could not be made, with -1, also counts as 2.
  return r == 1 ? 1 : 2;
}

int CUpgradeFirmwareDlg::RunRequired(CVKGraphFunc& engine) {
  // Mode 1 is the required upgrade and mode 3, below, the one on request. Both use the thread's
  // active window as owner.
  CUpgradeFirmwareDlg dialog(engine, 1);
  return static_cast<int>(dialog.DoModal(::GetActiveWindow()));
}

int CUpgradeFirmwareDlg::RunOnRequest(CVKGraphFunc& engine) {
  CUpgradeFirmwareDlg dialog(engine, 3);
  return static_cast<int>(dialog.DoModal(::GetActiveWindow()));
}

LRESULT CUpgradeFirmwareDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"UpgradeFirmware");
  m_section.SetDialogTexts(m_hWnd);
  SendDlgItemMessage(IDC_UPGRADE_PROGRESS, PBM_SETRANGE32, 0, 100);
  SendDlgItemMessage(IDC_UPGRADE_PROGRESS, PBM_SETPOS, 0, 0);
  m_core.Intro();
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_UPGRADE_PICTURE)))
    picture->LoadImageFile(m_engine.App().installFolder + kUpgradePicture, false);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CUpgradeFirmwareDlg::OnStart(WORD, WORD, HWND, BOOL&) {
  // A start that arrives during Run, when messages are dispatched inside it, is dropped.
  if (m_running) return 0;
  m_running = true;
  const int result = m_core.Run();
  m_running = false;
  // A run that left only Cancel waits for it.
  if (result != UpgradeFirmwareCore::kWaitForCancel) EndDialog(result);
  return 0;
}

LRESULT CUpgradeFirmwareDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  // Escape and the close box do nothing while the engine works.
  if (!m_running) EndDialog(2);
  return 0;
}

CString CUpgradeFirmwareDlg::Text(unsigned message) { return CString(m_section.GetText(message)); }

void CUpgradeFirmwareDlg::SetIntro(unsigned message) { SetDlgItemTextW(IDC_UPGRADE_INTRO, m_section.GetText(message)); }

void CUpgradeFirmwareDlg::SetStatus(unsigned message) {
  // The new text alone would wait for the next paint message, so UpdateWindow draws it now.
  SetDlgItemTextW(IDC_UPGRADE_STATUS, m_section.GetText(message));
  ::UpdateWindow(GetDlgItem(IDC_UPGRADE_STATUS));
}

void CUpgradeFirmwareDlg::SetProgress(int percent) {
  // The bar's range is 0 to 100, so the percentage is used as it is.
  SendDlgItemMessage(IDC_UPGRADE_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  ::UpdateWindow(GetDlgItem(IDC_UPGRADE_PROGRESS));
}

void CUpgradeFirmwareDlg::ShowRunning() {
  m_helper.ShowItem(IDC_UPGRADE_STATUS, SW_SHOW);
  m_helper.ShowItem(IDC_UPGRADE_PROGRESS, SW_SHOW);
  for (int id : {IDOK, IDCANCEL}) {
    // Hiding a button does not disable it, so both are done to keep the keyboard from reaching it.
    m_helper.EnableItem(id, false);
    m_helper.ShowItem(id, SW_HIDE);
  }
  ::UpdateWindow(m_hWnd);
}

void CUpgradeFirmwareDlg::ShowCancel() {
  // Only Cancel comes back; OK stays hidden and disabled after the run.
  m_helper.EnableItem(IDCANCEL, true);
  m_helper.ShowItem(IDCANCEL, SW_SHOW);
}

// Blocks the dialog's thread, so the window handles no input during the wait.
void CUpgradeFirmwareDlg::Pause(unsigned ms) { ::Sleep(ms); }

int CUpgradeFirmwareDlg::Ask(unsigned message, unsigned style) {
  // The title is message 1 of the root section, not of this dialog's own.
  return m_engine.App().Platform().ShowMessageBox(m_hWnd, Text(message), RootMessageSection.GetText(1), style);
}
