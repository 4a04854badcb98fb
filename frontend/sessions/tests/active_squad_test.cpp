#include "sessions/active_squad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/layout_text.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "memory_platform.h"
#include "squad_test_support.h"
#include "data/target_round.h"
#include "sessions/sound_cue_list.h"

namespace {

using vk::testing::MemoryFileSystem;
using vk::testing::SquadApp;

// A squad over a layout built in code.
struct SquadFixture {
  SquadApp app;
  CUserDetailsArray users{*app.app};
  CWorldDefinition layout{*app.app};
  CSquad squad;
  CActiveSquad active;

  // Targets on the given stands (one entry per target, from target 1), named "T<n>".
  void Layout(const std::vector<int>& stands, int flags, int mode, int count, int rounds) {
    int standCount = 0;
    for (int s : stands) standCount = std::max(standCount, s);
    for (int i = 0; i < standCount; ++i) layout.AddStand();
    for (size_t i = 0; i < stands.size(); ++i) {
      LayoutTarget* t = layout.AddTarget();
      std::wstring name = L"T" + std::to_wstring(i + 1);
      CopyLayoutName(t->name, name.c_str());
      t->stand = stands[i];
      t->firstTrap = 1;
    }
    layout.SetDisciplineFlags(flags);
    layout.SetSquadding(mode, count, rounds);
  }
  // Members named A, B, C, ... at the given next targets.
  void Members(const std::vector<int>& targets) {
    for (size_t i = 0; i < targets.size(); ++i) {
      const wchar_t name[2] = {static_cast<wchar_t>(L'A' + i), 0};
      CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*app.app, name));
      user->UserID = static_cast<int>(i) + 1;
      user->NextTarget = targets[i];
      squad.AddMember(name);
    }
    active.LoadMembers(&squad, users);
    active.Start(&layout);
    active.ResetRound();
  }
  std::string Targets() const {
    std::string out;
    for (int i = 0; i < active.GetMemberCount(); ++i) {
      out += (i > 0 ? "," : "") + std::to_string(active.GetMember(i)->NextTarget);
    }
    return out;
  }
  std::string Shooter() const {
    const CUserDetails* s = active.GetCurrentShooter();
    return s != nullptr ? s->name.ToUtf8() : "-";
  }
};

// One Advance and what it leaves: its answer, who shoots next, every member's next target.
struct Step {
  int result;
  const char* shooter;
  const char* targets;
};

struct AdvanceCase {
  const char* what;
  std::vector<int> stands;
  int flags;
  int mode, count, rounds;
  std::vector<int> round;  // the round's target list; empty: 1..T
  std::vector<int> start;  // the members' next targets
  std::vector<Step> steps;
};

