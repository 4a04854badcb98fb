/*
 * Computes where a rifle bullet lands relative to its target and keeps the shot and target clocks.
 * Compute hands the gun, place, weather and sights to the ballistics module, runs the shot, and
 * lets RifleShotGroup turn the answer into an impact point and a miss. ComputeTrajectory and
 * ComputeShot also refill the trajectory table, while ComputeImpactPoint works in its own group
 * and leaves the table alone. Lengths share one frame: x across, y downrange, z up. The module's
 * settings persist between its calls, so a whole computation runs under one lock.
 */
#include "modes/rifle_simulation.h"

#include <cmath>
#include <cstring>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zeroes the whole record before filling in size and version, so fields the caller does not set
// reach the module as 0.
template <typename T>
T Record(int32_t size, int32_t version) {
  T r{};
  r.size = size;
  r.version = version;
  return r;
}

// The shot's angles from its direction (x across, y downrange, z up). A direction's components are
// not angles: the elevation is the angle of the vector above the floor, the azimuth its bearing
// from the line of fire.
double ElevationOf(const float d[3]) {
  // Rounding can leave a unit vector's z slightly outside -1 to 1, where asin would return NaN.
  const double z = d[2] < -1.0f ? -1.0 : (d[2] > 1.0f ? 1.0 : static_cast<double>(d[2]));
  return std::asin(z);
}
// Measured from the y axis, positive towards positive x: the direction (1, 1, 0) gives 45 degrees,
// in radians. A zero direction gives 0.
double AzimuthOf(const float d[3]) { return std::atan2(static_cast<double>(d[0]), static_cast<double>(d[1])); }

}  // namespace

// ---- RifleShotGroup ------------------------------------------------------------------------

void RifleShotGroup::Clear() {
  shotId = 0;
  missDistance = 0;
  record = SimClayResult{};
}

// Turns the module's answer, given along the line of fire, into a point in the room and its
// distance from the target. For an eye at (0, 0, 1.6), a level shot straight ahead and an answer
// of (50, -0.1, 0.02), the impact is (0.02, 50, 1.5). With the target at (0, 50, 1.4) the miss is
// (-0.02, -0.1), about 0.102 in length.
void RifleShotGroup::PlaceImpact(const float eye[3], const float target[3], const float direction[3],
                                 const ShotResult& answer, int flags) {
  result = answer;
  // A kept azimuth is used with its stored sign, one taken from the direction is negated. The
  // mirror flag then flips either of them, which swaps the sides.
  double a = (flags & rifle::kKeepAzimuth) ? azimuth : -AzimuthOf(direction);
  if (flags & rifle::kMirrorAzimuth) a = -a;
  // The stored elevation is in degrees while the stored azimuth is in radians, so only the
  // elevation is converted.
  const double e = (flags & rifle::kKeepElevation) ? elevation * kPi / 180.0 : ElevationOf(direction);
  // The answer's first component lies along the inclined line; its cosine part is the distance
  // over the floor.
  const double r = static_cast<double>(answer.position[0]) * std::cos(e);
  const double s = answer.position[2];
  const double u = answer.position[1];
  impact[0] = static_cast<float>(eye[0] + std::cos(a) * s - std::sin(a) * r);
  impact[1] = static_cast<float>(eye[1] + std::cos(a) * r + std::sin(a) * s);
  impact[2] = static_cast<float>(eye[2] + u);
  for (int i = 0; i < 3; ++i) targetPoint[i] = target[i];
  // Target minus impact, so an impact above the target gives a negative second value. The
  // downrange difference is left out.
  miss[0] = target[0] - impact[0];
  miss[1] = target[2] - impact[2];
  miss[2] = 0;
  missDistance = std::sqrt(static_cast<double>(miss[0]) * miss[0] + static_cast<double>(miss[1]) * miss[1]);
}

