// The engine set-up records CAppData builds, checked by their bytes at the places the engine
// reads them: the environment record it keeps (defaults, keyed settings, calibration values
// applied), and the physical, room, shooter and simulator records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

using vk::testing::CalPoint;

using vk::testing::FakePlatform;

// Reads by byte offset and not by member, so a field that moves within the record fails the test
// although its name still compiles. memcpy is used because an offset need not be aligned for the
// type.
template <class R>
float F32(const R& r, size_t at) {
  float v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + at, sizeof v);
  return v;
}
template <class R>
int32_t I32(const R& r, size_t at) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + at, sizeof v);
  return v;
}
// Returns int, so the values compare with plain literals without a mix of signed and unsigned.
template <class R>
int U16(const R& r, size_t at) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + at, sizeof v);
  return v;
}
// Keeps the sign, which U16 would lose: the bytes FF FF read as -1 here and as 65535 there.
template <class R>
int I16(const R& r, size_t at) {
  int16_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + at, sizeof v);
  return v;
}
template <class R>
int U8(const R& r, size_t at) {
  return reinterpret_cast<const unsigned char*>(&r)[at];
}

// The platform is declared before the app because the app is built on it; members are destroyed in
// reverse order, so it also outlives the app. SetDefaults(2) fills the environment record, which
// mode 1 does not touch.
struct Started {
  FakePlatform platform;
  std::unique_ptr<CAppData> app;
  Started() {
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
  }
};

struct FloatAt {
  size_t offset;
  float value;
};

TEST(EngineRecords, EnvironmentDefaultsAreAtTheirPlaces) {
  Started s;
  const EnvironmentRecord& e = s.app->GetEnvironmentRecord();
  // The leading number equals the byte length up to the end of the last field checked: the mirror
  // flag at 992 takes two bytes, which gives 994. The other records below begin in the same way.
  EXPECT_EQ(I32(e, 0), 994);
  const FloatAt floats[] = {
      {24, 9.80665f},
      {28, 1.25f},
      {32, 344.0f},  // physics constants
      {120, 0},
      {124, 0.02f},
      {128, 0},
      {132, 0.04f},  // barrel pairs
      {136, 0},
      {140, 0},
      {144, 0},
      {148, 0},  //
      {152, 0.98f},
      {156, 0.025f},
      {164, 0},
      {168, 0},  // lengths, muzzle angles
      {172, 1.5f},
      {176, 4.0f},
      {180, 4.0f},
      {184, 4.0f},  // general values
      {188, -0.06435f},
      {192, 0.02745f},
      {196, 0.05026f},  // head 1 pivot
      {380, 0.06065f},
      {384, 0.02745f},
      {388, 0.05026f},  // head 2 pivot
      {188 + 184, 0.758f},
      {380 + 184, 0.758f},  // view half-widths
      {572, 0.00833f},
      {576, 0.02069f},
      {580, -0.025f},  // laser exit
      {584, -0.00804f},
      {588, 0.02031f},
      {592, -0.0226f},  // imager
      {988, 1.0f},      // servo mark distance
  };
  // Compared exactly and not within a tolerance, since the engine must receive the very same
  // float.
  for (const FloatAt& f : floats) EXPECT_EQ(F32(e, f.offset), f.value) << f.offset;
  EXPECT_EQ(U16(e, 160), 1);  // barrel in use
  // The two heads lie 192 bytes apart, and 380 + 192 = 572 is where the laser exit begins. Offsets
  // inside a head are the same for both.
  for (size_t head : {188u, 380u}) {
    SCOPED_TRACE(head);
    const int limits[4] = {163, 123, 163, 123};
    // The four limits follow the three pivot floats, hence the 12.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U16(e, head + 12 + 2 * i), limits[i]);
    // The table fills the bytes from 20 to 148: 32 entries of two 16-bit numbers each.
    for (size_t at = head + 20; at < head + 148; at += 2) EXPECT_EQ(U16(e, at), 0) << at;  // head table
    EXPECT_EQ(U16(e, head + 148), 1);
    EXPECT_EQ(U16(e, head + 150), 1);
    EXPECT_EQ(U16(e, head + 152), 1);  // imager type
    EXPECT_EQ(U8(e, head + 154), 0);
    EXPECT_EQ(U8(e, head + 155), 0);
    EXPECT_EQ(U16(e, head + 188), 2000);
    EXPECT_EQ(U16(e, head + 190), 2000);
  }
  EXPECT_EQ(U16(e, 596), 10);  // P
  EXPECT_EQ(U16(e, 598), 4);   // H
  EXPECT_EQ(U16(e, 984), 0);
  EXPECT_EQ(U16(e, 992), 1);  // mirror flag
  EXPECT_EQ(s.app->targetTableCount, 0);

  // Mode 1 (the configuration dialog's defaults) leaves the unit's record alone.
  s.app->environment.markDistance = 1.7f;
  // The 1.7 differs from the default of 1.0, so a mode 1 call that reset the record would show
  // here.
  s.app->SetDefaults(1);
  EXPECT_EQ(s.app->environment.markDistance, 1.7f);
}

