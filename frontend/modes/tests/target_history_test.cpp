/*
 * Checks the binary history of shot groups from both ends: what the writers append, byte by byte,
 * and what the readers make of good, cut and malformed data. Records lie end to end, each opening
 * with its size and kind as little-endian 32-bit values: kind 1 is a rifle group, 2 a target
 * group, 3 a layout path. A target group stores the file offset of its layout record, so one
 * layout record can serve several groups. GroupWriter drives the writer against an in-memory file
 * and mirrors it to disk for the tests that read a real path.
 */
#include "modes/target_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "data/shot_group.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }
CString HistoryPath(const std::string& s) { return CString::FromUtf8(s); }

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps the bytes exact: with newline translation on Windows, offsets and sizes
  // would no longer match what was written.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const std::string& bytes) {
  // Truncating means the file holds just these bytes afterwards; whatever was there before is
  // lost.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// Does no bounds check: the caller must make sure that at + 4 is within the string.
uint32_t Le32(const std::string& bytes, size_t at) {
  return vk::ReadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}
// Low byte first, as Le32 reads it: Le(400), which is 0x190, gives 90 01 00 00. Lets a test build
// record heads that the real writers would not produce.
std::string Le(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// A shooter's shot group appending its target groups to the history, as VK2 does; the file is
// kept in memory and, for the tests that read a real file, copied to it after each group.
struct GroupWriter {
  const CString memoryPath = L"C:\\targetrecord.dat";
  MemoryFileSystem files;
  std::int64_t now = 0;
  // The clock captures this and reads now at the moment it is called, so a GroupWriter must stay
  // where it was constructed; a copy's clock would still look at the first object.
  CShotGroup group{nullptr, [this] { return now; }};
  GroupWriter() { files.AddFolder(L"C:"); }
  // One call stands for one finished target. Reset drops the earlier shots but not the mark of the
  // last layout written, which is why a second group on the same layout adds no layout record. The
  // shots come as x, y pairs, so count is half the number of floats.
  bool Append(const CString& layout, int target, const float* shots, int count, std::int64_t time) {
    group.Reset();
    for (int i = 0; i < count; ++i) group.AddPosition(shots[2 * i], shots[2 * i + 1]);
    // Set before the append, since the group takes its time stamp from the clock and not from an
    // argument.
    now = time;
    return group.AppendToHistory(files, memoryPath, layout, target);
  }
  std::string Bytes() const { return files.Bytes(memoryPath); }
  // Rewrites the real file with the whole in-memory one, so anything else appended to that path
  // since the last call is dropped. If the in-memory file was never created, the path is left
  // alone, which lets a test check that a refused group creates no file.
  bool AppendToFile(const std::string& path, const CString& layout, int target, const float* shots, int count,
                    std::int64_t time) {
    const bool stored = Append(layout, target, shots, count, time);
    if (files.HasFile(memoryPath)) WriteBytes(path, Bytes());
    return stored;
  }
};

// Gives 2 * count floats, each pair different: shot 0 is (0.01, -0.02), shot 2 is (0.03, -0.06). A
// shifted or swapped read would therefore show.
std::vector<float> Shots(int count) {
  std::vector<float> shots;
  for (int i = 0; i < count; ++i) {
    shots.push_back(0.01f * static_cast<float>(i + 1));
    shots.push_back(-0.02f * static_cast<float>(i + 1));
  }
  return shots;
}

TEST(TargetHistory, AnEmptyFileTakesALayoutRecordThenTheGroupPointingToIt) {
  const std::string path = TempPath("history_first.dat");
  std::remove(path.c_str());
  GroupWriter writer;
  const std::vector<float> shots = Shots(3);
  const CString layout = L"C:\\Velkora\\Layouts4\\woodland-game.wdf";
  ASSERT_TRUE(writer.AppendToFile(path, layout, 2, shots.data(), 3, 1797249600));

  const std::string bytes = ReadBytes(path);
  // Eight bytes of size and kind, two per UTF-16 unit of the path, then four closing bytes. This
  // path has 37 units, so 12 + 74 = 86. The group after it takes a 32-byte head and 8 bytes for
  // each of the three shots, 56 in all.
  const size_t layoutSize = 12 + 2 * static_cast<size_t>(layout.GetLength());
  ASSERT_EQ(bytes.size(), layoutSize + 32 + 24);
  EXPECT_EQ(Le32(bytes, 0), layoutSize);
  EXPECT_EQ(Le32(bytes, 4), 3u);
  EXPECT_EQ(Le32(bytes, layoutSize + 4), 2u);
  EXPECT_EQ(Le32(bytes, layoutSize + 16), 0u);  // the layout record's offset
  // Offset 0 is a real position, that of the first record, so whether a layout is marked has to be
  // asked separately from the offset.
  EXPECT_TRUE(writer.group.HasHistoryLayout());
  EXPECT_EQ(writer.group.GetHistoryOffset(), 0u);

  TargetHistory entries = ReadTargetHistoryFile(HistoryPath(path));
  ASSERT_EQ(entries.size(), 1u);
  const TargetHistoryEntry& entry = *entries[0];
  EXPECT_TRUE(entry.fromTargetGroup);
  EXPECT_EQ(entry.targetNumber, 2);
  EXPECT_EQ(entry.time, 1797249600);
  ASSERT_EQ(entry.Count(), 3);
  EXPECT_EQ(entry.Shot(2)[0], shots[4]);
  EXPECT_EQ(entry.Shot(2)[1], shots[5]);
  // A target group record has no field for a ring scale; it reads as zero.
  EXPECT_EQ(entry.RingScale(), 0.0);
  CString read;
  ASSERT_TRUE(entry.ReadLayoutPath(HistoryPath(path), read));
  EXPECT_EQ(read, layout);
  std::remove(path.c_str());
}

// Each step appends to the same file through one shot group's mark; the records expected after
// it (kinds in order) and the offset each new group points to.
TEST(TargetHistory, ALayoutRecordIsWrittenOnlyWhenTheLayoutChanges) {
  const std::string path = TempPath("history_layouts.dat");
  std::remove(path.c_str());
  GroupWriter writer;
  const std::vector<float> shots = Shots(2);
  const CString a = L"C:\\L\\a.wdf", b = L"C:\\L\\b.wdf", aUpper = L"C:\\L\\A.wdf";
  // Both paths have 10 units, so a layout record is 12 + 20 = 32 bytes, and a group of two shots
  // is 32 + 16 = 48. The layout record for b thus starts at 32 + 48 + 48 = 128, and the one for
  // A.wdf at 128 + 32 + 48 = 208.
  const size_t aRecord = 12 + 2 * 10;
  struct Step {
    const CString* layout;
    std::vector<uint32_t> kinds;
    uint32_t pointsTo;
  } steps[] = {
      {&a, {3, 2}, 0},
      {&a, {3, 2, 2}, 0},  // a second target on the same layout: a group only
      {&b, {3, 2, 2, 3, 2}, static_cast<uint32_t>(aRecord + 48 + 48)},
      {&aUpper, {3, 2, 2, 3, 2, 3, 2}, static_cast<uint32_t>(aRecord + 48 + 48 + aRecord + 48)},  // exact comparison
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.layout->ToUtf8());
    ASSERT_TRUE(writer.AppendToFile(path, *step.layout, 1, shots.data(), 2, 100));
    const std::string bytes = ReadBytes(path);
    std::vector<uint32_t> kinds;
    size_t at = 0, lastGroup = 0;
    // Steps from record to record by the size field and remembers the last group, the one this
    // step appended. At least 8 bytes must remain for a size and a kind to be read.
    while (at + 8 <= bytes.size()) {
      kinds.push_back(Le32(bytes, at + 4));
      if (kinds.back() == 2) lastGroup = at;
      at += Le32(bytes, at);
    }
    EXPECT_EQ(kinds, step.kinds);
    EXPECT_EQ(Le32(bytes, lastGroup + 16), step.pointsTo);
    EXPECT_EQ(writer.group.GetHistoryOffset(), step.pointsTo);
  }
  // Every group reads back its own layout.
  TargetHistory entries = ReadTargetHistoryFile(HistoryPath(path));
  ASSERT_EQ(entries.size(), 4u);
  // All four groups carry time 100, so here the order can come only from their place in the file:
  // the last one written is listed first.
  const CString expected[] = {aUpper, b, a, a};  // newest first
  for (size_t i = 0; i < entries.size(); ++i) {
    CString read;
    ASSERT_TRUE(entries[i]->ReadLayoutPath(HistoryPath(path), read));
    EXPECT_EQ(read, expected[i]) << i;
  }
  std::remove(path.c_str());
}

