// What the front-end's tests on real windows share.
#pragma once
#include <windows.h>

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

}  // namespace vk::testing
