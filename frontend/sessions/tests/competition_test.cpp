/*
 * Tests the competition store on a memory file system: how records are sealed, saved, listed,
 * expired, uploaded and exported, and what is left when a step fails. A test adds a definition,
 * lets rounds and the clock change its record, and compares the memory, the file's bytes and the
 * posted JSON. Several stores in one test share the same files, so a new store stands for the
 * program's next run. Faults are injected through files.fault, sendResult and randomWorks. The
 * closing day, the cipher and the export format are also tried without a store.
 */
#include "sessions/competition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/json/json.h"
#include "memory_platform.h"
#include "data/checksum.h"
#include "sessions/session_frame.h"
#include "sessions/three_way.h"

namespace {

using vk::testing::MemoryFileSystem;

const CString kData = L"C:\\ProgramData\\Velkora\\";
const CString kStorePath = kData + L"velkora.cmp";
const CString kLayout = L"C:\\ProgramData\\Velkora\\Layouts4\\Spring Cup.2025.comp";

// Time stands still until a test moves now, so a closing moment can be hit to the second.
class FixedClock : public CompetitionClock {
 public:
  std::int64_t Now() override { return now; }
  // Midnight of the day in UTC, moved by the zone's standard offset.
  std::int64_t LocalStandardMidnight(int year, int month, int day) override {
    // Days since 1970 of the proleptic Gregorian calendar.
    year -= month <= 2 ? 1 : 0;
    // The year was moved to begin in March, which puts the leap day at its end. An era is 400 such
    // years; the division suits years from 0 on.
    const int era = year / 400;
    const int yoe = year - era * 400;
    // Months run from March as 0, and (153 * m + 2) / 5 gives the days before month m: April is 1
    // and gives 31.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // An era has 146097 days, and 719468 lie between 0000-03-01 and 1970-01-01. For 2024-03-06:
    // era 5, year 24 of it, day 5, so 730485 + 8760 + 6 + 5 - 719468 = 19788 days, which is
    // 1709683200 seconds.
    const std::int64_t days = era * 146097LL + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    // East of Greenwich midnight comes earlier in UTC, so the offset is taken away.
    return days * 86400 - offsetEastSeconds;
  }
  std::int64_t now = 0;
  std::int64_t offsetEastSeconds = 0;
};

CompetitionDefinition Definition(std::uint32_t key, std::uint32_t rounds, const char* day) {
  CompetitionDefinition d{};
  d.key = key;
  d.roundsAllowed = rounds;
  // strncpy fills the rest of the field with zeros; the date must be shorter than the field to
  // stay terminated.
  std::strncpy(d.closingDay, day, sizeof d.closingDay);
  return d;
}

// A round with kills out of shots.
CShotLog Round(int kills, int shots = 10) {
  CShotLog log;
  for (int i = 0; i < shots; ++i) {
    ShotInfo info;
    info.target = i + 1;
    info.shotNumber = 1;
    // The first targets are the hit ones: Round(4, 6) hits targets 1 to 4 and misses 5 and 6, a
    // score of 4.
    info.kills = i < kills ? 1 : 0;
    log.AddShot(&info, 1, 0);
  }
  return log;
}

class CompetitionStoreTest : public ::testing::Test {
 protected:
  CompetitionStoreTest() {
    files.AddFolder(L"C:");
    files.AddFolder(L"C:\\ProgramData");
    files.AddFolder(L"C:\\ProgramData\\Velkora");
    files.AddFolder(L"C:\\ProgramData\\Velkora\\Layouts4");
    files.AddFolder(L"C:\\Users");
  }

  // Each call describes the same files, clock and counters, so two stores made from it work on one
  // file. The callbacks capture this, so the stores must not outlive the fixture.
  CompetitionEnvironment Environment() {
    CompetitionEnvironment env;
    env.files = &files;
    env.dataFolder = kData;
    env.clock = &clock;
    env.codePage = &codePage;
    env.readLayoutName = [this](const CString& path, CString& name) {
      layoutsRead.push_back(path.ToUtf8());
      if (!layoutLoads) return false;
      name = L"Spring Cup";
      return true;
    };
    env.sendScores = [this](const CJsonRoot& root) {
      // Posts are kept even when sendResult makes them fail, so a test can read what was tried.
      posted.push_back(root.ToText().ToUtf8());
      return sendResult;
    };
    env.randomBytes = [this](std::uint8_t* buffer, std::size_t count) {
      // The counter runs on from call to call, so two exports in one test get different vectors
      // while each run gives the same bytes. The buffer is filled even when the answer is false:
      // the caller has to go by the answer.
      for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(++randomCounter * 37);
      return randomWorks;
    };
    return env;
  }

  std::unique_ptr<CCompetitionStore> NewStore() {
    auto store = std::make_unique<CCompetitionStore>(Environment());
    // The answer is not looked at: false is the normal case of a first run without a file.
    store->Load();
    return store;
  }

  std::string FileBytes() { return files.Bytes(kStorePath); }

