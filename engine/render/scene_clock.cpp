/*
 * Turns a date, a time of day, a latitude and a speed into the sun's position and the scene's
 * light levels. SetTime stores the start values; from then on the time is hourOfDay plus elapsed,
 * which AdvanceSceneClock works out from the milliseconds since baseTime. UpdateDaylight takes
 * that sum through ComputeSunPosition to a daylight factor from 0 to 1 and blends the night and
 * day levels with it. The clock therefore has to be advanced before the daylight is updated. A
 * dayOfYear of 0 means that no time is set, and the exports change the shared state under the
 * world lock.
 */
#include "scene_clock.h"

#include <cmath>
#include <mutex>

#include "frame.h"
#include "render_state.h"
#include "scene_store.h"

namespace vk::engine {

namespace {

// Days of the year before each month, row 1 for leap years. 1 March is day 59 + 1 = 60 in a common
// year and 60 + 1 = 61 in a leap year.
const uint16_t kDaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                     {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

constexpr int kTableYears = 41;  // 1980 to 2020
const float kMeanAnomaly[kTableYears] = {
    -3.7737f, -3.0452f, -3.302f,  -3.5583f, -3.814f,  -3.0836f, -3.3383f, -3.5927f, -3.847f,  -3.1157f, -3.3702f,
    -3.6251f, -3.8804f, -3.1507f, -3.4071f, -3.664f,  -3.9212f, -3.193f,  -3.4505f, -3.7078f, -4.0158f, -3.1265f,
    -3.4846f, -3.7808f, -3.9326f, -3.1849f, -3.6272f, -3.79f,   -4.082f,  -3.0655f, -3.612f,  -3.8975f, -4.0376f,
    -3.235f,  -3.5981f, -3.8099f, -4.1094f, -3.3732f, -3.5958f, -3.9178f, -4.1623f};
const float kLongitude[kTableYears] = {
    1.3509f,  1.3506f,  1.3503f,  1.35f,    1.3497f,  1.3494f,  1.3491f,  1.3488f, 1.3485f,  1.3482f,  1.3479f,
    1.3476f,  1.3473f,  1.347f,   1.3467f,  1.3464f,  1.3461f,  1.3458f,  1.3455f, 1.3452f,  1.34401f, 1.3461f,
    1.34428f, 1.34327f, 1.34473f, 1.34472f, 1.34109f, 1.34246f, 1.34158f, 1.346f,  1.34099f, 1.34016f, 1.342f,
    1.34306f, 1.34095f, 1.34142f, 1.33997f, 1.33998f, 1.34038f, 1.33896f, 1.33892f};

bool LeapIndex(int yearIndex) { return yearIndex % 4 == 0; }  // 1980 is a leap year; so is every fourth to 2096

// Days from the standard epoch (2000 January 1, 12h) to 0h on January 0 of the year.
double DaysToYearStart(int year) {
  // January counts as month 10 of the year before, which puts the leap day at the end of the
  // counted year. For 2000 dayNumber comes to 2451545; half a day back to 0h and one day back to
  // January 0 give -1.5.
  const long y = year + 4800 - 1, m = 10;  // January, counted from March
  const long dayNumber = 1 + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  return static_cast<double>(dayNumber) - 0.5 - 1.0 - 2451545.0;
}

RenderState& R(EngineState& e) { return Renderer(e); }
SceneClock& Clock(EngineState& e) { return R(e).clock; }

// Half a cosine wave from 0 at nightElevation to 1 at dayElevation, 0.5 midway. The two early
// returns leave the division just the case night < elevation < day, so its divisor is above zero.
float Daylight(const SceneClock& c, float elevation) {
  if (elevation <= c.nightElevation) return 0;
  if (elevation >= c.dayElevation) return 1;
  return (Cosf((c.dayElevation - elevation) * kPi / (c.dayElevation - c.nightElevation)) + 1) * 0.5f;
}

}  // namespace

float MeanAnomalyOffset(int yearIndex) {
  if (yearIndex >= 0 && yearIndex < kTableYears) return kMeanAnomaly[yearIndex];
  // The sun's mean anomaly: 357.5291 degrees at the epoch, 0.98560028 degrees a day.
  double m = std::fmod(357.5291 + 0.98560028 * DaysToYearStart(kFirstClockYear + yearIndex), 360.0);
  // Brought into the range above -180 up to 180, as the tabled values are: for 2021 about 356.59
  // becomes -3.41, close to its neighbours in the table.
  if (m > 180) m -= 360;
  if (m <= -180) m += 360;
  return static_cast<float>(m);
}

float LongitudeOffset(int yearIndex) {
  if (yearIndex >= 0 && yearIndex < kTableYears) return kLongitude[yearIndex];
  // The longitude of the perihelion: 282.9404 degrees at the epoch, 4.70935e-5 degrees a day.
  const double perihelion = 282.9404 + 4.70935e-5 * DaysToYearStart(kFirstClockYear + yearIndex);
  return static_cast<float>((360.0 - perihelion) * 3.14159265358979 / 180.0);
}

void ResetSceneClock(EngineState& e) {
  Clock(e) = SceneClock{};
  e.world.light.dayOfYear = 0;
}

// Works from the mean anomaly M through the sun's longitude L and its right ascension A to the
// hour angle H and the declination D, all in radians, then turns these into azimuth and elevation
// for the latitude. In summer time the hour is first put back by one. 0.9175 and 0.3978 are the
// cosine and sine of the tilt of the earth's axis.
float ComputeSunPosition(EngineState& e, float hour) {
  const SceneClock& c = Clock(e);
  LightState& l = e.world.light;
  const float h = c.summerTime != 0 ? hour - 1 : hour;
  const float M = ((h / 24 + l.dayOfYear) * 0.9856f + MeanAnomalyOffset(c.yearIndex)) * kPi / 180;
  const float X = M - LongitudeOffset(c.yearIndex);
  const float L = (Sinf(2.0 * M) * 0.02f + Sinf(M) * 1.916f) * kPi / 180 + X;
  const float A = Atanf(Tanf(L) * 0.9175);
  float H = h * kPi / 12 + X - kPi - A;
  // The arctangent gives A in the right half circle or the opposite one; differing signs of the
  // sines show the opposite one, and half a turn on H makes up for it.
  if (Sinf(A) * Sinf(L) < 0) H += kPi;
  const float D = Asinf(Clamp1(Sinf(L) * 0.3978f));
  const float P = c.latitude;
  const float Y = Tanf(P) * Cosf(H) - Tanf(D);
  float azimuth = Atanf(Sinf(H) / (std::fabs(Cosf(P)) * Y));
  // The azimuth runs clockwise from north. At noon on latitude 50 with D = 0, H is 0 and Y is
  // positive, so the half turn gives due south.
  if (Y > 0) azimuth += kPi;
  l.sunAzimuth = azimuth;
  return Asinf(Clamp1(Sinf(D) * Sinf(P) + Cosf(P) * Cosf(H) * Cosf(D)));
}

void UpdateDaylight(EngineState& e, uint32_t now) {
  SceneClock& c = Clock(e);
  LightState& l = e.world.light;
  l.sunElevation = ComputeSunPosition(e, c.hourOfDay + c.elapsed);
  l.daylight = Daylight(c, l.sunElevation);
  ComputeLightDirection(e.world);
  const float f = l.daylight;
  const float ambient = l.nightAmbient + (l.dayAmbient - l.nightAmbient) * f;
  const float sky = l.nightSky + (l.daySky - l.nightSky) * f;
  const float diffuse = l.dayDiffuse * f, specular = l.daySpecular * f;
  // The levels are recorded in the background list, so it is marked for compiling when one of them
  // differs; the comparison has to come before the new values are stored.
  if (ambient != l.ambient || sky != l.sky || diffuse != l.diffuse || specular != l.specular)
    e.world.store.pending |= kPendingBackgroundLists;
  l.ambient = ambient, l.sky = sky, l.diffuse = diffuse, l.specular = specular;
  c.lastSunUpdate = now;
}

// Elapsed is worked out anew from baseTime on each call, so frequent calls add up no rounding
// errors. 36000 ms at speed 100 are 360 tenths, times 100 / 36000 = 1 hour. The unsigned
// difference stays right when the millisecond counter wraps once.
void AdvanceSceneClock(EngineState& e, uint32_t now) {
  SceneClock& c = Clock(e);
  LightState& l = e.world.light;
  // The clock moves in whole tenths of a second.
  c.elapsed = static_cast<float>((now - c.baseTime) / 100) * c.speed / 36000;  // NOLINT(bugprone-integer-division)
  if (c.elapsed + c.hourOfDay < 24) return;
  ++l.dayOfYear;
  // What lies past midnight becomes the new start hour: 20 + 5 gives 1. After 50 hours 26 is left,
  // and the next call folds in the second day.
  c.hourOfDay = c.elapsed - 24 + c.hourOfDay;
  if (l.dayOfYear > (LeapIndex(c.yearIndex) ? 366 : 365)) {
    // The clock goes on into the next year as far as its years go.
    if (c.yearIndex < kLastClockYear - kFirstClockYear) ++c.yearIndex;
    l.dayOfYear = 1;
  }
  c.baseTime = now;
  c.elapsed = 0;
}

bool SceneClockRuns(EngineState& e) { return e.world.light.dayOfYear != 0 && Clock(e).speed != 0; }

bool SunUpdateDue(EngineState& e, uint32_t now) {
  const SceneClock& c = Clock(e);
  if (!SceneClockRuns(e)) return false;
  // The interval is in minutes of scene time: at speed 60, 4000 ms make 4 minutes. An interval of
  // 0 is due at once while the clock runs.
  return static_cast<float>(now - c.lastSunUpdate) * c.speed / 60000 >= static_cast<float>(c.updateInterval);
}

void AdvanceSun(EngineState& e, uint32_t now) {
  AdvanceSceneClock(e, now);
  UpdateDaylight(e, now);
}

uint16_t SetTime(EngineState& e, const SunPosition* p) {
  if (p == nullptr) return vk::kBadTime;
  if (p->day == 0 || p->day > 31 || p->month == 0 || p->month > 12 || p->year < kFirstClockYear ||
      p->year > kLastClockYear || p->hour > 23 || p->minute > 59)
    return vk::kBadTime;
  // Written as a negated comparison so that a NaN is refused too, as with the speed below. The
  // poles are excluded because the tangent of the latitude is needed.
  if (!(std::fabs(p->latitude) < 90)) return vk::kBadLocation;
  if (!(p->speed >= 0)) return vk::kBadTimeSpeedUpFactor;
  std::unique_lock<vk::SharedMutex> hold(e.world.lock);
  SceneClock& c = Clock(e);
  const uint32_t now = R(e).platform->Milliseconds();
  c.yearIndex = static_cast<uint16_t>(p->year - kFirstClockYear);
  e.world.light.dayOfYear = static_cast<uint16_t>(p->day + kDaysBefore[LeapIndex(c.yearIndex) ? 1 : 0][p->month - 1]);
  c.nightElevation = p->nightElevation * kDegree;
  c.dayElevation = p->dayElevation * kDegree;
  c.latitude = p->latitude * kDegree;
  c.summerTime = p->summerTime;
  c.hourOfDay = static_cast<float>(p->hour) + static_cast<float>(p->minute) / 60;
  c.baseTime = now;
  c.elapsed = 0;
  UpdateDaylight(e, now);
  c.speed = p->speed;
  c.updateInterval = p->updateInterval;
  hold.unlock();
  WakePacedWindows(e);
  return 0;
}

uint16_t SetSpeed(EngineState& e, float speed, uint32_t interval) {
  if (e.world.light.dayOfYear == 0) return vk::kNoTimeSet;
  if (!(speed >= 0)) return vk::kBadTimeSpeedUpFactor;
  std::unique_lock<vk::SharedMutex> hold(e.world.lock);
  SceneClock& c = Clock(e);
  const uint32_t now = R(e).platform->Milliseconds();
  // The time gone by is folded in at the old speed first. Otherwise 2 hours passed at speed 1
  // would turn into 20 on a change to speed 10.
  AdvanceSceneClock(e, now);
  UpdateDaylight(e, now);
  c.hourOfDay += c.elapsed;
  c.elapsed = 0;
  c.baseTime = now;
  c.speed = speed;
  c.updateInterval = interval & 0xFFFF;
  hold.unlock();
  WakePacedWindows(e);
  return 0;
}

uint16_t GetTime(EngineState& e, SceneTimeReport* report) {
  LightState& l = e.world.light;
  if (l.dayOfYear == 0) return vk::kNoTimeSet;
  std::unique_lock<vk::SharedMutex> hold(e.world.lock);
  SceneClock& c = Clock(e);
  const uint32_t now = R(e).platform->Milliseconds();
  AdvanceSceneClock(e, now);
  const uint16_t* before = kDaysBefore[LeapIndex(c.yearIndex) ? 1 : 0];
  // Finds the last month that starts before the day: day 60 of a leap year passes 31 but not 60,
  // so it is 29 February.
  int month = 0;
  while (month < 11 && before[month + 1] < l.dayOfYear) ++month;
  const uint16_t day = static_cast<uint16_t>(l.dayOfYear - before[month]);
  const uint16_t year = static_cast<uint16_t>(c.yearIndex + kFirstClockYear);
  const float hours = c.elapsed + c.hourOfDay;
  const float hour = std::floor(hours);
  int16_t updated = 0;
  // The sun is brought up to date even when report is null.
  if (SunUpdateDue(e, now)) {
    AdvanceSceneClock(e, now);
    UpdateDaylight(e, now);
    updated = 1;
  }
  if (report != nullptr) {
    report->daylight = l.daylight;
    report->day = day;
    report->month = static_cast<uint16_t>(month + 1);
    report->year = year;
    report->hour = static_cast<uint16_t>(hour);
    // The small addend keeps a minute that rounding left at 19.99999 from being reported as 19.
    report->minute = static_cast<uint16_t>(std::floor((hours - hour) * 60 + 0.0001f));
    report->updated = updated;
  }
  return 0;
}

uint16_t SetNorth(EngineState& e, float degrees) {
  std::unique_lock<vk::SharedMutex> hold(e.world.lock);
  LightState& l = e.world.light;
  const float a = degrees * kDegree;
  // 0 degrees gives (0, 1) and 90 degrees (1, 0); the z part is kept.
  const Vec3 north{Sinf(a), Cosf(a), l.north.z};
  if (north.x != l.north.x || north.y != l.north.y) {
    l.north = north;
    ComputeLightDirection(e.world);
  }
  return 0;
}

}  // namespace vk::engine
