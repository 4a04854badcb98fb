// The unit's calibration image: hand-made images of both device types decode to their values
// and encode back byte for byte; hostile images are refused without reading past the bytes
// given (each decode here gets a heap copy of exactly those bytes, so AddressSanitizer sees any
// read beyond them) and leave the values as they were.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/calibration_image.h"
#include "memory_platform.h"

namespace {

using vk::testing::CalPoint;

using Bytes = std::vector<std::uint8_t>;

// The values of both sample images; only the widths of the "w" fields (and so the values that
// need 16 bits) differ between the device types.
CalibrationValues SampleValues(int deviceType) {
  CalibrationValues v;
  v.deviceType = deviceType;
  const int general[4] = {1500, 4000, 3900, -250};
  std::copy(general, general + 4, v.general);
  const int limits1[8] = {163, 123, 170, 120, 163, 123, 160, 125};
  const int limits2[8] = {100, 292, 110, 300, 100, 292, 90, 280};
  std::copy(deviceType == 1 ? limits1 : limits2, (deviceType == 1 ? limits1 : limits2) + 8, v.headLimits);
  v.points = {CalPoint(-1500, 500, 0), CalPoint(1000, 2300, 1)};
  v.headTableLength = 1;
  v.headTables[0][0] = {60, 60};
  v.headTables[1][0] = {68, deviceType == 1 ? 64 : 300};
  const int groups[4] = {2, 1, 1, 0};
  std::copy(groups, groups + 4, v.groupCounts);
  v.targetRows = {{-600, 1, 40, 40}, {600, 2, 220, 175}, {-300, 1, 41, 41}, {300, 2, 221, deviceType == 1 ? 176 : 500}};
  const unsigned char flags[4] = {0, 1, 0, 2};
  std::copy(flags, flags + 4, v.headFlags);
  return v;
}

const Bytes kImageDevice1 = {
    0xDC, 0x05, 0xA0, 0x0F, 0x3C, 0x0F, 0x06, 0xFF,  // general values
    0x02, 0x01,                                      // P, H
    0xA3, 0x00, 0x7B, 0xAA, 0x00, 0x78, 0x02, 0x01,  // L1 L2 L3 L4 G1 G2
    0xA3, 0x00, 0x7B, 0xA0, 0x00, 0x7D, 0x01, 0x00,  // L5 L6 L7 L8 G3 G4
    0x24, 0xFA, 0xF4, 0x01, 0x00,                    // point 1, kind 0
    0xE8, 0x03, 0xFC, 0x08, 0x01,                    // point 2, kind 1
    0x3C, 0x00, 0x3C,                                // head 1 table
    0x44, 0x00, 0x40,                                // head 2 table
    0xA8, 0xFD, 0x01, 0x28, 0x00, 0x28,              // target rows
    0x58, 0x02, 0x02, 0xDC, 0x00, 0xAF,              //
    0xD4, 0xFE, 0x01, 0x29, 0x00, 0x29,              //
    0x2C, 0x01, 0x02, 0xDD, 0x00, 0xB0,              //
    0x00, 0x01, 0x00, 0x02,                          // head flags
};

const Bytes kImageDevice2 = {
    0xDC, 0x05, 0xA0, 0x0F, 0x3C, 0x0F, 0x06, 0xFF,              // general values
    0x02, 0x01,                                                  // P, H
    0x64, 0x00, 0x24, 0x01, 0x6E, 0x00, 0x2C, 0x01, 0x02, 0x01,  // L1 L2 L3 L4 G1 G2
    0x64, 0x00, 0x24, 0x01, 0x5A, 0x00, 0x18, 0x01, 0x01, 0x00,  // L5 L6 L7 L8 G3 G4
    0x24, 0xFA, 0xF4, 0x01, 0x00,                                // point 1
    0xE8, 0x03, 0xFC, 0x08, 0x01,                                // point 2
    0x3C, 0x00, 0x3C, 0x00,                                      // head 1 table
    0x44, 0x00, 0x2C, 0x01,                                      // head 2 table
    0xA8, 0xFD, 0x01, 0x28, 0x00, 0x28, 0x00,                    // target rows
    0x58, 0x02, 0x02, 0xDC, 0x00, 0xAF, 0x00,                    //
    0xD4, 0xFE, 0x01, 0x29, 0x00, 0x29, 0x00,                    //
    0x2C, 0x01, 0x02, 0xDD, 0x00, 0xF4, 0x01,                    //
    0x00, 0x01, 0x00, 0x02,                                      // head flags
};

void ExpectSameImageFields(const CalibrationValues& a, const CalibrationValues& b) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.general[i], b.general[i]) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.headLimits[i], b.headLimits[i]) << i;
  ASSERT_EQ(a.points.size(), b.points.size());
  for (size_t i = 0; i < a.points.size(); ++i) {
    EXPECT_EQ(a.points[i].x, b.points[i].x) << i;
    EXPECT_EQ(a.points[i].y, b.points[i].y) << i;
    EXPECT_EQ(a.points[i].kind, b.points[i].kind) << i;
  }
  ASSERT_EQ(a.headTableLength, b.headTableLength);
  for (int h = 0; h < 2; ++h)
    for (int i = 0; i < a.headTableLength; ++i) {
      EXPECT_EQ(a.headTables[h][i].x, b.headTables[h][i].x);
      EXPECT_EQ(a.headTables[h][i].y, b.headTables[h][i].y);
    }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.groupCounts[i], b.groupCounts[i]) << i;
  ASSERT_EQ(a.targetRows.size(), b.targetRows.size());
  for (size_t i = 0; i < a.targetRows.size(); ++i) {
    EXPECT_EQ(a.targetRows[i].servoOffset, b.targetRows[i].servoOffset) << i;
    EXPECT_EQ(a.targetRows[i].pointIndex, b.targetRows[i].pointIndex) << i;
    EXPECT_EQ(a.targetRows[i].spotX, b.targetRows[i].spotX) << i;
    EXPECT_EQ(a.targetRows[i].spotY, b.targetRows[i].spotY) << i;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.headFlags[i], b.headFlags[i]) << i;
}