TEST(ActiveSquad, AdvanceFollowsTheRotation) {
  const AdvanceCase cases[] = {
      {"mode 0, count 2: targets 3 and 4 of a stand twice each, then the next shooter; all move on by one",
       {1, 2, 3, 3, 4, 5},
       0,
       0,
       2,
       1,
       {},
       {3, 3},
       {{0, "A", "3,3"},
        {0, "A", "4,3"},
        {0, "A", "4,3"},
        {1, "B", "4,3"},
        {0, "B", "4,3"},
        {0, "B", "4,4"},
        {0, "B", "4,4"},
        // Covered: 3 repeats + 1 = 4 of 6 targets.
        {2, "A", "5,5"},
        {0, "A", "5,5"},
        {1, "B", "5,5"},
        {0, "B", "5,5"},
        // Covered 4 + 2: the round of 6 is complete.
        {3, "A", "6,6"}}},
      {"mode 2, round 1, 1, 2: twice at target 1, once at target 2, then wrap to target 1",
       {1, 2},
       0,
       2,
       1,
       1,
       {1, 1, 2},
       {1, 1},
       {{0, "A", "1,1"}, {1, "B", "1,1"}, {0, "B", "1,1"}, {2, "A", "2,2"}, {1, "B", "2,2"}, {3, "A", "1,1"}}},
      {"mode 2 with rounds 2: 2 at the end of the first round, 3 at the end of the second",
       {1, 2},
       0,
       2,
       1,
       2,
       {},
       {1},
       {{2, "A", "2"}, {2, "A", "1"}, {2, "A", "2"}, {3, "A", "1"}}},
      {"mode 1, count 3: three passes on the same targets, then moved on and sorted by target",
       {1, 2, 3, 4},
       0,
       1,
       3,
       1,
       {},
       {3, 1, 2},
       {{1, "B", "3,1,2"},
        {1, "C", "3,1,2"},
        {1, "A", "3,1,2"},
        {1, "B", "3,1,2"},
        {1, "C", "3,1,2"},
        {1, "A", "3,1,2"},
        {1, "B", "3,1,2"},
        {1, "C", "3,1,2"},
        {2, "B", "4,2,3"},
        {1, "C", "4,2,3"},
        {1, "A", "4,2,3"}}},
      {"mode 1 on an American layout: the order stays",
       {1, 2, 3, 4},
       layout::kAtaSingle,
       1,
       1,
       1,
       {},
       {3, 1, 2},
       {{1, "B", "3,1,2"}, {1, "C", "3,1,2"}, {2, "A", "4,2,3"}}},
      {"mode 1 on an Olympic layout of five or fewer shooters: the order stays",
       {1, 2, 3, 4},
       layout::kOlympic,
       1,
       1,
       1,
       {},
       {3, 1, 2},
       {{1, "B", "3,1,2"}, {1, "C", "3,1,2"}, {2, "A", "4,2,3"}}},
      {"a shooter who sits out is skipped",
       {1, 2, 3},
       0,
       2,
       1,
       1,
       {},
       {1, 0, 2},
       {{1, "C", "1,0,2"}, {2, "A", "2,1,3"}}},
  };
  for (const AdvanceCase& c : cases) {
    SquadFixture f;
    f.Layout(c.stands, c.flags, c.mode, c.count, c.rounds);
    f.Members(c.start);
    CTargetRound round;
    for (int t : c.round) round.PushBackInt(t);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const int result = f.active.Advance(c.round.empty() ? f.layout.GetSquadOrder(0) : &round);
      EXPECT_EQ(result, step.result) << c.what << ", step " << i + 1;
      EXPECT_EQ(f.Shooter(), step.shooter) << c.what << ", step " << i + 1;
      EXPECT_EQ(f.Targets(), step.targets) << c.what << ", step " << i + 1;
    }
  }
}

TEST(ActiveSquad, SixShootersOnFiveOlympicStations) {
  SquadFixture f;
  std::vector<int> stands;
  stands.reserve(30);
  for (int t = 0; t < 30; ++t) stands.push_back(t % 5 + 1);
  f.Layout(stands, layout::kOlympic, 1, 1, 1);
  f.Members({1, 2, 3, 4, 5, -1});
  EXPECT_EQ(f.active.GetActivePositions(), 5);

  // The first pass: five shoot, the sixth sits out.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(f.active.Advance(nullptr), kSquadNextShooter) << i;
  ASSERT_EQ(f.active.Advance(nullptr), kSquadMovedOn);
  EXPECT_EQ(f.Targets(), "2,3,4,5,-1,1");
  // The order: the shooters at targets 1 to 5.
  std::string order;
  for (int p = 0; p < 5; ++p) order += static_cast<char>('A' + f.active.GetOrder(p));
  EXPECT_EQ(order, "FABCD");
  EXPECT_EQ(f.Shooter(), "F");
  EXPECT_EQ(f.active.GetTargetName(0), L"T2");
  EXPECT_EQ(f.active.GetTargetName(4), L"");

  const char* const afterPass[] = {
      "", "2,3,4,5,-1,1", "3,4,5,-1,1,2", "4,5,-1,1,2,3", "5,-1,1,2,3,4", "-1,1,2,3,4,5", "6,7,8,9,10,-1"};
  int passes = 1;
  int last = kSquadMovedOn;
  while (last != kSquadAllRoundsDone && passes < 40) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(f.active.Advance(nullptr), kSquadNextShooter) << passes;
    last = f.active.Advance(nullptr);
    ++passes;
    if (passes <= 6) {
      EXPECT_EQ(f.Targets(), afterPass[passes]) << passes;
    }
    if (last != kSquadAllRoundsDone) {
      ASSERT_EQ(last, kSquadMovedOn) << passes;
    }
  }
  EXPECT_EQ(passes, 30);
  EXPECT_EQ(f.active.GetRoundsDone(), 1);
}

