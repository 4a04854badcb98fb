#include "main_dlg.h"

#include <exdisp.h>

#include "platform/ui_seam.h"
#include "win_install.h"
#include "win_profile.h"

namespace q7 {

namespace {

constexpr int kLanguageIndex = 3;

}  // namespace

CMainDlg::CMainDlg(HMODULE library, std::string productKey, ICommandHost& commands)
    : library_(library), productKey_(std::move(productKey)), commands_(commands) {}

CMainDlg::~CMainDlg() = default;

void CMainDlg::Run(uintptr_t parent, CInstallConfig& config, CDeviceInstallInfo& info) {
  config_ = &config;
  info_ = &info;
  vk::ui::RunModalDialog(library_, MAKEINTRESOURCEW(101), reinterpret_cast<HWND>(parent), DialogProc,
                         reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
}

INT_PTR CALLBACK CMainDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CMainDlg*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
    return self->OnInitDialog();
  }
  auto* self = reinterpret_cast<CMainDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!self) return FALSE;
  switch (message) {
    case WM_TIMER:
      self->OnTimer(wParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        self->End(LOWORD(wParam) == IDOK ? 1 : 2);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      self->window_ = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL CMainDlg::OnInitDialog() {
  deviceConnected_ = RegisterWindowMessageW(L"Zeb.Q7inst.DeviceConnected");
  detectKx2270_ = RegisterWindowMessageW(L"Zeb.Q7inst.DetectKx2270");
  wrongDevice_ = RegisterWindowMessageW(L"Zeb.Q7inst.WrongDevice");
  SetWindowTextW(window_, Wide(config_->Title()).c_str());
  config_->ResolveLanguage(UserLanguageAbbreviation(), &language_);
  info_->Set(kLanguageIndex, std::u16string(language_.begin(), language_.end()));

  // The client area is the configuration's size, not the template's.
  const int width = config_->Width() + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const int height = config_->Height() + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  RECT area{};
  HWND owner = GetWindow(window_, GW_OWNER);
  if (owner)
    GetWindowRect(owner, &area);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  if (!CreateBrowser()) {
    vk::ui::ShowMessageBoxW(window_, L"The install pages cannot be shown: this system has no web browser control.",
                            Wide(config_->Title()).c_str(), MB_OK | MB_ICONWARNING);
    End(2);
  }
  return TRUE;
}

bool CMainDlg::CreateBrowser() {
  IWebBrowser2* browser = nullptr;
  const HRESULT created = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2,
                                           reinterpret_cast<void**>(&browser));
  if (FAILED(created) || !browser) return false;
  // The control exists, but this dialog does not host it in place yet.
  browser->Release();
  return false;
}

void CMainDlg::OnTimer(UINT_PTR id) {
  if (id == kCloseTimer) {
    KillTimer(window_, kCloseTimer);
    SendMessageW(window_, WM_CLOSE, 0, 0);
  } else if (id == kAuxTimer) {
    if (ReadAuxInstallerMark(productKey_).empty()) return;
    KillTimer(window_, kAuxTimer);
    if (pendingAux_) {
      DoPageAction(*pendingAux_, nullptr, this, 1, commands_);
      pendingAux_.reset();
    }
  }
}

void CMainDlg::End(INT_PTR result) {
  KillTimer(window_, kCloseTimer);
  KillTimer(window_, kAuxTimer);
  if (!vk::ui::EndModal(window_, result)) EndDialog(window_, result);
}

void CMainDlg::Hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

void CMainDlg::Show() {
  if (window_) ShowWindow(window_, SW_SHOW);
}

void CMainDlg::StartCloseTimer() {
  if (window_) SetTimer(window_, kCloseTimer, kCloseDelayMs, nullptr);
}

void CMainDlg::StartAuxTimer() {
  if (window_) SetTimer(window_, kAuxTimer, kAuxPeriodMs, nullptr);
}

void CMainDlg::Navigate(const std::string&) {
  // No page is hosted without the browser control.
}

std::string ReadAuxInstallerMark(const std::string& productKey) {
  HKEY key = nullptr;
  const std::wstring path = Wide(std::string("SOFTWARE\\Tessavina International Ltd\\") + productKey);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return "";
  wchar_t value[261] = L"";
  DWORD size = sizeof value - sizeof(wchar_t), type = 0;
  const LONG status = RegQueryValueExW(key, L"AuxInstaller", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return "";
  value[size / sizeof(wchar_t)] = L'\0';
  return Utf8(value);
}

}  // namespace q7
