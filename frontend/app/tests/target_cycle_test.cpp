#include "app/target_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/frame_core.h"
#include "app/frame_session.h"
#include "app/frame_session_rifle.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "data/gun_details.h"
#include "data/layout_items.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/app_platform.h"
#include "memory_platform.h"
#include "sessions/shooting_session.h"

namespace {

using namespace cycle_test;

// ---- selection ------------------------------------------------------------------------------

TEST(TargetSelection, RecordsStationsTrapsAndTheLimit) {
  Cycle c;
  struct Case {
    int target;
    bool selected;
    int station, trapA, trapB, kind, current;
  } cases[] = {
      {3, true, 6, 4, 5, 1, 3},
      {0, true, 1, 1, 0, 0, 0},   // no target: the first record, current stays 0
      {5, false, 1, 1, 0, 0, 0},  // beyond the count: nothing changes
      {4, true, 3, 0, 2, 0, 4},
  };
  for (const Case& k : cases) {
    c.j.calls.clear();
    EXPECT_EQ(c.core.SelectTarget(k.target, 0), k.selected) << k.target;
    EXPECT_EQ(c.core.CycleState().currentStation, k.station) << k.target;
    EXPECT_EQ(c.core.CycleState().trapA, k.trapA) << k.target;
    EXPECT_EQ(c.core.CycleState().trapB, k.trapB) << k.target;
    EXPECT_EQ(c.core.CycleState().targetKind, k.kind) << k.target;
    EXPECT_EQ(c.core.CycleState().currentTarget, k.current) << k.target;
    EXPECT_EQ(c.core.CycleState().shotsAllowed, 2) << k.target;
    EXPECT_EQ(c.j.calls.empty(), !k.selected) << k.target;
  }
  // Target 0 passes index 0 for the stand and the target to the views.
  c.j.calls.clear();
  c.core.SelectTarget(0, 0);
  EXPECT_TRUE(c.j.Has("shooter 0 0"));
  EXPECT_TRUE(c.j.Has("camera 0 0"));
}

TEST(TargetSelection, RefreshDeletesSceneObjectsByModeAndStopMotion) {
  struct Case {
    int refresh, mode;
    bool stopMotion, deleted;
  } cases[] = {
      {1, 1, false, true},   {1, 2, false, true},   {1, 4, false, true},  {1, 5, false, true},  {0, 1, false, false},
      {0, 2, false, false},  {0, 4, false, false},  {0, 5, false, false}, {-1, 1, false, true}, {-1, 2, false, false},
      {-1, 4, false, false}, {-1, 5, false, false}, {0, 2, true, true},
  };
  for (const Case& k : cases) {
    Cycle c;
    if (k.mode != 1) c.SessionMode(k.mode, false);
    if (k.stopMotion) ASSERT_TRUE(c.core.TargetCyclePart().EnterStopMotion());
    ASSERT_EQ(c.core.CycleState().sessionMode, k.mode);
    c.j.calls.clear();
    c.core.SelectTarget(1, k.refresh);
    EXPECT_EQ(c.j.Has("deleteScene"), k.deleted) << k.refresh << " " << k.mode << " " << k.stopMotion;
    EXPECT_FALSE(c.core.TargetRun().StopMotionActive());
  }
}

TEST(TargetSelection, TrenchTrapsAreEquallyLikelyWithTheirStationAngles) {
  Cycle c;
  // Stations 1..5 and 6 for targets 5..10 (trap A drawn anew each time).
  std::wstring trench = kCyclePlaces + kCycleTargets + L"#Options trench\r\n";
  for (int s = 1; s <= 6; ++s) trench += L"#Target \"Trench\", " + std::to_wstring(s) + L", 1, 0, 0, S, 33\r\n";
  c.LoadLayout(trench);
  const double angles[5] = {71.5651, 80.5377, 90.0, 99.4623, 108.4349};
  for (int s = 1; s <= 6; ++s) {
    c.core.SelectTarget(4 + s, 0);
    EXPECT_DOUBLE_EQ(c.core.CurrentLayout().GetTarget(4 + s)->viewAngle, s <= 5 ? angles[s - 1] : 33.0) << s;
  }
  // Every draw 0..32764 maps five to one; draws above are drawn again.
  std::map<int, int> seen;
  for (int r = 0; r < 32765; ++r) {
    c.j.calls.clear();
    c.clock.randoms = {r};
    c.core.SelectTarget(5, 0);
    ++seen[c.core.CycleState().trapA];
  }
  ASSERT_EQ(seen.size(), 5u);
  for (auto& [trap, count] : seen) EXPECT_EQ(count, 6553) << trap;
  c.clock.randoms = {32767, 32765, 2};
  c.core.SelectTarget(5, 0);
  EXPECT_EQ(c.core.CycleState().trapA, 3);
  EXPECT_TRUE(c.clock.randoms.empty());
}

// The current traps loaded into the unit: a flight the unit cannot reach (13) is remembered as the
// game target warning, which the start check shows at once (and a session's start then refuses);
// the next preparation forgets it.
TEST(TargetSelection, AnUnreachableFlightIsRememberedForTheWarning) {
  Cycle c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.engine.loadResult = 13;
  EXPECT_EQ(c.core.PrepareCurrentTargets(true), 13);
  EXPECT_EQ(c.core.TargetRun().GameTargetWarning() & 1, 1);
  ASSERT_EQ(c.clock.boxes.size(), 1u);
  EXPECT_EQ(c.clock.boxes[0].substr(0, 4), "m525");
  c.engine.loadResult = 0;
  EXPECT_EQ(c.core.PrepareCurrentTargets(true), 0);
  EXPECT_EQ(c.core.TargetRun().GameTargetWarning(), 0);
  EXPECT_EQ(c.clock.boxes.size(), 1u);
}

TEST(TargetSelection, TrapNamesOrTheirMissingTexts) {
  Cycle c;
  c.core.SelectTarget(4, 0);  // trap A 0, trap B 2
  EXPECT_TRUE(c.j.Has("trapNames m810|Trap2"));
  c.core.SelectTarget(1, 0);
  EXPECT_TRUE(c.j.Has("trapNames Trap1|m811"));
}

TEST(TargetSelection, CameraFollowsTheModeAndWalksWhenAsked) {
  struct Case {
    int mode;
    bool sessionRunning;
    std::string moved;
  } cases[] = {
      {0, false, ""},       {1, false, "jump 0"}, {1, true, "jump 2"},  {2, false, "jump 2"},
      {3, false, "jump 0"}, {4, false, "jump 2"}, {5, false, "jump 2"},
  };
  for (const Case& k : cases) {
    Cycle c;
    if (k.mode != 1 || k.sessionRunning) c.SessionMode(k.mode, k.sessionRunning);
    ASSERT_EQ(c.core.CycleState().sessionMode, k.mode);
    c.j.calls.clear();
    EXPECT_TRUE(c.core.SelectTarget(1, 0));
    EXPECT_EQ(c.j.Count("jump"), k.moved.empty() ? 0 : 1) << k.mode;
    if (!k.moved.empty()) {
      EXPECT_TRUE(c.j.Has(k.moved)) << k.mode;
    }
    EXPECT_EQ(c.j.Count("standCaption"), k.moved == "jump 2" ? 1 : 0) << k.mode;
  }
  // Walking from stand 1 (target 1) to stand 2 (target 2) in the main view.
  Cycle c;
  c.app.WalkBetweenStands = 1;
  c.core.SelectTarget(1, 0);
  c.j.calls.clear();
  c.core.SelectTarget(2, 0);
  EXPECT_TRUE(c.j.Has("walk 0 0 1 0 1"));
  EXPECT_EQ(c.j.Count("jump"), 0);
}

// ---- preparation ----------------------------------------------------------------------------

TEST(TargetPreparation, TrapBAloneIsLoadedIntoBothHeads) {
  Cycle c;
  c.core.SelectTarget(4, 0);
  c.j.calls.clear();
  EXPECT_EQ(c.core.TargetCyclePart().PrepareTargets(true, 0), 0);
  EXPECT_TRUE(c.j.Has("load 2 head 0 target 4"));
  EXPECT_TRUE(c.j.Has("load 2 head 1 target 4"));
  EXPECT_EQ(c.j.Count("load"), 2);
  EXPECT_EQ(c.j.Count("prepare"), 1);
  // A pair: A into head 0, B into head 1; target 0 counts as 1.
  c.core.SelectTarget(3, 0);
  c.j.calls.clear();
  c.core.TargetCyclePart().PrepareTargets(true, 0);
  EXPECT_TRUE(c.j.Has("load 4 head 0 target 3"));
  EXPECT_TRUE(c.j.Has("load 5 head 1 target 3"));
  c.core.SelectTarget(0, 0);
  c.j.calls.clear();
  c.core.TargetCyclePart().PrepareTargets(true, 0);
  EXPECT_TRUE(c.j.Has("load 1 head 0 target 1"));
  // Without loadUnit, or without an open unit, nothing reaches the heads.
  c.j.calls.clear();
  c.core.TargetCyclePart().PrepareTargets(false, 0);
  c.views.open = false;
  c.core.TargetCyclePart().PrepareTargets(true, 0);
  EXPECT_EQ(c.j.Count("load"), 0);
}

// A cycle whose game targets are journalled with the rest.
struct GameCycle {
  Journal j;
  FakeGames games{j};
  Cycle c{j, WithGames(games)};
};

TEST(TargetPreparation, AGameFlightThatFailsShowsItsBoxAndPreparesNothing) {
  GameCycle g;
  Cycle& c = g.c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(3, 5));
  c.core.SelectTarget(3, 0);
  ASSERT_NE(c.core.CycleState().gameTargetB, nullptr);
  EXPECT_EQ(c.core.CycleState().gameTargetA, nullptr);
  EXPECT_EQ(c.core.CycleState().gameTargetB->GetTargetRecord(), c.core.CurrentLayout().GetTarget(3));
  g.games.loadResult = -1;
  c.j.calls.clear();
  c.clock.boxes.clear();
  EXPECT_EQ(c.core.TargetCyclePart().PrepareTargets(true, 0), -1);
  ASSERT_EQ(c.clock.boxes.size(), 1u);
  EXPECT_EQ(c.clock.boxes[0], "Can't load flight file: Mallard||" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
  EXPECT_EQ(c.j.Count("prepare"), 0);
  EXPECT_EQ(c.j.Count("load "), 0);
}

TEST(TargetPreparation, TheSessionPreparesAndARefusalOfTrapAStops) {
  Cycle c;
  ScriptedSession& s = InstallSession(c.core, std::make_unique<ScriptedSession>(c.j));
  c.core.SelectTarget(3, 0);
  c.engine.standDisplay = 2;
  c.j.calls.clear();
  EXPECT_EQ(c.core.TargetCyclePart().PrepareTargets(true, 1), 0);
  EXPECT_TRUE(c.j.Has("session distances 6 4 5"));
  EXPECT_TRUE(c.j.Has("session prepare 4 5"));  // bit 2 added by the stand's display
  EXPECT_TRUE(c.j.Has("session prepare 5 5"));
  EXPECT_EQ(c.j.Count("prepare "), 0);  // the engine's own preparation is the session's
  EXPECT_TRUE(c.j.Has("flightTime 0"));
  EXPECT_TRUE(c.j.Has("flightTime 1"));
  s.prepareResult = 0;
  c.j.calls.clear();
  EXPECT_EQ(c.core.TargetCyclePart().PrepareTargets(true, 0), 0);
  EXPECT_EQ(c.j.Count("session prepare"), 1);
  EXPECT_EQ(c.j.Count("flightTime"), 0);
  EXPECT_EQ(c.j.Count("load"), 0);
}

// The units switched: the current target's distances are shown again, by the session when there
// is one.
TEST(TargetPreparation, SwitchingUnitsShowsTheDistancesAgain) {
  Cycle c;
  c.core.SelectTarget(3, 0);
  c.j.calls.clear();
  c.core.ToggleUnits();
  EXPECT_TRUE(c.j.Has("distances 6 4 5"));
  InstallSession(c.core, std::make_unique<ScriptedSession>(c.j));
  c.j.calls.clear();
  c.core.ToggleUnits();
  EXPECT_TRUE(c.j.Has("session distances 6 4 5"));
  EXPECT_EQ(c.j.Count("distances 6"), 0);
}

// A session that leaves its traps to the engine (the base session): the simulator view prepares
// them, with the session to adjust the launch. Nothing preparing them left the next target's
// traps unlaunched, and its play refused ("Unlaunched trap").
TEST(TargetPreparation, ASessionLeavingItsTrapsToTheEngineHasThemPreparedAndAdjustedByIt) {
  Cycle c;
  InstallSession(c.core, std::make_unique<CShootingSession>());
  c.core.SelectTarget(3, 0);
  c.engine.standDisplay = 2;
  c.j.calls.clear();
  EXPECT_EQ(c.core.TargetCyclePart().PrepareTargets(true, 1), 0);
  EXPECT_TRUE(c.j.Has("prepare 4 5 adjusted"));
  EXPECT_TRUE(c.j.Has("prepare 5 5 adjusted"));
  EXPECT_EQ(c.j.Count("prepare "), 2);
  // Without a session the frame prepares them itself, unadjusted.
  c.core.SessionControl().CloseSession();
  c.j.calls.clear();
  c.core.TargetCyclePart().PrepareTargets(true, 0);
  EXPECT_TRUE(c.j.Has("prepare 4 4"));
  EXPECT_TRUE(c.j.Has("prepare 5 4"));
}

TEST(TargetPreparation, FlightPathsUseTheClayRequestAndStopAtAnError) {
  Cycle c;
  c.core.SelectTarget(3, 0);
  c.j.calls.clear();
  EXPECT_EQ(c.core.DrawFlightPaths(), 0);
  EXPECT_EQ(c.j.calls.front(), "deletePreview");
  EXPECT_TRUE(c.j.Has("draw 4 size 44 colour 7"));
  EXPECT_TRUE(c.j.Has("draw 5 size 44 colour 7"));
  EXPECT_EQ(c.j.Count("showPreview"), 2);
  c.engine.drawErrors[4] = 9;
  c.j.calls.clear();
  EXPECT_EQ(c.core.DrawFlightPaths(), 9);
  EXPECT_EQ(c.j.Count("draw"), 1);
  EXPECT_EQ(c.j.Count("showPreview"), 0);
}

TEST(TargetPreparation, ClearShotObjectsLeavesStopMotionAndDeletesTheShots) {
  Frozen c;
  c.Selected(1);
  // Stop motion in laser mode, the single clay frozen halfway: its pattern and its marker drawn.
  ASSERT_TRUE(c.core.TargetCyclePart().EnterStopMotion());
  ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(512, nullptr, 2));
  ASSERT_EQ(c.core.TargetRun().StopMotionMode(), 2);
  const int pattern = c.core.TargetRun().ShotObject(0), marker = c.core.TargetRun().ShotMarkerObject();
  ASSERT_NE(pattern, 0);
  ASSERT_NE(marker, 0);
  c.j.calls.clear();
  c.core.TargetCyclePart().ClearShotObjects();
  EXPECT_EQ(c.j.calls,
            (std::vector<std::string>{"resetStopMotion", "simStop 19", "deleteShot " + std::to_string(pattern),
                                      "deleteMarker " + std::to_string(marker)}));
  EXPECT_FALSE(c.core.TargetRun().StopMotionActive());
  EXPECT_EQ(c.core.TargetRun().StopMotionMode(), 0);
  EXPECT_EQ(c.core.TargetRun().ShotObject(0) + c.core.TargetRun().ShotObject(1) + c.core.TargetRun().ShotMarkerObject(),
            0);
  c.j.calls.clear();
  c.core.TargetCyclePart().ClearShotObjects();
  EXPECT_TRUE(c.j.calls.empty());
}

