// The unit's memories: the controller's 512-byte EEPROM, the flash file in its program flash and
// each imager's 16-byte EEPROM; block transfers with verification, the access rights of the
// unit's generation, and progress callbacks that can cancel.
#pragma once

#include <cstdint>

#include "vkgraph.h"

namespace vk::link {

class SimLink;

constexpr uint32_t kEepromSize = 512;
constexpr uint16_t kEepromLastByte = 511;

// Options of the EEPROM block operations.
enum : uint8_t {
  kEepromFirstBlockOnly = 0x01,  // reads: the first block, the rest zero; writes: bytes 0-7 only
  kEepromIgnoreInvalid = 0x02,
  kEepromNoFinalWrite = 0x04,
};
// Options of the imager EEPROM operations.
enum : uint8_t { kImagerEepromIgnoreInvalid = 0x02 };
// Options of the flash operations.
enum : uint8_t {
  kFlashNothing = 0x01,       // no flash right: report nothing and read nothing
  kFlashLengthToZero = 0x02,  // a stored length beyond the capacity counts as 0
};

constexpr uint32_t kFlashBufferSize = 8192;

// The low byte of the bytes' sum: the check of the flash file's and the imagers' memory blocks.
uint8_t ByteSum(const uint8_t* p, uint32_t n);

// The progress callback of a transfer; a cancel answers its error (0 to go on).
uint16_t ReportProgress(SimLink& link, SimProgressCallback callback, int32_t user, uint32_t step, uint32_t total,
                        uint32_t done);

uint16_t ReadEepromBlock(SimLink& link, uint8_t* buffer, uint8_t options);
uint16_t WriteEepromBlock(SimLink& link, uint16_t offset, uint16_t count, const uint8_t* data,
                          SimProgressCallback callback, int32_t user, uint8_t options);
uint16_t ReadImagerEeprom(SimLink& link, int head, uint8_t* out, uint8_t options);
uint16_t WriteImagerEeprom(SimLink& link, int head, uint8_t address, const uint8_t* data, uint8_t length,
                           uint8_t options);
uint16_t ReadFlashInfo(SimLink& link, uint8_t* sum, uint8_t options, uint16_t* storedLength);
uint16_t ReadFlashBlock(SimLink& link, uint16_t* length, uint16_t* capacity, uint8_t* buffer,
                        SimProgressCallback callback, int32_t user, uint32_t stepBase, uint8_t options);
uint16_t WriteFlashBlock(SimLink& link, uint16_t length, const uint8_t* data, SimProgressCallback callback,
                         int32_t user, uint8_t options);
void ApplyServoDirections(SimLink& link, int16_t* offsets);

// The exports' cores.
uint16_t SimReadEeprom(SimLink& link, uint8_t* buffer);
uint16_t SimWriteEeprom(SimLink& link, uint16_t offset, uint16_t count, const uint8_t* data,
                        SimProgressCallback callback, int32_t user);
uint16_t SimReadEepromEx(SimLink& link, uint8_t* buffer, uint16_t* length, uint16_t* capacity);
uint16_t SimWriteEepromEx(SimLink& link, const uint8_t* data, uint16_t length, SimProgressCallback callback,
                          int32_t user);
uint16_t SimReadServoOffsets(SimLink& link, int16_t* offsets);
uint16_t SimWriteServoOffsets(SimLink& link, const int16_t* offsets);
uint16_t SimReadServoTypes(SimLink& link, uint8_t* types);
uint16_t SimWriteServoTypes(SimLink& link, const uint8_t* types);
uint16_t SimReadFlash(SimLink& link, uint16_t* length, uint16_t* capacity, uint8_t* buffer,
                      SimProgressCallback callback, int32_t user);
uint16_t SimFlashInfo(SimLink& link, uint16_t* length, uint16_t* capacity);
uint16_t SimWriteFlash(SimLink& link, uint16_t length, const uint8_t* data, SimProgressCallback callback, int32_t user);

}  // namespace vk::link
