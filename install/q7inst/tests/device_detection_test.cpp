/*
 * Tests how plugged-in devices are recognised, recorded in the work file and followed by a command
 * or the driver step. Fakes stand in for the system's device lists, the dialog, the work file and
 * the program starter, and they record what detection asks of them. Posted messages and timers are
 * only noted, so a test must itself make the call that the message or timer would have caused.
 * Time stands still unless a test moves it, which lets the wizard watch be checked to the
 * millisecond.
 */
#include "device_detection.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/no_files.h"

namespace q7 {
namespace {

// The device tree as the tests want it: they change the public lists directly, and detection sees
// the change at its next query.
class DetectionDevices : public IDeviceSystem {
 public:
  struct Device {
    DeviceEntry entry;
    bool present = true;
    std::string className = "USB";
  };
  std::vector<Device> devices;
  std::vector<PrinterInterface> interfaces;
  std::vector<LocalPrinter> printers;
  std::vector<std::string> ports;
  // Each successful flag write as "id=flags", in order, so tests can check the sequence as well as
  // the final flags.
  std::vector<std::string> flagWrites;

  // Adds a present device whose only hardware id is its instance id. The reference points into the
  // vector, so a later Add may invalidate it; after that, use Find.
  DeviceEntry& Add(const std::string& id, const std::string& className, const std::string& port = "") {
    Device device;
    device.entry.instanceId = id;
    device.entry.hardwareIds = {id};
    // One id and two terminators, the size of a Windows multi-string that holds this single id.
    device.entry.hardwareIdChars = id.size() + 2;
    device.entry.hasPortName = !port.empty();
    device.entry.portName = port;
    device.className = className;
    devices.push_back(device);
    return devices.back().entry;
  }
  Device* Find(const std::string& id) {
    for (Device& d : devices)
      if (d.entry.instanceId == id) return &d;
    return nullptr;
  }

  // Ignores the class name and returns the present devices of all classes, unlike
  // PresentDevicesOfClass below.
  std::vector<DeviceEntry> PresentDevicesForClassName(const std::string&) override {
    std::vector<DeviceEntry> all;
    for (const Device& d : devices)
      if (d.present) all.push_back(d.entry);
    return all;
  }
  std::vector<DeviceEntry> PresentDevicesOfClass(const std::string& className) override {
    std::vector<DeviceEntry> all;
    for (const Device& d : devices)
      if (d.present && d.className == className) all.push_back(d.entry);
    return all;
  }
  // Unplugged devices are included, as Windows keeps their entries after removal.
  std::vector<DeviceEntry> AllDevices() override {
    std::vector<DeviceEntry> all;
    all.reserve(devices.size());
    for (const Device& d : devices) all.push_back(d.entry);
    return all;
  }
  // Fails without a record for an unknown id, so flagWrites shows only writes that reached a
  // device.
  bool SetConfigFlags(const std::string& instanceId, uint32_t flags) override {
    Device* d = Find(instanceId);
    if (!d) return false;
    d->entry.configFlags = flags;
    flagWrites.push_back(instanceId + "=" + std::to_string(flags));
    return true;
  }
  std::vector<PrinterInterface> UsbPrinterInterfaces() override { return interfaces; }
  std::vector<LocalPrinter> LocalPrinters() override { return printers; }
  std::vector<std::string> Ports() override { return ports; }
};

// One object plays both the detection's dialog and the command's dialog, so the fixture passes it
// twice.
class DetectionDialog : public IDetectionDialog, public IInstallDialog {
 public:
  std::vector<std::string> posted, warnings, navigated;
  // Running timers by id, with their period. Stopping one erases it, so a count of 0 means that it
  // is not running.
  std::map<unsigned, unsigned> timers;
  bool wow64 = false, newPrinterEvent = false;
  int hardwareQueries = 0;
  // The clock that detection reads; it advances only when a test adds to it.
  uint64_t now = 1000;
  uintptr_t wizard = 0;
  std::vector<uintptr_t> cancelled;

