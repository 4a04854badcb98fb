// The scene clock and the sun on an injected millisecond clock: the sun's place against the
// values the clock is known for and against an independent solar formula, the calendar, summer
// time, speed and the night.
#include <cmath>

#include "render_fixture.h"
#include "scene_clock.h"

namespace vk::engine::testing {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

SunPosition At(int year, int month, int day, int hour, int minute, float latitude, float speed = 0, int16_t summer = 0,
               uint32_t interval = 1) {
  SunPosition p{};
  p.latitude = latitude;
  p.nightElevation = -6;
  p.dayElevation = 10;
  p.speed = speed;
  p.day = static_cast<uint16_t>(day);
  p.month = static_cast<uint16_t>(month);
  p.year = static_cast<int16_t>(year);
  p.hour = static_cast<uint16_t>(hour);
  p.minute = static_cast<uint16_t>(minute);
  p.summerTime = summer;
  p.updateInterval = interval;
  return p;
}

// An independent low-precision solar position (the almanac's formulas from the day number since
// 2000 January 1.5): elevation and azimuth (degrees, clockwise from north, 0 to 360) at a
// longitude of 0 for a time in universal hours.
void ReferenceSun(int year, int month, int day, double hours, double latitude, double* elevation, double* azimuth) {
  const long a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
  const long jdn = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  const double n = static_cast<double>(jdn) - 0.5 + hours / 24 - 2451545.0;
  const double L = 280.460 + 0.9856474 * n, g = (357.528 + 0.9856003 * n) * kRad;
  const double lambda = (L + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kRad;
  const double epsilon = (23.439 - 0.0000004 * n) * kRad;
  const double alpha = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda));
  const double delta = std::asin(std::sin(epsilon) * std::sin(lambda));
  const double H = (280.46061837 + 360.98564736629 * n) * kRad - alpha;
  const double phi = latitude * kRad;
  *elevation = std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(H)) / kRad;
  double az = std::atan2(-std::sin(H) * std::cos(delta),
                         std::sin(delta) * std::cos(phi) - std::cos(delta) * std::sin(phi) * std::cos(H)) /
              kRad;
  *azimuth = az < 0 ? az + 360 : az;
}

double Degrees(float radians) { return radians / kRad; }
double Bearing(float radians) {
  double d = std::fmod(Degrees(radians), 360.0);
  return d < 0 ? d + 360 : d;
}
double AngleBetween(double a, double b) {
  double d = std::fabs(a - b);
  return d > 180 ? 360 - d : d;
}

class Clock : public RenderTest {
 protected:
  uint16_t Set(const SunPosition& p) { return SetTime(engine, &p); }
  LightState& light() { return engine.world.light; }
  SceneTimeReport Report() {
    SceneTimeReport t{};
    EXPECT_EQ(GetTime(engine, &t), 0);
    return t;
  }
};

TEST_F(Clock, TheSunOnMidsummerAndMidwinterDays) {
  struct Case {
    int month, day, hour;
    double elevation, azimuth;
  };
  const Case cases[] = {{6, 21, 12, 61.9, 179}, {6, 21, 18, 18.4, 285}, {12, 21, 12, 15.1, -1}};
  for (const Case& c : cases) {
    ASSERT_EQ(Set(At(2000, c.month, c.day, c.hour, 0, 51.5f)), 0);
    EXPECT_NEAR(Degrees(light().sunElevation), c.elevation, 0.15) << c.month << "/" << c.day << " " << c.hour;
    if (c.azimuth >= 0) {
      EXPECT_NEAR(Bearing(light().sunAzimuth), c.azimuth, 0.6) << c.hour;
    }
  }
}

TEST_F(Clock, AgreesWithAnIndependentSolarFormulaFrom1980To2050) {
  double worst = 0;
  for (int year = 1980; year <= 2050; year += 3)
    for (int month : {1, 3, 6, 9, 11})
      for (int hour : {7, 10, 13, 16}) {
        const float latitude = year % 2 == 0 ? 51.5f : -33.9f;
        const int day = 3 + (year + month) % 25;
        ASSERT_EQ(Set(At(year, month, day, hour, 30, latitude)), 0);
        double elevation = 0, azimuth = 0;
        ReferenceSun(year, month, day, hour + 0.5, latitude, &elevation, &azimuth);
        const double e = std::fabs(Degrees(light().sunElevation) - elevation);
        // The clock's formula and the almanac's agree far better than the 0.3 degrees asked.
        EXPECT_LT(e, 0.05) << year << "-" << month << "-" << day << " " << hour << ":30 at " << latitude;
        worst = std::max(worst, e);
        if (elevation > 2) {
          EXPECT_LT(AngleBetween(Bearing(light().sunAzimuth), azimuth), 0.05)
              << year << "-" << month << "-" << day << " " << hour << ":30 at " << latitude;
        }
      }
  RecordProperty("worst_elevation_difference_degrees", std::to_string(worst));
}

