/*
 * Checks how a target round is read, queried, shuffled and tied to its scoring rules, and how the
 * designer's editable round list is parsed, written and changed. The first half drives
 * CTargetRound from ready-split text fields, with a seeded generator and a counting rule lookup in
 * place of the real ones. The second half drives CTargetRoundList against a small world that owns
 * its targets and counts undo steps. List entries are compared through a compact text form, so one
 * string shows order, targets and repeats together.
 */
#include "data/target_round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/random_source.h"
#include "data/world_definition.h"

namespace {

// Element 0 is the keyword, as in the split line that the CTargetRound constructor takes.
std::vector<CString> Fields(std::initializer_list<const wchar_t*> texts) {
  std::vector<CString> out;
  for (const wchar_t* t : texts) {
    out.emplace_back(t);
  }
  return out;
}

class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(unsigned seed) : m_engine(seed) {}
  // The mask keeps 15 bits, so results lie in 0..32767 and the cast can't turn one negative.
  int Next() override { return static_cast<int>(m_engine() & 0x7FFF); }

 private:
  std::mt19937 m_engine;
};

// A result of 0 means the word isn't in that table. The tables are separate: "continental" gives
// 0x100 in table 0 but 0x8 in table 1, and "trench" gives 0 in table 1. Words may share a bit, as
// "wobble" and "continental" do, so a bit can't be turned back into one word.
TEST(LayoutOptions, WordsOfBothTables) {
  struct Case {
    const wchar_t* word;
    int table;
    int bit;
  };
  const Case cases[] = {
      {L"training", 0, 0x10000},
      {L"TestPlate", 0, 0x4000},
      {L"atafixed", 0, 0x40},
      {L"atasingle", 0, 0x10},
      {L"atasingle50", 0, 0x80},
      {L"wobble", 0, 0x100},
      {L"atadouble", 0, 0x20},
      {L"continental", 0, 0x100},
      {L"olympic", 0, 0x2},
      {L"olympic2013", 0, 0x200},
      {L"ODT2013", 0, 0x200},
      {L"trench", 0, 0x4},
      {L"star", 0, 0x8},
      {L"duckpond", 0, 0x2000},
      {L"skeet", 0, 0x1000},
      {L"game", 0, 0x8000},
      {L"editable", 0, 0x80000},
      {L"uselibrary", 0, 0x40000},
      {L"shuffle", 0, 0x200000},
      {L"upload", 0, 0x400000},
      {L"double", 0, 0x400},
      {L"doubles", 0, 0x400},
      {L"fov", 0, 0x800000},
      {L"popup", 0, 0x1000000},
      {L"static", 0, 0x2000000},
      {L"light", 0, 0x4000000},
      {L"useimages", 0, 0x10000000},
      {L"share", 0, 0x20000000},
      {L"random", 0, 0x40000000},
      {L"autorelease", 1, 0x1},
      {L"advance", 1, 0x2},
      {L"Practical", 1, 0x4},
      {L"continental", 1, 0x8},
      {L"stopclay", 1, 0x10},
      {L"advance", 0, 0},
      {L"trench", 1, 0},
      {L"trenc", 0, 0},
      {L"", 0, 0},
      {L"trench", 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupLayoutOption(c.word, c.table), c.bit) << CString(c.word).ToUtf8() << " table " << c.table;
  }
  EXPECT_EQ(LookupLayoutOption(nullptr, 0), 0);
}