  void PostDeviceConnected(int w, int l) override { posted.push_back(std::to_string(w) + "," + std::to_string(l)); }
  void StartTimer(unsigned id, unsigned periodMs) override { timers[id] = periodMs; }
  void StopTimer(unsigned id) override { timers.erase(id); }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  void Navigate(const std::string& page) override { navigated.push_back(page); }
  void CreateNewPrinterEvent() override { newPrinterEvent = true; }
  bool IsWow64() override { return wow64; }
  void StartHardwareQuery() override { ++hardwareQueries; }
  uint64_t NowMs() override { return now; }
  uintptr_t FindWizardWindow() override { return wizard; }
  void CancelWizard(uintptr_t window) override { cancelled.push_back(window); }
  void SetWaitCursor(bool) override {}
  // The command side.
  bool HasWindow() override { return true; }
  void Hide() override {}
  void Show() override {}
  void StartCloseTimer() override {}
  void SetResetInstallFlags(bool) override {}
  bool HasPendingAuxCommand() override { return false; }
  void StartAuxTimer() override {}
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand>) override {}
};

class DetectionWork : public IWorkFile, public IPortListFile {
 public:
  std::map<std::string, std::u16string> device;
  // The stale entry must be gone after the lists are written, which proves that the old section is
  // deleted first.
  std::map<std::string, std::string> ports{{"stale", "x"}};
  // The device names that decide which COM and USB ports belong in the port lists.
  std::vector<std::string> printerNames{"FTDIBUS\\VID_0403", "USB\\VID_0403"};
  void DeleteDeviceSection() override { device.clear(); }
  void WriteDeviceValue(const std::string& key, const std::u16string& value) override { device[key] = value; }
  // A missing key reads as empty text, and the size limit is not applied.
  std::u16string ReadDeviceValue(const std::string& key, size_t) override {
    auto it = device.find(key);
    return it == device.end() ? std::u16string() : it->second;
  }
  void DeletePortsSection() override { ports.clear(); }
  void WritePortList(const std::string& key, const std::string& value) override { ports[key] = value; }
  std::vector<std::string> PrinterDeviceNames() override { return printerNames; }
};

using testing::NoFiles;
using testing::Program;

class DetectionCommands : public ICommandHost {
 public:
  std::vector<std::string> started;
  std::unique_ptr<IStartedProgram> Start(uintptr_t, const std::string& file, const std::string&, uint32_t*) override {
    // Keeps the file name without its folder. With no backslash, npos + 1 is 0 and the whole text
    // is kept.
    started.push_back(file.substr(file.find_last_of('\\') + 1));
    return std::make_unique<Program>();
  }
  // Returns at once, so commands that wait for their program do not hold up a test.
  void WaitFor(IStartedProgram&) override {}
  std::string ErrorText(uint32_t) override { return ""; }
  void ShowWarning(uintptr_t, const std::string&) override {}
  void SetWaitCursor(bool) override {}
};

class DetectionConfigHost : public IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "ENU"; }
};

// The configuration shared by most tests. [Device] lists the wanted devices, [Models] turns an id
// or a description into a printer model, and Chain names the command to run after its own.
// [Strings.enu] has no text 26, which makes the wrong-device warning fall back to its built-in
// wording.
const char kDetectionIns[] =
    "[Config]\r\nUsbVendor=0403\r\n"
    "[Device]\r\nUnit=USB\\VID_0403&PID_D8B2\r\nOther=USB\\VID_FFFE&PID_0081\r\n"
    "[Models]\r\nvid_0403.pid_d8b2=Velkora unit\r\nQ7 console printer=Q7 printer\r\n"
    "[Command.install.drivers.usb]\r\nInvoke=*page\r\nPage=plug.html\r\nChain=after.plug\r\n"
    "[Command.after.plug]\r\nInvoke=after.exe\r\n"
    "[Command.install.drivers]\r\nInvoke=drivers.exe\r\nHwq=1\r\nRemoveConfigFlags=1\r\n"
    "[Strings.enu]\r\n1=x\r\n";

// The members are built in the order of their declaration, and later ones hold references to
// earlier ones: config uses profile and host, env uses config, and detection uses nearly all of
// them. Keep detection last when adding members.
class DeviceDetection : public ::testing::Test {
 protected:
  // Derived fixtures pass their own configuration text here.
  explicit DeviceDetection(const char* ins = kDetectionIns)
      : profile(ins),
        config("velkora", "D:\\medium", profile, host),
        env{config, files, commands, work},
        detection({config, devices, dialog, dialog, env, work, 5}) {
    detection.SetLanguage("enu");
  }

