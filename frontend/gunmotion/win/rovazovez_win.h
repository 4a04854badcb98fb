// The gun-motion client's Windows edge: the hub program started through the shell, and what the
// client tells windows posted as the registered message "ZEB.VK2.RovAzovezData".
#pragma once
#include <windows.h>

#include <atomic>

#include "gunmotion/rovazovez_client.h"
#include "platform/core/cstring.h"

// "ZEB.VK2.RovAzovezData", registered once per process.
UINT RovAzovezDataMessage();

// "VKMotion.exe" of the folder (with its '\'), opened through the shell with its window hidden.
// The full path: a relative name would run whatever program of that name the current folder holds.
class ShellHubLauncher : public HubLauncher {
 public:
  explicit ShellHubLauncher(const CString& folder) : folder_(folder) {}
  int StartHub() override;

 private:
  CString folder_;
};

// Posts to the owner window (set once it exists) and to the windows a target launch names.
class RovAzovezWindowPoster : public RovAzovezOwner {
 public:
  void SetOwnerWindow(HWND window) { owner_ = window; }
  void PostToOwner(int wParam) override;
  void PostToWindow(std::intptr_t window, int wParam) override;

 private:
  std::atomic<HWND> owner_{nullptr};
};
