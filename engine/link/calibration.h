// The calibration kept in the unit: the library's servo tables and head geometry written into
// the "VKC" and "VKI" blocks (thinned to the room the unit has) and read back into the library,
// servo calibration files of one axis, and servo values for callers.
#pragma once

#include <cstdint>
#include <vector>

#include "calibration_blocks.h"
#include "engine_state.h"
#include "vkgraph_firmware.h"

namespace vk::link {

class SimLink;

// CalibrationWriteRecord flags.
enum : uint16_t {
  kWriteControllerBlock = 0x01,
  kWriteHead1Block = 0x02,
  kWriteHead2Block = 0x04,
  kNormaliseTables = 0x8000,
};

// ServoCalibrationRequest flags.
enum : uint8_t {
  kServoFileGivenType = 0x01,
  kServoFileGivenOffset = 0x02,
};

// The points of the heads firstHead..lastHead for an axis, thinned to capacity bytes: interior
// points whose neighbours lie closest together go first. kInsufficientFlashMemory... (156) below
// three points a head; 159 when the ends alone do not fit.
uint16_t PackServoCalibration(const engine::EngineState& state, int firstHead, int lastHead, int axis,
                              uint32_t capacity, uint16_t* available, uint16_t* fitting,
                              std::vector<StoredServoPoint> out[2]);
// New end points 10 degrees beyond the second and second-to-last points, servo values rising
// with the angle, slopes and steps per tick from the tables.
void PackCalibrationTables(engine::EngineState& state);

// The "VKI" block's data at head's calibration word, and writing it there. Only the page that
// holds the calibration word and those above it are written: the firmware below stays as it is.
uint16_t ReadImagerCalibration(SimLink& link, int head, std::vector<uint8_t>* data, SimProgressCallback callback,
                               int32_t user);
uint16_t WriteImagerCalibration(SimLink& link, int head, const std::vector<uint8_t>& data, SimProgressCallback callback,
                                int32_t user);

// The exports' cores.
uint16_t SimWriteCalibration(SimLink& link, CalibrationWriteRecord* record, SimProgressCallback callback, int32_t user);
uint16_t SimReadCalibration(SimLink& link, SimProgressCallback callback, int32_t user);
uint16_t SimWriteServoCalibration(SimLink& link, const ServoCalibrationRequest* request);
uint16_t SimReadServoCalibration(SimLink& link, const char* name, uint16_t head);
uint16_t GetServoValue(const engine::EngineState& state, uint16_t head, uint16_t axis, float degrees, float* value,
                       uint16_t applyOffsets);

// Loads a read "VKC" block, and a head's "VKI" block, into the library (the reads' last steps).
uint16_t ApplyControllerBlock(engine::EngineState& state, SimLink& link, const VkcBlock& block);
uint16_t ApplyImagerBlock(engine::EngineState& state, SimLink& link, int head, const VkiBlock& block);

}  // namespace vk::link
