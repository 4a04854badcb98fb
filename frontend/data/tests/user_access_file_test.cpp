// The user-access file: header and cache, records, passwords and levels, charges, the upgrade
// of MD5-era records and the questions the access object asks.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/user_access_file.h"
#include "foundation/md5.h"
#include "layout_test_support.h"
#include "memory_platform.h"

namespace {

const CString kFolder = L"C:\\ProgramData\\Velkora\\";
const CString kPath = kFolder + L"velkora.dua";

// The platform's generator made repeatable: a counter, so equal passwords still get new salts.
class AccessPlatform : public vk::testing::FakePlatform {
 public:
  unsigned next = 1;
  bool randomWorks = true;
  AccessPlatform() {
    files.AddFolder(kFolder);
    texts[{L"", kAccessFileMadeAnewMessage}] = L"made anew";
    texts[{L"", 1}] = L"Velkora";
  }
  bool RandomBytes(void* out, size_t count) override {
    if (!randomWorks) return false;
    auto* p = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i) p[i] = static_cast<unsigned char>((next * 2654435761u) >> (8 * (i % 4)));
    ++next;
    return true;
  }
};

// The checksum computed bit by bit, independently of the program's table.
std::uint32_t JamCrc(const std::string& bytes, size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
  }
  return crc;
}

