// The steps of installing and removing the Ports filter driver, over the system calls they use,
// with the restart-needed flag they leave behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

class IFilterSystem {
 public:
  virtual ~IFilterSystem() = default;
  // The running filter's version from its control device; 0 when it does not answer.
  virtual uint32_t RunningVersion() = 0;
  // The driver file's path and its packed version (0 when it has none).
  virtual std::string DriverFile(const std::string& driverName) = 0;
  virtual uint32_t FileVersion(const std::string& path) = 0;
  // The kernel-driver service created or, when it exists, changed. 0 or the Windows error.
  virtual uint32_t InstallDriverService(const std::string& name, const std::string& display,
                                        const std::string& path) = 0;
  // 0 when deleted, marked for deletion or not there, else the Windows error.
  virtual uint32_t DeleteDriverService(const std::string& name) = 0;
  // Windows 2000, where removing the filter also deletes its service.
  virtual bool IsWindows2000() = 0;
  // The filter list under the Ports class key; a missing value is an empty list.
  virtual uint32_t ReadFilters(const std::string& valueName, std::vector<std::string>* names) = 0;
  virtual uint32_t WriteFilters(const std::string& valueName, const std::vector<std::string>& names) = 0;
  // The Ports class restarted; *restartNeeded set when a device asks for it.
  virtual uint32_t RestartClass(bool* restartNeeded) = 0;
};

// The pushed results: 0, 1 (restart needed), -87 for a class other than Ports, -error.
int InstallClassFilter(IFilterSystem& system, bool* restartNeeded, const std::string& driverName,
                       const std::string& display, const std::string& classId, const std::string& valueName);
int RemoveClassFilter(IFilterSystem& system, bool* restartNeeded, const std::string& driverName,
                      const std::string& classId, const std::string& valueName);

}  // namespace zeb
