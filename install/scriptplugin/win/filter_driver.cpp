// The Ports filter exports: install and remove the filter driver, restart the Ports class, remove
// stale printer devices of the maker's other device family.
#include "filter_driver.h"

#include <windows.h>
#include <setupapi.h>

#include <cstring>
#include <vector>

#include "embedded_program.h"
#include "plugin_call.h"
#include "port_filters.h"
#include "setupapi_ports.h"

namespace zeb {

namespace {

// Carries out the Windows side of installing, removing and restarting the Ports class filter,
// together with the installer exports that start this work. The install and remove exports pop
// their strings, hand a CWinFilterSystem to InstallClassFilter or RemoveClassFilter and push the
// number that comes back. CWinFilterSystem has no fields, so g_restartNeeded is what links one
// export call to the next: it is passed on by pointer and reported by ZebRestartClass. The methods
// that change the system return 0 or a Windows error code. The removal of stale printer devices
// stands apart and uses SetupAPI directly.
constexpr char kPortsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E978-E325-11CE-BFC1-08002BE10318}";

// Set when a device change asks for a restart; never cleared while the library is loaded.
bool g_restartNeeded = false;

// The USB printer interfaces of the maker's other device family (first 25 characters of a path);
// the family's own vendor id, not one of the USB-IF's published ones.
constexpr const char* kFamilyPrefixes[4] = {"\\\\?\\usb#vid_fffe&pid_0081", "\\\\?\\usb#vid_fffe&pid_0082",
                                            "\\\\?\\usb#vid_fffe&pid_0083", "\\\\?\\usb#vid_fffe&pid_0084"};
// GUID_DEVINTERFACE_USBPRINT
constexpr GUID kUsbPrintInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

}  // namespace

bool IsWow64() {
  using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  // Looked up at run time because old Windows versions lack this function; a static import would
  // keep the library from loading there. Without it the answer is false.
  auto fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process"));
  BOOL wow = FALSE;
  return fn && fn(GetCurrentProcess(), &wow) && wow;
}

DWORD RestartThroughProgram(const void* bytes, DWORD size, bool* restartNeeded) {
  DWORD code = 0;
  if (DWORD error = RunProgramBytes(bytes, size, &code)) return error;
  // Written only as true, so a request left by an earlier call survives a later success that needs
  // no restart.
  if (code == 1) *restartNeeded = true;
  // Exit code 1 is a success with a request attached, so it becomes 0 here; a code of 5, say, is
  // passed on as error 5.
  return code == 1 ? 0 : code;
}

uint32_t FileVersionOf(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return 0;
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // VerQueryValueA points info into data instead of copying, so the fields have to be read while
  // data is alive. The length check rejects a root block too short for the structure.
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || length < sizeof *info)
    return 0;
  // Each DWORD holds two 16-bit parts, high part first: dwFileVersionMS 0x00030001 gives 3 and 1.
  return PackedVersion(HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                       LOWORD(info->dwFileVersionLS));
}

// Asks the loaded driver itself, not its file. A device that cannot be opened and a query that
// fails both give 0, so callers cannot tell the two apart.
uint32_t CWinFilterSystem::RunningVersion() {
  HANDLE device =
      CreateFileA(kFilterDevice, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return 0;
  DWORD version = 0, returned = 0;
  // The reply counts only when it fills the whole DWORD; a shorter one would leave part of version
  // unset by the driver.
  const bool ok =
      DeviceIoControl(device, kFilterVersionQuery, nullptr, 0, &version, sizeof version, &returned, nullptr) &&
      returned == sizeof version;
  CloseHandle(device);
  return ok ? version : 0;
}

std::string CWinFilterSystem::DriverFile(const std::string& driverName) {
  char system[MAX_PATH];
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  // On success n is the length without the terminator; when the buffer is too small it is the size
  // needed, at least MAX_PATH, and after a failure it is 0. In both latter cases the path starts
  // at "\drivers".
  std::string path(system, n < MAX_PATH ? n : 0);
  // A 32-bit process on 64-bit Windows needs the 64-bit driver: "abc" becomes abc64.sys there and
  // abc.sys elsewhere.
  return path + "\\drivers\\" + driverName + (IsWow64() ? "64" : "") + ".sys";
}

uint32_t CWinFilterSystem::InstallDriverService(const std::string& name, const std::string& display,
                                                const std::string& path) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return GetLastError();
  DWORD error = 0;
  SC_HANDLE service = CreateServiceA(manager, name.c_str(), display.c_str(), SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                     SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, path.c_str(), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  // A service left by an earlier installation is not an error: it is opened and given the new
  // path, display name and start type, so installing again works as an update.
  if (!service && GetLastError() == ERROR_SERVICE_EXISTS) {
    service = OpenServiceA(manager, name.c_str(), SERVICE_CHANGE_CONFIG);
    if (service && !ChangeServiceConfigA(service, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, display.c_str()))
      error = GetLastError();
  }
  // Reached with a null service after a failed create or a failed open. The code is read before
  // the handles are closed, since closing may change the last error; a failed reconfiguration has
  // already stored its own.
  if (!service) error = GetLastError();
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return error;
}

uint32_t CWinFilterSystem::DeleteDriverService(const std::string& name) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return GetLastError();
  SC_HANDLE service = OpenServiceA(manager, name.c_str(), DELETE);
  DWORD error = 0;
  if (!service || !DeleteService(service)) error = GetLastError();
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  // A service that is absent or already waiting for deletion is in the state wanted, so removing
  // twice succeeds.
  return error == ERROR_SERVICE_MARKED_FOR_DELETE || error == ERROR_SERVICE_DOES_NOT_EXIST ? 0 : error;
}