// Decodes from a heap block of exactly the bytes given.
CalibrationImageError Decode(const Bytes& image, size_t count, int deviceType, CalibrationValues& values) {
  std::vector<std::uint8_t> exact(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(count));
  exact.shrink_to_fit();
  return DecodeCalibrationImage(exact.data(), exact.size(), deviceType, values);
}

TEST(CalibrationImage, ImagesOfBothDeviceTypesDecodeAndEncodeBackByteForByte) {
  struct Case {
    int deviceType;
    const Bytes* image;
  };
  for (const Case& c : {Case{1, &kImageDevice1}, Case{2, &kImageDevice2}}) {
    SCOPED_TRACE(c.deviceType);
    const CalibrationValues expected = SampleValues(c.deviceType);
    Bytes encoded;
    ASSERT_EQ(EncodeCalibrationImage(expected, c.deviceType, encoded), CalibrationImageError::kNone);
    EXPECT_EQ(encoded, *c.image);

    CalibrationValues decoded;
    decoded.valueLists[0] = {7, 8};  // not part of the image: kept
    decoded.servoOffsets[1] = 33;
    ASSERT_EQ(Decode(*c.image, c.image->size(), c.deviceType, decoded), CalibrationImageError::kNone);
    ExpectSameImageFields(decoded, expected);
    EXPECT_EQ(decoded.valueLists[0], (std::vector<int>{7, 8}));
    EXPECT_EQ(decoded.servoOffsets[1], 33);

    Bytes again;
    ASSERT_EQ(EncodeCalibrationImage(decoded, c.deviceType, again), CalibrationImageError::kNone);
    EXPECT_EQ(again, *c.image);
  }
}

TEST(CalibrationImage, BytesAfterTheImageAreNotRead) {
  Bytes longer = kImageDevice2;
  longer.insert(longer.end(), 40, 0xEE);
  CalibrationValues v;
  ASSERT_EQ(Decode(longer, longer.size(), 2, v), CalibrationImageError::kNone);
  ExpectSameImageFields(v, SampleValues(2));
}

