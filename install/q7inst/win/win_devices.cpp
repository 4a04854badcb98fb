/*
 * Answers device detection's questions from the system and hands back plain UTF-8 records, so no
 * device, printer or process handle outlives a call. The device lists share one path: Devices
 * opens an information set, EntryOf turns each element into a DeviceEntry, and Property fetches
 * the registry texts for it. Class GUIDs, registry properties, interface details and spooler lists
 * are read in two calls, the first for the size and the second for the data. A failed listing
 * gives an empty list and a failed detail an empty field. SetConfigFlags finds a device again by
 * the instance id that a listing gave.
 */
#include "win_devices.h"

#include <cfgmgr32.h>
#include <setupapi.h>
#include <winspool.h>

#include <algorithm>

#include "win_profile.h"

namespace q7 {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file.
const GUID kUsbPrinterInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
const GUID kComPortInterface = {0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};
const GUID kUsbDeviceInterface = {0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}};

namespace {

// One class name can stand for several GUIDs, so the result is a list; an unknown name gives an
// empty one.
std::vector<GUID> ClassGuids(const std::string& className) {
  DWORD needed = 0;
  SetupDiClassGuidsFromNameW(Wide(className).c_str(), nullptr, 0, &needed);
  std::vector<GUID> guids(needed);
  if (needed == 0 || !SetupDiClassGuidsFromNameW(Wide(className).c_str(), guids.data(), needed, &needed)) return {};
  guids.resize(needed);
  return guids;
}

// The returned string keeps its padding: its length comes from the byte count, not from the text.
// Callers therefore go through c_str() or walk the strings up to the empty one.
std::wstring Property(HDEVINFO set, SP_DEVINFO_DATA& data, DWORD property, DWORD* bytes = nullptr) {
  DWORD needed = 0;
  SetupDiGetDeviceRegistryPropertyW(set, &data, property, nullptr, nullptr, 0, &needed);
  if (bytes) *bytes = needed;
  if (needed == 0) return L"";
  // The extra zeroed character ends the text even when the registry data has no terminator of its
  // own. For 14 bytes the buffer holds 7 + 1 characters.
  std::wstring value(needed / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(set, &data, property, nullptr, reinterpret_cast<BYTE*>(value.data()), needed,
                                         nullptr))
    return L"";
  return value;
}

DeviceEntry EntryOf(HDEVINFO set, SP_DEVINFO_DATA& data) {
  DeviceEntry entry;
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = L"";
  if (SetupDiGetDeviceInstanceIdW(set, &data, id, MAX_DEVICE_ID_LEN, nullptr)) entry.instanceId = Utf8(id);
  DWORD bytes = 0;
  const std::wstring ids = Property(set, data, SPDRP_HARDWAREID, &bytes);
  // This counts the characters of the whole stored list, terminators included, and is set even
  // when the text itself could not be read.
  entry.hardwareIdChars = bytes / sizeof(wchar_t);
  // Hardware ids come as strings laid end to end, closed by an empty one. For "AB", "CD" the walk
  // starts at 0, steps 3 to the second id and 3 more to the closing null at 6, where it stops.
  for (const wchar_t* p = ids.c_str(); !ids.empty() && *p; p += wcslen(p) + 1) entry.hardwareIds.push_back(Utf8(p));
  entry.description = Utf8(Property(set, data, SPDRP_DEVICEDESC).c_str());
  DWORD flags = 0;
  if (SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_CONFIGFLAGS, nullptr, reinterpret_cast<BYTE*>(&flags),
                                        sizeof flags, nullptr))
    entry.configFlags = flags;
  HKEY key = SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  // SetupDiOpenDevRegKey reports failure as INVALID_HANDLE_VALUE, not as null. A device without
  // this key keeps hasPortName unset.
  if (key != INVALID_HANDLE_VALUE) {
    wchar_t port[261] = L"";
    // One character is held back for the terminator: at most 520 bytes are read, so the index size
    // / 2 below is at most 260, the last element.
    DWORD size = sizeof port - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
      // A REG_SZ value may be stored without its terminator, so one is set here.
      port[size / sizeof(wchar_t)] = L'\0';
      entry.hasPortName = true;
      entry.portName = Utf8(port);
    }
    RegCloseKey(key);
  }
  return entry;
}