TEST(TargetHistory, TwentyShotsAreKeptAndAGroupWithoutShotsIsNeverWritten) {
  GroupWriter writer;
  const std::vector<float> shots = Shots(21);
  ASSERT_TRUE(writer.Append(L"x.wdf", 4, shots.data(), 21, 5));
  TargetHistory entries = ReadTargetHistory(writer.Bytes());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Count(), 20);
  // Index 38 is the x of the twentieth shot (2 * 19), so the first twenty are kept and the
  // twenty-first is dropped.
  EXPECT_EQ(entries[0]->Shot(19)[0], shots[38]);

  // No shots: neither kind writes anything, not even a layout record.
  GroupWriter empty;
  EXPECT_FALSE(empty.Append(L"x.wdf", 4, shots.data(), 0, 5));
  EXPECT_TRUE(empty.Bytes().empty());
  EXPECT_FALSE(empty.group.HasHistoryLayout());
  const std::string path = TempPath("history_noshots.dat");
  std::remove(path.c_str());
  // The first argument is 10, yet no shot is added: what decides is the shots taken, not the
  // number the group was set up with.
  RifleTargetScore none(10, 0.2, 0, 0);
  EXPECT_FALSE(AppendRifleGroupFile(HistoryPath(path), none, nullptr, 5));
  EXPECT_FALSE(empty.AppendToFile(path, L"x.wdf", 1, shots.data(), 0, 5));
  // Opening for reading does not create a file, so a null result shows that neither append made
  // one.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(f, nullptr);  // not even created
  if (f != nullptr) std::fclose(f);
}