TEST(ActiveSquad, AnEleventhMemberIsNotLoaded) {
  SquadFixture f;
  f.Layout({1, 2}, 0, 2, 1, 1);
  f.Members({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(f.squad.GetMemberCount(), 11);
  EXPECT_EQ(f.active.GetMemberCount(), CActiveSquad::kMaxMembers);
  EXPECT_EQ(f.active.GetMember(9)->name, L"J");
  EXPECT_EQ(f.active.GetMember(10), nullptr);
  // Ten take their turns, then the squad moves on.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(f.active.Advance(nullptr), kSquadNextShooter) << i;
  EXPECT_EQ(f.active.Advance(nullptr), kSquadMovedOn);
}

TEST(ActiveSquad, StatisticsScoresAndMemberStates) {
  SquadFixture f;
  f.Layout({1, 2}, 0, 2, 1, 1);
  EXPECT_FALSE(f.active.IsChargePending()) << "nothing shot, nothing owed";
  f.Members({1, 1});
  EXPECT_EQ(f.active.GetName(), L"");
  f.active.AddTargetResult(2, 1);  // A
  f.active.Advance(nullptr);
  f.active.AddTargetResult(1, 1);  // B
  f.active.AddTargetResult(2, 2);  // B again
  const SquadMemberStats* a = f.active.GetStats(0);
  const SquadMemberStats* b = f.active.GetStats(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(f.active.GetStats(2), nullptr);
  EXPECT_EQ(a->targets, 1);
  EXPECT_EQ(a->shots, 2);
  EXPECT_EQ(a->kills, 1);
  EXPECT_EQ(b->targets, 2);
  EXPECT_EQ(b->passKills, 3);

  CSoundCueList cue;
  f.active.AddScoresToCue(cue, L"Scores.wav", L"AndOut.wav", false);
  EXPECT_EQ(cue.Cues(), (std::vector<CString>{L"Scores.wav", L"1.wav", L"*500", L"3.wav", L"*500", L"AndOut.wav"}));
  f.active.ClearPassKills();
  CSoundCueList total;
  f.active.AddScoresToCue(total, nullptr, nullptr, true);
  EXPECT_EQ(total.Cues(), (std::vector<CString>{L"1.wav", L"*500", L"3.wav", L"*500"}));
  CSoundCueList pass;
  f.active.AddScoresToCue(pass, nullptr, nullptr, false);
  EXPECT_EQ(pass.Cues(), (std::vector<CString>{L"0.wav", L"*500", L"0.wav", L"*500"}));

  // Nothing puts members into the sets.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(f.active.GetMemberState(i), 0);

  // An empty squad has no shooter and is done at once.
  CActiveSquad empty;
  EXPECT_EQ(empty.GetCurrentShooter(), nullptr);
  EXPECT_EQ(empty.GetStats(0), nullptr);
  EXPECT_EQ(empty.Advance(nullptr), kSquadAllRoundsDone);
}

// The squad of three used below: A shoots 1 target, B 2, C 1 (C has no access record).
void ShootThreeMembers(SquadFixture& f) {
  f.active.AddTargetResult(1, 1);  // A
  f.active.Advance(nullptr);
  f.active.AddTargetResult(1, 0);  // B
  f.active.AddTargetResult(1, 0);
  f.active.Advance(nullptr);
  f.active.AddTargetResult(1, 1);  // C
}

std::string Owed(const CActiveSquad& squad) {
  std::string out;
  for (const OwedCharge& owed : squad.GetOwed())
    out += (out.empty() ? "" : " ") + owed.shooter.name.ToUtf8() + ":" + std::to_string(owed.targets);
  return out;
}

TEST(ActiveSquad, CreditsAreChargedToMembersWithARecordAndNeverTwice) {
  SquadFixture f;
  f.Layout({1, 2}, 0, 2, 1, 1);
  f.Members({1, 1, 1});
  ASSERT_TRUE(f.app.MakeAccessFile({1, 2}));  // C has no record
  ShootThreeMembers(f);
  EXPECT_TRUE(f.active.IsChargePending());
  EXPECT_EQ(Owed(f.active), "A:1 B:2 C:1");

  const SquadCharge charge = f.active.ChargeCredits(*f.app.app);
  EXPECT_EQ(charge.charged, 2);
  EXPECT_TRUE(charge.Settled());
  EXPECT_FALSE(f.active.IsChargePending());
  EXPECT_EQ(f.app.Counters(1), "1/1");
  EXPECT_EQ(f.app.Counters(2), "2/2");
  EXPECT_EQ(f.app.Counters(3), "-");
  // Charged again: nothing is owed, nothing changes.
  EXPECT_EQ(f.active.ChargeCredits(*f.app.app).charged, 0);
  EXPECT_EQ(f.app.Counters(1), "1/1");

  // The squad shoots again: only the new targets are owed.
  f.active.Reload(f.users);
  f.active.Start(&f.layout);
  f.active.AddTargetResult(1, 1);
  const SquadCharge again = f.active.ChargeCredits(*f.app.app);
  EXPECT_EQ(again.charged, 1);
  EXPECT_TRUE(again.Settled());
  EXPECT_EQ(f.app.Counters(1), "2/2");
}

// A user-access file that cannot take the charge, as the real one can fail: read-only (each
// record's save stops at putting the new file in place), a disk that fills after the first
// shooter's record, a file another program holds. The shooters whose records were not written are named with the step
// and the system's error; their targets stay owed, and the next charge, once the file takes it, adds them once (nothing
// twice for those already charged).
TEST(ActiveSquad, ARecordThatCannotBeWrittenKeepsItsTargetsOwed) {
  enum Fault { kReadOnly, kDiskFullAfterOne, kHeldByAnother };
  struct Case {
    Fault fault;
    const char* failed;  // name, targets, step, error of each shooter not charged
    const char* counters;
    int charged;  // by the next charge
  };
  // The file another program holds cannot say whether C has a record: his target stays owed
  // until it can (he has none: it is not charged then).
  const Case cases[] = {
      {kReadOnly, "A 1 put-in-place 5, B 2 put-in-place 5", "0/0 0/0", 2},
      {kDiskFullAfterOne, "B 2 write-temporary 112", "1/1 0/0", 1},
      {kHeldByAnother, "A 1 read 0, B 2 read 0, C 1 read 0", "- -", 2},
  };
  const auto stepName = [](SaveResult::Step step) {
    switch (step) {
      case SaveResult::WriteTemporary:
        return "write-temporary";
      case SaveResult::KeepPrevious:
        return "keep-previous";
      case SaveResult::PutInPlace:
        return "put-in-place";
      case SaveResult::ReadPrevious:
        return "read";
      default:
        return "other";
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SquadFixture f;
    f.Layout({1, 2}, 0, 2, 1, 1);
    f.Members({1, 1, 1});
    ASSERT_TRUE(f.app.MakeAccessFile({1, 2}));
    ShootThreeMembers(f);
    MemoryFileSystem& files = f.app.platform.files;
    const CString access = f.app.app->DataFilePath(L"velkora.dua");
    int writes = 0;
    switch (c.fault) {
      case kReadOnly:
        files.MakeReadOnly(access);
        break;
      case kDiskFullAfterOne:
        files.fault = [&writes](MemoryFileSystem::Op op, const CString&) {
          return op == MemoryFileSystem::Op::Write && ++writes > 1 ? MemoryFileSystem::kDiskFull : 0;
        };
        break;
      case kHeldByAnother:
        files.MakeUnreadable(access);
        break;
    }
    const SquadCharge charge = f.active.ChargeCredits(*f.app.app);
    EXPECT_FALSE(charge.Settled());
    std::string failed;
    for (const OwedCharge& u : charge.unwritten) {
      failed += std::string(failed.empty() ? "" : ", ") + u.shooter.name.ToUtf8() + " " + std::to_string(u.targets) +
                " " + stepName(u.why.step) + " " + std::to_string(u.why.error);
      EXPECT_EQ(u.why.path, access);
    }
    EXPECT_EQ(failed, c.failed);
    EXPECT_TRUE(f.active.IsChargePending());
    EXPECT_EQ(f.app.Counters(1) + " " + f.app.Counters(2), c.counters);

    // The file takes writes again.
    files.fault = nullptr;
    files.MakeReadOnly(access, false);
    files.MakeUnreadable(access, false);
    const SquadCharge retry = f.active.ChargeCredits(*f.app.app);
    EXPECT_TRUE(retry.Settled()) << (retry.unwritten.empty() ? 0 : retry.unwritten[0].why.step);
    EXPECT_EQ(retry.charged, c.charged);
    EXPECT_FALSE(f.active.IsChargePending());
    EXPECT_EQ(f.app.Counters(1) + " " + f.app.Counters(2), "1/1 2/2");
  }
}

}  // namespace