  MemoryFileSystem files;
  FixedClock clock;
  Latin1CodePage codePage;
  bool layoutLoads = true;
  int sendResult = 0;
  bool randomWorks = true;
  int randomCounter = 0;
  std::vector<std::string> layoutsRead;
  std::vector<std::string> posted;
};

// ---- the checksum and the record ------------------------------------------------------------

TEST_F(CompetitionStoreTest, AddWritesOneSealedHiddenRecord) {
  clock.now = 1700000000;
  auto store = NewStore();
  CompetitionDefinition d = Definition(77, 3, "05/03/2024");
  ASSERT_TRUE(store->Add(&d, kLayout));
  ASSERT_EQ(layoutsRead.size(), 1u);

  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 1024u);
  EXPECT_TRUE(files.IsHidden(kStorePath));
  CompetitionFileRecord r;
  // The file is the record's memory as it stands, so the bytes can be copied straight into the
  // struct.
  std::memcpy(&r, bytes.data(), sizeof r);
  EXPECT_EQ(r.key, 77u);
  EXPECT_EQ(r.roundsAllowed, 3u);
  EXPECT_EQ(r.roundsShot, 0u);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_STREQ(r.layoutPath, "C:\\ProgramData\\Velkora\\Layouts4\\Spring Cup.2025.comp");
  EXPECT_STREQ(r.layoutName, "Spring Cup");
  // The date is read day first, and the competition stays open through that day: 05/03 closes when
  // 6 March begins.
  EXPECT_EQ(r.closingMoment, 1709683200) << "2024-03-06 00:00 UTC";
  // The checksum: CRC-32 (no final inversion) of bytes 0..1019 and the twelve-byte fixed text.
  std::string sealed = bytes.substr(0, 1020) + std::string("VkCmpStore1") + std::string(1, '\0');
  CChecksum sum;
  sum.Update(sealed.data(), static_cast<int>(sealed.size()));
  EXPECT_EQ(r.checksum, sum.GetCrc32());
  // The search starts at 752 and must stop at 1020, the first byte of the checksum.
  EXPECT_TRUE(bytes.find_first_not_of('\0', 752) == 1020) << "bytes 752..1019 stay zero";

  // A known key changes nothing, not even the file.
  files.log.clear();
  // The key alone decides: another layout path does not make it another competition.
  EXPECT_FALSE(store->Add(&d, L"C:\\other.comp"));
  EXPECT_TRUE(files.log.empty());
  EXPECT_EQ(store->GetCount(), 1);
  EXPECT_FALSE(store->ImportFile(L"C:\\Users\\cup.vkc"));
}

TEST_F(CompetitionStoreTest, ALayoutThatDoesNotLoadLeavesTheNameEmpty) {
  layoutLoads = false;
  auto store = NewStore();
  CompetitionDefinition d = Definition(5, 2, "01/01/2030");
  // The layout's name is only for show, so a layout that cannot be read does not stop the Add.
  ASSERT_TRUE(store->Add(&d, kLayout));
  EXPECT_STREQ(store->GetRecord(0).layoutName, "");
}