TEST(TargetHistory, AWriteFailingPartWayLeavesWholeRecordsOnly) {
  const std::vector<float> shots = Shots(2);
  // The layout record is cut: nothing stays and the group names no layout.
  GroupWriter cut;
  // The layout record for a.wdf is 12 + 10 = 22 bytes, so stopping after 10 leaves a fragment
  // which the writer has to cut off again.
  cut.files.appendStopsAfter = 10;
  EXPECT_FALSE(cut.Append(L"a.wdf", 1, shots.data(), 2, 5));
  EXPECT_TRUE(cut.Bytes().empty());
  EXPECT_FALSE(cut.group.HasHistoryLayout());

  // The group fails after a whole layout record: the layout record stays and is marked, so the
  // next group points to it without writing another.
  GroupWriter second;
  int appends = 0;
  // The counter moves only on appends, because the test on the operation comes first. Append 1 is
  // the layout record and passes with 0; append 2 is the group and fails.
  second.files.fault = [&appends](MemoryFileSystem::Op op, const CString&) {
    return op == MemoryFileSystem::Op::Append && ++appends == 2 ? 28 : 0;
  };
  EXPECT_FALSE(second.Append(L"a.wdf", 1, shots.data(), 2, 5));
  EXPECT_EQ(second.Bytes().size(), 22u);
  EXPECT_TRUE(second.group.HasHistoryLayout());
  second.files.fault = nullptr;
  ASSERT_TRUE(second.Append(L"a.wdf", 1, shots.data(), 2, 6));
  // Only the 48 bytes of the group are new. Its layout record is the one left by the failed
  // attempt, found through the mark.
  EXPECT_EQ(second.Bytes().size(), 22u + 48u);
  TargetHistory entries = ReadTargetHistory(second.Bytes());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->time, 6);
}

