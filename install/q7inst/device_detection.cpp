/*
 * Takes a printer from being plugged in to its driver installation. OnDeviceChange compares the
 * present USB ports with the stored map, writes what it finds to the work file and posts a message
 * to the dialog; for a printer or port, OnDeviceConnected then starts a short timer, and
 * OnDriverTimer runs the driver command. The work file carries the device's id between these
 * steps, and member flags tell the handlers which case they are in. A second timer looks for the
 * system's new-hardware wizard and cancels it until a time limit passes. Start must run first,
 * since ports missing from the map count as new.
 */
#include "device_detection.h"

#include "profile.h"

namespace q7 {

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "|") + name;
  return text;
}

// A hardware-id list is read into 64 characters; a longer one is not read.
constexpr size_t kHardwareIdListChars = 64;

}  // namespace

bool IsWizardProcess(const std::string& program, const std::vector<std::string>& modules) {
  if (!EqualNoCase(BaseName(program), "rundll32.exe")) return false;
  for (const std::string& module : modules)
    if (EqualNoCase(BaseName(module), "newdev.dll")) return true;
  return false;
}

// The environment holds references, so the objects behind them must outlive this one.
CDeviceDetection::CDeviceDetection(Environment env) : env_(env) {}

void CDeviceDetection::Start() { portMap_ = CollectUsbPorts(); }

void CDeviceDetection::CollectInto(PortMap& map) {
  for (const char* className : {"USB", "Ports", "Unknown"}) {
    for (const DeviceEntry& device : env_.devices.PresentDevicesForClassName(className)) {
      if (!vk::StartsWithNoCase(device.instanceId, "USB")) continue;
      const std::string key =
          device.hasPortName && !device.portName.empty() ? CutToCharacters(device.portName, 260) : device.instanceId;
      map.emplace(key, device.instanceId);  // a key seen again keeps its first entry
    }
  }
}

PortMap CDeviceDetection::CollectUsbPorts() {
  PortMap map;
  CollectInto(map);
  return map;
}

void CDeviceDetection::WriteDevice(const char* key, const std::string& value) {
  env_.commands.work.WriteDeviceValue(key, std::u16string(value.begin(), value.end()));
}

std::string CDeviceDetection::ReadDevice(const char* key) {
  const std::u16string value = env_.commands.work.ReadDeviceValue(key, 1024);
  std::string text;
  for (char16_t c : value) text += c < 0x80 ? static_cast<char>(c) : '?';  // ids and ports are ASCII
  return text;
}

void CDeviceDetection::OnDeviceChange(Change change, const std::string& interfacePath) {
  if (!armed_) return;
  bool marked = false, replugged = false;
  if (change == Change::Arrival && !interfacePath.empty()) {
    if (resetInstallFlags_) marked = MarkPrinterForReinstall(interfacePath) == 1;
    // True when the arriving unit has the same interface path as the last one removed; the printer
    // search then also accepts devices flagged kFlagFailedInstall.
    replugged = !lastRemoved_.empty() && EqualNoCase(interfacePath, lastRemoved_);
    lastArrived_ = interfacePath;
  } else if (change == Change::RemoveComplete && !interfacePath.empty()) {
    lastRemoved_ = interfacePath;
  }

  // A device the configuration waits for.
  const std::vector<std::string>& wanted = env_.config.Devices();
  bool found = false;
  // The configured list is the outer loop, so its order decides: with two waited-for devices
  // present, only the one with the lower index is posted.
  for (size_t i = 0; i < wanted.size() && !found; ++i) {
    for (const DeviceEntry& device : env_.devices.PresentDevicesOfClass("USB")) {
      if (device.hardwareIdChars > kHardwareIdListChars) continue;
      for (const std::string& id : device.hardwareIds) found = found || EqualNoCase(id, wanted[i]);
      if (found) {
        env_.dialog.PostDeviceConnected(1, static_cast<int>(i));
        break;
      }
    }
  }

  // The ports: a new one, or a printer whose installation is to be finished.
  const PortMap fresh = CollectUsbPorts();
  auto newKey = fresh.end();
  for (auto it = fresh.begin(); it != fresh.end() && newKey == fresh.end(); ++it)
    if (portMap_.count(it->first) == 0) newKey = it;
  if (newKey == fresh.end()) {
    bool gone = false;
    for (const auto& entry : portMap_) gone = gone || fresh.count(entry.first) == 0;
    if (gone) {
      CollectInto(portMap_);
    } else if (change == Change::Arrival && (marked || FindPrinterForDevice(replugged) != 0)) {
      printerDevice_ = true;
      env_.dialog.PostDeviceConnected(0, 0);
      if (!newPrinterEvent_) {
        env_.dialog.CreateNewPrinterEvent();
        newPrinterEvent_ = true;
      }
    }
    return;
  }
  std::string model;
  // The instance id is matched here and then stored as HardwareId, so InstallDeviceDrivers later
  // matches the same text again.
  if (env_.config.MatchModel(newKey->second, language_, &model) > 0) {
    WriteDevice("Port", newKey->first);
    WriteDevice("HardwareId", newKey->second);
    WriteDevice("PrintModel", model);
    portDevice_ = true;
    env_.dialog.PostDeviceConnected(0, 0);
  } else {
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (vk::StartsWithNoCase(newKey->second, wanted[i])) {
        env_.dialog.PostDeviceConnected(1, static_cast<int>(i));
        break;
      }
    }
  }
  // Adds the new keys; without this the next change would report the same port as new again.
  CollectInto(portMap_);
}