// The steps of one competition's life, with the store's state after each.
TEST_F(CompetitionStoreTest, StepsOfACompetition) {
  clock.now = 1709600000;  // 2024-03-05 00:53 UTC, before the closing moment
  auto store = NewStore();
  CompetitionDefinition d = Definition(9001, 3, "05/03/2024");
  ASSERT_TRUE(store->Add(&d, kLayout));

  struct Step {
    const char* what;
    std::function<void()> run;
    std::uint32_t flags;
    std::uint32_t roundsShot;
    std::vector<std::uint32_t> scores;
    const char* best;
    int records;  // in the store afterwards
  };
  CShotLog zero = Round(0), five = Round(5), fiveAgain = Round(5);
  int current = -1, finished = -1, uploaded = -1;
  // The flags are sums: 0x2 started, 0x8 a round under way, 0x4 a best score waiting for upload.
  // AddScore clears 0x8, so 0xA becomes 0x6. The first round sets 0x4 even with a score of 0, but
  // its text is not kept, since 0 beats nothing.
  const std::vector<Step> steps = {
      {"MarkStarted", [&] { EXPECT_TRUE(store->MarkStarted(9001)); }, 0x2, 0, {0, 0, 0}, "", 1},
      {"MarkRoundUnderWay", [&] { EXPECT_TRUE(store->MarkRoundUnderWay(9001)); }, 0xA, 0, {0, 0, 0}, "", 1},
      {"AddScore 0", [&] { EXPECT_TRUE(store->AddScore(9001, &zero, L"XXXXX")); }, 0x6, 1, {0, 0, 0}, "", 1},
      {"AddScore 5", [&] { EXPECT_TRUE(store->AddScore(9001, &five, L"X/X/X")); }, 0x6, 2, {0, 5, 0}, "X/X/X", 1},
      {"AddScore 5 again",
       [&] {
         // Cleared first, so 0x4 could only come back through this AddScore. An equal score is no
         // new best: the flag stays off and the older text stays.
         store->ClearPendingUploads();
         EXPECT_TRUE(store->AddScore(9001, &fiveAgain, L"equal"));
       },
       0x2,
       3,
       {0, 5, 5},
       "X/X/X",
       1},
      {"List before the closing day",
       [&] {
         // Three of three rounds are shot and nothing waits for upload, so the listing counts the
         // competition as finished and removes it before its closing day.
         CCompetitionList c, f;
         current = store->List(&c, &f);
         finished = f.GetCount();
       },
       0x2,
       3,
       {0, 5, 5},
       "X/X/X",
       0},
  };
  for (const Step& s : steps) {
    s.run();
    // After the last step there is no record to read, so the row's count of records is checked
    // alone.
    if (store->GetCount() == 0) {
      EXPECT_EQ(s.records, 0) << s.what;
      continue;
    }
    const CompetitionFileRecord& r = store->GetRecord(0);
    EXPECT_EQ(r.flags, s.flags) << s.what;
    EXPECT_EQ(r.roundsShot, s.roundsShot) << s.what;
    for (std::size_t i = 0; i < s.scores.size(); ++i) EXPECT_EQ(r.scores[i], s.scores[i]) << s.what << " slot " << i;
    EXPECT_STREQ(r.bestScoreText, s.best) << s.what;
    // The file holds what memory holds, sealed.
    ASSERT_EQ(FileBytes().size(), 1024u) << s.what;
    // Compared after each step: every change is on disk at once and not only at the store's end.
    EXPECT_EQ(std::memcmp(FileBytes().data(), &r, 1024), 0) << s.what;
    EXPECT_EQ(r.checksum, store->ComputeChecksum(r)) << s.what;
  }
  // Every round shot and nothing pending: finished and gone at once.
  EXPECT_EQ(current, 0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(store->GetCount(), 0);
  EXPECT_EQ(FileBytes().size(), 0u);
  uploaded = store->UploadScores(1234, nullptr, nullptr);
  EXPECT_EQ(uploaded, 0) << "nothing stored: nothing posted";
  EXPECT_TRUE(posted.empty());
}

TEST_F(CompetitionStoreTest, ExpiryPendingUploadAndItsRetry) {
  clock.now = 1709600000;
  auto store = NewStore();
  CompetitionDefinition d = Definition(42, 5, "05/03/2024");
  ASSERT_TRUE(store->Add(&d, kLayout));
  CShotLog seven = Round(7);
  ASSERT_TRUE(store->AddScore(42, &seven, L"marks"));

  CCompetitionList current;
  EXPECT_EQ(store->List(&current, nullptr), 1) << "still open before the closing moment";
  EXPECT_FALSE(current.Get(0)->expired);
  // The last open second is one before the closing moment, 1709683200 - 1.
  EXPECT_EQ(current.Get(0)->lastValidSecond, 1709683199);
  EXPECT_EQ(current.Get(0)->name.ToUtf8(), "Spring Cup");

  // The moment itself already counts as closed; one second less would still list the competition
  // as current.
  clock.now = 1709683200;  // the closing moment itself
  CCompetitionList after, finished;
  EXPECT_EQ(store->List(&after, &finished), 0);
  ASSERT_EQ(finished.GetCount(), 1);
  EXPECT_TRUE(finished.Get(0)->expired);
  ASSERT_EQ(store->GetCount(), 1) << "kept while its best waits for upload";
  // 0x1 for expired and 0x4 for the waiting upload. 0x2 is missing because MarkStarted was not
  // called here.
  EXPECT_EQ(store->GetRecord(0).flags, 0x5u);

  // The expired record survives a reload: its checksum was renewed with the flag.
  auto reloaded = NewStore();
  ASSERT_EQ(reloaded->GetCount(), 1);
  EXPECT_EQ(reloaded->CountPendingUploads(), 1);

  sendResult = -1;
  GunValues gun;
  gun.muzzleVelocity[0] = 400;
  gun.muzzleVelocity[1] = 410;
  ShooterValues shooter;
  shooter.name = L"Ann";
  // The failed post must leave the flag in place; it is what makes the retry below send the score
  // again.
  EXPECT_EQ(reloaded->UploadScores(5150, &gun, &shooter), 1) << "a failed post: the number of records";
  EXPECT_EQ(reloaded->CountPendingUploads(), 1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_NE(posted[0].find("\"serial_number\":5150"), std::string::npos) << posted[0];
  // In the JSON the backslash is escaped, so the value sent is the name with one backslash before
  // it.
  EXPECT_NE(posted[0].find("\"layout\":\"\\\\Spring Cup\""), std::string::npos) << posted[0];
  EXPECT_NE(posted[0].find("\"score\":7"), std::string::npos) << posted[0];
  EXPECT_NE(posted[0].find("\"scorestring\":\"marks\""), std::string::npos) << posted[0];
  EXPECT_NE(posted[0].find("\"name\":\"Ann\""), std::string::npos) << posted[0];

  sendResult = 0;
  EXPECT_EQ(reloaded->UploadScores(5150, &gun, &shooter), 0);
  EXPECT_EQ(reloaded->CountPendingUploads(), 0);
  CCompetitionList none, gone;
  // The upload itself keeps the record. It goes at the listing after it, now that it is expired
  // and nothing waits.
  EXPECT_EQ(reloaded->List(&none, &gone), 0);
  EXPECT_EQ(gone.GetCount(), 1);
  EXPECT_EQ(reloaded->GetCount(), 0) << "uploaded: the next listing removes it";
}

TEST_F(CompetitionStoreTest, UploadWithNothingPendingPostsAnEmptyArray) {
  auto store = NewStore();
  CompetitionDefinition d = Definition(1, 2, "01/01/2030");
  ASSERT_TRUE(store->Add(&d, kLayout));
  EXPECT_EQ(store->UploadScores(1, nullptr, nullptr), 0);
  // One record without a waiting score still posts, but an empty array. The empty store of the
  // earlier test posted nothing at all.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], "[]\n");
}

TEST_F(CompetitionStoreTest, DamagedRecordsAreDroppedOneByOne) {
  auto store = NewStore();
  for (std::uint32_t key : {1u, 2u, 3u}) {
    CompetitionDefinition d = Definition(key, 2, "01/01/2030");
    ASSERT_TRUE(store->Add(&d, kLayout));
  }
  std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 3 * 1024u);
  // Offset 1424 lies in the second record. Each record carries its own checksum, so the damage
  // costs that one and its neighbours stay.
  bytes[1024 + 400] ^= 0x01;        // a byte of the second record's name
  // 1000 bytes are less than a record, so the tail cannot be read as one and must not spoil those
  // before it.
  bytes += std::string(1000, 'x');  // and a short record after the last
  files.AddFile(kStorePath, bytes);
  auto reloaded = NewStore();
  ASSERT_EQ(reloaded->GetCount(), 2);
  EXPECT_EQ(reloaded->GetRecord(0).key, 1u);
  EXPECT_EQ(reloaded->GetRecord(1).key, 3u);

  // Another fixed text reads nothing: the seal is what proves the program wrote the file.
  CompetitionEnvironment other = Environment();
  other.seal = L"SomeoneElse";
  CCompetitionStore foreign(other);
  // Load answers true because the file was read; that none of its records passes the seal shows in
  // the count.
  EXPECT_TRUE(foreign.Load());
  EXPECT_EQ(foreign.GetCount(), 0);
}

TEST_F(CompetitionStoreTest, AMissingFileIsAnEmptyStore) {
  CCompetitionStore store(Environment());
  EXPECT_FALSE(store.Load());
  EXPECT_EQ(store.GetCount(), 0);
}

TEST_F(CompetitionStoreTest, TwelveRoundsKeepTenScoresAndTheRecordIntact) {
  auto store = NewStore();
  CompetitionDefinition d = Definition(12, 12, "01/01/2030");
  ASSERT_TRUE(store->Add(&d, kLayout));
  // The record has ten score slots, so a definition with twelve rounds is cut to ten when it is
  // added.
  EXPECT_EQ(store->GetRecord(0).roundsAllowed, 10u);
  for (int round = 0; round < 10; ++round) {
    CShotLog log = Round(round);
    ASSERT_TRUE(store->AddScore(12, &log, L"m"));
  }
  CShotLog eleventh = Round(9);
  // Refused before anything is written: a score past the tenth slot could land in another part of
  // the record, which the path and checksum checks below would show.
  EXPECT_FALSE(store->AddScore(12, &eleventh, L"m")) << "no slot left";
  const CompetitionFileRecord& r = store->GetRecord(0);
  EXPECT_EQ(r.roundsShot, 10u);
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(r.scores[i], i);
  // Each round beat the one before, so an upload waits. The competition was not marked as started,
  // so 0x2 is absent.
  EXPECT_EQ(r.flags, 0x4u);
  EXPECT_STREQ(r.layoutPath, "C:\\ProgramData\\Velkora\\Layouts4\\Spring Cup.2025.comp");
  EXPECT_EQ(r.checksum, store->ComputeChecksum(r));
  auto reloaded = NewStore();
  EXPECT_EQ(reloaded->GetCount(), 1);
}

TEST_F(CompetitionStoreTest, BestScoreTextOnlyForABetterRound) {
  auto store = NewStore();
  CompetitionDefinition d = Definition(3, 5, "01/01/2030");
  ASSERT_TRUE(store->Add(&d, kLayout));
  CShotLog four = Round(4), three = Round(3), six = Round(6);
  ASSERT_TRUE(store->AddScore(3, &four, L"four"));
  EXPECT_STREQ(store->GetRecord(0).bestScoreText, "four");
  // Takes away the flag of the first round, so the check after the weaker round shows what that
  // round did.
  store->ClearPendingUploads();
  ASSERT_TRUE(store->AddScore(3, &three, L"three"));
  EXPECT_STREQ(store->GetRecord(0).bestScoreText, "four");
  EXPECT_EQ(store->GetRecord(0).flags & 0x4u, 0u) << "no new best: nothing to upload";
  // The text needs 129 characters with its terminator. The score still counts and waits for
  // upload; only the text of the earlier best stays instead of a cut one.
  const std::wstring longText(128, L'X');
  ASSERT_TRUE(store->AddScore(3, &six, longText.c_str()));
  EXPECT_STREQ(store->GetRecord(0).bestScoreText, "four") << "a text of 128 characters does not fit";
  EXPECT_EQ(store->GetRecord(0).flags & 0x4u, 0x4u);
  EXPECT_FALSE(store->AddScore(99, &six, nullptr)) << "unknown key";
  EXPECT_FALSE(store->SetFlags(99, 0x2));
}

// Each changing step of a save failing in turn: a false answer, and the file holds the old or
// the new contents, never anything else.
TEST_F(CompetitionStoreTest, EverySaveStepFailingLeavesAWholeFile) {
  auto store = NewStore();
  CompetitionDefinition d = Definition(8, 3, "01/01/2030");
  ASSERT_TRUE(store->Add(&d, kLayout));
  const std::string before = FileBytes();

  // Count the steps of one save.
  files.log.clear();
  // Run once without a fault to learn the new contents and how many logged steps one save takes.
  ASSERT_TRUE(store->MarkStarted(8));
  const std::string after = FileBytes();
  const std::size_t steps = files.log.size();
  ASSERT_GE(steps, 3u) << "write, keep the old file, replace, hide";

  // Each turn puts the old file back and fails one step further on: turn 0 the first step of the
  // save, turn 1 the second, and so on.
  for (std::size_t failing = 0; failing < steps; ++failing) {
    files.AddFile(kStorePath, before);
    // Loaded before the fault is set, so the steps of the load are not counted in n.
    auto fresh = NewStore();
    std::size_t n = 0;
    bool hiding = false;
    files.fault = [&](MemoryFileSystem::Op op, const CString&) {
      if (n++ != failing) return 0;
      hiding = op == MemoryFileSystem::Op::Hide;
      return 5;
    };
    // The records in place but the file left visible: saved all the same.
    const bool saved = fresh->MarkStarted(8);
    // Only a failed hiding may still answer true, since the records are in place by then.
    EXPECT_EQ(saved, hiding) << "step " << failing;
    files.fault = nullptr;
    const std::string now = FileBytes();
    EXPECT_TRUE(hiding ? now == after : now == before || now == after) << "step " << failing;
    // A change of flags is not taken back when its save fails, so the next save that works writes
    // it.
    EXPECT_EQ(fresh->GetRecord(0).flags, 0x2u) << "memory keeps the change";
  }

  // An Add whose save fails leaves no competition behind.
  files.fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Write ? 5 : 0; };
  CompetitionDefinition second = Definition(9, 3, "01/01/2030");
  // Unlike a flag, a new competition is taken out of memory again when it could not be stored, so
  // a second Add with the same key can succeed below.
  EXPECT_FALSE(store->Add(&second, kLayout));
  EXPECT_EQ(store->GetCount(), 1);

  // An Add whose file is in place but not hidden keeps the competition it stored.
  files.fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Hide ? 5 : 0; };
  EXPECT_TRUE(store->Add(&second, kLayout));
  files.fault = nullptr;
  EXPECT_EQ(store->GetCount(), 2);
  EXPECT_EQ(NewStore()->GetCount(), 2);
}

