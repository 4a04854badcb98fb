// CShotGroup: marks, spreads and rounds, the target history's records byte for byte on a file
// system in memory that can fail part-way, and the shooter's results per target.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "data/shot_group.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/file_system.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// Feeds shots into CShotGroup and compares the marks, round figures and file bytes that result.
// For the history, Le32, Float, Layout and Group build the expected records by hand, while a file
// system in memory holds the real ones and can be made to fail. A layout record is written once
// and the group records after it refer to it by byte offset, so the order of the appends decides
// the bytes. The last test goes through CUserDetails, which keeps one entry per target filled from
// the shooter's group.
const CString kHistory = L"C:\\Data\\targetrecord.dat";

// The group's clock reads now, so a test dates its next record by changing that member. The lambda
// captures this, so a copied fixture would still read the original's clock.
struct HistoryFixture {
  MemoryFileSystem files;
  std::int64_t now = 1797249600;
  CShotGroup group{nullptr, [this] { return now; }};
  HistoryFixture() {
    files.AddFolder(L"C:");
    files.AddFolder(L"C:\\Data");
  }
  void Shoot(std::initializer_list<std::pair<float, float>> positions) {
    // Drops the positions of the previous call; otherwise they would be written again with the
    // next group.
    group.Reset();
    for (const auto& p : positions) {
      group.AddHit(1, 1);
      group.AddPosition(p.first, p.second);
    }
  }
  std::string Bytes() const { return files.Bytes(kHistory); }
};

// Shifting gives the least significant byte first on any host: 0x0102 becomes 02 01 00 00.
std::string Le32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
std::string Float(float f) {
  std::uint32_t bits;
  // Copies the bit pattern; a cast would convert the number instead. 1.0f becomes 00 00 80 3F.
  std::memcpy(&bits, &f, sizeof bits);
  return Le32(bits);
}
// Expected layout record: its whole size, the type 3, the path in two-byte characters and four
// zero bytes. The fixed part is 12 bytes, so "a.wdf" makes 12 + 2 x 5 = 22. The high bytes are
// written as zero, so the path must be ASCII.
std::string Layout(const char* path) {
  std::string out = Le32(static_cast<std::uint32_t>(12 + 2 * std::strlen(path))) + Le32(3);
  for (const char* c = path; *c != 0; ++c) out += std::string(1, *c) + std::string(1, '\0');
  return out + std::string(4, '\0');
}
// Expected group record: eight 32-bit words (size, type 2, time low and high, offset of the layout
// record, target, position count, 0), then the coordinates in x, y pairs. Four floats make 32 + 16
// = 48 bytes and a count of 2.
std::string Group(std::int64_t time, std::uint32_t layout, int target, std::initializer_list<float> xy) {
  std::string out = Le32(static_cast<std::uint32_t>(32 + 4 * xy.size())) + Le32(2) +
                    Le32(static_cast<std::uint32_t>(time)) + Le32(static_cast<std::uint32_t>(time >> 32)) +
                    Le32(layout) + Le32(static_cast<std::uint32_t>(target)) +
                    Le32(static_cast<std::uint32_t>(xy.size() / 2)) + Le32(0);
  for (float f : xy) out += Float(f);
  return out;
}

TEST(ShotGroup, MarksGrowWithEveryTargetHitAndMiss) {
  CShotGroup group;
  EXPECT_EQ(U8(group.GetMarks()), "|");
  group.AddHit(1, 1);
  group.AddMiss(1);
  EXPECT_EQ(U8(group.GetMarks()), "|1X");
  group.Reset();
  group.AddHit(2, 1);
  EXPECT_EQ(U8(group.GetMarks()), "|1X|2");
  // Reset adds a separator to the marks and restarts the shots, but the hits run on: one before it
  // and one after.
  EXPECT_EQ(group.GetHits(), 2);
  EXPECT_EQ(group.GetShots(), 1);
}

