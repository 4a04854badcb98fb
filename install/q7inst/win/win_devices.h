// Device detection's Windows edge: SetupAPI and the configuration manager for the devices, the
// spooler for the local printers and ports, and the work file's [Ports] section.
#pragma once

#include <windows.h>

#include "device_detection.h"

namespace q7 {

class CWinDeviceSystem : public IDeviceSystem {
 public:
  std::vector<DeviceEntry> PresentDevicesForClassName(const std::string& className) override;
  std::vector<DeviceEntry> PresentDevicesOfClass(const std::string& className) override;
  std::vector<DeviceEntry> AllDevices() override;
  bool SetConfigFlags(const std::string& instanceId, uint32_t flags) override;
  std::vector<PrinterInterface> UsbPrinterInterfaces() override;
  std::vector<LocalPrinter> LocalPrinters() override;
  std::vector<std::string> Ports() override;
};

// [Ports] of the work file; the printer device names from ".\Printer\id2pd.inf" (or ".txt") of
// the current folder.
class CWinPortListFile : public IPortListFile {
 public:
  explicit CWinPortListFile(std::string workFile) : path_(std::move(workFile)) {}
  void DeletePortsSection() override;
  void WritePortList(const std::string& key, const std::string& value) override;
  std::vector<std::string> PrinterDeviceNames() override;

 private:
  std::string path_;
};

// The USB printer class's device interfaces.
extern const GUID kUsbPrinterInterface;
// Serial and parallel ports' device interfaces, and USB devices'.
extern const GUID kComPortInterface;
extern const GUID kUsbDeviceInterface;

// True when the window is a dialog of the new-hardware wizard's process (psapi's functions looked
// up at run time; none when psapi is missing).
bool IsWizardWindow(HWND window);

}  // namespace q7