TEST(TargetPreparation, CheckFlightDataWarnsOnlyWithBitZero) {
  GameCycle g;
  Cycle& c = g.c;
  EXPECT_EQ(c.core.CheckFlightData(), 0);
  EXPECT_TRUE(c.clock.boxes.empty());
  // A game target without a flight whose traps the unit cannot reach: the run sets bit 0.
  c.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(1, 1));
  c.engine.reach = false;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.core.RunTarget(0);
  ASSERT_EQ(c.core.TargetRun().GameTargetWarning(), 1);
  c.clock.boxes.clear();
  EXPECT_EQ(c.core.CheckFlightData(), 1);
  ASSERT_EQ(c.clock.boxes.size(), 1u);
  EXPECT_EQ(c.clock.boxes[0], "m525|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
}

// A layout fitted to the room: preparing a target has the simulator view place its traps by the
// anchor points (target 0 counts as 1), and what could not be placed is shown when the target is
// chosen from the list. A rifle target and a layout without anchor points keep the list as it is.
TEST(TargetPreparation, TheTargetsTrapsAreAnchoredAndWhatFailedIsShownWhenChosen) {
  Cycle c;
  c.engine.anchorErrors = {{2, 168, L"Room peg 1"}};
  c.core.PrepareTargets(4, 2, 0, 0);
  EXPECT_EQ(c.j.Count("anchor"), 0);  // the fixture's layout has no anchor points
  c.LoadLayout(
      L"#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
      L"#Anchor \"Left\", L, -2.5, 4, -0.8, 1.6, 2.2, 1\r\n"
      L"TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
      L"TRAP 2, \"Two\", 5, 20, 1, -5, 60, 0, 25, 3, 3, 3, 0\r\n"
      L"#Target \"Pair\", 1, 1, 2, 0, S, 0, L\r\n");
  ASSERT_GT(c.core.CurrentLayout().GetAnchorPointCount(), 0);
  ASSERT_TRUE(c.core.SelectTarget(0, 0));
  c.j.calls.clear();
  c.core.PrepareTargets(1, 2, 0, 0);
  EXPECT_TRUE(c.j.Has("anchor 1 2 target 1"));
  ASSERT_EQ(c.core.AnchorErrors().size(), 1u);
  EXPECT_EQ(c.core.AnchorErrors()[0].error, 168);
  c.panels.itemData[1] = 1;
  c.core.OnTargetSelected(1);
  EXPECT_TRUE(c.j.Has("anchorErrors 1"));
  // Nothing failed: nothing shown.
  c.engine.anchorErrors.clear();
  c.j.calls.clear();
  c.core.OnTargetSelected(1);
  EXPECT_TRUE(c.j.Has("anchor 1 2 target 1"));
  EXPECT_EQ(c.j.Count("anchorErrors"), 0);
}

