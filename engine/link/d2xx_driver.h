// The FTDI D2XX driver library as the link uses it: its status numbers, the two records it fills
// and its 25 entries. The Windows binding calls the library bound by name; native tests put an
// emulated bridge behind the same interface. On the 32-bit library the records are byte-exact.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk::link {

using FtHandle = void*;

enum FtStatus : uint32_t {
  kFtOk = 0,
  kFtInvalidHandle = 1,
  kFtDeviceNotFound = 2,
  kFtDeviceNotOpened = 3,
  kFtIoError = 4,
  kFtInsufficientResources = 5,
  kFtInvalidParameter = 6,
  kFtFailedToWriteDevice = 10,
  kFtEepromReadFailed = 11,
  kFtEepromWriteFailed = 12,
  kFtEepromEraseFailed = 13,
  kFtEepromNotPresent = 14,
  kFtEepromNotProgrammed = 15,
  kFtInvalidArgs = 16,
  kFtNotSupported = 17,
  kFtOtherError = 18,
};

// The engine's error for a driver status (0 for success).
uint16_t MapDriverStatus(uint32_t status);

enum : uint32_t {
  kFtOpenBySerialNumber = 1,
  kFtOpenByDescription = 2,
  kFtOpenByLocation = 4,
  kFtPurgeRx = 1,
  kFtPurgeTx = 2,
  kFtEventRxChar = 1,
  kFtBits8 = 8,
  kFtStopBits1 = 0,
  kFtParityNone = 0,
  kFtFlowNone = 0,
};

// Device ids (vendor << 16 | product) the fall-back open accepts.
constexpr uint32_t kSimulatorDeviceId = 0x0403D8B2;
constexpr uint32_t kPlainBridgeDeviceId = 0x04036001;

// One node of the device information list.
struct FtDeviceNode {
  uint32_t flags;
  uint32_t type;
  uint32_t id;
  uint32_t location;
  char serialNumber[16];
  char description[64];
  FtHandle handle;
};

// The program-data record of the bridge EEPROM, first version (the driver fills no more when
// the version word is 0; callers still give it room for later versions, kProgramDataRoom).
struct FtProgramData {
  uint32_t signature1;  // 0
  uint32_t signature2;  // 0xFFFFFFFF
  uint32_t version;     // 0
  uint16_t vendorId;
  uint16_t productId;
  char* manufacturer;
  char* manufacturerId;
  char* description;
  char* serialNumber;
  uint16_t maxPower;
  uint16_t plugAndPlay;
  uint16_t selfPowered;
  uint16_t remoteWakeup;
  uint8_t rev4;
  uint8_t isochronousIn;
  uint8_t isochronousOut;
  uint8_t pullDownEnable;
  uint8_t serialNumberEnable;
  uint8_t usbVersionEnable;
  uint16_t usbVersion;
};
constexpr size_t kProgramDataRoom = 512;

#if defined(_WIN32)
static_assert(sizeof(FtDeviceNode) == 100, "FtDeviceNode");
static_assert(offsetof(FtDeviceNode, description) == 32, "FtDeviceNode.description");
static_assert(offsetof(FtProgramData, manufacturer) == 16, "FtProgramData.manufacturer");
static_assert(offsetof(FtProgramData, maxPower) == 32, "FtProgramData.maxPower");
static_assert(offsetof(FtProgramData, rev4) == 40, "FtProgramData.rev4");
static_assert(sizeof(FtProgramData) == 48, "FtProgramData");
#endif

class D2xxDriver {
 public:
  virtual ~D2xxDriver() = default;
  virtual uint32_t Open(int32_t index, FtHandle* handle) = 0;
  virtual uint32_t OpenEx(const void* argument, uint32_t flags, FtHandle* handle) = 0;
  virtual uint32_t Close(FtHandle h) = 0;
  virtual uint32_t ResetDevice(FtHandle h) = 0;
  // serial: 16 bytes, description: 64 bytes.
  virtual uint32_t GetDeviceInfo(FtHandle h, uint32_t* type, uint32_t* id, char* serial, char* description) = 0;
  virtual uint32_t GetQueueStatus(FtHandle h, uint32_t* waiting) = 0;
  virtual uint32_t SetLatencyTimer(FtHandle h, uint8_t ms) = 0;
  virtual uint32_t SetFlowControl(FtHandle h, uint16_t flow, uint8_t xon, uint8_t xoff) = 0;
  virtual uint32_t SetBaudRate(FtHandle h, uint32_t baud) = 0;
  virtual uint32_t SetDataCharacteristics(FtHandle h, uint8_t bits, uint8_t stopBits, uint8_t parity) = 0;
  virtual uint32_t SetTimeouts(FtHandle h, uint32_t readMs, uint32_t writeMs) = 0;
  virtual uint32_t SetEventNotification(FtHandle h, uint32_t mask, void* parameter) = 0;
  virtual uint32_t ClrDtr(FtHandle h) = 0;
  virtual uint32_t SetDtr(FtHandle h) = 0;
  virtual uint32_t ClrRts(FtHandle h) = 0;
  virtual uint32_t SetRts(FtHandle h) = 0;
  virtual uint32_t Read(FtHandle h, void* buffer, uint32_t count, uint32_t* got) = 0;
  virtual uint32_t Write(FtHandle h, const void* buffer, uint32_t count, uint32_t* written) = 0;
  virtual uint32_t Purge(FtHandle h, uint32_t mask) = 0;
  virtual uint32_t EraseEE(FtHandle h) = 0;
  virtual uint32_t EE_Program(FtHandle h, FtProgramData* data) = 0;
  virtual uint32_t EE_Read(FtHandle h, FtProgramData* data) = 0;
  virtual uint32_t CreateDeviceInfoList(uint32_t* count) = 0;
  virtual uint32_t GetDeviceInfoList(FtDeviceNode* list, uint32_t* count) = 0;
  virtual uint32_t CyclePort(FtHandle h) = 0;
};

}  // namespace vk::link