// Records dropped at load as damaged stay in "velkora.cmp.bak" as the file was read: written by
// the load itself, left alone by every save of that run, replaced only after a clean load.
TEST_F(CompetitionStoreTest, TheBackupKeepsTheRecordsALoadDropped) {
  auto store = NewStore();
  for (std::uint32_t key : {1u, 2u}) {
    CompetitionDefinition d = Definition(key, 2, "01/01/2030");
    ASSERT_TRUE(store->Add(&d, kLayout));
  }
  std::string damaged = FileBytes();
  damaged[1024 + 400] ^= 0x01;
  files.AddFile(kStorePath, damaged);
  // The earlier Adds left a backup. With it gone, the one found below can only come from the load.
  files.Remove(kStorePath + L".bak");
  auto reloaded = NewStore();
  ASSERT_EQ(reloaded->GetCount(), 1);
  EXPECT_EQ(files.Bytes(kStorePath + L".bak"), damaged);  // before any save
  ASSERT_TRUE(reloaded->MarkStarted(1));
  CompetitionDefinition third = Definition(3, 2, "01/01/2030");
  ASSERT_TRUE(reloaded->Add(&third, kLayout));
  // Two saves went by, and an ordinary save would have put the file before it here. The damaged
  // copy must survive both, as it alone still has the record of key 2.
  EXPECT_EQ(files.Bytes(kStorePath + L".bak"), damaged);
  // Keys 1 and 3: the dropped record is not carried into the saved file.
  EXPECT_EQ(FileBytes().size(), 2 * 1024u);

  // A load that drops nothing: saves keep the file before them again.
  auto clean = NewStore();
  ASSERT_EQ(clean->GetCount(), 2);
  const std::string before = FileBytes();
  ASSERT_TRUE(clean->MarkStarted(3));
  // The load dropped nothing, so the backup is again the file as it was just before the save.
  EXPECT_EQ(files.Bytes(kStorePath + L".bak"), before);
}