TEST(EngineRecords, KeyedSettingsAreWrittenIntoTheEnvironmentRecordWhenHandedOut) {
  Started s;
  CAppData& a = *s.app;
  struct Setting {
    float* value;
    size_t offset;
  };
  // The offsets leave a gap from 24 to 35, where the physics constants lie. Writing the settings
  // as one solid block would overwrite them.
  const Setting settings[] = {
      {&a.Latitude, 4},
      {&a.Height, 8},
      {&a.Temperature, 12},
      {&a.RelativeHumidity, 16},
      {&a.Pressure, 20},
      {&a.MinCD, 36},
      {&a.MaxCD, 40},
      {&a.MaxMach, 44},
      {&a.CDCurvePower, 48},
      {&a.ShooterToWall, 52},
      {&a.ShooterHeight, 56},
      {&a.SimulatorToRight, 60},
      {&a.SimulatorToWall, 64},
      {&a.SimulatorHeight, 68},
      {&a.SimulatorCentrePos, 72},
      {&a.SimulatorCentreHeight, 76},
      {&a.TiltAngle, 80},
      {&a.CeilingHeight, 84},
      {&a.UsableWall, 88},
      {&a.UsableWallLeft, 92},
      {&a.UsableWallRight, 96},
      {&a.UsableCeiling, 100},
      {&a.UsableCeilingLeft, 104},
      {&a.UsableCeilingRight, 108},
      {&a.SlopeHeight, 112},
      {&a.SlopeLength, 116},
  };
  float v = 0.25f;
  // Each setting gets a value of its own, 1.25, 2.25 and so on, so two exchanged fields are
  // noticed. Steps of a whole number from a quarter are exact in a float.
  for (const Setting& s : settings) *s.value = (v += 1.0f);
  const EnvironmentRecord& e = a.GetEnvironmentRecord();
  // Starts the same sequence again; the second loop has to walk the table in the same order as the
  // first.
  v = 0.25f;
  for (const Setting& s : settings) EXPECT_EQ(F32(e, s.offset), v += 1.0f) << s.offset;
  EXPECT_EQ(F32(e, 24), 9.80665f);  // the constants between them stay

  // A setting changed later reaches the record at its next hand-out.
  a.ShooterHeight = 1.55f;
  EXPECT_EQ(F32(a.GetEnvironmentRecord(), 56), 1.55f);
}