TEST_F(Clock, YearlyConstantsBeyondTheTableFollowOnFromIt) {
  // The table's last values and the worked-out ones a year on differ as one year's motion does.
  EXPECT_NEAR(LongitudeOffset(41), LongitudeOffset(40) - 0.0003, 0.0001);
  EXPECT_NEAR(MeanAnomalyOffset(41), MeanAnomalyOffset(40) + 366 * 0.98560028 - 360, 0.05);
  EXPECT_NEAR(MeanAnomalyOffset(42), MeanAnomalyOffset(41) + 365 * 0.98560028 - 360, 0.01);
}

TEST_F(Clock, DatesAndTheirErrors) {
  struct Case {
    SunPosition p;
    uint16_t error;
  };
  const Case cases[] = {
      {At(2000, 2, 31, 12, 0, 51.5f), 0},  // the day may pass the month's end
      {At(2000, 2, 0, 12, 0, 51.5f), 25},     {At(2000, 2, 32, 12, 0, 51.5f), 25}, {At(2000, 0, 1, 12, 0, 51.5f), 25},
      {At(2000, 13, 1, 12, 0, 51.5f), 25},    {At(1979, 6, 1, 12, 0, 51.5f), 25},  {At(2100, 6, 1, 12, 0, 51.5f), 25},
      {At(2026, 6, 1, 12, 0, 51.5f), 0},      {At(2099, 12, 31, 12, 0, 51.5f), 0}, {At(2000, 6, 1, 24, 0, 51.5f), 25},
      {At(2000, 6, 1, 12, 60, 51.5f), 25},    {At(2000, 6, 1, 12, 0, 90), 26},     {At(2000, 6, 1, 12, 0, -90), 26},
      {At(2000, 6, 1, 12, 0, 51.5f, -1), 28},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Set(c.p), c.error) << c.p.year << "-" << c.p.month << "-" << c.p.day << " " << c.p.hour << ":"
                                 << c.p.minute << " " << c.p.latitude;
  ASSERT_EQ(Set(At(2000, 2, 31, 12, 0, 51.5f)), 0);
  EXPECT_EQ(light().dayOfYear, 62);
  SceneTimeReport t = Report();
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 2);
  ASSERT_EQ(Set(At(2001, 2, 31, 12, 0, 51.5f)), 0);
  EXPECT_EQ(light().dayOfYear, 62);  // 31 + 31: no leap day in 2001
  // A refused call leaves the clock as it was.
  EXPECT_EQ(Set(At(2000, 6, 1, 12, 0, 95)), 26);
  EXPECT_EQ(light().dayOfYear, 62);
}

TEST_F(Clock, BeforeTheClockIsSet) {
  SceneTimeReport t{};
  EXPECT_EQ(GetTime(engine, &t), vk::kNoTimeSet);
  EXPECT_EQ(SetSpeed(engine, 1, 1), vk::kNoTimeSet);
  EXPECT_FALSE(SunUpdateDue(engine, 1000000));
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f)), 0);
  EXPECT_EQ(SetSpeed(engine, -2, 1), vk::kBadTimeSpeedUpFactor);
}

TEST_F(Clock, RunsAtItsSpeedAndReportsTheTime) {
  windows.now = 100000;
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f, 60, 0, 5)), 0);  // a minute a second
  windows.now += 90 * 1000;                                    // 90 minutes of scene time
  SceneTimeReport t = Report();
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.updated, 1);  // due: every 5 scene minutes
  double elevation = 0, azimuth = 0;
  ReferenceSun(2000, 6, 21, 13.5, 51.5, &elevation, &azimuth);
  EXPECT_NEAR(Degrees(light().sunElevation), elevation, 0.3);
  t = Report();
  EXPECT_EQ(t.updated, 0);
  windows.now += 4 * 1000;
  EXPECT_FALSE(SunUpdateDue(engine, windows.now));
  windows.now += 1000;
  EXPECT_TRUE(SunUpdateDue(engine, windows.now));

  // Speed 0 stops it: the same time on every call, and the sun is never due.
  ASSERT_EQ(SetSpeed(engine, 0, 5), 0);
  const SceneTimeReport stopped = Report();
  windows.now += 3600 * 1000;
  t = Report();
  EXPECT_EQ(t.hour, stopped.hour);
  EXPECT_EQ(t.minute, stopped.minute);
  EXPECT_EQ(t.updated, 0);
  EXPECT_FALSE(SunUpdateDue(engine, windows.now));
}