// A null guid needs DIGCF_ALLCLASSES in the flags; without DIGCF_PRESENT the list also holds
// devices that are not connected now.
std::vector<DeviceEntry> Devices(const GUID* guid, DWORD flags) {
  std::vector<DeviceEntry> devices;
  HDEVINFO set = SetupDiGetClassDevsW(guid, nullptr, nullptr, flags);
  if (set == INVALID_HANDLE_VALUE) return devices;
  SP_DEVINFO_DATA data{};
  // SetupAPI checks cbSize and refuses the structure when it is not set.
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) devices.push_back(EntryOf(set, data));
  SetupDiDestroyDeviceInfoList(set);
  return devices;
}

}  // namespace

std::vector<DeviceEntry> CWinDeviceSystem::PresentDevicesForClassName(const std::string& className) {
  std::vector<DeviceEntry> devices;
  for (size_t i = 0; i < ClassGuids(className).size(); ++i) {
    std::vector<DeviceEntry> all = Devices(nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    devices.insert(devices.end(), all.begin(), all.end());
  }
  return devices;
}

std::vector<DeviceEntry> CWinDeviceSystem::PresentDevicesOfClass(const std::string& className) {
  std::vector<DeviceEntry> devices;
  for (const GUID& guid : ClassGuids(className)) {
    std::vector<DeviceEntry> some = Devices(&guid, DIGCF_PRESENT);
    devices.insert(devices.end(), some.begin(), some.end());
  }
  return devices;
}

std::vector<DeviceEntry> CWinDeviceSystem::AllDevices() { return Devices(nullptr, DIGCF_ALLCLASSES); }

// The device is opened by its id in a new, empty information set, so no enumeration is needed. The
// result is true when both the opening and the write succeed.
bool CWinDeviceSystem::SetConfigFlags(const std::string& instanceId, uint32_t flags) {
  HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  if (set == INVALID_HANDLE_VALUE) return false;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  DWORD value = flags;
  const bool set_ = SetupDiOpenDeviceInfoW(set, Wide(instanceId).c_str(), nullptr, 0, &data) &&
                    SetupDiSetDeviceRegistryPropertyW(set, &data, SPDRP_CONFIGFLAGS,
                                                      reinterpret_cast<const BYTE*>(&value), sizeof value);
  SetupDiDestroyDeviceInfoList(set);
  return set_;
}

std::vector<PrinterInterface> CWinDeviceSystem::UsbPrinterInterfaces() {
  std::vector<PrinterInterface> printers;
  HDEVINFO set = SetupDiGetClassDevsW(&kUsbPrinterInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return printers;
  SP_DEVICE_INTERFACE_DATA item{};
  item.cbSize = sizeof item;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrinterInterface, i, &item); ++i) {
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &needed, nullptr);
    // The sizing call is expected to fail and just fill in needed; a smaller value means that it
    // gave no usable size, and this interface is skipped.
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::vector<BYTE> buffer(needed);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize is the size of the fixed structure, not of the buffer that also holds the path;
    // SetupAPI rejects another value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // The last argument receives the device that owns the interface, which the configuration
    // manager calls below start from.
    if (!SetupDiGetDeviceInterfaceDetailW(set, &item, detail, needed, nullptr, &device)) continue;
    PrinterInterface printer;
    printer.path = Utf8(detail->DevicePath);
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = L"";
    if (CM_Get_Device_IDW(device.DevInst, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS) printer.deviceInstanceId = Utf8(id);
    DEVINST child = 0;
    // The buffer id is used again here, which is possible because deviceInstanceId already has its
    // own copy. Without a child device, firstChildId stays empty.
    if (CM_Get_Child(&child, device.DevInst, 0) == CR_SUCCESS &&
        CM_Get_Device_IDW(child, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS)
      printer.firstChildId = Utf8(id);
    printers.push_back(printer);
  }
  SetupDiDestroyDeviceInfoList(set);
  return printers;
}

std::vector<LocalPrinter> CWinDeviceSystem::LocalPrinters() {
  std::vector<LocalPrinter> printers;
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return printers;
  std::vector<BYTE> buffer(needed);
  // The list can grow between the two calls; the second then fails and no printers are reported.
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return printers;
  // The strings of each entry lie in the same buffer and are reached by pointers, so the buffer
  // must live until the loop is done.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    LocalPrinter printer;
    printer.port = info[i].pPortName ? Utf8(info[i].pPortName) : "";
    HANDLE handle = nullptr;
    // A printer that cannot be opened, or has no "Model" text, is still listed with its port and
    // an empty model.
    if (info[i].pPrinterName && OpenPrinterW(info[i].pPrinterName, &handle, nullptr)) {
      wchar_t model[261] = L"";
      DWORD type = 0, size = 0;
      if (GetPrinterDataW(handle, const_cast<wchar_t*>(L"Model"), &type, reinterpret_cast<BYTE*>(model),
                          sizeof model - sizeof(wchar_t), &size) == ERROR_SUCCESS &&
          type == REG_SZ) {
        model[size / sizeof(wchar_t)] = L'\0';
        printer.model = Utf8(model);
      }
      ClosePrinter(handle);
    }
    printers.push_back(printer);
  }
  return printers;
}