TEST(TargetHistory, OtherKindsAreSkippedTheLastSingleShotGroupIsReadAndTheNewestComesFirst) {
  std::string bytes;
  RifleTargetScore rifle(2, 0.2, 50, 1.25);
  const float a[2] = {0.0123f, 0};
  rifle.AddShot(nullptr, a);
  rifle.AddMiss(nullptr);
  std::string rifleRecord = rifle.RecordBytes(nullptr, 10);
  // The rifle simulation's distance and height, as the session stores them.
  const double distance = 50, height = 1.25;
  std::memcpy(&rifleRecord[24], &distance, 8);
  std::memcpy(&rifleRecord[32], &height, 8);
  bytes += rifleRecord;
  bytes += shotgroup::LayoutRecord(L"a.wdf");
  bytes += Le(12) + Le(77) + std::string(4, '\x07');       // an unknown kind
  // The offset 64 is where the layout record begins here: the rifle record before it is 48 + 2 * 8
  // bytes, a miss taking a slot like a hit. At 40 bytes this last record is shorter than a rifle
  // head, so a reader that wanted 48 bytes for every kind would lose it.
  bytes += shotgroup::TargetGroupRecord(30, 64, 7, a, 1);  // 40 bytes, the last record
  ASSERT_EQ(shotgroup::TargetGroupRecord(30, 64, 7, a, 1).size(), 40u);

  TargetHistory entries = ReadTargetHistory(bytes);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->time, 30);
  EXPECT_TRUE(entries[0]->fromTargetGroup);
  EXPECT_EQ(entries[0]->targetNumber, 7);
  EXPECT_EQ(entries[0]->layoutOffset, 64u);
  EXPECT_EQ(entries[0]->Count(), 1);
  const TargetHistoryEntry& r = *entries[1];
  EXPECT_FALSE(r.fromTargetGroup);
  EXPECT_EQ(r.targetNumber, -1);
  EXPECT_EQ(r.time, 10);
  EXPECT_EQ(r.RingScale(), 0.2);
  EXPECT_EQ(r.TargetDistance(), 50.0);
  EXPECT_EQ(r.TargetHeight(), 1.25);
  EXPECT_EQ(r.Count(), 2);
  // The miss is kept as its own mark, a dot, and still counts towards the total: two shots make 20
  // possible points.
  EXPECT_EQ(r.Marks(), CString(L"9."));  // the timed-out shot stays one
  EXPECT_EQ(r.FormatScore(), CString(L"9 / 20"));
}

TEST(TargetHistory, LayoutPathsOfUpTo260CodeUnitsAreReadBack) {
  const std::string path = TempPath("history_long.dat");
  for (int length : {1, 259, 260, 261, 400}) {
    SCOPED_TRACE(length);
    std::remove(path.c_str());
    GroupWriter writer;
    const float shot[2] = {0, 0};
    CString layout;
    for (int i = 0; i < length; ++i) layout += static_cast<wchar_t>(L'a' + i % 26);
    ASSERT_TRUE(writer.AppendToFile(path, layout, 1, shot, 1, 5));
    TargetHistory entries = ReadTargetHistoryFile(HistoryPath(path));
    ASSERT_EQ(entries.size(), 1u);
    // Preset so that a read reporting success without filling in the path would be caught.
    CString read = L"unchanged";
    // A path of 261 units or more is still written and its group still listed; only reading the
    // path back is refused.
    EXPECT_EQ(entries[0]->ReadLayoutPath(HistoryPath(path), read), length <= 260);
    if (length <= 260) EXPECT_EQ(read, layout);
  }
  // Another kind at the offset, a record cut short, a missing file.
  CString read;
  EXPECT_FALSE(LayoutPathOfRecord(shotgroup::TargetGroupRecord(1, 0, 1, nullptr, 0), read));
  EXPECT_FALSE(LayoutPathOfRecord(shotgroup::LayoutRecord(L"abcdef").substr(0, 16), read));
  EXPECT_FALSE(LayoutPathOfRecord(Le(4) + Le(3) + Le(0), read));  // a size below its own head
  TargetHistoryEntry entry(0, 0, 0, 0);
  std::remove(path.c_str());
  EXPECT_FALSE(entry.ReadLayoutPath(HistoryPath(path), read));
  // Sixteen below 2^32: an end position added up in 32 bits could wrap round to the start of this
  // 14-byte file and seem to fit.
  entry.layoutOffset = 0xFFFFFFF0u;
  WriteBytes(path, shotgroup::LayoutRecord(L"a"));
  EXPECT_FALSE(entry.ReadLayoutPath(HistoryPath(path), read));  // past the file's end
  std::remove(path.c_str());
}