TEST(TargetPreparation, ARoundEntryOfTheListSelectsItsRoundAndTargetZero) {
  Cycle c;
  c.panels.itemData[0] = -1;
  c.panels.itemData[3] = 2;
  c.core.OnTargetSelected(3);
  EXPECT_EQ(c.core.CycleState().currentTarget, 2);
  c.core.OnTargetSelected(0);
  EXPECT_EQ(c.core.CycleState().currentTarget, 0);
  EXPECT_EQ(c.core.CycleState().currentRound, 0);
  ASSERT_NE(c.core.CycleState().roundOrder, nullptr);
  EXPECT_EQ(c.core.CycleState().roundOrder->GetTargetCount(), 4);
  EXPECT_TRUE(c.j.Has("mainPane"));
}

// ---- running ----------------------------------------------------------------------------------

TEST(TargetRun, PlayFlagsTable) {
  struct Case {
    PlayFlagsInput in;
    unsigned flags;
  } cases[] = {
      {{}, 0x200},
      {{2}, 0x201},
      {{3}, 0x201},
      {{1}, 0x200},
      {{0, 1}, 0x600},
      {{0, 0, 2}, 0x202},
      {{0, 0, 0, -1}, 0x260},
      {{0, 0, 0, 4, 5}, 0x228},
      {{0, 0, 0, 5, 5}, 0x268},
      {{0, 0, 0, 0, 0, true, false}, 0xA00},                 // projector, no simulator
      {{0, 0, 0, 0, 0, true, true, 3u << 2}, 0xA00},         // arcade mode 3
      {{0, 0, 0, 0, 0, true, true, 0, true}, 0xA00},         // a game target
      {{0, 0, 0, 0, 0, true, true, 4u << 2, false}, 0xA00},  // arcade mode 4
      {{0, 0, 0, 0, 0, true, true, 0, false}, 0x200},
      {{0, 0, 0, 0, 0, true, true, 0, true, true, true}, 0x200},            // rifle, bird A without flight
      {{0, 0, 0, 0, 0, false, true, 0, true, false, false, true}, 0x1200},  // standing targets
  };
  for (const Case& k : cases) EXPECT_EQ(SimPlayFlags(k.in), k.flags) << std::hex << k.flags;
}

// Only a plinking layout shot as a layout has standing targets; one of its targets practised
// alone flies.
TEST(TargetRun, PlinkingTargetsStandOnlyInTheLayoutsSession) {
  EXPECT_TRUE(PlinkingTargetsStand(layout::kStatic, kSessionCompleteLayout));
  EXPECT_TRUE(PlinkingTargetsStand(layout::kPopup, kSessionCompleteLayout));
  EXPECT_TRUE(PlinkingTargetsStand(layout::kLight, kSessionCompleteLayout));
  EXPECT_FALSE(PlinkingTargetsStand(layout::kStatic, kSessionSingleTarget));
  EXPECT_FALSE(PlinkingTargetsStand(0, kSessionCompleteLayout));
}

TEST(TargetRun, LaunchModeAndAcousticRelease) {
  struct Case {
    bool continuing;
    double interval;
    int overrideSetting;
    std::string play, acoustic;
  } cases[] = {
      {false, 0, 0, "mode 3", "acoustic 1 0"}, {true, 0, 0, "mode 1", "acoustic 1 2000"},
      {false, 4, 0, "mode 1", "acoustic 0 0"}, {true, 4, 0, "mode 1", "acoustic 0 2000"},
      {false, 4, 1, "mode 3", "acoustic 1 0"},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.app.InterShotDelay = 2;
    c.app.AutoReleaseInterval = k.interval;
    c.app.AutoReleaseOverride = k.overrideSetting;
    c.core.SelectTarget(1, 0);
    if (k.continuing) {
      // A session's target ended: the session goes on with its next target, continuing.
      c.StartSession();
      c.j.calls.clear();
      c.core.ContinueSession();
    } else {
      c.j.calls.clear();
      c.core.RunTarget(0);
    }
    EXPECT_TRUE(c.j.Has("play 1 0 0x200 " + k.play + " heads 0x3f speed 1.00 step 20"))
        << k.continuing << k.interval << " " << ::testing::PrintToString(c.j.calls);
    EXPECT_TRUE(c.j.Has(k.acoustic)) << k.continuing << k.interval;
    EXPECT_TRUE(c.core.TargetRun().ReleasePending());
    EXPECT_TRUE(c.core.TargetRun().TargetPresented());
  }
}

TEST(TargetRun, StatusTexts) {
  struct Case {
    int mode;
    double interval;
    int playOptions;
    std::string status;
  } cases[] = {
      {3, 5, 0, "status m462|Single"},
      {1, 5, 0, "status m464|Single"},
      {1, 0, layout::kAutoRelease, "status m464|Single"},
      {1, 0, 0, "status m450|Single"},
      {1, -3, 0, "status m450|Single"},
  };
  for (const Case& k : cases) {
    Cycle c;
    if (k.mode != 1) c.SessionMode(k.mode, true);
    c.app.AutoReleaseInterval = k.interval;
    if (k.playOptions == layout::kAutoRelease) c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options autorelease\r\n");
    c.core.SelectTarget(1, 0);
    c.core.RunTarget(0);
    EXPECT_TRUE(c.j.Has(k.status)) << k.mode << " " << k.interval;
  }
}

TEST(TargetRun, RoundAndPairTexts) {
  Cycle c;
  // The layout shot in its round "R1" (1, 1, 2, 3), each target advancing it ("advance"): target
  // 1, 1 again, then 2.
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Round \"R1\", 0, 1, 1, 2, 3\r\n#Options advance\r\n");
  c.StartSession(kSessionCompleteLayout);
  ASSERT_EQ(c.core.CycleState().roundOrder, c.core.GetLayout()->GetSquadOrder(0));
  c.core.ContinueSession();
  ASSERT_EQ(c.core.CycleState().roundPosition, 1);
  // Round text (715: target 1 came up twice so far).
  EXPECT_TRUE(c.j.Has("viewStatus m715|Single|Stand 1|2|R1|m11|1|1"));
  c.j.calls.clear();
  c.core.ContinueSession();
  ASSERT_EQ(c.core.CycleState().currentTarget, 2);
  // Round text (count 1 after the first 715), then the pair order (710, trap B first 712).
  EXPECT_TRUE(c.j.Has("viewStatus m715|Following|Stand 2|1|R1|m11|2|2m710|Trap2|Trap3 m712|Trap2|Trap3"));
  // A squad shows 717 whatever the count; a simultaneous pair in report order shows 713.
  c.core.ContinueSession();
  ASSERT_EQ(c.core.CycleState().roundPosition, 3);
  c.SessionMode(kSessionSquad, true);
  c.j.calls.clear();
  c.core.SelectTarget(3, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("viewStatus m717|Simultaneous|Stand 6|1|R1|m11|3|6\r\n\r\nm713"));
  // One head: no pair text; alone, the target shows no round text either.
  c.SessionMode(kSessionSingleTarget, false);
  c.j.calls.clear();
  c.engine.deviceType = 1;
  c.core.RunTarget(0);
  EXPECT_EQ(c.j.Count("viewStatus"), 0);
  // A pair with trap A first on two heads: 711.
  c.engine.deviceType = 2;
  c.LoadLayout(CycleLayoutWith(2, L"#Target \"Following\", 2, 2, 3, 2, F1.5, 0"));
  c.core.SelectTarget(2, 0);
  c.j.calls.clear();
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("viewStatus m710|Trap2|Trap3 m711|Trap2|Trap3"));
}

// A target ended after a shot is booked on the access user's account (a pair per clay: two
// flights), unless the session charged it itself.
TEST(TargetRun, CreditsAreBookedUnlessTheSessionChargedThem) {
  for (bool sessionCharges : {false, true}) {
    SCOPED_TRACE(sessionCharges ? "the session charges" : "the frame books");
    UserAccessFile::ResetCache();
    Cycle c;
    const AccessShooter ann = AnnsAccount(c, kPayPerClay, -5);
    CUserDetails* user = AddShooter(c.app, L"Ann");
    user->UserID = ann.userId;
    c.core.SetShooter(user, nullptr, 2);     // the access file's current user too
    ASSERT_TRUE(c.core.SelectTarget(3, 0));  // a simultaneous pair on two heads
    ScriptedSession& s = c.StartScripted();
    s.chargeResult = sessionCharges ? 1 : 0;
    c.core.RunTarget(0);
    c.core.ReleaseTarget(true);
    ASSERT_EQ(c.core.CycleState().flightsLaunched, 2);
    ASSERT_TRUE(c.ShotAt(4));
    c.j.calls.clear();
    c.core.EndTarget(-1);
    EXPECT_TRUE(c.j.Has("session charge 2"));
    UserAccessFile record(c.app, &ann);
    ASSERT_TRUE(record.LoadCurrentUserLevel());
    EXPECT_EQ(record.GetCredits(), sessionCharges ? -5 : -3);
  }
  UserAccessFile::ResetCache();
}

