#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/layout_text.h"
#include "data/world_definition.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// Angle table cells that say where they are: row r, column c holds r * 100 + c.
void FillAngles(CWorldDefinition& layout) {
  for (int r = 0; r < layout::kAngleRows; ++r)
    for (int c = 0; c < layout::kAngleColumns; ++c) layout.SetAngle(r, c, r * 100 + c);
}

std::vector<int> FirstTraps(const CWorldDefinition& layout) {
  std::vector<int> traps;
  for (int t = 1; t <= layout.GetTargetCount(); ++t) traps.push_back(layout.GetTarget(t)->firstTrap);
  return traps;
}

TEST(TrapDisciplines, StandGeometry) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  layout.BuildTrapStands(16);
  ASSERT_EQ(layout.GetStandCount(), 5);
  EXPECT_EQ(layout.GetTrapStandDistance(), 16);
  const LayoutStand* third = layout.GetStand(3);
  EXPECT_NEAR(third->x, 50.0, 1e-9);
  EXPECT_NEAR(third->y, 35.3696, 1e-9);
  // Each stand faces the trap: straight north from the middle, 34 degrees right of it from the
  // first (left) stand.
  EXPECT_NEAR(third->direction, 0.0, 1e-9);
  EXPECT_NEAR(layout.GetStand(1)->direction, 34.0, 1e-9);
  EXPECT_NEAR(layout.GetStand(5)->direction, -34.0, 1e-9);
  // Stands 1 and 5, 2 and 4 mirror each other about the trap's axis, on a circle of 16 yards.
  for (int s = 1; s <= 5; ++s) {
    const LayoutStand* stand = layout.GetStand(s);
    const LayoutStand* mirror = layout.GetStand(6 - s);
    EXPECT_NEAR(stand->x - 50.0, 50.0 - mirror->x, 1e-9) << s;
    EXPECT_NEAR(stand->y, mirror->y, 1e-9) << s;
    EXPECT_NEAR(std::hypot(stand->x - 50.0, stand->y - 50.0), 14.6304, 1e-9) << s;
    EXPECT_EQ(stand->z, 0.0);
    EXPECT_EQ(stand->factor, 1.0);
    // The stand camera (x along the sine of the heading, y along its cosine) looks at the trap.
    const double h = stand->direction * 3.14159265358979323846 / 180, dx = 50 - stand->x, dy = 50 - stand->y;
    EXPECT_NEAR(std::sin(h) * dy - std::cos(h) * dx, 0, 1e-9) << s;
    EXPECT_GT(std::sin(h) * dx + std::cos(h) * dy, 0) << s;
  }
  EXPECT_STREQ(layout.GetStand(4)->name, L"Stand 4");

  layout.SetDisciplineValue(layout::kStandAngle, 10);
  layout.BuildTrapStands(20);
  EXPECT_NEAR(layout.GetStand(1)->direction, 20.0, 1e-9);
  EXPECT_NEAR(layout.GetStand(3)->y, 50.0 - 20 * 0.9144, 1e-9);
}

TEST(TrapDisciplines, TrapStandPositionOfAtaLayoutsAndOthers) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddStand(layout, L"Own stand", 12, 34, 77);
  layout.BuildTrapStands(16);  // the table now holds the generated stands for 16 yards
  layout.SetDisciplineFlags(layout::kAtaSingle);
  LayoutStand stand;
  ASSERT_TRUE(layout.GetTrapStandPosition(27, 1, &stand));
  EXPECT_STREQ(stand.name, L"Stand 1");
  EXPECT_NEAR(stand.direction, 34.0, 1e-9);
  EXPECT_NEAR(std::hypot(stand.x - 50.0, stand.y - 50.0), 27 * 0.9144, 1e-9);  // the yards asked for
  EXPECT_FALSE(layout.GetTrapStandPosition(16, 6, &stand));
  EXPECT_FALSE(layout.GetTrapStandPosition(16, 0, &stand));

  LayoutFixture g;
  AddStand(*g.layout, L"Own stand", 12, 34, 77);
  ASSERT_TRUE(g.layout->GetTrapStandPosition(16, 1, &stand));
  EXPECT_STREQ(stand.name, L"Own stand");
  EXPECT_EQ(stand.x, 12.0);
  EXPECT_EQ(stand.direction, 77.0);
  EXPECT_FALSE(g.layout->GetTrapStandPosition(16, 2, &stand));
}

