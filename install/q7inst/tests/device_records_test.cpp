/*
 * Checks the byte form of device values in both directions. The helpers lay out input by hand, so
 * ReadRecords is tested without relying on WriteRecords, and damaged input can be made as well.
 * The last test then writes values, reads them back and compares. A stream counts as ended only
 * when its end marker, index -1, was reached.
 */
#include "device_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace q7 {
namespace {

using Bytes = std::vector<uint8_t>;

void Int(Bytes* b, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  // Lowest byte first on every machine; the cast to unsigned turns -1 into the four FF bytes that
  // end a stream.
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void Record(Bytes* b, int32_t index, const std::u16string& text) {
  Int(b, index);
  // The length is in bytes, two for each UTF-16 unit, without a terminator: COM3 gives 8, and its
  // record takes 12 + 8 = 20 bytes.
  Int(b, static_cast<int32_t>(2 * text.size()));
  Int(b, 0);
  for (char16_t c : text) {
    b->push_back(static_cast<uint8_t>(c & 0xFF));
    b->push_back(static_cast<uint8_t>(c >> 8));
  }
}

TEST(DeviceRecords, ReadTable) {
  struct Case {
    const char* what;
    Bytes bytes;
    DeviceValues values;
    bool ended;
  } cases[] = {
      {"only the end marker",
       [] {
         Bytes b;
         Int(&b, -1);
         return b;
       }(),
       {},
       true},
      {"indexes 9 and -2 are stepped over",
       [] {
         Bytes b;
         Record(&b, 9, u"nine");
         Record(&b, 0, u"USB\\VID_0403&PID_D8B2");
         Record(&b, -2, u"minus two");
         Record(&b, 2, u"COM3");
         Int(&b, -1);
         return b;
       }(),
       {{0, u"USB\\VID_0403&PID_D8B2"}, {2, u"COM3"}},
       true},
      {"a later value replaces an earlier one",
       [] {
         Bytes b;
         Record(&b, 1, u"old");
         Record(&b, 1, u"Q7");
         Int(&b, -1);
         return b;
       }(),
       {{1, u"Q7"}},
       true},
      {"a file cut inside a record keeps the whole ones",
       [] {
         Bytes b;
         Record(&b, 2, u"COM3");
         Record(&b, 8, u"install");
         // The text "install" takes 14 bytes, so 9 are left where the length still says 14.
         b.resize(b.size() - 5);
         return b;
       }(),
       {{2, u"COM3"}},
       false},
      {"a length beyond the file",
       [] {
         Bytes b;
         Int(&b, 0);
         Int(&b, 1000);
         Int(&b, 0);
         return b;
       }(),
       {},
       false},
      {"a negative length",
       [] {
         Bytes b;
         Int(&b, 0);
         Int(&b, -4);
         Int(&b, 0);
         // This marker is not reached: the negative length stops the reading first, so ended comes
         // out false.
         Int(&b, -1);
         return b;
       }(),
       {},
       false},
      {"nothing", {}, {}, false},
  };
  for (const Case& c : cases) {
    DeviceValues values;
    // Starts as true, so the rows that expect false also prove that ReadRecords sets it.
    bool ended = true;
    ReadRecords(c.bytes.data(), c.bytes.size(), &values, &ended);
    EXPECT_EQ(values, c.values) << c.what;
    EXPECT_EQ(ended, c.ended) << c.what;
  }
}

TEST(DeviceRecords, WriteNeedsItsSizeAndReadsBack) {
  const DeviceValues values{{5, u"velkora"}, {0, u"USB\\VID_0403&PID_D8B2"}, {3, u"enu"}};
  const size_t needed = WriteRecords(values, nullptr, 0);
  // End marker 4, three headers 36, text 2 * 31 = 62: 102 bytes.
  EXPECT_EQ(needed, size_t{4 + 3 * 12 + 2 * (7 + 21 + 3)});
  Bytes small(needed - 1, 0xAA);
  EXPECT_EQ(WriteRecords(values, small.data(), small.size()), needed);
  EXPECT_EQ(small, Bytes(needed - 1, 0xAA));  // nothing written
  Bytes buffer(needed);
  EXPECT_EQ(WriteRecords(values, buffer.data(), buffer.size()), needed);
  // Index order, end marker last.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(Bytes(buffer.end() - 4, buffer.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  DeviceValues back;
  EXPECT_EQ(ReadRecords(buffer.data(), buffer.size(), &back), needed);
  EXPECT_EQ(back, values);
  EXPECT_EQ(WriteRecords({}, nullptr, 0), 4u);
  EXPECT_STREQ(DeviceValueName(8), "AutoRun");
  EXPECT_EQ(DeviceValueName(9), nullptr);
}

}  // namespace
}  // namespace q7
