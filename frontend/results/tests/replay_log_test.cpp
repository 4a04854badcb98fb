/*
 * Tests the log of replayed shots, a CSV file to which shots are appended and from which they are
 * listed, scanned one by one and replayed. A fixture supplies shooters, guns and chokes, so that
 * the ids in a line can be turned back into objects, and files in memory whose faults the tests
 * set. Most tests append shots or write the file's text directly, then compare the bytes, the list
 * or the answer codes. The last one runs the same log on real files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/equipment.h"
#include "memory_platform.h"
#include "replay_log_memory.h"
#include "results/replay_log.h"
#include "results/report_generator.h"

namespace vk::testing {
namespace {

constexpr const wchar_t* kLogPath = L"C:\\ProgramData\\Velkora\\replayv4.csv";
const std::string kHeaderLine =
    "\xEF\xBB\xBF"
    "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n";

// A configuration with two shooters (ids 11 and 12; 11 owns guns 21 and 22) and two chokes.
struct ReplayFixture {
  FakePlatform platform;
  CAppData app{platform};
  MemoryReplayLogStorage storage;
  CUserDetails* first = nullptr;
  CUserDetails* second = nullptr;
  CGunDetails* gun = nullptr;

  ReplayFixture() {
    app.users = std::make_shared<CUserDetailsArray>(app);
    // The two chokes differ in key, name and distance1, so a test can tell which of them was
    // looked up.
    for (const auto& [key, name] : {std::pair{7, L"Skeet"}, std::pair{9, L"Full"}}) {
      auto choke = std::make_unique<ChokeRecord>();
      choke->name = name;
      choke->key = key;
      choke->distance1 = key;
      choke->pattern1 = 0.5;
      choke->distance2 = 40;
      choke->pattern2 = 1.25;
      app.chokes.push_back(std::move(choke));
    }
    first = app.users->Add(std::make_unique<CUserDetails>(app, L"Ann"));
    first->UserID = 11;
    second = app.users->Add(std::make_unique<CUserDetails>(app, L"Ben"));
    second->UserID = 12;
    // Both guns have choke 7 on the first barrel and 9 on the second. A wrong barrel index
    // therefore shows as the wrong choke key.
    for (int id : {21, 22}) {
      auto g = std::make_unique<CGunDetails>(app, 0);
      g->GunID = id;
      g->barrels[0].choke = 7;
      g->barrels[1].choke = 9;
      CGunDetails* added = first->guns.Add(std::move(g));
      if (id == 21) gun = added;
    }
  }

  CReplayLog Log() { return CReplayLog(kLogPath, &app, storage); }
  // Asking for the file creates it empty when it is missing, so tests of a missing file must not
  // call this first.
  std::string& File() { return storage.File(kLogPath); }

  // Only the barrel word inside the record is set, not the shot's own barrel or choke. Writing the
  // line has to find the choke from the gun and that word.
  CReplayShot Shot(int barrel, const wchar_t* layout = L"Sporting 1.wdf") const {
    CReplayShot s;
    s.day = 5;
    s.month = 3;
    s.year = 2024;
    s.hour = 14;
    s.minute = 7;
    s.layoutName = layout;
    s.station = 3;
    s.yardage = 25;
    s.shooter = first;
    s.gun = gun;
    s.stationPlace = 2;
    s.variations[0] = 0.5;
    s.variations[1] = -0.25;
    s.variations[2] = 1.5;
    s.variations[3] = 2.75;
    s.trap = 4;
    s.slot = 1;
    s.noteCode = 65535;
    // 0.75 and -12.5 are exact in binary and in six decimals, so they come back from the text
    // unchanged.
    s.record.shotTime = 0.75f;
    s.record.spotX = -1;
    s.record.spotY = 240;
    s.record.barrel = static_cast<std::uint16_t>(barrel);
    s.record.broken = 1;
    s.record.clayTilt = -12.5f;
    return s;
  }
};

std::string Zeros(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "0.000000,";
  return out;
}

TEST(ReplayLog, AppendingToAMissingFileWritesTheHeaderThenRecordOneOnLineTwo) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  const CReplayShot shot = f.Shot(2);
  EXPECT_EQ(log.AppendShot(&shot), 0);
  // Every field as the format gives it: fields 13 to 16 hold variations 0, 1, 3, 2; the choke of
  // barrel 2 (the record's barrel word) is 9; 16-bit words unsigned.
  const std::string record =
      "5,3,2024,14,7,Sporting 1.wdf,3,25,11,21,9,2,"
      "0.500000,-0.250000,2.750000,1.500000,4,1,0,65535,"
      "0.750000,65535,240," +
      Zeros(12) + "0,2," + Zeros(29) + "1,0,0,0,-12.500000," + Zeros(3) + "0.000000";
  EXPECT_EQ(f.File(), kHeaderLine + record + "\r\n");
  EXPECT_EQ(CReplayLog::FormatRecord(shot), record);

  // Reads the line back and compares the record's raw bytes. The -1 written as 65535 must become
  // the same 16-bit word again.
  CReplayShot back;
  EXPECT_EQ(log.Scan(1, &back, nullptr), 1);
  EXPECT_EQ(log.LastRecord(), 1);
  EXPECT_EQ(std::memcmp(&back.record, &shot.record, sizeof(ShotRecord)), 0);
  EXPECT_EQ(back.shooter, f.first);
  EXPECT_EQ(back.gun, f.gun);
  EXPECT_EQ(U8(back.layoutName), "Sporting 1.wdf");
  EXPECT_EQ(back.station, 3);
  EXPECT_EQ(back.yardage, 25);
  EXPECT_EQ(back.stationPlace, 2);
  EXPECT_EQ(back.barrel, 2);
  EXPECT_EQ(back.chokeKey, 9);
  EXPECT_EQ(U8(back.chokeName), "Full");
  EXPECT_EQ(back.noteCode, 65535);
  EXPECT_EQ(back.trap, 4);
  // The line holds variation 3 before variation 2, so reading has to undo the swap for each value
  // to return to its own index.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.variations[i], shot.variations[i]) << i;
  EXPECT_EQ(log.Scan(2, &back, nullptr), -1);
  EXPECT_EQ(log.LastRecord(), 1);  // a record not found leaves the place as it was
}

TEST(ReplayLog, ACommaInTheLayoutNameKeepsEveryLaterField) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  const CReplayShot shot = f.Shot(1, L"Club, east.wdf");
  ASSERT_EQ(log.AppendShot(&shot), 0);
  // The name is quoted because of its comma. Without the quotes, the yardage, ids and everything
  // after them would be read one field too far along.
  EXPECT_NE(f.File().find(",\"Club, east.wdf\",3,25,11,21,7,2,"), std::string::npos);
  ReplayLogEntryList list;
  ASSERT_EQ(log.ListRecords(list), 1);
  EXPECT_EQ(U8(list[0]->layoutName), "Club, east.wdf");
  EXPECT_EQ(list[0]->stationPlace, 2);
  EXPECT_EQ(list[0]->barrel, 1);
  CReplayShot back;
  ASSERT_EQ(log.Scan(1, &back, nullptr), 1);
  EXPECT_EQ(back.yardage, 25);
  EXPECT_EQ(back.record.clayTilt, -12.5f);
}

TEST(ReplayLog, BarrelsOneTwoArePairedAndAThirdOnBarrelTwoIsAFirstShot) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  for (int barrel : {1, 2, 2, 1}) {
    const CReplayShot shot = f.Shot(barrel);
    ASSERT_EQ(log.AppendShot(&shot), 0);
  }
  ReplayLogEntryList list;
  ASSERT_EQ(log.ListRecords(list), 4);
  // A shot is second only when the one before it opened a pair on the other barrel. In 1, 2, 2, 1
  // the first two make a pair, the third opens a new one although it repeats barrel 2, and the
  // last closes it.
  const int places[] = {1, 2, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[static_cast<std::size_t>(i)]->pairPlace, places[i]) << i;
    // One record read alone knows its place from the records before it.
    CReplayShot one;
    ASSERT_EQ(log.Scan(i + 1, &one, nullptr), 1);
    EXPECT_EQ(one.pairPlace, places[i]) << i;
  }
  // Read back at a listed offset, with the list's place.
  std::unique_ptr<ReplayLogStream> stream;
  ASSERT_EQ(log.OpenForReading(stream), 0);
  CReplayShot shot;
  ASSERT_EQ(log.ReadRecordAt(*stream, *list[1], shot), 1);
  EXPECT_EQ(shot.pairPlace, 2);
  EXPECT_EQ(shot.barrel, 2);
  EXPECT_EQ(shot.trap, 4);
  // The offset counts bytes from the start of the file, so it includes the three-byte mark before
  // the header, and the 2 is the line end of the first record.
  EXPECT_EQ(list[1]->offset,
            static_cast<std::int64_t>(kHeaderLine.size() + CReplayLog::FormatRecord(f.Shot(1)).size() + 2));
}

TEST(ReplayLog, ScanResultsOfShortAndDamagedFiles) {
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
    int count;          // of a full scan
    int record;         // read with Scan(record)
    int found;
  };
  // The temporary fixture lives to the end of this statement, which keeps the shooter and gun the
  // shot points to alive while the line is made.
  const std::string line = CReplayLog::FormatRecord(ReplayFixture().Shot(1));
  // An @ stands for one good record line. The first line is skipped whatever it says. A line of
  // spaces takes a record number but cannot be read, while bare line ends in a row make no
  // records.
  const Case cases[] = {
      {"no file", nullptr, -1, 1, -1},
      {"empty", "", 0, 1, -1},
      {"header only", "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n", 0, 1, -1},
      {"header is not a record", "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n", 0, 0, -1},
      {"past the end", "H\r\n@\r\n", 1, 2, -1},
      {"blank line", "H\r\n   \r\n@\r\n", 2, 1, -1},
      {"last line without its end", "H\n@\n@", 2, 2, 1},
      {"runs of line ends", "H\r\n\r\n\n@\r\r\n@\n", 2, 2, 1},
  };
  for (const Case& c : cases) {
    ReplayFixture f;
    // A null entry leaves the storage without the file, which answers -1, whereas an empty file
    // answers 0 records.
    if (c.bytes != nullptr) {
      std::string bytes = c.bytes;
      // The loop ends because the line put in holds no @ itself.
      for (std::size_t at; (at = bytes.find('@')) != std::string::npos;) bytes.replace(at, 1, line);
      f.File() = bytes;
    }
    CReplayLog log = f.Log();
    ReplayLogEntryList list;
    EXPECT_EQ(log.ListRecords(list), c.count) << c.name;
    CReplayShot shot;
    EXPECT_EQ(log.Scan(c.record, &shot, nullptr), c.found) << c.name;
  }
}

TEST(ReplayLog, ALineLongerThan2000BytesLosesItsTailAndTheNextLineStands) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  const CReplayShot longName = f.Shot(1, CString(std::wstring(3000, L'a').c_str()));
  const CReplayShot next = f.Shot(2);
  // The whole line is written, and the cut happens on reading. The rest of the long line must be
  // skipped up to its end, or it would count as a third record.
  ASSERT_EQ(log.AppendShot(&longName), 0);
  ASSERT_EQ(log.AppendShot(&next), 0);
  ReplayLogEntryList list;
  ASSERT_EQ(log.ListRecords(list), 2);
  // "5,3,2024,14,7," is 14 bytes: the name keeps the rest of the 2000.
  EXPECT_EQ(list[0]->layoutName.GetLength(), 2000 - 14);
  // The fields after the name lay beyond the cut, so they read as 0.
  EXPECT_EQ(list[0]->stationPlace, 0);
  EXPECT_EQ(U8(list[1]->layoutName), "Sporting 1.wdf");
  EXPECT_EQ(list[1]->barrel, 2);
}

TEST(ReplayLog, UnknownShooterOrGunIsNobodys) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  struct Case {
    int user, gun;
    CUserDetails* shooter;
    CGunDetails* gunFound;
    int gunId;
  } cases[] = {
      {11, 21, f.first, f.gun, 21},
      {11, 99, f.first, nullptr, -1},
      {77, 21, nullptr, nullptr, -1},
      {12, 21, f.second, nullptr, -1},  // the gun is another shooter's
  };
  for (const Case& c : cases) {
    std::string line = CReplayLog::FormatRecord(f.Shot(1));
    const std::string ids = ",11,21,";
    // Swaps the two ids in a good line, so the other fields stay valid and only the lookup can
    // change the result.
    line.replace(line.find(ids), ids.size(), "," + std::to_string(c.user) + "," + std::to_string(c.gun) + ",");
    f.File() = kHeaderLine + line + "\r\n";
    ReplayLogEntryList list;
    ASSERT_EQ(log.ListRecords(list), 1);
    EXPECT_EQ(list[0]->shooter, c.shooter) << c.user << "/" << c.gun;
    EXPECT_EQ(list[0]->gunId, c.gunId) << c.user << "/" << c.gun;
    CReplayShot shot;
    ASSERT_EQ(log.Scan(1, &shot, nullptr), 1);
    EXPECT_EQ(shot.shooter, c.shooter);
    EXPECT_EQ(shot.gun, c.gunFound);
  }
  // Without the configuration no record has a shooter.
  CReplayLog bare(kLogPath, nullptr, f.storage);
  ReplayLogEntryList list;
  ASSERT_EQ(bare.ListRecords(list), 1);
  EXPECT_EQ(list[0]->shooter, nullptr);
}

TEST(ReplayLog, AnEntryHoldsItsLocalDateAsAFileTime) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  const CReplayShot shot = f.Shot(1);
  ASSERT_EQ(log.AppendShot(&shot), 0);
  ReplayLogEntryList list;
  ASSERT_EQ(log.ListRecords(list), 1);
  // 5 March 2024 14:07:00 counted in 100 ns from 1 January 1601.
  EXPECT_EQ(list[0]->fileTime, 133541212200000000LL);
}

TEST(ReplayLog, AFailedWriteLeavesTheFileAsItWasAndAnswersTheError) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  const CReplayShot shot = f.Shot(1);
  ASSERT_EQ(log.AppendShot(&shot), 0);
  const std::string before = f.File();

  // The first 100 bytes of the line do land in the file. Finding it unchanged means that the log
  // cut it back to its earlier length.
  f.storage.writeRoom = 100;  // the disk fills in the middle of the line
  EXPECT_EQ(log.AppendShot(&shot), 28);
  EXPECT_EQ(f.File(), before);

  f.storage.writeRoom = -1;
  f.storage.openError = 13;
  EXPECT_EQ(log.AppendShot(&shot), 13);
  EXPECT_EQ(f.File(), before);

  // A new file whose header cannot be written whole is not left behind.
  ReplayFixture fresh;
  // The header is longer than 10 bytes, so the write stops inside it. A file left with part of a
  // header would have its next record joined to that line.
  fresh.storage.writeRoom = 10;
  CReplayLog newLog = fresh.Log();
  EXPECT_EQ(newLog.AppendShot(&shot), 28);
  EXPECT_FALSE(fresh.storage.Has(kLogPath));
}

TEST(ReplayLog, ARecordAfterALastLineWithoutItsEndStartsALineOfItsOwn) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  // The file ends without a line end, as after an edit by hand. The append has to add one first,
  // or both records would share a line and the list would hold one.
  f.File() = kHeaderLine + CReplayLog::FormatRecord(f.Shot(1));
  const CReplayShot shot = f.Shot(2);
  ASSERT_EQ(log.AppendShot(&shot), 0);
  ReplayLogEntryList list;
  ASSERT_EQ(log.ListRecords(list), 2);
  EXPECT_EQ(list[1]->barrel, 2);
}

TEST(ReplayLog, ResetMakesTheFileAnewOnlyWhenTheOldOneWasDeleted) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  const CReplayShot shot = f.Shot(1);
  ASSERT_EQ(log.AppendShot(&shot), 0);
  f.storage.removeError = 32;  // the file is in use
  const std::string before = f.File();
  // Answers 0 when the old file could not be deleted, and its records stay. Only a successful
  // deletion answers 1 and leaves a file with just the header.
  EXPECT_EQ(log.Reset(), 0);
  EXPECT_EQ(f.File(), before);
  f.storage.removeError = 0;
  EXPECT_EQ(log.Reset(), 1);
  EXPECT_EQ(f.File(), kHeaderLine);
  // No file to delete: nothing is made.
  f.storage.files.clear();
  EXPECT_EQ(log.Reset(), 0);
  EXPECT_FALSE(f.storage.Has(kLogPath));
}

// A log of many records and its scan's reads.
struct BigLog : ReplayFixture {
  int records = 0;
  explicit BigLog(std::size_t bytes) {
    std::string& file = File();
    file = kHeaderLine;
    const std::string line = CReplayLog::FormatRecord(Shot(1)) + "\r\n";
    // Adds whole records while they fit. For 150000 bytes, a header of 43 and lines of 541 make
    // 277 records, and 100 spaces fill the rest.
    while (file.size() + line.size() <= bytes) {
      file += line;
      ++records;
    }
    file.append(bytes - file.size(), ' ');  // a blank last line brings it to the size
  }
};

TEST(ReplayLog, ACancelledScanAnswersMinusOne) {
  BigLog f(150000);
  CReplayLog log = f.Log();
  f.storage.onRead = [&](long long read) {
    // The cancel comes from within a read, as it would while a scan is running. Blocks are 16384
    // bytes, so the third one, at 49152, is the first past 40000.
    if (read > 40000) log.CancelScan();
  };
  ReplayLogEntryList list;
  EXPECT_EQ(log.ListRecords(list), -1);
  // The entries found before the cancel may remain in the list, so callers have to go by the
  // answer and not by the list's size.
  EXPECT_LT(list.size(), static_cast<std::size_t>(f.records));
  EXPECT_EQ(log.RecordCount(), -1);
}

TEST(ReplayLog, ProgressOfA150000ByteLogRunsFromNothingToAThousand) {
  BigLog f(150000);
  CReplayLog log = f.Log();
  // The report generator's bar: its place for the bytes the scan has read of the file's size.
  const auto progress = [](const CReplayLog& l) { return ReportScanProgress(l.FileSize(), l.BytesRead()); };
  EXPECT_EQ(progress(log), 0);
  std::vector<int> seen;
  f.storage.onRead = [&](long long) { seen.push_back(progress(log)); };
  ReplayLogEntryList list;
  EXPECT_EQ(log.ListRecords(list), f.records + 1);  // the blank last line is counted, not listed
  EXPECT_EQ(list.size(), static_cast<std::size_t>(f.records));
  // 150000 / 16384 is a little over 9, so the tenth block is a short one. The hook is not called
  // for a read that gives no bytes.
  ASSERT_EQ(seen.size(), 10u);  // blocks of 16384 bytes
  EXPECT_EQ(seen.front(), 0);   // each read is seen before its bytes are counted
  // The second read sees one block counted: 16384 * 1000 / 150000 = 109 in whole numbers.
  EXPECT_EQ(seen[1], 16384 * 1000 / 150000);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  EXPECT_EQ(progress(log), 1000);

  // A missing log stays at 0, and so does an empty one (nothing read of nothing).
  ReplayFixture none;
  CReplayLog missing = none.Log();
  EXPECT_EQ(missing.ListRecords(list), -1);
  EXPECT_EQ(progress(missing), 0);
  // This assignment creates the file with no bytes, so the same log now finds an empty file where
  // it found none before.
  none.File() = "";
  EXPECT_EQ(missing.ListRecords(list), 0);
  EXPECT_EQ(progress(missing), 0);
}

// Keeps the calls in one list, so their order can be checked as well as their contents.
struct RecordingTarget : ReplayTarget {
  std::vector<std::string> calls;
  void LoadReplayLayout(const CReplayShot& shot) override { calls.push_back("load " + U8(shot.layoutName)); }
  void ShowReplayedShot(const CReplayShot& shot) override { calls.push_back("show " + std::to_string(shot.barrel)); }
};

TEST(ReplayLog, ReplayShowsTheLastShotAndStepsThroughTheRecords) {
  ReplayFixture f;
  CReplayLog log = f.Log();
  RecordingTarget frame;
  EXPECT_FALSE(log.ReplayShot(frame, -1));  // no log yet
  const CReplayShot a = f.Shot(1, L"A.wdf"), b = f.Shot(2, L"B.wdf");
  ASSERT_EQ(log.AppendShot(&a), 0);
  ASSERT_EQ(log.AppendShot(&b), 0);
  // The number -1 asks for the last shot. The log remembers which record it showed, and stepping
  // back means asking for the one before it.
  EXPECT_TRUE(log.ReplayShot(frame, -1));
  EXPECT_EQ(log.LastRecord(), 2);
  EXPECT_TRUE(log.ReplayShot(frame, log.LastRecord() - 1));
  // This asks for record 0, which does not exist, and the place stays at 1.
  EXPECT_FALSE(log.ReplayShot(frame, log.LastRecord() - 1));  // before the first
  EXPECT_EQ(log.LastRecord(), 1);
  // Each shot loads its layout before it is shown, and the two refused replays left no calls at
  // all.
  const std::vector<std::string> expected = {"load B.wdf", "show 2", "load A.wdf", "show 1"};
  EXPECT_EQ(frame.calls, expected);
}

TEST(ReplayLog, SetShooterLooksUpTheChokeOfTheBarrel) {
  ReplayFixture f;
  CReplayShot shot;
  shot.SetShooter(f.first, f.gun, 2, f.app);
  EXPECT_EQ(shot.barrel, 2);
  EXPECT_EQ(shot.chokeKey, 9);
  EXPECT_EQ(U8(shot.chokeName), "Full");
  // The values follow the choke's fields: the first is distance1, here 9, and the fourth is
  // pattern2.
  EXPECT_EQ(shot.chokeValues[0], 9);
  EXPECT_EQ(shot.chokeValues[3], 1.25);
  // The key is taken from the gun even though no choke has it, so afterwards the key and the name
  // no longer belong together.
  f.gun->barrels[0].choke = 5;  // no such record: the last choke stays
  shot.SetShooter(f.first, f.gun, 1, f.app);
  EXPECT_EQ(shot.chokeKey, 5);
  EXPECT_EQ(U8(shot.chokeName), "Full");
}

TEST(ReplayLog, TheSystemFilesKeepTheBytesAndTakeBackACutWrite) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vk_replay_log_test";
  // Clears what an earlier run that stopped halfway may have left, since old records would change
  // the count.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const CString path = CString::FromUtf8((folder / "replayv4.csv").string());
  ReplayFixture f;
  // Without a storage argument the log works on the system's own files.
  CReplayLog log(path, &f.app);
  const CReplayShot shot = f.Shot(1, L"Stand, \u00e9t\u00e9.wdf");
  ASSERT_EQ(log.AppendShot(&shot), 0);
  ASSERT_EQ(log.AppendShot(&shot), 0);
  ReplayLogEntryList list;
  ASSERT_EQ(log.ListRecords(list), 2) << std::filesystem::file_size(folder / "replayv4.csv");
  EXPECT_EQ(U8(list[1]->layoutName), "Stand, \xC3\xA9t\xC3\xA9.wdf");
  std::FILE* file = std::fopen((folder / "replayv4.csv").string().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char head[3] = {};
  EXPECT_EQ(std::fread(head, 1, 3, file), 3u);
  // Closed before Reset, because Windows refuses to delete a file that is still open this way.
  std::fclose(file);
  EXPECT_EQ(std::string(head, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(log.Reset(), 1);
  EXPECT_EQ(std::filesystem::file_size(folder / "replayv4.csv"), kHeaderLine.size());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vk::testing
