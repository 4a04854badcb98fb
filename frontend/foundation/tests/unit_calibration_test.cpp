// Reading, writing and resetting the unit's calibration data through the engine binding's
// services, against a stand-in that keeps the unit's EEPROM and flash file: the calls in their
// order with the bytes they carry, the boxes shown, and what is (or is not) applied or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "fake_simulator_services.h"
#include "foundation/app_data.h"
#include "foundation/calibration_image.h"
#include "memory_platform.h"

namespace {

using vk::testing::CalPoint;

using vk::testing::FakePlatform;
using vk::testing::FakeSimulatorServices;
using Names = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The values the unit holds (of a later generation unless said).
CalibrationValues UnitValues(int deviceType = 2) {
  CalibrationValues v;
  v.deviceType = deviceType;
  // Stored in thousandths: the 1600 is expected as 1.6 in the environment record. It also differs
  // from the 1500 a fresh configuration holds, so a test can tell whether a read was applied.
  const int general[4] = {1600, 3500, 4100, 2200};
  std::copy(general, general + 4, v.general);
  const int limits[8] = {160, 120, 170, 118, 161, 121, 158, 119};
  std::copy(limits, limits + 8, v.headLimits);
  // The kinds 0, 1 and 2 are all different, so a kind lost or swapped on the way through an image
  // would show.
  v.points = {CalPoint(-1500, 500, 0), CalPoint(1000, 2300, 1), CalPoint(0, 950, 2)};
  v.headTableLength = 2;
  v.headTables[0][0] = {60, 61};
  v.headTables[0][1] = {160, 62};
  v.headTables[1][0] = {68, 64};
  v.headTables[1][1] = {168, 65};
  // The counts add up to 4, the number of target rows below. A write whose counts and rows
  // disagree is refused, so change the two together.
  const int groups[4] = {2, 1, 0, 1};
  std::copy(groups, groups + 4, v.groupCounts);
  // The first number of each row is its servo offset. No two rows may share one, and the first row
  // may not have -9999, or the data count as inconsistent.
  v.targetRows = {{-600, 1, 40, 41}, {600, 3, 220, 175}, {-300, 2, 42, 43}, {300, 1, 221, 176}};
  v.headFlags[1] = 1;
  return v;
}

// A failed encoding marks the test as failed but does not stop it; the caller goes on with
// whatever the image holds.
Bytes ImageOf(const CalibrationValues& v, int deviceType) {
  Bytes image;
  EXPECT_EQ(EncodeCalibrationImage(v, deviceType, image), CalibrationImageError::kNone);
  return image;
}

// A started configuration, the unit, and its message texts.
struct Fixture {
  // Members are destroyed in reverse order, so the platform, declared first, outlives the app that
  // uses it.
  FakePlatform platform;
  std::unique_ptr<CAppData> app;
  FakeSimulatorServices unit;

