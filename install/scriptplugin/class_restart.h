// Restarting the devices of the Ports class so that a filter change takes effect: every present
// device disabled, then every one enabled, or one port's properties changed. The plug-in does this
// itself on 32-bit Windows; RSTCLS64 does it for the 64-bit device stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeb {

enum class DeviceChange { kDisable, kEnable, kPropertiesChanged };

// The present devices of the Ports class (SetupAPI on Windows).
class IPortsDevices {
 public:
  virtual ~IPortsDevices() = default;
  // Takes the present devices anew; 0 or the Windows error.
  virtual uint32_t Enumerate() = 0;
  virtual size_t Count() const = 0;
  // The device's "PortName" (at most 32 characters), empty when it has none.
  virtual std::string PortName(size_t index) = 0;
  // Applies the change (configuration-specific scope); *restart is set when the device's install
  // parameters then ask for a restart or a reboot. 0 or the Windows error.
  virtual uint32_t Change(size_t index, DeviceChange change, bool* restart) = 0;
};

// Disables every device, then enables every device of a fresh enumeration. Stops at the first
// change that fails and gives its error; *restartNeeded is set by any change that asks for it.
uint32_t RestartPortsClass(IPortsDevices& devices, bool* restartNeeded);
// Changes the properties of every device whose port name equals the name without regard to case.
uint32_t RestartPort(IPortsDevices& devices, const std::string& port, bool* restartNeeded);

// RSTCLS64's exit code: 1 when a restart is needed, 0 when not, and when a change failed its
// Windows error (error 1 would read as "restart needed", so it is given as ERROR_GEN_FAILURE, 31). The first argument,
// when there is one and it is not empty, names a port.
uint32_t RestartProgramExitCode(IPortsDevices& devices, const char* portArgument);

}  // namespace zeb