TEST(EngineRecords, PhysicalRecord) {
  Started s;
  s.app->Latitude = 48.5f;
  s.app->Height = 320.0f;
  s.app->Temperature = 12.5f;
  s.app->RelativeHumidity = 71.0f;
  s.app->Pressure = 990.0f;  // not passed: the engine computes it
  PhysicalRecord r;
  // Filled with a pattern first, so a field that GetPhysicalRecord leaves unwritten reads as 0x5A
  // bytes and not as a zero that happens to be right.
  std::memset(&r, 0x5A, sizeof r);
  s.app->GetPhysicalRecord(&r);
  EXPECT_EQ(I32(r, 0), 56);
  EXPECT_EQ(I32(r, 4), 0);
  // Offset 24, right after the humidity, must hold 0 and not the 990 set above. The values from 40
  // on do not come from the settings made in this test.
  const FloatAt expected[] = {{8, 48.5f}, {12, 320.0f}, {16, 12.5f}, {20, 71.0f}, {24, 0},     {28, 0},
                              {32, 0},    {36, 0},      {40, 0.44f}, {44, 1.03f}, {48, 1.73f}, {52, 10.0f}};
  for (const FloatAt& f : expected) EXPECT_EQ(F32(r, f.offset), f.value) << f.offset;
}

TEST(EngineRecords, RoomRecord) {
  Started s;
  CAppData& a = *s.app;
  a.SimulatorToRight = 0.5f;
  a.UsableWallLeft = 2.5f;
  a.UsableWallRight = 2.5f;
  a.SimulatorHeight = 1.1f;
  a.SimulatorToWall = 1.6f;
  a.SimulatorCentrePos = 0.7f;  // not in the room record: the aim point across is 0
  a.SimulatorCentreHeight = 1.2f;
  a.TiltAngle = 3.0f;
  a.CeilingHeight = 2.6f;
  a.ShooterToWall = 2.3f;
  a.SideWallLeft = 1.25f;
  a.SideWallRight = 0.75f;
  a.SlopeHeight = -0.4f;
  a.SlopeLength = 0.9f;
  a.SimInverted = 1;
  RoomRecord r;
  std::memset(&r, 0x5A, sizeof r);
  a.GetRoomRecord(&r);
  EXPECT_EQ(I32(r, 0), 78);
  EXPECT_EQ(I32(r, 4), 1);
  // The wall widths are shifted by SimulatorToRight: 2.5 + 0.5 = 3.0 to the left at 44 and 2.5 -
  // 0.5 = 2.0 to the right at 48. The pair at 52 and 56 is expected to be the same, although this
  // test sets no ceiling widths.
  const FloatAt expected[] = {
      {8, 0},     {12, 1.1f}, {16, 1.6f}, {20, 0},    {24, 1.2f},  {28, 3.0f},  {32, 2.6f},  {36, 0},    {40, 2.3f},
      {44, 3.0f}, {48, 2.0f}, {52, 3.0f}, {56, 2.0f}, {60, 1.25f}, {64, 0.75f}, {68, -0.4f}, {72, 0.9f},
  };
  for (const FloatAt& f : expected) EXPECT_EQ(F32(r, f.offset), f.value) << f.offset;
  EXPECT_EQ(U16(r, 76), 1);
}