// The fields after the keyword may start with a name and a type, but a leading number is already a
// target: "12" alone gives an empty name and target 12. A type is either words joined by "+" or
// their sum as a number, so 2097156 (0x200004) equals "trench+shuffle".
TEST(TargetRound, RoundLines) {
  struct Case {
    const char* what;
    std::vector<CString> fields;
    const wchar_t* name;
    int typeFlags;
    std::vector<std::int32_t> targets;
  };
  const Case cases[] = {
      {"name, two type words, numbers",
       Fields({L"#Round", L"Second", L"trench+shuffle", L"1", L"2", L"2", L"5"}),
       L"Second",
       0x200000 | 0x4,
       {1, 2, 2, 5}},
      {"type words in any case", Fields({L"#Round", L"Pop", L"Trench+Popup", L"3"}), L"Pop", 0x1000000 | 0x4, {3}},
      {"an unknown word adds nothing", Fields({L"#Round", L"A", L"trench+bogus", L"4", L"5"}), L"A", 0x4, {4, 5}},
      {"a type number", Fields({L"#Round", L"B", L"2097156", L"7"}), L"B", 2097156, {7}},
      {"a lone number", Fields({L"#Round", L"12"}), L"", 0, {12}},
      {"numbers only", Fields({L"#Round", L"3", L"3", L"7"}), L"", 0, {3, 3, 7}},
      {"keyword only", Fields({L"#Round"}), L"", 0, {}},
      {"what names no target is left out",
       Fields({L"#Round", L"C", L"static", L"0", L"x", L"-2", L"9"}),
       L"C",
       0x2000000,
       {9}},
  };
  for (const Case& c : cases) {
    const CTargetRound round(c.fields);
    // Names the case in a failure of any of the three checks below.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(round.GetName().ToUtf8(), CString(c.name).ToUtf8());
    EXPECT_EQ(round.GetTypeFlags(), c.typeFlags);
    EXPECT_EQ(round.Targets(), c.targets);
  }
}

TEST(TargetRound, QueriesAndAppend) {
  CTargetRound round;
  EXPECT_EQ(round.GetTargetCount(), 0);
  for (int t : {4, 2, 4, 9}) {
    round.PushBackInt(t);
  }
  EXPECT_EQ(round.GetTargetCount(), 4);
  EXPECT_EQ(round.GetTarget(0), 4);
  EXPECT_EQ(round.GetTarget(3), 9);
  // Index 4 is one past the last of four targets. Out-of-range indexes on either side give 0,
  // which the parsing cases above never keep as a target.
  EXPECT_EQ(round.GetTarget(4), 0);
  EXPECT_EQ(round.GetTarget(-1), 0);
  EXPECT_TRUE(round.ContainsTarget(2));
  EXPECT_FALSE(round.ContainsTarget(3));
  EXPECT_EQ(round.CountTarget(4), 2);
  EXPECT_EQ(round.CountTarget(7), 0);
}

TEST(TargetRound, ShuffleKeepsTheMultiset) {
  // Must stay in ascending order, because the sorted result of each shuffle is compared with it
  // directly.
  std::vector<std::int32_t> original = {1, 2, 2, 3, 5, 5, 5, 8, 13, 21};
  bool orderChanged = false;
  for (unsigned seed = 1; seed <= 50; ++seed) {
    CTargetRound round;
    for (int t : original) {
      round.PushBackInt(t);
    }
    SeededRandom random(seed);
    round.Shuffle(random);
    std::vector<std::int32_t> shuffled = round.Targets();
    // Has to run before the sort below. A single shuffle may rightly return the original order, so
    // only one change over the 50 seeds is required.
    orderChanged = orderChanged || shuffled != original;
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, original) << "seed " << seed;
  }
  EXPECT_TRUE(orderChanged);
  CTargetRound one;
  one.PushBackInt(6);
  SeededRandom random(3);
  one.Shuffle(random);
  EXPECT_EQ(one.Targets(), std::vector<std::int32_t>{6});
}

// Trap numbers are ten times the target number and only trap 20 has a rule, so in a round of 1, 2,
// 3 just target 2 gets one.
class FakeRules : public TargetRuleLookup {
 public:
  int GetTargetTrapA(int target) const override { return target * 10; }
  GameRule* FindScoringRule(int target, int trap) const override {
    ++calls;
    return trap == 20 ? rule : nullptr;
  }
  GameRule* rule = reinterpret_cast<GameRule*>(&calls);  // any address stands for a rule
  mutable int calls = 0;
};

