/*
 * Checks the rules for the ports class filter list and for driver versions, which work on plain
 * values. Filter names are read from a multi-string, changed as a vector and packed into a
 * multi-string again. The expected lists also fix the order of the names, since ours has to come
 * first.
 */
#include "port_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

using Names = std::vector<std::string>;

TEST(PortFilters, ClassIdWithoutRegardToCase) {
  EXPECT_TRUE(IsPortsClass("{4D36E978-E325-11CE-BFC1-08002BE10318}"));
  EXPECT_TRUE(IsPortsClass("{4d36e978-e325-11ce-bfc1-08002be10318}"));
  EXPECT_FALSE(IsPortsClass("{4D36E978-E325-11CE-BFC1-08002BE10319}"));
  EXPECT_FALSE(IsPortsClass("{4D36E978-E325-11CE-BFC1-08002BE10318"));
  EXPECT_FALSE(IsPortsClass(""));
  EXPECT_FALSE(IsPortsClass(nullptr));
}

TEST(PortFilters, MultiStringReadWithinItsLength) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    Names names;
  } cases[] = {
      {"serenum\0zebpt\0\0"s, {"serenum", "zebpt"}},
      {"serenum\0zebpt"s, {"serenum", "zebpt"}},  // no closing terminators: the value's length ends it
      {"serenum\0\0zebpt\0\0"s, {"serenum"}},     // an empty name ends the list
      {""s, {}},
      {"\0"s, {}},
  };
  // The length is passed along, so the reader can stop at the end of the data even where the
  // terminators are missing.
  for (const Case& c : cases) EXPECT_EQ(ReadMultiString(c.bytes.data(), c.bytes.size()), c.names) << c.bytes;
  EXPECT_EQ(MultiStringOf({"VAVUD", "serenum"}), "VAVUD\0serenum\0\0"s);
  EXPECT_EQ(MultiStringOf({}), "\0"s);
}

// Both directions first drop VAVUD and zebpt in any case; install then puts VAVUD in front. So
// serenum, vavud, other, ZebPT becomes serenum, other and then VAVUD, serenum, other. The
// remaining names keep their order.
TEST(PortFilters, InstallPutsOursInFrontAndRemoveTakesItAway) {
  struct Case {
    Names current, installed, removed;
  } cases[] = {
      {{"serenum", "zebpt"}, {"VAVUD", "serenum"}, {"serenum"}},
      {{}, {"VAVUD"}, {}},
      {{"VAVUD", "serenum"}, {"VAVUD", "serenum"}, {"serenum"}},
      {{"serenum", "vavud", "other", "ZebPT"}, {"VAVUD", "serenum", "other"}, {"serenum", "other"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FiltersWithOurs(c.current), c.installed);
    EXPECT_EQ(FiltersWithoutOurs(c.current), c.removed);
    // Installing twice changes nothing more.
    EXPECT_EQ(FiltersWithOurs(FiltersWithOurs(c.current)), c.installed);
  }
}

// Major, minor, build and revision are shifted by 24, 16, 8 and 0 bits. Build 0x103 therefore
// spills into the minor byte: 0x01000000 + 0x00010300 = 0x01010300.
TEST(PortFilters, VersionPackingAndTheUpToDateRule) {
  EXPECT_EQ(PackedVersion(1, 2, 3, 4), 0x01020304u);
  EXPECT_EQ(PackedVersion(0, 0x1FF, 0, 0), 0x00FF0000u);  // the minor part counts modulo 256
  EXPECT_EQ(PackedVersion(1, 0, 0x103, 0), 0x01010300u);  // build and revision are not cut
  EXPECT_EQ(PackedVersion(0x101, 0, 0, 0), 0x01000000u);  // the major part overflows 32 bits
  // Up to date needs both versions to be nonzero and the running one to be at least the file's.
  // Two zeros are equal and still count as out of date.
  struct Case {
    uint32_t running, file;
    bool upToDate;
  } cases[] = {{0x01020304, 0x01020304, true}, {0x01020305, 0x01020304, true}, {0x01020303, 0x01020304, false},
               {0, 0x01020304, false},         {0x01020304, 0, false},         {0, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(DriverUpToDate(c.running, c.file), c.upToDate) << c.running << " " << c.file;
}

}  // namespace
}  // namespace zeb
