// Device detection under Wine: SetupAPI over device keys this test creates in the prefix's
// registry (a USB serial port of the unit in the Ports class), the port map, config flags written
// and read back, [Ports] of the work file from a test "id2pd.inf", and the install dialog's
// WM_DEVICECHANGE handling end to end with a page site of the test's own.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "main_dlg.h"
#include "platform/testing/ui_recorder.h"
#include "win_commands.h"
#include "win_devices.h"
#include "win_profile.h"

namespace q7 {
namespace {

// The registry path is the Enum branch followed by kInstanceId: the part after "Enum\\" is what
// SetupAPI reports as the device's instance id. The two constants must be changed together, or the
// lookups by kInstanceId find nothing.
constexpr char kDeviceKey[] = "System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_D8B2\\Q7DETECTTEST";
constexpr char kInstanceId[] = "USB\\VID_0403&PID_D8B2\\Q7DETECTTEST";
constexpr char kPort[] = "COM77";

// Writes the keys by hand, so no hardware or driver is needed. An ASSERT that fails here leaves
// only this function, and the calling test goes on without the device.
void AddDevice() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDeviceKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // A REG_MULTI_SZ ends with an empty string. The written \0 closes the second id and the
  // literal's own terminator closes the list; sizeof counts both, where strlen would stop after
  // the first id.
  const char hardware[] = "USB\\VID_0403&PID_D8B2&REV_0600\0USB\\VID_0403&PID_D8B2\0";
  RegSetValueExA(key, "HardwareID", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(hardware), sizeof hardware);
  const char portsClass[] = "{4d36e978-e325-11ce-bfc1-08002be10318}";
  RegSetValueExA(key, "ClassGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(portsClass), sizeof portsClass);
  const char description[] = "Velkora unit port";
  RegSetValueExA(key, "DeviceDesc", 0, REG_SZ, reinterpret_cast<const BYTE*>(description), sizeof description);
  HKEY parameters = nullptr;
  // The port's name is stored in this subkey, not beside the hardware ids. It is the source of the
  // COM77 the tests look for.
  ASSERT_EQ(RegCreateKeyExA(key, "Device Parameters", 0, nullptr, 0, KEY_WRITE, nullptr, &parameters, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(parameters, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPort), sizeof kPort);
  RegCloseKey(parameters);
  RegCloseKey(key);
}

// Takes the subkey along with the device key. The result is ignored because SetUp calls this when
// there is usually nothing to delete.
void RemoveDevice() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDeviceKey); }

std::string DetectionTemp() { return CWinInstallFiles().TemporaryFolder(); }

// The helper program is expected beside the test's own executable. For "C:\\b\\t.exe" the last
// backslash is at 4, so the first 5 characters, "C:\\b\\", are kept and the name is appended.
std::string DetectionProgram() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  const std::string path = Utf8(own);
  return path.substr(0, path.find_last_of('\\') + 1) + "q7inst_command_program.exe";
}

// Reads an ini value straight through the Windows call, so the checks do not rely on the profile
// classes being tested. A missing file, section or key gives "", the same as an empty value.
std::string Profile(const std::string& file, const char* section, const char* key) {
  wchar_t value[1024] = L"";
  GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", value, 1024, Wide(file).c_str());
  return Utf8(value);
}

class DetectionQuietHost : public IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "ENU"; }
};

class NoPage : public IPageHost {
 public:
  bool HasDocument() override { return true; }
  bool HasLanguageList() override { return false; }
  void AddLanguage(const std::string&, const std::string&, bool) override {}
  std::string LanguageValue() override { return ""; }
  void SetLanguageValue(const std::string&) override {}
  std::vector<std::string> ElementIds() override { return {}; }
  void SetInnerHtml(const std::string&, const std::string&) override {}
  void ShowElement(const std::string&, bool) override {}
  void Navigate(const std::string&) override {}
};

// Hands the dialog a page that shows nothing and keeps the event receiver, so that a test can play
// the user's click on a link.
class Site : public IPageSite {
 public:
  // Borrowed, not owned: null until Create has been called, and usable only while the receiver
  // given there lives.
  IPageEvents* events = nullptr;
  std::unique_ptr<IPageHost> Create(HWND, const std::string&, IPageEvents& pageEvents, HRESULT*) override {
    events = &pageEvents;
    return std::make_unique<NoPage>();
  }
};

