// The payment options' two choices against the access file's header: only bits 2 and 4 change,
// and a header that is not valid is left as it was, the cache too, with the answer false.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/payment_admin_core.h"
#include "memory_platform.h"

namespace {

const CString kFolder = L"C:\\ProgramData\\Velkora\\";
const CString kPath = kFolder + L"velkora.dua";

// The checksum is filled in last, from the fields already set. XOR with 1 flips its lowest bit, so
// an invalid header differs from a valid one in the checksum alone.
std::string HeaderFile(std::uint32_t options, bool valid) {
  UserAccessHeader header{};
  header.magic = kUserAccessMagic;
  header.accessMode = 1;
  header.paymentOptions = options;
  header.checksum = UserAccessHeaderChecksum(header) ^ (valid ? 0u : 1u);
  std::string bytes(64, '\0');
  std::memcpy(&bytes[0], &header, 64);
  return bytes + std::string(64, '\x11');  // a record's place, never looked at here
}

// Reads the options at byte 8 of the raw file, past UserAccessFile, so a value that reached only
// the cache cannot pass for a stored one.
std::uint32_t StoredOptions(const std::string& bytes) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + 8, 4);
  return v;
}

// The cache outlives a UserAccessFile object, so it is dropped before and after a test. Otherwise
// one test's header would answer for the next one's file.
class PaymentAdminTest : public ::testing::Test {
 protected:
  vk::testing::FakePlatform platform;
  void SetUp() override {
    UserAccessFile::ResetCache();
    platform.files.AddFolder(kFolder);
  }
  void TearDown() override { UserAccessFile::ResetCache(); }
};

TEST_F(PaymentAdminTest, OnlyTheTwoChoicesChangeTheStoredBits) {
  struct Case {
    std::uint32_t before;
    PaymentChoice choice;
    std::uint32_t after;
  };
  // 7 with both choices off loses bits 2 and 4 and leaves 1. 3 with only the second choice loses
  // bit 2 and gains bit 4, giving 5.
  const Case cases[] = {
      {7, {false, false}, 1}, {1, {true, true}, 7},
      {0, {true, false}, 2},  {0x105, {false, true}, 0x105},  // unknown bits stay
      {3, {false, true}, 5},
  };
  for (const Case& c : cases) {
    UserAccessFile::ResetCache();
    platform.files.AddFile(kPath, HeaderFile(c.before, true));
    UserAccessFile access(platform, kPath, nullptr);
    const PaymentChoice read = ReadPaymentChoice(access);
    EXPECT_EQ(read.refuseWithoutCredit, (c.before & 2) != 0) << c.before;
    EXPECT_EQ(read.chargePerClay, (c.before & 4) != 0) << c.before;
    EXPECT_TRUE(ApplyPaymentChoice(access, c.choice)) << c.before;
    EXPECT_EQ(StoredOptions(platform.files.Bytes(kPath)), c.after) << c.before;
    EXPECT_EQ(access.GetPaymentOptions(), c.after) << c.before;
    // Forces a read from the file. A header with a stale checksum would give 0 here, which is no
    // case's expected value.
    UserAccessFile::ResetCache();
    UserAccessFile again(platform, kPath, nullptr);
    EXPECT_EQ(again.GetPaymentOptions(), c.after) << "read back with its checksum: " << c.before;
  }
}

TEST_F(PaymentAdminTest, AnInvalidHeaderIsLeftAndTheAnswerIsFalse) {
  const std::string before = HeaderFile(1, false);
  platform.files.AddFile(kPath, before);
  UserAccessFile access(platform, kPath, nullptr);
  EXPECT_FALSE(ApplyPaymentChoice(access, {true, true}));
  EXPECT_EQ(platform.files.Bytes(kPath), before);
  // The file holds 1, yet an invalid header reads as 0.
  EXPECT_EQ(access.GetPaymentOptions(), 0u) << "the cache did not take the options";
}

TEST_F(PaymentAdminTest, AWriteThatFailsIsNoSuccess) {
  platform.files.AddFile(kPath, HeaderFile(1, true));
  UserAccessFile access(platform, kPath, nullptr);
  // Fills the cache with 1 while the file can still be read.
  EXPECT_EQ(access.GetPaymentOptions(), 1u);
  // From here on each file operation fails with 5.
  platform.files.fault = [](vk::testing::MemoryFileSystem::Op, const CString&) { return 5; };
  EXPECT_FALSE(ApplyPaymentChoice(access, {true, true}));
  platform.files.fault = nullptr;
  EXPECT_EQ(StoredOptions(platform.files.Bytes(kPath)), 1u);
  EXPECT_EQ(access.GetPaymentOptions(), 1u);
}

}  // namespace
