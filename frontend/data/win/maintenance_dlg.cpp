/*
 * Runs the maintenance dialog: it describes and programs firmware, exercises the servos, and saves
 * the calibration image and a settings copy. Programming is gated by the kind that the last path
 * change worked out, and reports its progress back through the dialog itself. The servo exercise
 * is the one job with its own thread. While it runs the dialog is disabled behind a waiting
 * window, and a posted message brings the result back to the dialog's thread, which closes the
 * handle and restores the window.
 */
#include "data/win/maintenance_dlg.h"

#include <commctrl.h>

#include <string>

#include "foundation/win/show_help.h"
#include "foundation/text_list.h"
#include "platform/ui_seam.h"

namespace {

enum MaintenanceMessages {
  kMaintenanceCaption = 1,
  kServoNormal = 130,
  kServoReversed = 131,
  kFirmwareBoxTitle = 140,
  kFirmwareFilter = 141,
  kFirmwareUnreadable = 161,
  kFirmwareProgrammed = 170,
  kFirmwareQuestion = 171,
  kCalibrationImageSaved = 183,
  kCalibrationImageFailed = 184,
  kServoWaiting = 185,
  kSettingsCopyTitle = 193,
  kSettingsCopyFilter = 194,
  kSettingsCopyFailed = 195,
};

}  // namespace

CMaintenanceDlg::~CMaintenanceDlg() {
  if (m_worker == nullptr) return;
  // The abort has to come before the wait, which has no time limit. The worker uses this object
  // and the unit, so neither may go while it runs.
  m_unit.AbortEngineWait();
  ::WaitForSingleObject(m_worker, INFINITE);
  ::CloseHandle(m_worker);
}

LRESULT CMaintenanceDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"Maintenance");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(kMaintenanceCaption));
  // Zeros stand for normal, so a byte the read leaves alone is shown as that.
  std::uint8_t types[4] = {};
  m_unit.ReadServoTypes(types);
  const CString normal = m_texts.GetText(kServoNormal);
  const CString reversed = m_texts.GetText(kServoReversed);
  for (const ServoTypeList& list : kServoTypeLists) {
    // The item data 0 and 1 are the values of the type byte itself, so a byte of 1 selects the
    // reversed entry.
    m_helper.AddComboItem(list.control, normal, 0);
    m_helper.AddComboItem(list.control, reversed, 1);
    m_helper.SelectComboByData(list.control, types[list.byteIndex]);
  }
  // The servo types are only shown as read: the group goes and the dialog closes up.
  m_helper.ShowGroup(IDC_SERVO_TYPES, SW_HIDE, 0, 1);
  CenterWindow(GetParent());
  return TRUE;
}

// ProgramFirmware gets the dialog as its progress target. A negative percent leaves the bar as it
// is. The bar is painted at once with UpdateWindow, without waiting for the message loop to reach
// its paint message.
void CMaintenanceDlg::Show(int percent) {
  if (percent < 0) return;
  m_helper.ShowItem(IDC_FIRMWARE_PROGRESS, SW_SHOW);
  SendDlgItemMessage(IDC_FIRMWARE_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  ::UpdateWindow(GetDlgItem(IDC_FIRMWARE_PROGRESS));
}

LRESULT CMaintenanceDlg::OnBrowse(WORD, WORD, HWND, BOOL&) {
  const CString title = m_texts.GetText(kFirmwareBoxTitle);
  m_helper.SetCaption(title);
  // The structure below only points at this string and at the title, so both must live until the
  // file dialog returns.
  const std::wstring filter = FileDialogFilter(m_texts.GetText(kFirmwareFilter));
  wchar_t file[MAX_PATH] = L"";
  // The current path is offered as the start value, cut to 259 characters and a terminator if it
  // is longer.
  lstrcpynW(file, m_path, MAX_PATH);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrTitle = title;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!vk::ui::RunOpenFileDialog(&ofn)) return 0;
  // The edit's change notification describes the file.
  SetDlgItemText(IDC_FIRMWARE_PATH, file);
  return 0;
}

// A typed path gets its own description and kind before Program is offered.
LRESULT CMaintenanceDlg::OnPathChange(WORD, WORD, HWND, BOOL&) {
  m_path = m_helper.GetItemText(IDC_FIRMWARE_PATH);
  // The kind is cleared before anything else, so an empty or unreadable path cannot leave the
  // previous file's kind behind for Program.
  m_kind = kFirmwareNone;
  if (m_path.IsEmpty()) {
    m_helper.EnableItem(IDC_FIRMWARE_PROGRAM, false);
    return 0;
  }
  const FirmwareChoice choice = DescribeFirmware(m_unit, m_path);
  if (choice.error != 0) {
    m_texts.SetStringItem(1, m_path);
    m_texts.SetIntItem(2, choice.error);
    SetDlgItemText(IDC_FIRMWARE_DESCRIPTION, m_texts.GetTextWithItems(kFirmwareUnreadable));
  } else {
    SetDlgItemText(IDC_FIRMWARE_DESCRIPTION, choice.description);
    m_kind = choice.kind;
  }
  m_helper.EnableItem(IDC_FIRMWARE_PROGRAM, IsProgrammableKind(m_kind));
  return 0;
}

