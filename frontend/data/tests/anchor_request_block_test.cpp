/*
 * Checks that a request block packs anchor points, options and limits into fixed-size records and
 * passes them on to an engine. The engine and the layout are played by a fake context, which
 * copies the bytes it receives and answers with fixed results or a chosen error. A test fills a
 * block with AddTargets, sets options and limits where it needs them, and calls ComputeTrap, which
 * finds the station, asks for its stand position, sends the view and then the entries with the
 * header. The bytes received are compared with strings laid out by hand, so a moved field or a
 * changed record size fails here.
 */
#include "data/anchor_request_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes of a record as it stands.
template <typename T>
std::string BytesOf(const T& record) {
  // The copy takes in padding as well, so a comparison also requires the padding bytes of the
  // record to be zero.
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Expected image of a record, written field by field at byte offsets. It starts as zeros, so an
// offset a test does not set is still checked to be zero. Offsets are not checked: offset plus
// field size must stay within n.
class Bytes {
 public:
  explicit Bytes(size_t n) : m_bytes(n, '\0') {}
  Bytes& Float(size_t offset, float v) {
    std::memcpy(&m_bytes[offset], &v, 4);
    return *this;
  }
  Bytes& U32(size_t offset, std::uint32_t v) {
    std::memcpy(&m_bytes[offset], &v, 4);
    return *this;
  }
  Bytes& U16(size_t offset, std::uint16_t v) {
    std::memcpy(&m_bytes[offset], &v, 2);
    return *this;
  }
  const std::string& str() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// A layout of three stations and a recording engine.
class FakeContext : public AnchorRequestContext {
 public:
  int GetStationCount() override { return 3; }
  // Two targets share a station: 2 gives 3 / 2 = 1 and 3 gives 4 / 2 = 2. A target outside 1 to 4
  // gives 0, which is no station.
  int GetTargetStation(int target) override { return target >= 1 && target <= 4 ? (target + 1) / 2 : 0; }
  // The position depends on both arguments, so exchanged ones would show: 16 yards at station 2
  // gives x 20 and y 8.
  bool GetTrapStandPosition(int yards, int station, float& x, float& y, float& heading) override {
    standCalls.push_back({yards, station});
    x = 10.0f * station;
    y = 0.5f * yards;
    heading = 90;
    return true;
  }
  int SetTrapView(int trap, const AnchorTrapView& view) override {
    viewTrap = trap;
    viewBytes = BytesOf(view);
    return viewError;
  }
  // The sign of count carries information and its magnitude is the number of entries, so -2 still
  // copies two entries. The header is copied before the results go into it, which keeps
  // headerBytes as sent. The results are written even when an error is returned, so a caller that
  // copies them regardless is caught.
  int Anchor(int trap, int count, AnchorRequestEntry* entries, AnchorRequestHeader* header) override {
    ++anchorCalls;
    anchorTrap = trap;
    anchorCount = count;
    const int n = count < 0 ? -count : count;
    entryBytes.assign(reinterpret_cast<const char*>(entries), sizeof(AnchorRequestEntry) * static_cast<size_t>(n));
    headerBytes = BytesOf(*header);
    header->results[0] = 1.5f;
    header->results[1] = -2.25f;
    return anchorError;
  }

  std::vector<std::pair<int, int>> standCalls;
  int viewTrap = 0, viewError = 0;
  std::string viewBytes;
  int anchorCalls = 0, anchorTrap = 0, anchorCount = 0, anchorError = 0;
  std::string entryBytes, headerBytes;
};

// A occurs twice, at x 1 and x 4, so taking the later one would be noticed. C alone is flagged,
// and B alone has a negative height.
std::vector<AnchorPointValues> Anchors() {
  std::vector<AnchorPointValues> anchors(4);
  const std::uint16_t numbers[] = {'A', 'B', 'C', 'A'};
  for (int i = 0; i < 4; ++i) {
    AnchorPointValues& a = anchors[static_cast<size_t>(i)];
    a.number = numbers[i];
    a.position[0] = 1.0f + static_cast<float>(i);
    a.position[1] = 2.0f;
    a.position[2] = -0.5f;
    a.alongWall = 0.25 * (i + 1);
    a.height = i == 1 ? -1.0 : 1.75;
    a.wall = static_cast<std::uint16_t>(i + 1);
  }
  anchors[2].flagged = true;
  return anchors;
}

TEST(AnchorRequestBlock, FreshHeader) {
  CAnchorRequestBlock block(3, 2.0);
  EXPECT_EQ(BytesOf(block.Header()), Bytes(64).U32(0, 64).str());
  EXPECT_EQ(block.GetCount(), 0);
  EXPECT_EQ(block.GetEntry(0), nullptr);
  EXPECT_EQ(block.GetUnitFactor(), 2.0);
  EXPECT_TRUE(block.name.IsEmpty());
}

TEST(AnchorRequestBlock, AddTargetsTakesTheFirstAnchorOfEachNumber) {
  struct Case {
    const wchar_t* numbers;
    int capacity;
    int mask;
    int count;
    int flagged;
  };
  // The mask bits follow the anchors, not the order of the letters: CB gives 0x2 | 0x4 = 0x6. In
  // ABC with capacity 2 the flagged C is not stored, so the flagged count stays 0.
  const Case cases[] = {
      {L"A", 3, 0x1, 1, 0}, {L"CB", 3, 0x6, 2, 1},  {L"AXC", 3, 0x5, 2, 1},
      {L"", 3, 0, 0, 0},    {L"ABC", 2, 0x7, 2, 0},  // no room for C: its bit is still set
      {L"Z", 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CAnchorRequestBlock block(c.capacity, 2.0);
    EXPECT_EQ(block.AddTargets(c.numbers, Anchors()), c.mask) << CString(c.numbers).ToUtf8();
    EXPECT_EQ(block.GetCount(), c.count);
    EXPECT_EQ(block.GetFlaggedCount(), c.flagged);
  }
  CAnchorRequestBlock block(3, 2.0);
  EXPECT_EQ(block.AddTargets(L"AB", {}), 0);
  EXPECT_EQ(block.GetCount(), 0);
  const std::uint16_t numbers[] = {'B', 0};
  EXPECT_EQ(block.AddTargets(numbers, Anchors()), 0x2);
  // B has alongWall 0.5, which the factor 2.0 turns into 1.0; its height of -1 is passed on
  // unscaled.
  const AnchorRequestEntry* entry = block.GetEntry(0);
  ASSERT_NE(entry, nullptr);
  // Bytes: position, position along the wall x the unit factor, height, wall, padding.
  EXPECT_EQ(BytesOf(*entry),
            Bytes(24).Float(0, 2).Float(4, 2).Float(8, -0.5f).Float(12, 1.0f).Float(16, -1).U16(20, 2).str());
}

TEST(AnchorRequestBlock, ComputeTrapSendsTheHandBuiltBytes) {
  CAnchorRequestBlock block(3, 2.0);
  block.AddTargets(L"AB", Anchors());
  EXPECT_EQ(block.SetOptions(0x38, 1.5, -2.5, 0.75, 9.0), 0);  // v64 not taken: flag 0x40 clear
  // The unit factor applies to the first and third limit only: -1.0 and 1.0 are expected as -2.0
  // and 2.0, while 4.0 and 5.0 stay.
  EXPECT_EQ(block.SetLimits(-1.0, 4.0, 1.0, 5.0), 0);
  FakeContext context;
  float out[2] = {7, 7};
  // Index -2 names station 2 directly. The value 1.6 is expected both in the view and in the
  // header.
  EXPECT_EQ(block.ComputeTrap(context, 1, -2, 1.6, 16, out, 0x3), 0);
  EXPECT_EQ(context.standCalls, (std::vector<std::pair<int, int>>{{16, 2}}));
  EXPECT_EQ(context.viewTrap, 1);
  EXPECT_EQ(context.viewBytes, Bytes(20).U32(0, 20).Float(4, 20).Float(8, 8).Float(12, 1.6f).Float(16, 90).str());
  EXPECT_EQ(context.anchorTrap, 1);
  EXPECT_EQ(context.anchorCount, 2);
  const std::string entries =
      Bytes(24).Float(0, 1).Float(4, 2).Float(8, -0.5f).Float(12, 0.5f).Float(16, 1.75f).U16(20, 1).str() +
      Bytes(24).Float(0, 2).Float(4, 2).Float(8, -0.5f).Float(12, 1.0f).Float(16, -1).U16(20, 2).str();
  EXPECT_EQ(context.entryBytes, entries);
  // The test passes 0x38 and 0x3; the block adds 0x1800 itself, which makes 0x183B.
  const std::string header = Bytes(64)
                                 .U32(0, 64)
                                 .Float(4, -2.0f)
                                 .Float(8, 4.0f)
                                 .Float(12, 2.0f)
                                 .Float(16, 5.0f)
                                 .Float(20, 1.6f)
                                 .Float(24, 1.5f)
                                 .Float(28, -2.5f)
                                 .Float(32, 0.75f)
                                 .U16(40, 0x1800 | 0x38 | 0x3)
                                 .str();
  EXPECT_EQ(context.headerBytes, header);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], -2.25f);
}

TEST(AnchorRequestBlock, CountArgumentWithFlaggedEntries) {
  struct Case {
    const wchar_t* numbers;
    int count;
  };
  // One flagged entry is enough to make the whole count negative, as in CA. In ABA the repeated
  // number takes an entry of its own.
  const Case cases[] = {{L"C", -1}, {L"CA", -2}, {L"ABA", 3}, {L"B", 1}};
  for (const Case& c : cases) {
    CAnchorRequestBlock block(3, 1.0);
    block.AddTargets(c.numbers, Anchors());
    FakeContext context;
    float out[2] = {};
    EXPECT_EQ(block.ComputeTrap(context, 2, 1, 1.0, 0, out, 0), 0);
    EXPECT_EQ(context.anchorCount, c.count) << CString(c.numbers).ToUtf8();
  }
}

TEST(AnchorRequestBlock, StationsOutsideTheLayoutAreRefused) {
  struct Case {
    int index;
    int result;
  };
  // Index above 0: a target (1 and 2 on station 1, 3 and 4 on station 2); else minus a station.
  const Case cases[] = {{3, 0}, {0, -30}, {-4, -30}, {-3, 0}, {5, -30}, {99, -30}};
  for (const Case& c : cases) {
    CAnchorRequestBlock block(3, 1.0);
    block.AddTargets(L"A", Anchors());
    FakeContext context;
    float out[2] = {7, 7};
    EXPECT_EQ(block.ComputeTrap(context, 1, c.index, 1.0, 0, out, 0), c.result) << c.index;
    if (c.result != 0) {
      EXPECT_EQ(context.anchorCalls, 0);
      EXPECT_EQ(out[0], 7);
      EXPECT_EQ(out[1], 7);
    }
  }
}

TEST(AnchorRequestBlock, EngineErrorsLeaveTheResultsAlone) {
  CAnchorRequestBlock block(3, 1.0);
  block.AddTargets(L"A", Anchors());
  FakeContext context;
  float out[2] = {7, 7};
  // The fake has filled in its results by the time it returns 121, so the 7 left in out shows that
  // they are copied on success only.
  context.anchorError = 121;
  EXPECT_EQ(block.ComputeTrap(context, 1, -1, 1.0, 0, out, 0), 121);
  EXPECT_EQ(out[0], 7);
  context.anchorError = 0;
  // With the anchor error cleared, the 2 can come from the view alone; it must end the call before
  // Anchor.
  context.viewError = 2;
  context.anchorCalls = 0;
  EXPECT_EQ(block.ComputeTrap(context, 1, -1, 1.0, 0, out, 0), 2);
  EXPECT_EQ(context.anchorCalls, 0);
  EXPECT_EQ(out[0], 7);
}

}  // namespace
