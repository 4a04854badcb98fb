/*
 * Runs the installer's modal dialog and ties together the HTML pages, the device detection and the
 * window. Run keeps the configuration and device info as borrowed pointers, and DialogProc routes
 * window messages to the object. OnInitDialog builds the command environment, the pages and the
 * detection, then the page host that feeds navigation events back. Timer ticks and device messages
 * go out to pages and detection, which answer through the interfaces the dialog implements
 * privately. Pages, detection and host exist only while the dialog runs, so calls that may come
 * earlier or later test for null.
 */
#include "main_dlg.h"

#include <dbt.h>
#include <shellapi.h>

#include "win_commands.h"
#include "win_devices.h"
#include "platform/ui_seam.h"
#include "win_install.h"
#include "win_profile.h"

namespace q7 {

namespace {

// The scanner software's files for the TWAIN message-path search.
class WinTwainFolder : public ITwainFolder {
 public:
  // Gives full paths, not bare names. Folders whose name ends in .ini are skipped, and a folder
  // that is missing or has no match gives an empty list.
  std::vector<std::string> IniFiles(const std::string& folder) override {
    std::vector<std::string> files;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Wide(folder + "\\*.ini").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + "\\" + Utf8(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
  }
  // size counts characters including the terminating null, so a longer value is cut to size - 1.
  // With size 100 and a 12-character value, n is 12 and the string shrinks from 100 to 12.
  std::string Read(const std::string& file, const std::string& section, const std::string& key, size_t size) override {
    std::wstring value(size, L'\0');
    const DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", value.data(),
                                             static_cast<DWORD>(size), Wide(file).c_str());
    value.resize(n);
    return Utf8(value);
  }
  bool Exists(const std::string& path) override {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
};

// A key that exists but may not be read counts as absent.
bool KeyOpens(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Callback for EnumWindows: TRUE goes on to the next window, FALSE stops at the first visible
// wizard. param points to the caller's HWND, which stays untouched when nothing matches.
BOOL CALLBACK FindWizard(HWND window, LPARAM param) {
  if (!IsWindowVisible(window) || !IsWizardWindow(window)) return TRUE;
  *reinterpret_cast<HWND*>(param) = window;
  return FALSE;
}

}  // namespace

CMainDlg::CMainDlg(HINSTANCE instance, std::string productKey, Services services)
    : instance_(instance), productKey_(std::move(productKey)), services_(services) {}

// The icon was loaded without LR_SHARED, so it belongs to this object. It is freed here rather
// than at the end of Run, when the window no longer uses it.
CMainDlg::~CMainDlg() {
  if (icon_) DestroyIcon(icon_);
  if (newPrinterEvent_) CloseHandle(newPrinterEvent_);
}

// Blocks until the dialog ends. The object travels as the dialog's init parameter, and config and
// info must stay alive for the whole call.
void CMainDlg::Run(uintptr_t parent, CInstallConfig& config, CDeviceInstallInfo& info) {
  config_ = &config;
  info_ = &info;
  vk::ui::RunModalDialog(instance_, MAKEINTRESOURCEW(101), reinterpret_cast<HWND>(parent), DialogProc,
                         reinterpret_cast<LPARAM>(this));
  // The host goes first because its navigation events end in pages_. After a normal end WM_DESTROY
  // has already cleared page_ and window_, and repeating that does no harm.
  page_.reset();
  pages_.reset();
  detection_.reset();
  window_ = nullptr;
}

INT_PTR CALLBACK CMainDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CMainDlg*>(lParam);
    // Later messages find the object through DWLP_USER. window_ has to be set before OnInitDialog,
    // which uses it throughout.
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
    return self->OnInitDialog();
  }
  auto* self = reinterpret_cast<CMainDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  // Messages sent before WM_INITDIALOG find no object yet and are left to the default handling.
  if (!self) return FALSE;
  switch (message) {
    case WM_TIMER:
      self->OnTimer(wParam);
      return TRUE;
    case WM_DEVICECHANGE:
      self->OnDeviceChange(wParam, lParam);
      return TRUE;
    case WM_ACTIVATEAPP:
      if (self->detection_) self->detection_->OnActivateApp();
      return FALSE;
    case WM_COMMAND:
      // WM_CLOSE ends here too: the default dialog handling turns it into IDCANCEL, so closing
      // gives the result 2.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        self->End(LOWORD(wParam) == IDOK ? 1 : 2);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // The control sits inside this window, so its host is released before the window is gone.
      // With window_ null, HasWindow turns false and Hide, Show and the two timer starters do
      // nothing.
      self->UnregisterNotifications();
      self->page_.reset();
      self->window_ = nullptr;
      return FALSE;
    default:
      // Registered message numbers are known only at run time and cannot be case labels. Excluding
      // 0 keeps a number whose registration failed from matching WM_NULL.
      if (message != 0 && self->detection_) {
        if (message == self->deviceConnected_) {
          self->detection_->OnDeviceConnected(static_cast<int>(wParam), static_cast<int>(lParam));
          return TRUE;
        }
        if (message == self->wrongDevice_) {
          self->detection_->OnWrongDevice();
          return TRUE;
        }
      }
      return FALSE;
  }
}

BOOL CMainDlg::OnInitDialog() {
  // Every process that registers the same string gets the same number, so the strings are the
  // contract with other programs and must not change on one side only.
  deviceConnected_ = RegisterWindowMessageW(L"Zeb.Q7inst.DeviceConnected");
  detectKx2270_ = RegisterWindowMessageW(L"Zeb.Q7inst.DetectKx2270");
  wrongDevice_ = RegisterWindowMessageW(L"Zeb.Q7inst.WrongDevice");
  commandEnv_ = std::make_unique<CommandEnvironment>(
      CommandEnvironment{*config_, services_.files, services_.commands, services_.work});
  // make_unique converts its arguments outside this class, where the private bases are not
  // accessible, so the references are made here. The plain *this goes through the public base.
  IPageWindow& pageWindow = *this;
  IDeviceDetection& devices = *this;
  pages_ = std::make_unique<CInstallPages>(*config_, *info_, pageWindow, devices, *this, *commandEnv_,
                                           reinterpret_cast<uintptr_t>(window_));
  detection_ = std::make_unique<CDeviceDetection>(CDeviceDetection::Environment{
      *config_, services_.devices, *this, *this, *commandEnv_, services_.ports, reinterpret_cast<uintptr_t>(window_)});
  // Hands over a flag that may have been set before the detection existed.
  detection_->SetResetInstallFlags(resetInstallFlags_);
  pages_->Start(UserLanguageAbbreviation());
  detection_->SetLanguage(pages_->Language());
  // Registered before the detection starts, so a device plugged in meanwhile is still reported.
  RegisterNotifications();
  detection_->Start();

  // The client area is the configuration's size, not the template's.
  const int width = config_->Width() + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  // With a configured height of 400, a caption of 23 and a frame of 3, the window is 400 + 23 + 6
  // = 429 high.
  const int height = config_->Height() + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  RECT area{};
  HWND owner = GetWindow(window_, GW_OWNER);
  if (owner)
    GetWindowRect(owner, &area);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Centres on the owner, or on the work area without one. An owner from 100 to 1100 and a width
  // of 600 give a left edge of 100 + (1000 - 600) / 2 = 300. A dialog larger than the area sticks
  // out equally on both sides.
  SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The product's icon from the medium's folder, else the one beside the dialog's template.
  if (!productKey_.empty())
    icon_ = static_cast<HICON>(LoadImageW(nullptr, Wide(CurrentFolderPath() + "\\" + productKey_ + ".ico").c_str(),
                                          IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
  if (!icon_)
    icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  if (icon_) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));

  HRESULT error = S_OK;
  // Created last, since opening the page can already raise navigation events, and these need
  // pages_.
  page_ = services_.pages.Create(window_, "file://" + config_->StartPage(), *this, &error);
  if (!page_) {
    // The code always takes eight digits, so the text is 55 characters long and fits the buffer.
    wchar_t text[100];
    wsprintfW(text, L"The install page could not be shown (error 0x%08lX).", static_cast<unsigned long>(error));
    vk::ui::ShowMessageBoxW(window_, text, Wide(config_->Title()).c_str(), MB_OK | MB_ICONWARNING);
    End(2);
  }
  return TRUE;
}

// Pages, detection and dialog share one window's timer ids, so a new timer needs an id that none
// of them uses.
void CMainDlg::OnTimer(UINT_PTR id) {
  if (id == CDeviceDetection::kDriverTimer) {
    // The language may have changed on the page since the dialog opened, so the current one is
    // passed on before the tick.
    detection_->SetLanguage(pages_->Language());
    detection_->OnDriverTimer();
  } else if (id == CDeviceDetection::kWizardTimer) {
    detection_->OnWizardTimer();
  } else if (id == CInstallPages::kLocaliseTimer) {
    if (page_) pages_->LocaliseTick(*page_);
  } else if (id == kCloseTimer) {
    // Window timers repeat until killed; killing it first makes this one fire once.
    KillTimer(window_, kCloseTimer);
    SendMessageW(window_, WM_CLOSE, 0, 0);
  } else if (id == CInstallPages::kAuxTimer) {
    pages_->AuxTick(pendingAux_, services_.commands);
  }
}

// Timers and notifications stop before the dialog closes, so they bring no new work while it goes
// down. EndDialog is called only when the seam's EndModal returns false.
void CMainDlg::End(INT_PTR result) {
  for (UINT_PTR id : {UINT_PTR{CInstallPages::kLocaliseTimer}, kCloseTimer, UINT_PTR{CInstallPages::kAuxTimer},
                      UINT_PTR{CDeviceDetection::kWizardTimer}, UINT_PTR{CDeviceDetection::kDriverTimer}})
    KillTimer(window_, id);
  UnregisterNotifications();
  if (!vk::ui::EndModal(window_, result)) EndDialog(window_, result);
}

CInstallPages::Navigation CMainDlg::BeforeNavigate(const std::string& address) {
  // page_ is still null for events raised while the site is creating the host, so the pages can
  // receive a null host here.
  return pages_->BeforeNavigate(address, page_.get());
}

void CMainDlg::NavigateComplete(const std::string& address) { pages_->NavigateComplete(address); }

void CMainDlg::SetTitle(const std::string& title) { SetWindowTextW(window_, Wide(title).c_str()); }

void CMainDlg::StartTimer(unsigned id, unsigned periodMs) { SetTimer(window_, id, periodMs, nullptr); }

void CMainDlg::StopTimer(unsigned id) { KillTimer(window_, id); }

void CMainDlg::PostDetectKx2270(bool other) { PostMessageW(window_, detectKx2270_, other ? 1 : 0, 0); }

// Posted, so it is handled after the caller has returned. DialogProc casts both values back to
// int, and a negative one such as -1 survives the round trip.
void CMainDlg::PostDeviceConnected(int wParam, int lParam) {
  PostMessageW(window_, deviceConnected_, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

bool CMainDlg::PdfViewerRegistered() {
  wchar_t value[MAX_PATH] = L"";
  // The size is in bytes, as this call expects, not in characters.
  LONG size = sizeof value;
  return RegQueryValueW(HKEY_CLASSES_ROOT, L".pdf", value, &size) == ERROR_SUCCESS && value[0] != L'\0';
}

bool CMainDlg::ScannerSupportInstalled() {
  wchar_t windows[MAX_PATH] = L"";
  const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  WinTwainFolder files;
  // Either sign is enough, and the key is tried only when the search finds nothing. A return of
  // MAX_PATH or more would mean that the buffer was too small, so the search is skipped.
  return (n > 0 && n < MAX_PATH && FindTwainMessagePath(files, Utf8(windows))) ||
         KeyOpens(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessavina International Ltd\\TLQ7\\Install");
}

std::string CMainDlg::AuxInstallerMark() { return ReadAuxInstallerMark(productKey_); }

void CMainDlg::SetWaitCursor(bool on) { services_.commands.SetWaitCursor(on); }

void CMainDlg::Hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

void CMainDlg::Show() {
  if (window_) ShowWindow(window_, SW_SHOW);
}

void CMainDlg::StartCloseTimer() {
  // Setting a running timer again restarts it, so each call grants another full 30 seconds.
  if (window_) SetTimer(window_, kCloseTimer, kCloseDelayMs, nullptr);
}

void CMainDlg::StartAuxTimer() {
  if (window_) SetTimer(window_, CInstallPages::kAuxTimer, kAuxPeriodMs, nullptr);
}

void CMainDlg::Navigate(const std::string& page) {
  if (page_) page_->Navigate(page);
}

void CMainDlg::SetResetInstallFlags(bool reset) {
  // Remembered even without a detection; OnInitDialog passes it on.
  resetInstallFlags_ = reset;
  if (detection_) detection_->SetResetInstallFlags(reset);
}

void CMainDlg::Arm(bool armed) {
  if (detection_) detection_->Arm(armed);
}

void CMainDlg::SetLastPageCommand(const std::string& name) {
  if (detection_) detection_->SetLastPageCommand(name);
}

void CMainDlg::WritePortLists() {
  if (detection_) detection_->WritePortLists();
}

void CMainDlg::SetPortDeviceFlag() {
  if (detection_) detection_->SetPortDevice();
}

void CMainDlg::OnDeviceChange(WPARAM event, LPARAM data) {
  if (!detection_) return;
  detection_->SetLanguage(pages_->Language());
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  std::string path;
  // Some events come without data, and others describe no interface; for these the path stays
  // empty. The name starts at byte 28, so a block of 28 bytes or less carries none.
  if (header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE &&
      header->dbch_size > offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name))
    path = Utf8(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data)->dbcc_name);
  const CDeviceDetection::Change change = event == DBT_DEVICEARRIVAL          ? CDeviceDetection::Change::Arrival
                                          : event == DBT_DEVICEREMOVECOMPLETE ? CDeviceDetection::Change::RemoveComplete
                                                                              : CDeviceDetection::Change::Other;
  detection_->OnDeviceChange(change, path);
}

// A class whose registration fails leaves a null entry, which UnregisterNotifications skips; the
// others still work.
void CMainDlg::RegisterNotifications() {
  const GUID* classes[3] = {&kComPortInterface, &kUsbPrinterInterface, &kUsbDeviceInterface};
  for (int i = 0; i < 3; ++i) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = *classes[i];
    notifications_[i] = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  }
}

// Called from both End and WM_DESTROY; clearing each handle makes the second call do nothing.
void CMainDlg::UnregisterNotifications() {
  for (HDEVNOTIFY& notification : notifications_) {
    if (notification) UnregisterDeviceNotification(notification);
    notification = nullptr;
  }
}

void CMainDlg::ShowWarning(const std::string& text) {
  vk::ui::ShowMessageBoxW(window_, Wide(text).c_str(), L"", MB_OK | MB_ICONWARNING);
}

void CMainDlg::CreateNewPrinterEvent() {
  // Manual-reset and signalled from the start, visible to all sessions. If the event already
  // exists it is opened in its present state. The handle is kept until the destructor, since the
  // event vanishes with its last handle.
  if (!newPrinterEvent_) newPrinterEvent_ = CreateEventW(nullptr, TRUE, TRUE, L"Global\\ZEB.Q7inst.NewPrinterEvent");
}

bool CMainDlg::IsWow64() { return CWinInstallProcess(nullptr).IsWow64(); }

void CMainDlg::StartHardwareQuery() {
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS;
  start.hwnd = window_;
  start.lpFile = L"hwq64.exe";
  start.lpDirectory = L".";
  start.nShow = SW_SHOWNORMAL;
  // The shell can succeed without starting a new process; then there is no handle to wait for.
  if (!ShellExecuteExW(&start) || !start.hProcess) return;
  // Messages are dispatched meanwhile, so the dialog keeps painting. After 5 seconds the install
  // goes on and the program is left running.
  WaitDispatching(start.hProcess, 5000);
  CloseHandle(start.hProcess);
}

uintptr_t CMainDlg::FindWizardWindow() {
  HWND found = nullptr;
  EnumWindows(FindWizard, reinterpret_cast<LPARAM>(&found));
  return reinterpret_cast<uintptr_t>(found);
}

void CMainDlg::CancelWizard(uintptr_t window) {
  // Posted rather than sent, so a wizard that hangs cannot block the dialog. WM_CLOSE follows for
  // a window that does not act on IDCANCEL.
  PostMessageW(reinterpret_cast<HWND>(window), WM_COMMAND, IDCANCEL, 0);
  PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

std::string ReadAuxInstallerMark(const std::string& productKey) {
  HKEY key = nullptr;
  const std::wstring path = Wide(std::string("SOFTWARE\\Tessavina International Ltd\\") + productKey);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return "";
  wchar_t value[261] = L"";
  // One character is held back because registry strings may lack their terminating null. At most
  // 520 bytes are read, so the null below lands at index 260, the last of the 261. A longer value
  // fails the query and gives an empty mark.
  DWORD size = sizeof value - sizeof(wchar_t), type = 0;
  const LONG status = RegQueryValueExW(key, L"AuxInstaller", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return "";
  value[size / sizeof(wchar_t)] = L'\0';
  return Utf8(value);
}

}  // namespace q7