// Detection without a dialog window: nothing is posted or shown.
class NoWindow : public IDetectionDialog {
 public:
  void PostDeviceConnected(int, int) override {}
  void StartTimer(unsigned, unsigned) override {}
  void StopTimer(unsigned) override {}
  void ShowWarning(const std::string&) override {}
  void Navigate(const std::string&) override {}
  void CreateNewPrinterEvent() override {}
  bool IsWow64() override { return false; }
  void StartHardwareQuery() override {}
  uint64_t NowMs() override { return 0; }
  uintptr_t FindWizardWindow() override { return 0; }
  void CancelWizard(uintptr_t) override {}
  void SetWaitCursor(bool) override {}
};

class WinDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    // A device left by a run that was broken off would make the "not there yet" check on the port
    // map fail.
    RemoveDevice();
    medium = DetectionTemp() + "q7devices.test";
    files.CreateFolder(medium);
    files.CreateFolder(medium + "\\Printer");
    CopyFileW(Wide(DetectionProgram()).c_str(), Wide(medium + "\\command.exe").c_str(), FALSE);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Binary mode keeps the \r\n as written.
    std::ofstream(Wide(medium + "\\Printer\\id2pd.inf").c_str(), std::ios::binary)
        << "[Devices]\r\nUSB\\VID_0403=Velkora\r\n";
    // Two commands with different ends: install.drivers.usb only leads to a page, while
    // install.drivers starts the copied program, whose argument drivers.out is the file it writes.
    // That file is the proof that the driver step ran.
    std::ofstream(Wide(medium + "\\velkoratest.ins").c_str(), std::ios::binary)
        << "[Layout]\r\nTitle=Devices\r\nPage=index.html\r\n[Config]\r\nDefaultLanguage=ENU\r\n"
           "[Models]\r\nvid_0403.pid_d8b2=Velkora unit\r\n"
           "[Command.install.drivers.usb]\r\nInvoke=*page\r\nPage=plug.html\r\n"
           "[Command.install.drivers]\r\nInvoke=command.exe\r\nCmdLine=drivers.out\r\nPostExec=wait\r\n";
    work = DetectionTemp() + "q7devices-work.ini";
    // Otherwise values from an earlier run could satisfy the checks on the work file.
    DeleteFileW(Wide(work).c_str());
    before = files.CurrentFolder();
    files.SetCurrentFolder(medium);
  }
  void TearDown() override {
    // Must come first: Windows does not remove a folder that is a process's current one.
    files.SetCurrentFolder(before);
    RemoveDevice();
    for (const char* name : {"command.exe", "velkoratest.ins", "drivers.out", "Printer\\id2pd.inf"})
      DeleteFileW(Wide(medium + "\\" + name).c_str());
    // RemoveDirectoryW takes only empty folders, hence files first, then Printer, then the medium.
    RemoveDirectoryW(Wide(medium + "\\Printer").c_str());
    RemoveDirectoryW(Wide(medium).c_str());
    DeleteFileW(Wide(work).c_str());
  }

  std::string medium, work, before;
  CWinInstallFiles files;
  CWinDeviceSystem devices;
};

