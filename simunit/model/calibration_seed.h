// A calibration that a unit can carry from the factory: the controller's "VKC" block (in its
// flash file) and each head's "VKI" block (in its imager's memory behind the firmware), written
// by the emulated unit's own writer so that a fresh unit can be seeded without the library.
#pragma once

#include <cstdint>
#include <vector>

namespace simunit {

class UnitModel;

struct SeedPoint {
  float angle;  // radians
  int16_t value;
};

struct SeedCameraPoint {
  float angle;
  int16_t x, y;
  float u, w;
};

struct CalibrationSeed {
  uint8_t acousticBase = 48;
  uint8_t panTypes = 0x00;
  int16_t panOffset[2] = {0, 0};
  uint8_t settings[10] = {};
  struct Head {
    float pivot[3] = {0, 0, 0};
    float panSlope = 0;
    float imagerOffsets[2] = {0, 0};
    std::vector<SeedPoint> pan;
    float laserExit[3] = {0, 0, 0};
    float imager[3] = {0, 0, 0};
    float panOffset = 0, tiltOffset = 0;
    float keptCentre[3] = {0, 0, 1};
    float keptBasis1[3] = {1, 0, 0};
    float tiltSlope = 0;
    uint8_t imagerDefaults[17] = {};
    uint8_t tiltType = 0;
    int16_t tiltServoOffset = 0;
    std::vector<SeedCameraPoint> camera;
    std::vector<SeedPoint> tilt;
  } heads[2];
};

// A plausible calibration: 5 pan points on head 1, 6 on head 2, 3 camera and 4 tilt points each.
CalibrationSeed DefaultCalibrationSeed();

std::vector<uint8_t> ControllerBlock(const CalibrationSeed& seed);
std::vector<uint8_t> ImagerBlock(const CalibrationSeed& seed, int head);

// Writes the blocks into the unit's memories (the imager blocks of the heads it has); false when
// they do not fit.
bool SeedCalibration(UnitModel& unit, const CalibrationSeed& seed);

}  // namespace simunit