  DetectionConfigHost host;
  CIniText profile;
  CInstallConfig config;
  DetectionDevices devices;
  DetectionDialog dialog;
  DetectionWork work;
  NoFiles files;
  DetectionCommands commands;
  CommandEnvironment env;
  CDeviceDetection detection;
};

TEST_F(DeviceDetection, AWantedDeviceRunsThePageCommandsChainOnce) {
  detection.Start();
  // The [Device] value equals the second id of the list. Windows puts the more specific id, with
  // the revision, first.
  devices.Add("USB\\VID_FFFE&PID_0081\\1", "USB").hardwareIds = {"USB\\VID_FFFE&PID_0081&REV_0100",
                                                                 "USB\\VID_FFFE&PID_0081"};
  detection.OnDeviceChange(CDeviceDetection::Change::Arrival, "");
  EXPECT_TRUE(dialog.posted.empty()) << "not armed";

  detection.Arm(true);
  detection.SetLastPageCommand("install.drivers.usb");
  // The same device and the same event as before; arming and the last page command are what
  // changed.
  detection.OnDeviceChange(CDeviceDetection::Change::Arrival, "");
  ASSERT_FALSE(dialog.posted.empty());
  EXPECT_EQ(dialog.posted[0], "1,1") << "the second device of [Device]";
  detection.OnDeviceConnected(1, 1);
  // The last page command is "install.drivers.usb", whose Chain leads to "after.plug" and so to
  // after.exe.
  EXPECT_EQ(commands.started, (std::vector<std::string>{"after.exe"}));
  detection.OnDeviceConnected(1, 1);
  EXPECT_EQ(commands.started.size(), 1u) << "no last page command: nothing";
}

// The id itself is one that [Device] wants, but the stated length of 65 characters is over what
// detection accepts, so the device is passed over.
TEST_F(DeviceDetection, AHardwareIdListTooLongIsNotRead) {
  auto& device = devices.Add("USB\\VID_FFFE&PID_0081\\1", "USB");
  device.hardwareIds = {"USB\\VID_FFFE&PID_0081"};
  device.hardwareIdChars = 65;
  detection.Start();
  detection.Arm(true);
  detection.OnDeviceChange(CDeviceDetection::Change::Arrival, "");
  EXPECT_TRUE(dialog.posted.empty());
}

TEST_F(DeviceDetection, ANewComPortOfAKnownModelIsRecordedAndTheDriverStepFollows) {
  devices.Add("USB\\ROOT_HUB\\1", "USB");
  detection.Start();
  // A device without a port name is entered under its instance id; one with a port, such as COM5
  // below, is entered under the port name.
  EXPECT_EQ(detection.Ports(), (PortMap{{"USB\\ROOT_HUB\\1", "USB\\ROOT_HUB\\1"}}));
  detection.Arm(true);
  // Added after Start, so COM5 is missing from the ports collected there and counts as new.
  devices.Add("USB\\VID_0403&PID_D8B2\\7&1", "Ports", "COM5");
  detection.OnDeviceChange(CDeviceDetection::Change::Arrival, "");
  EXPECT_EQ(work.device["Port"], u"COM5");
  EXPECT_EQ(work.device["HardwareId"], u"USB\\VID_0403&PID_D8B2\\7&1");
  // The vendor and product parts of the id become the [Models] key "vid_0403.pid_d8b2", whatever
  // their case.
  EXPECT_EQ(work.device["PrintModel"], u"Velkora unit");
  EXPECT_TRUE(detection.PortDevice());
  EXPECT_EQ(dialog.posted.back(), "0,0");
  EXPECT_EQ(detection.Ports().count("COM5"), 1u) << "collected again";

  // Delivers the "0,0" message that the fake dialog only recorded. It starts a timer of 100 ms and
  // does not yet run the driver command.
  detection.OnDeviceConnected(0, 0);
  EXPECT_EQ(dialog.timers[CDeviceDetection::kDriverTimer], 100u);
  detection.OnDeviceConnected(0, 0);  // one pending driver step at a time
  detection.OnDriverTimer();
  EXPECT_EQ(dialog.timers.count(CDeviceDetection::kDriverTimer), 0u);
  EXPECT_EQ(commands.started, (std::vector<std::string>{"drivers.exe"}));
  // The driver step rewrites the port lists. COM5 is listed because its id begins with
  // "USB\VID_0403", one of the printer device names.
  EXPECT_EQ(work.ports, (std::map<std::string, std::string>{{"com", "COM5"}}));
  EXPECT_TRUE(detection.WizardWatchRunning()) << "Hwq on 32-bit Windows";
}