bool CWinFilterSystem::IsWindows2000() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

uint32_t CWinFilterSystem::ReadFilters(const std::string& valueName, std::vector<std::string>* names) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_QUERY_VALUE, &key);
  // On this path *names keeps its old content; it is cleared only after the key has been opened.
  if (status != ERROR_SUCCESS) return static_cast<uint32_t>(status);
  char data[kFilterListBytes];
  DWORD type = 0, size = sizeof data;
  // A value larger than the buffer fails with ERROR_MORE_DATA, which is returned as the error with
  // an empty list, not a truncated one.
  status = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  names->clear();
  if (status == ERROR_FILE_NOT_FOUND) return 0;  // no list yet
  if (status != ERROR_SUCCESS) return static_cast<uint32_t>(status);
  // size now holds the bytes actually read. A value of another type leaves the list empty and
  // still returns 0.
  if (type == REG_MULTI_SZ) *names = ReadMultiString(data, size);
  return 0;
}

uint32_t CWinFilterSystem::WriteFilters(const std::string& valueName, const std::vector<std::string>& names) {
  const std::string data = MultiStringOf(names);
  // The limit equals the buffer of ReadFilters, so a list written here can be read back; a longer
  // one is refused before the registry is touched.
  if (data.size() > kFilterListBytes) return ERROR_MORE_DATA;
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_SET_VALUE, &key);
  if (status != ERROR_SUCCESS) return static_cast<uint32_t>(status);
  status = RegSetValueExA(key, valueName.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return static_cast<uint32_t>(status);
}

uint32_t CWinFilterSystem::RestartClass(bool* restartNeeded) {
  // SetupAPI does not run class installers for a 32-bit process on 64-bit Windows, so the embedded
  // program does the restart there; otherwise it happens in this process.
  if (IsWow64()) {
    DWORD size = 0;
    const void* program = EmbeddedRestartProgram(&size);
    if (!program) return GetLastError() ? GetLastError() : ERROR_RESOURCE_DATA_NOT_FOUND;
    return RestartThroughProgram(program, size, restartNeeded);
  }
  CSetupApiPorts ports;
  return RestartPortsClass(ports, restartNeeded);
}

}  // namespace zeb

using namespace zeb;

ZEB_EXPORT(ZebInstallClassFilterDriver) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char driver[256], display[256], classId[256], value[256];
  const PopTarget args[] = {
      {driver, sizeof driver}, {display, sizeof display}, {classId, sizeof classId}, {value, sizeof value}};
  if (!PopArguments(call.stack, args, 4)) return;
  CWinFilterSystem system;
  call.stack.PushNumber(InstallClassFilter(system, &g_restartNeeded, driver, display, classId, value));
}

ZEB_EXPORT(ZebRemoveClassFilterDriver) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char driver[256], classId[256], value[256];
  const PopTarget args[] = {{driver, sizeof driver}, {classId, sizeof classId}, {value, sizeof value}};
  if (!PopArguments(call.stack, args, 3)) return;
  CWinFilterSystem system;
  call.stack.PushNumber(RemoveClassFilter(system, &g_restartNeeded, driver, classId, value));
}

ZEB_EXPORT(ZebRestartClass) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char unused[256];
  const PopTarget args[] = {{unused, sizeof unused}};
  if (!PopArguments(call.stack, args, 1)) return;
  CWinFilterSystem system;
  const uint32_t error = system.RestartClass(&g_restartNeeded);
  // Errors are pushed negated, error 5 as -5. The flag is shared by the exports, so 1 may also
  // stem from an earlier install or remove whose restart request is still standing.
  call.stack.PushNumber(error ? -static_cast<int>(error) : g_restartNeeded ? 1 : 0);
}

ZEB_EXPORT(ZebRemoveRM8Devices) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  // DIGCF_PRESENT is left out on purpose of the search: interfaces of printers no longer plugged
  // in are listed too, and those are the stale ones.
  HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintInterface, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  if (set != INVALID_HANDLE_VALUE) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintInterface, i, &interfaceData); ++i) {
      char buffer[sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) + 1024] = {};
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
      // SetupAPI expects the size of the fixed structure here, not of the buffer; the buffer's
      // size goes into the call as its own argument.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
      SP_DEVINFO_DATA device{};
      device.cbSize = sizeof device;
      // Besides the path this fills device, the element that SetupDiRemoveDevice needs. An
      // interface without readable details is passed over.
      if (!SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, sizeof buffer, nullptr, &device)) continue;
      for (const char* prefix : kFamilyPrefixes) {
        // Compares 25 characters, exactly the length of a prefix, ignoring case; the serial number
        // and interface GUID that follow in the path play no part.
        if (_strnicmp(detail->DevicePath, prefix, 25) == 0) {
          SetupDiRemoveDevice(set, &device);
          break;
        }
      }
    }
    SetupDiDestroyDeviceInfoList(set);
  }
  call.stack.PushNumber(0);
}