TEST(CalibrationImage, HeadTableRowsBeyondHKeepWhatTheyHeld) {
  CalibrationValues v;
  v.headTables[0][1] = {11, 12};
  v.headTables[1][7] = {13, 14};
  ASSERT_EQ(Decode(kImageDevice1, kImageDevice1.size(), 1, v), CalibrationImageError::kNone);
  EXPECT_EQ(v.headTables[0][1].x, 11);
  EXPECT_EQ(v.headTables[1][7].y, 14);
}

// An image whose counts are the given ones, with as many rows as they say (all zero).
Bytes ImageWithCounts(int points, int head, const int groups[4]) {
  Bytes b(8, 0);
  b.push_back(static_cast<std::uint8_t>(points));
  b.push_back(static_cast<std::uint8_t>(head));
  for (int h = 0; h < 2; ++h) {
    b.insert(b.end(), 6, 0);  // limits, device type 1
    b.push_back(static_cast<std::uint8_t>(groups[2 * h]));
    b.push_back(static_cast<std::uint8_t>(groups[2 * h + 1]));
  }
  int rows = groups[0] + groups[1] + groups[2] + groups[3];
  const int zeros = 5 * points + 2 * 3 * head + 6 * rows + 4;
  b.insert(b.end(), static_cast<size_t>(zeros), 0);
  return b;
}

TEST(CalibrationImage, CountsBeyondTheValuesAreRefusedAndNothingChanges) {
  const int fits[4] = {64, 64, 64, 63};  // 255 rows
  const int tooMany[4] = {64, 64, 64, 64};
  struct Case {
    int points, head;
    const int* groups;
    CalibrationImageError expected;
  };
  const Case cases[] = {
      {32, 8, fits, CalibrationImageError::kNone},
      {33, 8, fits, CalibrationImageError::kTooManyPoints},
      {32, 9, fits, CalibrationImageError::kHeadTableTooLong},
      {32, 8, tooMany, CalibrationImageError::kTooManyTargetRows},
      {255, 255, tooMany, CalibrationImageError::kTooManyPoints},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " " << c.head);
    Bytes image = ImageWithCounts(c.points, c.head, c.groups);
    CalibrationValues v = SampleValues(1);
    EXPECT_EQ(Decode(image, image.size(), 1, v), c.expected);
    if (c.expected != CalibrationImageError::kNone)
      ExpectSameImageFields(v, SampleValues(1));
    else
      EXPECT_EQ(v.targetRows.size(), 255u);
  }
}

TEST(CalibrationImage, AnImageCutAtAnyLengthIsRefusedAndNothingChanges) {
  for (int deviceType : {1, 2}) {
    const Bytes& image = deviceType == 1 ? kImageDevice1 : kImageDevice2;
    for (size_t n = 0; n < image.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "device " << deviceType << ", " << n << " bytes");
      CalibrationValues v = SampleValues(3 - deviceType);  // the other sample, to see any change
      EXPECT_EQ(Decode(image, n, deviceType, v), CalibrationImageError::kCut);
      ExpectSameImageFields(v, SampleValues(3 - deviceType));
    }
  }
  CalibrationValues v;
  EXPECT_EQ(DecodeCalibrationImage(nullptr, 0, 2, v), CalibrationImageError::kCut);
}

