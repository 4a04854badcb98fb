/*
 * Builds a modal two-tab sheet that drives a calibration library loaded at run time.
 * RunCalibrationSheet makes the firmware page first, because the main page keeps a reference to it
 * and reads the image paths from it at each run. A button on the main page becomes an action word,
 * which RunCalibration packs into a request with the paths and hands to the library. The data
 * block that comes back goes to UploadCalibrationData and is then released by the library. The
 * chosen action lives in the app data, which is written to the settings file once the sheet
 * closes.
 */
#include "setup/win/calibration_sheet.h"

#include <commdlg.h>

#include <cstring>

#include "foundation/app_data.h"
#include "foundation/text_list.h"
#include "foundation/web_hosts.h"
#include "foundation/win/web_client.h"
#include "platform/ui_seam.h"

namespace {

constexpr wchar_t kCalibrationSection[] = L"Calibration";
constexpr wchar_t kCalibrationLibrary[] = L"VKCalibrate.dll";
// Indexed alike with kCalibrationPathEdits and with m_paths on the firmware page: entry i is the
// default file name for edit i.
constexpr const wchar_t* kCalibrationImageFiles[3] = {L"QentraV4.hex", L"ImagerPAS106V4.hex", L"ImagerOV7221V4.hex"};
constexpr int kCalibrationPathEdits[3] = {IDC_CALIBRATION_CONTROLLER, IDC_CALIBRATION_IMAGER_A,
                                          IDC_CALIBRATION_IMAGER_B};
// The order must match the values array in ShowChoice, which pairs the two by index.
constexpr int kCalibrationActionControls[] = {
    kCalibrationSteps,   kCalibrationRadio10, kCalibrationRadio20,  kCalibrationRadio80, kCalibrationRadio40,
    kCalibrationCheck01, kCalibrationCheck02, kCalibrationCheck400, kCalibrationCheck08, kCalibrationCheck200};

enum CalibrationMessages : unsigned {
  kCalibrationCaption = 1,
  kCalibrationOk = 10,
  kCalibrationCancel = 11,
  kCalibrationNoLibrary = 105,
  kCalibrationLibraryVersion = 106,
  kCalibrationUploadFailed = 190,
  kCalibrationLibraryFailed = 191,
  kCalibrationBrowseTitle = 211,
  kCalibrationBrowseFilter = 212,
};
constexpr unsigned kCalibrationSheetCaption = 480;  // of the root section
constexpr unsigned kCalibrationMainTitle = 481;
constexpr unsigned kCalibrationFirmwareTitle = 482;
constexpr int kCalibrationFilterSize = 300;

// The path in the thread's ANSI code page, at most 259 characters; false (empty) when it has
// no exact form there.
bool CalibrationAnsiPath(const CString& path, char (&out)[260]) {
  // The conversion below gets an explicit length and so writes no terminator. This fill supplies
  // it, and the size passed is one less than the buffer, so byte 259 stays zero.
  std::memset(out, 0, sizeof out);
  if (path.GetLength() >= 260) return false;
  BOOL lossy = FALSE;
  // WC_NO_BEST_FIT_CHARS stops Windows from swapping in a similar letter, which would name a
  // different file; such a character sets lossy instead. A double-byte code page can need more
  // than 259 bytes for a shorter path, and then n is 0.
  const int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, path.GetString(), path.GetLength(), out,
                                    static_cast<int>(sizeof out) - 1, nullptr, &lossy);
  if (n <= 0 || lossy) {
    std::memset(out, 0, sizeof out);
    // An empty path also converts to 0 bytes, but that is its exact form and counts as success.
    return path.IsEmpty();
  }
  return true;
}

std::uint32_t Address32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

// ---- the firmware page ----