TEST_F(DeviceDetection, UnderWow64TheHardwareQueryRunsInsteadOfTheWatch) {
  dialog.wow64 = true;
  // Written directly, so that the driver step has a device to work on without a plug-in event
  // before it.
  work.device["HardwareId"] = u"USB\\VID_0403&PID_D8B2\\7&1";
  detection.OnDriverTimer();
  EXPECT_EQ(dialog.hardwareQueries, 1);
  EXPECT_FALSE(detection.WizardWatchRunning());
  EXPECT_EQ(commands.started, (std::vector<std::string>{"drivers.exe"}));
}

// Removal and arrival carry the same interface path. The removal alone posts nothing; on the
// arrival the failed printer is taken up, although its failed flag would rule it out otherwise.
TEST_F(DeviceDetection, AFailedPrinterPluggedOutAndInIsFoundAsReplugged) {
  auto& printer = devices.Add("USBPRINT\\Q7\\1", "Printer", "USB001");
  printer.hardwareIds = {"USBPRINT\\ZebQ7"};
  printer.description = "Q7 console printer";
  printer.configFlags = kFlagFailedInstall;
  detection.Start();
  detection.Arm(true);
  const std::string path = "\\\\?\\usb#vid_0403&pid_d8b3#1#{28d78fad}";
  devices.Find("USBPRINT\\Q7\\1")->present = false;
  detection.OnDeviceChange(CDeviceDetection::Change::RemoveComplete, path);
  EXPECT_TRUE(dialog.posted.empty());
  devices.Find("USBPRINT\\Q7\\1")->present = true;
  detection.OnDeviceChange(CDeviceDetection::Change::Arrival, path);
  EXPECT_EQ(work.device["Port"], u"USB001");
  // For a printer the first hardware id is recorded, not the instance id "USBPRINT\Q7\1".
  EXPECT_EQ(work.device["HardwareId"], u"USBPRINT\\ZebQ7");
  // No vendor and product are in this id; the model comes from the [Models] entry for the
  // printer's description.
  EXPECT_EQ(work.device["PrintModel"], u"Q7 printer");
  EXPECT_TRUE(detection.PrinterDevice());
  EXPECT_TRUE(dialog.newPrinterEvent);
  EXPECT_EQ(dialog.posted, (std::vector<std::string>{"0,0"}));
}

// Calls the search directly, with the argument saying whether the device was plugged in again. The
// result is 1 when there is a printer to install and 0 when there is none.
TEST_F(DeviceDetection, PrinterSearch) {
  auto& installed = devices.Add("USBPRINT\\Q7\\1", "Printer", "USB001");
  installed.hardwareIds = {"USBPRINT\\ZebQ7"};
  installed.description = "Q7 console printer";
  installed.configFlags = kFlagFailedInstall;
  // Not re-plugged: a failed installation is not taken.
  EXPECT_EQ(detection.FindPrinterForDevice(false), 0);
  // Re-plugged, but a printer on that port has that model already.
  devices.printers = {{"usb001", "Q7 printer"}};
  // The port is written "usb001" here and "USB001" at the device, so port names must compare
  // without regard to case.
  EXPECT_EQ(detection.FindPrinterForDevice(true), 0);
  devices.printers.clear();
  EXPECT_EQ(detection.FindPrinterForDevice(true), 1);
  // A printer to finish whose model is unknown: 1, and no model.
  auto& unknown = devices.Add("USBPRINT\\X\\1", "Printer", "USB002");
  unknown.hardwareIds = {"USBPRINT\\Other"};
  unknown.description = "Another printer";
  unknown.configFlags = kFlagFinishInstall;
  // Clearing the first printer's flags leaves the unknown one as the only candidate. Find is used
  // because the second Add may have moved the devices in memory.
  devices.Find("USBPRINT\\Q7\\1")->entry.configFlags = 0;
  // A printer marked to finish its installation is taken without being plugged in again, unlike a
  // failed one.
  EXPECT_EQ(detection.FindPrinterForDevice(false), 1);
  // The map also gives empty text for a missing key, so this holds whether the model is written as
  // empty or left out.
  EXPECT_EQ(work.device["PrintModel"], u"");
  EXPECT_EQ(work.device["Port"], u"USB002");
}