// Builds the stored record from the shot and the miss, so PlaceImpact must have run before. The
// argument must not be this group's own record, which is cleared before the copy.
int RifleShotGroup::StoreShotRecord(const SimClayResult& shot) {
  record = SimClayResult{};
  std::memcpy(&record, &shot, rifle::kShotRecordSize);
  record.shot.missDistance = static_cast<float>(missDistance);
  // The two angle fields carry only the side of the miss, as -1 or 1 with 0 counted as 1; the
  // distances beside them are absolute. A miss of (-0.02, -0.1) is stored as -1, -1, 0.02 and 0.1.
  record.shot.leadAngle = miss[0] < 0 ? -1.0f : 1.0f;
  record.shot.lineAngle = miss[1] < 0 ? -1.0f : 1.0f;
  record.shot.leadDistance = std::fabs(miss[0]);
  record.shot.lineDistance = std::fabs(miss[1]);
  record.shot.motionClass = 3;
  return 0;
}

// ---- CRifleSimulation ----------------------------------------------------------------------

CRifleSimulation::CRifleSimulation(ModuleLoader& loader, TrajexReporter& reporter, const CAppData& settings,
                                   RifleClock& clock)
    : CTrajexDll(loader, reporter), m_settings(&settings), m_clock(&clock) {
  lastShot.Clear();
}

// Also resets the group to ten shots, removes both time limits and moves the station to the
// origin, so any other values have to be set after this call.
void CRifleSimulation::SetTarget(double distance, double diameter, double height) {
  targetDistance = distance;
  targetDiameter = diameter;
  targetHeight = height;
  m_shotsPerTarget = 10;
  m_shotTime = 0;
  m_targetTime = 0;
  for (float& v : stationPosition) v = 0;
}

void CRifleSimulation::SetStationConditions(const CWorldDefinition* layout, int target) {
  // Target 0 takes the stand of target 1. Without a layout or a stand, the station falls back to
  // the origin instead of keeping its former place.
  const LayoutStand* stand = layout ? layout->GetTargetStand(target == 0 ? 1 : target) : nullptr;
  if (stand == nullptr) {
    for (float& v : stationPosition) v = 0;
    return;
  }
  stationPosition[0] = static_cast<float>(stand->x * stand->factor);
  stationPosition[1] = static_cast<float>(stand->y * stand->factor);
  stationPosition[2] = static_cast<float>(stand->z * stand->factor);
}

// The former shooter gets the eye height back before the new one lends it, which also works when
// both are the same. The pointer is kept and used at the next call, so a shooter must be detached
// with null before being destroyed.
void CRifleSimulation::AttachAimSource(CUserDetails* shooter) {
  if (m_attached != nullptr) m_attached->ReturnEyeHeight();
  m_attached = shooter;
  if (shooter != nullptr) shooter->LendEyeHeight(shootingEyeHeight);
}

void CRifleSimulation::SetSightAdjustment(double horizontal, double vertical) {
  aimOffset[0] = horizontal;
  aimOffset[1] = vertical;
}

void CRifleSimulation::ApplySightAdjustment(float point[2]) const {
  point[0] = static_cast<float>(point[0] - aimOffset[0]);
  point[1] = static_cast<float>(point[1] - aimOffset[1]);
}

// The variant that replaces the trajectory table, which GetTrajectoryPoint reads.
int CRifleSimulation::ComputeTrajectory(RifleShotGroup& last, const SimClayResult* record,
                                        RifleTargetTracker* engineView, const LaunchRecord* wind,
                                        const CUserDetails* shooter, const CGunDetails* gun, int flags) {
  return Compute(last, record, engineView, wind, shooter, gun, flags, true);
}