TEST_F(Clock, TheYearRollsOverAndGoesOnPast2020) {
  windows.now = 1000;
  // An hour a second; the sun is not due within these calls (each due update advances the clock
  // once more).
  ASSERT_EQ(Set(At(2020, 12, 31, 23, 59, 51.5f, 3600, 0, 60000)), 0);
  windows.now += 2000;
  SceneTimeReport t = Report();
  EXPECT_EQ(t.year, 2021);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(light().dayOfYear, 1);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 59);
  // One day is taken per call: a clock far ahead catches up over the following calls.
  windows.now += 48 * 1000;
  Report();
  EXPECT_EQ(light().dayOfYear, 2);
  Report();
  EXPECT_EQ(light().dayOfYear, 3);
}

TEST_F(Clock, SummerTimeNoonIsElevenStandard) {
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f, 0, 1)), 0);
  const float summerNoon = light().sunElevation, summerAzimuth = light().sunAzimuth;
  ASSERT_EQ(Set(At(2000, 6, 21, 11, 0, 51.5f)), 0);
  EXPECT_FLOAT_EQ(light().sunElevation, summerNoon);
  EXPECT_FLOAT_EQ(light().sunAzimuth, summerAzimuth);
}

TEST_F(Clock, DaylightLightsTheSceneAndTheNightHidesTheSun) {
  // A sun disc that follows the sun (MOVE LIGHT), beside an ordinary cube.
  ASSERT_EQ(Scene("PUSH\nMOVE LIGHT\nCUBE\nPOP\nCUBE"), 0);
  SceneObject& sun = engine.world.store.objects[0];
  ASSERT_TRUE(sun.flags & kPropSunFollowing);
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f)), 0);
  EXPECT_EQ(light().daylight, 1);
  EXPECT_FLOAT_EQ(light().sky, 1);
  EXPECT_FALSE(sun.flags & 0x4000);
  const Vec3 dayLight = light().position;
  const Vec3 dayCorner = engine.world.store.vertices[sun.firstVertex];

  // Twilight: a factor between 0 and 1 scales the levels.
  ASSERT_EQ(Set(At(2000, 6, 21, 21, 0, 51.5f)), 0);
  EXPECT_GT(light().daylight, 0);
  EXPECT_LT(light().daylight, 1);
  EXPECT_NEAR(light().sky, 0.1 + 0.9 * light().daylight, 1e-6);
  EXPECT_NEAR(light().diffuse, light().daylight, 1e-6);

  // Night: no daylight, the sun's object hidden, the light where it was.
  engine.world.store.pending = 0;
  ASSERT_EQ(Set(At(2000, 12, 21, 1, 0, 51.5f)), 0);
  EXPECT_EQ(light().daylight, 0);
  EXPECT_TRUE(sun.flags & 0x4000);
  EXPECT_FLOAT_EQ(light().sky, 0.1f);
  EXPECT_NE(engine.world.store.pending & 1, 0u);
  const Vec3 nightLight = light().position;
  const Vec3 nightCorner = engine.world.store.vertices[sun.firstVertex];
  ASSERT_EQ(Set(At(2000, 12, 21, 2, 0, 51.5f)), 0);
  EXPECT_TRUE(NearV(light().position, nightLight));
  EXPECT_TRUE(NearV(engine.world.store.vertices[sun.firstVertex], nightCorner));
  // The first daylight after moves both.
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f)), 0);
  EXPECT_FALSE(sun.flags & 0x4000);
  EXPECT_TRUE(NearV(light().position, dayLight, 1));
  EXPECT_TRUE(NearV(engine.world.store.vertices[sun.firstVertex], dayCorner, 1));
  (void)dayCorner;
}

TEST_F(Clock, NorthTurnsTheLight) {
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f)), 0);  // the sun in the south
  const Vec3 before = light().position;
  EXPECT_LT(before.y, 0);
  ASSERT_EQ(SetNorth(engine, 90), 0);  // north is +x now: the sun in -x
  EXPECT_NEAR(light().position.x / Length(light().position), before.y / Length(before), 1e-3);
  EXPECT_NEAR(light().position.z, before.z, 1);
}

TEST_F(Clock, FramesMoveTheSunWhenItIsDue) {
  windows.now = 5000;
  ASSERT_EQ(Set(At(2000, 6, 21, 12, 0, 51.5f, 600, 0, 10)), 0);  // ten minutes a second
  RenderWindow* w = nullptr;
  ASSERT_EQ(WindowRecord(engine, Window(1), &w), 0);
  ASSERT_EQ(RenderFrame(engine, *w), 0);
  const float noon = light().sunElevation;
  windows.now += 500;  // five scene minutes: not yet
  ASSERT_EQ(RenderFrame(engine, *w), 0);
  EXPECT_EQ(light().sunElevation, noon);
  windows.now += 60 * 1000;  // ten scene hours
  gl.calls.clear();
  ASSERT_EQ(RenderFrame(engine, *w), 0);
  EXPECT_LT(light().sunElevation, noon);
  EXPECT_EQ(RecordingGl::Count(gl.calls, "NewList"), 2u);  // the lights changed: background and shadows
}

}  // namespace
}  // namespace vk::engine::testing