std::uint32_t U32(const std::string& bytes, size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void PutU32(std::string& bytes, size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

// A file as the MD5-era program wrote it: header, then (id, level, MD5 of the ANSI password,
// credit, usage) records with bytes 32-63 zero.
struct OldRecord {
  int id, level;
  const char* password;
  int credit, usage;
};
std::string OldFile(int mode, std::uint32_t options, int charging, const std::vector<OldRecord>& records) {
  std::string bytes(64, '\0');
  PutU32(bytes, 0, kUserAccessMagic);
  PutU32(bytes, 4, static_cast<std::uint32_t>(mode));
  PutU32(bytes, 8, options);
  PutU32(bytes, 12, static_cast<std::uint32_t>(charging));
  PutU32(bytes, 56, JamCrc(bytes, 56));
  for (const OldRecord& r : records) {
    std::string block(64, '\0');
    PutU32(block, 0, static_cast<std::uint32_t>(r.id));
    PutU32(block, 4, static_cast<std::uint32_t>(r.level));
    unsigned char digest[16];
    MD5Digest(r.password, digest);
    std::memcpy(&block[8], digest, 16);
    PutU32(block, 24, static_cast<std::uint32_t>(r.credit));
    PutU32(block, 28, static_cast<std::uint32_t>(r.usage));
    bytes += block;
  }
  return bytes;
}

// Answers the password questions as a user at the dialogs would.
class ScriptedQuestions : public PasswordQuestions {
 public:
  std::deque<CString> passwords;  // typed into the password dialog; none left: Cancel
  std::deque<CString> newPasswords;
  std::vector<int> levelsAsked;
  std::vector<CString> namesForNew;
  bool AskPassword(UserAccessFile& access, int level, ProjectorMessageTarget*) override {
    levelsAsked.push_back(level);
    // The dialog stays open on a wrong password; the user tries the next one.
    while (!passwords.empty()) {
      const CString typed = passwords.front();
      passwords.pop_front();
      if (access.CheckPassword(typed) >= level) return true;
    }
    return false;
  }
  bool AskNewPassword(const AccessShooter* shooter, CString& password) override {
    namesForNew.push_back(shooter != nullptr ? shooter->name : CString(L"?"));
    if (newPasswords.empty()) return false;
    password = newPasswords.front();
    newPasswords.pop_front();
    return true;
  }
};

class UserAccessTest : public ::testing::Test {
 protected:
  AccessPlatform platform;
  ScriptedQuestions questions;
  void SetUp() override {
    UserAccessFile::ResetCache();
    UserAccessFile::SetNewKeyIterations(3);
    SetPasswordQuestions(&questions);
  }
  void TearDown() override {
    SetPasswordQuestions(nullptr);
    UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
    UserAccessFile::ResetCache();
  }
  std::string Bytes() const { return platform.files.Bytes(kPath); }
  // Ann (7) has her own password at level 0, Ben (8) at level 1, Cy (9) has no record; two
  // records for 7, the first wins.
  void OldVenue(int mode = 1, std::uint32_t options = 0, int charging = 0) {
    platform.files.AddFile(kPath, OldFile(mode, options, charging,
                                          {{0, 2, "boss", 0, 0},
                                           {7, 0, "ann", -5, 3},
                                           {8, 1, "ben", 0, 0},
                                           {7, 1, "second", 0, 0},
                                           {5, 3, "odd level", 0, 0}}));
  }
};

const AccessShooter kAnn{7, L"Ann"};
const AccessShooter kBen{8, L"Ben"};
const AccessShooter kCy{9, L"Cy"};

TEST_F(UserAccessTest, WhoPassesWhichLevel) {
  OldVenue();
  struct Case {
    const AccessShooter* shooter;
    const wchar_t* password;
    int required;
    bool passes;
    int level;  // after the check
  };
  const Case cases[] = {
      {&kAnn, L"boss", 2, true, 2},    {&kAnn, L"boss", 1, true, 2},  {&kAnn, L"boss", 0, true, 2},
      {&kAnn, L"ann", 0, true, 0},     {&kAnn, L"ann", 1, false, 0},  {&kAnn, L"ann", 2, false, 0},
      {&kAnn, L"ben", 0, false, -1},   {&kBen, L"ben", 1, true, 1},   {&kBen, L"ben", 2, false, 1},
      {&kCy, L"cy", 0, false, -1},     {&kCy, L"boss", 0, true, 2},   {&kAnn, L"second", 0, false, -1},
      {nullptr, L"ann", 0, false, -1}, {&kAnn, L"Ann", 0, false, -1}, {&kAnn, L"", 0, false, -1},
  };
  for (const Case& c : cases) {
    UserAccessFile access(platform, kPath, c.shooter);
    questions.passwords = {c.password};
    const int answer = c.required == 2   ? access.AskAdministratorPassword(nullptr)
                       : c.required == 1 ? access.AskLevel1Password(nullptr)
                                         : access.AskUserPassword(nullptr);
    EXPECT_EQ(answer, c.passes ? 1 : 2) << c.required << " " << CString(c.password).ToUtf8();
    EXPECT_EQ(access.GetLevel(), c.level) << c.required << " " << CString(c.password).ToUtf8();
  }
  // A record of an unknown level is never found.
  UserAccessFile access(platform, kPath, nullptr);
  EXPECT_FALSE(access.FindRecord(nullptr, 5, 0));
  // The first of two records for one id wins.
  UserAccessRecord r{};
  ASSERT_TRUE(access.FindRecord(&r, 7, 0));
  EXPECT_EQ(access.GetRecordIndex(), 2);
  EXPECT_EQ(r.level, 0);
}

TEST_F(UserAccessTest, AccessControlOffAsksNothing) {
  OldVenue(0);
  UserAccessFile access(platform, kPath, &kCy);
  EXPECT_EQ(access.GetAccessMode(), 0);
  EXPECT_EQ(access.AskAdministratorPassword(nullptr), 1);
  EXPECT_EQ(access.AskUserPassword(nullptr), 1);
  EXPECT_TRUE(questions.levelsAsked.empty());
  EXPECT_EQ(access.GetChargeMode(2), 0);
  EXPECT_FALSE(access.ShootersPay());
}

TEST_F(UserAccessTest, MissingOrDamagedHeaderCountsAsAbsentButQuestionsStillRun) {
  struct Case {
    const char* what;
    bool present;
    size_t flip;  // a byte changed in the header, or npos
  };
  const Case cases[] = {
      {"missing", false, std::string::npos}, {"checksum", true, 56}, {"mode", true, 4}, {"magic", true, 0}};
  for (const Case& c : cases) {
    UserAccessFile::ResetCache();
    platform.files.Remove(kPath);
    if (c.present) {
      std::string bytes = OldFile(1, 7, 1, {{0, 2, "boss", 0, 0}});
      bytes[c.flip] = static_cast<char>(bytes[c.flip] ^ 0x10);
      platform.files.AddFile(kPath, bytes);
    }
    const std::string before = Bytes();
    UserAccessFile access(platform, kPath, &kAnn);
    EXPECT_EQ(access.GetAccessMode(), -1) << c.what;
    EXPECT_FALSE(access.FindRecord(nullptr, 0, 2)) << c.what;
    access.WriteHeader(true, true, 3);
    EXPECT_EQ(Bytes(), before) << c.what;  // WriteHeader skipped
    EXPECT_FALSE(access.ShootersPay()) << c.what;
    EXPECT_EQ(access.GetChargeMode(2), 1) << c.what;  // no option bits seen
    questions.passwords = {L"boss"};
    EXPECT_EQ(access.AskAdministratorPassword(nullptr), 2) << c.what;  // asked, and nothing passes
  }
}

TEST_F(UserAccessTest, HeaderWritesAndPaymentOptions) {
  OldVenue(1, 7, 0);
  UserAccessFile access(platform, kPath, nullptr);
  EXPECT_EQ(access.GetPaymentOptions(), 7u);
  access.SetPaymentOptions(2, 6);
  EXPECT_EQ(access.GetPaymentOptions(), 3u);
  UserAccessFile::ResetCache();
  UserAccessFile again(platform, kPath, nullptr);
  EXPECT_EQ(again.GetPaymentOptions(), 3u);  // written, with a checksum that reads back
  EXPECT_EQ(again.GetAccessMode(), 1);
  EXPECT_EQ(U32(Bytes(), 56), JamCrc(Bytes(), 56));
  // A header write with no current record makes the administrator record current.
  EXPECT_EQ(again.WriteHeader(true, true, 5), 0);
  EXPECT_TRUE(again.IsAdministrator());
  EXPECT_EQ(again.GetRecordIndex(), 1);
  EXPECT_TRUE(again.IsSecondFlagOn());
  EXPECT_TRUE(again.ShootersPay());
}

TEST_F(UserAccessTest, ChargesPerTargetOrPerClayAgainstTheCredit) {
  struct Case {
    std::uint32_t options;
    int clays;
    int mode;
    int perTarget, perClay;
    int charge;
  };
  // Ann's credit counter is -5: five left.
  const Case cases[] = {
      {kPayPerClay | kPayRefuseUncovered, 2, 2, 1, 2, 0},  // a pair costs 2, covered
      {kPayPerClay | kPayRefuseUncovered, 1, 1, 4, 6, 6},  // 6 clays: not covered
      {kPayRefuseUncovered, 2, 1, 5, 9, 0},                // per target: 5 is covered (-5 + 5 = 0)
      {kPayRefuseUncovered, 2, 1, 6, 1, 6},                // 6 is not
      {kPayPerClay, 2, 2, 6, 9, 0},                        // without bit 2 nothing is refused
  };
  for (const Case& c : cases) {
    UserAccessFile::ResetCache();
    platform.files.Remove(kPath);
    platform.files.AddFile(kPath, OldFile(1, c.options, 1, {{0, 2, "boss", 0, 0}, {7, 0, "ann", -5, 3}}));
    UserAccessFile access(platform, kPath, &kAnn);
    EXPECT_EQ(access.GetChargeMode(c.clays), c.mode) << c.options;
    EXPECT_EQ(access.GetCharge(c.perTarget, c.perClay), 0) << "no current record yet";
    ASSERT_TRUE(access.LoadCurrentUserLevel());
    EXPECT_EQ(access.GetCharge(c.perTarget, c.perClay), c.charge) << c.options << " " << c.perTarget;
  }
  UserAccessFile access(platform, kPath, &kAnn);
  ASSERT_TRUE(access.LoadCurrentUserLevel());
  EXPECT_EQ(access.AddCredits(2, 2), 1);
  EXPECT_EQ(access.GetCredits(), -3);
  EXPECT_EQ(access.GetBalance(), 5);
  EXPECT_EQ(access.SetCounter2(-10), 1);
  EXPECT_EQ(access.SetCounter1(0), 1);
  EXPECT_EQ(access.GetCredits(), -10);
  EXPECT_EQ(access.GetBalance(), 0);
}

TEST_F(UserAccessTest, CreateNewWritesHeaderAdministratorAndShootersInOrder) {
  UserAccessFile access(platform, kPath, nullptr);
  EXPECT_EQ(access.CreateNew(1, {12, 4, 30}), 0);
  const std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), 5u * 64);
  EXPECT_EQ(U32(bytes, 0), 0x566B5530u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("0UkV"));
  EXPECT_EQ(U32(bytes, 4), 1u);
  EXPECT_EQ(U32(bytes, 56), JamCrc(bytes, 56));
  std::string first128 = bytes.substr(0, 128);
  PutU32(first128, 60, 0);
  EXPECT_EQ(U32(bytes, 60), JamCrc(first128, 128));
  EXPECT_EQ(U32(bytes, 64 + 4), 2u);  // the administrator
  const int ids[] = {0, 12, 4, 30};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(U32(bytes, 64u * n), static_cast<std::uint32_t>(ids[n - 1])) << n;
    EXPECT_EQ(U32(bytes, 64u * n + 32), kAccessKeyScheme) << n;
  }
  EXPECT_TRUE(platform.boxes.empty());  // nothing was replaced
  UserAccessFile::ResetCache();
  UserAccessFile check(platform, kPath, nullptr);
  EXPECT_EQ(check.CheckPassword(L"quorbix"), 2);
}