TEST(TrapDisciplines, AmericanFixedTargets) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  layout.BuildAmericanFixedTargets(16);
  ASSERT_EQ(layout.GetTargetCount(), 10);
  for (int s = 1; s <= 5; ++s) {
    for (int j = 1; j <= 2; ++j) {
      const LayoutTarget* t = layout.GetTarget((s - 1) * 2 + j);
      EXPECT_EQ(t->stand, s);
      EXPECT_EQ(t->firstTrap, j);
      EXPECT_EQ(t->secondTrap, 0);
      EXPECT_EQ(t->markedTrap, j);
      EXPECT_EQ(t->kind, layout::kSingle);
      EXPECT_EQ(t->roomStandId, L'0' + s);
      EXPECT_STREQ(t->anchorIds, L"T");
      EXPECT_EQ(t->firstClayColour, -1);
      EXPECT_EQ(t->viewAngle, layout.GetStand(s)->direction);
    }
  }
  EXPECT_STREQ(layout.GetTarget(3)->name, L"Stand 2, trap 1");
  EXPECT_STREQ(layout.GetTarget(10)->name, L"Stand 5, trap 2");
}

TEST(TrapDisciplines, AmericanSingleTargetsAndTheirRound) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  layout.BuildAmericanTargets(16, 5, -1);
  ASSERT_EQ(layout.GetTargetCount(), 5);
  for (int s = 1; s <= 5; ++s) {
    const LayoutTarget* t = layout.GetTarget(s);
    EXPECT_EQ(t->stand, s);
    EXPECT_EQ(t->firstTrap, 1);
    EXPECT_EQ(t->markedTrap, -1);
    EXPECT_EQ(t->kind, layout::kSingle);
  }
  EXPECT_STREQ(layout.GetTarget(2)->name, L"Stand 2, trap *");
  ASSERT_EQ(layout.GetRoundCount(), 1);
  std::vector<std::int32_t> expected;
  for (int s = 1; s <= 5; ++s) expected.insert(expected.end(), 5, s);
  EXPECT_EQ(layout.GetSquadOrder(0)->Targets(), expected);

  // A layout with a round of its own keeps it.
  LayoutFixture g;
  auto own = std::make_unique<CTargetRound>();
  own->PushBackInt(3);
  g.layout->AddRound(std::move(own));
  g.layout->BuildAmericanTargets(16, 10, 1);
  EXPECT_EQ(g.layout->GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(g.layout->GetTarget(1)->markedTrap, 1);
}

TEST(TrapDisciplines, AmericanDoublesFollowTheReleaseTable) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  layout.SetRelease(0, 1);
  layout.SetRelease(1, -1);
  layout.BuildAmericanDoubleTargets(16);
  ASSERT_EQ(layout.GetTargetCount(), 5);
  const int first[] = {2, 1, 2, 1, 1};  // +1, -1, then the defaults +1, -1, -1
  for (int s = 1; s <= 5; ++s) {
    const LayoutTarget* t = layout.GetTarget(s);
    EXPECT_EQ(t->firstTrap, first[s - 1]) << s;
    EXPECT_EQ(t->secondTrap, 3 - first[s - 1]) << s;
    EXPECT_EQ(t->kind, layout::kSimultaneousPair);
    EXPECT_EQ(t->markedTrap, -1);
  }
  ASSERT_EQ(layout.GetRoundCount(), 1);
  EXPECT_EQ(layout.GetSquadOrder(0)->GetTargetCount(), 25);
  EXPECT_EQ(layout.CountShotsInSquadOrder(0), 50);
}

