// The rifle mode's computation: a shot at a ring target shown on the wall becomes the bullet's
// impact on that target, standing in the simulated world at its distance, through the ballistics
// library (the shooter's gun, the room's local conditions, the target's wind, the shooter's eye
// height and the shot's direction).
//
//   CRifleSimulation   the binding, the target's geometry and timing rules, the last computed shot
//                      and the trajectory table the projector draws (one a run, the main window's)
//   RifleShotGroup     the last computed shot: impact, aim point, miss, the library's answer
//
// Every computation answers 2000 while the library is not bound. Window thread only, apart from
// ComputeImpactPoint, which the projector's animation thread calls: it computes into a copy of its
// own, and every computation holds the computation lock around the library and the table.
#pragma once
#include <cstdint>
#include <mutex>

#include "ballistics/trajex.h"
#include "vkgraph.h"
#include "modes/trajex_binding.h"

class CAppData;
class CGunDetails;
class CUserDetails;
class CWorldDefinition;

// The window thread's millisecond tick count (GetTickCount in VK2; tests move it by hand).
class RifleClock {
 public:
  virtual ~RifleClock() = default;
  virtual uint32_t Now() = 0;
};

// Where the engine has the target in flight: the 3D view's clay position (the rifle target of a
// layout's trap). 0, or the engine's error.
class RifleTargetTracker {
 public:
  virtual ~RifleTargetTracker() = default;
  virtual int TargetPosition(int trap, float time, float position[3]) = 0;
};

// What ComputeShot takes from the main window.
class RifleShotSource {
 public:
  virtual ~RifleShotSource() = default;
  virtual RifleTargetTracker* EngineView() = 0;      // none: the record's aim point is the target
  virtual const LaunchRecord* WindSource() = 0;      // the current target's launch record, or none
  virtual const CUserDetails* CurrentShooter() = 0;  // or none
  virtual const CGunDetails* CurrentGun() = 0;       // or none
};

namespace rifle {
constexpr int kEndlessGroup = 32767;
constexpr int kTrajectoryCapacity = 100;
// Flags of ComputeTrajectory and PlaceImpact.
enum ShotFlag : int { kKeepAzimuth = 1, kKeepElevation = 2, kMirrorAzimuth = 4 };
// The 220-byte shot record: one clay result of the engine's shot record.
constexpr uint32_t kShotRecordSize = kSimClayResultBasicSize;
// 0.05 milliradian in degrees: the sights' click on both axes.
constexpr double kClickDegrees = 0.0028647889848798513;
constexpr double kDefaultVelocity = 792.48;  // m/s, without a gun
constexpr double kDefaultEyeHeight = 1.6;    // m, without a shooter
}  // namespace rifle

struct RifleTrajectoryPoint {
  float distance;     // from the muzzle (m)
  int32_t error;      // the library's answer for it, 0 = valid
  float position[3];  // downrange, up, right (m)
};

struct RifleShotGroup {
  float impact[3] = {};       // world (m)
  float targetPoint[3] = {};  // the point aimed at
  float miss[3] = {};         // target x - impact x, target z - impact z, 0
  int32_t shotId = 0;
  SimClayResult record{};  // the first 220 bytes are used
  ShotResult result{};
  double elevation = 0;  // degrees
  double azimuth = 0;    // radians
  double missDistance = 0;

  void Clear();
  void SetShotId(int32_t id) { shotId = id; }
  // The impact and miss from the library's answer, seen from the eye point along the shot's
  // direction (flags: rifle::ShotFlag).
  void PlaceImpact(const float eye[3], const float target[3], const float direction[3], const ShotResult& answer,
                   int flags);
  // The record copied, the rifle results written into the copy. 0.
  int StoreShotRecord(const SimClayResult& shot);
};

class CRifleSimulation : public CTrajexDll {
 public:
  CRifleSimulation(ModuleLoader& loader, TrajexReporter& reporter, const CAppData& settings, RifleClock& clock);
  ~CRifleSimulation() override = default;