TEST(ShotGroup, SpreadIsTheFarthestStoredPositionFromTheMeanOfAll) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> positions;
    float spread;
  };
  std::vector<std::pair<float, float>> many;
  // 20 stored at (0, 0); five more at (25, 0) move the mean to (5, 0) without being stored.
  for (int i = 0; i < 20; ++i) many.emplace_back(0.0f, 0.0f);
  for (int i = 0; i < 5; ++i) many.emplace_back(25.0f, 0.0f);
  const Case cases[] = {
      {"none", {}, 0.0f},
      {"one", {{3.0f, 4.0f}}, 0.0f},
      {"two apart", {{0.0f, 0.0f}, {0.0f, 2.0f}}, 1.0f},
      {"25 keep 20, mean of 25", many, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CShotGroup group;
    group.Reset();
    for (const auto& p : c.positions) {
      group.AddHit(1, 1);
      group.AddPosition(p.first, p.second);
    }
    group.FinishRound();
    const ShotGroupRound* round = group.GetRound(0);
    // Two shots at (0, 0) and (0, 2) have their mean at (0, 1), so the spread is 1. With 25 shots
    // the distance is taken from (5, 0) to the stored (0, 0), giving 5; the unstored shots at 25
    // would give 20.
    ASSERT_NE(round, nullptr);
    EXPECT_FLOAT_EQ(round->spread, c.spread);
    EXPECT_EQ(round->positionCount, std::min<int>(20, static_cast<int>(c.positions.size())));
    EXPECT_EQ(round->shots, static_cast<int>(c.positions.size()));
    EXPECT_EQ(group.GetPositionCount(), static_cast<int>(c.positions.size()));
  }
}

TEST(ShotGroup, TheCurrentRoundOnlyWhileShotAndCappedAtTheLargestSpread) {
  CShotGroup group;
  group.Reset();
  EXPECT_EQ(group.GetRound(shotgroup::kCurrentRound), nullptr);
  EXPECT_EQ(group.GetRound(0), nullptr);
  group.AddHit(1, 1);
  group.AddPosition(0, 0);
  group.AddMiss(1);
  group.AddPosition(0, 2);
  group.AddAllowed(3);
  group.FinishRound();                    // spread 1
  EXPECT_EQ(group.GetRound(1), nullptr);  // nothing shot since
  group.Reset();
  group.AddHit(1, 1);
  group.AddPosition(0, 0);
  group.AddHit(1, 1);
  group.AddPosition(0, 10);  // spread 5, above the largest so far
  // One round is finished, so index 1 means the round in progress, just as kCurrentRound does.
  for (const int index : {shotgroup::kCurrentRound, 1}) {
    const ShotGroupRound* current = group.GetRound(index);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->hits, 2);
    EXPECT_EQ(current->positionCount, 2);
    // The mean is (0, 5) and the true spread 5, but an unfinished round is held to the largest
    // finished one, here 1. Its positions are filled in only by FinishRound, as the 10 read
    // further down shows.
    EXPECT_FLOAT_EQ(current->spread, 1.0f);
    EXPECT_EQ(current->positions[0][1], 0.0f);  // left zero
    EXPECT_EQ(current->positions[1][1], 0.0f);
  }
  EXPECT_EQ(group.GetRound(2), nullptr);
  group.AddAllowed(2);
  group.FinishRound();
  EXPECT_EQ(group.GetRoundCount(), 2);
  EXPECT_EQ(group.GetTotalScore(), 3);
  EXPECT_EQ(group.GetMostShots(), 2);
  EXPECT_EQ(group.GetAllowedTotal(), 5);
  EXPECT_FLOAT_EQ(group.GetLargestSpread(), 5.0f);
  EXPECT_EQ(group.GetRound(1)->positions[1][1], 10.0f);
  group.ClearRounds();
  EXPECT_EQ(group.GetRoundCount(), 0);
  EXPECT_EQ(group.GetMostShots(), 0);
  EXPECT_EQ(group.GetAllowedTotal(), 0);
  // Clearing takes the largest spread back to 0.01, not to 0.
  EXPECT_FLOAT_EQ(group.GetLargestSpread(), 0.01f);
}

