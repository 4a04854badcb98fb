#include "data/checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The common CRC-32 bit by bit, without a table: an independent reference.
std::uint32_t ReferenceCrc32(const std::vector<unsigned char>& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

std::uint32_t ChecksumOf(const std::string& text) {
  CChecksum checksum;
  checksum.Update(text.data(), static_cast<int>(text.size()));
  return checksum.GetCrc32();
}

// Runs first in this program: two threads asking for the table at once get one table, and
// both compute with it.
TEST(Checksum, TwoThreadsUsingItFirstGetOneTable) {
  const std::uint32_t* seen[2] = {};
  std::uint32_t values[2] = {};
  std::thread first([&] {
    seen[0] = ChecksumTable();
    values[0] = ChecksumOf("abc");
  });
  std::thread second([&] {
    seen[1] = ChecksumTable();
    values[1] = ChecksumOf("abc");
  });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], ChecksumTable());
  EXPECT_EQ(values[0], 0xCADBBE3Du);
  EXPECT_EQ(values[1], 0xCADBBE3Du);
}

TEST(Checksum, KnownValues) {
  struct Case {
    std::string text;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"", 0xFFFFFFFFu},           // fresh: nothing fed
      {"abc", 0xCADBBE3Du},        // the complement of the standard 0x352441C2
      {"123456789", 0x340BC6D9u},  // the complement of the check value 0xCBF43926
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChecksumOf(c.text), c.value) << c.text;
  }
}

TEST(Checksum, TableEntries) {
  const std::uint32_t* table = ChecksumTable();
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
  BuildChecksumTables();
  EXPECT_EQ(ChecksumTable(), table);
}

TEST(Checksum, SplitUpdatesEqualOne) {
  CChecksum split;
  split.Update("a", 1);
  split.Update("bc", 2);
  EXPECT_EQ(split.GetCrc32(), ChecksumOf("abc"));
  // Reading does not end the checksum: more bytes may follow.
  split.Update("def", 3);
  EXPECT_EQ(split.GetCrc32(), ChecksumOf("abcdef"));
}

TEST(Checksum, EmptyAndNegativeCountsChangeNothing) {
  CChecksum checksum;
  checksum.Update("abc", 0);
  checksum.Update("abc", -5);
  checksum.Update(nullptr, 3);
  EXPECT_EQ(checksum.GetCrc32(), 0xFFFFFFFFu);
}

TEST(Checksum, RandomBuffersMatchTheComplementOfCrc32) {
  // NOLINTNEXTLINE(bugprone-random-generator-seed): a fixed seed, so a failing case repeats
  std::mt19937 random(20240611);
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> bytes(static_cast<size_t>(random() % 700));
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(random());
    }
    // Fed in random pieces.
    CChecksum checksum;
    size_t pos = 0;
    while (pos < bytes.size()) {
      const size_t n = std::min(bytes.size() - pos, static_cast<size_t>(1 + random() % 97));
      checksum.Update(bytes.data() + pos, static_cast<int>(n));
      pos += n;
    }
    EXPECT_EQ(checksum.GetCrc32(), ~ReferenceCrc32(bytes)) << "length " << bytes.size();
  }
}

}  // namespace
