// The room as the laser sees it: surface coordinates, lines of sight meeting the walls, the
// ceiling and the sloping part, and the head angles and servo values that put a laser on a spot.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Room surfaces and the origin bits of a surface code.
enum : uint16_t {
  kSurfaceFront = 0,
  kSurfaceCeiling = 1,
  kSurfaceLeft = 2,
  kSurfaceRight = 3,
  kOriginSimulator = 0x20,
  kOriginAimPoint = 0x40,
  kOriginAbsolute = 0x80,
};

// Options of the room and laser conversions.
enum : uint16_t {
  kOptMaxHeadAngle = 0x0001,
  kOptNoRangeCheck = 0x0002,
  kOptRealServo = 0x0004,
  kOptSignedLeft = 0x0008,
  kOptNoLaserAdjust = 0x0100,
  kOptNoServoOffsets = 0x1000,
};

// Laser target state flags.
enum : uint16_t {
  kLaserHidden = 0x0001,
  kLaserUnreachable = 0x0002,
  kLaserEnded = 0x0004,
};

struct LaserTarget {
  Vec3 position;
  Vec3 velocity;
  float u = 0, v = 0;  // eye-relative surface coordinates
  float pan = 0, tilt = 0;
  int16_t servo[2] = {0, 0};
  uint16_t surface = 0;
  uint16_t flying = 0;
  uint16_t state = 0;
};

struct LaserAim {
  float pan = 0, tilt = 0;      // radians
  float servoReal[2] = {0, 0};  // servo values before rounding
  int16_t servo[2] = {0, 0};    // rounded
  bool servoValid = false;
};

// The room values the geometry reads, gathered from the set-up records.
struct RoomView {
  float H, yL, zD, xL, xR, dL, dR, Sx, Sy;
  float y0, zS;
  Vec3 n;
  Vec3 eye;
  float aimAcross;
};
RoomView GetRoomView(const EngineState& state);

uint16_t ConvertWallCoordinates(const EngineState& state, float u, float v, uint16_t code, uint16_t options, Vec3* out);
uint16_t ShiftSurfaceOrigin(const EngineState& state, float* u, float* v, uint16_t code, bool add);
uint16_t ProjectToRoom(const EngineState& state, Vec3 origin, Vec3 direction, uint16_t surface, Vec3* out);
uint16_t IntersectRoomWall(const EngineState& state, Vec3 origin, Vec3* point);
uint16_t IntersectRoom(const EngineState& state, Vec3 origin, Vec3 direction, Vec3* out);
uint16_t LocateOnRoomSurface(const EngineState& state, float u, float v, uint16_t code, uint16_t options, Vec3* out);
uint16_t ProjectPointToRoom(const EngineState& state, const TrapState& row, Vec3 point, bool locate, float* u, float* v,
                            uint16_t* surface);

// Head coordinates of a room point: across, up, ahead (from the head's pivot).
Vec3 HeadCoordinates(const EngineState& state, int head, Vec3 room);

uint16_t ComputeLaserPosition(const EngineState& state, float u, float v, uint16_t code, int head, uint16_t options,
                              LaserAim* aim, bool wantServo);
uint16_t ClayLaserPosition(const EngineState& state, const TrapState& row, LaserTarget* target, float t, int segment);

// Servo values from head angles (the tables of a head and axis), 1 when the table is too short.
uint16_t ServoValueFromAngle(const EngineState& state, int head, int axis, float angle, float* out, bool corrected);
// The angle at which a servo stands at its centre value plus offset (0 for a short table).
float DefaultServoValue(const EngineState& state, int head, int axis, int16_t offset);
// The laser adjust correction at a servo position (none while the head's table is empty).
void LookUpLaserAdjust(const EngineState& state, int head, const int16_t position[2], float correction[2]);

constexpr float kTiltLowest = -0.6981317f;  // -40 degrees
constexpr float kTiltHighest = 1.9198622f;  // 110 degrees
constexpr uint16_t kServoCentre[2] = {9200, 7000};

}  // namespace vk::engine