int CRifleSimulation::Compute(RifleShotGroup& last, const SimClayResult* record, RifleTargetTracker* engineView,
                              const LaunchRecord* wind, const CUserDetails* shooter, const CGunDetails* gun, int flags,
                              bool keepTable) {
  if (!IsReady()) return trajex::kNotLoaded;
  // Settings and shots are separate calls on the same module, so another thread's computation in
  // between would mix two guns or winds. The lock covers the table as well.
  std::lock_guard<std::mutex> lock(m_computeLock);
  const TrajexEntries& rf = m_rf;
  const CAppData& s = *m_settings;

  if (gun != nullptr) {
    // The gun is const and the module takes plain pointers, so it is given local copies.
    BulletData bullet = gun->bullet;
    RifleData rifleRecord = gun->rifle;
    rf.RFSetBullet(&bullet);
    rf.RFSetRifle(&rifleRecord);
  }
  auto calculation = Record<CalculationData>(sizeof(CalculationData), 0);
  calculation.options = trajex::kOptionWind | trajex::kOptionCoriolis | trajex::kOptionSpinDrift;
  rf.RFSetCalculation(&calculation);

  auto location = Record<LocationData>(sizeof(LocationData), 0);
  location.latitude = s.Latitude;
  location.azimuth = 45.0f;
  location.altitude = s.Height;
  location.roughness = 1.0f;
  // The module's result counts in its low 16 bits, hence the cast before the test; the first
  // failing call ends the computation.
  if (int error = static_cast<int16_t>(rf.RFSetLocation(&location))) return error;

  auto weather = Record<MeteorologyData>(sizeof(MeteorologyData), 0);
  weather.temperature = s.Temperature;
  // Scaled by 100 for the module: a setting of 1013 is passed as 101300.
  weather.pressure = s.Pressure * 100.0f;
  weather.humidity = s.RelativeHumidity;
  weather.windDirection = wind ? wind->windDirection : 0.0f;
  weather.windSpeed = wind ? wind->windSpeed : 0.0f;
  weather.windHeight = 2.0f;
  if (int error = static_cast<int16_t>(rf.RFSetMeteorology(&weather))) return error;

  auto sights = Record<SightsData>(sizeof(SightsData), 0);
  sights.click1 = static_cast<float>(rifle::kClickDegrees);
  sights.click2 = static_cast<float>(rifle::kClickDegrees);
  sights.reticle[0] = 5.0f;
  sights.reticle[1] = 100.0f;
  sights.reticle[2] = 5.0f;
  sights.reticle[3] = 0.0f;
  if (int error = static_cast<int16_t>(rf.RFSetSights(&sights))) return error;

  const double eyeHeight = shooter ? shooter->eyeHeight : rifle::kDefaultEyeHeight;
  auto query = Record<ShotQuery>(sizeof(ShotQuery), 3);
  query.speed = static_cast<float>(gun ? gun->barrels[0].velocity : rifle::kDefaultVelocity);
  query.speedDistance = 0;
  // This range stands only when no record is given; otherwise the record's distance replaces it.
  query.range = 100.0f;
  query.groundHeight = static_cast<float>(eyeHeight);

  ShotResult answer = Record<ShotResult>(sizeof(ShotResult), 4);
  double zeroV = 0;
  if (gun != nullptr) {
    ShotQuery zero = query;
    zero.range = static_cast<float>(gun->ZeroDistance);
    ShotResult zeroAnswer = Record<ShotResult>(sizeof(ShotResult), 4);
    // Finds the correction that zeroes the gun at its own distance. If this fails the shot is
    // still computed, with no clicks and no correction.
    if (static_cast<int16_t>(rf.RFZeroShot(&zero, &zeroAnswer)) == 0) {
      zeroV = zeroAnswer.correctionV;
      // Truncated toward zero, as the sights' turrets count whole clicks.
      query.clicks1 = -static_cast<int32_t>(zeroAnswer.correctionH / sights.click1);
      // A quotient of 3.7 becomes 3 and is passed as -3 clicks.
      query.clicks2 = -static_cast<int32_t>(zeroAnswer.correctionV / sights.click2);
    }
  }

  double elevation = 0;
  double azimuth = 0;
  const float* direction = nullptr;
  if (record != nullptr) {
    direction = record->shot.gunDirection;
    elevation = ElevationOf(direction) * 180.0 / kPi;
    // A kept azimuth is read from the group before it is written back below, so it survives the
    // call.
    azimuth = (flags & rifle::kKeepAzimuth) ? last.azimuth : AzimuthOf(direction);
    query.range = record->shot.rangeAtTrigger;
    if (gun != nullptr) elevation += zeroV;
    query.inclination = static_cast<float>(elevation);
  }
  // Stored before the shots run, since PlaceImpact reads them when a keep flag is set. They
  // therefore change even if a later step fails.
  last.elevation = elevation;
  last.azimuth = azimuth;

  // Each metre to ten beyond the target, for the projector's drawing of the path.
  const float range = query.range;
  if (keepTable) m_trajectoryCount = 0;
  // For a range of 50, d runs while it is below 60. A failed distance is stored with its error
  // code, and points beyond the table's capacity are dropped.
  for (int d = 1; keepTable && static_cast<float>(d) < range + 10.0f; ++d) {
    query.range = static_cast<float>(d);
    const int error = static_cast<int16_t>(rf.RFShot(&query, &answer));
    if (m_trajectoryCount < rifle::kTrajectoryCapacity) {
      RifleTrajectoryPoint& p = m_trajectory[m_trajectoryCount++];
      p.distance = static_cast<float>(d);
      p.error = error;
      for (int i = 0; i < 3; ++i) p.position[i] = answer.position[i];
    }
  }

  query.range = range;
  const int error = static_cast<int16_t>(rf.RFShot(&query, &answer));
  // Without a record there is no direction or target to place an impact against, so the call ends
  // with the table and the module's code.
  if (record == nullptr || error != 0) return error;

  float target[3];
  if (engineView != nullptr) {
    // A moving target is looked up at the moment the bullet arrives: shot time plus the flight
    // time just computed. The distance to that place then gives the range for a second run. This
    // is one correction step, not a loop until it settles.
    if (int engineError = engineView->TargetPosition(record->trap, record->shot.shotTime + answer.time, target))
      return engineError;
    const double dx = target[0] - stationPosition[0];
    const double dy = target[1] - stationPosition[1];
    const double dz = target[2] - stationPosition[2];
    query.range = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (int again = static_cast<int16_t>(rf.RFShot(&query, &answer))) return again;
  } else {
    // Without a tracker the target stands still, at the position stored in the record.
    for (int i = 0; i < 3; ++i) target[i] = record->shot.clayAtTrigger[i];
  }

  const float eye[3] = {stationPosition[0], stationPosition[1], static_cast<float>(stationPosition[2] + eyeHeight)};
  last.PlaceImpact(eye, target, direction, answer, flags);
  return last.StoreShotRecord(*record);
}