CCalibrationFirmwarePage::CCalibrationFirmwarePage(CAppData& app, const wchar_t* title)
    : CPropertyPageImpl<CCalibrationFirmwarePage>(title) {
  // Set here and not in OnInitDialog, since a property page's window is normally made only when
  // its tab is first shown, and the main page may ask for the paths before that. No separator is
  // added, so installFolder must end with one.
  for (int i = 0; i < 3; ++i) m_paths[i] = app.installFolder + kCalibrationImageFiles[i];
}

LRESULT CCalibrationFirmwarePage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, kCalibrationSection);
  m_section.SetDialogTexts(m_hWnd);
  for (int i = 0; i < 3; ++i) SetDlgItemTextW(kCalibrationPathEdits[i], m_paths[i]);
  return TRUE;
}

LRESULT CCalibrationFirmwarePage::OnBrowse(WORD, WORD id, HWND, BOOL&) {
  // Button ids map to path indexes by subtraction: 1002 - 1001 = 1, the path shown in edit 1379.
  Browse(id - IDC_CALIBRATION_BROWSE_FIRST);
  return 0;
}

int CCalibrationFirmwarePage::Browse(int index) {
  if (index < 0 || index > 2) return 2;
  const CString title = m_section.GetText(kCalibrationBrowseTitle);
  const std::wstring filter =
      FileDialogFilter(CString(m_section.GetText(kCalibrationBrowseFilter)).Left(kCalibrationFilterSize - 2));
  wchar_t file[MAX_PATH] = {};
  // Starts the dialog on the current path. The zeroed buffer keeps the last character as
  // terminator, so a longer path is cut.
  wcsncpy(file, m_paths[index].GetString(), MAX_PATH - 1);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = title.GetString();
  ofn.lpstrDefExt = L"hex";
  // OFN_NOCHANGEDIR keeps the process's current directory as it was after the user has browsed
  // elsewhere.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!vk::ui::RunOpenFileDialog(&ofn)) return 2;
  m_paths[index] = file;
  SetDlgItemTextW(kCalibrationPathEdits[index], m_paths[index]);
  return 1;
}

// ---- the main page ----

CCalibrationMainPage::CCalibrationMainPage(CAppData& app, CCalibrationFirmwarePage& firmware, const wchar_t* title)
    : CPropertyPageImpl<CCalibrationMainPage>(title), m_app(app), m_firmware(firmware) {
  // Loading may fail, and an export may be missing; each pointer then stays null and is tested
  // before its own use.
  m_library = ::LoadLibraryW((app.installFolder + kCalibrationLibrary).GetString());
  if (m_library == nullptr) return;
  auto entry = [this](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(m_library, name)); };
  m_version = reinterpret_cast<VersionFn>(entry("VKCalVersion"));
  m_query = reinterpret_cast<QueryFn>(entry("VKCalQueryActions"));
  m_calibrate = reinterpret_cast<CalibrateFn>(entry("VKCalibrate"));
  m_free = reinterpret_cast<FreeFn>(entry("VKCalFree"));
  // Without this export m_supported keeps its initial kCalibrationAllActions, so nothing is masked
  // out of the action.
  if (m_query != nullptr) {
    CalibrationQueryRecord record;
    m_query(&record);
    m_supported = record.mask;
  }
}

CCalibrationMainPage::~CCalibrationMainPage() {
  // The four function pointers lead into this library and are dead after this call.
  if (m_library != nullptr) ::FreeLibrary(m_library);
}

