/*
 * Answers D2XX-style calls for one emulated unit and any plain devices listed after it. Calls on a
 * handle go through OnDevice, which takes the lock, has Find turn the handle into an open Device
 * and runs a lambda on it; Close and the opening and listing calls scan devices_ themselves.
 * Written bytes go straight to unit_, its output waits there until Read takes it, and Pump runs
 * its ticks between calls. When Write or Pump makes that output grow, the stored callback runs
 * with the lock still held; the mutex is recursive, so the callback may call back in on the same
 * thread.
 */
#include "bridge.h"

#include <algorithm>
#include <cstring>

namespace simunit {

namespace {

constexpr uint32_t kOpenBySerial = 1, kOpenByDescription = 2, kOpenByLocation = 4;
constexpr uint32_t kPurgeRx = 1, kPurgeTx = 2;
constexpr uint32_t kDeviceType = 5;  // a full-speed UART bridge

// Zero-fills the whole field first, so the copy always ends in a null and leaves no old bytes
// behind. At most size - 1 characters are taken: a 16-byte field holds 15. The size must be at
// least 1.
void CopyText(char* to, size_t size, const std::string& text) {
  std::fill(to, to + size, '\0');
  text.copy(to, std::min(text.size(), size - 1));
}

}  // namespace

// unit_ keeps to the store passed here, so store_ has to be declared before it in the class. The
// unit's device goes in first because unitDevice() reads devices_[0].
Bridge::Bridge(UnitClock& clock) : unit_(clock, store_) {
  auto unit = std::make_unique<Device>();
  unit->hasUnit = true;
  devices_.push_back(std::move(unit));
}

void Bridge::SetExtraDevices(int count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Keeps entry 0, the unit's, and drops earlier extras. Devices are held by pointer, so the
  // unit's handle survives the vector growing.
  devices_.resize(1);
  for (int i = 0; i < count; ++i) {
    auto d = std::make_unique<Device>();
    d->id = 0x04036001;
    // A count of 2 gives locations 0x21 and 0x22 with serial numbers FT1000 and FT1001.
    d->location = 0x21 + static_cast<uint32_t>(i);
    d->serialNumber = "FT" + std::to_string(1000 + i);
    d->description = "USB Serial Port";
    devices_.push_back(std::move(d));
  }
}

// A handle is the address of its Device, but it is only compared until a match is found, so an
// unknown or null one is never dereferenced. A closed device counts as an invalid handle; an open
// unit that is disconnected gives kIoError instead.
Bridge::Device* Bridge::Find(Handle h, uint32_t* status) {
  for (auto& d : devices_) {
    if (d.get() != h) continue;
    if (!d->open) break;
    if (d->hasUnit && unit_.faults().disconnected) {
      *status = kIoError;
      return nullptr;
    }
    *status = kOk;
    return d.get();
  }
  *status = kInvalidHandle;
  return nullptr;
}

uint32_t Bridge::OpenDevice(Device* d, Handle* handle) {
  if (handle == nullptr) return kInvalidParameter;
  // A device has one opener at a time; a second open fails until Close.
  if (d->open) return kDeviceNotOpened;
  if (d->hasUnit && unit_.faults().disconnected) return kDeviceNotFound;
  d->open = true;
  // Both lines start low on each open, so the first SetRts(true) afterwards counts as a change.
  d->dtr = d->rts = false;
  d->notify = nullptr;
  *handle = d;
  return kOk;
}

uint32_t Bridge::Open(int32_t index, Handle* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= devices_.size()) return kDeviceNotFound;
  return OpenDevice(devices_[static_cast<size_t>(index)].get(), handle);
}

uint32_t Bridge::OpenEx(const void* argument, uint32_t flags, Handle* handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& d : devices_) {
    bool match = false;
    // For a location the pointer value itself is the number, as in 0x11 for the unit; for the
    // other two flags it points to a null-terminated string. The flags are compared whole, not as
    // bits, so a combination is refused.
    if (flags == kOpenByLocation)
      match = d->location == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
    else if ((flags == kOpenByDescription || flags == kOpenBySerial) && argument != nullptr)
      match = (flags == kOpenByDescription ? d->description : d->serialNumber) == static_cast<const char*>(argument);
    else
      return kInvalidParameter;
    if (match) return OpenDevice(d.get(), handle);
  }
  return kDeviceNotFound;
}

uint32_t Bridge::Close(Handle h) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& d : devices_) {
    // Does not use Find, so a handle can still be closed while the unit is disconnected.
    if (d.get() != h || !d->open) continue;
    d->open = false;
    d->notify = nullptr;
    return kOk;
  }
  return kInvalidHandle;
}

uint32_t Bridge::ResetDevice(Handle h) {
  return OnDevice(h, [](Device&) { return kOk; });
}