TEST(TargetRun, APlayErrorIsReportedAndArmsNothing) {
  Cycle c;
  c.app.AutoReleaseInterval = 3;
  c.engine.playResult = 41;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_EQ(c.clock.errors, std::vector<std::string>{"41 RunTarget"});
  EXPECT_FALSE(c.core.TargetRun().ReleasePending());
  EXPECT_EQ(c.j.Count("acoustic"), 0);
  EXPECT_TRUE(c.clock.timers.empty());
}

TEST(TargetRun, TheSessionsOwnChoiceSkipsThePlayAndMaySilenceTheCall) {
  Cycle c;
  ScriptedSession& s = InstallSession(c.core, std::make_unique<ScriptedSession>(c.j));
  s.nextTarget = 2;
  s.acousticChoice = 0;
  s.speed = 0.8;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_EQ(c.j.Count("play"), 0);
  EXPECT_TRUE(c.j.Has("session event 3"));
  EXPECT_TRUE(c.j.Has("acoustic 0 0"));
  EXPECT_DOUBLE_EQ(c.core.TargetRun().Speed(), 0.8);
  c.core.RunTarget(150);
  EXPECT_DOUBLE_EQ(c.core.TargetRun().Speed(), 1.5);
}

TEST(TargetRun, AGameTargetWithoutFlightOutOfReachWarns) {
  GameCycle g;
  Cycle& c = g.c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(1, 1));
  c.engine.reach = false;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("sequence 0"));
  EXPECT_EQ(c.core.TargetRun().GameTargetWarning(), 1);
  EXPECT_EQ(c.clock.boxes.size(), 1u);
}

TEST(TargetRun, TrialAndContinuedTargets) {
  Cycle c;
  c.core.SelectTarget(3, 0);  // a simultaneous pair on two heads
  c.j.calls.clear();
  EXPECT_EQ(c.core.TargetCyclePart().RunTrialTarget(150), 0);
  EXPECT_TRUE(c.j.Has("play 4 5 0x260 mode 0 heads 0x3f speed 1.50 step 20"));
  EXPECT_TRUE(c.j.Has("acoustic 1 0"));
  EXPECT_EQ(c.core.CycleState().flightsLaunched, 2);
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());
  EXPECT_FALSE(c.core.TargetRun().TargetPresented());
  c.engine.playResult = 12;
  EXPECT_EQ(c.core.TargetCyclePart().RunTrialTarget(0), 12);
  EXPECT_EQ(c.clock.errors.back(), "12 RunTrialTarget");
  c.views.open = false;
  EXPECT_EQ(c.core.TargetCyclePart().RunTrialTarget(0), 0);
  // Continuing: mode 1, then released at once without clearing the target's counts (a following
  // pair whose first flight has ended).
  Cycle d;
  d.Armed(2);
  d.core.ReleaseTarget(true);
  d.core.EndPart().OnFlightEnded(3);
  ASSERT_EQ(d.core.TargetRun().FlightsEnded(), 1);
  d.j.calls.clear();
  d.core.TargetCyclePart().ContinueTarget();
  EXPECT_TRUE(d.j.Has("play 2 3 0x200 mode 1 heads 0x3f speed 1.00 step 20"));
  EXPECT_LT(d.j.Index("play 2 3 0x200 mode 1 heads 0x3f speed 1.00 step 20"), d.j.Index("launch"));
  EXPECT_EQ(d.core.TargetRun().FlightsEnded(), 1);
  d.engine.playResult = 3;
  d.j.calls.clear();
  d.core.TargetCyclePart().ContinueTarget();
  EXPECT_EQ(d.clock.errors, std::vector<std::string>{"3 ContinueTarget"});
  EXPECT_EQ(d.j.Count("launch"), 0);
}

TEST(TargetRun, LaserHintOnTwoHeadsWithIdleLasers) {
  struct Case {
    int heads, target, display;
    unsigned arcade;
    std::string laser;
  } cases[] = {
      {2, 1, 0, 1, "laser 2 start"},
      {2, 1, 2, 1, "laser 1 start"},
      {2, 1, 0, 0, ""},
      {1, 1, 0, 1, ""},
      {2, 3, 0, 1, ""},  // a pair
  };
  for (const Case& k : cases) {
    Cycle c;
    c.engine.deviceType = k.heads;
    c.engine.standDisplay = k.display;
    c.app.ArcadeOptions = k.arcade;
    c.core.SelectTarget(k.target, 0);
    c.j.calls.clear();
    c.core.RunTarget(0);
    EXPECT_EQ(c.j.Count("laser"), k.laser.empty() ? 0 : 1) << k.heads << k.target << k.display << k.arcade;
    if (!k.laser.empty()) {
      EXPECT_TRUE(c.j.Has(k.laser));
    }
  }
}

// A pair with a bird on trap B presented on a one-head unit: the unit shows the second clay after
// the first, so the bird is told to follow trap A, whose flight lasts as long as it was prepared.
// Two heads fly both at once: nothing to follow.
TEST(TargetRun, OnOneHeadTheSecondBirdFollowsTrapA) {
  for (int heads : {1, 2}) {
    GameCycle g;
    Cycle& c = g.c;
    c.engine.deviceType = heads;
    c.engine.flightTimes[0] = 1.25;
    c.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(3, 5));
    ASSERT_TRUE(c.core.SelectTarget(3, 0));
    ASSERT_NE(c.core.CycleState().gameTargetB, nullptr);
    c.j.calls.clear();
    c.core.RunTarget(0);
    EXPECT_EQ(c.j.Count("follow"), heads == 1 ? 1 : 0) << heads;
    if (heads == 1) {
      EXPECT_TRUE(c.j.Has("follow 1.25"));
      EXPECT_LT(c.j.Index("flightTime 0"), c.j.Index("follow 1.25"));  // as prepared for this run
    }
  }
}

TEST(FrameTimers, TheClockShowsOnlyAReadableEngineTime) {
  Cycle c;
  c.engine.clockReadable = false;
  c.core.TargetCyclePart().OnTimer(kClockTimer);
  EXPECT_EQ(c.j.Count("clock"), 0);
}

// ---- the countdown on the fake clock -------------------------------------------------------

// A frame given an indicator that writes the countdown into its journal.
struct IndicatorFakes : FakesJournal {
  IndicatorFakes() : FakesJournal(nullptr) {}
  FakeIndicator indicator{journal};
};
struct CountdownCycle : IndicatorFakes, Cycle {
  CountdownCycle() : Cycle(journal, WithIndicator(indicator)) {}
  static WindowlessPorts WithIndicator(FakeIndicator& indicator) {
    WindowlessPorts given;
    given.countdown = &indicator;
    return given;
  }
};

TEST(TargetCountdown, TicksLeftAndTotalThenReleasesAtZero) {
  CountdownCycle c;
  c.app.AutoReleaseInterval = 2;
  c.Armed(1);  // journal cleared after RunTarget
  // RunTarget started the 100 ms timer (checked on a fresh run below).
  ASSERT_EQ(c.clock.timers.count(kCountdownTimer), 1u);
  EXPECT_EQ(c.clock.timers[kCountdownTimer], 100u);
  c.clock.now += 700;
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));
  EXPECT_TRUE(c.j.Has("panelLamp 255 1300"));
  EXPECT_TRUE(c.j.Has("indicator 1300 2000"));
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());
  c.clock.now += 1300;
  c.j.calls.clear();
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));
  EXPECT_TRUE(c.j.Has("panelLamp 255 0"));
  EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 0u);
  EXPECT_LT(c.j.Index("acoustic 0 0"), c.j.Index("launch"));
  EXPECT_FALSE(c.core.TargetRun().ReleasePending());
  EXPECT_EQ(c.j.Count("indicator"), 0);
}

TEST(TargetCountdown, RunTargetStartsItWithTheDelayOnThePanel) {
  Cycle c;
  c.app.AutoReleaseInterval = -3;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options autorelease\r\n");
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("panelDelay 3000"));
  EXPECT_TRUE(c.j.Has("timer 32 100"));
  // A negative interval alone starts nothing.
  Cycle d;
  d.app.AutoReleaseInterval = -3;
  d.core.SelectTarget(1, 0);
  d.core.RunTarget(0);
  EXPECT_EQ(d.j.Count("timer"), 0);
  EXPECT_EQ(d.j.Count("panelDelay"), 0);
}

TEST(TargetCountdown, ASessionEndedMeanwhileClearsTheIndicatorWithoutReleasing) {
  CountdownCycle c;
  c.app.AutoReleaseInterval = 2;
  c.Armed(1);
  c.core.FinishSession(false);  // the session ended by itself meanwhile
  c.j.calls.clear();
  c.clock.now += 5000;
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));
  EXPECT_EQ(c.j.calls, (std::vector<std::string>{"kill 32", "indicator -1 0"}));
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());
}

// A session's game target presented, its random countdown at half of 4 s.
void PresentGameTarget(Cycle& c) {
  c.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(1, 1));
  c.clock.random = 16384;
  c.core.SelectTarget(1, 0);
  c.StartSession();  // its target runs at once
}

