/*
 * Finds the USB serial bridge among the present devices and drives its COM port with blocking
 * Win32 calls. FindBridgePortName gives a name, ComPort::Open turns it into a configured port or
 * null, and the object then owns both the port and the event that cuts a Pause short.
 */
#include "serial_port.h"

#include <setupapi.h>

#include <cstring>
#include <vector>

namespace vk::link {

namespace {
constexpr const char* kBridgeInstance = "USB\\VID_10C4&PID_EA60";
constexpr DWORD kInstanceIdRoom = 16384;
constexpr DWORD kPortNameRoom = 20;
}  // namespace

std::string FindBridgePortName() {
  HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) return {};
  std::vector<char> id(kInstanceIdRoom);
  std::string found;
  SP_DEVINFO_DATA device{};
  // SetupAPI checks this size and refuses the structure when it is not set.
  device.cbSize = sizeof device;
  for (DWORD i = 0; found.empty() && SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    if (!SetupDiGetDeviceInstanceIdA(set, &device, id.data(), kInstanceIdRoom, nullptr)) continue;
    id.back() = 0;
    // Only the vendor and product part is compared, so whatever follows it in the instance id,
    // such as a serial number, does not matter.
    if (std::strncmp(id.data(), kBridgeInstance, std::strlen(kBridgeInstance)) != 0) continue;
    BYTE hardware[1024];
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_HARDWAREID, &type, hardware, sizeof hardware, nullptr))
      continue;
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) continue;
    char name[kPortNameRoom + 1] = {};
    DWORD size = kPortNameRoom;
    if (RegQueryValueExA(key, "PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      // Registry strings may lack their final zero. "COM7" stored with its zero gives size 5 and
      // name[5] is cleared; a full 20 bytes uses the spare 21st element.
      name[std::min<DWORD>(size, kPortNameRoom)] = 0;
      found = name;
    }
    RegCloseKey(key);
  }
  SetupDiDestroyDeviceInfoList(set);
  return found;
}

std::unique_ptr<ComPort> ComPort::Open(const std::string& name) {
  if (name.empty()) return nullptr;
  // Without the device prefix, names from COM10 upwards would not open.
  std::string path = "\\\\.\\" + name;
  HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return nullptr;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // a read returns at once with what is there
  // Starts from the port's current settings, so the fields not set below keep their values.
  bool ok = GetCommState(port, &dcb) != 0;
  if (ok) {
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ok = SetCommState(port, &dcb) != 0 && SetCommTimeouts(port, &timeouts) != 0;
  }
  HANDLE wake = ok ? CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
  // Covers a failed set-up as well as a failed event, so the port handle is closed on either path.
  if (wake == nullptr) {
    CloseHandle(port);
    return nullptr;
  }
  return std::unique_ptr<ComPort>(new ComPort(port, wake));
}

ComPort::~ComPort() {
  CloseHandle(port_);
  CloseHandle(wake_);
}

bool ComPort::Write(const uint8_t* data, uint32_t count, uint32_t* written) {
  DWORD n = 0;
  BOOL ok = WriteFile(port_, data, count, &n, nullptr);
  *written = n;
  return ok != 0;
}

// True with *got at 0 means that nothing was waiting, not that the read failed.
bool ComPort::ReadNow(uint8_t* buffer, uint32_t count, uint32_t* got) {
  DWORD n = 0;
  BOOL ok = ReadFile(port_, buffer, count, &n, nullptr);
  *got = n;
  return ok != 0;
}

// The event is manual-reset and not reset in this class, so after Wake every later Pause returns
// at once.
void ComPort::Pause(uint32_t ms) { WaitForSingleObject(wake_, ms); }
void ComPort::Wake() { SetEvent(wake_); }

}  // namespace vk::link