uint32_t Bridge::GetDeviceInfo(Handle h, uint32_t* type, uint32_t* id, char* serial, char* description) {
  return OnDevice(h, [&](Device& d) {
    if (type != nullptr) *type = kDeviceType;
    if (id != nullptr) *id = d.id;
    if (serial != nullptr) CopyText(serial, 16, d.serialNumber);
    if (description != nullptr) CopyText(description, 64, d.description);
    return kOk;
  });
}

uint32_t Bridge::GetQueueStatus(Handle h, uint32_t* waiting) {
  *waiting = 0;
  return OnDevice(h, [&](Device& d) {
    if (d.hasUnit) {
      // Runs the ticks that are due before counting, so their output is included. A plain device
      // reports 0.
      unit_.Advance();
      *waiting = static_cast<uint32_t>(unit_.Pending());
    }
    return kOk;
  });
}

// This and the following line settings are only recorded in the Device; Read and Write do not
// consult them.
uint32_t Bridge::SetLatencyTimer(Handle h, uint8_t ms) {
  return OnDevice(h, [&](Device& d) {
    d.latency = ms;
    return kOk;
  });
}
uint32_t Bridge::SetFlowControl(Handle h, uint16_t flow) {
  return OnDevice(h, [&](Device& d) {
    d.flow = flow;
    return kOk;
  });
}
uint32_t Bridge::SetBaudRate(Handle h, uint32_t baud) {
  return OnDevice(h, [&](Device& d) {
    d.baud = baud;
    return kOk;
  });
}
uint32_t Bridge::SetDataCharacteristics(Handle h, uint8_t bits, uint8_t stopBits, uint8_t parity) {
  return OnDevice(h, [&](Device& d) {
    d.bits = bits;
    d.stopBits = stopBits;
    d.parity = parity;
    return kOk;
  });
}
uint32_t Bridge::SetTimeouts(Handle h, uint32_t readMs, uint32_t writeMs) {
  return OnDevice(h, [&](Device& d) {
    d.readTimeout = readMs;
    d.writeTimeout = writeMs;
    return kOk;
  });
}
uint32_t Bridge::SetEventNotification(Handle h, uint32_t mask, std::function<void()> notify) {
  return OnDevice(h, [&](Device& d) {
    // Only bit 0 of the mask matters: 1 or 3 installs the callback, 0 or 2 removes the current
    // one.
    d.notify = (mask & 1) ? std::move(notify) : nullptr;
    return kOk;
  });
}
uint32_t Bridge::CyclePort(Handle h) {
  return OnDevice(h, [](Device&) { return kOk; });
}
uint32_t Bridge::SetDtr(Handle h, bool on) {
  return OnDevice(h, [&](Device& d) {
    d.dtr = on;
    return kOk;
  });
}
// Only a change of level reaches the unit, so d.rts must be updated after the comparison. DTR has
// to be set beforehand, since its stored value is passed along with the change.
uint32_t Bridge::SetRts(Handle h, bool on) {
  return OnDevice(h, [&](Device& d) {
    // The RTS line drives the unit's reset; the DTR line at its release picks the boot loader.
    if (d.hasUnit && on != d.rts) unit_.SetResetLine(on, d.dtr);
    d.rts = on;
    return kOk;
  });
}

uint32_t Bridge::Read(Handle h, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  return OnDevice(h, [&](Device& d) {
    if (d.hasUnit) *got = static_cast<uint32_t>(unit_.Take(static_cast<uint8_t*>(buffer), count));
    return kOk;
  });
}

uint32_t Bridge::Write(Handle h, const void* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  return OnDevice(h, [&](Device& d) {
    *written = count;
    if (!d.hasUnit) return kOk;
    // The size has to be taken before Receive, or NotifyGrowth could not tell a reply from output
    // already waiting.
    size_t before = unit_.Pending();
    unit_.Receive(static_cast<const uint8_t*>(buffer), count);
    NotifyGrowth(before);
    return kOk;
  });
}

uint32_t Bridge::Purge(Handle h, uint32_t mask) {
  return OnDevice(h, [&](Device& d) {
    // Directions are the host's: its receive side is the unit's output, its transmit side the
    // unit's input.
    if (d.hasUnit && (mask & kPurgeRx)) unit_.DiscardOutput();
    if (d.hasUnit && (mask & kPurgeTx)) unit_.DiscardInput();
    return kOk;
  });
}

uint32_t Bridge::EraseEE(Handle h) {
  return OnDevice(h, [&](Device& d) {
    if (d.hasUnit) {
      // Only the flag is cleared. The stored texts and the device's listed identity stay, but
      // ReadEE answers kEepromNotProgrammed until the next ProgramEE.
      store_.bridge.programmed = false;
      store_.Save();
    }
    return kOk;
  });
}

