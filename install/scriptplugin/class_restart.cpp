/*
 * Restarts port devices through IPortsDevices, so the order of steps stays apart from the Windows
 * calls. RestartProgramExitCode picks one port or the whole class and folds the outcome into one
 * number. Both paths enumerate before they address a device by index, and stop at the first error.
 */
#include "class_restart.h"

#include "common/ascii.h"

namespace zeb {

namespace {

constexpr uint32_t kErrorGenFailure = 31;

uint32_t ChangeAll(IPortsDevices& devices, DeviceChange change, bool* restartNeeded) {
  if (uint32_t error = devices.Enumerate()) return error;
  for (size_t i = 0; i < devices.Count(); ++i) {
    // A separate flag for each device means *restartNeeded can be raised but is not cleared here;
    // the caller sets its starting value.
    bool restart = false;
    if (uint32_t error = devices.Change(i, change, &restart)) return error;
    if (restart) *restartNeeded = true;
  }
  return 0;
}

}  // namespace

uint32_t RestartPortsClass(IPortsDevices& devices, bool* restartNeeded) {
  if (uint32_t error = ChangeAll(devices, DeviceChange::kDisable, restartNeeded)) return error;
  return ChangeAll(devices, DeviceChange::kEnable, restartNeeded);
}

// A name that matches no device is no error and gives 0.
uint32_t RestartPort(IPortsDevices& devices, const std::string& port, bool* restartNeeded) {
  if (uint32_t error = devices.Enumerate()) return error;
  for (size_t i = 0; i < devices.Count(); ++i) {
    if (!vk::EqualNoCase(devices.PortName(i), port)) continue;
    bool restart = false;
    if (uint32_t error = devices.Change(i, DeviceChange::kPropertiesChanged, &restart)) return error;
    if (restart) *restartNeeded = true;
  }
  return 0;
}

uint32_t RestartProgramExitCode(IPortsDevices& devices, const char* portArgument) {
  bool restart = false;
  const uint32_t error = portArgument && *portArgument ? RestartPort(devices, portArgument, &restart)
                                                       : RestartPortsClass(devices, &restart);
  // A failure outranks a restart request noted before it.
  if (error != 0) return error == 1 ? kErrorGenFailure : error;
  return restart ? 1 : 0;
}

}  // namespace zeb
