/*
 * Drives the shooting sessions against a fake frame and checks what they leave in the frame's
 * target cycle, in their shot log and in the frame's list of calls. RunSession plays the frame's
 * part for whole rounds; tests of a single step call the session's methods directly. The cycle is
 * shared: the session moves the current target in it and RunSession writes shots and scores to it,
 * so a test reads the result from `frame.cycle` afterwards. Attach is the first call on a session
 * in every test, and several tests clear `frame.calls` after it so that only the step under test
 * is compared.
 */
#include "sessions/layout_sessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_session_frame.h"

namespace {

using vk::testing::FakeSessionFrame;
using vk::testing::U8;
using Strings = std::vector<std::string>;

// What happens at one presented target.
struct Outcome {
  int shotsFired;
  int kills;
};

// One presented target as the frame saw it.
struct Presented {
  int target;
  int marks;  // shots plus the targets the session counted besides
  bool operator==(const Presented& o) const { return target == o.target && marks == o.marks; }
};

// gtest prints a mismatch through this operator: target 3 with two marks reads 3:2.
std::ostream& operator<<(std::ostream& out, const Presented& p) { return out << p.target << ":" << p.marks; }

// `started` is what Start returned. When it is negative the run stops there: `presented` stays
// empty and OnFinished is not called.
struct RunResult {
  int started = 0;
  std::vector<Presented> presented;
  bool finished = false;  // the session ended the round itself
};

// Runs a session through the target cycle as the frame does: install, start, then per target
// the shots of the next outcome, the session's scoring or the frame's own, and the advance.
// When the outcomes run out first, the user stops the session.
RunResult RunSession(CShootingSession& session, FakeSessionFrame& frame, const std::vector<Outcome>& outcomes,
                     int option = 0) {
  RunResult result;
  session.Attach(&frame, option);
  result.started = session.Start(&frame);
  if (result.started < 0) {
    return result;
  }
  TargetCycleState& cycle = frame.Cycle();
  bool counted = false;
  for (const Outcome& outcome : outcomes) {
    cycle.shotsFired = outcome.shotsFired;
    // A pair launches two flights. Shots and flights are put into the cycle before ScoreTarget
    // runs, so the session finds the state of this target there and not that of the last one.
    cycle.flightsLaunched = cycle.trapB != 0 ? 2 : 1;
    int extra = 0;
    // A return of 0 leaves the scoring to the frame, whose part the block below plays. A target
    // with neither a shot nor an extra is not scored; a pair adds 2 to `targetsScored`, however
    // many shots were fired at it.
    if (session.ScoreTarget(outcome.shotsFired, outcome.kills, &extra) == 0) {
      if (outcome.shotsFired > 0 || extra > 0) {
        cycle.targetsScored += cycle.trapB != 0 ? 2 : 1;
        cycle.score += outcome.kills;
        cycle.roundScore += outcome.kills;
        counted = true;
      }
    }
    // Noted before AdvanceTarget, which may move `currentTarget` on.
    result.presented.push_back({cycle.currentTarget, outcome.shotsFired + extra});
    if (!session.AdvanceTarget()) {
      result.finished = true;
      break;
    }
  }
  // When the session ends the round itself the user flag stays out, even if that happens on the
  // last outcome. The flag for nothing counted can join either ending.
  int flags = result.finished ? 0 : kFinishedByUser;
  if (!counted) {
    flags |= kFinishedNothingCounted;
  }
  session.OnFinished(cycle.score, cycle.roundScore, flags);
  return result;
}

std::vector<Outcome> Hits(int n) { return std::vector<Outcome>(static_cast<size_t>(n), Outcome{1, 1}); }

TEST(SingleTargetSession, OneTargetAgainAndAgain) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(5);
  frame.SelectTarget(3, 1);
  frame.calls.clear();
  CSingleTargetShootingSession session;
  // The second target gets no shot and is not scored, which leaves 3 scored targets and a score of
  // 1 + 0 + 1 + 0 = 2.
  const RunResult run = RunSession(session, frame, {{1, 1}, {0, 0}, {2, 1}, {1, 0}});
  EXPECT_EQ(run.started, 0);
  EXPECT_FALSE(run.finished);
  EXPECT_EQ(run.presented, (std::vector<Presented>{{3, 1}, {3, 0}, {3, 2}, {3, 1}}));
  EXPECT_EQ(frame.selections, 1);  // the session never chose a target
  EXPECT_EQ(frame.cycle.targetsScored, 3);
  EXPECT_EQ(frame.cycle.score, 2);
  EXPECT_EQ(session.GetPanelWindow(), frame.mainForm);
}