TEST_F(DeviceDetection, PortLists) {
  devices.Add("USB\\VID_9999&PID_0001\\1", "Ports", "LPT1");  // LPT whatever its id
  devices.Add("USB\\VID_0403&PID_D8B2\\2", "Ports", "COM4");  // a [Devices] name
  devices.Add("USB\\VID_1234&PID_0002\\3", "Ports", "COM7");  // no [Devices] name
  devices.Add("USB\\VID_0403&PID_6001\\4", "USB", "USB9");    // a [Devices] name
  devices.Add("ACPI\\PNP0501\\1", "Ports", "COM1");           // not a USB device
  devices.ports = {"LPT1:", "USBLPT1", "USBLPT2", "COM1:"};
  detection.WritePortLists();
  // COM7 and COM1 are left out because their ids match no printer device name. Several ports of
  // one kind are joined with "|", and of the system's port names only the USBLPT ones are taken.
  EXPECT_EQ(work.ports, (std::map<std::string, std::string>{
                            {"lpt", "LPT1"}, {"com", "COM4"}, {"usb", "USB9"}, {"usblpt", "USBLPT1|USBLPT2"}}));
  work.printerNames.clear();
  devices.ports.clear();
  detection.WritePortLists();
  // Without device names the COM and USB ports drop out, while LPT1 stays because it needs no
  // name. The lists from the first call are gone, not merged.
  EXPECT_EQ(work.ports, (std::map<std::string, std::string>{{"lpt", "LPT1"}}));
}

// Neither the hardware id nor the empty description has an entry in [Models], so the driver
// command must not start. The user gets the warning and goes back to the first page.
TEST_F(DeviceDetection, AnUnknownModelShowsTheWrongDeviceAndPutsTheFlagsBack) {
  auto& printer = devices.Add("USBPRINT\\X\\1", "Printer", "USB001");
  printer.hardwareIds = {"USBPRINT\\Unknown"};
  printer.configFlags = kFlagFailedInstall;
  work.device["HardwareId"] = u"USBPRINT\\Unknown";
  detection.InstallDeviceDrivers();
  EXPECT_EQ(dialog.warnings, (std::vector<std::string>{"Wrong type of device!"}));
  EXPECT_EQ(dialog.navigated, (std::vector<std::string>{"index.html"}));
  // The failed mark is replaced by the finish-install mark, the one that PrinterSearch shows being
  // taken without a new plug-in.
  EXPECT_EQ(devices.Find("USBPRINT\\X\\1")->entry.configFlags, kFlagFinishInstall);
  EXPECT_TRUE(commands.started.empty());
  // The message from another program does the same.
  devices.Find("USBPRINT\\X\\1")->entry.configFlags = kFlagFailedInstall;
  detection.OnWrongDevice();
  EXPECT_EQ(dialog.warnings.size(), 2u);
  EXPECT_EQ(devices.Find("USBPRINT\\X\\1")->entry.configFlags, kFlagFinishInstall);
}

// Supplies text 26 in place of the shared configuration, to show that a translated warning is
// preferred to the built-in one.
class WrongDeviceText : public DeviceDetection {
 protected:
  WrongDeviceText() : DeviceDetection("[Strings.enu]\r\n26=Not a Velkora device\r\n") {}
};

TEST_F(WrongDeviceText, ComesFromTheLanguage) {
  detection.ShowWrongDevice();
  EXPECT_EQ(dialog.warnings, (std::vector<std::string>{"Not a Velkora device"}));
}