// Files written part-way or by something else: the walk stops at the first record it cannot
// trust and keeps the entries before it.
TEST(TargetHistory, HostileRecordsStopTheWalkKeepingWhatWasRead) {
  const float a[2] = {0.01f, 0.02f};
  const std::string good = shotgroup::TargetGroupRecord(1, 0, 1, a, 1);
  std::string rifleCount = RifleTargetScore(1, 0.2, 0, 0).RecordBytes(nullptr, 2);
  // Torn records are the file's last (the writers cut a failed record off again): one in the
  // middle would be read as whatever follows it.
  struct Case {
    const char* name;
    // Bytes placed after two good groups. In the wrapping case 0x20000000 shots of 8 bytes come to
    // 2^32, which is 0 in 32 bits, so 48 + 0 would match the stated size of 48. With a count of 21
    // the record has room for every shot, so only the limit of 20 can refuse it.
    std::string tail;
    bool torn;
  } cases[] = {
      {"size 0", Le(0) + Le(2) + std::string(32, '\0'), false},
      {"size 7", Le(7) + Le(9) + std::string(32, '\0'), false},
      {"size past the end", Le(400) + Le(3) + std::string(32, '\0'), false},
      {"target count larger than its record",
       Le(40) + Le(2) + std::string(16, '\0') + Le(5) + Le(0) + std::string(8, '\0'), false},
      {"target count 21", Le(32 + 168) + Le(2) + std::string(16, '\0') + Le(21) + Le(0) + std::string(168, '\0'),
       false},
      {"rifle count 0x7FFFFFFF", Le(56) + Le(1) + std::string(32, '\0') + Le(0x7FFFFFFF) + Le(0) + std::string(8, '\0'),
       false},
      {"rifle count 0x20000000 wrapping", Le(48) + Le(1) + std::string(32, '\0') + Le(0x20000000) + Le(0), false},
      {"rifle size below its head", Le(16) + Le(1) + std::string(8, '\0'), false},
      {"a torn header", std::string("\x30\x00\x00", 3), true},
      {"a torn rifle group", rifleCount.substr(0, rifleCount.size() - 3), true},
      {"a layout record cut", shotgroup::LayoutRecord(L"abc").substr(0, 14), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadTargetHistory(good + good + c.tail).size(), 2u);
    // A good group after the bad record must not be picked up: the walk does not search for a
    // place to resume.
    if (!c.torn) EXPECT_EQ(ReadTargetHistory(good + good + c.tail + good).size(), 2u);
  }
}

// Shots read back may be anything a file holds: they score nothing and draw nowhere.
TEST(TargetHistory, ShotsFarOffOrNotNumbersScoreNothing) {
  const float shots[6] = {1e30f, 0, std::nanf(""), 0, 0.0123f, 0};
  // With a ring scale this small even the ordinary third shot lands outside the rings and scores
  // 0; at 0.2, further down, the same shot scores 9.
  RifleTargetScore group(3, 1e-30, 0, 0);
  for (int i = 0; i < 3; ++i) group.AddShot(nullptr, &shots[2 * i]);
  EXPECT_EQ(group.Marks(), CString(L"000"));
  const std::string bytes = RifleTargetScore(3, 0.2, 0, 0).RecordBytes(nullptr, 1).substr(0, 48);
  std::string record = bytes;
  // Patches the low bytes of the count at offset 40 and of the size at offset 0, so that the head
  // agrees with the three shots appended below: 48 + 24 = 72.
  record[40] = 3;
  record[0] = 48 + 24;
  record.append(reinterpret_cast<const char*>(shots), sizeof shots);
  TargetHistory entries = ReadTargetHistory(record);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Marks(), CString(L"009"));
  // Offsets are held to a million pixels either way, and not-a-number goes to the lower limit,
  // because converting such values straight to int is undefined in C++. Ordinary values drop their
  // fraction towards zero: -12.7 gives -12.
  EXPECT_EQ(rifle::PixelOffset(1e30), 1000000);
  EXPECT_EQ(rifle::PixelOffset(-1e30), -1000000);
  EXPECT_EQ(rifle::PixelOffset(std::nan("")), -1000000);
  EXPECT_EQ(rifle::PixelOffset(-12.7), -12);
}