TEST(EngineRecords, ShooterRecordAndBarrels) {
  Started s;
  CAppData& a = *s.app;
  a.SimulatorToRight = 0.4f;
  a.ShooterHeight = 1.65f;
  a.ShooterToWall = 2.4f;
  a.environment.barrelInUse = 2;
  a.environment.muzzleAngles[1] = 0.5f;
  a.environment.barrels[3][1] = 0.06f;
  ShooterRecord r;
  BarrelEntry barrels[4];
  std::memset(&r, 0x5A, sizeof r);
  std::memset(barrels, 0x5A, sizeof barrels);
  // Four entries exist but three are asked for, so the last one shows whether the count is
  // respected.
  a.GetShooterRecord(&r, barrels, 3);
  EXPECT_EQ(I32(r, 0), 44);
  EXPECT_EQ(I32(r, 4), 0);
  // SimulatorToRight arrives with its sign turned, 0.4 as -0.4, at 8 and again at 20. The 0.98 and
  // 0.025 are defaults taken from the environment record, as is the first muzzle angle of 0.
  const FloatAt expected[] = {{8, -0.4f},  {12, 1.65f},  {16, 2.4f}, {20, -0.4f},
                              {24, 0.98f}, {28, 0.025f}, {36, 0},    {40, 0.5f}};
  for (const FloatAt& f : expected) EXPECT_EQ(F32(r, f.offset), f.value) << f.offset;
  // This stays 4 although the caller asked for three entries, so it does not follow the count
  // argument.
  EXPECT_EQ(U16(r, 32), 4);
  EXPECT_EQ(U16(r, 34), 2);
  const float pairs[3][2] = {{0, 0.02f}, {0, 0.04f}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    // Every entry carries its own length: 4 bytes for this number and two floats of 4 bytes make
    // 12.
    EXPECT_EQ(I32(barrels[i], 0), 12);
    EXPECT_EQ(F32(barrels[i], 4), pairs[i][0]);
    EXPECT_EQ(F32(barrels[i], 8), pairs[i][1]);
  }
  EXPECT_EQ(I32(barrels[3], 0), 0x5A5A5A5A);  // beyond the count: untouched

  // With all four entries asked for, the 0.06 written into the environment's last pair appears.
  a.GetShooterRecord(&r, barrels, 4);
  EXPECT_EQ(F32(barrels[3], 8), 0.06f);
  // A null array is allowed together with a count of 0.
  a.GetShooterRecord(&r, nullptr, 0);  // the record alone
  EXPECT_EQ(F32(r, 12), 1.65f);
}

TEST(EngineRecords, SimulatorRecordCameraSettingsOnlyWithKnownImagerTypes) {
  struct Case {
    unsigned imagerTypes;
    int exposure2;
    int at440, at442, at460, at462;
  };
  // The second head's fields lie 20 bytes after the first's, 460 and 462 against 440 and 442. The
  // gain of 5 goes to both heads, while an exposure of 0 or -1 for head 2 falls back to the common
  // 48.
  const Case cases[] = {
      {65535, 60, 0, 0, 0, 0},      // types unknown: the camera fields stay 0
      {0x30002, 60, 5, 48, 5, 60},  // head 2 has its own exposure
      {0x30002, 0, 5, 48, 5, 48},   // ... only when above 0
      {0x30002, -1, 5, 48, 5, 48},
  };
  for (const Case& c : cases) {
    Started s;
    s.app->ImagerTypes = c.imagerTypes;
    s.app->CameraGain = 5;
    s.app->CameraExposure = 48;
    s.app->CameraExposure2 = c.exposure2;
    SimulatorRecord r;
    std::memset(&r, 0x5A, sizeof r);
    s.app->GetSimCalibrationRecord(&r);
    EXPECT_EQ(U16(r, 440), c.at440);
    EXPECT_EQ(U16(r, 442), c.at442);
    EXPECT_EQ(U16(r, 460), c.at460);
    EXPECT_EQ(U16(r, 462), c.at462);
    // The bytes around the camera fields must be written as 0; the 0x5A fill would show if they
    // were skipped.
    for (size_t at = 408; at < 440; ++at) EXPECT_EQ(U8(r, at), 0) << at;
    for (size_t at = 444; at < 460; ++at) EXPECT_EQ(U8(r, at), 0) << at;
    for (size_t at = 464; at < 480; ++at) EXPECT_EQ(U8(r, at), 0) << at;
  }
}

