// The USB bridge in front of the emulated unit, as the D2XX library presents it: a list of
// devices (the unit's and, for tests, plain bridges beside it), open handles, the receive queue,
// the modem lines that reset the unit or start its boot loader, the bridge's own EEPROM and the
// received-character notification. Results are D2XX status numbers. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clock.h"
#include "d2xx_driver.h"
#include "unit_model.h"
#include "unit_store.h"

namespace simunit {

// The driver's status numbers and records, as the engine declares them for its binding.
using DeviceNode = vk::link::FtDeviceNode;
using ProgramData = vk::link::FtProgramData;
enum : uint32_t {
  kOk = vk::link::kFtOk,
  kInvalidHandle = vk::link::kFtInvalidHandle,
  kDeviceNotFound = vk::link::kFtDeviceNotFound,
  kDeviceNotOpened = vk::link::kFtDeviceNotOpened,
  kIoError = vk::link::kFtIoError,
  kInvalidParameter = vk::link::kFtInvalidParameter,
  kEepromNotProgrammed = vk::link::kFtEepromNotProgrammed,
  kInvalidArgs = vk::link::kFtInvalidArgs,
};

class Bridge {
 public:
  struct Device {
    uint32_t id = 0x0403D8B2;
    uint32_t location = 0x11;
    std::string serialNumber = "VK000123";
    std::string description = "Velkora Simulator";
    bool hasUnit = false;
    bool open = false;
    bool dtr = false, rts = false;
    uint32_t baud = 0, latency = 0, readTimeout = 0, writeTimeout = 0;
    uint8_t bits = 0, stopBits = 0, parity = 0;
    uint16_t flow = 0;
    std::function<void()> notify;
  };
  using Handle = void*;

  explicit Bridge(UnitClock& clock);
  std::recursive_mutex& mutex() { return mutex_; }
  UnitModel& unit() { return unit_; }
  UnitStore& store() { return store_; }
  Device& unitDevice() { return *devices_[0]; }
  // Plain bridges listed after the unit's own.
  void SetExtraDevices(int count);
  size_t deviceCount() const { return devices_.size(); }

  uint32_t Open(int32_t index, Handle* handle);
  uint32_t OpenEx(const void* argument, uint32_t flags, Handle* handle);
  uint32_t Close(Handle h);
  uint32_t ResetDevice(Handle h);
  uint32_t GetDeviceInfo(Handle h, uint32_t* type, uint32_t* id, char* serial, char* description);
  uint32_t GetQueueStatus(Handle h, uint32_t* waiting);
  uint32_t SetLatencyTimer(Handle h, uint8_t ms);
  uint32_t SetFlowControl(Handle h, uint16_t flow);
  uint32_t SetBaudRate(Handle h, uint32_t baud);
  uint32_t SetDataCharacteristics(Handle h, uint8_t bits, uint8_t stopBits, uint8_t parity);
  uint32_t SetTimeouts(Handle h, uint32_t readMs, uint32_t writeMs);
  uint32_t SetEventNotification(Handle h, uint32_t mask, std::function<void()> notify);
  uint32_t SetDtr(Handle h, bool on);
  uint32_t SetRts(Handle h, bool on);
  uint32_t Read(Handle h, void* buffer, uint32_t count, uint32_t* got);
  uint32_t Write(Handle h, const void* buffer, uint32_t count, uint32_t* written);
  uint32_t Purge(Handle h, uint32_t mask);
  uint32_t EraseEE(Handle h);
  uint32_t ProgramEE(Handle h, const ProgramData* data);
  uint32_t ReadEE(Handle h, ProgramData* data);
  uint32_t CreateDeviceInfoList(uint32_t* count);
  uint32_t GetDeviceInfoList(DeviceNode* list, uint32_t* count);
  uint32_t CyclePort(Handle h);

  // Runs the unit's ticks and raises the notification for what they sent; the milliseconds until
  // the next tick is due (a tick's length while no device is open).
  uint32_t Pump();
  // Raises the notification when the unit has more to say than before (after a test hook).
  void Notify();
  bool AnyOpen();

 private:
  Device* Find(Handle h, uint32_t* status);
  // Runs f on the open device of a handle, under the lock; the handle's failure otherwise.
  template <typename F>
  uint32_t OnDevice(Handle h, F&& f) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    uint32_t status;
    Device* d = Find(h, &status);
    if (d == nullptr) return status;
    return f(*d);
  }
  uint32_t OpenDevice(Device* d, Handle* handle);
  void NotifyGrowth(size_t before);

  std::recursive_mutex mutex_;
  UnitStore store_;
  UnitModel unit_;
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace simunit