// The frame and the sessions hold the rounds GetSquadOrder hands out while the American targets
// are built again for another yardage: each rebuild fills the rounds they hold, never new ones.
TEST(TrapDisciplines, ATargetRebuildKeepsTheRoundsHandedOut) {
  struct Case {
    const char* what;
    void (*build)(CWorldDefinition&);
    int roundLength;
  } cases[] = {
      {"doubles", [](CWorldDefinition& l) { l.BuildAmericanDoubleTargets(25); }, 25},
      {"singles", [](CWorldDefinition& l) { l.BuildAmericanTargets(25, 5, -1); }, 25},
      {"singles of 50", [](CWorldDefinition& l) { l.BuildAmericanTargets(25, 10, -1); }, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f;
    CWorldDefinition& layout = *f.layout;
    CTargetRound* first = layout.GetSquadOrder(0);
    CTargetRound* beyond = layout.GetSquadOrder(3);  // a round past the count, made on asking
    ASSERT_NE(first, nullptr);
    ASSERT_NE(beyond, nullptr);
    c.build(layout);
    EXPECT_EQ(layout.GetSquadOrder(0), first);
    EXPECT_EQ(first->GetTargetCount(), c.roundLength);  // the held round reads the new order
    EXPECT_EQ(layout.GetSquadOrder(3), beyond);
    EXPECT_EQ(beyond->GetTargetCount(), layout.GetTargetCount());
    // Built again (the next yardage): still the same rounds.
    c.build(layout);
    EXPECT_EQ(layout.GetSquadOrder(0), first);
    EXPECT_EQ(first->GetTargetCount(), c.roundLength);
  }
}

TEST(TrapDisciplines, OlympicTableTwo) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 45);
  FillAngles(layout);
  SeededRandom random(7);
  layout.SetRandomSource(random);
  std::vector<int> out(25, 0);
  ASSERT_TRUE(layout.BuildOlympicTrapTargets(2, false, out.data(), static_cast<int>(out.size())));
  ASSERT_EQ(layout.GetTargetCount(), 25);
  EXPECT_EQ(layout.GetTrenchTable(), 2);
  EXPECT_FALSE(layout.NoMarkedTrap());
  EXPECT_EQ(out, FirstTraps(layout));
  std::multiset<int> traps(out.begin(), out.end());
  EXPECT_EQ(*traps.begin(), 16);
  EXPECT_EQ(*traps.rbegin(), 30);
  for (int c = 0; c < 25; ++c) {
    const LayoutTarget* t = layout.GetTarget(c + 1);
    EXPECT_EQ(t->stand, c % 5 + 1);
    EXPECT_EQ(t->markedTrap, t->firstTrap);
    EXPECT_EQ(t->kind, layout::kSingle);
    EXPECT_EQ(t->roomStandId, L'1' + c % 5);
    EXPECT_EQ(t->anchorIds[0], L'A' + c % 5);
  }
  EXPECT_STREQ(layout.GetTarget(7)->name, L"Table 2, target 7: stand 2, pass 2");
  // Angle row 1, indexed by the trap value from 0: value 15 reaches the next row's first cell.
  for (int v = 1; v <= 15; ++v) {
    const int cell = 15 + v;
    const int degrees = (cell / 15) * 100 + cell % 15;  // row and column of the table
    const double expected = degrees;
    if (traps.count(v + 15)) {
      EXPECT_EQ(layout.GetTrap(v + 15)->setAngle, expected) << v;
    }
  }
  EXPECT_EQ(layout.GetTrap(16)->setAngle, 101.0);
  EXPECT_EQ(layout.GetTrap(30)->setAngle, 200.0);
  EXPECT_EQ(layout.GetTrap(1)->setAngle, layout::kNoSetAngle);  // other tables' traps untouched

  ASSERT_TRUE(layout.BuildOlympicTrapTargets(2, true, nullptr, 0));
  EXPECT_TRUE(layout.NoMarkedTrap());
  EXPECT_EQ(layout.GetTarget(1)->markedTrap, -1);
}