TEST_F(UserAccessTest, CreateNewLeavesTheCacheAlone) {
  OldVenue(0);
  UserAccessFile access(platform, kPath, nullptr);
  ASSERT_EQ(access.GetAccessMode(), 0);
  EXPECT_EQ(access.CreateNew(1, {}), 0);
  EXPECT_EQ(access.GetAccessMode(), 0);
  UserAccessFile::ResetCache();
  EXPECT_EQ(access.GetAccessMode(), 1);
}

TEST_F(UserAccessTest, ADamagedFileReplacedIsKeptAndTheUserTold) {
  std::string damaged = OldFile(1, 0, 0, {{0, 2, "boss", 0, 0}});
  damaged[57] ^= 1;
  platform.files.AddFile(kPath, damaged);
  UserAccessFile access(platform, kPath, nullptr);
  ASSERT_EQ(access.GetAccessMode(), -1);
  EXPECT_EQ(access.CreateNew(1, {}), 0);
  EXPECT_EQ(platform.files.Bytes(kPath + L".bak"), damaged);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, CString(L"made anew"));
  EXPECT_EQ(platform.boxes[0].caption, CString(L"Velkora"));
  EXPECT_EQ(platform.boxes[0].style & 0xF0, static_cast<unsigned>(msgbox::kIconWarning));
  // Without random bytes no key can be made: nothing is written.
  platform.randomWorks = false;
  const std::string made = Bytes();
  EXPECT_NE(access.CreateNew(1, {}), 0);
  EXPECT_EQ(Bytes(), made);
}

