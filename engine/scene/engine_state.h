// The one engine state of the process: settings, environment, heads, traps and the parts that
// later subsystems add. Created zeroed when the library loads; VKInit and VKClose bring it up
// and down.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform.h"
#include "vec3.h"
#include "vkgraph.h"
#include "world_state.h"

namespace vk::engine {

// Environment word bits.
enum : uint16_t {
  kEnvPhysical = 0x01,
  kEnvSimulator = 0x02,
  kEnvRoom = 0x04,
  kEnvShooter = 0x08,
  kEnvComplete = 0x0F,
};

// Row flags of the trap table.
enum : uint16_t {
  kRowAngle = 0x0001,
  kRowRolling = 0x0002,
  kRowPoint = 0x0004,
  kRowGamePath = 0x0008,
  kRowDefined = 0x0010,
  kRowCalibrated = 0x0020,
  kRowLaunched = 0x0040,
  kRowViewSet = 0x0080,
  kRowShotHeld = 0x0100,
  kRowFallingBird = 0x0200,
  kRowBusy = 0x0400,
};

struct FlightSample {
  float x, y, z;
  float vx, vy, vz;
  float length;      // 3D path length so far
  float horizontal;  // length of the path's ground projection so far
};

inline Vec3 PositionOf(const FlightSample& s) { return {s.x, s.y, s.z}; }
inline Vec3 VelocityOf(const FlightSample& s) { return {s.vx, s.vy, s.vz}; }

struct FlightSegment {
  std::vector<FlightSample> samples;  // capacity = samples.size()
  uint32_t steps = 0;                 // the step count the interval was chosen for
  uint32_t count = 0;                 // samples in use
  float endTime = 0;
  float interval = 0;
  int32_t sceneObject = 0;
};

// The clay model as a trap row keeps it.
struct ClayModel {
  ClayParameters clay{};  // minimum-drag angle kept as sin(-angle); lift angles negated, radians
  Vec3 axis;              // disc axis N
  float windInput[2] = {0, 0};
  Vec3 wind;                    // W
  float roughness = 0;          // z0
  float profileNormaliser = 0;  // ln(reference height / z0)
  float rollingDeceleration = 0;
};

struct TrapView {
  Vec3 position;
  Vec3 back, right, up;
  float t1 = 0, t2 = 0, t3 = 0;
};

// A direction basis and its plane terms: view coordinates of v are (right . v + plane[1],
// up . v + plane[2], e . v + plane[0]).
struct SightBasis {
  Vec3 e, right, up;
  float plane[3] = {0, 0, 0};  // -E . e, -E . right, -E . up
};

// The last shot of a trap: its directions, the charge's path table and the results.
struct ShotState {
  Vec3 gunDirection, shotDirection;
  float muzzleVelocity = 0;
  float dragBase = 0;              // k0, 1/m
  std::vector<FlightSample> path;  // rows at equal time steps; capacity = path.size()
  uint32_t lastRow = 0;
  float timeStep = 0;
  float pathLength = 0, horizontalRange = 0;  // at the closest approach
  float displayEndTime = 0, displayEndRange = 0;
  bool fallingAtImpact = false;
  ShotRecord lastShot{};
  int32_t drawnShot = 0, drawnSight = 0;
  SightBasis sight;  // the evaluation's last view basis
};

struct TrapState {
  Vec3 P, T, D, S, U;
  float distance = 0;
  float measuringDistance = 0, measuredHeight = 0, lowestHeight = 0, highestHeight = 0;
  float azimuthSpread = 0;
  float discTilt = 0;  // radians, stored negated
  float launchSpeed = 0;
  float elevation = 0, lowestElevation = 0, highestElevation = 0;
  ClayModel model;
  uint16_t laserHead = 0;
  uint16_t motionHead = 0;
  FlightSegment segments[2];
  FallingBirdRecord fall{};  // the fall of a hit game bird (segment 1)
  TrapView view;
  float cameraTime = 0;
  uint16_t flags = 0;
  ShotState shot;
  GameData game{};  // a game path's data, as its launch gave it
  // A game path's header, during its launch only (the caller's memory).
  const GameFlightHeader* gameHeader = nullptr;
  int32_t votes = 0;  // head choice: negative when the trap tends to lie on the left
};

// A camera of the views: the shared view, or one window's own. Its modelview matrix has the
// rows right, up and back, each followed by its translation term.
struct ViewRecord {
  Vec3 eye;
  Vec3 forward{0, 1, 0};           // eye to look point; its length is the distance to the look point
  Vec3 back{0, -1, 0};             // unit, opposite to forward
  Vec3 up{0, 0, 1};                // unit
  Vec3 right{1, 0, 0};             // unit
  float fieldOfView = 1.5707963f;  // radians, across the longer side of the window
  float orthographicSize = 0;      // half the extent of the longer side
  int16_t orthographic = 0;
  float translation[3] = {0, 0, 0};  // -(eye . back), -(eye . up), -(eye . right)
};

struct RenderState;  // engine/render

// Room values derived by the room set-up.
struct RoomGeometry {
  Vec3 right{1, 0, 0}, up{0, 1, 0}, back{0, 0, 1};  // the unit's axes in room coordinates
  float slopeY0 = 0;                                // lower edge of the sloping part on the front wall
  float slopeZ = 0;                                 // its depth along the ceiling
  Vec3 slopeNormal;
  float halfEffect[3] = {0, 0, 0};
  float halfEffectSquared[3] = {0, 0, 0};
  float overlapAngle = 0, overlapAngleSquared = 0;
};

// Per head, beside its exported HeadGeometry.
struct HeadState {
  HeadGeometry geometry{};
  std::vector<ServoPoint> tables[2];  // pan, tilt
  Vec3 position;                      // pivot in room coordinates
  float plane[3] = {0, 0, 0};         // -S.right, -S.up, -S.back
  int16_t panLimit = 0, tiltHigh = 0, tiltLow = 0;
  uint32_t lastLaserWord = 0;
  float angleCorrection[2] = {0, 0};
};

struct ServoState {
  int16_t kept[4] = {0, 0, 0, 0};
  int16_t adjust[4] = {0, 0, 0, 0};
  int16_t effective[4] = {0, 0, 0, 0};
  bool offsetsKnown = false;
  bool offsetsPending = false;
  bool smoothing = false;
  uint16_t dropped = 0;
  bool tableFault = false;
  bool orderFault = false;
  bool calibrationPass1 = false;  // the camera fit's first pass takes the head block's centre
  Vec3 imagerOffset;              // Qr
};

struct Environment {
  uint16_t word = 0;
  PhysicalRecord physical{};
  alignas(4) SimulatorRecord simulator{};  // packed records: keep their floats aligned here
  alignas(4) RoomRecord room{};
  ShooterRecord shooter{};
  BarrelEntry barrels[4]{};
  float shooterRatio = 0;  // (aim across - eye across) / eye distance
  RoomGeometry geometry;
};

// What the set-up code needs to know of the simulator link.
struct LinkStatus {
  bool open = false;
  bool newerProtocol = false;
  bool headPresent[2] = {false, false};
  uint16_t detectedImager[2] = {0, 0};  // 0: none reported
};

// One point of a head's laser adjust table.
struct LaserAdjustPoint {
  int16_t key[2];         // servo position (pan, tilt)
  int16_t correction[2];  // servo steps to add
  uint16_t strength;      // class 0..2
};
using LaserAdjustTable = std::vector<LaserAdjustPoint>;

// The two heads' laser adjust tables. The laser positioning reads them from any thread (the
// motion thread too) through a snapshot; an update builds a whole new table and publishes it,
// so no reader ever sees a table half-changed. The guard is a leaf lock: nothing else is taken
// while it is held.
class LaserAdjustTables {
 public:
  std::shared_ptr<const LaserAdjustTable> Snapshot(int head) const {
    std::lock_guard<std::mutex> hold(guard_);
    return tables_[head];
  }
  void Publish(int head, std::shared_ptr<const LaserAdjustTable> table) {
    std::lock_guard<std::mutex> hold(guard_);
    tables_[head].swap(table);
  }  // the old table is released outside the guard, by its last reader
  // Held by an update from its first read of a table to its publication.
  std::mutex& UpdateLock() { return update_; }