TEST(ShotGroupHistory, OneLayoutRecordForItsTargetsAndANewOneForAnotherLayout) {
  HistoryFixture f;
  f.Shoot({{0.5f, -0.25f}});
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"C:\\L\\a.wdf", 1));
  f.now += 60;
  f.Shoot({{1.0f, 2.0f}, {3.0f, 4.0f}});
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"C:\\L\\a.wdf", 2));
  const std::string first = Layout("C:\\L\\a.wdf");
  std::string expected = first + Group(1797249600, 0, 1, {0.5f, -0.25f}) + Group(1797249660, 0, 2, {1, 2, 3, 4});
  EXPECT_EQ(f.Bytes(), expected);

  f.Shoot({{7.0f, 8.0f}});
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"C:\\L\\b.wdf", 3));
  // The new layout record starts where the file ended, and the group after it has to carry that
  // offset.
  const auto second = static_cast<std::uint32_t>(expected.size());
  expected += Layout("C:\\L\\b.wdf") + Group(1797249660, second, 3, {7, 8});
  EXPECT_EQ(f.Bytes(), expected);
  EXPECT_EQ(f.group.GetHistoryOffset(), second);

  // The same text only: another case of the path is another layout.
  f.Shoot({{1.0f, 1.0f}});
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"C:\\L\\B.wdf", 3));
  // The size alone tells the records apart: a layout record with this 10-character path has 32
  // bytes, a group with one position 40.
  EXPECT_EQ(f.Bytes().substr(expected.size(), 4), Le32(12 + 2 * 10));
}

TEST(ShotGroupHistory, NoPositionWritesNothingAndTwentyOneKeepTwenty) {
  HistoryFixture f;
  f.group.Reset();
  f.group.AddMiss(1);
  EXPECT_FALSE(f.group.AppendToHistory(f.files, kHistory, L"a.wdf", 1));
  EXPECT_FALSE(f.files.HasFile(kHistory));
  f.group.Reset();
  for (int i = 0; i < 21; ++i) f.group.AddPosition(static_cast<float>(i), 0.0f);
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"a.wdf", 4));
  const std::string bytes = f.Bytes();
  const size_t group = Layout("a.wdf").size();
  ASSERT_EQ(bytes.size(), group + 32 + 8 * 20);
  EXPECT_EQ(bytes.substr(group, 4), Le32(32 + 8 * 20));
  EXPECT_EQ(bytes.substr(group + 24, 4), Le32(20));
  // The positions run from 0 to 20 and the first twenty are kept, so the last pair in the file is
  // (19, 0).
  EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), Float(19.0f));
}

TEST(ShotGroupHistory, AWriteFailingPartWayLeavesTheFileAsItWas) {
  HistoryFixture f;
  f.Shoot({{1.0f, 1.0f}});
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"a.wdf", 1));
  const std::string before = f.Bytes();

  // The group record stops after 10 bytes: cut back off.
  f.Shoot({{2.0f, 2.0f}});
  f.files.appendStopsAfter = 10;
  EXPECT_FALSE(f.group.AppendToHistory(f.files, kHistory, L"a.wdf", 2));
  EXPECT_EQ(f.Bytes(), before);

  // Another layout's record stops half-way: not remembered, and no group follows it.
  f.files.appendStopsAfter = 7;
  EXPECT_FALSE(f.group.AppendToHistory(f.files, kHistory, L"b.wdf", 1));
  EXPECT_EQ(f.Bytes(), before);
  // Still the offset of a.wdf. Taking over the new one before its write succeeded would leave
  // later groups pointing at a record that was cut off.
  EXPECT_EQ(f.group.GetHistoryOffset(), 0u);
  // Succeeds without clearing appendStopsAfter, so that limit covers a single failure. The layout
  // record is written now, followed by the group still held from the last Shoot.
  ASSERT_TRUE(f.group.AppendToHistory(f.files, kHistory, L"b.wdf", 1));
  EXPECT_EQ(f.Bytes(), before + Layout("b.wdf") + Group(f.now, static_cast<std::uint32_t>(before.size()), 1, {2, 2}));

  // A file that cannot be opened stores nothing; the group itself goes on.
  f.files.fault = [](MemoryFileSystem::Op, const CString&) { return 5; };
  EXPECT_FALSE(f.group.AppendToHistory(f.files, kHistory, L"c.wdf", 1));
  EXPECT_EQ(f.group.GetPositionCount(), 1);
}

