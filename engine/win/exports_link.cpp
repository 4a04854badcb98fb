// VKGraph's exports of the simulator link: opening and closing, the bridge EEPROM, the unit's
// memories, imagers, status, acoustic release and unit settings. Each hands its arguments to
// the link's core and returns its number.
#include <windows.h>

#include <mutex>

#include "backup.h"
#include "calibration.h"
#include "firmware.h"
#include "imagers.h"
#include "sim_link.h"
#include "unit_memory.h"
#include "unit_settings.h"
#include "usb_eeprom.h"
#include "vkgraph.h"
#include "vkgraph_backup.h"
#include "vkgraph_firmware.h"

using vk::engine::EngineState;
using vk::engine::TheEngine;
using vk::link::TheLink;

namespace {

// VKClose (and the library's unloading) closes the link and lets go of the driver library.
void ShutdownLink(EngineState&) { TheLink().Shutdown(); }
// The constructor of this namespace-scope object runs while the library's statics are built, which
// the C++ runtime does before it enters DllMain. The pointer is therefore in place before the
// first EngineInit, and TheEngine() must be usable that early. The engine reaches the link through
// this pointer, so the shutdown has to stay a plain function with the EngineState& signature, even
// though ShutdownLink ignores the argument.
struct InstallLinkShutdown {
  InstallLinkShutdown() { TheEngine().linkShutdown = &ShutdownLink; }
} installLinkShutdown;

}  // namespace

