// The install dialog CMainDlg: dialog template 101, sized from the configuration, the pages in
// its client area (through a page site), their timers and links, the close and auxiliary-installer
// timers. When the page host cannot be created the dialog says so and ends with Cancel, never
// showing an empty window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "device_detection.h"
#include "install_entry.h"
#include "install_pages.h"
#include "page_site.h"

namespace q7 {

class CMainDlg : public IInstallDialogRun,
                 private IPageWindow,
                 private IPageEvents,
                 private IDeviceDetection,
                 private IDetectionDialog {
 public:
  struct Services {
    IInstallFiles& files;
    ICommandHost& commands;
    IWorkFile& work;
    IPageSite& pages;
    IDeviceSystem& devices;
    IPortListFile& ports;
  };
  // instance: the module holding dialog template 101.
  CMainDlg(HINSTANCE instance, std::string productKey, Services services);
  ~CMainDlg() override;
  CMainDlg(const CMainDlg&) = delete;
  CMainDlg& operator=(const CMainDlg&) = delete;

  void Run(uintptr_t parent, CInstallConfig& config, CDeviceInstallInfo& info) override;
  bool HasWindow() override { return window_ != nullptr; }
  void Hide() override;
  void Show() override;
  void StartCloseTimer() override;
  void Navigate(const std::string& page) override;
  void SetResetInstallFlags(bool reset) override;
  bool HasPendingAuxCommand() override { return pendingAux_ != nullptr; }
  void StartAuxTimer() override;
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand> command) override { pendingAux_ = std::move(command); }

  HWND Window() const { return window_; }
  // Device detection, while the dialog runs.
  CDeviceDetection* Detection() { return detection_.get(); }

  static constexpr UINT_PTR kCloseTimer = 14;
  static constexpr UINT kCloseDelayMs = 30000, kAuxPeriodMs = 1000;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  void OnTimer(UINT_PTR id);
  void End(INT_PTR result);

  // IPageWindow
  void SetTitle(const std::string& title) override;
  void StartTimer(unsigned id, unsigned periodMs) override;
  void StopTimer(unsigned id) override;
  void PostDetectKx2270(bool other) override;
  void PostDeviceConnected(int wParam, int lParam) override;
  bool PdfViewerRegistered() override;
  bool ScannerSupportInstalled() override;
  std::string AuxInstallerMark() override;
  void SetWaitCursor(bool on) override;
  // IPageEvents
  CInstallPages::Navigation BeforeNavigate(const std::string& address) override;
  void NavigateComplete(const std::string& address) override;
  // IDeviceDetection: the pages' side of device detection
  void Arm(bool armed) override;
  void SetLastPageCommand(const std::string& name) override;
  void WritePortLists() override;
  void SetPortDeviceFlag() override;
  // IDetectionDialog (the rest are IPageWindow's and IInstallDialog's)
  void ShowWarning(const std::string& text) override;
  void CreateNewPrinterEvent() override;
  bool IsWow64() override;
  void StartHardwareQuery() override;
  uint64_t NowMs() override { return GetTickCount64(); }
  uintptr_t FindWizardWindow() override;
  void CancelWizard(uintptr_t window) override;

  void OnDeviceChange(WPARAM event, LPARAM data);
  void RegisterNotifications();
  void UnregisterNotifications();

  HINSTANCE instance_;
  std::string productKey_;
  Services services_;
  CInstallConfig* config_ = nullptr;
  CDeviceInstallInfo* info_ = nullptr;
  std::unique_ptr<CommandEnvironment> commandEnv_;
  std::unique_ptr<CInstallPages> pages_;
  std::unique_ptr<CDeviceDetection> detection_;
  HDEVNOTIFY notifications_[3] = {};
  HANDLE newPrinterEvent_ = nullptr;
  std::unique_ptr<IPageHost> page_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool resetInstallFlags_ = false;
  std::unique_ptr<InstallCommand> pendingAux_;
  UINT deviceConnected_ = 0, detectKx2270_ = 0, wrongDevice_ = 0;
};

// The auxiliary installer's mark: [product key] "AuxInstaller" of the vendor key, read in the
// 64-bit view (where the entry point wrote it under WOW64); empty when missing.
std::string ReadAuxInstallerMark(const std::string& productKey);

}  // namespace q7
