// The launcher vk4inst: marks the unit's USB device and hands the install to the installer
// library, with a device information file when one is named on the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace q7 {

// What the launcher needs of the system (Win32: the library loader, the registry, the files).
class ILauncherSystem {
 public:
  virtual ~ILauncherSystem() = default;
  virtual bool LoadInstaller() = 0;  // "q7inst.dll"
  virtual void FreeInstaller() = 0;
  // "IgnoreHWSerNum0403D8B2" under the USB flags; failures are ignored.
  virtual void SetUsbSerialFlag() = 0;
  // The whole file, opened without sharing; false when it cannot be opened or read.
  virtual bool ReadWholeFile(const std::string& path, std::string* bytes) = 0;
  // The entry points with the product key "velkora"; false when the library lacks the entry.
  virtual bool InstallWithRecords(const std::vector<uint8_t>& records) = 0;
  virtual bool Install() = 0;
};

// The path the command line names: the whole line, without surrounding blanks and without one
// pair of quotes around it (as the shell passes a path with blanks).
std::string LauncherPath(const std::string& commandLine);

// The launcher's steps; its exit code (always 0).
int RunLauncher(const std::string& commandLine, ILauncherSystem& system);

}  // namespace q7