TEST(EngineRecords, SimulatorRecordCarriesTheEnvironmentRecordsCalibration) {
  Started s;
  CAppData& a = *s.app;
  EnvironmentRecord& e = a.environment;
  // From here on, values unlike the defaults are placed at scattered positions, so a copy that
  // starts or stops at the wrong element is caught.
  e.simulatorDistances[2] = 3.25f;
  e.heads[1].referenceSpots[5][1] = 77;
  e.heads[0].servoType[1] = 1;
  e.references[3] = ReferencePoint{-1.5f, 0.5f, 2, 0};
  e.referenceCount = 12;
  e.seenCount = 6;
  e.markDistance = 1.4f;
  e.mirrorImager = 0;
  SimulatorRecord r;
  std::memset(&r, 0x5A, sizeof r);
  a.GetSimCalibrationRecord(&r);
  EXPECT_EQ(I32(r, 0), 902);
  EXPECT_EQ(I32(r, 4), 2);
  // The reference points start at 508 and take 12 bytes each, so number 3 begins at 508 + 36.
  const FloatAt expected[] = {{8, 1.5f},         {12, 4.0f},       {16, 3.25f},      {20, 4.0f},      {480, 0.00833f},
                              {484, 0.02069f},   {488, -0.025f},   {492, -0.00804f}, {496, 0.02031f}, {500, -0.0226f},
                              {508 + 36, -1.5f}, {508 + 40, 0.5f}, {896, 1.4f}};
  for (const FloatAt& f : expected) EXPECT_EQ(F32(r, f.offset), f.value) << f.offset;
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&r) + 24, &e.heads, 384), 0);
  // The heads start at 24 here, so the second is at 24 + 192 = 216. Its table begins 20 bytes in,
  // entry 5 is 4 * 5 bytes further, and 2 more lead to the entry's second number.
  EXPECT_EQ(U16(r, 216 + 20 + 4 * 5 + 2), 77);
  EXPECT_EQ(U8(r, 24 + 155), 1);
  EXPECT_EQ(U16(r, 508 + 36 + 8), 2);  // kind
  EXPECT_EQ(U16(r, 504), 12);
  EXPECT_EQ(U16(r, 506), 6);
  EXPECT_EQ(U16(r, 892), 0);
  EXPECT_EQ(U16(r, 894), 0);
  EXPECT_EQ(U16(r, 900), 0);
}