 private:
  mutable std::mutex guard_;
  std::mutex update_;
  std::shared_ptr<const LaserAdjustTable> tables_[2];
};

// What the shot evaluation and the falling bird read of a head's motion state, from any thread:
// the head state flags, the head angles kept with a fixed servo word (flag kHeadFixedServo) and
// the trap whose fall the head flies. The motion code writes the angles before it sets the flag.
constexpr int32_t kNoFallingTrap = -1;  // trap numbers start at 0
struct HeadMotionState {
  std::atomic<uint32_t> flags{0};
  std::atomic<int32_t> fallingTrap{kNoFallingTrap};  // the trap whose hit bird's fall the head flies
  std::atomic<uint64_t> fixedAngles{0};              // pan (low word) and tilt (high word), as floats
};
constexpr uint32_t kHeadFixedServo = 0x100000;

class SceneFaces;

struct EngineState {
  EnginePlatform* platform = nullptr;
  uint32_t version = 0;
  bool vista = false;
  bool initialised = false;
  // Set while the library is unloaded, when the link's threads may still be running and read it.
  std::atomic<bool> detaching{false};
  // The process is ending: its other threads are gone, and with them whatever locks they held.
  bool processEnding = false;
  bool settingsRead = false;
  bool registryOpen = false;
  bool timerRequested = false;

  GraphSetup setup{};
  float smoothingFactor = 0;
  bool compileAndExecute = false;
  bool softwareRender = false;
  bool automaticSoftwareRender = false;
  bool rendererForcedMode = false;  // set by the renderer once it chose a mode for the process
  uint32_t softwareRenderMode = 0;  // from the registry

  std::unique_ptr<uint8_t[]> worldBuffer;
  std::string fileName;  // filled by BuildFileName

  Environment env;
  HeadState heads[2];
  ServoState servo;
  // The shared view, and the current view that the camera exports change (and trap views take):
  // the shared view or a window's own (engine/render).
  ViewRecord sharedView;
  ViewRecord* camera = &sharedView;
  LinkStatus link;
  std::vector<TrapState> traps;
  WorldState world;  // the scene language's scene, palettes, textures, models and source
  uint16_t detailError = 0;

  // Serialises shot evaluations (created by EngineInit, freed by EngineClose).
  std::unique_ptr<EngineLock> shotLock;
  LaserAdjustTables laserAdjust;
  HeadMotionState motion[2];
  const SceneFaces* faces = nullptr;    // the scene's solid faces, when a scene is loaded
  std::atomic<uint16_t> worldError{0};  // the scene's last error number (any thread may record one)
  // Installed by the simulator link: closes it and lets go of the driver library (VKClose).
  void (*linkShutdown)(EngineState&) = nullptr;
  // The renderer (engine/render): windows, views, drawing state and clock. Attached by the
  // library; EngineInit gives it its start values, EngineClose frees its windows and resources.
  std::shared_ptr<RenderState> render;
  void (*renderStart)(EngineState&) = nullptr;
  void (*renderClose)(EngineState&) = nullptr;
};

// The process's engine state.
EngineState& TheEngine();

constexpr size_t kWorldBufferSize = 197900;

}  // namespace vk::engine