TEST(TargetCountdown, AGameTargetWaitsARandomDelayOrTheShooterOnAPracticalLayout) {
  GameCycle g;
  Cycle& c = g.c;
  PresentGameTarget(c);
  EXPECT_TRUE(c.j.Has("timer 32 2000"));
  c.j.calls.clear();
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));  // left is 0 for game targets
  EXPECT_TRUE(c.j.Has("launch"));
  // Practical layout, negative interval: no timer, the target waits for the shooter.
  GameCycle h;
  Cycle& d = h.c;
  d.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(1, 1) + L"#Options practical\r\n");
  d.app.AutoReleaseInterval = -1;
  d.core.SelectTarget(1, 0);
  d.core.RunTarget(0);
  EXPECT_EQ(d.j.Count("timer"), 0);
  EXPECT_TRUE(d.core.TargetRun().ReleasePending());
}

// A game bird released by the shooter's call before its random countdown ran out: the release
// ends the countdown, and a tick already queued neither disarms nor forgets the kept shots.
TEST(TargetCountdown, AGameTargetReleasedByTheCallKeepsItsShotsWhenTheCountdownWouldHaveEnded) {
  GameCycle g;
  Cycle& c = g.c;
  PresentGameTarget(c);
  ASSERT_EQ(c.clock.timers.count(kCountdownTimer), 1u);
  c.core.TargetCyclePart().OnContinueRelease();
  EXPECT_TRUE(c.j.Has("launch"));
  EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 0u);
  c.j.calls.clear();
  c.core.TargetCyclePart().OnTimer(kCountdownTimer);  // posted before the release
  EXPECT_EQ(c.j.Count("acoustic 0 0"), 0);
  EXPECT_EQ(c.j.Count("resetFirstShots"), 0);
  EXPECT_EQ(c.j.Count("launch"), 0);
}

// ---- release ----------------------------------------------------------------------------------

TEST(TargetRelease, DelayTable) {
  struct Case {
    ReleaseDelayInput in;
    int ms;
  } cases[] = {
      {{0, 0, 0, 1.5}, 1500},
      {{0.5, 0, 0, 1.5}, 2000},                     // the voice delay is always added
      {{0, 1, 3, 1.5, 2, false, 0, 32767}, 3001},   // the layout's maximum wins
      {{0, 1, 3, 1.5, 2, false, 0, 0}, 1001},       // its minimum, plus one
      {{0.25, 1, 3, 0, 0, false, 0, 16383}, 2250},  // 250 + 1000 + 999.9 + 1
      {{0, 0, 0, 1, 2, false, 0, 32767}, 3000},     // TrapDelay with RandomLaunchDelay
      {{0, 0, 0, 1, 2, true, 700, 32767}, 1700},    // an exercise step replaces the random part
      {{1, 0, 0, 1, 2, true, 0, 32767}, 2000},
      {{0, 0, 0, 0, 0, false, 0, 32767}, 0},
      // Beyond an int's milliseconds (a converted int would be undefined), or no delay at all.
      {{0, 0, 0, 3e6, 0, false, 0, 0}, 2147483647},
      {{1e300, 0, 0, 1, 0, false, 0, 0}, 2147483647},
      {{-5, 0, 0, 1, 0, false, 0, 0}, 0},
      {{std::nan(""), 0, 0, 1, 0, false, 0, 0}, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(ReleaseDelayMs(k.in), k.ms) << k.ms;
}

// The report delay before a pair's second clay, in one place for the shot that launches it and
// the flight end that does: "OnReportDelay", with the exercise step's random delay, else
// "RandomLaunchDelay"'s share of a draw (none drawn without one).
TEST(TargetRelease, TheReportDelayOfTheSecondClay) {
  struct Case {
    double onReport, randomLaunch;
    bool exercise;
    int draw;
    int ms;
    int draws;
  } cases[] = {
      {0.5, 0, false, 32767, 500, 0}, {0.5, 2, false, 32767, 2500, 1},
      {0.5, 2, false, 0, 500, 1},     {0.5, 2, true, 32767, 1200, 0},  // the step's 700 ms instead of the draw
      {0, 0, false, 32767, 0, 0},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.app.OnReportDelay = k.onReport;
    c.app.RandomLaunchDelay = k.randomLaunch;
    c.clock.randoms = {k.draw};
    cycle_test::FakeExercise step;
    step.delay = 700;
    EXPECT_EQ(ReportDelayMs(c.app, k.exercise ? &step : nullptr, c.clock), k.ms) << k.ms;
    EXPECT_EQ(c.clock.randoms.empty(), k.draws == 1) << k.ms;
  }
}

TEST(TargetRelease, SleepsTheDelayThenLaunchesInOrder) {
  Cycle c;
  c.app.TrapDelay = 1;
  c.app.RandomLaunchDelay = 2;
  c.app.VoiceReleaseDelay = 0.5;
  c.Armed(1);
  c.clock.random = 32767;
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.sleeps, std::vector<int>{3500});
  const std::vector<std::string> order = {"lamps 255",   "clearMessages", "sleep 3500",      "sound release.wav",
                                          "lamps 65535", "status m451",   "formName Single", "launch"};
  int last = -1;
  for (const std::string& step : order) {
    const int at = c.j.Index(step);
    EXPECT_GT(at, last) << step;
    last = at;
  }
  EXPECT_FALSE(c.core.TargetRun().ReleasePending());
  EXPECT_EQ(c.core.CycleState().flightsLaunched, 1);
  // Released once: a second trigger finds nothing pending.
  c.j.calls.clear();
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.j.Count("launch"), 0);
}

TEST(TargetRelease, APlinkingLayoutNeverSleepsAndReleasesAtOnce) {
  Cycle c;
  c.app.TrapDelay = 2;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options popup\r\n");
  c.core.SelectTarget(1, 0);
  c.StartSession();  // its target runs at once
  EXPECT_TRUE(c.clock.sleeps.empty());
  EXPECT_TRUE(c.j.Has("launch"));
  EXPECT_FALSE(c.core.TargetRun().ReleasePending());
}

TEST(TargetRelease, ExerciseStepAndLayoutDelaysReachTheSleep) {
  Cycle c;
  // A plan's exercise whose release waits 0.3 s more.
  ASSERT_TRUE(OpenPlanOfOneExercise(c.core, c.app, L"C:\\ProgramData\\delay.vkx", [](CExercise& e) {
    e.MinReleaseDelay = 0.3;
    e.MaxReleaseDelay = 0.3;
  }));
  c.app.TrapDelay = 1;
  c.app.RandomLaunchDelay = 5;
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.sleeps, std::vector<int>{1300});
  Cycle d;
  d.LoadLayout(kCyclePlaces + kCycleTargets + L"#MinDelay 2\r\n#MaxDelay 2\r\n");
  d.app.TrapDelay = 9;
  d.Armed(1);
  d.core.ReleaseTarget(true);
  EXPECT_EQ(d.clock.sleeps, std::vector<int>{2001});
}

TEST(TargetRelease, AnnouncementsReplaceTheReleaseSound) {
  Cycle c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Announce 1/2, pull.wav, now.wav\r\n");
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.sounds, std::vector<std::string>{"pull.wav;now.wav;"});
}

TEST(TargetRelease, FollowingPairAndAutomaticShotTimers) {
  Cycle c;
  c.ArmedInDemonstration(2);
  c.clock.random = 32767;
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.j.Has("timer 40 1500"));
  EXPECT_TRUE(c.j.Has("timer 43 800"));
  EXPECT_EQ(c.clock.sounds.size(), 0u);  // automatic shots: no release sound
  // Timer 40 launches the second clay only while one flight is out.
  c.j.calls.clear();
  c.clock.Fire(c.core, kSecondClayTimer);
  EXPECT_EQ(c.j.Count("launch"), 1);
  EXPECT_EQ(c.core.CycleState().flightsLaunched, 2);
  c.clock.timers[kSecondClayTimer] = 1;
  c.j.calls.clear();
  c.clock.Fire(c.core, kSecondClayTimer);
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_EQ(c.clock.timers.count(kSecondClayTimer), 0u);
}

TEST(TargetRelease, ViewsStopRedrawingOnlyInResultMode0) {
  Cycle c;
  c.app.ShowShotResultsMode = 0;
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.j.Has("redraw off"));
  Cycle d;
  d.Armed(1);
  d.core.ReleaseTarget(true);
  EXPECT_EQ(d.j.Count("redraw"), 0);
}

// The unit refusing the launch: nothing flies, so no timers, no frozen views, no flight counted.
TEST(TargetRelease, AFailedLaunchStartsNoTimerAndKeepsRedrawing) {
  struct Case {
    int result;
    bool reported;
  } cases[] = {{58, false}, {7, true}};
  for (const Case& k : cases) {
    Cycle c;
    c.app.ShowShotResultsMode = 0;
    c.ArmedInDemonstration(2);  // a following pair
    c.engine.launchResults = {k.result};
    c.core.ReleaseTarget(true);
    EXPECT_EQ(c.clock.errors.size(), k.reported ? 1u : 0u) << k.result;
    if (k.reported) {
      EXPECT_EQ(c.clock.errors[0], "7 OnAcousticRelease");
    }
    EXPECT_EQ(c.j.Count("timer"), 0) << k.result;
    EXPECT_EQ(c.j.Count("redraw"), 0) << k.result;
    EXPECT_EQ(c.core.CycleState().flightsLaunched, 0) << k.result;
  }
}

