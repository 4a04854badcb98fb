/*
 * Carries out the rifle simulation's loader, error reporter and clock interfaces with Windows
 * calls.
 */
#include "modes/win/rifle_win.h"

#include <windows.h>

#include "ballistics/win/program_folder.h"
#include "platform/ui_seam.h"

CString SystemTrajexLoader::ProgramFolder() { return CString(trajex::ProgramFolder().c_str()); }

void* SystemTrajexLoader::LoadModule(const CString& path) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // With a full path, the altered search looks for the library's own dependencies in its folder
  // instead of the program's.
  HMODULE module = LoadLibraryExW(path.GetString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // The error mode belongs to the whole process, so the previous one is put back.
  SetErrorMode(previous);
  return reinterpret_cast<void*>(module);
}

void* SystemTrajexLoader::ModuleEntry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void* SystemTrajexLoader::ModuleEntryByOrdinal(void* module, unsigned ordinal) {
  // GetProcAddress takes a value that fits the low word as an ordinal, not as a name pointer.
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(module), MAKEINTRESOURCEA(static_cast<WORD>(ordinal))));
}

void SystemTrajexLoader::ReleaseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

void SeamTrajexReporter::ShowError(const CString& text) {
  vk::ui::ShowMessageBoxW(nullptr, text.GetString(), nullptr, MB_OK | MB_ICONERROR);
}

// Milliseconds that wrap to 0 after about 49.7 days; unsigned differences stay right across the
// wrap.
uint32_t TickRifleClock::Now() { return GetTickCount(); }