TEST_F(WinDevices, ThePortMapConfigFlagsAndPortLists) {
  CWinProfile profile(medium + "\\velkoratest.ins");
  DetectionQuietHost host;
  CInstallConfig config("velkoratest", medium, profile, host);
  CWinWorkFile workFile(work);
  CWinCommandHost commands;
  CommandEnvironment env{config, files, commands, workFile};
  CWinPortListFile ports(work);
  Site site;
  // Never run in this test; it is only passed on to the detection, whose window calls go to
  // NoWindow.
  CMainDlg dialog(GetModuleHandleW(nullptr), "velkoratest", {files, commands, workFile, site, devices, ports});
  NoWindow window;
  CDeviceDetection detection({config, devices, window, dialog, env, ports, 0});

  // Taken before the device exists, so the entry found afterwards can only come from AddDevice.
  EXPECT_EQ(detection.CollectUsbPorts().count(kPort), 0u);
  AddDevice();
  const PortMap map = detection.CollectUsbPorts();
  ASSERT_EQ(map.count(kPort), 1u) << "the device's port, found through SetupAPI";
  EXPECT_EQ(map.at(kPort), kInstanceId);

  bool found = false;
  for (const DeviceEntry& device : devices.AllDevices()) {
    if (device.instanceId != kInstanceId) continue;
    found = true;
    EXPECT_EQ(device.hardwareIds,
              (std::vector<std::string>{"USB\\VID_0403&PID_D8B2&REV_0600", "USB\\VID_0403&PID_D8B2"}));
    EXPECT_EQ(device.description, "Velkora unit port");
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(devices.SetConfigFlags(kInstanceId, kFlagFinishInstall));
  // The devices are listed afresh, so the flags compared are those read back from the system.
  for (const DeviceEntry& device : devices.AllDevices()) {
    if (device.instanceId == kInstanceId) {
      EXPECT_EQ(device.configFlags, kFlagFinishInstall);
    }
  }
  // Here the device is named by its first hardware id instead of its instance id. The check below
  // asks for equality, so the finish flag must be gone and not merely joined by the failed one.
  EXPECT_EQ(detection.SetPrinterConfigFlags("USB\\VID_0403&PID_D8B2&REV_0600", kFlagFinishInstall, kFlagFailedInstall),
            1);
  for (const DeviceEntry& device : devices.AllDevices()) {
    if (device.instanceId == kInstanceId) {
      EXPECT_EQ(device.configFlags, kFlagFailedInstall);
    }
  }

  // Planted so that a section merely added to, not replaced, would be noticed.
  WritePrivateProfileStringW(L"Ports", L"stale", L"x", Wide(work).c_str());
  detection.WritePortLists();
  EXPECT_EQ(Profile(work, "Ports", "com"), kPort) << "its instance id starts with id2pd.inf's [Devices] name";
  EXPECT_EQ(Profile(work, "Ports", "stale"), "") << "the section is written anew";
}

TEST_F(WinDevices, TheDialogHandlesTheDevicesArrival) {
  CWinProfile profile(medium + "\\velkoratest.ins");
  DetectionQuietHost host;
  CInstallConfig config("velkoratest", medium, profile, host);
  CWinWorkFile workFile(work);
  CDeviceInstallInfo info(workFile);
  CWinCommandHost commands;
  CWinPortListFile ports(work);
  Site site;
  CMainDlg dialog(GetModuleHandleW(nullptr), "velkoratest", {files, commands, workFile, site, devices, ports});
  vk::testing::UiRecorder ui;
  // The steps need the dialog's window and site.events, which exist only once Run below has
  // created them. Their order matters: arm, add the device, announce it, then let the driver step
  // run.
  ui.Drive([&](HWND window) {
    site.events->BeforeNavigate("q7inst://install.drivers.usb");  // arms detection
    AddDevice();
    // Only the bare header is sent, without a port name, so the COM77 expected in the work file
    // has to be found through the registry.
    DEV_BROADCAST_HDR port{};
    port.dbch_size = sizeof port;
    port.dbch_devicetype = DBT_DEVTYP_PORT;
    SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&port));
    // The posted "device connected" message, then the driver step's timer (sent, not waited for).
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Sent after the queue is emptied, because the posted message has to be handled before the
    // driver step.
    SendMessageW(window, WM_TIMER, CDeviceDetection::kDriverTimer, 0);
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return IDOK;
  });
  dialog.Run(0, config, info);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(Profile(work, "Device", "Port"), kPort);
  EXPECT_EQ(Profile(work, "Device", "HardwareId"), kInstanceId);
  // The name comes from [Models], whose key vid_0403.pid_d8b2 is the device's
  // USB\\VID_0403&PID_D8B2 in lower case, without the bus and with a dot for the ampersand.
  EXPECT_EQ(Profile(work, "Device", "PrintModel"), "Velkora unit");
  EXPECT_EQ(Profile(work, "Ports", "com"), kPort);
  // Opening succeeds only if the file exists; its content is not compared.
  std::ifstream out(Wide(medium + "\\drivers.out").c_str(), std::ios::binary);
  EXPECT_TRUE(out.good()) << "the driver command ran";
}

}  // namespace
}  // namespace q7