// The shipped box text is the access file's own: the root numbers around it belong to the unit's
// shot errors, which the main view shows with the code and a reason.
TEST(UserAccessTexts, TheShippedTextOfTheMadeAnewBoxIsItsOwn) {
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, {});
  const CString own = shipped.texts[{L"", kAccessFileMadeAnewMessage}];
  EXPECT_NE(own.Find(L"velkora.dua"), -1);
  for (unsigned n : {520u, 521u, 522u, 523u, 528u}) {
    const std::pair<std::wstring, unsigned> key{L"", n};
    const CString text = shipped.texts[key];
    EXPECT_FALSE(text.IsEmpty()) << n;
    EXPECT_EQ(text.Find(L"velkora.dua"), -1) << n;
  }
}

TEST_F(UserAccessTest, OldRecordsAreCheckedThenUpgradedInPlace) {
  OldVenue();
  const std::string before = Bytes();
  {
    UserAccessFile access(platform, kPath, &kAnn);
    EXPECT_EQ(access.CheckPassword(L"wrong"), -1);
    EXPECT_EQ(Bytes(), before);  // nothing upgraded by a failed check
    EXPECT_EQ(access.CheckPassword(L"ann"), 0);
  }
  const std::string after = Bytes();
  ASSERT_EQ(after.size(), before.size());
  // Only Ann's record (block 2) changed: its id, level and counters kept, a key in the new form.
  for (size_t i = 0; i < after.size(); ++i) {
    if (i >= 128 && i < 192) continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(after.substr(128, 8), before.substr(128, 8));
  EXPECT_EQ(after.substr(128 + 24, 8), before.substr(128 + 24, 8));
  EXPECT_EQ(U32(after, 128 + 32), kAccessKeyScheme);
  EXPECT_EQ(U32(after, 128 + 36), 3u);
  {
    UserAccessFile access(platform, kPath, &kAnn);
    EXPECT_EQ(access.CheckPassword(L"ann"), 0);  // the new form checks
    EXPECT_EQ(access.CheckPassword(L"ann2"), -1);
  }
  // Everyone checked once: no byte of the file holds a password or its MD5 any more.
  for (const auto& [who, password] :
       std::vector<std::pair<AccessShooter, const wchar_t*>>{{kAnn, L"boss"}, {kBen, L"ben"}, {{7, L""}, L"ann"}}) {
    UserAccessFile access(platform, kPath, &who);
    EXPECT_GE(access.CheckPassword(password), 0) << CString(password).ToUtf8();
  }
  const std::string upgraded = Bytes();
  // Nor does the backup that each save kept of the file before it.
  ASSERT_TRUE(platform.files.HasFile(kPath + L".bak"));
  for (const std::string& bytes : {upgraded, platform.files.Bytes(kPath + L".bak")}) {
    for (const char* password : {"boss", "ann", "ben"}) {
      unsigned char digest[16];
      MD5Digest(password, digest);
      EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(digest), 16)), std::string::npos) << password;
      EXPECT_EQ(bytes.find(password), std::string::npos) << password;
    }
  }
  // The second record for Ann was never checked: it stays as it was.
  EXPECT_EQ(U32(upgraded, 4 * 64 + 32), 0u);
}

