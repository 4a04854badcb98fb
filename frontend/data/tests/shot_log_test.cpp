/*
 * Builds raw shot records byte by byte, hands them to CShotLog directly or inside a ShotInfo, and
 * checks the entries, counts, averages and target summaries that come out. Each test starts from
 * its own log, so no state passes between tests. Several tests change an entry through the pointer
 * the log returned and then ask for statistics, which shows that these are worked out from the
 * stored entries. The totals behind a tag filter behave differently: they are taken when the
 * filter is set.
 */
#include "data/shot_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A shot record built as the engine lays it out: bytes at their offsets.
class RecordBytes {
 public:
  // Zeroing first means that an offset a test does not set reads as 0: kind 0, nothing broken, no
  // travel and no miss.
  RecordBytes() { std::memset(m_bytes, 0, sizeof m_bytes); }
  // Copies the four bytes with memcpy, so the offset needs no alignment. Nothing checks the range:
  // offset + 4 must not pass 248. Returning the builder lets the calls be chained.
  RecordBytes& Float(int offset, float value) {
    std::memcpy(m_bytes + offset, &value, 4);
    return *this;
  }
  RecordBytes& Word(int offset, std::uint16_t value) {
    std::memcpy(m_bytes + offset, &value, 2);
    return *this;
  }
  // The assertion ties the 248 byte buffer to ShotRecord, so a change in the structure's size
  // stops the build instead of shifting every offset used here.
  ShotRecord Record() const {
    ShotRecord record;
    static_assert(sizeof record == sizeof m_bytes, "record size");
    std::memcpy(&record, m_bytes, sizeof record);
    return record;
  }

 private:
  unsigned char m_bytes[248];
};

// A record of the given kind, travel and miss along (A) and across (C) the clay's path.
ShotRecord Shot(int kind, float horizontal, float vertical, float along, float across, int broken = 0) {
  // The signs of the travel at 140 and 144 decide the direction bits, while 172 and 176 feed the
  // ahead, sideways and height offsets. Broken and kind are stored as 16 bit words.
  return RecordBytes()
      .Float(140, horizontal)
      .Float(144, vertical)
      .Float(172, along)
      .Float(176, across)
      .Word(180, static_cast<std::uint16_t>(broken))
      .Word(184, static_cast<std::uint16_t>(kind))
      .Record();
}

// The log keeps doubles, and 0.42f widened to double is not the double 0.42. Expected values that
// binary cannot hold exactly must take the same path through float, or EXPECT_DOUBLE_EQ fails.
double F(float v) { return static_cast<double>(v); }

TEST(ShotLog, EntryFieldsComeFromTheirOffsets) {
  // Each field gets a different value, so an entry field read from a neighbouring offset shows up
  // as a wrong number.
  const ShotRecord record = RecordBytes()
                                .Float(4, 1.25f)
                                .Word(62, 2)  // the barrel the engine saw: not the shot number
                                .Float(136, 31.5f)
                                .Float(140, 3.0f)
                                .Float(144, -1.0f)
                                .Float(152, 7.5f)
                                .Float(160, 0.42f)
                                .Float(164, 1.5f)
                                .Float(168, -0.75f)
                                .Float(172, -0.3f)
                                .Float(176, 0.1f)
                                .Word(180, 1)
                                .Word(184, 0)
                                .Float(204, 2.75f)
                                .Record();
  CShotLog log;
  ShotLogEntry* entry = log.AddShotResult(4, 2, 1, &record, 9, false, 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->target, 4);
  EXPECT_EQ(entry->station, 2);
  EXPECT_EQ(entry->kills, 1);
  EXPECT_EQ(entry->shotNumber, 1);
  EXPECT_EQ(entry->barrel, 1);
  EXPECT_DOUBLE_EQ(entry->shotTime, 1.25);
  EXPECT_DOUBLE_EQ(entry->recordValueA, 2.75);
  EXPECT_DOUBLE_EQ(entry->shotDistance, 31.5);
  EXPECT_DOUBLE_EQ(entry->missDistance, F(0.42f));
  EXPECT_DOUBLE_EQ(entry->recordValueB, 7.5);
  EXPECT_DOUBLE_EQ(entry->alongAngle, 1.5);
  EXPECT_DOUBLE_EQ(entry->acrossAngle, -0.75);
  EXPECT_EQ(entry->kind, 0);
  // Travel of 3.0 across is positive and gives left to right; -1.0 vertically is negative and
  // gives falling.
  EXPECT_EQ(entry->direction, kDirectionLeftToRight | kDirectionFalling);
  EXPECT_EQ(entry->tag, 9);
  EXPECT_EQ(entry->listIndex, -1);
  EXPECT_EQ(entry->date, 0);
  EXPECT_EQ(log.GetKillCount(), 1);
  // A shot added on its own does not raise the target count; AddTarget does that.
  EXPECT_EQ(log.GetTargetCount(), 0);
  // A null record is refused without adding an entry, so the count below stays at 1.
  EXPECT_EQ(log.AddShotResult(4, 2, 1, nullptr, 0, false, 1), nullptr);
  EXPECT_EQ(log.GetCount(), 1);
}