// UsbVendor is 0403, so the interface with vendor 9999 is refused although it names the same USB
// device.
TEST_F(DeviceDetection, ReinstallMarkOnlyForTheConfiguredVendorsInterface) {
  devices.Add("USB\\VID_0403&PID_D8B3\\1", "USB");
  devices.Add("USBPRINT\\Q7\\1", "Printer");
  // In capitals on purpose: the interface below has the same path in small letters and must still
  // match.
  const std::string path = "\\\\?\\USB#VID_0403&PID_D8B3#1#{28d78fad}";
  devices.interfaces = {{"\\\\?\\usb#vid_9999&pid_0001#1#{28d78fad}", "USB\\VID_0403&PID_D8B3\\1", ""},
                        {"\\\\?\\usb#vid_0403&pid_d8b3#1#{28d78fad}", "USB\\VID_0403&PID_D8B3\\1", "USBPRINT\\Q7\\1"}};
  EXPECT_EQ(detection.MarkPrinterForReinstall("\\\\?\\usb#vid_9999&pid_0001#1#{28d78fad}"), 0);
  EXPECT_EQ(detection.MarkPrinterForReinstall(path), 1);
  // The printer is marked before the USB device it hangs on, and the refused call above has left
  // no write.
  EXPECT_EQ(devices.flagWrites, (std::vector<std::string>{"USBPRINT\\Q7\\1=32", "USB\\VID_0403&PID_D8B3\\1=32"}));
}

// The clock starts at 1000. The first watch still runs at 31000 and ends at 31001, so the limit
// itself is inside the watch.
TEST_F(DeviceDetection, TheWizardWatchEnds30sAfterTheDriverStepOr6sAfterTheLastWizard) {
  work.device["HardwareId"] = u"USB\\VID_0403&PID_D8B2\\7&1";
  detection.OnDriverTimer();
  ASSERT_TRUE(detection.WizardWatchRunning());
  dialog.now += 30000;
  detection.OnWizardTimer();
  EXPECT_TRUE(detection.WizardWatchRunning()) << "not yet beyond 30 s";
  dialog.now += 1;
  detection.OnWizardTimer();
  EXPECT_FALSE(detection.WizardWatchRunning());
  EXPECT_EQ(dialog.timers.count(CDeviceDetection::kWizardTimer), 0u);

  // Starts a second watch at 31001, which without a wizard would last until 61001.
  detection.OnDriverTimer();
  dialog.now += 10000;
  dialog.wizard = 0x4242;
  detection.OnWizardTimer();
  EXPECT_EQ(dialog.cancelled, (std::vector<uintptr_t>{0x4242}));
  dialog.wizard = 0;
  // The wizard was cancelled at 41001, so the watch still runs at 47001 and ends at 47002. Finding
  // a wizard thus replaces the longer limit, even when that brings the end forward.
  dialog.now += 6000;
  detection.OnWizardTimer();
  EXPECT_TRUE(detection.WizardWatchRunning());
  dialog.now += 1;
  detection.OnWizardTimer();
  EXPECT_FALSE(detection.WizardWatchRunning()) << "6 s after the last wizard";

  // Once the watch has ended, activation looks for no wizard.
  dialog.wizard = 0x4343;
  detection.OnActivateApp();
  // Still the one cancellation from before, although a wizard window is there to be found.
  EXPECT_EQ(dialog.cancelled.size(), 1u);
}

// Both conditions must hold, and each compares a whole file name without regard to case.
// "myrundll32.exe" and "newdev.dll.mui" contain the wanted names but do not equal them, so a plain
// text search would wrongly accept them.
TEST(WizardProcess, OnlyRundll32WithNewdev) {
  struct Case {
    const char* program;
    std::vector<std::string> modules;
    bool wizard;
  } cases[] = {
      {"C:\\Windows\\System32\\rundll32.exe", {"C:\\Windows\\System32\\NEWDEV.DLL", "kernel32.dll"}, true},
      {"C:\\Windows\\System32\\RUNDLL32.EXE", {"newdev.dll"}, true},
      {"C:\\Tools\\myrundll32.exe", {"C:\\Windows\\System32\\newdev.dll"}, false},
      {"C:\\Windows\\System32\\rundll32.exe", {"C:\\Windows\\System32\\newdev.dll.mui"}, false},
      {"C:\\Windows\\System32\\rundll32.exe", {"shell32.dll"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWizardProcess(c.program, c.modules), c.wizard) << c.program;
}

}  // namespace
}  // namespace q7