LRESULT CCalibrationMainPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, kCalibrationSection);
  m_section.SetDialogTexts(m_hWnd);
  ::CheckDlgButton(m_hWnd, kCalibrationHiddenRadio2, BST_CHECKED);
  // The group of 1510 and 1511 is not offered: hidden, with its radios (nothing lies below it).
  for (int id : {kCalibrationHiddenGroup, kCalibrationHiddenRadio1, kCalibrationHiddenRadio2})
    m_helper.ShowItem(id, SW_HIDE);
  // OK and Cancel belong to the sheet's frame, not to this page, so their texts are set through
  // the parent window.
  const HWND sheet = GetPropertySheet();
  ::SetDlgItemTextW(sheet, IDOK, m_section.GetText(kCalibrationOk));
  ::SetDlgItemTextW(sheet, IDCANCEL, m_section.GetText(kCalibrationCancel));
  if (m_version != nullptr) {
    const std::uint32_t v = m_version();
    CString number;
    // High word, then low word: 0x00020005 shows as "2.5".
    number.Format(L"%u.%u", v >> 16, v & 0xFFFF);
    m_section.SetStringItem(1, number);
    SetDlgItemTextW(kCalibrationVersion, m_section.GetTextWithItems(kCalibrationLibraryVersion));
  } else {
    SetDlgItemTextW(kCalibrationVersion, m_section.GetText(kCalibrationNoLibrary));
  }
  // The stored action must be on the buttons before ShowEnabledStates, which reads them back
  // through Choice. CheckDlgButton sends no click notification, so OnActionControl does not run
  // here.
  ShowChoice(CalibrationChoiceFromAction(static_cast<std::uint16_t>(m_app.CalibrationAction)));
  ShowEnabledStates();
  return TRUE;
}

CalibrationChoice CCalibrationMainPage::Choice() const {
  auto on = [this](int id) { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; };
  CalibrationChoice c;
  c.steps = on(kCalibrationSteps);
  c.radio10 = on(kCalibrationRadio10);
  c.radio20 = on(kCalibrationRadio20);
  c.radio80 = on(kCalibrationRadio80);
  c.radio40 = on(kCalibrationRadio40);
  c.check01 = on(kCalibrationCheck01);
  c.check02 = on(kCalibrationCheck02);
  c.check400 = on(kCalibrationCheck400);
  c.check08 = on(kCalibrationCheck08);
  c.check200 = on(kCalibrationCheck200);
  return c;
}

void CCalibrationMainPage::ShowChoice(const CalibrationChoice& c) {
  const bool values[] = {c.steps,   c.radio10, c.radio20,  c.radio80, c.radio40,
                         c.check01, c.check02, c.check400, c.check08, c.check200};
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
    ::CheckDlgButton(m_hWnd, kCalibrationActionControls[i], values[i] ? BST_CHECKED : BST_UNCHECKED);
}

void CCalibrationMainPage::ShowEnabledStates() {
  const CalibrationEnabled e = CalibrationEnabledStates(Choice());
  m_helper.EnableItem(kCalibrationRun, e.calibrate);
  m_helper.EnableItem(kCalibrationCheck01, e.check01);
  m_helper.EnableItem(kCalibrationCheck02, e.check02);
  m_helper.EnableItem(kCalibrationCheck08, e.check08);
  m_helper.EnableItem(kCalibrationCheck200, e.check200);
  m_helper.EnableItem(kCalibrationCheck400, e.check400);
}

LRESULT CCalibrationMainPage::OnActionControl(WORD, WORD, HWND, BOOL&) {
  // Stored at each click, not on OK, so closing the sheet with Cancel does not bring the former
  // choice back.
  m_app.CalibrationAction = CalibrationActionFromChoice(Choice());
  ShowEnabledStates();
  return 0;
}

LRESULT CCalibrationMainPage::OnLargeButton(WORD, WORD id, HWND, BOOL&) {
  RunCalibration(CalibrationLargeButtonAction(id, m_supported));
  return 0;
}

LRESULT CCalibrationMainPage::OnCalibrate(WORD, WORD, HWND, BOOL&) {
  // Only the bits the library reports as supported are sent: 0x0011 with a mask of 0x0010 runs
  // 0x0010. The stored setting keeps the full choice.
  RunCalibration(static_cast<std::uint16_t>(CalibrationActionFromChoice(Choice()) & m_supported));
  return 0;
}