void CDeviceDetection::OnDeviceConnected(int wParam, int) {
  if (printerDevice_ || portDevice_) {
    if (!driverTimer_) {
      env_.dialog.StartTimer(kDriverTimer, kTimerPeriodMs);
      driverTimer_ = true;
    }
    return;
  }
  if (wParam == 1 && !lastPageCommand_.empty()) {
    std::unique_ptr<InstallCommand> command = env_.config.ReadCommand(lastPageCommand_, language_);
    if (command && command->chain) {
      CommandRun run;
      RunInstallCommand(*command->chain, &run, env_.owner, &env_.commandDialog, env_.commands);
    }
  }
  // Cleared even when nothing ran, so a page command serves one message at most.
  lastPageCommand_.clear();
}

void CDeviceDetection::OnDriverTimer() {
  std::unique_ptr<InstallCommand> command = env_.config.ReadCommand("install.drivers", language_);
  // The timer repeats every 100 ms; stopping it before the long install step makes it act once per
  // start.
  env_.dialog.StopTimer(kDriverTimer);
  driverTimer_ = false;
  if (command && command->hwq) {
    if (env_.dialog.IsWow64()) {
      env_.dialog.StartHardwareQuery();
    } else {
      wizardCheck_ = true;
      // From here on OnDeviceChange marks an arriving printer for reinstall if the command asks
      // for it.
      resetInstallFlags_ = command->removeConfigFlags;
      StartWizardWatch(kWizardFirstLimitMs);
    }
  }
  InstallDeviceDrivers();
}

void CDeviceDetection::InstallDeviceDrivers() {
  std::unique_ptr<InstallCommand> command = env_.config.ReadCommand("install.drivers", language_);
  if (!command) return;
  env_.dialog.SetWaitCursor(true);
  const std::string hardwareId = ReadDevice("HardwareId");
  if (command->hwq && printerDevice_) {
    StartWizardWatch(kWizardFirstLimitMs);
    // Only flags equal to kFlagFinishInstall are changed; if the device then proves unknown, the
    // branch below sets them back.
    SetPrinterConfigFlags(hardwareId, kFlagFinishInstall, kFlagFailedInstall);
  }
  std::string model;
  const bool known = (!hardwareId.empty() && env_.config.MatchModel(hardwareId, language_, &model) > 0) ||
                     (!lastArrived_.empty() && env_.config.MatchModel(lastArrived_, language_, &model) > 0);
  if (known) {
    // Written before the command runs, because the programs it starts may read the work file.
    WritePortLists();
    CommandRun run;
    RunInstallCommand(*command, &run, env_.owner, &env_.commandDialog, env_.commands);
  } else {
    if (!hardwareId.empty()) SetPrinterConfigFlags(hardwareId, kFlagFailedInstall, kFlagFinishInstall);
    ShowWrongDevice();
  }
  env_.dialog.SetWaitCursor(false);
}

void CDeviceDetection::StartWizardWatch(uint64_t limitMs) {
  wizardStart_ = env_.dialog.NowMs();
  wizardLimit_ = limitMs;
  wizardWatch_ = true;
  env_.dialog.StartTimer(kWizardTimer, kTimerPeriodMs);
}

bool CDeviceDetection::CancelWizardOnce() {
  const uintptr_t wizard = env_.dialog.FindWizardWindow();
  if (wizard == 0) return false;
  env_.dialog.CancelWizard(wizard);
  // Each cancel restarts the clock with the 6 second limit, in case the wizard comes back: a watch
  // started at 0 that cancels at 29000 runs until after 35000 instead of 30000.
  wizardStart_ = env_.dialog.NowMs();
  wizardLimit_ = kWizardAgainLimitMs;
  return true;
}

void CDeviceDetection::OnWizardTimer() {
  if (!wizardWatch_ || CancelWizardOnce()) return;
  if (env_.dialog.NowMs() - wizardStart_ > wizardLimit_) {
    env_.dialog.StopTimer(kWizardTimer);
    wizardWatch_ = false;
  }
}

// Looks for the wizard at once instead of at the next tick. wizardCheck_ is set only in
// OnDriverTimer's branch without WOW64, so a watch begun by InstallDeviceDrivers alone is left to
// the timer.
void CDeviceDetection::OnActivateApp() {
  // Only while the watch runs: other programs' windows are never touched otherwise.
  if (wizardCheck_ && wizardWatch_) CancelWizardOnce();
}