std::vector<std::string> CWinDeviceSystem::Ports() {
  std::vector<std::string> ports;
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return ports;
  std::vector<BYTE> buffer(needed);
  if (!EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return ports;
  const auto* info = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (info[i].pName) ports.push_back(Utf8(info[i].pName));
  return ports;
}

void CWinPortListFile::DeletePortsSection() {
  // A null key name makes the profile function remove the whole section with its entries.
  WritePrivateProfileStringW(L"Ports", nullptr, nullptr, Wide(path_).c_str());
}

void CWinPortListFile::WritePortList(const std::string& key, const std::string& value) {
  WritePrivateProfileStringW(L"Ports", Wide(key).c_str(), Wide(value).c_str(), Wide(path_).c_str());
}

std::vector<std::string> CWinPortListFile::PrinterDeviceNames() {
  std::vector<std::string> names;
  std::wstring buffer(16384, L'\0');
  // The leading ".\" ties the files to the current folder; a bare name would be looked up in the
  // Windows folder. The second file is read just when the first gives no names.
  for (const wchar_t* file : {L".\\Printer\\id2pd.inf", L".\\Printer\\id2pd.txt"}) {
    // A null key asks for the section's key names, each closed by a null, instead of one value.
    const DWORD n = GetPrivateProfileStringW(L"Devices", nullptr, L"", buffer.data(), 16384, file);
    for (const wchar_t* p = buffer.c_str(); p < buffer.c_str() + n && *p; p += wcslen(p) + 1) names.push_back(Utf8(p));
    if (!names.empty()) break;
  }
  return names;
}

bool IsWizardWindow(HWND window) {
  wchar_t className[16] = L"";
  // "#32770" is the system's window class for dialogs. This cheap test comes first, so other
  // windows cost no process access.
  if (!GetClassNameW(window, className, 16) || wcscmp(className, L"#32770") != 0) return false;
  static HMODULE psapi = LoadLibraryW(L"psapi.dll");
  if (!psapi) return false;
  using EnumModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
  using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, char*, DWORD);
  // Both pointers are looked up once and kept; they stay valid because the library is not released
  // here.
  static auto enumModules =
      reinterpret_cast<EnumModulesFn>(reinterpret_cast<void*>(GetProcAddress(psapi, "EnumProcessModules")));
  static auto moduleName =
      reinterpret_cast<ModuleNameFn>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleFileNameExA")));
  if (!enumModules || !moduleName) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return false;
  std::vector<HMODULE> modules(1024);
  DWORD bytes = 0;
  std::vector<std::string> names;
  std::string program;
  if (enumModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes)) {
    // The byte count is what the process would need, which can exceed the buffer, so the count is
    // held to the 1024 handles that were filled.
    const size_t count = std::min<size_t>(bytes / sizeof(HMODULE), modules.size());
    for (size_t i = 0; i < count; ++i) {
      char name[MAX_PATH] = "";
      if (moduleName(process, modules[i], name, MAX_PATH)) names.emplace_back(name);
    }
    char name[MAX_PATH] = "";
    // A null module asks for the path of the process's own program file.
    if (moduleName(process, nullptr, name, MAX_PATH)) program = name;
  }
  CloseHandle(process);
  return IsWizardProcess(program, names);
}

}  // namespace q7
