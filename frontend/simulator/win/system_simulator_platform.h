// SystemSimulatorPlatform: the engine binding's system on Windows: libraries loaded by full path
// (LoadLibraryExW with the critical-error and open-file boxes suppressed, dependent libraries
// looked for beside the library), PostMessageW, the calling thread's ANSI code page, the local
// time and the system's profile files.
#pragma once
#include "simulator/simulator_platform.h"

class SystemSimulatorPlatform : public SimulatorPlatform {
 public:
  static SystemSimulatorPlatform& Instance();

  CString ProgramFolder() override;
  void* LoadModule(const CString& path) override;
  void* ModuleEntry(void* module, const char* name) override;
  void* ModuleEntryByOrdinal(void* module, unsigned ordinal) override;
  void ReleaseModule(void* module) override;
  bool PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  bool ToAnsi(const CString& text, std::string& bytes) override;
  CString FromAnsi(const char* bytes) override;
  LocalTime Now() override;
  std::unique_ptr<ProfileFile> OpenProfile(const CString& path) override;
};