void CCalibrationMainPage::RunCalibration(std::uint16_t action) {
  // Converted anew for each run, as the user may have browsed since the last one. The buffers are
  // members, so the addresses in the request stay valid during the call. A path with no exact ANSI
  // form goes out as an empty string.
  for (int i = 0; i < 3; ++i) CalibrationAnsiPath(m_firmware.Path(i), m_ansiPaths[i]);
  CalibrationRequest request = MakeCalibrationRequest(action, Address32(GetPropertySheet()), Address32(m_ansiPaths[0]),
                                                      Address32(m_ansiPaths[1]), Address32(m_ansiPaths[2]));
  if (m_calibrate == nullptr) return;
  const std::uint16_t error = m_calibrate(request.data());
  // The library answers in the same request buffer, so the outputs are read only after the call.
  const CalibrationOutputs out = ReadCalibrationOutputs(request);
  auto* data = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(out.dataAddress));
  if (error != 0) {
    // A failed run's data are not the unit's calibration: reported, freed, never sent.
    m_section.SetIntItem(1, error);
    m_app.Platform().ShowMessageBox(m_hWnd, m_section.GetTextWithItems(kCalibrationLibraryFailed),
                                    m_section.GetText(kCalibrationCaption), MB_OK | MB_ICONEXCLAMATION);
  } else if (data != nullptr) {
    // The upload reads the library's own block and returns only when sent or given up, so the
    // block must not be freed before it.
    UploadCalibrationData(m_app, m_hWnd, m_section, out.serial, data, out.dataLength);
  }
  // Reached on success and failure alike. The block is the library's, so its own VKCalFree
  // releases it, not delete or free.
  if (data != nullptr && m_free != nullptr) m_free(data);
}

// ---- the upload ----

int UploadCalibrationData(CAppData& app, HWND owner, CMessageSection& section, std::uint32_t serial,
                          const std::uint8_t* data, std::uint32_t length) {
  CString host;
  // Resolved once, before the loop. With no host the post is skipped and the user still gets the
  // failure message; Retry does not resolve it again.
  if (!ResolveWebHost(AppDataWebHosts(app), kWebServicesHostKey, &host)) host.Empty();
  const CString path = CalibrationUploadPath(serial);
  for (;;) {
    // A new client for each attempt, so a retry starts with a fresh session.
    CWebClient web;
    int result = -1;
    if (web.Open() == 0) {
      result = host.IsEmpty() ? kWebClientNotSent
                              : web.Post(host, path, reinterpret_cast<const char*>(data), static_cast<int>(length),
                                         kWebPostOctetStream | kWebPostHttps);
      if (result == kWebClientOk) return 0;
    }
    // Read from the client that just failed, before the next pass destroys it.
    section.SetIntItem(1, static_cast<int>(web.GetLastError()));
    section.SetIntItem(2, web.GetStatusCode());
    if (app.Platform().ShowMessageBox(owner, section.GetTextWithItems(kCalibrationUploadFailed),
                                      section.GetText(kCalibrationCaption),
                                      MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
      return result;
  }
}

// ---- the sheet ----

INT_PTR RunCalibrationSheet(HWND owner, CAppData& app) {
  const CString caption = RootMessageSection.GetText(kCalibrationSheetCaption);
  const CString mainTitle = RootMessageSection.GetText(kCalibrationMainTitle);
  const CString firmwareTitle = RootMessageSection.GetText(kCalibrationFirmwareTitle);
  // Declared before the main page and so destroyed after it, which keeps the main page's reference
  // valid. Both pages must outlive DoModal.
  CCalibrationFirmwarePage firmware(app, firmwareTitle);
  CCalibrationMainPage main(app, firmware, mainTitle);
  CCalibrationPropertySheet sheet(caption);
  sheet.SetNoApplyButton();
  sheet.m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
  sheet.AddPage(main.Create());
  sheet.AddPage(firmware.Create());
  const INT_PTR result = sheet.DoModal(owner);
  // Runs whatever the modal result is, so a choice made before Cancel is in the app data when the
  // file is written.
  app.WriteIniFile();
  return result;
}
