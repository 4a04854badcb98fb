// VKGraph's firmware programming, the calibration blocks kept in the unit and servo calibration
// files: their records and exports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkgraph.h"

namespace vk {
// The imager gave no firmware version after programming (numbers above 200 have no text).
constexpr uint16_t kImagerHasNoFirmware = 204;
}  // namespace vk

// What VKGetFirmwareInfo reads from a firmware file's information block. No size word.
#pragma pack(push, 2)
struct FirmwareInfoRecord {
  uint16_t type;  // 128 controller, 1-3 imager types, 0 not stated
  uint16_t version;
  uint16_t codeSize;      // highest code address written + 1
  char description[256];  // NUL-terminated, then spaces to the end
};

// The files of a unit update (VKSimProgram; VKSimProgramImagerEx reads its first part).
struct FirmwareUpdateRecord {
  int32_t size;  // 80 in the 32-bit library
  const char* controller;
  const char* imager[3];  // imager types 1, 2 and 3
  uint8_t reserved20[18];
  uint16_t assumedType[2];  // in: type for a head reported as 4 (0 and 4: 2); out: the heads' types
  uint8_t reserved42[38];
};

// VKSimWriteCalibration's request; the words after the flags are written by the engine.
struct CalibrationWriteRecord {
  int32_t size;  // 22
  uint16_t flags;
  uint16_t cameraPoints[2];
  uint16_t panAvailable;
  uint16_t panFitting;
  uint16_t tiltAvailable[2];
  uint16_t tiltFitting[2];
};

// VKSimWriteServoCalibration's request: one axis of one head into a ".VKS" file.
struct ServoCalibrationRequest {
  int32_t size;  // 18 in the 32-bit library
  uint16_t head;
  uint16_t axis;
  const char* fileName;
  uint8_t servoType;
  uint8_t unused;
  int16_t servoOffset;
  uint8_t flags;  // 0x01 the given type, 0x02 the given offset
  uint8_t unused2;
};
#pragma pack(pop)

#define VK_CHECK_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(FirmwareInfoRecord) == 262, "FirmwareInfoRecord");
static_assert(sizeof(CalibrationWriteRecord) == 22, "CalibrationWriteRecord");
VK_CHECK_OFFSET(CalibrationWriteRecord, tiltFitting, 18);
#if defined(_WIN32)
static_assert(sizeof(FirmwareUpdateRecord) == 80, "FirmwareUpdateRecord");
VK_CHECK_OFFSET(FirmwareUpdateRecord, assumedType, 38);
static_assert(sizeof(ServoCalibrationRequest) == 18, "ServoCalibrationRequest");
VK_CHECK_OFFSET(ServoCalibrationRequest, servoType, 12);
VK_CHECK_OFFSET(ServoCalibrationRequest, flags, 16);
#endif
#undef VK_CHECK_OFFSET

extern "C" {
uint16_t VKAPI VKGetFirmwareInfo(const char* fileName, FirmwareInfoRecord* info);
uint16_t VKAPI VKSimProgramAVR(const char* fileName, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimProgramImager(uint16_t head, const char* fileName, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimProgramImagerEx(uint16_t head, FirmwareUpdateRecord* record, SimProgressCallback progress,
                                    int32_t user);
uint16_t VKAPI VKSimGetImagerType(uint16_t head, uint16_t* type);
uint16_t VKAPI VKSimProgram(FirmwareUpdateRecord* record, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimWriteCalibration(CalibrationWriteRecord* record, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimReadCalibration(SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimWriteServoCalibration(const ServoCalibrationRequest* request);
uint16_t VKAPI VKSimReadServoCalibration(const char* fileName, uint16_t head);
uint16_t VKAPI VKGetServoValue(uint16_t head, uint16_t axis, float degrees, float* value, uint16_t applyOffsets);
}
