// Device detection while the install dialog waits for the unit: the port map, the device-change
// handling, the printer search and the install-flag changes, the driver step with its watch over
// the system's new-hardware wizard, the wrong-device path and the work file's port lists.
// Portable over the system's devices (IDeviceSystem) and the dialog (IDetectionDialog).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install_command.h"
#include "install_config.h"

namespace q7 {

// Install flags of a device's config flags property.
constexpr uint32_t kFlagFinishInstall = 0x400, kFlagFailedInstall = 0x4, kFlagReinstall = 0x20;

struct DeviceEntry {
  std::string instanceId;
  std::vector<std::string> hardwareIds;
  size_t hardwareIdChars = 0;  // the hardware-id list's length with its terminators
  bool hasPortName = false;
  std::string portName;  // "PortName" of the device key
  std::string description;
  uint32_t configFlags = 0;
};

struct PrinterInterface {
  std::string path;              // the device interface's path
  std::string deviceInstanceId;  // the device
  std::string firstChildId;      // its first child device node, empty when none
};

struct LocalPrinter {
  std::string port;
  std::string model;  // the printer setting "Model"
};

// The system's devices (Win32: SetupAPI, the configuration manager and the spooler).
class IDeviceSystem {
 public:
  virtual ~IDeviceSystem() = default;
  // Present devices of every class, once per class id of the setup class name.
  virtual std::vector<DeviceEntry> PresentDevicesForClassName(const std::string& className) = 0;
  virtual std::vector<DeviceEntry> PresentDevicesOfClass(const std::string& className) = 0;
  virtual std::vector<DeviceEntry> AllDevices() = 0;  // present or not
  virtual bool SetConfigFlags(const std::string& instanceId, uint32_t flags) = 0;
  virtual std::vector<PrinterInterface> UsbPrinterInterfaces() = 0;
  virtual std::vector<LocalPrinter> LocalPrinters() = 0;
  virtual std::vector<std::string> Ports() = 0;  // the spooler's ports, level 1
};

// The install dialog as detection uses it.
class IDetectionDialog {
 public:
  virtual ~IDetectionDialog() = default;
  virtual void PostDeviceConnected(int wParam, int lParam) = 0;
  virtual void StartTimer(unsigned id, unsigned periodMs) = 0;
  virtual void StopTimer(unsigned id) = 0;
  virtual void ShowWarning(const std::string& text) = 0;  // a box with no caption and a warning icon
  virtual void Navigate(const std::string& page) = 0;
  virtual void CreateNewPrinterEvent() = 0;  // "Global\ZEB.Q7inst.NewPrinterEvent", signalled
  virtual bool IsWow64() = 0;
  // "hwq64.exe" from the current folder, owned by the dialog, waited for 5 seconds.
  virtual void StartHardwareQuery() = 0;
  virtual uint64_t NowMs() = 0;
  // The first top-level dialog window of the new-hardware wizard (a rundll32.exe process that
  // loaded newdev.dll), or 0; and the wizard told to cancel and close.
  virtual uintptr_t FindWizardWindow() = 0;
  virtual void CancelWizard(uintptr_t window) = 0;
  virtual void SetWaitCursor(bool on) = 0;
};

// The work file's [Ports] section.
class IPortListFile {
 public:
  virtual ~IPortListFile() = default;
  virtual void DeletePortsSection() = 0;
  virtual void WritePortList(const std::string& key, const std::string& value) = 0;
  // The key names of [Devices] of ".\Printer\id2pd.inf", else of ".\Printer\id2pd.txt".
  virtual std::vector<std::string> PrinterDeviceNames() = 0;
};

// True for the new-hardware wizard's process: its program is rundll32.exe and it loaded
// newdev.dll (file names without regard to case; paths may lead them).
bool IsWizardProcess(const std::string& program, const std::vector<std::string>& modules);

// key (the device's "PortName", else its instance id) -> instance id.
using PortMap = std::map<std::string, std::string>;

class CDeviceDetection {
 public:
  static constexpr unsigned kWizardTimer = 12, kDriverTimer = 13;
  static constexpr unsigned kTimerPeriodMs = 100;
  static constexpr uint64_t kWizardFirstLimitMs = 30000, kWizardAgainLimitMs = 6000;

  struct Environment {
    CInstallConfig& config;
    IDeviceSystem& devices;
    IDetectionDialog& dialog;
    IInstallDialog& commandDialog;
    CommandEnvironment& commands;
    IPortListFile& ports;
    uintptr_t owner;
  };
  explicit CDeviceDetection(Environment env);

  // The port map at the dialog's start.
  void Start();
  void SetLanguage(const std::string& language) { language_ = language; }
  void Arm(bool armed) { armed_ = armed; }
  void SetLastPageCommand(const std::string& name) { lastPageCommand_ = name; }
  void SetPortDevice() { portDevice_ = true; }
  void SetResetInstallFlags(bool reset) { resetInstallFlags_ = reset; }

  // WM_DEVICECHANGE: an interface's arrival or removal (path empty for other events).
  enum class Change { Arrival, RemoveComplete, Other };
  void OnDeviceChange(Change change, const std::string& interfacePath);
  void OnDeviceConnected(int wParam, int lParam);
  void OnDriverTimer();
  void OnWizardTimer();
  void OnActivateApp();
  void OnWrongDevice();

  PortMap CollectUsbPorts();
  int FindPrinterForDevice(bool replugged);
  int SetPrinterConfigFlags(const std::string& hardwareId, uint32_t from, uint32_t to);
  int MarkPrinterForReinstall(const std::string& path);
  void InstallDeviceDrivers();
  void ShowWrongDevice();
  void WritePortLists();

  bool Armed() const { return armed_; }
  bool PrinterDevice() const { return printerDevice_; }
  bool PortDevice() const { return portDevice_; }
  bool WizardWatchRunning() const { return wizardWatch_; }
  const PortMap& Ports() const { return portMap_; }
  const std::string& LastPageCommand() const { return lastPageCommand_; }

 private:
  void CollectInto(PortMap& map);
  void WriteDevice(const char* key, const std::string& value);
  std::string ReadDevice(const char* key);
  void StartWizardWatch(uint64_t limitMs);
  bool CancelWizardOnce();

  Environment env_;
  std::string language_;
  bool armed_ = false, portDevice_ = false, printerDevice_ = false, resetInstallFlags_ = false, wizardCheck_ = false,
       driverTimer_ = false, wizardWatch_ = false, newPrinterEvent_ = false;
  std::string lastArrived_, lastRemoved_, lastPageCommand_;
  PortMap portMap_;
  uint64_t wizardStart_ = 0, wizardLimit_ = 0;
};

}  // namespace q7