TEST(CalibrationImage, ValuesThatDoNotFitAnImageAreNotEncoded) {
  struct Case {
    const char* what;
    void (*change)(CalibrationValues&);
    CalibrationImageError expected;
  };
  const Case cases[] = {
      {"spot y of 256 in a byte", [](CalibrationValues& v) { v.targetRows[1].spotY = 256; },
       CalibrationImageError::kValueOutOfRange},
      {"head limit y of 300 in a byte", [](CalibrationValues& v) { v.headLimits[1] = 300; },
       CalibrationImageError::kValueOutOfRange},
      {"general value of 40000", [](CalibrationValues& v) { v.general[0] = 40000; },
       CalibrationImageError::kValueOutOfRange},
      {"kind 256", [](CalibrationValues& v) { v.points[0].kind = 256; }, CalibrationImageError::kValueOutOfRange},
      {"point index below 0", [](CalibrationValues& v) { v.targetRows[0].pointIndex = -1; },
       CalibrationImageError::kValueOutOfRange},
      {"group counts and rows disagree", [](CalibrationValues& v) { v.groupCounts[3] = 1; },
       CalibrationImageError::kRowsDisagree},
      {"33 points", [](CalibrationValues& v) { v.points.resize(33); }, CalibrationImageError::kTooManyPoints},
      {"H of 9", [](CalibrationValues& v) { v.headTableLength = 9; }, CalibrationImageError::kHeadTableTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalibrationValues v = SampleValues(1);
    c.change(v);
    Bytes image{1, 2, 3};
    EXPECT_EQ(EncodeCalibrationImage(v, 1, image), c.expected);
    EXPECT_TRUE(image.empty());
  }
}

TEST(CalibrationImage, RepeatedServoOffsets) {
  struct Case {
    std::vector<int> offsets;
    bool repeated;
  };
  const Case cases[] = {
      {{}, false},
      {{-600, -200, 200, 600, -300, 0, 300}, false},
      {{-600, -600}, true},
      {{-9999}, true},                 // the first row is compared with -9999
      {{10, 20, 10}, false},           // only neighbours count
      {{-600, 600, 600, -300}, true},  // across groups too
  };
  for (const Case& c : cases) {
    std::vector<CalibrationTargetRow> rows;
    rows.reserve(c.offsets.size());
    for (int o : c.offsets) rows.push_back({o, 1, 0, 0});
    EXPECT_EQ(HasRepeatedServoOffset(rows), c.repeated) << c.offsets.size();
  }
}

TEST(CalibrationImage, ShortFormOfTheFirstGeneration) {
  std::vector<std::uint8_t> eeprom(512, 0);
  const std::uint8_t form[17] = {
      163,  123,  160, 125,  // L1 L2 L5 L6
      170,  120,  158, 119,  // L3 L4 L7 L8
      0xD0, 0x07,            // head 1 pan units 2000
      0xDA, 0x07,            // head 1 tilt units 2010
      0xC6, 0x07,            // head 2 pan units 1990
      0x00, 0x08,            // head 2 tilt units 2048
      120,                   // mark distance 1.20 m
  };
  std::copy(form, form + 17, eeprom.begin() + 8);
  eeprom[7] = 0x11;  // the servo offsets before it and the bytes after it are not the form's
  eeprom[25] = 0x22;

  ShortCalibrationForm f;
  ASSERT_TRUE(f.Decode(eeprom.data(), eeprom.size()));
  const int limits[8] = {163, 123, 170, 120, 160, 125, 158, 119};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.headLimits[i], limits[i]) << i;
  EXPECT_EQ(f.servoUnits[0][0], 2000);
  EXPECT_EQ(f.servoUnits[0][1], 2010);
  EXPECT_EQ(f.servoUnits[1][0], 1990);
  EXPECT_EQ(f.servoUnits[1][1], 2048);
  EXPECT_EQ(f.markDistanceHundredths, 120);
  EXPECT_FALSE(ShortCalibrationForm::IsBlank(eeprom.data(), eeprom.size()));

  std::vector<std::uint8_t> written(512, 0);
  written[7] = 0x11;
  written[25] = 0x22;
  ASSERT_TRUE(f.Encode(written.data(), written.size()));
  EXPECT_EQ(written, eeprom);

  // Too few bytes to hold it: refused, nothing read or written.
  std::vector<std::uint8_t> shortBuffer(eeprom.begin(), eeprom.begin() + 24);
  shortBuffer.shrink_to_fit();
  ShortCalibrationForm untouched;
  EXPECT_FALSE(untouched.Decode(shortBuffer.data(), shortBuffer.size()));
  EXPECT_EQ(untouched.headLimits[0], 0);
  EXPECT_FALSE(f.Encode(shortBuffer.data(), shortBuffer.size()));
  EXPECT_TRUE(ShortCalibrationForm::IsBlank(shortBuffer.data(), shortBuffer.size()));
  f.headLimits[3] = 256;
  EXPECT_FALSE(f.Encode(written.data(), written.size()));

  std::vector<std::uint8_t> blank(512, 0);
  blank[0] = 5;  // offsets do not count
  EXPECT_TRUE(ShortCalibrationForm::IsBlank(blank.data(), blank.size()));
}

}  // namespace