// Target 2 has a second trap and so is a pair. One shot at it gives 2 marks, the shot and one the
// session counts besides; two shots give 2 with no extra. Target 1 is a single, where a lone shot
// stays at 1.
TEST(SingleTargetSession, APairWithOneShotCountsTwo) {
  std::vector<LayoutTarget> targets(2);
  targets[0].station = 1;
  targets[0].trapA = 1;
  targets[1].station = 1;
  targets[1].trapA = 2;
  targets[1].trapB = 3;
  for (int target : {1, 2}) {
    FakeSessionFrame frame;
    frame.SetTargets(targets);
    frame.SelectTarget(target, 1);
    CSingleTargetShootingSession session;
    const RunResult run = RunSession(session, frame, {{1, 1}, {2, 2}});
    const int pairMarks = target == 2 ? 2 : 1;
    EXPECT_EQ(run.presented, (std::vector<Presented>{{target, pairMarks}, {target, 2}})) << target;
  }
}

TEST(SingleTargetSession, EyesAboveTheCeilingStartNothing) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(3);
  frame.settings.CeilingHeight = 2.4f;
  frame.shooter.name = L"Ann";
  frame.shooter.eyeHeight = 2.3;
  CCompleteLayoutShootingSession session;
  session.Attach(&frame, 0);
  frame.calls.clear();
  EXPECT_EQ(session.Start(&frame), -1);
  EXPECT_EQ(frame.boxes, Strings{"msg544[Ann] / msg1 / 48"});
  EXPECT_TRUE(frame.calls.empty());  // no flight-data check, no score card, no target
  EXPECT_EQ(frame.onlineCard, nullptr);

  frame.boxes.clear();
  frame.shooter.eyeHeight = 2.24;
  EXPECT_EQ(session.Start(&frame), 0);
  EXPECT_TRUE(frame.boxes.empty());
  // Without a shooter there is no eye height to check.
  frame.hasShooter = false;
  frame.settings.CeilingHeight = 0;
  EXPECT_EQ(session.Start(&frame), 0);
}

TEST(SingleTargetSession, FinishingMakesTheListsTargetCurrentAgain) {
  FakeSessionFrame frame;
  frame.listData = {~0, 0, 1, 2, 7};
  // Row 4 holds the data 7, so target 7 becomes current: the row's data counts, not its number.
  frame.listSelection = 4;
  CSingleTargetShootingSession session;
  session.Attach(&frame, 0);
  session.OnFinished(3, 1, kFinishedByUser);
  EXPECT_EQ(frame.cycle.currentTarget, 7);
  EXPECT_EQ(frame.calls, Strings{"OnTargetSelected 4"});
}

TEST(CompleteLayoutSession, ALayoutInOrder) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(4);
  // Two entries stand ahead of target 1 in the main form's list, so targets 3 and 4 are its items
  // 5 and 6.
  frame.listOffset = 2;
  frame.disciplineCode = L"dtl";
  frame.shooter.email = L"ann@example.org";
  frame.shooter.onlineScores = 5;
  frame.viewShots[0].kind = 0;
  CCompleteLayoutShootingSession session;
  const RunResult run = RunSession(session, frame, Hits(4));
  EXPECT_EQ(run.started, 0);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.presented, (std::vector<Presented>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(session.GetStartOrderPosition(), 0);
  EXPECT_EQ(session.GetOnlineScoresId(), 5);
  // The main form's list follows the targets, behind its round entries.
  EXPECT_TRUE(frame.Called("SelectTargetListItem 5"));
  EXPECT_TRUE(frame.Called("SelectTargetListItem 6"));
  // One shot logged per target, from the main view, as list index 0.
  ASSERT_EQ(session.GetShotLog()->GetCount(), 4);
  EXPECT_EQ(session.GetShotLog()->GetEntry(3)->target, 4);
  EXPECT_EQ(session.GetShotLog()->GetEntry(3)->listIndex, 0);
  EXPECT_TRUE(frame.Called("AddShotToLog 0 0"));
  EXPECT_FALSE(frame.Called("AddShotToLog 1 0"));
  // The whole round was shot: the online card is told so and uploads it.
  ASSERT_NE(frame.onlineCard, nullptr);
  EXPECT_TRUE(frame.Called("card.SetComplete 1"));
  EXPECT_TRUE(frame.Called("card.Upload"));
  EXPECT_EQ(frame.onlineCard->uploadedShots, 4);
  EXPECT_TRUE(frame.Called("ShowNotification msg690 [] 2"));
}