// Takes the inputs from the frame and writes the result into lastShot, so it replaces the shot the
// panels read.
int CRifleSimulation::ComputeShot(RifleShotSource& frame, const SimClayResult* record, int flags) {
  return ComputeTrajectory(lastShot, record, frame.EngineView(), frame.WindSource(), frame.CurrentShooter(),
                           frame.CurrentGun(), flags);
}

// Answers where a shot aimed at the sample would pass the moving target. The sample holds x, y, z
// and the time; the aim is the line from the shooter's eye to it, and the resulting miss is
// carried over to the target's later position.
int CRifleSimulation::ComputeImpactPoint(RifleShotSource& frame, int trap, const float sample[4], float out[3],
                                         RifleShotGroup* shot) {
  const CUserDetails* shooter = frame.CurrentShooter();
  const double eyeHeight = shooter ? shooter->eyeHeight : rifle::kDefaultEyeHeight;
  const double d[3] = {static_cast<double>(sample[0]) - stationPosition[0],
                       static_cast<double>(sample[1]) - stationPosition[1],
                       static_cast<double>(sample[2]) - (stationPosition[2] + eyeHeight)};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  SimClayResult record{};
  record.trap = trap;
  record.shot.shotTime = sample[3];
  for (int i = 0; i < 3; ++i) {
    // A sample exactly at the eye has no direction; it stays zero and nothing is divided by 0.
    if (length > 0) record.shot.gunDirection[i] = static_cast<float>(d[i] / length);
    record.shot.clayAtTrigger[i] = sample[i];
  }
  record.shot.rangeAtTrigger = static_cast<float>(length);
  // The animation thread asks while the window thread reads lastShot and the table for the rifle
  // panels: this shot is computed into its own copy.
  RifleShotGroup computed;
  computed.Clear();
  // No tracker is passed, so the miss is measured against the sample itself. On failure neither
  // out nor the caller's group is written.
  if (int error = Compute(computed, &record, nullptr, frame.WindSource(), shooter, frame.CurrentGun(), 0, false))
    return error;
  float target[3] = {sample[0], sample[1], sample[2]};
  if (RifleTargetTracker* engine = frame.EngineView()) {
    float position[3];
    // The target is moved on by the bullet's flight time. If the tracker cannot answer, the
    // sample's own position stays.
    if (engine->TargetPosition(trap, sample[3] + computed.result.time, position) == 0)
      for (int i = 0; i < 3; ++i) target[i] = position[i];
  }
  for (int i = 0; i < 3; ++i) out[i] = target[i] + computed.miss[i];
  if (shot != nullptr) *shot = computed;
  return 0;
}