void CDeviceDetection::ShowWrongDevice() {
  std::string text = env_.config.Profile().String("Strings." + language_, "26", "", 200);
  if (text.empty()) text = "Wrong type of device!";
  env_.dialog.ShowWarning(text);
  env_.dialog.Navigate("index.html");
}

void CDeviceDetection::OnWrongDevice() {
  ShowWrongDevice();
  const std::string hardwareId = ReadDevice("HardwareId");
  if (!hardwareId.empty()) SetPrinterConfigFlags(hardwareId, kFlagFailedInstall, kFlagFinishInstall);
}

int CDeviceDetection::SetPrinterConfigFlags(const std::string& hardwareId, uint32_t from, uint32_t to) {
  int changed = 0;
  for (const DeviceEntry& device : env_.devices.AllDevices()) {
    // The first hardware id must match exactly, case included, and the flags must equal the old
    // value as a whole: 0x404 is not changed when 0x400 is asked for.
    if (device.hardwareIds.empty() || device.hardwareIds[0] != hardwareId || device.configFlags != from) continue;
    if (env_.devices.SetConfigFlags(device.instanceId, to)) changed = 1;
  }
  return changed;
}

int CDeviceDetection::MarkPrinterForReinstall(const std::string& path) {
  const std::string prefix = env_.config.GetUsbDevicePrefix().substr(0, 17);
  for (const PrinterInterface& printer : env_.devices.UsbPrinterInterfaces()) {
    if (!vk::StartsWithNoCase(printer.path, prefix) || !EqualNoCase(printer.path, path)) continue;
    bool marked = false;
    if (!printer.firstChildId.empty()) marked = env_.devices.SetConfigFlags(printer.firstChildId, kFlagReinstall);
    // The call stands before the || so that it runs even when the child was already marked; one
    // success of the two is enough.
    marked = env_.devices.SetConfigFlags(printer.deviceInstanceId, kFlagReinstall) || marked;
    if (marked) return 1;
  }
  return 0;
}

int CDeviceDetection::FindPrinterForDevice(bool replugged) {
  int count = 0, unmatched = 0;
  for (const DeviceEntry& device : env_.devices.AllDevices()) {
    if (device.hardwareIds.empty() || !vk::StartsWithNoCase(device.hardwareIds[0], "USBPRINT\\")) continue;
    if (!device.hasPortName) continue;
    const uint32_t flags = device.configFlags;
    // With flags 0x4 a device is taken only when replugged; with 0x400 it is taken either way.
    if (!(flags & kFlagFinishInstall) && !(replugged && (flags & kFlagFailedInstall))) continue;
    const std::string& hardwareId = device.hardwareIds[0];
    WriteDevice("Port", device.portName);
    // The id of an unmatched printer is stored only as long as no model has matched, so it cannot
    // replace that of a matched one.
    if (count == 0) WriteDevice("HardwareId", hardwareId);
    std::string model;
    if (env_.config.MatchModel(device.description, language_, &model) == 0) {
      ++unmatched;
      continue;
    }
    if (replugged) {
      bool installed = false;
      for (const LocalPrinter& printer : env_.devices.LocalPrinters())
        installed = installed || (EqualNoCase(printer.port, device.portName) && printer.model == model);
      // A printer with this port and model exists already, so the device counts neither as found
      // nor as unmatched.
      if (installed) continue;
    }
    WriteDevice("HardwareId", hardwareId);
    WriteDevice("PrintModel", model);
    ++count;
  }
  // Printers were found but none with a known model. The result is still 1, so OnDeviceChange
  // posts its message, and the emptied PrintModel keeps an earlier model from being read.
  if (count == 0 && unmatched > 0) {
    WriteDevice("PrintModel", "");
    return 1;
  }
  return count;
}

void CDeviceDetection::WritePortLists() {
  // Empty lists are not written below, so the old section has to go first or a vanished port would
  // stay in it.
  env_.ports.DeletePortsSection();
  const std::vector<std::string> names = env_.ports.PrinterDeviceNames();
  std::vector<std::string> lpt, com, usb, usblpt;
  for (const auto& [key, instanceId] : CollectUsbPorts()) {
    // LPT ports are listed without a look at the device names; the others need an instance id that
    // begins with one of them.
    if (vk::StartsWithNoCase(key, "LPT")) {
      lpt.push_back(key);
      continue;
    }
    bool named = false;
    for (const std::string& name : names) named = named || vk::StartsWithNoCase(instanceId, name);
    if (!named) continue;
    if (vk::StartsWithNoCase(key, "COM"))
      com.push_back(key);
    else if (vk::StartsWithNoCase(key, "USB"))
      usb.push_back(key);
  }
  for (const std::string& port : env_.devices.Ports())
    if (vk::StartsWithNoCase(port, "USBLPT")) usblpt.push_back(port);
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"lpt", &lpt}, {"com", &com}, {"usb", &usb}, {"usblpt", &usblpt}};
  for (const auto& [key, list] : lists)
    if (!list->empty()) env_.ports.WritePortList(key, Joined(*list));
}

}  // namespace q7