LRESULT CMaintenanceDlg::OnProgram(WORD, WORD, HWND, BOOL&) {
  if (!IsProgrammableKind(m_kind)) return 0;
  if (m_texts.ShowMessageBox(m_hWnd, kFirmwareQuestion, kMaintenanceCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // Close stays disabled until ProgramFirmware is back, so the dialog cannot be closed by it
  // halfway through.
  m_helper.EnableItem(IDCANCEL, false);
  m_helper.EnableItem(IDC_FIRMWARE_PROGRAM, false);
  SendDlgItemMessage(IDC_FIRMWARE_PROGRESS, PBM_SETPOS, 0, 0);
  const ProgrammingOutcome outcome =
      ProgramFirmware(m_unit, m_path, m_kind, CalibrationBytesOf(m_app.calibration), *this);
  m_helper.ShowItem(IDC_FIRMWARE_PROGRESS, SW_HIDE);
  m_helper.EnableItem(IDCANCEL, true);
  m_helper.EnableItem(IDC_FIRMWARE_PROGRAM, true);
  // Zero is success and a positive result is reported as an engine error with its operation. A
  // negative result ends without a message here.
  if (outcome.result == 0)
    m_texts.ShowMessageBox(m_hWnd, kFirmwareProgrammed, kMaintenanceCaption, MB_ICONINFORMATION);
  else if (outcome.result > 0)
    m_unit.ReportEngineError(outcome.result, outcome.operation);
  return 0;
}

// Runs on the worker thread. The end is posted and not sent, so the worker never waits for the
// dialog's thread, which may itself be waiting for the worker in the destructor.
DWORD WINAPI CMaintenanceDlg::ServoWorker(void* parameter) {
  auto* dialog = static_cast<CMaintenanceDlg*>(parameter);
  const HWND window = dialog->m_hWnd;
  dialog->m_unit.ExerciseServos(dialog->m_app.ServoExerciseCycles, kServoWaitMilliseconds);
  ::PostMessageW(window, kServosDone, 0, 0);
  return 0;
}

LRESULT CMaintenanceDlg::OnExerciseServos(WORD, WORD, HWND, BOOL&) {
  // A handle that is still set means an exercise has not been finished off by OnServosDone, so a
  // second one cannot start.
  if (!m_unit.IsOpen() || m_worker != nullptr) return 0;
  CString text = m_texts.GetText(kServoWaiting);
  if (text.IsEmpty()) text = L"Please wait...";
  m_waiting = std::make_unique<CWaitingDlg>();
  m_waiting->Show(m_hWnd, m_texts.GetText(kMaintenanceCaption), text, true);
  EnableWindow(FALSE);
  // This is never set back, so Close also aborts the engine's wait after an exercise that has
  // already ended.
  m_exerciseStarted = true;
  m_worker = ::CreateThread(nullptr, 0, &ServoWorker, this, 0, nullptr);
  // Without a thread no kServosDone will arrive, so the waiting window and the disabled state are
  // undone here.
  if (m_worker == nullptr) {
    m_waiting.reset();
    EnableWindow(TRUE);
  }
  return 0;
}

LRESULT CMaintenanceDlg::OnServosDone(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_worker != nullptr) {
    ::WaitForSingleObject(m_worker, INFINITE);  // it has posted: only its return is left
    ::CloseHandle(m_worker);
    // A cleared handle allows the next exercise and keeps the destructor from closing it again.
    m_worker = nullptr;
  }
  m_waiting.reset();
  // The window must be enabled before SetFocus, as a disabled window cannot take the keyboard
  // focus.
  EnableWindow(TRUE);
  SetFocus();
  return 0;
}

LRESULT CMaintenanceDlg::OnCalibrationImage(WORD, WORD, HWND, BOOL&) {
  const int result = m_unit.SaveCalibrationImage();
  if (result <= 0) {
    m_texts.ShowMessageBox(m_hWnd, kCalibrationImageSaved, kMaintenanceCaption, MB_ICONINFORMATION);
    return 0;
  }
  m_texts.SetIntItem(1, result);
  m_texts.ShowMessageBox(m_hWnd, kCalibrationImageFailed, kMaintenanceCaption, MB_ICONEXCLAMATION);
  return 0;
}

LRESULT CMaintenanceDlg::OnSettingsCopy(WORD, WORD, HWND, BOOL&) {
  const CString title = m_texts.GetText(kSettingsCopyTitle);
  const std::wstring filter = FileDialogFilter(m_texts.GetText(kSettingsCopyFilter));
  wchar_t file[MAX_PATH] = L"";
  // The proposed name is made from the unit's serial number. A name typed without an extension
  // gets "ini" from lpstrDefExt.
  lstrcpynW(file, SettingsCopyName(m_unit.SerialNumber()), MAX_PATH);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrTitle = title;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrDefExt = L"ini";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (!vk::ui::RunSaveFileDialog(&ofn)) return 0;
  // Any error other than zero is shown with the file name as item 1 and the number as item 2.
  if (const int error = CopySettingsFile(m_app, file)) {
    m_texts.SetStringItem(1, file);
    m_texts.SetIntItem(2, error);
    m_texts.ShowMessageBox(m_hWnd, kSettingsCopyFailed, kMaintenanceCaption, MB_ICONEXCLAMATION);
  }
  return 0;
}

void CMaintenanceDlg::EndWith(int result, bool abortWait) {
  if (abortWait && m_unit.IsOpen()) m_unit.AbortEngineWait();
  EndDialog(result);
}

LRESULT CMaintenanceDlg::OnEnter(WORD, WORD, HWND, BOOL&) {
  // Enter asks for the abort every time, while Close does so only once an exercise has been
  // started.
  EndWith(IDOK, true);
  return 0;
}

LRESULT CMaintenanceDlg::OnClose(WORD, WORD, HWND, BOOL&) {
  EndWith(IDCANCEL, m_exerciseStarted);
  return 0;
}

LRESULT CMaintenanceDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Maintenance");
  return 0;
}
