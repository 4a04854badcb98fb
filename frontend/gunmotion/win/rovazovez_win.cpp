/*
 * Starts the hub program and turns the client's notices into posted messages, which do not wait
 * for the receiver. The atomic owner_ may be set while another thread posts; until then notices to
 * the owner are dropped.
 */
#include "gunmotion/win/rovazovez_win.h"

#include <shellapi.h>

UINT RovAzovezDataMessage() {
  static const UINT message = RegisterWindowMessageW(L"ZEB.VK2.RovAzovezData");
  return message;
}

int ShellHubLauncher::StartHub() {
  const CString path = folder_ + L"VKMotion.exe";
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", path.GetString(), nullptr, nullptr, SW_HIDE);
  // ShellExecuteW reports success by a value above 32: 33 gives 0, 2 gives -1.
  return reinterpret_cast<INT_PTR>(result) > 32 ? 0 : -1;
}

void RovAzovezWindowPoster::PostToOwner(int wParam) {
  if (HWND window = owner_.load()) PostMessageW(window, RovAzovezDataMessage(), static_cast<WPARAM>(wParam), 0);
}

void RovAzovezWindowPoster::PostToWindow(std::intptr_t window, int wParam) {
  PostMessageW(reinterpret_cast<HWND>(window), RovAzovezDataMessage(), static_cast<WPARAM>(wParam), 0);
}