TEST(CompleteLayoutSession, OnlineCardIsCreatedGivenTheShooterAndReset) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(2);
  int user = 0;
  // An int takes the place of the user's record, so this pointer may be compared but must not be
  // read through.
  frame.shooter.user = reinterpret_cast<CUserDetails*>(&user);
  CCompleteLayoutShootingSession session;
  session.Attach(&frame, 0);
  frame.calls.clear();
  ASSERT_EQ(session.Start(&frame), 0);
  // The order matters here: the card has to exist before it is given the shooter, and it is reset
  // last.
  EXPECT_EQ(frame.calls, (Strings{"CheckFlightData", "CreateOnlineScorecard", "card.SetShooter", "card.Reset"}));
  EXPECT_EQ(frame.onlineCard->shooter, frame.shooter.user);
  // No e-mail: no online scores.
  EXPECT_EQ(session.GetOnlineScoresId(), 0);
}

TEST(CompleteLayoutSession, NoUploadWithoutOnlineScoresOrDiscipline) {
  struct Case {
    const wchar_t* email;
    int onlineScores;
    const wchar_t* discipline;
    bool upload;
  };
  // Each row after the first takes away one condition: the e-mail, the online scores, the
  // discipline. The card is told of a complete round in all of them, so being complete does not by
  // itself bring an upload.
  const Case cases[] = {
      {L"a@b.c", 1, L"abt", true}, {L"", 1, L"abt", false}, {L"a@b.c", 0, L"abt", false}, {L"a@b.c", 1, L"", false}};
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(2);
    frame.shooter.email = c.email;
    frame.shooter.onlineScores = c.onlineScores;
    frame.disciplineCode = c.discipline;
    CCompleteLayoutShootingSession session;
    RunSession(session, frame, Hits(2));
    EXPECT_EQ(frame.Called("card.Upload"), c.upload) << U8(c.email) << c.onlineScores << U8(c.discipline);
    EXPECT_TRUE(frame.Called("card.SetComplete 1"));
  }
}

TEST(CompleteLayoutSession, ARoundStartedMidOrderIsNotUploaded) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(5);
  frame.disciplineCode = L"dtl";
  frame.shooter.email = L"ann@example.org";
  frame.cycle.roundPosition = 2;  // shooting from target 3 on: the current target is kept
  frame.SelectTarget(3, 1);
  CCompleteLayoutShootingSession session;
  // The 1 goes to Attach and keeps the current target and the round position, where 0 would go
  // back to target 1 and position 0. The session ends this round itself, yet the round is not
  // complete, as it began at position 2.
  const RunResult run = RunSession(session, frame, Hits(3), 1);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.presented, (std::vector<Presented>{{3, 1}, {4, 1}, {5, 1}}));
  EXPECT_EQ(session.GetStartOrderPosition(), 2);
  EXPECT_TRUE(frame.Called("card.SetComplete 0"));
  EXPECT_FALSE(frame.Called("card.Upload"));
}

TEST(CompleteLayoutSession, AStoppedRoundIsNotComplete) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(5);
  frame.disciplineCode = L"dtl";
  frame.shooter.email = L"ann@example.org";
  CCompleteLayoutShootingSession session;
  // Two outcomes for five targets: RunSession runs out of them and reports the round as stopped by
  // the user.
  const RunResult run = RunSession(session, frame, Hits(2));
  EXPECT_FALSE(run.finished);
  EXPECT_TRUE(frame.Called("card.SetComplete 0"));
  EXPECT_FALSE(frame.Called("card.Upload"));
}