// While the copy of a damaged file cannot be written the store keeps that file as it is; once
// the copy can be made, saves go on.
TEST_F(CompetitionStoreTest, NoSaveWhileTheCopyOfADamagedFileCannotBeWritten) {
  auto store = NewStore();
  for (std::uint32_t key : {1u, 2u}) {
    CompetitionDefinition d = Definition(key, 2, "01/01/2030");
    ASSERT_TRUE(store->Add(&d, kLayout));
  }
  std::string damaged = FileBytes();
  // Byte 10 lies in the first record, so key 1 is dropped and key 2 is left to work with.
  damaged[10] ^= 0x40;
  files.AddFile(kStorePath, damaged);
  files.Remove(kStorePath + L".bak");
  const CString backup = kStorePath + L".bak";
  // Fails writes to the backup alone. Every other step would work, so a refused save below is the
  // store's own choice.
  files.fault = [backup](MemoryFileSystem::Op op, const CString& path) {
    return op == MemoryFileSystem::Op::Write && path.CompareNoCase(backup) == 0 ? 5 : 0;
  };
  auto reloaded = NewStore();
  ASSERT_EQ(reloaded->GetCount(), 1);
  EXPECT_FALSE(files.Exists(backup));
  // Saving now would replace the one file that still holds the damaged record.
  EXPECT_FALSE(reloaded->MarkStarted(2));
  EXPECT_EQ(FileBytes(), damaged);
  EXPECT_FALSE(files.Exists(kStorePath + L".tmp"));

  files.fault = nullptr;
  // The same call now makes the missing copy first and then saves: the backup has the damaged
  // bytes and the file the one good record.
  EXPECT_TRUE(reloaded->MarkStarted(2));
  EXPECT_EQ(files.Bytes(backup), damaged);
  EXPECT_EQ(FileBytes().size(), 1024u);
}