TEST(TrapDisciplines, OlympicShufflesStayWithinEachStandsGroup) {
  const std::set<int> groups[5] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
  const std::multiset<int> counts[5] = {
      {1, 1, 2, 3, 3}, {4, 4, 5, 6, 6}, {7, 7, 8, 9, 9}, {10, 10, 11, 12, 12}, {13, 13, 14, 15, 15}};
  std::set<std::vector<int>> orders;
  LayoutFixture f;
  AddTraps(*f.layout, 15);
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SeededRandom random(seed);
    f.layout->SetRandomSource(random);
    ASSERT_TRUE(f.layout->BuildOlympicTrapTargets(1, false, nullptr, 0));
    const std::vector<int> traps = FirstTraps(*f.layout);
    for (int e = 0; e < 5; ++e) {
      std::multiset<int> stand;
      for (int pass = 0; pass < 5; ++pass) stand.insert(traps[pass * 5 + e]);
      EXPECT_EQ(stand, counts[e]) << "seed " << seed << " stand " << e + 1;
    }
    orders.insert(traps);
  }
  EXPECT_GT(orders.size(), 150u);  // the seeds give different orders
}

TEST(TrapDisciplines, AFixedSeedGivesAFixedSequence) {
  auto build = [](unsigned seed) {
    LayoutFixture f;
    AddTraps(*f.layout, 15);
    SeedProcessRandom(seed);  // the process generator, as the program seeds it at start-up
    EXPECT_TRUE(f.layout->BuildOlympicTrapTargets(1, false, nullptr, 0));
    return FirstTraps(*f.layout);
  };
  EXPECT_EQ(build(1234), build(1234));
  EXPECT_NE(build(1234), build(4321));
}

TEST(TrapDisciplines, UniversalTrenchFollowsTheOrder) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 10);
  FillAngles(layout);
  for (int c = 0; c < 25; ++c) layout.SetOrder(c, c % 5 + 1);
  layout.SetOrder(0, 3);
  ASSERT_TRUE(layout.BuildUniversalTrenchTargets(1, false, nullptr, 0));
  EXPECT_EQ(layout.GetTarget(1)->firstTrap, 3);
  EXPECT_EQ(layout.GetTrap(3)->setAngle, 3.0);
  ASSERT_TRUE(layout.BuildUniversalTrenchTargets(2, true, nullptr, 0));
  EXPECT_EQ(layout.GetTarget(1)->firstTrap, 8);
  EXPECT_EQ(layout.GetTarget(1)->markedTrap, -1);
  EXPECT_EQ(layout.GetTrap(8)->setAngle, 103.0);  // row 1, column 3
  EXPECT_EQ(layout.GetTarget(2)->firstTrap, 7);   // order entry 2, table 2
  EXPECT_STREQ(layout.GetTarget(25)->name, L"Table 2, target 25: stand 5, pass 5");
  EXPECT_EQ(layout.GetTrenchTable(), 2);
}

