/*
 * Puts the port filter at the front of the Ports class's filter list or takes it out, then
 * restarts the class so that the change takes effect. Both paths stop at the first failing call
 * and return its Windows error negated; steps already done are not rolled back. The order matters:
 * the service exists before the list names it, and the name leaves the list before the service is
 * deleted.
 */
#include "filter_install.h"

#include "common/ascii.h"
#include "plugin_stack.h"
#include "port_filters.h"

namespace zeb {

namespace {

int Negated(uint32_t error) { return -static_cast<int>(error); }

}  // namespace

int InstallClassFilter(IFilterSystem& system, bool* restartNeeded, const std::string& driverName,
                       const std::string& display, const std::string& classId, const std::string& valueName) {
  if (!IsPortsClass(classId.c_str())) return kPluginMissingArgument;
  // Another driver name gets version 0, which DriverUpToDate reads as unknown, so that driver is
  // installed whatever its file version.
  const uint32_t running = vk::EqualNoCase(kFilterName, driverName) ? system.RunningVersion() : 0;
  const std::string file = system.DriverFile(driverName);
  // Nothing was changed, so *restartNeeded keeps the value the caller gave it.
  if (DriverUpToDate(running, system.FileVersion(file))) return 0;

  if (uint32_t error = system.InstallDriverService(driverName, display, file)) return Negated(error);
  std::vector<std::string> filters;
  if (uint32_t error = system.ReadFilters(valueName, &filters)) return Negated(error);
  if (uint32_t error = system.WriteFilters(valueName, FiltersWithOurs(filters))) return Negated(error);
  if (uint32_t error = system.RestartClass(restartNeeded)) return Negated(error);
  return *restartNeeded ? 1 : 0;
}

int RemoveClassFilter(IFilterSystem& system, bool* restartNeeded, const std::string& driverName,
                      const std::string& classId, const std::string& valueName) {
  if (!IsPortsClass(classId.c_str())) return kPluginMissingArgument;
  std::vector<std::string> filters;
  if (uint32_t error = system.ReadFilters(valueName, &filters)) return Negated(error);
  if (uint32_t error = system.WriteFilters(valueName, FiltersWithoutOurs(filters))) return Negated(error);
  if (uint32_t error = system.RestartClass(restartNeeded)) return Negated(error);
  if (system.IsWindows2000()) {
    if (uint32_t error = system.DeleteDriverService(driverName)) return Negated(error);
  }
  return *restartNeeded ? 1 : 0;
}

}  // namespace zeb