TEST(TargetRelease, TheSessionLaunchesOrHandsBackToTheUnit) {
  Cycle c;
  ScriptedSession& s = c.StartScripted();
  auto armed = [&c](int target) {
    ASSERT_TRUE(c.core.SelectTarget(target, 0));
    c.core.RunTarget(0);
    ASSERT_TRUE(c.core.TargetRun().ReleasePending());
    c.j.calls.clear();
  };
  s.releaseResult = -2;  // the session launched the clays itself
  armed(2);
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.j.Has("session release"));
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_TRUE(c.j.Has("timer 40 1500"));
  s.releaseResult = -1;
  armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_LT(c.j.Index("session release"), c.j.Index("launch"));
}

TEST(TargetRelease, NothingWithoutASessionOrTimedStep) {
  Cycle c;
  c.Armed(1);
  c.core.FinishSession(false);  // the session ended with the target armed
  c.j.calls.clear();
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());
}

// The rifle plate's view only; the rest of the rifle windows are never reached here.
struct PlateOnlyWindows : QuietRifleWindow {
  bool shown = false;
  bool PlateShown() override { return shown; }
};

// In arcade mode a two-head unit's other laser goes off at the release: the head beside the one
// the simulator view flies trap A on, or beside head 1 while the rifle plate is shown.
TEST(TargetRelease, TheArcadeReleaseSwitchesTheOtherHeadsLaserOff) {
  struct Case {
    const char* name;
    bool plate;
    int currentHead, trapHead;
    const char* off;  // nullptr: no laser switched off
  } cases[] = {
      {"trap A on the current head 1", false, 1, 1, "laser 2 off"},
      {"trap A on the current head 2", false, 2, 2, "laser 1 off"},
      {"trap A on the other head", false, 2, 1, nullptr},
      {"the rifle plate shown", true, 2, 1, "laser 2 off"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlateOnlyWindows windows;
    windows.shown = k.plate;
    WindowlessPorts ports;
    ports.rifleWindow = &windows;
    Cycle c(ports);
    c.app.ArcadeOptions = 1;
    c.engine.currentHead = k.currentHead;
    c.engine.trapHead = k.trapHead;
    c.Armed(1);
    c.core.ReleaseTarget(true);
    EXPECT_TRUE(c.j.Has("launch"));
    if (k.off != nullptr) {
      EXPECT_EQ(c.j.Count(k.off), 1);
      EXPECT_LT(c.j.Index(k.off), c.j.Index("launch"));
    } else {
      EXPECT_EQ(c.j.Count("laser 1 off") + c.j.Count("laser 2 off"), 0);
    }
  }
}

TEST(TargetRelease, ReleaseCommandTable) {
  // What the frame holds when the command comes: a target armed in a session, a target selected
  // and nothing armed, a released target in flight, or a session of a mode stopped.
  enum State { kArmed, kSelected, kInFlight, kStopped };
  struct Case {
    bool edit, open;
    State state;
    int mode, target;
    bool launched;
    std::vector<unsigned> posted;
  } cases[] = {
      {true, true, kArmed, 1, 1, false, {}},           // typed into an edit box: a space
      {false, false, kArmed, 1, 1, false, {}},         // no unit: nothing
      {false, true, kArmed, 1, 1, true, {}},           // armed: released
      {false, true, kSelected, 1, 1, false, {32775}},  // nothing armed: shoot the target
      {false, true, kSelected, 1, 0, false, {32776}},  // or the layout
      {false, true, kInFlight, 1, 1, false, {}},       // a flight is out
      {false, true, kStopped, 4, 1, false, {}},        // competition
      {false, true, kStopped, 5, 1, false, {}},        // squad
  };
  for (const Case& k : cases) {
    Cycle c;
    if (k.state == kArmed || k.state == kInFlight) c.Armed(k.target);
    if (k.state == kInFlight) c.core.ReleaseTarget(true);
    if (k.state == kSelected) ASSERT_TRUE(c.core.SelectTarget(k.target, 0));
    if (k.state == kStopped) {
      c.SessionMode(k.mode, false);
      c.core.StopTarget();
      ASSERT_TRUE(c.core.SelectTarget(k.target, 0));
    }
    ASSERT_EQ(c.core.CycleState().sessionMode, k.mode);
    c.j.calls.clear();
    c.panels.focusInEdit = k.edit;
    c.views.open = k.open;
    c.core.TargetCyclePart().OnReleaseCommand();
    EXPECT_EQ(c.j.Count("launch"), k.launched ? 1 : 0) << k.edit << k.open << k.state << k.mode;
    EXPECT_EQ(c.window.posted, k.posted) << k.edit << k.open << k.state << k.mode;
    EXPECT_EQ(c.j.Has("space"), k.edit);
  }
}

TEST(TargetRelease, DingArmsTheMeterAndEvent7CanSilenceIt) {
  struct Meter : SoundMeterPort {
    std::vector<std::string> arms;
    void Arm(int on, int v) override { arms.push_back(std::to_string(on) + " " + std::to_string(v)); }
    bool IsMade() override { return true; }      // a meter is made: its making is not under test here
    void Start(const CString&, int) override {}  // a session start's: not under test here
    void StopCapture() override {}               // the voice release set-up's: not under test here
  };
  for (int play : {1, 0}) {
    Meter meter;
    WindowlessPorts given;
    given.soundMeter = &meter;
    Cycle c(given);
    ScriptedSession& s = c.StartScripted();
    s.dingPlay = play;
    c.app.MicrophoneId = L"mic";
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.core.ContinueSession();  // the session's next target follows, continuing
    ASSERT_TRUE(c.core.TargetRun().Continuing());
    meter.arms.clear();
    c.clock.sounds.clear();
    c.j.calls.clear();
    c.core.TargetCyclePart().OnDing();
    EXPECT_EQ(meter.arms, std::vector<std::string>{"1 0"});
    EXPECT_TRUE(c.j.Has("session event 7"));
    EXPECT_EQ(c.clock.sounds, play ? std::vector<std::string>{"ding.wav"} : std::vector<std::string>{});
    EXPECT_TRUE(c.j.Has("panelLamp 65280 0"));
    EXPECT_FALSE(c.core.TargetRun().Continuing());
  }
  // In stop motion the ding is silent.
  Cycle d;
  ASSERT_TRUE(d.core.TargetCyclePart().EnterStopMotion());
  d.core.TargetCyclePart().OnDing();
  EXPECT_TRUE(d.clock.sounds.empty());
}

TEST(TargetRelease, TheCallReleasesAndTheMicrophonePostsTheCommand) {
  Cycle c;
  c.Armed(1);
  c.core.TargetCyclePart().OnContinueRelease();
  EXPECT_EQ(c.j.Count("launch"), 1);
  c.core.TargetCyclePart().OnVoiceRelease();
  EXPECT_EQ(c.window.posted, std::vector<unsigned>{32909});
}

// ---- timers -----------------------------------------------------------------------------------

TEST(FrameTimers, SessionCountdownStopsAtZeroOrBelow) {
  Cycle c;
  ScriptedSession& s = InstallSession(c.core, std::make_unique<ScriptedSession>(c.j));
  s.ticks = {3, 1, 0};
  c.clock.timers[kSessionCountdownTimer] = 1000;
  int fired = 0;
  while (c.clock.Fire(c.core, kSessionCountdownTimer)) ++fired;
  EXPECT_EQ(fired, 3);
}

// The countdown's indicator and the arcade game's share of the timers, journalled.
struct TimerFakes : FakesJournal {
  TimerFakes() : FakesJournal(nullptr) {}
  FakeIndicator indicator{journal};
  FakeArcade arcade{journal};
  ArcadeWithGame arcadePort{arcade};
};
struct TimerCycle : TimerFakes, Cycle {
  TimerCycle() : Cycle(journal, With(*this)) {}
  static WindowlessPorts With(TimerFakes& fakes) {
    WindowlessPorts given;
    given.countdown = &fakes.indicator;
    given.arcade = &fakes.arcadePort;
    return given;
  }
};

TEST(FrameTimers, TableOfExpiries) {
  TimerCycle c;
  FakeArcade& arcade = c.arcade;
  c.StartScripted();
  struct Case {
    unsigned id;
    std::vector<std::string> calls;
  } cases[] = {
      {kWalkStepTimer, {"kill 5", "session step"}},
      {kClockTimer, {"clock 14 5"}},
      {kPatternTestTimer, {"post 1076", "kill 9"}},
      {kResultTimer, {"kill 30", "clearIcon"}},  // EndTarget(-1) with nothing in flight
      {kIndicatorTimer, {"kill 33", "indicator -1 0"}},
      {kAutoShotTimer, {"kill 43"}},
      {kRifleTickTimer, {"session event 4"}},
      {kProjectorIdleTimer, {"arcade timer 47", "kill 47"}},
      {kDisplayChangeTimer, {"arcade timer 48", "kill 48"}},
      {35, {"arcade timer 35"}},
      {1234, {"arcade timer 1234"}},
  };
  for (const Case& k : cases) {
    c.j.calls.clear();
    c.clock.timers[k.id] = 1;
    c.core.TargetCyclePart().OnTimer(k.id);
    EXPECT_EQ(c.j.calls, k.calls) << k.id;
  }
  // Timer 44 (the gun-motion trace) moves a running session on.
  c.j.calls.clear();
  c.clock.timers[kGunMotionTimer] = 1;
  c.core.TargetCyclePart().OnTimer(kGunMotionTimer);
  EXPECT_EQ(c.j.calls.front(), "kill 44");
  EXPECT_TRUE(c.j.Has("session next"));  // advanced: the next target runs
  // A consumed 47 stays with the arcade game.
  arcade.consume = 1;
  c.j.calls.clear();
  c.clock.timers[kProjectorIdleTimer] = 1;
  c.core.TargetCyclePart().OnTimer(kProjectorIdleTimer);
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"arcade timer 47"});
}