TEST(TrapDisciplines, RandomDoublesNameTheirSchemes) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 3);
  for (int i = 0; i < 17; ++i) AddTarget(layout, 1, 1);
  SeededRandom random(3);
  layout.SetRandomSource(random);
  std::vector<int> out(17, 0);
  ASSERT_TRUE(layout.BuildRandomTrapTargets(out.data(), static_cast<int>(out.size())));
  const std::map<wchar_t, std::pair<int, int>> schemes = {{L'A', {1, 2}}, {L'B', {2, 3}}, {L'C', {1, 3}}};
  for (int c = 0; c < 17; ++c) {
    const LayoutTarget* t = layout.GetTarget(c + 1);
    const size_t length = std::wcslen(t->name);
    ASSERT_GT(length, 0u);
    const wchar_t letter = t->name[length - 1];
    ASSERT_EQ(schemes.count(letter), 1u) << Utf8(t->name);
    EXPECT_EQ(t->firstTrap, schemes.at(letter).first);
    EXPECT_EQ(t->secondTrap, schemes.at(letter).second);
    EXPECT_EQ(out[c], t->firstTrap + t->secondTrap * 65536);
    EXPECT_EQ(t->kind, layout::kSimultaneousPair);
    EXPECT_EQ(t->markedTrap, -1);
    EXPECT_EQ(t->stand, c % 5 + 1);
  }
  // Each stand meets each scheme once in its three passes; the passes then begin again.
  for (int b = 0; b < 5; ++b) {
    std::set<int> seen{out[b], out[b + 5], out[b + 10]};
    EXPECT_EQ(seen.size(), 3u) << b;
  }
  EXPECT_EQ(out[15], out[0]);
  EXPECT_EQ(out[16], out[1]);
  const wchar_t* second = layout.GetTarget(2)->name;
  EXPECT_EQ(CString(layout.GetTarget(17)->name),
            CString(L"Stand 2, pass 4: scheme ") + second[std::wcslen(second) - 1]);
}

TEST(TrapDisciplines, SetTargetTrapsOnlyOnTrenchLayouts) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 3);
  AddTarget(layout, 1, 1);
  AddTarget(layout, 1, 1);
  const int pairs[] = {2 + 3 * 65536, 3, 1};
  layout.SetDisciplineFlags(layout::kAtaSingle | layout::kGame);
  layout.SetTargetTraps(pairs, 3);
  EXPECT_EQ(layout.GetTarget(1)->firstTrap, 1);
  EXPECT_EQ(layout.GetTarget(1)->secondTrap, 0);
  for (int flag : {layout::kOlympic, layout::kTrench, layout::kOlympic2013}) {
    LayoutFixture g;
    AddTraps(*g.layout, 3);
    AddTarget(*g.layout, 1, 1);
    AddTarget(*g.layout, 1, 1);
    g.layout->SetDisciplineFlags(flag);
    g.layout->SetTargetTraps(pairs, 3);  // one pair more than targets
    EXPECT_EQ(g.layout->GetTarget(1)->firstTrap, 2) << flag;
    EXPECT_EQ(g.layout->GetTarget(1)->secondTrap, 3) << flag;
    EXPECT_EQ(g.layout->GetTarget(2)->firstTrap, 3) << flag;
    EXPECT_EQ(g.layout->GetTarget(2)->secondTrap, 0) << flag;
  }
}