// When the backup cannot be made anew from the upgraded file it goes, rather than keep the MD5.
TEST_F(UserAccessTest, ABackupThatCannotBeRewrittenAfterAnUpgradeIsRemoved) {
  OldVenue();
  platform.files.fault = [](vk::testing::MemoryFileSystem::Op op, const CString& path) {
    return op == vk::testing::MemoryFileSystem::Op::Write && path.Right(4) == L".bak" ? 112 : 0;
  };
  UserAccessFile access(platform, kPath, &kBen);
  EXPECT_EQ(access.CheckPassword(L"ben"), 1);
  EXPECT_EQ(U32(Bytes(), 3 * 64 + 32), kAccessKeyScheme);
  EXPECT_FALSE(platform.files.HasFile(kPath + L".bak"));
}

TEST_F(UserAccessTest, RecordsWrittenAndPasswordsSet) {
  OldVenue();
  {
    // A level-0 object writes no record.
    UserAccessFile access(platform, kPath, &kAnn);
    ASSERT_EQ(access.CheckPassword(L"ann"), 0);
    const std::string before = Bytes();
    EXPECT_EQ(access.WriteUserRecord(&kCy, L"cy", 0), 0);
    EXPECT_EQ(Bytes(), before);
  }
  UserAccessFile admin(platform, kPath, nullptr);
  ASSERT_EQ(admin.CheckPassword(L"boss"), 2);
  const size_t size = Bytes().size();
  EXPECT_EQ(admin.WriteUserRecord(&kCy, L"same", 0), 1);
  const AccessShooter di{10, L"Di"};
  EXPECT_EQ(admin.WriteUserRecord(&di, L"same", 0), 1);
  const std::string bytes = Bytes();
  ASSERT_EQ(bytes.size(), size + 128);
  EXPECT_EQ(U32(bytes, size), 9u);
  // Equal passwords, different salts and keys.
  EXPECT_NE(bytes.substr(size + 40, 16), bytes.substr(size + 64 + 40, 16));
  EXPECT_NE(bytes.substr(size + 8, 16), bytes.substr(size + 64 + 8, 16));
  UserAccessFile cy(platform, kPath, &kCy);
  EXPECT_EQ(cy.CheckPassword(L"same"), 0);
  // SetPassword and SetLevel on the current record; the administrator record keeps level 2.
  const CString next = L"next";
  EXPECT_EQ(cy.SetPassword(&next, 1), 1);
  EXPECT_EQ(cy.CheckPassword(L"same"), -1);
  EXPECT_EQ(cy.CheckPassword(L"next"), 1);
  EXPECT_EQ(admin.ChangeAdministratorPassword(L"chief"), 1);
  UserAccessRecord r{};
  ASSERT_TRUE(admin.FindRecord(&r, 0, 2));
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(admin.SetLevel(0), 1);
  ASSERT_TRUE(admin.FindRecord(&r, 0, 2));
  UserAccessFile fresh(platform, kPath, nullptr);
  EXPECT_EQ(fresh.CheckPassword(L"chief"), 2);
  EXPECT_EQ(fresh.CheckPassword(L"boss"), -1);
  // Only the administrator changes the administrator's password.
  EXPECT_EQ(cy.ChangeAdministratorPassword(L"mine"), 0);
  EXPECT_EQ(admin.HighestUserId(), 10);
}