TEST(StopMotion, LeavingResumesARunningSessionsTarget) {
  Cycle c;
  c.Armed(1);
  ASSERT_TRUE(c.core.TargetCyclePart().EnterStopMotion());
  c.j.calls.clear();
  c.core.LeaveStopMotion(1);
  EXPECT_FALSE(c.core.TargetRun().StopMotionActive());
  EXPECT_EQ(c.j.Count("play"), 1);
  c.j.calls.clear();
  c.core.LeaveStopMotion(1);  // not active: nothing
  EXPECT_TRUE(c.j.calls.empty());
}

// ---- flight end and target end ---------------------------------------------------------------

// A released target of a running session, journal cleared.
void Released(Cycle& c, int target) {
  c.Armed(target);
  c.core.ReleaseTarget(true);
  c.j.calls.clear();
}

// Without a port given, the frame works on the user-access file's account of its access user:
// a shooter short of credit is refused before anything moves (555 for one credit, 554 for more),
// and a target shot at is booked in the file.
TEST(TargetRun, TheAccessFileRefusesAShortShooterAndBooksAShotTarget) {
  struct Case {
    std::uint32_t options;
    int target, credit;  // the record's counter: minus the credit left
    std::string box;
    int creditAfter;
  } cases[] = {
      {kPayRefuseUncovered, 1, -1, "", 0},                             // one left: shot, booked
      {kPayRefuseUncovered, 1, 0, "m555|1|1|Ann", 0},                  // none left
      {kPayRefuseUncovered | kPayPerClay, 3, -1, "m554|2|1|Ann", -1},  // a pair costs two clays, one left
      {kPayRefuseUncovered | kPayPerClay, 3, -2, "", 0},               // ... and books both flights
      {kPayPerClay, 1, 0, "", 1},                                      // not refused: owed
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.box + " " + std::to_string(k.credit));
    UserAccessFile::ResetCache();
    Cycle c;
    const AccessShooter ann = AnnsAccount(c, k.options, k.credit);
    UserAccessFile record(c.app, &ann);
    ASSERT_TRUE(record.LoadCurrentUserLevel());
    CUserDetails user(c.app, L"Ann");
    user.UserID = 7;
    c.core.SetShooter(&user, nullptr, 2);  // the access file's current user too
    ASSERT_EQ(c.core.AccessUser().userId, ann.userId);
    ASSERT_TRUE(c.core.SelectTarget(k.target, 0));
    c.j.calls.clear();
    // The session's target runs at once; refused, it stops the session again.
    EXPECT_EQ(c.core.SessionControl().StartSession(kSessionSingleTarget, 0), k.box.empty());
    if (!k.box.empty()) {
      ASSERT_EQ(c.clock.boxes.size(), 1u);
      EXPECT_EQ(c.clock.boxes[0], k.box + "|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
      // Refused before anything moves: nothing played or loaded, only the stop's ready text.
      EXPECT_EQ(c.j.Count("play"), 0);
      EXPECT_EQ(c.j.Count("load"), 0);
      EXPECT_EQ(c.j.Count("status "), c.j.Count("status m452"));
      EXPECT_FALSE(c.core.TargetRun().ReleasePending());
    } else {
      EXPECT_TRUE(c.clock.boxes.empty());
      ASSERT_TRUE(c.core.TargetRun().ReleasePending());
      c.core.ReleaseTarget(true);
      c.ShotAt(k.target);
      c.core.EndTarget(-1);
    }
    EXPECT_EQ(record.GetCredits(), k.creditAfter);
    c.core.SetShooter(nullptr, nullptr, 0);
  }
  UserAccessFile::ResetCache();
}

// The too-far warning follows "TargetDistanceSound" target by target: above 0 the frame keeps a
// timer with that distance, at 0 it has none.
TEST(TargetRun, TheTooFarTimerFollowsTheWarningDistanceOfEachTarget) {
  Cycle c;
  c.app.TargetDistanceSound = 35;
  c.Armed(1);
  ASSERT_NE(c.core.TooFarWarning(), nullptr);
  EXPECT_EQ(c.core.TooFarWarning()->GetDistance(), 35);
  const CTooFarTimer* first = c.core.TooFarWarning();
  c.core.ReleaseTarget(true);
  // This frame flies no clay in an engine: no clay reaches the distance, so nothing waits to warn.
  EXPECT_FALSE(c.core.TooFarWarning()->HasWorker());
  c.core.EndTarget(-1);
  c.app.TargetDistanceSound = 20;
  c.Armed(1);
  EXPECT_EQ(c.core.TooFarWarning(), first);
  EXPECT_EQ(c.core.TooFarWarning()->GetDistance(), 20);
  c.core.EndTarget(-1);
  c.app.TargetDistanceSound = 0;
  c.Armed(1);
  EXPECT_EQ(c.core.TooFarWarning(), nullptr);
}

TEST(FlightEnd, ReportsEndTheTargetByKindAndHeads) {
  struct Case {
    int target, heads, showSecond;
    std::vector<bool> endsAfter;  // per report: the target has ended
    int launches;                 // second launches by the flight-end handling
  } cases[] = {
      {1, 2, 1, {true}, 0},         // single
      {1, 1, 1, {true}, 0},         // single, one head
      {3, 2, 1, {false, true}, 0},  // simultaneous pair, both flights launched
      {3, 1, 1, {false, true}, 1},  // simultaneous on one head: the second follows
      {3, 1, 0, {true}, 0},         // ... unless ShowSecond is off
      {2, 2, 1, {false, true}, 0},  // following pair: ends once both flew (timer 40 launched)
      {2, 1, 0, {true}, 0},         // one head: after the first report
  };
  for (const Case& k : cases) {
    Cycle c;
    c.engine.deviceType = k.heads;
    c.app.ShowSecond = k.showSecond;
    c.app.OnReportDelay = 0;
    Released(c, k.target);
    if (k.target == 2 && k.heads == 2) {
      c.clock.Fire(c.core, kSecondClayTimer);  // the following pair's second clay
      c.j.calls.clear();
    }
    for (size_t i = 0; i < k.endsAfter.size(); ++i) {
      c.core.EndPart().OnFlightEnded(1);
      EXPECT_EQ(c.j.Has("simStop 10"), k.endsAfter[i]) << k.target << " " << k.heads << " report " << i;
    }
    EXPECT_EQ(c.core.CycleState().flightsLaunched, 0) << k.target << " " << k.heads;
    EXPECT_EQ(c.j.Count("launch"), k.launches) << k.target << " " << k.heads;
    // A later report finds no flight and changes nothing.
    c.j.calls.clear();
    c.core.EndPart().OnFlightEnded(1);
    EXPECT_TRUE(c.j.calls.empty());
  }
}

TEST(FlightEnd, AReportPairOnOneHeadWaitsTheReportDelayBeforeTheSecondClay) {
  Cycle c;
  c.engine.deviceType = 1;
  c.app.ShowSecond = 1;
  c.app.OnReportDelay = 0.5;
  c.app.RandomLaunchDelay = 1;
  c.LoadLayout(CycleLayoutWith(3, L"#Target \"Simultaneous\", 6, 4, 5, -1, R, 0"));
  Released(c, 3);
  c.clock.random = 32767;
  c.core.EndPart().OnFlightEnded(4);
  EXPECT_LT(c.j.Index("sleep 1500"), c.j.Index("launch"));
  EXPECT_EQ(c.core.CycleState().flightsLaunched, 2);
  EXPECT_EQ(c.core.TargetRun().FlightsEnded(), 2);
}

TEST(FlightEnd, NoSessionOrNoFlightCountsOnlyForAWalk) {
  Cycle c;
  Released(c, 1);
  c.core.FinishSession(false);  // the session ended with the clay in flight
  c.core.EndPart().OnFlightEnded(1);
  EXPECT_EQ(c.core.TargetRun().FlightsEnded(), 0);
  c.core.StartWalkCourse(0);  // a session's timed step (no walk to make: it only runs)
  ASSERT_TRUE(c.core.TargetRun().WalkRunning());
  c.j.calls.clear();
  c.core.EndPart().OnFlightEnded(1);
  EXPECT_EQ(c.core.TargetRun().FlightsEnded(), 1);
  EXPECT_EQ(c.j.Count("simStop"), 0);
}

