// The install dialog CMainDlg: dialog template 101, sized from the configuration, its title and
// language, the close and auxiliary-installer timers. The pages need the web browser control: when
// it cannot be hosted the dialog says so and ends with Cancel, never showing an empty window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "install_entry.h"

namespace q7 {

class CMainDlg : public IInstallDialogRun {
 public:
  CMainDlg(HMODULE library, std::string productKey, ICommandHost& commands);
  ~CMainDlg() override;
  CMainDlg(const CMainDlg&) = delete;
  CMainDlg& operator=(const CMainDlg&) = delete;

  void Run(uintptr_t parent, CInstallConfig& config, CDeviceInstallInfo& info) override;
  bool HasWindow() override { return window_ != nullptr; }
  void Hide() override;
  void Show() override;
  void StartCloseTimer() override;
  void Navigate(const std::string& page) override;
  void SetResetInstallFlags(bool reset) override { resetInstallFlags_ = reset; }
  bool HasPendingAuxCommand() override { return pendingAux_ != nullptr; }
  void StartAuxTimer() override;
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand> command) override { pendingAux_ = std::move(command); }

  HWND Window() const { return window_; }
  const std::string& Language() const { return language_; }

  static constexpr UINT_PTR kCloseTimer = 14, kAuxTimer = 15;
  static constexpr UINT kCloseDelayMs = 30000, kAuxPeriodMs = 1000;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  void OnTimer(UINT_PTR id);
  void End(INT_PTR result);
  // The browser control hosted in the client area; false when it cannot be.
  bool CreateBrowser();

  HMODULE library_;
  std::string productKey_;
  ICommandHost& commands_;
  CInstallConfig* config_ = nullptr;
  CDeviceInstallInfo* info_ = nullptr;
  HWND window_ = nullptr;
  std::string language_;
  bool resetInstallFlags_ = false;
  std::unique_ptr<InstallCommand> pendingAux_;
  UINT deviceConnected_ = 0, detectKx2270_ = 0, wrongDevice_ = 0;
};

// The auxiliary installer's mark: [product key] "AuxInstaller" of the vendor key, read in the
// 64-bit view (where the entry point wrote it under WOW64); empty when missing.
std::string ReadAuxInstallerMark(const std::string& productKey);

}  // namespace q7