// A clay target without a shot is presented again until one is fired. A game target counts as one
// mark without any shot, so the round moves on; with kLayoutAdvance it moves on and the target
// keeps no mark.
TEST(CompleteLayoutSession, ATargetWithoutAShotComesAgain) {
  struct Case {
    const char* what;
    bool gameTarget;
    int options2;
    std::vector<Presented> presented;
  };
  const Case cases[] = {
      {"clays", false, 0, {{1, 0}, {1, 1}, {2, 0}, {2, 1}}},
      {"a game target stands on it", true, 0, {{1, 1}, {2, 1}}},
      {"advance", false, kLayoutAdvance, {{1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(2);
    frame.options2 = c.options2;
    for (LayoutTarget& t : frame.targets) {
      t.gameTargetA = c.gameTarget;
    }
    CCompleteLayoutShootingSession session;
    // The expected list picks the input: four entries need no shot and then a hit for each target,
    // two entries are reached without any shot.
    const std::vector<Outcome> outcomes = c.presented.size() == 4 ? std::vector<Outcome>{{0, 0}, {1, 1}, {0, 0}, {1, 1}}
                                                                  : std::vector<Outcome>{{0, 0}, {0, 0}};
    const RunResult run = RunSession(session, frame, outcomes);
    EXPECT_TRUE(run.finished) << c.what;
    EXPECT_EQ(run.presented, c.presented) << c.what;
  }
}

// With a game target at A the count is the number of game targets less the shots: 2 - 0 = 2, 2 - 1
// = 1, 2 - 2 = 0. A game target at B alone adds nothing.
TEST(CompleteLayoutSession, GameTargetsCountedWithoutAShot) {
  struct Case {
    bool gameA, gameB;
    int shots;
    int counted;
  };
  // counted as the frame receives it (pairs of clays get 1 for a lone shot from the base).
  const Case cases[] = {
      {true, false, 0, 1},  {true, true, 0, 2},  {true, true, 1, 1},
      {false, false, 0, 0}, {false, true, 0, 0}, {true, true, 2, 0},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(3);
    CCompleteLayoutShootingSession session;
    session.Attach(&frame, 0);
    frame.cycle.gameTargetA = c.gameA ? frame.GameTarget() : nullptr;
    frame.cycle.gameTargetB = c.gameB ? frame.GameTarget() : nullptr;
    frame.cycle.flightsLaunched = 1;
    int counted = 0;
    EXPECT_EQ(session.ScoreTarget(c.shots, 0, &counted), 0);
    EXPECT_EQ(counted, c.counted) << c.gameA << c.gameB << c.shots;
    // The count is optional: a null pointer must be accepted and the return value stays the same.
    EXPECT_EQ(session.ScoreTarget(c.shots, 0, nullptr), 0);
  }
}

TEST(CompleteLayoutSession, TwoShotsLogBothViews) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(2);
  frame.viewShots[0].kind = 0;
  frame.viewShots[1].kind = 0;
  CCompleteLayoutShootingSession session;
  // The first target's two shots give one entry for each barrel, 1 before 2. The second target has
  // no shot and logs nothing, so the count stays at 2.
  RunSession(session, frame, {{2, 1}, {0, 0}});
  ASSERT_EQ(session.GetShotLog()->GetCount(), 2);
  EXPECT_EQ(session.GetShotLog()->GetEntry(0)->barrel, 1);
  EXPECT_EQ(session.GetShotLog()->GetEntry(1)->barrel, 2);
}

TEST(CompleteLayoutSession, RandomDrawsStayWithinTheOrder) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(10);
  frame.options = kLayoutRandomOrder;
  CCompleteLayoutShootingSession session;
  const RunResult run = RunSession(session, frame, Hits(300));
  EXPECT_FALSE(run.finished);  // a random round ends when the shooter stops it
  // Indexed by target number, so there are 11 places for 10 targets and place 0 stays unused.
  std::vector<int> seen(11, 0);
  for (const Presented& p : run.presented) {
    ASSERT_GE(p.target, 1);
    ASSERT_LE(p.target, 10);
    ++seen[static_cast<size_t>(p.target)];
  }
  for (int t = 1; t <= 10; ++t) {
    // With even draws the chance that one of the ten is missing after 300 is about 2 in 10 to the
    // 13th, so a zero here points to the drawing and not to bad luck.
    EXPECT_GT(seen[static_cast<size_t>(t)], 0) << t;
  }
  EXPECT_GE(frame.random.draws, 301);  // the first target is drawn too
  // A drawn number at the top of the range is drawn again, not folded onto the low targets.
  frame.random.script = {32767, 32765, 3};
  session.SelectTarget(1);
  EXPECT_EQ(frame.cycle.currentTarget, 4);
}

TEST(CompleteLayoutSession, AShuffledOrderKeepsItsTargets) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    FakeSessionFrame frame;
    frame.random = vk::testing::ScriptedRandom(seed);
    std::vector<LayoutTarget> targets(6);
    for (int i = 0; i < 6; ++i) {
      targets[static_cast<size_t>(i)].station = i + 1;
      targets[static_cast<size_t>(i)].trapA = i + 1;
    }
    frame.SetTargets(targets);
    // Targets 2 and 6 stand here twice, 3 and 4 not at all. The sorted comparison at the end
    // therefore tells a mere change of order from one that loses, doubles or adds a target.
    frame.order = CTargetRound({L"#Round", L"1", L"2", L"2", L"5", L"6", L"6"});
    frame.options = kLayoutShuffle;
    frame.listOffset = 3;  // the round entries and the separator ahead of target 1
    CCompleteLayoutShootingSession session;
    const RunResult run = RunSession(session, frame, Hits(6));
    EXPECT_TRUE(run.finished);
    // The shuffled round's first target is selected in the main form's list and made current.
    const auto listed = std::find_if(frame.calls.begin(), frame.calls.end(),
                                     [](const std::string& c) { return c.rfind("SelectTargetListItem", 0) == 0; });
    ASSERT_NE(listed, frame.calls.end());
    // A shuffled order that begins with target 5, for example, selects item 8.
    EXPECT_EQ(*listed, "SelectTargetListItem " + std::to_string(frame.order.GetTarget(0) + 3));
    std::vector<int> shot;
    shot.reserve(run.presented.size());
    for (const Presented& p : run.presented) {
      shot.push_back(p.target);
    }
    // The session shuffles the frame's own order in place, so after the round `frame.order` still
    // holds the sequence that was shot.
    EXPECT_EQ(std::vector<std::int32_t>(shot.begin(), shot.end()), frame.order.Targets()) << seed;
    std::sort(shot.begin(), shot.end());
    EXPECT_EQ(shot, (std::vector<int>{1, 2, 2, 5, 6, 6})) << seed;
  }
}

