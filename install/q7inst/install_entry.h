// What the installer's entry points do before and around the install dialog: the USB flags, the
// configuration and its OS check, the device information, the registry values for other
// installers, the auto-run command, and the launcher's records file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_install_info.h"
#include "install_command.h"
#include "install_config.h"

namespace q7 {

// The registry under HKEY_LOCAL_MACHINE. Keys are created with the default security (for the
// vendor keys: administrators and the system write, users read) with the keys above them.
class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // view64: in the 64-bit view when the process runs under WOW64. Failures are the caller's to
  // ignore.
  virtual bool SetBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& data,
                         bool view64) = 0;
  virtual bool SetString(const std::string& key, const std::string& name, const std::string& value, bool view64) = 0;
};

// The process around the entry point.
class IInstallProcess {
 public:
  virtual ~IInstallProcess() = default;
  virtual bool IsWow64() = 0;
  virtual std::string UserLanguage() = 0;  // the locale's abbreviated language name, e.g. "ENU"
  virtual std::string LibraryPath() = 0;   // the installer library's file
  virtual void SetRunningEvent(bool running) = 0;
};

// The install dialog: the command side of it, and its modal run.
class IInstallDialogRun : public IInstallDialog {
 public:
  // Runs the dialog modally over the parent window with the call's configuration and device
  // information, which outlive it.
  virtual void Run(uintptr_t parent, CInstallConfig& config, CDeviceInstallInfo& info) = 0;
};

// The USB flags of the maker's other device family: "<vendor><product>0100" under UsbFlags.
std::vector<std::string> OsDescriptorFlagKeys();
constexpr char kUsbFlagsKey[] = "SYSTEM\\CurrentControlSet\\Control\\UsbFlags";
constexpr char kVendorKey[] = "SOFTWARE\\Tessavina International Ltd";

struct InstallEnvironment {
  IRegistry& registry;
  IInstallProcess& process;
  IWorkFile& work;
  IInstallFiles& files;
  ICommandHost& commands;
  IInstallDialogRun& dialog;
};

// The whole install for a product key and the device information records (read up to their end
// marker, within size bytes), the dialog over the parent window. The configuration is made by the
// caller (it reads the key's file in the current folder).
void RunInstall(uintptr_t parent, const std::string& productKey, const uint8_t* records, size_t size,
                CInstallConfig& config, InstallEnvironment& env);

// The records an entry point is given without their length are read at most this far: sixteen
// records of the longest length a record may have, and the end marker.
constexpr size_t kMostSequenceBytes = 16 * (12 + static_cast<size_t>(kMostRecordBytes)) + 4;

// The records the launcher hands on from a file: its whole records up to an end marker or the
// end of the bytes, and the launcher's own end marker.
std::vector<uint8_t> LauncherRecords(const std::string& fileBytes);

}  // namespace q7