TEST(TargetRound, TargetStatesAreBuiltOnce) {
  CTargetRound round(Fields({L"#Round", L"1", L"2", L"3"}));
  FakeRules rules;
  std::vector<TargetStateRow>& states = round.GetTargetStates(rules);
  // Stops the test here on a wrong size, since the lines below index the rows.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].target, 1);
  EXPECT_EQ(states[1].target, 2);
  EXPECT_EQ(states[1].gameTarget, rules.rule);
  EXPECT_EQ(states[0].gameTarget, nullptr);
  for (const TargetStateRow& row : states) {
    EXPECT_EQ(row.state, 0);
  }
  // Written through the returned reference; the next call must still show 3, which it couldn't if
  // the rows were rebuilt.
  states[2].state = 3;
  EXPECT_EQ(round.GetTargetStates(rules)[2].state, 3);
  EXPECT_EQ(&round.GetTargetStates(rules), &states);
  // One lookup for each of the three targets, none added by the two later calls.
  EXPECT_EQ(rules.calls, 3);
}

}  // namespace

// The designer's targets: only their identity matters here.
namespace designer {
// Defined in the named namespace because the overrides below must use the same type as the
// TargetRoundWorld interface, and complete so that FakeWorld can create objects of it.
class LayoutTarget {};
}  // namespace designer

namespace {

// A designer world of n targets that counts its undo steps.
class FakeWorld : public TargetRoundWorld {
 public:
  explicit FakeWorld(int n) {
    for (int i = 1; i <= n; ++i) {
      targets.push_back(std::make_unique<designer::LayoutTarget>());
    }
  }
  // Numbers start at 1, the vector index plus one; 0 reports a pointer this world doesn't hold,
  // null included.
  int GetTargetNumber(const designer::LayoutTarget* target) const override {
    for (size_t i = 0; i < targets.size(); ++i) {
      if (targets[i].get() == target) {
        return static_cast<int>(i) + 1;
      }
    }
    return 0;
  }
  designer::LayoutTarget* GetTarget(int number) const override {
    return number >= 1 && number <= static_cast<int>(targets.size()) ? targets[static_cast<size_t>(number) - 1].get()
                                                                     : nullptr;
  }
  void PushUndoState() override { ++undoSteps; }
  designer::LayoutTarget* operator[](int number) const { return GetTarget(number); }