TEST(ShotLog, DirectionAndOffsetsByKind) {
  // One row per combination of kind and travel. The direction bits are written as numbers, which
  // pins their values as well as the names: 0x01 and 0x02 sideways, 0x04 rising, 0x08 falling,
  // 0x20 for kind 2.
  struct Case {
    const char* what;
    int kind;
    float horizontal, vertical, along, across;
    int direction;
    double ahead, leftRight, aboveBelow;
  };
  // The two misses differ in size, so a mix-up of along and across cannot pass.
  const float a = 0.3f;
  const float c = 0.1f;
  // For kind 0 along goes to ahead and across to above. Kind 1 puts across into both left/right
  // and above. Kinds 2 and 3 put along into above and across into left/right; kind 3 also puts
  // across into ahead, with the sign of the sideways travel: 0.1 for travel 1, -0.1 for travel -1,
  // 0 without travel.
  const Case cases[] = {
      {"crossing right to left, rising", 0, -1, 0.5f, -a, c, 0x02 | 0x04, -F(a), 0, F(c)},
      {"crossing left to right, falling", 0, 2, -1, a, -c, 0x01 | 0x08, F(a), 0, -F(c)},
      {"crossing, level", 0, 2, 0, a, c, 0x01, F(a), 0, F(c)},
      {"kind 1 sets no sideways bit", 1, 1, 0, a, c, 0, F(a), F(c), F(c)},
      {"kind 1 falling", 1, -1, -2, -a, -c, 0x08, -F(a), -F(c), -F(c)},
      {"going away", 2, 1, -1, a, c, 0x08 | 0x20, 0, F(c), F(a)},
      {"kind 3 left to right", 3, 1, 1, a, c, 0x01 | 0x04, F(c), F(c), F(a)},
      {"kind 3 right to left", 3, -1, 1, a, c, 0x02 | 0x04, -F(c), F(c), F(a)},
      {"kind 3 without sideways travel", 3, 0, -1, a, c, 0x08, 0, F(c), F(a)},
  };
  for (const Case& k : cases) {
    CShotLog log;
    const ShotRecord record = Shot(k.kind, k.horizontal, k.vertical, k.along, k.across);
    const ShotLogEntry* entry = log.AddShotResult(1, 1, 1, &record, 0, false, 1);
    ASSERT_NE(entry, nullptr);
    SCOPED_TRACE(k.what);
    EXPECT_EQ(entry->kind, k.kind);
    EXPECT_EQ(entry->direction, k.direction);
    EXPECT_DOUBLE_EQ(entry->aheadBehind, k.ahead);
    EXPECT_DOUBLE_EQ(entry->leftRight, k.leftRight);
    EXPECT_DOUBLE_EQ(entry->aboveBelow, k.aboveBelow);
  }
}

