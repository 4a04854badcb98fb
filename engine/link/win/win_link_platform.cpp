/*
 * Supplies the link with its Windows services: time, threads, the USB driver, the serial port,
 * registry values and file replacement. Most methods are thin wrappers that turn a Win32 result
 * into a bool, a null pointer or an error code. EventSignal joins the driver's data event and a
 * wake-up event in one wait. TheLink owns the single platform object and the link that uses it.
 */
#include "win_link_platform.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstring>

#include "serial_port.h"
#include "sim_link.h"
#include "platform/ui_seam.h"

namespace vk::link {

namespace {

// The driver's received-character event (manual reset) and the link's wake-up beside it.
class EventSignal : public DataSignal {
 public:
  static std::unique_ptr<EventSignal> Create() {
    HANDLE data = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Both events or none: the one that was created is closed before null is returned.
    if (data == nullptr || wake == nullptr) {
      if (data) CloseHandle(data);
      if (wake) CloseHandle(wake);
      return nullptr;
    }
    return std::unique_ptr<EventSignal>(new EventSignal(data, wake));
  }
  ~EventSignal() override {
    CloseHandle(events_[0]);
    CloseHandle(events_[1]);
  }
  void* DriverParameter() override { return events_[0]; }
  void Reset() override { ResetEvent(events_[0]); }
  WaitResult Wait(uint32_t ms) override {
    // When both events are set, the lower index wins, so data is reported before a wake-up. A
    // failed wait comes back as kTimeout.
    DWORD r = WaitForMultipleObjects(2, events_, FALSE, ms == kWaitForever ? INFINITE : ms);
    if (r == WAIT_OBJECT_0) return WaitResult::kData;
    if (r == WAIT_OBJECT_0 + 1) return WaitResult::kWoken;
    return WaitResult::kTimeout;
  }
  // Nothing here resets this event, so once woken, each later wait returns at once.
  void Wake() override { SetEvent(events_[1]); }

 private:
  EventSignal(HANDLE data, HANDLE wake) : events_{data, wake} {}
  HANDLE events_[2];
};

}  // namespace

// The millisecond count wraps to 0 after about 49.7 days, so intervals need unsigned subtraction.
uint32_t WinLinkPlatform::Now() { return timeGetTime(); }
// The leading :: picks the Win32 function; without it the method would call itself.
void WinLinkPlatform::Sleep(uint32_t ms) { ::Sleep(ms); }

uint16_t WinLinkPlatform::LoadDriver(D2xxDriver** driver) {
  uint16_t error = driver_.Load();
  // The pointer refers to a member of this platform and is left untouched on an error. It must not
  // be used after UnloadDriver.
  if (error == 0) *driver = &driver_;
  return error;
}

void WinLinkPlatform::UnloadDriver() { driver_.Unload(); }

// With no bridge present the name is empty and Open answers null.
std::unique_ptr<SerialPort> WinLinkPlatform::OpenBridgePort() { return ComPort::Open(FindBridgePortName()); }

std::unique_ptr<DataSignal> WinLinkPlatform::CreateDataSignal() { return EventSignal::Create(); }

void WinLinkPlatform::RaiseThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }

void WinLinkPlatform::Warn(const char* caption, const char* text) {
  vk::ui::ShowMessageBoxA(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

bool WinLinkPlatform::ReplaceFile(const char* from, const char* to) {
  // Write-through returns only once the move has reached the disk. Copying is not allowed for, so
  // both paths must be on one volume.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace {
constexpr const char* kEngineKey = "Software\\Velkora Corporation\\VKGraph";
constexpr const char* kBackupsKey = "Software\\Velkora Corporation\\VKGraph\\V3Backups";
}  // namespace

bool WinLinkPlatform::ReadBackupKey(uint8_t key[12]) {
  HKEY engine = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kEngineKey, 0, KEY_READ, &engine) != ERROR_SUCCESS) return false;
  uint8_t data[12];
  DWORD type = 0, size = sizeof data;
  // Only a binary value of exactly 12 bytes is accepted; on false the caller's buffer is not
  // touched.
  const bool found = RegQueryValueExA(engine, "BackupKey", nullptr, &type, data, &size) == ERROR_SUCCESS &&
                     type == REG_BINARY && size == sizeof data;
  RegCloseKey(engine);
  if (found) std::memcpy(key, data, sizeof data);
  // Unlike a plain memset, this clearing is not optimised away.
  SecureZeroMemory(data, sizeof data);
  return found;
}

bool WinLinkPlatform::HasBackupsKey() {
  HKEY backups = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kBackupsKey, 0, KEY_READ, &backups) != ERROR_SUCCESS) return false;
  RegCloseKey(backups);
  return true;
}

bool WinLinkPlatform::AddBackupValue(const char* name, const char* path) {
  HKEY backups = nullptr;
  // Opens the key without creating it, so the call fails when the key is absent.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kBackupsKey, 0, KEY_SET_VALUE, &backups) != ERROR_SUCCESS) return false;
  const bool written = RegSetValueExA(backups, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                                      static_cast<DWORD>(std::strlen(path) + 1)) == ERROR_SUCCESS;
  RegCloseKey(backups);
  return written;
}

std::string WinLinkPlatform::LocalTimeStamp() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  // 4 + 5 * 2 + 3 digits make 17 characters, plus the final zero.
  char text[24];
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond, t.wMilliseconds);
  return text;
}

SimLink& TheLink() {
  // Function statics are destroyed in reverse order, so the platform outlives the link that points
  // to it.
  static WinLinkPlatform platform;
  static SimLink link(&platform);
  return link;
}

}  // namespace vk::link
