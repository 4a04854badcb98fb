// What the front-end's tests on real windows share.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "foundation/win/app_platform_win.h"
#include "platform/core/cstring.h"

namespace vk::testing {

// The test program's folder with its backslash: the build puts the shipped content there.
inline CString ProgramFolder() { return WindowsAppPlatform::Instance().ProgramFolder(); }

// The user's temporary folder, as UTF-8.
inline std::string TempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  return CString(path).ToUtf8();
}

inline int WindowHeight(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

// Dispatches the thread's messages until the check holds (true) or the milliseconds have passed.
inline bool PumpUntil(const std::function<bool()>& check, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (check()) return true;
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace vk::testing