TEST_F(UserAccessTest, AnUnknownSizeWritesNothing) {
  OldVenue();
  UserAccessFile admin(platform, kPath, nullptr);
  ASSERT_EQ(admin.CheckPassword(L"boss"), 2);
  const std::string before = Bytes();
  platform.files.Remove(kPath);  // the file cannot be read now
  EXPECT_EQ(admin.WriteUserRecord(&kCy, L"cy", 0), 0);
  EXPECT_FALSE(platform.files.HasFile(kPath));
  platform.files.AddFile(kPath, before);
  // A failing save writes nothing either.
  platform.files.fault = [](vk::testing::MemoryFileSystem::Op, const CString&) { return 5; };
  EXPECT_EQ(admin.WriteUserRecord(&kCy, L"cy", 0), 0);
  platform.files.fault = nullptr;
  EXPECT_EQ(Bytes(), before);
}

TEST_F(UserAccessTest, UserPasswordOrSet) {
  struct Case {
    const char* what;
    int mode;
    const AccessShooter* shooter;
    std::vector<CString> passwords;
    std::vector<CString> newPasswords;
    int answer;
    int level;
    bool recordAdded;
  };
  const Case cases[] = {
      {"own password", 1, &kAnn, {L"ann"}, {}, 1, 0, false},
      {"refused", 1, &kAnn, {}, {}, 2, -1, false},
      {"administrator, shooter with a record", 1, &kBen, {L"boss"}, {}, 1, 1, false},
      {"administrator sets a new one", 1, &kCy, {L"boss"}, {L"cy"}, 1, 2, true},
      {"administrator, the new one cancelled", 1, &kCy, {L"boss"}, {}, 2, 2, false},
      {"off, shooter with a record", 0, &kBen, {}, {}, 1, 1, false},
      {"off, a first password", 0, &kCy, {}, {L"cy"}, 1, -1, true},
      {"off, nobody placed", 0, nullptr, {}, {L"x"}, 2, -1, false},
  };
  for (const Case& c : cases) {
    UserAccessFile::ResetCache();
    platform.files.Remove(kPath);
    OldVenue(c.mode);
    const size_t size = Bytes().size();
    questions.passwords.assign(c.passwords.begin(), c.passwords.end());
    questions.newPasswords.assign(c.newPasswords.begin(), c.newPasswords.end());
    questions.namesForNew.clear();
    UserAccessFile access(platform, kPath, c.shooter);
    EXPECT_EQ(access.AskUserPasswordOrSet(nullptr), c.answer) << c.what;
    EXPECT_EQ(access.GetLevel(), c.level) << c.what;
    EXPECT_EQ(Bytes().size(), size + (c.recordAdded ? 64 : 0)) << c.what;
    if (c.recordAdded) {
      UserAccessFile check(platform, kPath, c.shooter);
      EXPECT_EQ(check.CheckPassword(L"cy"), 0) << c.what;
      EXPECT_EQ(questions.namesForNew, std::vector<CString>{L"Cy"}) << c.what;
    }
  }
}