TEST(CompleteLayoutSession, AnEmptyOrderAtTheShuffleSelectsNothing) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(3);
  frame.order = CTargetRound();
  frame.options = kLayoutShuffle;
  CCompleteLayoutShootingSession session;
  session.Attach(&frame, 0);
  frame.calls.clear();
  EXPECT_EQ(session.Start(&frame), 0);
  for (const std::string& call : frame.calls) {
    EXPECT_EQ(call.find("Select"), std::string::npos) << call;
  }
  // With nothing to shuffle, no random number may be drawn either.
  EXPECT_EQ(frame.random.draws, 0);
  // Without an order the targets follow one another until the layout ends.
  frame.cycle.currentTarget = 2;
  // There are three targets: from 2 the session goes on to 3, and after that the false ends the
  // round.
  EXPECT_TRUE(session.SelectTarget(1));
  EXPECT_EQ(frame.cycle.currentTarget, 3);
  EXPECT_FALSE(session.SelectTarget(1));
}

TEST(CompleteLayoutSession, GeneratedTrapDisciplinesAreBuiltAtStart) {
  struct Case {
    int options;
    Strings calls;
  };
  // With both options set the Olympic trap goes first and the random trap's steps are left out,
  // the refilled stand combo and the score card among them.
  const Case cases[] = {
      {kLayoutOlympicTrap, {"BuildOlympicTrapTargets", "SelectTargetTraps"}},
      {kLayoutRandomTrap, {"BuildRandomTrapTargets", "FillStandCombo", "UpdateScoreCard", "SelectTargetTraps"}},
      {kLayoutOlympicTrap | kLayoutRandomTrap, {"BuildOlympicTrapTargets", "SelectTargetTraps"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(3);
    frame.options = c.options;
    // With a card already there, Start does not create one. The card writes to the frame's own
    // call list, so the order between card calls and frame calls is checked as well.
    frame.onlineCard = std::make_unique<vk::testing::FakeOnlineScorecard>(frame.calls);
    CCompleteLayoutShootingSession session;
    session.Attach(&frame, 0);
    frame.calls.clear();
    ASSERT_EQ(session.Start(&frame), 0);
    Strings expected = {"CheckFlightData", "card.SetShooter", "card.Reset"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(frame.calls, expected) << c.options;
  }
}

// The announcement at a change of stand: order 1, 2 with a round score of 7.
TEST(CompleteLayoutSession, StandChangeAnnouncements) {
  const Strings scoreThenNext = {"Score.wav", "*400", "7.wav", "*1000", "NextTarget.wav"};
  const Strings scoreOnly = {"Score.wav", "*400", "7.wav", "*1000"};
  const Strings next = {"NextTarget.wav"};
  struct Case {
    int speech;
    int options;
    Strings sounds;  // empty: nothing played
  };
  // Level 0 is silent, level 1 names only the next target, and levels 2 and 3 put the score ahead
  // of it. Shuffling drops the score, and 0x8000 drops the next target at both levels it is tried
  // with, so the two together leave nothing at level 2. The bit 0x4 silences level 1 but takes
  // nothing from level 2.
  const Case cases[] = {
      {0, 0, {}},
      {0, kLayoutShuffle, {}},
      {1, 0, next},
      {1, 0x8000, {}},
      {1, 0x4, {}},  // trench, one of the bits 0x8206
      {1, kLayoutShuffle, next},
      {2, 0, scoreThenNext},
      {2, 0x4, scoreThenNext},
      {2, 0x8000, scoreOnly},
      {2, kLayoutShuffle, next},
      {2, kLayoutShuffle | 0x8000, {}},
      {3, 0, scoreThenNext},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(2);
    frame.settings.SpeechLevel = c.speech;
    frame.options = c.options;
    CCompleteLayoutShootingSession session;
    session.Attach(&frame, 0);
    frame.cycle.roundScore = 7;
    // With two single targets in order the stand changes between them, which sets off the
    // announcement and clears the 7.
    EXPECT_TRUE(session.SelectTarget(1));
    EXPECT_EQ(frame.cycle.currentTarget, 2);
    EXPECT_EQ(frame.cycle.roundScore, 0);  // reset also when nothing was said
    SCOPED_TRACE("speech " + std::to_string(c.speech) + " options " + std::to_string(c.options));
    if (c.sounds.empty()) {
      EXPECT_TRUE(frame.sequences.empty());
    } else {
      ASSERT_EQ(frame.sequences.size(), 1u);
      EXPECT_EQ(frame.sequences[0], c.sounds);
      EXPECT_EQ(frame.sequenceFlags[0], 0x20002u);
    }
  }
}

// Both places in the order hold target 3, so the position moves on while the target stays. In the
// plain order that is no change of stand: nothing is said and the round score of 4 is kept. When
// shuffled, it is treated as a new target, with the announcement and the score back at 0.
TEST(CompleteLayoutSession, TheSameTargetAgainIsAnnouncedOnlyWhenShuffled) {
  for (int options : {0, static_cast<int>(kLayoutShuffle)}) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(3);
    frame.order = CTargetRound({L"#Round", L"3", L"3"});
    frame.settings.SpeechLevel = 1;
    frame.options = options;
    CCompleteLayoutShootingSession session;
    session.Attach(&frame, 1);
    frame.cycle.roundPosition = 0;
    frame.SelectTarget(3, -1);
    frame.cycle.roundScore = 4;
    EXPECT_TRUE(session.SelectTarget(1));
    EXPECT_EQ(frame.cycle.currentTarget, 3);
    if (options == 0) {
      EXPECT_TRUE(frame.sequences.empty());
      EXPECT_EQ(frame.cycle.roundScore, 4);
    } else {
      EXPECT_EQ(frame.sequences, std::vector<Strings>{{"NextTarget.wav"}});
      EXPECT_EQ(frame.cycle.roundScore, 0);
    }
  }
}

TEST(CompleteLayoutSession, EndOfRoundAnnouncements) {
  struct Case {
    int speech;
    int flags;
    Strings sounds;
  };
  // The 5 is the round score and the 20 the whole score, as passed to OnFinished; level 2 speaks
  // both, level 1 only the end of the round. A stop by the user changes nothing, but with nothing
  // counted no sound is played at either level.
  const Case cases[] = {
      {0, 0, {}},
      {1, 0, {"RoundComplete.wav"}},
      {1, kFinishedByUser, {"RoundComplete.wav"}},
      {1, kFinishedNothingCounted, {}},
      {2, 0, {"Score.wav", "*400", "5.wav", "*1000", "RoundComplete.wav", "FinalScore.wav", "*600", "20.wav"}},
      {2, kFinishedNothingCounted | kFinishedByUser, {}},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.SetSingleTargets(2);
    frame.settings.SpeechLevel = c.speech;
    CCompleteLayoutShootingSession session;
    session.Attach(&frame, 0);
    frame.calls.clear();
    session.OnFinished(20, 5, c.flags);
    SCOPED_TRACE("speech " + std::to_string(c.speech) + " flags " + std::to_string(c.flags));
    if (c.sounds.empty()) {
      EXPECT_TRUE(frame.sequences.empty());
    } else {
      EXPECT_EQ(frame.sequences, std::vector<Strings>{c.sounds});
    }
    // The score text comes first in every case, also when nothing was counted; the closing
    // notification is then left out.
    EXPECT_EQ(frame.calls.front(), "ShowScoreText");
    EXPECT_EQ(frame.Called("ShowNotification msg690 [] 2"), (c.flags & kFinishedNothingCounted) == 0);
  }
}

TEST(CompleteLayoutSession, ClosingNotificationLinkAndArcadeResult) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(2);
  // The share link option puts message 695 into the closing notification, where the other tests
  // have empty brackets.
  frame.options = kLayoutShareLink;
  frame.arcade = std::make_unique<vk::testing::FakeArcadeGame>();
  CCompleteLayoutShootingSession session;
  session.Attach(&frame, 0);
  session.OnFinished(2, 2, 0);
  EXPECT_TRUE(frame.Called("ShowNotification msg690 [msg695] 2"));
  EXPECT_EQ(frame.arcade->shown, (std::vector<std::pair<int, int>>{{5, 18}}));
  EXPECT_EQ(frame.arcade->log, session.GetShotLog());
  // A limit on the shots changes only the second number given to the arcade game, from 18 to 128.
  // The session can be finished a second time, so one object serves both checks.
  frame.cycle.shotsAllowed = 5;
  session.OnFinished(2, 2, 0);
  EXPECT_EQ(frame.arcade->shown.back(), (std::pair<int, int>{5, 128}));
}

TEST(CompleteLayoutSession, StatisticsOfTheRound) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(2);
  int user = 0;
  frame.shooter.user = reinterpret_cast<CUserDetails*>(&user);
  CCompleteLayoutShootingSession session;
  session.Attach(&frame, 0);
  // All seven codes return 0, and just one of them may ask for statistics: the count of 1 below
  // would also catch a second code that does.
  for (int code = 1; code <= 7; ++code) {
    EXPECT_EQ(session.OnFrameEvent(code, nullptr), 0);
  }
  ASSERT_EQ(frame.statistics.size(), 1u);
  const StatisticsRequest& request = frame.statistics[0];
  // The layout's name goes into the title through message 621 and is also the single entry in the
  // list of layouts.
  EXPECT_EQ(U8(request.title), "msg621[Sporting One]");
  EXPECT_EQ(request.shooter, frame.shooter.user);
  EXPECT_EQ(request.log, session.GetShotLog());
  ASSERT_EQ(request.layouts.size(), 1u);
  EXPECT_EQ(U8(request.layouts[0]), "Sporting One");
}

TEST(CompleteLayoutSession, AttachPreparesTheLayoutSession) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(3);
  frame.SelectTarget(2, 1);
  frame.calls.clear();
  CCompleteLayoutShootingSession keep;
  // Option 1 is passed on to the frame and leaves target 2 current. The second session takes the
  // same frame with option 0, which puts it back to target 1 and position 0.
  keep.Attach(&frame, 1);
  EXPECT_EQ(frame.calls, Strings{"PrepareLayoutSession 1"});
  EXPECT_EQ(frame.cycle.currentTarget, 2);
  CCompleteLayoutShootingSession fresh;
  fresh.Attach(&frame, 0);
  EXPECT_EQ(frame.cycle.currentTarget, 1);
  EXPECT_EQ(frame.cycle.roundPosition, 0);
}

}  // namespace