  // Owns the targets that list entries point to, so each test declares its world before its lists
  // and the world is destroyed last.
  std::vector<std::unique_ptr<designer::LayoutTarget>> targets;
  int undoSteps = 0;
};

// Writes each entry as number, "x", repeat and a space, so 3,3,7 reads "3x2 7x1 "; the trailing
// space belongs to the expected strings.
std::string Pairs(const CTargetRoundList& list, const FakeWorld& world) {
  std::string out;
  for (int i = 0; i < list.GetCount(); ++i) {
    const TargetRoundEntry* entry = list.GetEntry(i);
    out += std::to_string(world.GetTargetNumber(entry->target)) + "x" + std::to_string(entry->repeat) + " ";
  }
  return out;
}

// Equal neighbours merge into one entry with a repeat, but equal targets further apart stay
// separate. An item that yields no target is dropped and still breaks a run: "2,,2" gives two
// entries of 2, not one with repeat 2.
TEST(TargetRoundList, ParseLine) {
  struct Case {
    const wchar_t* text;
    const char* pairs;
  };
  const Case cases[] = {
      {L"3,3,7", "3x2 7x1 "},  {L" 1 , 2,2 ,2, 1", "1x1 2x3 1x1 "},
      {L"4.9,4", "4x2 "},                  // truncated to an integer
      {L"5", "5x1 "},          {L"", ""},  // no target 0
      {L"3,99,3", "3x1 3x1 "},             // 99 names no target
      {L"2,,2", "2x1 2x1 "},   {L"1e300,-1e300,nan,2", "2x1 "},
  };
  for (const Case& c : cases) {
    FakeWorld world(10);
    CTargetRoundList list;
    list.Init();
    list.SetWorld(&world);
    list.ParseLine(c.text);
    EXPECT_EQ(Pairs(list, world), c.pairs) << CString(c.text).ToUtf8();
    // Loading a line isn't an edit, so it must leave no undo step.
    EXPECT_EQ(world.undoSteps, 0);
  }
}

TEST(TargetRoundList, WriteLineParsesBackToTheSameRound) {
  FakeWorld world(10);
  CTargetRoundList list;
  list.SetWorld(&world);
  EXPECT_EQ(list.WriteLine().ToUtf8(), "#Round \r\n");
  list.AddEntry(world[3], 2);
  list.AddEntry(world[7], 1);
  list.AddEntry(world[3], 3);
  const CString line = list.WriteLine();
  EXPECT_EQ(line.ToUtf8(), "#Round 3,3,7,3,3,3\r\n");
  CTargetRoundList again;
  again.SetWorld(&world);
  // Skips the seven characters of "#Round ". The line end stays in the text, so the parser has to
  // accept "3\r\n" as its last item.
  again.ParseLine(line.Mid(7));
  EXPECT_EQ(Pairs(again, world), Pairs(list, world));
}

// Swap, SetRepeat, RemoveAt and RemoveObject each record one step when they change the list, while
// AddEntry and a refused index record none.
TEST(TargetRoundList, EditsAndTheirUndoSteps) {
  FakeWorld world(10);
  CTargetRoundList list;
  list.SetWorld(&world);
  list.AddEntry(world[1], 1);
  list.AddEntry(world[2], 0);  // counts 1
  list.AddEntry(world[1], 2);
  list.AddEntry(world[4], 1);
  EXPECT_EQ(Pairs(list, world), "1x1 2x1 1x2 4x1 ");
  EXPECT_EQ(world.undoSteps, 0);

  EXPECT_TRUE(list.Swap(0, 3));
  EXPECT_EQ(Pairs(list, world), "4x1 2x1 1x2 1x1 ");
  EXPECT_EQ(world.undoSteps, 1);
  EXPECT_FALSE(list.Swap(0, 4));
  EXPECT_EQ(world.undoSteps, 1);

  EXPECT_TRUE(list.SetRepeat(1, 5));
  EXPECT_EQ(Pairs(list, world), "4x1 2x5 1x2 1x1 ");
  EXPECT_EQ(world.undoSteps, 2);

  list.ReplaceObject(world[1], world[9]);  // every entry (old is deleted next), no undo step
  EXPECT_EQ(Pairs(list, world), "4x1 2x5 9x2 9x1 ");
  EXPECT_EQ(world.undoSteps, 2);
  EXPECT_TRUE(list.Contains(world[9]));
  EXPECT_FALSE(list.Contains(world[5]));

  // The second argument true suppresses the undo step; the list is now 2x5 9x2 9x1, so the next
  // call removes 9x2.
  EXPECT_TRUE(list.RemoveAt(0, true));
  EXPECT_EQ(world.undoSteps, 2);
  EXPECT_TRUE(list.RemoveAt(1, false));
  EXPECT_EQ(world.undoSteps, 3);
  EXPECT_FALSE(list.RemoveAt(7, false));
  EXPECT_EQ(Pairs(list, world), "2x5 9x1 ");

  list.AddEntry(world[2], 1);
  // Both entries of target 2, 2x5 and the new 2x1, go in one call and one undo step.
  list.RemoveObject(world[2]);
  EXPECT_EQ(Pairs(list, world), "9x1 ");
  EXPECT_EQ(world.undoSteps, 4);

  // Set to nonzero values first, so that the zeros after Init prove a reset.
  list.SetCurrent(1);
  list.SetShuffled(1);
  EXPECT_EQ(list.GetCurrent(), 1);
  EXPECT_EQ(list.IsShuffled(), 1);
  list.Init();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.IsShuffled(), 0);
  EXPECT_EQ(list.GetCurrent(), 0);
  EXPECT_EQ(list.GetEntry(0), nullptr);
}

}  // namespace