TEST(EngineRecords, CalibrationValuesAppliedToTheEnvironmentRecordAndTargetTable) {
  Started s;
  CAppData& a = *s.app;
  CalibrationValues& c = a.calibration;
  // Calibration values are whole millimetres while the record holds metres: 1600 becomes 1.6.
  const int general[4] = {1600, 3500, 4100, 2200};
  std::copy(general, general + 4, c.general);
  // The first four belong to the first head and the last four to the second; the group counts and
  // the flags below are split in halves the same way.
  const int limits[8] = {100, 292, 110, 300, 101, 293, 90, 280};
  std::copy(limits, limits + 8, c.headLimits);
  c.points = {CalPoint(-1500, 500, 0), CalPoint(1000, 2300, 1), CalPoint(0, 950, 3)};
  c.headTableLength = 2;
  c.headTables[0][0] = {60, 61};
  c.headTables[0][1] = {160, 62};
  c.headTables[1][0] = {68, 64};
  c.headTables[1][1] = {168, 65};
  const int groups[4] = {2, 1, 0, 1};
  std::copy(groups, groups + 4, c.groupCounts);
  // A row holds the offset, a reference number counted from 1, and the two spot values. The table
  // built from it counts references from 0, so 3 becomes 2.
  c.targetRows = {{-600, 1, 40, 41}, {600, 3, 220, 175}, {-300, 2, 42, 43}, {300, 1, 221, 176}};
  const unsigned char flags[4] = {1, 0, 2, 1};
  std::copy(flags, flags + 4, c.headFlags);
  a.environment.heads[0].referenceSpots[2][0] = 555;  // beyond H: kept
  a.environment.heads[0].pivot[0] = -0.07f;           // not calibration: kept

  // Despite its name this writes whatever the calibration member holds at the moment, not a fixed
  // set of defaults.
  a.ApplyCalibrationDefaults();
  const EnvironmentRecord& e = a.GetEnvironmentRecord();
  const FloatAt expected[] = {{172, 1.6f}, {176, 3.5f}, {180, 4.1f}, {184, 2.2f},  {600, -1.5f}, {604, 0.5f},
                              {612, 1.0f}, {616, 2.3f}, {624, 0.0f}, {628, 0.95f}, {188, -0.07f}};
  for (const FloatAt& f : expected) EXPECT_EQ(F32(e, f.offset), f.value) << f.offset;
  // The counts are derived: 3 from the number of points and 2 from headTableLength.
  EXPECT_EQ(U16(e, 596), 3);
  EXPECT_EQ(U16(e, 598), 2);
  EXPECT_EQ(I16(e, 600 + 8), 0);
  EXPECT_EQ(I16(e, 612 + 8), 1);
  EXPECT_EQ(I16(e, 624 + 8), 3);
  // What one head should hold, with offsets taken from the start of that head.
  struct HeadExpect {
    size_t at;
    int limits[4];
    int table[2][2];
    int counts[2];
    int servoTypes[2];
  };
  // The flags 1, 0, 2, 1 become the servo types 1, 0 and 0, 1: just the value 1 sets a type.
  const HeadExpect heads[] = {
      {188, {100, 292, 110, 300}, {{60, 61}, {160, 62}}, {2, 1}, {1, 0}},
      {380, {101, 293, 90, 280}, {{68, 64}, {168, 65}}, {0, 1}, {0, 1}},  // flag 2 is not "the other way"
  };
  for (const HeadExpect& h : heads) {
    SCOPED_TRACE(h.at);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U16(e, h.at + 12 + 2 * i), h.limits[i]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(I16(e, h.at + 20 + 4 * i), h.table[i][0]);
      EXPECT_EQ(I16(e, h.at + 22 + 4 * i), h.table[i][1]);
    }
    EXPECT_EQ(U16(e, h.at + 148), h.counts[0]);
    EXPECT_EQ(U16(e, h.at + 150), h.counts[1]);
    EXPECT_EQ(U8(e, h.at + 154), h.servoTypes[0]);
    EXPECT_EQ(U8(e, h.at + 155), h.servoTypes[1]);
  }
  // Entry 2 lies 8 bytes into the table. With a table length of 2 the entries 0 and 1 are written,
  // and this one keeps its old value.
  EXPECT_EQ(I16(e, 188 + 20 + 8), 555);

  // The count is checked first, because the loop below relies on four filled rows.
  ASSERT_EQ(a.targetTableCount, 4);
  const int table[4][4] = {{0, -600, 40, 41}, {2, 600, 220, 175}, {1, -300, 42, 43}, {0, 300, 221, 176}};
  for (int i = 0; i < 4; ++i) {
    const ServoCalibrationPoint& p = a.targetTable[i];
    EXPECT_EQ(p.reference, table[i][0]) << i;
    EXPECT_EQ(p.offset, table[i][1]) << i;
    EXPECT_EQ(p.spotX, table[i][2]) << i;
    EXPECT_EQ(p.spotY, table[i][3]) << i;
  }
  EXPECT_EQ(a.targetTable[4].offset, 0);

  // Fewer rows later: the rows beyond them are cleared.
  c.targetRows.resize(1);
  // Lowering the count is not enough: the rows behind it must be zeroed too, or old offsets and
  // spots would remain in the table.
  a.ApplyCalibrationDefaults();
  EXPECT_EQ(a.targetTableCount, 1);
  EXPECT_EQ(a.targetTable[1].offset, 0);
  EXPECT_EQ(a.targetTable[3].spotX, 0);
}

TEST(EngineRecords, IntegerDefaultsApplyAsTheEnvironmentDefaults) {
  Started s;
  // A copy and not a reference, since the next call writes into the record that the app keeps;
  // through a reference it would be compared with itself.
  const EnvironmentRecord before = s.app->GetEnvironmentRecord();
  // The defaults exist twice, as metres in the environment record and as integers in the
  // calibration values. The conversion must give the same bytes, so whoever changes one set has to
  // change the other.
  s.app->ApplyCalibrationDefaults();
  const EnvironmentRecord& after = s.app->GetEnvironmentRecord();
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

}  // namespace