TEST_F(UserAccessTest, HighestUserIdCoversEveryRecord) {
  platform.files.AddFile(kPath, OldFile(1, 0, 0, {{0, 2, "boss", 0, 0}, {41, 0, "a", 0, 0}, {3, 1, "b", 0, 0}}));
  UserAccessFile access(platform, kPath, nullptr);
  EXPECT_EQ(access.HighestUserId(), 41);
  platform.files.Remove(kPath);
  EXPECT_EQ(access.HighestUserId(), 0);
}

// Keys made by a second, independent implementation (Python's hashlib) in the fuzzer's seed.
TEST_F(UserAccessTest, KeysOfAnotherImplementationCheckAndWeakerOnesAreMadeAnew) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/fuzz/seeds/user_access/new_venue.dua", std::ios::binary);
  std::stringstream seed;
  seed << in.rdbuf();
  ASSERT_EQ(seed.str().size(), 4u * 64);
  platform.files.AddFile(kPath, seed.str());
  UserAccessFile ann(platform, kPath, &kAnn);
  EXPECT_EQ(ann.CheckPassword(L"quorbix"), 2);  // the administrator's record comes first
  EXPECT_EQ(ann.GetCredits(), 0);
  UserAccessRecord r{};
  ASSERT_TRUE(ann.FindRecord(&r, 7, 0));
  EXPECT_EQ(ann.ComparePassword(r, L"quorbix"), 0);
  EXPECT_NE(ann.ComparePassword(r, L"quorbiX"), 0);
  EXPECT_EQ(ann.GetCredits(), -2);
  // Made with 4 iterations: a program that makes 8 gives the record a new key at its check.
  UserAccessFile::SetNewKeyIterations(8);
  const std::string before = Bytes();
  UserAccessFile admin(platform, kPath, nullptr);
  EXPECT_EQ(admin.CheckPassword(L"quorbix"), 2);
  EXPECT_EQ(U32(Bytes(), 64 + 36), 8u);
  EXPECT_EQ(Bytes().substr(128), before.substr(128));  // the others as they were
  EXPECT_EQ(admin.CheckPassword(L"quorbix"), 2);
}

TEST_F(UserAccessTest, RecordsOfUnknownFormsOrAbsurdCountsNeverMatch) {
  OldVenue();
  UserAccessFile admin(platform, kPath, nullptr);
  ASSERT_EQ(admin.CheckPassword(L"boss"), 2);  // upgraded
  UserAccessRecord r{};
  ASSERT_TRUE(admin.ReadRecord(&r, 1));
  EXPECT_EQ(admin.ComparePassword(r, L"boss"), 0);
  UserAccessRecord huge = r;
  huge.iterations = 0xFFFFFFFFu;  // would stall the check for hours
  EXPECT_NE(admin.ComparePassword(huge, L"boss"), 0);
  UserAccessRecord unknown = r;
  unknown.scheme = 0x12345678;
  EXPECT_NE(admin.ComparePassword(unknown, L"boss"), 0);
  EXPECT_FALSE(admin.ReadRecord(&r, 99));
  EXPECT_FALSE(admin.ReadRecord(&r, -1));
}

}  // namespace