  explicit Fixture(int deviceType = 2) {
    // The box tests tell the refusals apart by these texts: 516 for data that do not agree, 530
    // for a unit with the short form, 531 for an image that does not fit. Text 1 is the caption.
    platform.texts[{L"", 1}] = L"Caption";
    platform.texts[{L"", 516}] = L"Inconsistent";
    platform.texts[{L"", 530}] = L"Older form";
    platform.texts[{L"", 531}] = L"Too large";
    platform.files.AddFile(platform.programFolder + L"caldefaults.txt", vk::testing::ShippedFile("caldefaults.txt"));
    platform.files.AddFile(platform.programFolder + L"caldefaultsnew.txt",
                           vk::testing::ShippedFile("caldefaultsnew.txt"));
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    // Store encodes for the device type found here, so it has to be set before Store is called.
    app->calibration.deviceType = deviceType;
  }
  // The unit holds the values in the layout given.
  void Store(int layout, const CalibrationValues& v) {
    // Bytes 8 and 9 are the signature that says where the image lives: 55 AA for layout 1, the
    // flash file, and AA 55 for layout 2, the EEPROM from byte 10 on. For layout 2 the image must
    // fit behind byte 10, as the copy does not check the room.
    const Bytes image = ImageOf(v, app->calibration.deviceType);
    unit.eeprom[8] = layout == 1 ? 0x55 : 0xAA;
    unit.eeprom[9] = layout == 1 ? 0xAA : 0x55;
    if (layout == 1)
      unit.flash = image;
    else
      std::copy(image.begin(), image.end(), unit.eeprom.begin() + 10);
  }
  // The caller's view of "nothing applied".
  Bytes Snapshot() {
    // The record and the target table are copied as raw bytes, so a change to any field shows in
    // one comparison. The calibration values are not part of it, which is why tests look at
    // general[0] and storedLayout separately.
    Bytes b(sizeof(EnvironmentRecord) + sizeof app->targetTable);
    std::memcpy(b.data(), &app->GetEnvironmentRecord(), sizeof(EnvironmentRecord));
    std::memcpy(b.data() + sizeof(EnvironmentRecord), app->targetTable, sizeof app->targetTable);
    return b;
  }
};

// Points are compared by kind and target rows by servo offset; their other fields are not looked
// at, nor are the head tables or group counts.
void ExpectValues(const CalibrationValues& a, const CalibrationValues& b) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.general[i], b.general[i]);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.headLimits[i], b.headLimits[i]);
  // A different size leaves this helper at once, so the loop below cannot index past the shorter
  // list. The calling test still goes on.
  ASSERT_EQ(a.points.size(), b.points.size());
  for (size_t i = 0; i < a.points.size(); ++i) EXPECT_EQ(a.points[i].kind, b.points[i].kind) << i;
  ASSERT_EQ(a.targetRows.size(), b.targetRows.size());
  for (size_t i = 0; i < a.targetRows.size(); ++i)
    EXPECT_EQ(a.targetRows[i].servoOffset, b.targetRows[i].servoOffset) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.headFlags[i], b.headFlags[i]);
}