  // ---- the target ----
  void SetTarget(double distance, double diameter, double height);
  void SetShotsPerTarget(int n) { m_shotsPerTarget = n; }
  void SetShotTime(int seconds) { m_shotTime = seconds; }
  void SetTargetTime(int seconds) { m_targetTime = seconds; }
  // The shooter's place: the stand of the layout's target (0 gives the first) times the stand's
  // scale; none, or a target without a stand, puts it at 0.
  void SetStationConditions(const CWorldDefinition* layout, int target);
  // The shooter whose eye height is the shooting position's while attached (none gives the
  // attached one's back).
  void AttachAimSource(CUserDetails* shooter);
  void SetSightAdjustment(double horizontal, double vertical);
  void ApplySightAdjustment(float point[2]) const;

  // ---- the shot ----
  int ComputeTrajectory(RifleShotGroup& last, const SimClayResult* record, RifleTargetTracker* engineView,
                        const LaunchRecord* wind, const CUserDetails* shooter, const CGunDetails* gun, int flags);
  int ComputeShot(RifleShotSource& frame, const SimClayResult* record, int flags);
  // The projector's point of impact for an aim sample (x, y, z and its time, seconds): the shot
  // from the shooter's eye toward the sample computed without the engine view, then the engine's
  // target of the trap at the sample's time plus the bullet's flight (the sample itself when the
  // engine cannot say) moved by the miss. 0, or the computation's error (out untouched). Any
  // thread: lastShot and the trajectory table stay as they are; the shot computed is handed over
  // in shot when given.
  int ComputeImpactPoint(RifleShotSource& frame, int trap, const float sample[4], float out[3],
                         RifleShotGroup* shot = nullptr);
  const RifleTrajectoryPoint* GetTrajectoryPoint(int i) const;
  int GetTrajectoryCount() const { return m_trajectoryCount; }
  // The target's centre on the wall relative to eye level (flags: bit 0 the horizontal aim
  // offset, bit 1 the vertical).
  void GetHoldOffset(float out[2], double eyeHeight, int flags) const;
  void GetTargetPosition(float out[3]) const;

  // ---- timing (ticks of the clock; 0 = not timing) ----
  void StartTiming(int trigger, bool force);
  void StopTiming() { m_targetStart = 0; }
  bool IsTiming() const { return m_targetStart != 0; }
  const CString& GetShotElapsedText();
  const CString& GetTargetElapsedText();
  bool GetElapsedSeconds(double* out);
  bool IsShotTimeUp();
  bool IsTargetTimeUp();

  // ---- fields the main window, the rifle session and the projector read or set ----
  float stationPosition[3] = {};
  double targetDistance = 0;
  double targetDiameter = 0;
  double targetHeight = 0;
  int triggerMode = 1;
  int countdown = 3;
  double shootingEyeHeight = -1.0;
  int aimDisplay = -1;
  double aimOffset[2] = {};
  CString missText;
  RifleShotGroup lastShot;  // window thread only (written by ComputeShot and ComputeTrajectory)

  int ShotsPerTarget() const { return m_shotsPerTarget; }
  int ShotTime() const { return m_shotTime; }
  int TargetTime() const { return m_targetTime; }
  CUserDetails* AttachedShooter() const { return m_attached; }

 private:
  uint32_t Tick();
  void FormatElapsed(uint32_t start);
  // The computation of ComputeTrajectory into last; the trajectory table is written only with
  // keepTable. Holds m_computeLock throughout.
  int Compute(RifleShotGroup& last, const SimClayResult* record, RifleTargetTracker* engineView,
              const LaunchRecord* wind, const CUserDetails* shooter, const CGunDetails* gun, int flags, bool keepTable);

  const CAppData* m_settings;
  RifleClock* m_clock;
  int m_shotsPerTarget = -1;
  int m_shotTime = 0;
  int m_targetTime = 0;
  CUserDetails* m_attached = nullptr;  // his own eye height is kept in him while this one is lent
  uint32_t m_targetStart = 0;
  uint32_t m_shotStart = 0;
  CString m_elapsedText;
  // The library keeps the meteorology, sights and bullet between calls: one computation at a
  // time, whichever thread asks. Guards the library's calls and the table's writes.
  std::mutex m_computeLock;
  int m_trajectoryCount = 0;  // written by window-thread computations only
  RifleTrajectoryPoint m_trajectory[rifle::kTrajectoryCapacity] = {};
};