extern "C" {

// Open is handed the engine as well as the link, so the order of arguments differs from the
// caller's: engine first, then flags, record and callback unchanged.
uint16_t VKAPI VKSimOpen(uint16_t flags, SimOpenRecord* record, SimEventCallback callback) {
  return TheLink().Open(TheEngine(), flags, record, callback);
}
// This goes through the link's Close, while the hook installed above goes through Shutdown; the
// two paths are separate and a change to one does not reach the other.
uint16_t VKAPI VKSimClose() { return TheLink().Close(); }
uint16_t VKAPI VKGetOpenData(SimOpenRecord* record) { return TheLink().GetOpenData(record); }
uint16_t VKAPI VKSimReadUSB(UsbEepromRecord* record) { return vk::link::ReadUsbRecord(TheLink(), record); }
uint16_t VKAPI VKSimProgramUSB(const char* serial) { return vk::link::ProgramUsb(TheLink(), serial); }

uint16_t VKAPI VKSimReadEEPROM(uint8_t* buffer) { return vk::link::SimReadEeprom(TheLink(), buffer); }
// Offset and count are 16-bit, so one call can name at most 65535 bytes starting no further than
// offset 65535. The user value is passed on beside the progress callback and is not looked at
// here.
uint16_t VKAPI VKSimWriteEEPROM(uint16_t offset, uint16_t count, const uint8_t* data, SimProgressCallback progress,
                                int32_t user) {
  return vk::link::SimWriteEeprom(TheLink(), offset, count, data, progress, user);
}
// Unlike VKSimWriteEEPROMEx, which takes its length by value, this call gets length and capacity
// as pointers, so the core can write both back.
uint16_t VKAPI VKSimReadEEPROMEx(uint8_t* buffer, uint16_t* length, uint16_t* capacity) {
  return vk::link::SimReadEepromEx(TheLink(), buffer, length, capacity);
}
uint16_t VKAPI VKSimWriteEEPROMEx(const uint8_t* data, uint16_t length, SimProgressCallback progress, int32_t user) {
  return vk::link::SimWriteEepromEx(TheLink(), data, length, progress, user);
}
// The offsets come as a bare pointer with no count, here and in the write below. Caller and core
// must agree on the length of the array beforehand, since nothing in the call can reveal a short
// one.
uint16_t VKAPI VKSimReadServoOffsets(int16_t* offsets) { return vk::link::SimReadServoOffsets(TheLink(), offsets); }
uint16_t VKAPI VKSimWriteServoOffsets(const int16_t* offsets) {
  return vk::link::SimWriteServoOffsets(TheLink(), offsets);
}
uint16_t VKAPI VKSimReadServoTypes(uint8_t* types) { return vk::link::SimReadServoTypes(TheLink(), types); }
uint16_t VKAPI VKSimWriteServoTypes(const uint8_t* types) { return vk::link::SimWriteServoTypes(TheLink(), types); }
// The buffer comes third here, after length and capacity, but first in VKSimReadEEPROMEx. A caller
// that casts the address from GetProcAddress gets no help from the compiler if it mixes the two
// orders.
uint16_t VKAPI VKSimReadFlash(uint16_t* length, uint16_t* capacity, uint8_t* buffer, SimProgressCallback progress,
                              int32_t user) {
  return vk::link::SimReadFlash(TheLink(), length, capacity, buffer, progress, user);
}
uint16_t VKAPI VKSimFlashInfo(uint16_t* length, uint16_t* capacity) {
  return vk::link::SimFlashInfo(TheLink(), length, capacity);
}
uint16_t VKAPI VKSimWriteFlash(uint16_t length, const uint8_t* data, SimProgressCallback progress, int32_t user) {
  return vk::link::SimWriteFlash(TheLink(), length, data, progress, user);
}

// Entries of earlier units that this library answers as not supported.
uint16_t VKAPI VKSimReadImagerEEPROM(void*, void*) { return vk::kFunctionIsNotSupported; }
// The parameters are unused but must stay. The exports are called with the WINAPI convention, in
// which a 32-bit callee removes its own arguments, so a different parameter count would leave the
// caller's stack pointer wrong.
uint16_t VKAPI VKSimWriteImagerEEPROM(void*, void*) { return vk::kFunctionIsNotSupported; }
uint16_t VKAPI VKSimGetFlashInfo(void*, void*) { return vk::kFunctionIsNotSupported; }
uint16_t VKAPI VKSimReadFlashPage(void*, void*) { return vk::kFunctionIsNotSupported; }
uint16_t VKAPI VKSimWriteFlashPage(void*, void*) { return vk::kFunctionIsNotSupported; }
// Six pointers are declared, 24 bytes in a 32-bit process, against 8 bytes for the two-pointer
// entries above; the callee takes off exactly that many.
uint16_t VKAPI VKSimReadImagerFlash(void*, void*, void*, void*, void*, void*) { return vk::kFunctionIsNotSupported; }
uint16_t VKAPI VKSimWriteImagerFlash(void*, void*, void*, void*, void*, void*) { return vk::kFunctionIsNotSupported; }
// This one reports success and a zero answer, not kFunctionIsNotSupported like its neighbours. A
// null pointer merely skips the write, and the call still returns 0.
uint16_t VKAPI VKSimQueryNone(uint16_t* out) {
  if (out != nullptr) *out = 0;
  return 0;
}
// One pointer, so 4 bytes are removed from a 32-bit caller's stack; the same holds for the entry
// after it.
uint16_t VKAPI VKSimUnsupported(void*) { return vk::kFunctionIsNotSupported; }
uint16_t VKAPI VKSimUnsupportedToo(void*) { return vk::kFunctionIsNotSupported; }

// The V4 record is passed writable, so the core can answer in it, while the record of
// VKSimImagerEx is const and can only carry values in.
uint16_t VKAPI VKSimImagerV4(uint16_t head, ImagerRecordV4* record) {
  return vk::link::SimImagerV4(TheLink(), head, record);
}
uint16_t VKAPI VKSimImagerEx(uint16_t head, const ImagerRecordEx* record) {
  return vk::link::SimImagerEx(TheLink(), head, record);
}
// The settings arrive as separate values with no record, so there is no size field to check. Gain
// and exposure are signed, while channelGain and dacOffset are single bytes limited to 0 to 255.
uint16_t VKAPI VKSimImager(uint16_t head, int16_t gain, uint8_t channelGain, int16_t exposure, uint8_t dacOffset) {
  return vk::link::SimImager(TheLink(), head, gain, channelGain, exposure, dacOffset);
}
uint16_t VKAPI VKSimStatus(uint16_t* status) { return vk::link::SimStatus(TheLink(), status); }
uint16_t VKAPI VKSimARThreshold(uint16_t threshold, uint16_t* level) {
  return vk::link::SimARThreshold(TheLink(), threshold, level);
}
uint16_t VKAPI VKSimARThresholdEx(ARThresholdRecord* record) { return vk::link::SimARThresholdEx(TheLink(), record); }

uint16_t VKAPI VKSimAcousticRelease(uint16_t arm, uint32_t minimumMs) {
  return vk::link::SimAcousticRelease(TheLink(), arm, minimumMs);
}
uint16_t VKAPI VKSimLaser(const SimLaserRecord* record) { return vk::link::SimLaser(TheLink(), record); }
uint16_t VKAPI VKSimShotDetect(const SimShotDetectRecord* record) { return vk::link::SimShotDetect(TheLink(), record); }
uint16_t VKAPI VKGetImagerInfo(ImagerInfoRecord* record) { return vk::link::GetImagerInfo(TheLink(), record); }
uint16_t VKAPI VKBacklashPolarity(const uint8_t* polarity) { return vk::link::BacklashPolarity(TheLink(), polarity); }
// These offsets go to the engine's state, not to the unit as in VKSimWriteServoOffsets. The motion
// thread computes frames from the tables, so the motion lock is held until the core has returned;
// without it a batch could be computed from half-changed offsets.
uint16_t VKAPI VKServoOffsets(const int16_t* offsets) {
  std::lock_guard<std::recursive_mutex> tables(TheLink().motionLock);
  return vk::link::ServoOffsets(TheEngine(), offsets);
}

// The null check stands here, ahead of the core, and answers with the same number as a record of
// the wrong size. The file name is handed on unchecked, and the platform comes from the link.
uint16_t VKAPI VKGetFirmwareInfo(const char* fileName, FirmwareInfoRecord* info) {
  if (info == nullptr) return vk::kStructureIsIncorrectLength;
  return vk::link::GetFirmwareInfo(TheEngine(), TheLink().platform(), fileName, info);
}
uint16_t VKAPI VKSimProgramAVR(const char* fileName, SimProgressCallback progress, int32_t user) {
  return vk::link::SimProgramAvr(TheLink(), fileName, progress, user);
}
uint16_t VKAPI VKSimProgramImager(uint16_t head, const char* fileName, SimProgressCallback progress, int32_t user) {
  return vk::link::SimProgramImager(TheLink(), head, fileName, progress, user);
}
uint16_t VKAPI VKSimProgramImagerEx(uint16_t head, FirmwareUpdateRecord* record, SimProgressCallback progress,
                                    int32_t user) {
  return vk::link::SimProgramImagerEx(TheLink(), head, record, progress, user);
}
uint16_t VKAPI VKSimGetImagerType(uint16_t head, uint16_t* type) {
  return vk::link::SimGetImagerType(TheLink(), head, type);
}
// The core gets the engine and the link here, whereas VKSimProgramAVR and the imager entries above
// pass the link alone.
uint16_t VKAPI VKSimProgram(FirmwareUpdateRecord* record, SimProgressCallback progress, int32_t user) {
  return vk::link::SimProgram(TheEngine(), TheLink(), record, progress, user);
}
uint16_t VKAPI VKSimWriteCalibration(CalibrationWriteRecord* record, SimProgressCallback progress, int32_t user) {
  return vk::link::SimWriteCalibration(TheLink(), record, progress, user);
}
uint16_t VKAPI VKSimReadCalibration(SimProgressCallback progress, int32_t user) {
  return vk::link::SimReadCalibration(TheLink(), progress, user);
}
uint16_t VKAPI VKSimWriteServoCalibration(const ServoCalibrationRequest* request) {
  return vk::link::SimWriteServoCalibration(TheLink(), request);
}
uint16_t VKAPI VKSimReadServoCalibration(const char* fileName, uint16_t head) {
  return vk::link::SimReadServoCalibration(TheLink(), fileName, head);
}
// Saving and restoring share one request type and one argument order, and both pass the request
// writable, so the core may answer in it.
uint16_t VKAPI VKSimSaveMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user) {
  return vk::link::SimSaveMemory(TheEngine(), TheLink(), request, progress, user);
}
uint16_t VKAPI VKSimRestoreMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user) {
  return vk::link::SimRestoreMemory(TheEngine(), TheLink(), request, progress, user);
}
// Although this only asks for a value, it takes the motion lock: another thread may be replacing
// the tables through VKSetSimulator or VKEnvironment, and the lookup must see one whole set. The
// mutex is recursive, so a thread that already holds it can call in without blocking itself.
uint16_t VKAPI VKGetServoValue(uint16_t head, uint16_t axis, float degrees, float* value, uint16_t applyOffsets) {
  std::lock_guard<std::recursive_mutex> tables(TheLink().motionLock);
  return vk::link::GetServoValue(TheEngine(), head, axis, degrees, value, applyOffsets);
}

}  // extern "C"