// Values a layout file can hold, given to the generators: they stay inside every table and
// refuse as a whole, leaving the layout as it was.
TEST(TrapDisciplines, HostileValuesAreRefused) {
  for (int table : {0, 11, -1, 2147483647, -2147483647 - 1}) {
    for (bool olympic : {true, false}) {
      LayoutFixture f;
      AddTraps(*f.layout, 200);
      AddTarget(*f.layout, 1, 7);
      for (int c = 0; c < 25; ++c) f.layout->SetOrder(c, 1);
      const bool built = olympic ? f.layout->BuildOlympicTrapTargets(table, true, nullptr, 0)
                                 : f.layout->BuildUniversalTrenchTargets(table, true, nullptr, 0);
      EXPECT_FALSE(built) << table;
      EXPECT_EQ(f.layout->GetTargetCount(), 1);
      EXPECT_EQ(f.layout->GetTarget(1)->firstTrap, 7);
      EXPECT_EQ(f.layout->GetTrenchTable(), 0);
    }
  }
  for (int value : {0, 16, -1, 99999, -2147483647 - 1, 2147483647}) {
    LayoutFixture f;
    AddTraps(*f.layout, 15);
    AddTarget(*f.layout, 1, 7);
    for (int c = 0; c < 25; ++c) f.layout->SetOrder(c, 1 + c % 5);
    f.layout->SetOrder(24, value);
    EXPECT_FALSE(f.layout->BuildUniversalTrenchTargets(1, false, nullptr, 0)) << value;
    EXPECT_EQ(f.layout->GetTargetCount(), 1) << value;
    for (int t = 1; t <= 15; ++t) EXPECT_EQ(f.layout->GetTrap(t)->setAngle, layout::kNoSetAngle);
  }
  // Olympic table 2 needs traps up to 30.
  LayoutFixture few;
  AddTraps(*few.layout, 29);
  EXPECT_FALSE(few.layout->BuildOlympicTrapTargets(2, false, nullptr, 0));
  EXPECT_EQ(few.layout->GetTargetCount(), 0);
  // Random doubles need traps 1 to 3.
  LayoutFixture two;
  AddTraps(*two.layout, 2);
  AddTarget(*two.layout, 1, 1);
  EXPECT_FALSE(two.layout->BuildRandomTrapTargets(nullptr, 0));
  EXPECT_EQ(two.layout->GetTarget(1)->secondTrap, 0);
}

TEST(TrapDisciplines, AngleCellsOutsideTheTableSetNoAngle) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 150);
  FillAngles(layout);
  ASSERT_TRUE(layout.BuildOlympicTrapTargets(10, false, nullptr, 0));
  EXPECT_EQ(layout.GetTrap(149)->setAngle, 914.0);                // value 14: the last cell
  EXPECT_EQ(layout.GetTrap(150)->setAngle, layout::kNoSetAngle);  // value 15: past the table

  // A universal order value below 1 names a cell of the row before; one below that, nothing.
  LayoutFixture g;
  AddTraps(*g.layout, 10);
  FillAngles(*g.layout);
  for (int c = 0; c < 25; ++c) g.layout->SetOrder(c, 1 + c % 5);
  g.layout->SetOrder(0, 0);  // table 2: trap 5, cell 15 (row 1, column 0)
  ASSERT_TRUE(g.layout->BuildUniversalTrenchTargets(2, false, nullptr, 0));
  EXPECT_EQ(g.layout->GetTarget(1)->firstTrap, 5);
  EXPECT_EQ(g.layout->GetTrap(5)->setAngle, 100.0);
}

// Callers pass arrays of their own size (a shooter's sequence holds 25 entries): nothing is
// written past the capacity they give. The arrays are exactly that long, so the address
// sanitizer sees any write beyond them.
TEST(TrapDisciplines, OutputStopsAtTheCallersCapacity) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 15);
  for (int i = 0; i < 150; ++i) AddTarget(layout, 1, 1);  // 100 are kept
  ASSERT_EQ(layout.GetTargetCount(), 100);
  auto pairs = std::make_unique<int[]>(25);
  ASSERT_TRUE(layout.BuildRandomTrapTargets(pairs.get(), 25));
  EXPECT_EQ(layout.GetTargetCount(), 100);
  for (int c = 0; c < 25; ++c)
    EXPECT_EQ(pairs[c], layout.GetTarget(c + 1)->firstTrap + layout.GetTarget(c + 1)->secondTrap * 65536);

  auto traps = std::make_unique<int[]>(10);
  ASSERT_TRUE(layout.BuildOlympicTrapTargets(1, false, traps.get(), 10));
  for (int c = 0; c < 10; ++c) EXPECT_EQ(traps[c], layout.GetTarget(c + 1)->firstTrap);
  ASSERT_TRUE(layout.BuildOlympicTrapTargets(1, false, traps.get(), 0));
  ASSERT_TRUE(layout.BuildOlympicTrapTargets(1, false, traps.get(), -5));
}

}  // namespace
}  // namespace vk::testing