TEST(ShotLog, BehindACrossingClayAveragesAsAMagnitude) {
  CShotLog log;
  // Travel of -1 makes it a right to left shot, and along -0.3 is stored as aheadBehind -0.3,
  // which the average returns as +0.3.
  const ShotRecord record = Shot(0, -1, 0.5f, -0.3f, 0);
  log.AddShotResult(1, 1, 1, &record, 0, false, 1);
  int count = 0;
  EXPECT_NEAR(log.GetAverageBehind(kDirectionRightToLeft, &count), 0.3, 1e-6);
  EXPECT_EQ(count, 1);
  // With no matching shot the average is 0 and the count is written as 0, replacing the 1 left by
  // the call before.
  EXPECT_EQ(log.GetAverageBehind(kDirectionLeftToRight, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log.GetAverageAhead(kDirectionAll, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST(ShotLog, NotCountedShotsCountAsShotsOnly) {
  CShotLog log;
  const ShotRecord hit = Shot(0, 1, 0, 0.2f, 0.0f, 1);
  const ShotRecord miss = Shot(0, 1, 0, 0.2f, 0.0f, 0);
  log.AddShotResult(1, 1, 1, &hit, 0, false, 1)->missDistance = 0;
  log.AddShotResult(1, 1, 2, &miss, 0, false, 2)->missDistance = 0.5;
  // The record says broken, but the not-counted flag wins and the entry gets -1 kills. The miss
  // distance of 9 is there to spoil the average if this entry were included.
  ShotLogEntry* notCounted = log.AddShotResult(2, 1, 1, &hit, 0, true, 1);
  notCounted->missDistance = 9;
  EXPECT_EQ(notCounted->kills, -1);
  EXPECT_EQ(log.GetShotCount(), 3);
  EXPECT_EQ(log.GetKillCount(), 1);
  // GetMissCount includes the shot that was not counted, 3 shots less 1 kill, while CountMisses
  // below leaves it out and gives 1.
  EXPECT_EQ(log.GetMissCount(), 2);
  EXPECT_EQ(log.CountHits(kDirectionAll), 1);
  EXPECT_EQ(log.CountMisses(kDirectionAll), 1);
  double sum = -1;
  // (0 + 0.5) / 2 = 0.25; with the third entry it would be 9.5 / 3.
  EXPECT_DOUBLE_EQ(log.GetAverageMissDistance(&sum), 0.25);
  EXPECT_DOUBLE_EQ(sum, 0.5);
  // The target summary takes no kill from the shot that was not counted.
  int kills = -1, presented = -1, firstKills = -1;
  log.GetTargetSummary(2, 1, &kills, &presented, &firstKills);
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(firstKills, 0);
}

TEST(ShotLog, KillPercentage) {
  CShotLog log;
  EXPECT_EQ(log.GetKillPercentage(), -1);
  const ShotRecord hit = Shot(0, 1, 0, 0, 0, 1);
  const ShotRecord miss = Shot(0, 1, 0, 0, 0, 0);
  log.AddShotResult(1, 1, 1, &hit, 0, false, 1);
  log.AddShotResult(2, 1, 1, &hit, 0, false, 1);
  log.AddShotResult(3, 1, 1, &miss, 0, false, 1);
  // Two of three is 66.67 percent, cut down to 66 and not rounded. An empty log gives -1, which
  // tells it apart from a real 0 percent.
  EXPECT_EQ(log.GetKillPercentage(), 66);
}

TEST(ShotLog, TagFilterIsTakenWhenSet) {
  CShotLog log;
  const ShotRecord hit = Shot(0, 1, 0, 0.5f, 0, 1);
  const ShotRecord miss = Shot(0, -1, 0, -0.5f, 0, 0);
  log.AddShotResult(1, 1, 1, &hit, 1, false, 1);
  log.AddShotResult(2, 1, 1, &miss, 2, false, 1);
  log.AddShotResult(3, 1, 1, &miss, 2, false, 1);
  log.SetFilter(2);
  EXPECT_EQ(log.GetShotCount(), 2);
  EXPECT_EQ(log.GetKillCount(), 0);
  EXPECT_EQ(log.GetKillPercentage(), 0);
  // Entries added later change the filtered counts only when the filter is set again.
  log.AddShotResult(4, 1, 1, &hit, 2, false, 1);
  EXPECT_EQ(log.GetShotCount(), 2);
  log.SetFilter(2);
  EXPECT_EQ(log.GetShotCount(), 3);
  EXPECT_EQ(log.GetKillCount(), 1);
  // Statistics follow the filter at once.
  EXPECT_EQ(log.CountMisses(kDirectionAll), 2);
  int count = 0;
  // The two misses at -0.5 make the average. The hit with the same tag is at +0.5, ahead of the
  // clay, so it does not enter.
  EXPECT_NEAR(log.GetAverageBehind(kDirectionAll, &count), 0.5, 1e-6);
  EXPECT_EQ(count, 2);
  // Filter 0 takes in the entries of every tag again.
  log.SetFilter(0);
  EXPECT_EQ(log.GetShotCount(), 4);
  EXPECT_EQ(log.GetKillCount(), 2);
}

TEST(ShotLog, AveragesHonourTheShotNumberFilter) {
  CShotLog log;
  const ShotRecord record = Shot(0, 1, 0, 0, 0, 1);
  ShotLogEntry* first = log.AddShotResult(1, 1, 1, &record, 0, false, 1);
  first->shotTime = 1.0;
  first->shotDistance = 20;
  ShotLogEntry* second = log.AddShotResult(1, 1, 2, &record, 0, false, 2);
  second->shotTime = 2.0;
  second->shotDistance = 30;
  EXPECT_DOUBLE_EQ(log.GetAverageShotTime(), 1.5);
  EXPECT_DOUBLE_EQ(log.GetAverageDistance(), 25);
  log.SetShotNumberFilter(2);
  EXPECT_DOUBLE_EQ(log.GetAverageShotTime(), 2.0);
  EXPECT_DOUBLE_EQ(log.GetAverageDistance(), 30);
  // No entry has shot number 3, and the average is then 0 instead of a division by zero.
  log.SetShotNumberFilter(3);
  EXPECT_EQ(log.GetAverageShotTime(), 0);
}

TEST(ShotLog, OffsetAveragesIgnoreNearZeroValues) {
  CShotLog log;
  // The two values of 0.00005 size count for neither side. Right is (0.4 + 0.2) / 2 = 0.3 over two
  // shots, left is 0.6 over one.
  const float values[] = {0.4f, 0.00005f, -0.00005f, 0.2f, -0.6f};
  for (float v : values) {
    const ShotRecord record = Shot(1, 0, 1, 0, v);  // kind 1: across goes to right and above
    log.AddShotResult(1, 1, 1, &record, 0, false, 1);
  }
  int count = 0;
  EXPECT_NEAR(log.GetAverageRight(kDirectionRising, &count), 0.3, 1e-6);
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(log.GetAverageLeft(kDirectionAll, &count), 0.6, 1e-6);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(log.GetAverageAbove(kDirectionAll, &count), 0.3, 1e-6);
  EXPECT_NEAR(log.GetAverageBelow(kDirectionAll, &count), 0.6, 1e-6);
  EXPECT_EQ(log.GetAverageRight(kDirectionFalling, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST(ShotLog, ShotWithoutEngineEvaluationTakesTheViewsValues) {
  ShotInfo info;
  info.target = 5;
  info.station = 3;
  info.shotNumber = 2;
  // Kind -1 marks a shot the engine did not evaluate. The entry keeps -1 although the record
  // further down carries kind 3, and its offsets come from this structure.
  info.kind = -1;
  info.kills = 1;
  info.shotTime = 0.9;
  info.shotDistance = 27;
  info.missDistance = 0.6;
  info.aheadBehind = -0.4;
  info.leftRight = 0.2;
  info.aboveBelow = 0.1;
  info.date = 1'000'000;
  info.record = RecordBytes().Float(140, -2).Float(144, 1).Float(164, 3).Float(204, 4).Word(184, 3).Record();
  struct Case {
    bool noKill, notCounted;
    int kills, killCount;
  };
  // noKill turns the view's kill into 0, and notCounted turns it into -1; neither adds to the kill
  // count.
  const Case cases[] = {{false, false, 1, 1}, {true, false, 0, 0}, {false, true, -1, 0}};
  for (const Case& c : cases) {
    CShotLog log;
    info.noKill = c.noKill;
    info.notCounted = c.notCounted;
    const ShotLogEntry* entry = log.AddShot(&info, 2, 7);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kills, c.kills);
    EXPECT_EQ(log.GetKillCount(), c.killCount);
    EXPECT_EQ(entry->target, 5);
    EXPECT_EQ(entry->station, 3);
    EXPECT_EQ(entry->shotNumber, 2);
    EXPECT_EQ(entry->barrel, 2);
    EXPECT_EQ(entry->kind, -1);
    EXPECT_DOUBLE_EQ(entry->shotTime, 0.9);
    EXPECT_DOUBLE_EQ(entry->shotDistance, 27);
    EXPECT_DOUBLE_EQ(entry->missDistance, 0.6);
    EXPECT_DOUBLE_EQ(entry->aheadBehind, -0.4);
    EXPECT_DOUBLE_EQ(entry->leftRight, 0.2);
    EXPECT_DOUBLE_EQ(entry->aboveBelow, 0.1);
    // Angles, values and direction bits from the view's record.
    EXPECT_DOUBLE_EQ(entry->alongAngle, 3);
    EXPECT_DOUBLE_EQ(entry->recordValueA, 4);
    EXPECT_EQ(entry->direction, kDirectionRightToLeft | kDirectionRising);
    EXPECT_EQ(entry->tag, 7);
    EXPECT_EQ(entry->date, 1'000'000);
  }
}

TEST(ShotLog, ShotWithEngineEvaluationUsesTheRecord) {
  ShotInfo info;
  info.target = 2;
  info.station = 1;
  info.shotNumber = 1;
  info.kind = 0;
  info.kills = 0;         // the view's own copy is not used
  info.missDistance = 5;  // nor this
  // The broken word of 2 arrives unchanged as the entry's kills, yet the log's kill count below
  // rises by one, since it counts shots.
  info.record = RecordBytes().Float(160, 0.25f).Word(180, 2).Word(184, 0).Record();
  info.date = 42;
  CShotLog log;
  const ShotLogEntry* entry = log.AddShot(&info, 1, 0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kills, 2);
  EXPECT_DOUBLE_EQ(entry->missDistance, 0.25);
  EXPECT_EQ(entry->date, 42);
  EXPECT_EQ(log.GetKillCount(), 1);
  EXPECT_EQ(log.AddShot(nullptr, 1, 0), nullptr);
}

TEST(ShotLog, TargetsAndClear) {
  ShotInfo first;
  first.kind = 0;
  first.target = 1;
  first.shotNumber = 1;
  first.record = RecordBytes().Word(180, 1).Record();
  ShotInfo second = first;
  second.shotNumber = 2;
  CShotLog log;
  log.AddTarget(&first, &second, 3);
  // Either shot may be missing: this call adds one entry and one target. With both missing, as in
  // the next call, neither is added.
  log.AddTarget(nullptr, &second, 3);
  log.AddTarget(nullptr, nullptr, 3);
  EXPECT_EQ(log.GetTargetCount(), 2);
  ASSERT_EQ(log.GetCount(), 3);
  EXPECT_EQ(log.GetEntry(0)->barrel, 1);
  EXPECT_EQ(log.GetEntry(1)->barrel, 2);
  EXPECT_EQ(log.GetEntry(2)->barrel, 2);
  EXPECT_EQ(log.GetEntry(3), nullptr);
  EXPECT_EQ(log.GetEntry(-1), nullptr);
  int kills = 0, presented = 0, firstKills = 0;
  EXPECT_EQ(log.GetTargetSummary(1, 2, &kills, &presented, &firstKills), 0);
  // All three entries are broken, but one alone has shot number 1, so firstKills is 1.
  EXPECT_EQ(kills, 3);
  EXPECT_EQ(presented, 2);
  EXPECT_EQ(firstKills, 1);
  EXPECT_EQ(log.GetTargetSummary(1, 2, nullptr, nullptr, nullptr), 0);
  // Set before Clear so that the filter of 0 checked below proves a reset.
  log.SetFilter(3);
  log.Clear();
  EXPECT_EQ(log.GetCount(), 0);
  EXPECT_EQ(log.GetKillCount(), 0);
  EXPECT_EQ(log.GetTargetCount(), 0);
  EXPECT_EQ(log.GetFilter(), 0);
  EXPECT_EQ(log.GetShotCount(), 0);
}

}  // namespace
