// The Bluetooth LE operations the trigger unit's link needs, as a small interface of our own.
//
// The unit's link was designed against the Windows Runtime's Bluetooth LE calls (a device
// watcher, BluetoothLEDevice, asynchronous GATT operations, DataReader and DataWriter). MinGW has
// no headers for them (no Windows Runtime projection, no bluetoothleapis.h), Wine has no Bluetooth
// LE, and the machines that build this have no radio. So the link talks to this interface, which
// keeps every effect it relies on: a scan with Added, Updated, Removed and EnumerationCompleted
// reports; opening a device by the scan's id; its connection status and the change event; service
// and characteristic lists with a status; the descriptor write and the write with response, each
// completing later; value notifications. The emulated trigger unit (emulated/) implements it; a
// backend over a real radio has not been written.
//
// Reports and completions arrive on the implementation's own threads, as they do on Windows.
// No implementation calls a handler while holding a lock that the handler's own calls need.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ble {

// GattCommunicationStatus.
enum class Status : int { kSuccess = 0, kUnreachable = 1, kProtocolError = 2, kAccessDenied = 3 };

// DeviceWatcherStatus.
enum class WatcherStatus : int {
  kCreated = 0,
  kStarted = 1,
  kEnumerationCompleted = 2,
  kStopping = 3,
  kStopped = 4,
  kAborted = 5,
};

enum class ConnectionStatus : int { kDisconnected = 0, kConnected = 1 };

// GattClientCharacteristicConfigurationDescriptorValue.
enum class CccdValue : int { kNone = 0, kNotify = 1, kIndicate = 2 };

// GattCharacteristicProperties bits.
enum CharacteristicProperty : uint32_t {
  kPropertyRead = 0x02,
  kPropertyWriteWithoutResponse = 0x04,
  kPropertyWrite = 0x08,
  kPropertyNotify = 0x10,
  kPropertyIndicate = 0x20,
};

// One device of the scan: its id, name, and the three properties the link asks for (the address
// and the two optional flags IsConnectable and IsConnected).
struct DeviceInfo {
  std::string id;
  std::string name;
  std::string address;
  std::optional<bool> isConnectable;
  std::optional<bool> isConnected;
};

// An Updated report: only what changed is set.
struct DeviceUpdate {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> address;
  std::optional<bool> isConnectable;
  std::optional<bool> isConnected;
};

// DeviceInformation::Update.
void ApplyUpdate(DeviceInfo& info, const DeviceUpdate& update);

class ScanEvents {
 public:
  virtual ~ScanEvents() = default;
  virtual void OnAdded(const DeviceInfo& device) = 0;
  virtual void OnUpdated(const DeviceUpdate& update) = 0;
  virtual void OnRemoved(const std::string& id) = 0;
  virtual void OnEnumerationCompleted() = 0;
};

// A device watcher. Reports go to the events given at creation until Detach; once Detach has
// returned, no report is being delivered and none follows.
class Scanner {
 public:
  virtual ~Scanner() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual WatcherStatus Status() = 0;
  virtual void Detach() = 0;
};

using Token = int64_t;

class Characteristic {
 public:
  virtual ~Characteristic() = default;
  virtual std::string Uuid() = 0;
  virtual uint32_t Properties() = 0;
  virtual Token AddValueChanged(std::function<void(const std::vector<uint8_t>&)> handler) = 0;
  virtual void RemoveValueChanged(Token token) = 0;
  virtual void WriteCccd(CccdValue value, std::function<void(Status)> done) = 0;
  // Write with response.
  virtual void WriteValue(std::vector<uint8_t> value, std::function<void(Status)> done) = 0;
};

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string Uuid() = 0;
  virtual void GetCharacteristics(std::function<void(Status, std::vector<std::shared_ptr<Characteristic>>)> done) = 0;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string Id() = 0;
  virtual ConnectionStatus GetConnectionStatus() = 0;
  virtual Token AddConnectionStatusChanged(std::function<void()> handler) = 0;
  virtual void RemoveConnectionStatusChanged(Token token) = 0;
  virtual void GetServices(std::function<void(Status, std::vector<std::shared_ptr<Service>>)> done) = 0;
};

class Radio {
 public:
  virtual ~Radio() = default;
  // A watcher for Bluetooth LE devices (association endpoints), not yet started.
  virtual std::unique_ptr<Scanner> CreateScanner(ScanEvents* events) = 0;
  // BluetoothLEDevice::FromIdAsync: completes with the device, or null.
  virtual void OpenDevice(const std::string& id, std::function<void(std::shared_ptr<Device>)> done) = 0;
};

// "0000xxxx-0000-1000-8000-00805f9b34fb" for a 16-bit assigned number.
std::string ShortUuid(uint16_t number);
// GUIDs compare without regard to letter case.
bool SameUuid(const std::string& a, const std::string& b);

}  // namespace ble