// A file that cannot be hidden is no failed save: the competition is kept, the failure noted,
// and the next save hides the file.
TEST_F(CompetitionStoreTest, AFileLeftVisibleIsHiddenAtTheNextSave) {
  std::vector<std::string> notes;
  CompetitionEnvironment env = Environment();
  // The note list is captured by reference and declared before the store, so it outlives it.
  env.log = [&notes](const CString& note) { notes.push_back(note.ToUtf8()); };
  CCompetitionStore store(env);
  files.fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Hide ? 5 : 0; };
  CompetitionDefinition d = Definition(4, 2, "01/01/2030");
  EXPECT_TRUE(store.Add(&d, kLayout));
  files.fault = nullptr;
  EXPECT_EQ(store.GetCount(), 1);
  EXPECT_EQ(FileBytes().size(), 1024u);
  EXPECT_FALSE(files.IsHidden(kStorePath));
  ASSERT_EQ(notes.size(), 1u);
  // The file system's answer of 5 goes into the note, so the log tells why the file stayed
  // visible.
  EXPECT_NE(notes[0].find("error 5"), std::string::npos);
  // This save has nothing special to repair: hiding belongs to every save, so the file is hidden
  // as part of it.
  EXPECT_TRUE(store.MarkStarted(4));
  EXPECT_TRUE(files.IsHidden(kStorePath));
  EXPECT_EQ(NewStore()->GetCount(), 1);
}

TEST_F(CompetitionStoreTest, DestroyingACopyWithShotsStoresTheRound) {
  auto store = NewStore();
  CompetitionDefinition d = Definition(21, 3, "01/01/2030");
  ASSERT_TRUE(store->Add(&d, kLayout));
  CCompetitionList list;
  ASSERT_EQ(list.LoadCurrent(*store), 1);
  {
    // The inner block sets the moment of destruction: the copy's end finds shots in its log and
    // stores them as a round, 4 kills out of 6 shots.
    std::unique_ptr<CCompetition> copy = list.Get(0)->Clone();
    EXPECT_EQ(copy->CanShoot(), 1);
    copy->shotLog = Round(4, 6);
  }
  EXPECT_EQ(store->GetRecord(0).roundsShot, 1u);
  EXPECT_EQ(store->GetRecord(0).scores[0], 4u);
  EXPECT_EQ(posted.size(), 0u) << "a broken-off round is not uploaded";
  { std::unique_ptr<CCompetition> empty = list.Get(0)->Clone(); }
  // The second copy had no shots, so its end must not use up a round.
  EXPECT_EQ(store->GetRecord(0).roundsShot, 1u) << "no shot: no round";
}

// ---- the closing day in two time zones ------------------------------------------------------
// POSIX time-zone rules through TZ; the Windows program's clock is tried under Wine by the
// store's test on disk.
#if !defined(_WIN32)

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv gave. m_had tells
    // an unset variable from an empty one, so the destructor can restore either.
    if (old != nullptr) m_old = old, m_had = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string m_old;
  bool m_had = false;
};

