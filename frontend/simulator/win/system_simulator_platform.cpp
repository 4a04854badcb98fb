/*
 * Carries out the simulator's system calls with Win32: finding the program's folder, loading
 * libraries and their entries, posting messages, converting text and reading the clock. The
 * methods keep no state of their own, and one shared instance serves the callers of Instance().
 */
#include "simulator/win/system_simulator_platform.h"

#include <windows.h>

#include "foundation/win/profile_file_win.h"

SystemSimulatorPlatform& SystemSimulatorPlatform::Instance() {
  static SystemSimulatorPlatform platform;
  return platform;
}

CString SystemSimulatorPlatform::ProgramFolder() {
  std::wstring path(520, L'\0');
  for (;;) {
    // A result equal to the buffer's size means the path was cut, so the buffer doubles from 520
    // to 1040 and so on until the path fits.
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return CString();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  CString p(path.c_str());
  // The last backslash is kept: for C:\App\run.exe it is found at 6 and the first 7 characters
  // remain, C:\App\. Without a backslash, -1 + 1 gives an empty string.
  return p.Left(p.ReverseFind(L'\\') + 1);
}

void* SystemSimulatorPlatform::LoadModule(const CString& path) {
  // The error mode belongs to the whole process, so the previous one is put back as soon as the
  // load has ended, whether or not it succeeded.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(previous);
  return reinterpret_cast<void*>(module);
}

void* SystemSimulatorPlatform::ModuleEntry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void* SystemSimulatorPlatform::ModuleEntryByOrdinal(void* module, unsigned ordinal) {
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(module), MAKEINTRESOURCEA(static_cast<WORD>(ordinal))));
}

void SystemSimulatorPlatform::ReleaseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

bool SystemSimulatorPlatform::PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam,
                                                std::intptr_t lParam) {
  return PostMessageW(static_cast<HWND>(window), message, wParam, lParam) != 0;
}

// The first call measures and the second converts. Best-fit replacements are turned off, so a
// character missing from the code page makes the conversion fail instead of quietly becoming a
// similar letter.
bool SystemSimulatorPlatform::ToAnsi(const CString& text, std::string& bytes) {
  bytes.clear();
  if (text.IsEmpty()) return true;
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  bytes.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), &bytes[0], n, nullptr, &lossy);
  return !lossy;
}

CString SystemSimulatorPlatform::FromAnsi(const char* bytes) {
  if (bytes == nullptr || *bytes == 0) return CString();
  const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, -1, nullptr, 0);
  // The length includes the terminating zero: three single-byte letters give 4. A count of 0 is a
  // failure and 1 is the zero alone; both give an empty string.
  if (n <= 1) return CString();
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, -1, &text[0], n);
  return CString(text.c_str());
}

SimulatorPlatform::LocalTime SystemSimulatorPlatform::Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::unique_ptr<ProfileFile> SystemSimulatorPlatform::OpenProfile(const CString& path) {
  return std::make_unique<WinProfileFile>(path);
}
