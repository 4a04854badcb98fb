// A stand-in engine for the tools' tests only: it answers a fixed version and finds no unit, so
// a test sees which library a tool loaded and how it judged it.
#include <cstdint>

#include "vkgraph.h"
#include "vkgraph_firmware.h"

extern "C" {
uint32_t VKAPI VKVersion() { return STANDIN_VERSION; }
uint16_t VKAPI VKClose() { return 0; }
uint16_t VKAPI VKSimOpen(uint16_t, SimOpenRecord*, SimEventCallback) { return vk::kCantFindSimulatorDevice; }
uint16_t VKAPI VKSimClose() { return 0; }
uint16_t VKAPI VKSimProgramImager(uint16_t, const char*, SimProgressCallback, int32_t) {
  return vk::kSimulatorIsNotOpen;
}
uint16_t VKAPI VKSimReadCalibration(SimProgressCallback, int32_t) { return vk::kSimulatorIsNotOpen; }
uint16_t VKAPI VKSimWriteCalibration(CalibrationWriteRecord*, SimProgressCallback, int32_t) {
  return vk::kSimulatorIsNotOpen;
}
uint16_t VKAPI VKSimReadServoTypes(uint8_t*) { return vk::kSimulatorIsNotOpen; }
uint16_t VKAPI VKSimWriteServoTypes(const uint8_t*) { return vk::kSimulatorIsNotOpen; }
uint16_t VKAPI VKSimReadServoOffsets(int16_t*) { return vk::kSimulatorIsNotOpen; }
uint16_t VKAPI VKSimWriteServoOffsets(const int16_t*) { return vk::kSimulatorIsNotOpen; }
uint16_t VKAPI StandInSaveMemory(SimBackupRequest*, SimProgressCallback, int32_t) { return vk::kSimulatorIsNotOpen; }
uint16_t VKAPI StandInRestoreMemory(SimBackupRequest*, SimProgressCallback, int32_t) { return vk::kSimulatorIsNotOpen; }
}