// Null outside the filled part of the table. The pointer leads into the table itself, so the next
// ComputeTrajectory changes what it shows.
const RifleTrajectoryPoint* CRifleSimulation::GetTrajectoryPoint(int i) const {
  return i >= 0 && i < m_trajectoryCount ? &m_trajectory[i] : nullptr;
}

// Projects the target's height onto the wall by similar triangles: with the wall at 5, the target
// at 50 and 1.4 high, and the eye at 1.6, the offset is 5 * -0.2 / 50 = -0.02. Flag 1 takes the
// sight adjustment off across, flag 2 off the height. A zero distance gives no height offset.
void CRifleSimulation::GetHoldOffset(float out[2], double eyeHeight, int flags) const {
  out[0] = (flags & 1) ? static_cast<float>(-aimOffset[0]) : 0.0f;
  double y = targetDistance != 0 ? m_settings->ShooterToWall * (targetHeight - eyeHeight) / targetDistance : 0.0;
  if (flags & 2) y -= aimOffset[1];
  out[1] = static_cast<float>(y);
}

void CRifleSimulation::GetTargetPosition(float out[3]) const {
  out[0] = 0;
  out[1] = static_cast<float>(targetDistance);
  out[2] = static_cast<float>(targetHeight);
}

// ---- timing ----

uint32_t CRifleSimulation::Tick() {
  const uint32_t now = m_clock->Now();
  return now == 0 ? 1 : now;  // 0 means "not set"
}

// The shot clock restarts on each call. The target clock moves only when the trigger is the
// current mode or the start is forced, and never while the group has no shots to fire.
void CRifleSimulation::StartTiming(int trigger, bool force) {
  const uint32_t now = Tick();
  if (m_shotsPerTarget > 0 && (trigger == triggerMode || force)) m_targetStart = now;
  m_shotStart = now;
}

void CRifleSimulation::FormatElapsed(uint32_t start) {
  // Tick differences are signed: the count wraps after 49.7 days.
  const int32_t ms = static_cast<int32_t>(m_clock->Now() - start);
  // Tenths are cut, not rounded: 12380 ms reads "12.3".
  m_elapsedText.Format(L"%d.%d", ms / 1000, (ms % 1000) / 100);
}

const CString& CRifleSimulation::GetShotElapsedText() {
  // With no target clock set, the text of the last measurement is returned unchanged, so a
  // finished time can still be shown.
  if (m_targetStart != 0) FormatElapsed(m_shotStart);
  return m_elapsedText;
}

const CString& CRifleSimulation::GetTargetElapsedText() {
  if (m_targetStart != 0) FormatElapsed(m_targetStart);
  return m_elapsedText;
}

bool CRifleSimulation::GetElapsedSeconds(double* out) {
  if (out == nullptr) return false;
  *out = static_cast<int32_t>(m_clock->Now() - m_targetStart) / 1000.0;
  return true;
}

bool CRifleSimulation::IsShotTimeUp() {
  // The limit is in seconds and 0 means none. The comparison is strict: a limit of 10 is up from
  // 10001 ms.
  return m_shotTime > 0 && static_cast<int32_t>(m_clock->Now() - m_shotStart) > m_shotTime * 1000;
}

bool CRifleSimulation::IsTargetTimeUp() {
  // Measured from the target's start, which NextShot leaves alone, so missed shots do not lengthen
  // the total time.
  return m_targetTime > 0 && static_cast<int32_t>(m_clock->Now() - m_targetStart) > m_targetTime * 1000;
}