TEST(CompetitionClosingDay, ClosesAtTheMidnightEndingTheDayInLocalStandardTime) {
  struct Case {
    const char* zone;
    const char* day;
    std::int64_t closing;
  };
  // In a POSIX rule the sign is reversed: IST-5:30 lies 5:30 hours east, 19800 seconds, so its
  // midnight is that much before the one in UTC. The July row also shows that dots separate the
  // date as well as slashes.
  const Case cases[] = {
      // Fixed UTC+5:30, no daylight saving.
      {"IST-5:30", "05/03/2024", 1709683200 - 19800},
      // Central Europe, daylight saving from the last Sunday of March: standard time in March...
      {"CET-1CEST,M3.5.0,M10.5.0/3", "05/03/2024", 1709683200 - 3600},
      // ...and standard time in July too, one hour later than the clock on the wall shows.
      {"CET-1CEST,M3.5.0,M10.5.0/3", "14.07.2024", 1721001600 - 3600},
  };
  SystemCompetitionClock clock;
  for (const Case& c : cases) {
    // Made inside the loop, so each case puts the former zone back before the next one sets its
    // own.
    TimeZone zone(c.zone);
    char day[12] = {};
    std::strncpy(day, c.day, sizeof day);
    EXPECT_EQ(CompetitionClosingMoment(day, clock), c.closing) << c.zone << " " << c.day;
  }
  char bad[12] = {'3', '1', '/', '1', '3', '/', '2', '0', '2', '4'};
  EXPECT_EQ(CompetitionClosingMoment(bad, clock), -1) << "month 13";
}
#endif

// ---- export and cipher ----------------------------------------------------------------------

std::vector<std::uint32_t> Words(std::uint32_t w2, std::uint32_t w1, std::uint32_t w0) { return {w0, w1, w2}; }