TEST(TargetEnd, ScoreCardMarks) {
  struct Case {
    int shots, kills;
    bool first;
    wchar_t mark;
  } cases[] = {{1, 1, true, L'/'},  {2, 2, true, L'/'},  {2, 1, true, L'1'},
               {2, 1, false, L'2'}, {2, 0, false, L'x'}, {1, 0, false, L'x'}};
  for (const Case& k : cases) EXPECT_EQ(ScoreCardMark(k.shots, k.kills, k.first), k.mark) << k.shots << k.kills;
  // Position: 0 for single targets, the round position in a layout session.
  Cycle c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options advance\r\n");  // each target advances the round
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  c.core.EndPart().MarkScoreCard(1, 1, true);
  c.StartSession(kSessionCompleteLayout);
  for (int i = 0; i < 3; ++i) c.core.ContinueSession();
  ASSERT_EQ(c.core.CycleState().roundPosition, 3);
  c.core.EndPart().MarkScoreCard(2, 0, false);
  c.core.EndPart().MarkScoreCard(0, 0, false);  // no shot: nothing
  EXPECT_EQ(c.panels.marks, "/__x");
}

TEST(TargetEnd, RedrawingComesBackAndATargetNeverLaunchedOnlyResets) {
  Cycle c;
  c.app.ShowShotResultsMode = 0;
  Released(c, 1);
  c.j.calls.clear();
  c.core.EndTarget(-1);
  EXPECT_EQ(c.j.Count("redraw on"), 1);
  c.j.calls.clear();
  c.core.EndTarget(-1);  // nothing launched
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"clearIcon"});
}

// ---- the shot the unit heard ----------------------------------------------------------------

TEST(ShotGate, RefusalsTable) {
  // What happened since the target was released: nothing, two shots heard, the session's next
  // target followed (continuing), or one shot heard and evaluated.
  enum Before { kNothing, kTwoHeard, kContinuing, kOneShot };
  struct Case {
    const char* name;
    int target;
    Before before;
    int interval;          // MinConsecutiveShotInterval, ms
    unsigned sinceLastMs;  // time since the last accepted shot
    unsigned arcade;
    bool running;
    int refused;
  } cases[] = {
      {"first shot", 1, kNothing, 0, 0, 0, true, 0},
      {"third shot at a single", 1, kTwoHeard, 0, 0, 0, true, 1},
      {"continuing", 1, kContinuing, 0, 0, 0, true, 1},
      {"too soon after a shot", 1, kOneShot, 300, 100, 0, true, 1},
      {"late enough", 1, kOneShot, 300, 400, 0, true, 0},
      {"too soon but nothing fired yet", 1, kNothing, 300, 100, 0, true, 0},
      {"report order, trap B 0, fired", 5, kOneShot, 0, 0, 0, true, 1},
      {"idle arcade lets everything through", 1, kNothing, 0, 0, 1, false, 0},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Target \"ReportSingle\", 1, 1, 0, -1, S, 0\r\n");  // target 5
    c.app.MinConsecutiveShotInterval = k.interval;
    c.app.ArcadeOptions = k.arcade;
    ASSERT_TRUE(c.core.SelectTarget(k.target, 0));
    if (k.running) {
      c.StartSession();
      c.core.ReleaseTarget(true);
    }
    if (k.before == kTwoHeard) {
      ASSERT_EQ(c.core.AcceptShot(0, nullptr), 0);
      ASSERT_EQ(c.core.AcceptShot(0, nullptr), 0);
    }
    if (k.before == kContinuing) c.core.ContinueSession();
    if (k.before == kOneShot) ASSERT_TRUE(c.ShotAt(1));
    c.clock.now += k.sinceLastMs;
    EXPECT_EQ(c.core.AcceptShot(0, nullptr), k.refused) << k.name;
  }
  Cycle c;
  EXPECT_EQ(c.core.AcceptShot(1, nullptr), 0);  // only announcements are judged
}

// The gun's own no-fire time counts beside the setting: the longer of the two refuses a shot that
// comes too soon after the last, and a gun changed later brings its own.
TEST(ShotGate, TheGunsNoFireTimeCountsBesideTheSetting) {
  struct Case {
    const char* name;
    int setting;           // MinConsecutiveShotInterval, ms
    std::uint32_t gunMs;   // the gun's NoFireTime
    unsigned sinceLastMs;  // time since the last accepted shot
    int refused;
  } cases[] = {
      {"a rifle's 2 s after 200 ms", 200, 2000, 200, 1},
      {"a rifle's 2 s after 2.1 s", 200, 2000, 2100, 0},
      {"the gun's time alone", 0, 2000, 1000, 1},
      {"the setting longer than the gun's", 300, 100, 200, 1},
      {"after both", 300, 100, 350, 0},
      {"neither", 0, 0, 1, 0},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.app.MinConsecutiveShotInterval = k.setting;
    CUserDetails* ann = AddShooter(c.app, L"Ann", gun::kRifle);
    ann->guns.Get(0)->NoFireTime = k.gunMs;
    c.core.SetShooter(ann, ann->guns.Get(0), 0);
    c.Armed(1);
    c.core.ReleaseTarget(true);
    ASSERT_TRUE(c.ShotAt(1)) << k.name;
    c.clock.now += k.sinceLastMs;
    EXPECT_EQ(c.core.AcceptShot(0, nullptr), k.refused) << k.name;
  }
  // The shooter's other gun, without a no-fire time, takes the next shot at once.
  Cycle c;
  c.app.MinConsecutiveShotInterval = 0;
  CUserDetails* ann = AddShooter(c.app, L"Ann", gun::kRifle);
  ann->guns.Get(0)->NoFireTime = 2000;
  CGunDetails* shotgun = ann->guns.Add(std::make_unique<CGunDetails>(c.app, gun::kShotgun));
  c.core.SetShooter(ann, ann->guns.Get(0), 0);
  c.Armed(1);
  c.core.ReleaseTarget(true);
  ASSERT_TRUE(c.ShotAt(1));
  c.clock.now += 200;
  EXPECT_EQ(c.core.AcceptShot(0, nullptr), 1);
  c.core.SetShooter(ann, shotgun, 0);
  EXPECT_EQ(c.core.AcceptShot(0, nullptr), 0);
}

// The engine's thread asks about shots while the window thread runs, releases and ends targets:
// clean under ThreadSanitizer (scripts/tsan.sh runs this case).
TEST(ShotGate, TheEngineThreadAsksWhileTheWindowThreadRunsTargets) {
  Cycle c;
  c.app.MinConsecutiveShotInterval = 50;
  c.StartSession();
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread engine([&] {
    while (!stop) {
      c.core.AcceptShot(0, nullptr);
      ++asked;
    }
  });
  for (int i = 0; i < 100; ++i) {
    c.j.calls.clear();
    c.core.SelectTarget(1 + i % 4, 0);
    c.core.RunTarget(0);
    c.core.TargetCyclePart().OnDing();
    c.core.ReleaseTarget(true);
    c.core.EndPart().OnFlightEnded(1);
    c.core.EndPart().OnFlightEnded(2);
    c.core.EndTarget(-1);
  }
  while (asked.load() == 0) std::this_thread::yield();
  stop = true;
  engine.join();
  EXPECT_GT(asked.load(), 0);
}

// Sessions are replaced and closed on the window thread while the engine's thread asks about
// shots: no shot reaches a deleted session (ASan) and the sharing is clean (ThreadSanitizer).
TEST(ShotGate, SessionsReplacedAndClosedWhileTheEngineThreadFiresShots) {
  struct CountingSession : CShootingSession {
    std::atomic<int>* asked;
    int alive = 0x5E55;
    explicit CountingSession(std::atomic<int>* a) : asked(a) {}
    ~CountingSession() override { alive = 0; }
    int OnEngineEvent(int, SimShotRecord*) override {
      EXPECT_EQ(alive, 0x5E55);
      ++*asked;
      return 1;
    }
  };
  Cycle c;
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0}, shots{0};
  SetSessionActive(true);
  std::thread engine([&] {
    while (!stop) {
      c.core.AcceptShot(0, nullptr);
      ++shots;
    }
  });
  for (int i = 0; i < 300; ++i) {
    c.core.SessionControl().SetSession(new CountingSession(&asked), 0);
    c.core.SessionControl().SetSession(new CountingSession(&asked), 0);
    SetSessionActive(true);
    c.core.SessionControl().CloseSession();
    c.j.calls.clear();
  }
  c.core.SessionControl().SetSession(new CountingSession(&asked), 0);
  SetSessionActive(true);
  while (asked.load() == 0) std::this_thread::yield();
  stop = true;
  engine.join();
  EXPECT_GT(shots.load(), 0);
  // Not active: the installed session is not asked.
  SetSessionActive(false);
  const int before = asked.load();
  c.core.AcceptShot(0, nullptr);
  EXPECT_EQ(asked.load(), before);
  c.core.SessionControl().CloseSession();
}

}  // namespace