TEST(UnitCalibration, ReadsTheImageWhereTheSignatureSays) {
  struct Case {
    int layout, deviceType;
    Names calls;
  };
  // Each layout is paired with each device type to show that the signature alone decides: flash is
  // read for layout 1 and left alone for layout 2, whichever unit it is.
  const Case cases[] = {
      {1, 1, {"SimReadEEPROM", "SimReadFlash"}},
      {1, 2, {"SimReadEEPROM", "SimReadFlash"}},
      {2, 1, {"SimReadEEPROM"}},
      {2, 2, {"SimReadEEPROM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", device type " << c.deviceType);
    Fixture f(c.deviceType);
    f.Store(c.layout, UnitValues());
    // Starts at a value the call would not give, so that the zero checked below must have been
    // written by it.
    int error = -5;
    EXPECT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(f.unit.Names(), c.calls);
    ExpectValues(f.app->calibration, UnitValues());
    EXPECT_EQ(f.app->calibration.storedLayout, c.layout);
    EXPECT_TRUE(f.platform.boxes.empty());
    // Applied: the environment record and the target table.
    const EnvironmentRecord& e = f.app->GetEnvironmentRecord();
    // The stored 1600 thousandths become 1.6, and the three points become three references with
    // their kinds. headFlags[1] appears as the second servo type of head 0.
    EXPECT_EQ(e.simulatorDistances[0], 1.6f);
    EXPECT_EQ(e.referenceCount, 3);
    EXPECT_EQ(e.references[2].kind, 2);
    EXPECT_EQ(e.heads[0].servoType[1], 1);
    EXPECT_EQ(f.app->targetTableCount, 4);
    EXPECT_EQ(f.app->targetTable[1].reference, 2);
  }
}

TEST(UnitCalibration, ReadFlagsServoOffsetsFirstAndReadOnly) {
  Fixture f;
  f.Store(2, UnitValues());
  const std::int16_t offsets[4] = {12, -7, 3, 0};
  std::copy(offsets, offsets + 4, f.unit.servoOffsets);

  // The offsets are fetched before the image, so they arrive even though the image itself is
  // decoded afterwards as usual.
  EXPECT_EQ(f.app->ReadSimulatorCalibration(f.unit, CAppData::kReadServoOffsets), 0);
  EXPECT_EQ(f.unit.Names(), (Names{"SimReadServoOffsets", "SimReadEEPROM"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.app->calibration.servoOffsets[i], offsets[i]);
  EXPECT_EQ(f.app->calibration.targetRows.size(), 4u);

  // Offsets only: nothing decoded, the values and the record stay.
  Fixture g;
  g.Store(2, UnitValues());
  std::copy(offsets, offsets + 4, g.unit.servoOffsets);
  const Bytes before = g.Snapshot();
  // With kReadOnly the EEPROM is still read, but its contents are not decoded: general[0] stays at
  // 1500 instead of the unit's 1600 and storedLayout stays 0. Only the servo offsets are taken
  // over.
  EXPECT_EQ(g.app->ReadSimulatorCalibration(g.unit, CAppData::kReadServoOffsets | CAppData::kReadOnly), 0);
  EXPECT_EQ(g.unit.Names(), (Names{"SimReadServoOffsets", "SimReadEEPROM"}));
  EXPECT_EQ(g.app->calibration.servoOffsets[1], -7);
  EXPECT_EQ(g.app->calibration.general[0], 1500);
  EXPECT_EQ(g.app->calibration.storedLayout, 0);
  EXPECT_EQ(g.Snapshot(), before);
}

TEST(UnitCalibration, AnEngineErrorEndsTheReadWithNothingApplied) {
  struct Case {
    int layout, flags;
    const char* failing;
    Names calls;
  };
  // The failure is moved along the sequence of offsets, EEPROM and flash, and the call list must
  // end with the service that failed. Flag 1 asks for the offsets; 3 adds read-only, which does
  // not excuse a failing EEPROM read.
  const Case cases[] = {
      {2, 1, "SimReadServoOffsets", {"SimReadServoOffsets"}},
      {2, 1, "SimReadEEPROM", {"SimReadServoOffsets", "SimReadEEPROM"}},
      {2, 3, "SimReadEEPROM", {"SimReadServoOffsets", "SimReadEEPROM"}},
      {1, 1, "SimReadFlash", {"SimReadServoOffsets", "SimReadEEPROM", "SimReadFlash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    Fixture f;
    f.Store(c.layout, UnitValues());
    f.unit.servoOffsets[0] = 99;
    // The errors are a queue for each service, with one entry used per call; a zero entry lets
    // that call succeed.
    f.unit.errors[c.failing] = {92};
    const Bytes before = f.Snapshot();
    int error = 0;
    EXPECT_EQ(f.app->ReadSimulatorCalibration(f.unit, c.flags, &error), -1);
    EXPECT_EQ(error, 92);
    EXPECT_EQ(f.unit.Names(), c.calls);
    // In the later cases the unit has already handed over 99 when the next service fails. The
    // value must still not reach the calibration, so the offsets are taken over only once the
    // whole read has succeeded.
    EXPECT_EQ(f.app->calibration.servoOffsets[0], 0);
    EXPECT_EQ(f.app->calibration.general[0], 1500);
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_TRUE(f.platform.boxes.empty());  // the caller reports it
  }
}

TEST(UnitCalibration, FirstGenerationShortForm) {
  Fixture f(1);
  // The form fills EEPROM bytes 8 to 24, and its first two bytes are no signature, which is how it
  // is recognised. Eight single bytes come first, then four 16-bit values with the low byte first,
  // then one more byte.
  const std::uint8_t form[17] = {150,  110,  151,  111,  160,  120,  161,  121, 0xD0,
                                 0x07, 0xDA, 0x07, 0xC6, 0x07, 0x00, 0x08, 120};
  std::copy(form, form + 17, f.unit.eeprom.begin() + 8);
  EXPECT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
  EXPECT_EQ(f.unit.Names(), (Names{"SimReadEEPROM"}));
  const EnvironmentRecord& e = f.app->GetEnvironmentRecord();
  EXPECT_EQ(e.referenceCount, 0);  // nominal set-up
  // The first four bytes are the imager centres, two for head 0 and then two for head 1; the next
  // four are the laser spots in the same order. So 111, the fourth byte, is head 1's second centre
  // value.
  EXPECT_EQ(e.heads[0].imagerCentre[0], 150);
  EXPECT_EQ(e.heads[0].imagerCentre[1], 110);
  EXPECT_EQ(e.heads[0].laserSpot[0], 160);
  EXPECT_EQ(e.heads[1].laserSpot[1], 121);
  EXPECT_EQ(e.heads[1].imagerCentre[1], 111);
  // 0xDA 0x07 reads as 0x07DA, 2010, and 0xC6 0x07 as 0x07C6, 1990.
  EXPECT_EQ(e.heads[0].quarterTurn[1], 2010);
  EXPECT_EQ(e.heads[1].quarterTurn[0], 1990);
  // The last byte counts hundredths: 120 gives 1.2.
  EXPECT_EQ(e.markDistance, 1.2f);
  EXPECT_EQ(e.simulatorDistances[0], 1.5f);  // nothing else changes
  EXPECT_EQ(e.heads[1].measurements[0], 1);
  // Zero means that no signature was found. A later write goes by this and refuses to replace the
  // form.
  EXPECT_EQ(f.app->calibration.storedLayout, 0);
}

TEST(UnitCalibration, ABlankShortFormKeepsTheLimitsAndServoUnits) {
  // A later unit lets the engine read only EEPROM bytes 0 to 7: the rest reads as zeros.
  Fixture f(2);
  // Byte 0 lies in front of the form, which starts at byte 8, so a value here must not make the
  // form count as filled in.
  f.unit.eeprom[0] = 0x10;
  // The limits have to be in place before the read, since a blank form keeps what is there. Taking
  // its zeros over would leave the imager centre at 0 instead of 292.
  f.app->calibration.SetHeadLimitsForDevice();
  EXPECT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
  const EnvironmentRecord& e = f.app->GetEnvironmentRecord();
  EXPECT_EQ(e.referenceCount, 0);
  EXPECT_EQ(e.heads[0].imagerCentre[1], 292);
  // The quarter turn and the mark distance likewise come out as 2000 and 1.0, not as the zeros in
  // the form.
  EXPECT_EQ(e.heads[1].quarterTurn[1], 2000);
  EXPECT_EQ(e.markDistance, 1.0f);
}

TEST(UnitCalibration, DataTheValuesCannotHoldShowOneBoxAndChangeNothing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each gets the
    // fixture it is to change.
    void (*prepare)(Fixture&);
  };
  const Case cases[] = {
      {"repeated servo offsets",
       [](Fixture& f) {
         CalibrationValues v = UnitValues();
         v.targetRows[2].servoOffset = v.targetRows[1].servoOffset;
         f.Store(2, v);
       }},
      {"first row at -9999",
       [](Fixture& f) {
         CalibrationValues v = UnitValues();
         v.targetRows[0].servoOffset = -9999;
         f.Store(1, v);
       }},
      {"33 points in the EEPROM",
       [](Fixture& f) {
         f.Store(2, UnitValues());
         // The image begins at EEPROM byte 10, and its byte 8, after four 16-bit general values,
         // holds the number of points.
         f.unit.eeprom[10 + 8] = 33;
       }},
      {"a flash file shorter than its counts",
       [](Fixture& f) {
         f.Store(1, UnitValues());
         // The counts near the front of the image stay as they were, so decoding them promises
         // more bytes than the file has left.
         f.unit.flash.resize(f.unit.flash.size() - 3);
       }},
      {"an EEPROM image running past byte 510",
       [](Fixture& f) {
         f.Store(2, UnitValues());
         // The other two groups keep their one row each, so 200 + 1 + 53 + 1 makes 255 rows. At 7
         // bytes a row that is 1785 bytes, far more than the EEPROM can hold.
         f.unit.eeprom[10 + 18] = 200;  // G1 = 200 rows of 7 bytes
         f.unit.eeprom[10 + 28] = 53;   // G3 = 53: 255 rows in all
         std::fill(f.unit.eeprom.begin() + 100, f.unit.eeprom.end(), 0x11);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.prepare(f);
    const Bytes before = f.Snapshot();
    int error = -5;
    EXPECT_EQ(f.app->ReadSimulatorCalibration(f.unit, CAppData::kReadServoOffsets, &error), -1);
    // The result is -1 but the error is 0, which tells the caller that the engine did its part and
    // the box has already been shown. When the engine fails it is the other way round: a code and
    // no box.
    EXPECT_EQ(error, 0);
    ASSERT_EQ(f.platform.boxes.size(), 1u);
    EXPECT_EQ(f.platform.boxes[0].text.ToUtf8(), "Inconsistent");
    EXPECT_EQ(f.platform.boxes[0].caption.ToUtf8(), "Caption");
    EXPECT_EQ(f.platform.boxes[0].style, msgbox::kIconError);
    EXPECT_EQ(f.platform.boxes[0].owner, nullptr);
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_EQ(f.app->calibration.general[0], 1500);
    EXPECT_EQ(f.app->calibration.storedLayout, 0);
  }
}

TEST(UnitCalibration, WritesSignatureThenImageWhereTheDataLive) {
  struct Case {
    int layout, flags;
    Names calls;
  };
  // The first SimWriteEEPROM carries the signature; the image follows it to the EEPROM or the
  // flash file. Flag 1 puts the servo offsets before the signature and flag 2 leaves the image
  // out. The servos are waited for before anything is written.
  const Case cases[] = {
      {2, 0, {"SimWaitServos", "SimWriteEEPROM", "SimWriteEEPROM"}},
      {2, 1, {"SimWaitServos", "SimWriteServoOffsets", "SimWriteEEPROM", "SimWriteEEPROM"}},
      {2, 3, {"SimWaitServos", "SimWriteServoOffsets", "SimWriteEEPROM"}},
      {1, 0, {"SimWaitServos", "SimWriteEEPROM", "SimWriteFlash"}},
      {1, 2, {"SimWaitServos", "SimWriteEEPROM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", flags " << c.flags);
    Fixture f;
    // The unit starts with default values, so the new image can only be there if the write put it
    // there.
    f.Store(c.layout, CalibrationValues());  // the unit's data live there
    ASSERT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
    f.unit.calls.clear();
    f.app->calibration = UnitValues();
    // The assignment above replaced the whole calibration, including the layout found by the read,
    // so the layout is set again; the write goes by it.
    f.app->calibration.storedLayout = c.layout;
    f.app->calibration.servoOffsets[2] = -40;

    EXPECT_EQ(f.app->WriteCalibrationData(f.unit, c.flags), 0);
    EXPECT_EQ(f.unit.Names(), c.calls);
    const Bytes image = ImageOf(UnitValues(), 2);
    const Bytes signature = c.layout == 1 ? Bytes{0x55, 0xAA} : Bytes{0xAA, 0x55};
    // Index of the signature write: it follows SimWaitServos, or also SimWriteServoOffsets when
    // flag 1 is set. The image, if there is one, is the call after it.
    size_t i = (c.flags & 1) ? 2 : 1;
    if (c.flags & 1) {
      EXPECT_EQ(f.unit.servoOffsets[2], -40);
    }
    EXPECT_EQ(f.unit.calls[i].offset, 8);
    EXPECT_EQ(f.unit.calls[i].bytes, signature);
    if (!(c.flags & 2)) {
      EXPECT_EQ(f.unit.calls[i + 1].bytes, image);
      if (c.layout == 2) {
        // The image starts right behind the two signature bytes at 8 and 9.
        EXPECT_EQ(f.unit.calls[i + 1].offset, 10);
        EXPECT_EQ(Bytes(f.unit.eeprom.begin() + 10, f.unit.eeprom.begin() + 10 + static_cast<long>(image.size())),
                  image);
      } else {
        EXPECT_EQ(f.unit.flash, image);
      }
    }
    EXPECT_TRUE(f.unit.reported.empty());
    EXPECT_TRUE(f.platform.boxes.empty());
  }
}

TEST(UnitCalibration, WriteThenReadGivesBackTheValuesKindsIncluded) {
  for (int layout : {1, 2}) {
    Fixture f;
    f.Store(layout, CalibrationValues());
    ASSERT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
    f.app->calibration = UnitValues();
    f.app->calibration.storedLayout = layout;
    ASSERT_EQ(f.app->WriteCalibrationData(f.unit, 0), 0);
    // The values in memory are wiped so that what the read gives back can only have come from the
    // unit. The device type goes with them and has to be set again before reading.
    f.app->calibration = CalibrationValues();
    f.app->calibration.deviceType = 2;
    ASSERT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
    ExpectValues(f.app->calibration, UnitValues());
  }
}

TEST(UnitCalibration, AFailedSignatureWriteStopsTheCall) {
  Fixture f;
  f.Store(2, CalibrationValues());
  ASSERT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
  f.app->calibration = UnitValues();
  f.app->calibration.storedLayout = 2;
  // Taken before the write, so that the comparison at the end shows the failed call changed no
  // byte.
  const auto eeprom = f.unit.eeprom;
  f.unit.calls.clear();
  // The single entry hits the first EEPROM write, the signature. No image may follow it, because
  // the unit would then hold data that its signature does not announce.
  f.unit.errors["SimWriteEEPROM"] = {90};
  EXPECT_EQ(f.app->WriteCalibrationData(f.unit, 0), 90);
  EXPECT_EQ(f.unit.Names(), (Names{"SimWaitServos", "SimWriteEEPROM"}));
  ASSERT_EQ(f.unit.reported.size(), 1u);
  EXPECT_EQ(f.unit.reported[0].first, 90);
  // A failed signature is reported under the bare name of the call; a failed image adds the
  // service's name to it, as the next test shows.
  EXPECT_EQ(f.unit.reported[0].second.ToUtf8(), "WriteCalibrationData");
  EXPECT_EQ(f.unit.eeprom, eeprom);
}

TEST(UnitCalibration, AFailedImageWriteIsReportedByItsOperation) {
  struct Case {
    int layout;
    const char* failing;
    const char* name;
  };
  const Case cases[] = {
      {1, "SimWriteFlash", "WriteCalibrationData - VKSimWriteFlash"},
      {2, "SimWriteEEPROM", "WriteCalibrationData - VKSimWriteEEPROM"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.app->calibration = UnitValues();
    f.app->calibration.storedLayout = c.layout;
    // Layout 2 writes the EEPROM twice, signature first, so the zero lets that one pass and 94
    // meets the image. Layout 1 sends its image through SimWriteFlash, where it is the first call.
    f.unit.errors[c.failing] = c.layout == 2 ? std::deque<std::uint16_t>{0, 94} : std::deque<std::uint16_t>{94};
    EXPECT_EQ(f.app->WriteCalibrationData(f.unit, 0), 94);
    ASSERT_EQ(f.unit.reported.size(), 1u);
    EXPECT_EQ(f.unit.reported[0].second.ToUtf8(), c.name);
  }
}

TEST(UnitCalibration, WritesThatWouldLeaveBadDataWriteNothing) {
  struct Case {
    const char* what;
    int layout;
    void (*change)(CalibrationValues&);
    const char* box;
  };
  // In the third case the counts add up to 2 + 1 + 3 + 1 = 7 while only 4 rows exist. Layout 0 is
  // what a read leaves when it finds no signature, so that write is refused however good the
  // values are.
  const Case cases[] = {
      {"repeated servo offsets", 2,
       [](CalibrationValues& v) { v.targetRows[3].servoOffset = v.targetRows[2].servoOffset; }, "Inconsistent"},
      {"repeated servo offsets, flash", 1,
       [](CalibrationValues& v) { v.targetRows[1].servoOffset = v.targetRows[0].servoOffset; }, "Inconsistent"},
      {"group counts that do not match the rows", 2, [](CalibrationValues& v) { v.groupCounts[2] = 3; },
       "Inconsistent"},
      {"a first-generation unit (no signature)", 0, [](CalibrationValues&) {}, "Older form"},
      {"an image larger than the EEPROM", 2,
       [](CalibrationValues& v) {
         // Counts and rows agree at 100, and the offsets 0 to 99 are all different, so nothing but
         // the size can be refused: the rows alone take 700 bytes at 7 each.
         v.groupCounts[0] = 100;
         v.groupCounts[1] = 0;
         v.groupCounts[3] = 0;
         v.targetRows.resize(100);
         for (int i = 0; i < 100; ++i) v.targetRows[static_cast<size_t>(i)] = {i, 1, 0, 0};
       },
       "Too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // These bytes and the flash contents below serve as markers: any write to the unit would
    // change them or show in the calls.
    f.unit.eeprom[8] = 0x12;  // the short form's first bytes
    f.unit.eeprom[20] = 0x34;
    f.unit.flash = {1, 2, 3};
    const auto eeprom = f.unit.eeprom;
    f.app->calibration = UnitValues();
    c.change(f.app->calibration);
    f.app->calibration.storedLayout = c.layout;
    // Layout 0 is refused even with flags 3, where no image would be sent, because the signature
    // alone would already overwrite the start of the short form.
    for (int flags : {0, 1, 3}) {
      if (c.layout != 0 && flags == 3) continue;  // no image: nothing to refuse
      f.platform.boxes.clear();
      EXPECT_EQ(f.app->WriteCalibrationData(f.unit, flags), -1) << flags;
      ASSERT_EQ(f.platform.boxes.size(), 1u);
      EXPECT_EQ(f.platform.boxes[0].text.ToUtf8(), c.box);
      EXPECT_EQ(f.platform.boxes[0].style, msgbox::kIconError);
    }
    // The values are checked before the first service is called, so not even the wait for the
    // servos or the servo offsets get through.
    EXPECT_TRUE(f.unit.calls.empty());
    EXPECT_EQ(f.unit.eeprom, eeprom);
    EXPECT_EQ(f.unit.flash, (Bytes{1, 2, 3}));
  }
}

TEST(UnitCalibration, ResetWritesTheDefaultsReadsThemBackAndHandsThemToTheEngineTwice) {
  struct Case {
    int layout, deviceType;
    const char* file;
  };
  for (const Case& c : {Case{2, 2, "caldefaultsnew.txt"}, Case{1, 1, "caldefaults.txt"}}) {
    SCOPED_TRACE(c.file);
    Fixture f(c.deviceType);
    f.Store(c.layout, UnitValues());
    ASSERT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
    f.unit.calls.clear();
    // The unit and the calibration hold different offsets, neither of them the default 0. Finding
    // 0 in both later shows that the defaults were written to the unit and read back.
    f.unit.servoOffsets[1] = 5;
    f.app->calibration.servoOffsets[1] = 9;
    // The positions are all moved off their defaults so that the reset has something to put back.
    f.app->SimulatorHeight = 1.3f;
    f.app->TiltAngle = 2.0f;
    f.app->SimulatorToRight = 0.4f;
    f.app->SimulatorCentrePos = 0.2f;
    f.app->SimulatorCentreHeight = 1.4f;
    f.app->ServoDistance = 1.25;

    EXPECT_EQ(f.app->ResetSimulatorCalibration(f.unit), 0);
    const Names image = {c.layout == 1 ? "SimWriteFlash" : "SimWriteEEPROM"};
    // The first SimReadEEPROM asks the unit for its layout. Then come the write of signature and
    // image, and the read that checks them, which for layout 1 goes on to the flash file.
    Names expected = {"SimReadEEPROM", "SimWaitServos", "SimWriteEEPROM", image[0], "SimReadEEPROM"};
    if (c.layout == 1) expected.push_back("SimReadFlash");
    // After the first hand-over a second write sends the servo offsets and the signature without
    // the image. The read after it fetches the offsets and the EEPROM only, so no flash call
    // follows even for layout 1. A second hand-over ends the reset.
    for (const char* n : {"Environment", "SimWaitServos", "SimWriteServoOffsets", "SimWriteEEPROM",
                          "SimReadServoOffsets", "SimReadEEPROM", "Environment"})
      expected.push_back(n);
    EXPECT_EQ(f.unit.Names(), expected);

    EXPECT_EQ(f.app->SimulatorHeight, 1.0f);
    EXPECT_EQ(f.app->TiltAngle, 0.0f);
    EXPECT_EQ(f.app->SimulatorToRight, 0.0f);
    EXPECT_EQ(f.app->SimulatorCentrePos, 0.0f);
    EXPECT_EQ(f.app->SimulatorCentreHeight, 1.0f);
    EXPECT_EQ(f.app->SimulatorToWall, 1.5f);
    EXPECT_EQ(f.app->calibration.servoOffsets[1], 0);  // the defaults' offsets, written and read back
    EXPECT_EQ(f.unit.servoOffsets[1], 0);

    ASSERT_EQ(f.unit.environments.size(), 2u);
    // Both hand-overs must carry the same data: the second part deals with the servo offsets and
    // must not disturb the record or the table.
    for (const auto& call : f.unit.environments) {
      const EnvironmentRecord& e = call.record;
      EXPECT_EQ(e.size, 994);
      EXPECT_EQ(e.simulatorDistance, 1.5f);
      EXPECT_EQ(e.simulatorHeight, 1.0f);
      EXPECT_EQ(e.simulatorDistances[0], 1.5f);
      // Equal to the 1.25 given to ServoDistance above, while the heights and distances next to it
      // are back at their defaults.
      EXPECT_EQ(e.markDistance, 1.25f);
      EXPECT_EQ(e.referenceCount, 10);
      EXPECT_EQ(e.seenCount, 4);
      // The reference points keep their kinds through the write and the read: the ceiling points.
      for (int i = 0; i < 10; ++i) EXPECT_EQ(e.references[i].kind, i >= 6 && i <= 8 ? 1 : 0) << i;
      EXPECT_EQ(call.table[0].offset, -600);
      EXPECT_EQ(call.table[1].reference, 1);
    }
    EXPECT_EQ(f.app->calibration.targetRows.size(), 14u);
  }
}

TEST(UnitCalibration, ResetGivesTheFirstFailure) {
  Fixture f;
  f.Store(2, UnitValues());
  ASSERT_EQ(f.app->ReadSimulatorCalibration(f.unit, 0), 0);
  f.unit.calls.clear();
  // The zero lets the question about the layout pass; 92 meets the read after the first write. The
  // queue is then empty, so the read in the second part succeeds.
  f.unit.errors["SimReadEEPROM"] = {0, 92};
  // The later success does not hide the earlier failure: the result is still the -1 of the first
  // read.
  EXPECT_EQ(f.app->ResetSimulatorCalibration(f.unit), -1);
  // The read after the first write failed (no first hand-over); the second part still ran.
  EXPECT_EQ(f.unit.environments.size(), 1u);

  // The engine refusing the defaults (too few servo points to aim by) leaves the unit reset.
  Fixture refused;
  refused.Store(2, UnitValues());
  // One refusal for each hand-over. The result is still 0, because by then the defaults are stored
  // in the unit.
  refused.unit.errors["Environment"] = {102, 102};
  EXPECT_EQ(refused.app->ResetSimulatorCalibration(refused.unit), 0);
  const Names calls = refused.unit.Names();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Environment"), 2);
  // An empty queue shows that both refusals were met, not just one.
  EXPECT_TRUE(refused.unit.errors["Environment"].empty());
  EXPECT_TRUE(refused.platform.boxes.empty());
}

// The unit may have been programmed since it was last read: the reset asks it where its data
// live. One that keeps nothing past its servo offsets (as read before any calibration was stored)
// gets the EEPROM form, whatever an earlier read said; one that cannot be read is left alone.
TEST(UnitCalibration, ResetAsksTheUnitWhereItsDataLive) {
  Fixture f(1);
  // This says flash, but nothing was stored in the unit. If the reset trusted it, the image would
  // go to the flash file instead of the EEPROM.
  f.app->calibration.storedLayout = CalibrationValues::kFlashFile;  // an earlier read, before programming
  EXPECT_EQ(f.app->ResetSimulatorCalibration(f.unit), 0);
  EXPECT_TRUE(f.platform.boxes.empty());
  EXPECT_EQ(f.unit.eeprom[8], 0xAA);
  EXPECT_EQ(f.unit.eeprom[9], 0x55);
  EXPECT_TRUE(f.unit.flash.empty());
  EXPECT_EQ(f.app->calibration.storedLayout, CalibrationValues::kEeprom);
  // Encoded from the values as they stand after the reset, so the unit and the memory are shown to
  // hold the same data.
  const Bytes image = ImageOf(f.app->calibration, 1);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), f.unit.eeprom.begin() + 10));
  EXPECT_EQ(f.unit.environments.size(), 2u);

  Fixture unreadable(1);
  unreadable.unit.errors["SimReadEEPROM"] = {54};
  // Unlike the failed read after a write, which gives -1, an error in the first question is
  // returned as it is. Nothing is written, because the place for the data is not known.
  EXPECT_EQ(unreadable.app->ResetSimulatorCalibration(unreadable.unit), 54);
  EXPECT_EQ(unreadable.unit.Names(), Names{"SimReadEEPROM"});
  ASSERT_EQ(unreadable.unit.reported.size(), 1u);
  EXPECT_EQ(unreadable.unit.reported[0].first, 54);
  EXPECT_EQ(unreadable.unit.reported[0].second, L"ResetSimulatorCalibration - VKSimReadEEPROM");
}

// The first generation's short form is kept: both writes refuse with their box, the unit's
// memories untouched.
TEST(UnitCalibration, ResetLeavesTheShortFormAsItIs) {
  Fixture f(1);
  // Both bytes lie inside the short form, bytes 8 to 24, so the unit counts as holding one. With
  // nothing there, as in the test before, the reset would have stored its image.
  f.unit.eeprom[8] = 0x12;
  f.unit.eeprom[20] = 0x34;
  const auto eeprom = f.unit.eeprom;
  EXPECT_EQ(f.app->ResetSimulatorCalibration(f.unit), -1);
  // One box for each of the two writes: the refusal of the first does not keep the second part of
  // the reset from running.
  ASSERT_EQ(f.platform.boxes.size(), 2u);
  for (const auto& box : f.platform.boxes) EXPECT_EQ(box.text.ToUtf8(), "Older form");
  EXPECT_EQ(f.unit.eeprom, eeprom);
  EXPECT_TRUE(f.unit.flash.empty());
}

}  // namespace