TEST(ThreeWay, PublishedTestVectors) {
  struct Vector {
    std::vector<std::uint32_t> key, plain, cipher;  // words 0, 1, 2
  };
  // Words takes the highest word first. The last vector is built from the others: its key is the
  // second one's cipher and its plain text the first one's.
  const Vector vectors[] = {
      {Words(0, 0, 0), Words(1, 1, 1), Words(0xad21ecf7, 0x83ae9dc4, 0x4059c76e)},
      {Words(4, 5, 6), Words(1, 2, 3), Words(0xcab920cd, 0xd6144138, 0xd2f05b5e)},
      {Words(0xbcdef012, 0x456789ab, 0xdef01234), Words(0x01234567, 0x9abcdef0, 0x23456789),
       Words(0x7cdb76b2, 0x9cdddb6d, 0x0aa55dbb)},
      {Words(0xcab920cd, 0xd6144138, 0xd2f05b5e), Words(0xad21ecf7, 0x83ae9dc4, 0x4059c76e),
       Words(0x15b155ed, 0x6b13f17c, 0x478ea871)},
  };
  for (const Vector& v : vectors) {
    // The cipher works in place, so the vector's words are copied, and Decrypt gets what Encrypt
    // left.
    std::uint32_t a[3] = {v.plain[0], v.plain[1], v.plain[2]};
    const std::uint32_t k[3] = {v.key[0], v.key[1], v.key[2]};
    CThreeWayCipher::Encrypt(a, k);
    EXPECT_EQ(std::vector<std::uint32_t>(a, a + 3), v.cipher);
    CThreeWayCipher::Decrypt(a, k);
    EXPECT_EQ(std::vector<std::uint32_t>(a, a + 3), v.plain);
  }
  // Bytes are little-endian words: the block form gives the same result.
  std::uint8_t block[12] = {3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
  const std::uint8_t key[12] = {6, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0};
  CThreeWayCipher::EncryptBlock(block, key);
  // The second vector again, byte by byte: word 0 of the result is 0xd2f05b5e and so begins with
  // 0x5e.
  const std::uint8_t expected[12] = {0x5e, 0x5b, 0xf0, 0xd2, 0x38, 0x41, 0x14, 0xd6, 0xcd, 0x20, 0xb9, 0xca};
  EXPECT_EQ(std::memcmp(block, expected, 12), 0);
}

TEST(CompetitionExport, SizesAndTheChecksumOverThePadding) {
  const std::uint8_t vector[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::uint8_t key[12];
  CompetitionExportKeyBytes(kDefaultCompetitionExportKey, key);
  struct Case {
    std::size_t text, file;
  };
  // The file is 20 bytes and the text filled up to blocks of 12: 25 characters take 36 bytes and
  // make 56, 24 fit exactly and make 44, and an empty text adds no block.
  for (const Case& c : {Case{24, 44}, Case{25, 56}, Case{1, 32}, Case{0, 20}}) {
    const std::string text(c.text, 'a');
    const std::string file = EncipherCompetitionExport(text, vector, key);
    ASSERT_EQ(file.size(), c.file) << c.text;
    std::uint32_t length, crc;
    std::memcpy(&length, file.data(), 4);
    std::memcpy(&crc, file.data() + 4, 4);
    EXPECT_EQ(length, c.text);
    std::string padded = text;
    // The stored length is that of the text alone, while the checksum covers the zeros too. A
    // reader must check the whole deciphered part before cutting it to the length.
    padded.resize(c.file - 20, '\0');
    CChecksum sum;
    sum.Update(padded.data(), static_cast<int>(padded.size()));
    EXPECT_EQ(crc, sum.GetCrc32()) << c.text;
    EXPECT_EQ(std::memcmp(file.data() + 8, vector, 12), 0);
  }
}

TEST_F(CompetitionStoreTest, ExportEnciphersThePendingScores) {
  auto store = NewStore();
  CompetitionDefinition d = Definition(64, 3, "01/01/2030");
  ASSERT_TRUE(store->Add(&d, kLayout));
  CShotLog six = Round(6);
  ASSERT_TRUE(store->AddScore(64, &six, L"X-X"));

  const CString first = L"C:\\Users\\scores.dcs", second = L"C:\\Users\\again.dcs";
  ASSERT_TRUE(store->Export(first, 777, nullptr, nullptr).ok());
  ASSERT_TRUE(store->Export(second, 777, nullptr, nullptr).ok());
  const std::string a = files.Bytes(first), b = files.Bytes(second);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.substr(0, 8), b.substr(0, 8)) << "same length and checksum";
  // The vector goes in front of the text unciphered. As the first block is chained to it, equal
  // texts still give different files.
  EXPECT_NE(a.substr(8, 12), b.substr(8, 12)) << "another vector";
  EXPECT_NE(a.substr(20), b.substr(20)) << "so another ciphertext";
  EXPECT_FALSE(files.HasFile(first + L".tmp"));
  EXPECT_EQ(store->CountPendingUploads(), 1) << "an export leaves the scores pending";

  // Deciphered with the key, the file gives the upload's JSON and its checksum holds.
  std::string plain = a.substr(20);
  std::uint8_t key[12];
  CompetitionExportKeyBytes(kDefaultCompetitionExportKey, key);
  // Deciphers in place with the vector from bytes 8 to 19 of the file itself, so the key is the
  // only thing a reader needs besides the file.
  CThreeWayCipher::DecryptCbc(reinterpret_cast<std::uint8_t*>(plain.data()),
                              reinterpret_cast<const std::uint8_t*>(a.data() + 8), plain.size(), key);
  std::uint32_t length, crc;
  std::memcpy(&length, a.data(), 4);
  std::memcpy(&crc, a.data() + 4, 4);
  CChecksum sum;
  sum.Update(plain.data(), static_cast<int>(plain.size()));
  EXPECT_EQ(crc, sum.GetCrc32());
  CJsonRoot expected;
  // Built after the exports: they left the score waiting, so the store gives the same JSON again.
  store->BuildUploadJson(&expected, 777, nullptr, nullptr);
  EXPECT_EQ(plain.substr(0, length), expected.ToText().ToUtf8());
  EXPECT_NE(plain.find("\"scorestring\":\"X-X\""), std::string::npos);
}

TEST_F(CompetitionStoreTest, ExportFailuresAreReportedAndLeaveNothing) {
  auto store = NewStore();
  // An empty store ends the export before a file is touched.
  EXPECT_EQ(store->Export(L"C:\\Users\\none.dcs", 1, nullptr, nullptr).outcome,
            CompetitionExportResult::NothingToExport);
  EXPECT_FALSE(files.HasFile(L"C:\\Users\\none.dcs"));

  CompetitionDefinition d = Definition(65, 3, "01/01/2030");
  // A competition without a score is enough to have something to export, so the failures below
  // come from the later steps.
  ASSERT_TRUE(store->Add(&d, kLayout));
  const CompetitionExportResult noFolder = store->Export(L"C:\\Missing\\x.dcs", 1, nullptr, nullptr);
  EXPECT_EQ(noFolder.outcome, CompetitionExportResult::CannotWrite);
  EXPECT_NE(noFolder.error, 0);

  // The file is written under the .tmp name and then put in place. When that last step fails, the
  // .tmp must be removed as well.
  files.fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Replace ? 5 : 0; };
  EXPECT_EQ(store->Export(L"C:\\Users\\x.dcs", 1, nullptr, nullptr).outcome, CompetitionExportResult::CannotWrite);
  files.fault = nullptr;
  EXPECT_FALSE(files.HasFile(L"C:\\Users\\x.dcs"));
  EXPECT_FALSE(files.HasFile(L"C:\\Users\\x.dcs.tmp"));

  randomWorks = false;
  // The buffer was filled all the same, so this shows that the export goes by the callback's
  // answer and does not write with a vector it was told not to use.
  EXPECT_EQ(store->Export(L"C:\\Users\\x.dcs", 1, nullptr, nullptr).outcome, CompetitionExportResult::NoRandomBytes);
  EXPECT_FALSE(files.HasFile(L"C:\\Users\\x.dcs"));
}

TEST(CompetitionExport, KeySettingFallsBackToTheDefault) {
  std::uint8_t fromDefault[12], fromBad[12], fromOwn[12];
  CompetitionExportKeyBytes(kDefaultCompetitionExportKey, fromDefault);
  CompetitionExportKeyBytes(L"not a key", fromBad);
  EXPECT_EQ(std::memcmp(fromDefault, fromBad, 12), 0);
  // 24 hexadecimal digits give the 12 bytes, two digits each and in either case: "0a" is 10 and
  // "0B" is 11.
  CompetitionExportKeyBytes(L"000102030405060708090a0B", fromOwn);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(fromOwn[i], i);
}

}  // namespace
