// Head geometry: the imager's camera model, the servo tables of pan and tilt, and the head's
// place in the room, built from the simulator record by fitting calibration measurements or
// from nominal values.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// The unit direction in which head's imager sees a spot; kInsufficientCameraCalibrationData
// without a usable camera model.
uint16_t ComputeHeadTransform(const EngineState& state, int head, int16_t x, int16_t y, Vec3* out);

// Where the imager's line of sight through a spot meets the room (surface 0xFFFF: any).
uint16_t ComputeAimGeometry(const EngineState& state, int head, float pan, float tilt, int16_t x, int16_t y,
                            uint16_t surface, Vec3* out);

// Inserts one point into a servo table kept in order; the table's size is the new count.
void FindServoTableEntry(EngineState& state, int head, int axis, std::vector<ServoPoint>& table, float angle,
                         uint16_t value);

uint16_t FitHeadCalibration(EngineState& state, int head);
uint16_t BuildServoTables(EngineState& state, int head, int axis, const ServoCalibrationPoint* points, uint16_t count);
uint16_t ComputeHeadAlignment(EngineState& state, int head);
void UpdateRoomGeometry(EngineState& state);

// Stores servo offsets read from the unit (8 bytes: head 1 pan, tilt, head 2 pan, tilt), or
// with none re-applies the known ones.
void ApplyServoCalibration(EngineState& state, const int16_t* offsets);

// A servo calibration point as the unit's blocks and ".VKS" files keep it (6 bytes there).
struct StoredServoPoint {
  float angle;  // radians
  int16_t value;
};

// Replaces head's table of an axis with stored points: the library's servo type of that axis
// becomes 0 (the unit keeps its types), the slope and steps per tick are set, and a table of 2 or
// more points defines the head (fewer leave the table empty). kInvalid... data (159) when the
// angles do not increase, kInsufficientMemory.
uint16_t UnpackServoCalibration(EngineState& state, int head, int axis, float slope, uint16_t count,
                                const StoredServoPoint* points);

// Imager centre in spot units for an imager type.
void ImagerCentre(uint16_t type, uint16_t centre[2]);

constexpr float kServoTickSeconds = 0.018f;

}  // namespace vk::engine