uint32_t Bridge::ProgramEE(Handle h, const ProgramData* data) {
  return OnDevice(h, [&](Device& d) {
    // The signatures are checked before the kind of device, so a bad record fails on a plain
    // device too, while a good one succeeds there and stores nothing.
    if (data == nullptr || data->signature1 != 0 || data->signature2 != 0xFFFFFFFF) return kInvalidArgs;
    if (!d.hasUnit) return kOk;
    BridgeEeprom& e = store_.bridge;
    auto text = [](const char* p, size_t most) {
      // A null pointer becomes an empty text, and strnlen keeps the read within the field when
      // there is no terminator.
      return p == nullptr ? std::string() : std::string(p, strnlen(p, most));
    };
    e.programmed = true;
    e.vendorId = data->vendorId;
    e.productId = data->productId;
    e.manufacturer = text(data->manufacturer, 32);
    e.manufacturerId = text(data->manufacturerId, 16);
    e.description = text(data->description, 64);
    e.serialNumber = text(data->serialNumber, 16);
    store_.Save();
    // What the host sees of the device follows its EEPROM once it has been re-enumerated.
    d.id = (static_cast<uint32_t>(e.vendorId) << 16) | e.productId;
    d.description = e.description;
    d.serialNumber = e.serialNumber;
    return kOk;
  });
}

uint32_t Bridge::ReadEE(Handle h, ProgramData* data) {
  return OnDevice(h, [&](Device& d) {
    // The caller fills in both signatures before reading. Each non-null text pointer must lead to
    // a buffer of the full size used below: 32, 16, 64 and 16 bytes.
    if (data == nullptr || data->signature1 != 0 || data->signature2 != 0xFFFFFFFF) return kInvalidArgs;
    if (!d.hasUnit || !store_.bridge.programmed) return kEepromNotProgrammed;
    const BridgeEeprom& e = store_.bridge;
    data->vendorId = e.vendorId;
    data->productId = e.productId;
    if (data->manufacturer) CopyText(data->manufacturer, 32, e.manufacturer);
    if (data->manufacturerId) CopyText(data->manufacturerId, 16, e.manufacturerId);
    if (data->description) CopyText(data->description, 64, e.description);
    if (data->serialNumber) CopyText(data->serialNumber, 16, e.serialNumber);
    data->maxPower = 25;
    data->plugAndPlay = 1;
    data->serialNumberEnable = 1;
    return kOk;
  });
}

// A disconnected unit is left out, as in GetDeviceInfoList: three devices are then counted as two.
// The unit's entry always exists, so the subtraction cannot go below zero.
uint32_t Bridge::CreateDeviceInfoList(uint32_t* count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (count == nullptr) return kInvalidParameter;
  *count =
      unit_.faults().disconnected ? static_cast<uint32_t>(devices_.size() - 1) : static_cast<uint32_t>(devices_.size());
  return kOk;
}

uint32_t Bridge::GetDeviceInfoList(DeviceNode* list, uint32_t* count) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (list == nullptr || count == nullptr) return kInvalidParameter;
  // The list was sized by the caller from the last count; never write past it.
  const uint32_t room = *count;
  uint32_t n = 0;
  for (auto& d : devices_) {
    // On entry the count is the room in the list, on return the number filled: room for 2 with
    // three devices gives 2.
    if (n == room) break;
    if (d->hasUnit && unit_.faults().disconnected) continue;
    DeviceNode& node = list[n++];
    node.flags = d->open ? 1 : 0;
    node.type = kDeviceType;
    node.id = d->id;
    node.location = d->location;
    CopyText(node.serialNumber, sizeof node.serialNumber, d->serialNumber);
    CopyText(node.description, sizeof node.description, d->description);
    node.handle = d->open ? d.get() : nullptr;
  }
  *count = n;
  return kOk;
}

// Calls back once per growth, however many bytes came: from 3 to 5 waiting is one call, and an
// unchanged or shorter queue gives none.
void Bridge::NotifyGrowth(size_t before) {
  Device& d = unitDevice();
  if (d.open && d.notify && unit_.Pending() > before) d.notify();
}

uint32_t Bridge::Pump() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Only the unit's own device matters here; an open plain one does not make the ticks run.
  if (!unitDevice().open) return UnitModel::kTickMs;
  size_t before = unit_.Pending();
  unit_.Advance();
  NotifyGrowth(before);
  return unit_.MsUntilTick();
}

// Unlike NotifyGrowth it has no earlier size to compare with, so any waiting output raises the
// callback, even if already announced.
void Bridge::Notify() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Device& d = unitDevice();
  if (d.open && d.notify && unit_.Pending() > 0) d.notify();
}

bool Bridge::AnyOpen() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& d : devices_)
    if (d->open) return true;
  return false;
}

}  // namespace simunit
