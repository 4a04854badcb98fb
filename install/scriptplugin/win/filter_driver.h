// The Ports filter's Windows side, shared by the exports and the plug-in's tests.
#pragma once

#include <windows.h>

#include <string>

#include "filter_install.h"

namespace zeb {

// The restart of the Ports class by a program given as bytes (RSTCLS64): its exit code 1 sets
// *restartNeeded, 0 is success, any other code is the error of the restart; a program that cannot
// be written or started gives that error.
DWORD RestartThroughProgram(const void* bytes, DWORD size, bool* restartNeeded);

// The version number of a file's version resource, 0 when it has none.
uint32_t FileVersionOf(const std::string& path);

class CWinFilterSystem : public IFilterSystem {
 public:
  uint32_t RunningVersion() override;
  std::string DriverFile(const std::string& driverName) override;
  uint32_t FileVersion(const std::string& path) override { return FileVersionOf(path); }
  uint32_t InstallDriverService(const std::string& name, const std::string& display, const std::string& path) override;
  uint32_t DeleteDriverService(const std::string& name) override;
  bool IsWindows2000() override;
  uint32_t ReadFilters(const std::string& valueName, std::vector<std::string>* names) override;
  uint32_t WriteFilters(const std::string& valueName, const std::vector<std::string>& names) override;
  uint32_t RestartClass(bool* restartNeeded) override;
};

// The process runs as a 32-bit program on 64-bit Windows.
bool IsWow64();

}  // namespace zeb