TEST(ShotGroupHistory, TheLayoutDeletedBetweenTargetsDoesNoHarm) {
  StartedApp app;
  CShotGroup group(app.app.get(), [] { return std::int64_t{77}; });
  const CString history = app.app->DataFilePath(shotgroup::kHistoryFile);
  auto layout = std::make_unique<CWorldDefinition>(*app.app);
  layout->SetPath(L"C:\\L\\gone.wdf");
  group.Reset();
  group.AddPosition(1, 1);
  ASSERT_TRUE(group.AppendToHistory(layout.get(), 1));
  // The group must recognise the layout by its own copy of the path. The second append therefore
  // adds no layout record, and both groups refer to offset 0.
  layout.reset();
  // Read after free would show here, under the address sanitizer.
  CWorldDefinition again(*app.app);
  again.SetPath(L"C:\\L\\gone.wdf");
  group.Reset();
  group.AddPosition(2, 2);
  ASSERT_TRUE(group.AppendToHistory(&again, 2));
  EXPECT_EQ(app.platform.files.Bytes(history),
            Layout("C:\\L\\gone.wdf") + Group(77, 0, 1, {1, 1}) + Group(77, 0, 2, {2, 2}));
  EXPECT_FALSE(group.AppendToHistory(nullptr, 3));
}

TEST(UserTargetResults, OnlyForGroupedShotLayoutsAndTheirTargetNumbers) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddStand(layout, L"S", 0, 0, 0);
  AddTraps(layout, 1);
  for (int i = 0; i < 3; ++i) AddTarget(layout, 1, 1);
  ASSERT_EQ(layout.GetTargetCount(), 3);
  CUserDetails user(*f.app.app, L"Ann");
  EXPECT_EQ(user.GetTargetRecord(layout, 1), nullptr);  // no grouped shots
  layout.SetPlayOptions(layout::kPractical);
  for (const int n : {0, 4, -1}) EXPECT_EQ(user.GetTargetRecord(layout, n), nullptr) << n;
  // The array is created by the first accepted GetTargetRecord; refused target numbers leave none
  // behind.
  EXPECT_EQ(user.GetTargetResult(0), nullptr);

  CShotGroup* group = user.GetShotGroup();
  ASSERT_EQ(group, user.GetShotGroup());
  group->Reset();
  group->AddPosition(0.5f, 0.25f);
  // Target numbers start at 1 and result indexes at 0, so target 3 is entry 2.
  const TargetGroupEntry* entry = user.GetTargetRecord(layout, 3);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, user.GetTargetResult(2));
  EXPECT_TRUE(entry->filled);
  EXPECT_EQ(entry->count, 1);
  EXPECT_EQ(entry->targetNumber, 3);
  EXPECT_EQ(entry->positions[0][0], 0.5f);
  EXPECT_FALSE(user.GetTargetResult(0)->filled);
  EXPECT_EQ(user.GetTargetResult(3), nullptr);

  user.FreeTargetResults();
  EXPECT_EQ(user.GetTargetResult(2), nullptr);
  ASSERT_NE(user.GetTargetRecord(layout, 1), nullptr);
  EXPECT_FALSE(user.GetTargetResult(2)->filled);  // a fresh array

  // A layout of another size: its own array.
  AddTarget(layout, 1, 1);
  // Four targets no longer fit the array made for three, so it is replaced, and the entry just
  // filled for target 1 is gone.
  ASSERT_NE(user.GetTargetRecord(layout, 4), nullptr);
  EXPECT_EQ(user.GetTargetResultCount(), 4);
  EXPECT_FALSE(user.GetTargetResult(0)->filled);
}

}  // namespace
}  // namespace vk::testing
