// The calibration the unit keeps for itself, as bytes: the "VKC" block (the controller's flash
// file: both heads' pan servo tables and the head geometry), one "VKI" block per head (in its
// imager's memory: camera model, tilt servo table, imager defaults) and the ".VKS" file of one
// servo axis. All little-endian, each closed by a CRC-32 of what precedes it. The readers take
// bytes from the unit or from a file: they check every count against the length first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "heads.h"
#include "vkgraph.h"

namespace vk::link {

using engine::StoredServoPoint;

constexpr uint32_t kVkcFixedBytes = 78;  // with the CRC; 6 bytes more per pan point
constexpr uint32_t kVkcPointsAt = 74;
constexpr uint32_t kVkiFixedBytes = 94;  // with the CRC; 16 per camera point, 6 per tilt point
constexpr uint32_t kVkiPointsAt = 90;
constexpr uint32_t kVksFixedBytes = 276;  // with the CRC; 6 per point
constexpr uint32_t kVksPointsAt = 272;
constexpr uint32_t kStoredPointBytes = 6;
constexpr uint16_t kMinCameraPoints = 2;
constexpr uint16_t kMaxCameraPoints = 32;

struct VkcBlock {
  uint8_t acousticBase = 0;
  uint8_t panTypes = 0;  // head 1 low nibble, head 2 high nibble
  int16_t panOffset[2] = {0, 0};
  uint8_t settings[10] = {};  // unit-settings bytes 6-15
  struct Head {
    float pivot[3] = {0, 0, 0};
    float panSlope = 0;
    float imagerOffsets[2] = {0, 0};
    std::vector<StoredServoPoint> pan;
  } heads[2];
};

struct VkiBlock {
  float laserExit[3] = {0, 0, 0};
  float imager[3] = {0, 0, 0};
  float panOffset = 0, tiltOffset = 0;
  float keptCentre[3] = {0, 0, 0};
  float keptBasis1[3] = {0, 0, 0};
  float tiltSlope = 0;
  uint8_t imagerDefaults[17] = {};
  uint8_t tiltType = 0;
  int16_t tiltServoOffset = 0;
  std::vector<CameraPoint> camera;
  std::vector<StoredServoPoint> tilt;
};

struct VksFile {
  uint8_t axis = 0;
  uint8_t servoType = 0;
  int16_t servoOffset = 0;
  float slope = 0;
  std::vector<StoredServoPoint> points;
};

std::vector<uint8_t> BuildVkcBlock(const VkcBlock& block);
std::vector<uint8_t> BuildVkiBlock(const VkiBlock& block);
std::vector<uint8_t> BuildVksFile(const VksFile& file);

// The flash file's whole content: kNoCalibrationDataIsDefinedForTheSimulator (shorter than the
// fixed part, or not its stored length), kCalibrationDataFormatWithinSimulatorIsUnknown (magic),
// kCalibrationDataWithinSimulatorIsInvalid (point counts, CRC).
uint16_t ParseVkcBlock(const uint8_t* data, size_t length, VkcBlock* block);
// An imager's block: kMissingCalibrationDataForRequiredHead (not its stored length), the magic's
// 158, or 159 (camera point count outside 2..32, length, CRC, camera angles not increasing).
uint16_t ParseVkiBlock(const uint8_t* data, size_t length, VkiBlock* block);
// A ".VKS" file: 158 for the magic, 159 for anything else that does not hold.
uint16_t ParseVksFile(const uint8_t* data, size_t length, VksFile* file);

}  // namespace vk::link