TEST(TargetHistory, AMissingOrUnreadableFileIsAnEmptyHistory) {
  const std::string missing = TempPath("history_missing.dat");
  std::remove(missing.c_str());
  EXPECT_TRUE(ReadTargetHistoryFile(HistoryPath(missing)).empty());
  // A folder opens on some systems and reads nothing.
  EXPECT_TRUE(ReadTargetHistoryFile(HistoryPath(::testing::TempDir())).empty());
}

#ifndef _WIN32
// Python's struct reads every field of a written file as the record layout gives it.
TEST(TargetHistory, PythonReadsEveryFieldOfAWrittenFile) {
  const std::string path = TempPath("history_python.dat");
  std::remove(path.c_str());
  GroupWriter writer;
  // These values are exact in binary, so Python prints them back without rounding digits.
  const float shots[4] = {0.25f, -0.5f, 1.5f, 2.0f};
  ASSERT_TRUE(writer.AppendToFile(path, L"D:\\Lay\\w\u00e9.wdf", -3, shots, 2, 1797249600));
  RifleTargetScore rifle(1, 0.2, 0, 0);
  rifle.AddShot(nullptr, shots);
  // Has to follow AppendToFile, which would overwrite the file from memory and lose this record.
  ASSERT_TRUE(AppendRifleGroupFile(HistoryPath(path), rifle, nullptr, 1797249700));
  const std::string script =
      "import struct,sys\n"
      "b=open(sys.argv[1],'rb').read();o=0\n"
      "while o<len(b):\n"
      " s,k=struct.unpack_from('<II',b,o)\n"
      " if k==3: print('layout',s,b[o+8:o+s-4].decode('utf-16-le'),struct.unpack_from('<HH',b,o+s-4))\n"
      " if k==2:\n"
      "  t,lo,n,c,r=struct.unpack_from('<qIiII',b,o+8)\n"
      "  print('group',s,t,lo,n,c,r,struct.unpack_from('<%df'%(2*c),b,o+32))\n"
      " if k==1:\n"
      "  t,sc,d,h,c,r=struct.unpack_from('<qdddII',b,o+8)\n"
      "  print('rifle',s,t,sc,d,h,c,r,struct.unpack_from('<%df'%(2*c),b,o+48))\n"
      " o+=s\n";
  const std::string scriptPath = TempPath("history_read.py");
  WriteBytes(scriptPath, script);
  std::string out;
  // The encoding is forced because the layout path holds a non-ASCII letter and Python's default
  // for a pipe depends on the locale.
  if (FILE* pipe = popen(
          ("PYTHONIOENCODING=utf-8 " + std::string(VK_SYSTEM_PYTHON) + " " + scriptPath + " " + path).c_str(), "r")) {
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  // The sizes follow from the contents: 12 + 2 * 13 = 38 for the path, 32 + 2 * 8 = 48 for two
  // shots, 48 + 8 = 56 for the rifle shot. The target number -3 shows that the field is signed.
  EXPECT_EQ(out,
            "layout 38 D:\\Lay\\w\u00e9.wdf (0, 0)\n"
            "group 48 1797249600 0 -3 2 0 (0.25, -0.5, 1.5, 2.0)\n"
            "rifle 56 1797249700 0.2 0.0 0.0 1 0 (0.25, -0.5)\n");
  std::remove(path.c_str());
  std::remove(scriptPath.c_str());
}
#endif

}  // namespace
}  // namespace vk::testing
