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

// A data folder of the test program's own under the temporary folder, with its backslash: what a
// program under test writes there (the settings file, memory dumps) never lands in the machine's
// shared data folder, where VK2 under test reads and writes the same files at the same time.
inline CString OwnDataFolder(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  CString folder = CString(path) + name + L"_" + std::to_wstring(GetCurrentProcessId()).c_str() + L"\\";
  CreateDirectoryW(folder.GetString(), nullptr);
  return folder;
}

// Removes the files of a folder OwnDataFolder made, then the folder.
inline void RemoveOwnDataFolder(const CString& folder) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"*").GetString(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((folder + found.cFileName).GetString());
    while (FindNextFileW(h, &found));
    FindClose(h);
  }
  RemoveDirectoryW(folder.GetString());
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
