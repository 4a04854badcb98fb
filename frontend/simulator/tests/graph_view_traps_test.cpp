// The 3D view's traps on the fake engine with a scripted generator: the launch record, the
// aim path, the simulator's play, lasers on clays, check points, the room and the anchors, and
// the servo exercise.
#include <cstring>
#include <deque>

#include "graph_view_fixture.h"
#include "data/random_source.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::FakeExercise;
using vk::testing::ViewBench;

// Numbers in order, then the last one again.
class ScriptedRandom : public RandomSource {
 public:
  // The scripted draws. Their meaning depends only on the order in which the view draws, so an
  // added or dropped draw in the view shifts all values after it.
  std::deque<int> values;
  // Close to the middle of the range 0 to 32767: 16384 / 16383.5 - 1 is almost 0, so a bench
  // without a script draws next to no variation.
  int last = 16384;
  // Running out of values is no error: the last one is repeated, so a script that is too short
  // silently goes on with its final number.
  int Next() override {
    if (values.empty()) return last;
    last = values.front();
    values.pop_front();
    return last;
  }
};

// Rebuilds a record from the bytes the fake kept for a pointer argument. T has to be a plain
// record that may be copied bytewise.
template <class T>
T Record(const FakeCall& call, std::size_t arg) {
  // Starts zeroed, so if fewer bytes were recorded than T holds, the fields beyond them read as 0.
  // The check on the next line reports that case, and std::min keeps the copy inside the buffer.
  T out{};
  EXPECT_GE(call.args[arg].bytes.size(), sizeof(T));
  std::memcpy(&out, call.args[arg].bytes.data(), std::min(sizeof(T), call.args[arg].bytes.size()));
  return out;
}

// A view whose random numbers are scripted and whose settings make them easy to follow: with wind
// speeds 1 to 5 a full draw gives 5, and with directions from 0 a draw of 0 gives 0. LaserAim 0
// keeps the aim path out unless a test turns it on.
struct TrapBench : ViewBench {
  ScriptedRandom random;
  TrapBench() {
    view->SetRandomSource(&random);
    app->WindDirectionMin = 0;
    app->WindDirectionMax = 360;
    app->WindSpeedMin = 1;
    app->WindSpeedMax = 5;
    app->LaserAim = 0;
    app->SimulatorHeadCount = 2;
    LayoutTrap* t = layout->GetTrap(1);
    // With 99 here a sideways variation is drawn from the generator; with another angle, such as
    // the 12 used further down, it is computed from the set angle and the range.
    t->setAngle = 99;
    t->angleRange = 10;
    t->referenceDistance = 30;
    // A setting of the class and not of the view, so it outlives the bench. Each bench sets it
    // again, and the aim path tests rely on the 200.
    GraphView::SetAimTrap(200);
  }
  // Expects exactly one launch since the log was last cleared. Without any it returns a zeroed
  // record after the failed check, so the caller's comparisons fail without an access past the
  // end.
  LaunchRecord Launched() const {
    const auto calls = engine.CallsOf(Entry::VKLaunchTrap);
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? LaunchRecord{} : Record<LaunchRecord>(calls[0], 1);
  }
};

TEST(GraphViewTraps, ASecondPrepareOfTheSameTrapCallsNothingUntilAStop) {
  TrapBench b;
  EXPECT_EQ(b.view->PrepareTrap(b.layout.get(), 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(b.engine.Calls().empty());
  b.engine.ClearCalls();
  EXPECT_EQ(b.view->PrepareTrap(b.layout.get(), 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(b.engine.Calls().empty());
  // SimStop makes the view forget which traps are prepared; only then does preparing trap 3 again
  // reach the engine.
  b.view->SimStop(-1);
  b.engine.ClearCalls();
  b.view->PrepareTrap(b.layout.get(), 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKLaunchTrap).size(), 1u);
  b.view->EnableTrapPreparation(false);
  b.engine.ClearCalls();
  // Trap 4 has not been prepared before, so the silence here comes from the switch and not from
  // the memory of prepared traps.
  b.view->PrepareTrap(b.layout.get(), 4, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(b.engine.Calls().empty());
}

TEST(GraphViewTraps, ABusyUnitIsStoppedOnceAndAsked) {
  struct Case {
    // The engine's answers to successive calibrations. 62 means busy: one stop and one more try. A
    // second 62 is returned with a box and not tried again, and 7 is returned at once without a
    // stop.
    std::vector<std::uint16_t> answers;
    int result;
    size_t stops, calibrations, boxes;
  } cases[] = {{{62, 0}, 0, 1, 2, 0}, {{62, 62}, 62, 1, 2, 1}, {{7}, 7, 0, 1, 1}};
  for (const Case& c : cases) {
    TrapBench b;
    std::deque<std::uint16_t> answers(c.answers.begin(), c.answers.end());
    b.engine.On<Entry::VKCalibrateTrap>([&answers](std::uint32_t, const ClayParameters*) {
      // Once the listed answers are used up, 0 is returned, so an unexpected third calibration
      // would succeed and be noticed by the call count.
      const std::uint16_t a = answers.empty() ? 0 : answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    });
    EXPECT_EQ(b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr), c.result);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimStop).size(), c.stops);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKCalibrateTrap).size(), c.calibrations);
    EXPECT_EQ(b.platform.boxes.size(), c.boxes);
    // A trap that could not be calibrated must not be launched.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKLaunchTrap).size(), c.result == 0 ? 1u : 0u);
  }
}

TEST(GraphViewTraps, TheLaunchRecordFromTheGenerator) {
  struct Case {
    int discipline;
    double setAngle, angleRange;
    // A draw becomes draw / 16383.5 - 1, so 0 gives -1 and 32767 gives 1. The rows with set angle
    // 12 have one number less, because no sideways variation is drawn there.
    std::vector<int> draws;  // wind direction, wind speed, spread, [amplitude], variation, angle, fraction
    // The expected sideways value. An amplitude of 2.5 turns a full draw into 1.25, half of it.
    // With a set angle it is 12 / 4 = 3.0, and an angle range of 0 gives 0 instead of a division
    // by zero.
    float variation;
  } cases[] = {
      {0, 99, 10, {0, 32767, 32767, 32767, 0, 0}, 1.0f},
      {0, 99, 10, {0, 32767, 32767, 0, 0, 0}, -1.0f},
      {0x100, 99, 10, {0, 32767, 32767, 100, 32767, 0, 0}, 1.25f},  // a draw below 16383: amplitude 2.5
      {0x100, 99, 10, {0, 32767, 32767, 20000, 32767, 0, 0}, 1.0f},
      {0, 12, 0, {0, 32767, 32767, 0, 0}, 0.0f},  // an angle range of 0: none
      {0, 12, 4, {0, 32767, 32767, 0, 0}, 3.0f},  // set angle / angle range
  };
  for (const Case& c : cases) {
    TrapBench b;
    b.layout->SetDisciplineFlags(c.discipline);
    b.layout->GetTrap(1)->setAngle = c.setAngle;
    b.layout->GetTrap(1)->angleRange = c.angleRange;
    b.random.values.assign(c.draws.begin(), c.draws.end());
    b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    const LaunchRecord l = b.Launched();
    // The length without an aim point. With one the record grows by four floats, 16 bytes, to the
    // 122 seen in the test of the aim point.
    EXPECT_EQ(l.size, 106);
    EXPECT_FLOAT_EQ(l.windDirection, 0);
    // The wind speed draw is 32767, the top of the range 1 to 5; the direction draw of 0 gives the
    // lower end of 0 to 360.
    EXPECT_FLOAT_EQ(l.windSpeed, 5);
    EXPECT_FLOAT_EQ(l.windHeight, 10);
    EXPECT_FLOAT_EQ(l.roughness, 1);
    EXPECT_NEAR(l.elevationVariation, 1.0f, 1e-4);  // 32767 / 16383.5 - 1
    EXPECT_NEAR(l.sideways, c.variation, 1e-4) << c.setAngle << " " << c.discipline;
    // Sent as 0: the engine writes the flight time into this field, as the handlers of other tests
    // do.
    EXPECT_FLOAT_EQ(l.duration, 0);
    EXPECT_EQ(l.head, 1);
  }
}

TEST(GraphViewTraps, NoVariationForExercisesAndTheFlag) {
  // Either cause is enough by itself: exercise type 3 without the flag, or the flag with an
  // exercise of type 0.
  struct Case {
    int exerciseType;
    unsigned flags;
  } cases[] = {{3, 0}, {0, GraphView::kTrapNoVariation}};
  for (const Case& c : cases) {
    TrapBench b;
    struct TypedExercise : FakeExercise {
      int type = 0;
      int GetExerciseType() override { return type; }
    } exercise;
    exercise.type = c.exerciseType;
    // The same draws give a sideways and an elevation variation of 1 in the first row of the
    // launch record test, so the zeros below can only come from the suppression.
    b.random.values = {0, 32767, 32767, 32767, 0, 0};
    b.view->PrepareTrap(b.layout.get(), 1, c.flags, nullptr, nullptr, &exercise, nullptr, nullptr);
    const LaunchRecord l = b.Launched();
    EXPECT_FLOAT_EQ(l.sideways, 0);
    EXPECT_FLOAT_EQ(l.elevationVariation, 0);
  }
}

TEST(GraphViewTraps, AKeptLaunchAndAnAimPoint) {
  TrapBench b;
  b.random.values = {0, 32767, 32767, 32767, 0, 0};
  b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);  // keeps wind 0, 5
  CReplayShot kept;
  // The first kept variation is the sideways one, the second the elevation, and slot becomes the
  // head. All three replace what would otherwise be drawn or chosen.
  kept.variations[0] = 0.4;
  kept.variations[1] = -0.3;
  kept.slot = 2;
  // Trap 1 is still prepared from the first call; without the stop, the second PrepareTrap would
  // make no engine call and Launched() would find nothing.
  b.view->SimStop(-1);
  b.engine.ClearCalls();
  // These draws would lead to a wind direction other than 0 and a speed other than 5, so they
  // reveal a view that draws new wind for a kept launch.
  b.random.values = {9000, 100, 100, 100, 100, 100};
  const float aim[4] = {1.5f, 2.5f, 3.5f, 30.7f};
  b.view->PrepareTrap(b.layout.get(), 1, 0, aim, &kept, nullptr, nullptr, nullptr);
  const LaunchRecord l = b.Launched();
  EXPECT_EQ(l.size, 122);
  EXPECT_NEAR(l.sideways, 0.4f, 1e-6);
  EXPECT_NEAR(l.elevationVariation, -0.3f, 1e-6);
  EXPECT_FLOAT_EQ(l.windDirection, 0);  // the last launch's wind, not the new draw
  EXPECT_FLOAT_EQ(l.windSpeed, 5);
  EXPECT_EQ(l.head, 2);
  EXPECT_FLOAT_EQ(l.shooter[0], 1.5f);
  EXPECT_FLOAT_EQ(l.shooter[2], 3.5f);
  // The fourth aim value loses its fraction before it is subtracted: 30.7 becomes 30, and 90 - 30
  // = 60. Without that step the result would be 59.3.
  EXPECT_FLOAT_EQ(l.shooterBack, 60.0f);  // 90 - 30 (whole degrees)
  // The engine is handed the whole structure in any case; only the size field tells it whether the
  // aim point counts.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKLaunchTrap)[0].args[1].bytes.size(), sizeof(LaunchRecord));
  // Without a kept launch, the second head with flags bit 1.
  b.view->SimStop(-1);
  b.engine.ClearCalls();
  // The size is back at 106 here, so the aim point of the launch before must not linger in the
  // record.
  b.view->PrepareTrap(b.layout.get(), 1, GraphView::kTrapSecondHead, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(b.Launched().head, 2);
  EXPECT_EQ(b.Launched().size, 106);
}

TEST(GraphViewTraps, TheAimPathStaysInsideItsRoom) {
  // With the same flight of 3 s, a smaller LaserAim gives more points: 30 for 0.1 against 6 for 1.
  // In the last row the main window's second trap suppresses the aim path although LaserAim is on.
  struct Case {
    double laserAim;
    int secondTrap;
    size_t aimLaunches;
    int points;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 6}, {0.1, 0, 1, 30}, {1, 2, 0, 0}};
  for (const Case& c : cases) {
    TrapBench b;
    b.app->LaserAim = c.laserAim;
    b.main.secondTrap = c.secondTrap;
    // The points are spread over the flight time, and the view learns that only from what the
    // engine writes back here.
    b.engine.On<Entry::VKLaunchTrap>([](std::uint32_t, LaunchRecord* l) {
      l->duration = 3.0f;
      return std::uint16_t(0);
    });
    b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    const auto aims = b.engine.CallsOf(Entry::VKLaunchGameTrap);
    ASSERT_EQ(aims.size(), c.aimLaunches) << c.laserAim;
    EXPECT_EQ(b.view->AimPathPoints(), c.points) << c.laserAim;
    if (c.aimLaunches) {
      // The path is flown by a trap of its own, number 200 from SetAimTrap, which has to be
      // defined before it can be launched. The real trap is launched separately.
      EXPECT_EQ(aims[0].args[0].value, 200u);
      const TrapDefinition d = Record<TrapDefinition>(b.engine.CallsOf(Entry::VKDefineTrap).at(0), 0);
      EXPECT_EQ(d.size, 70);
      EXPECT_EQ(d.trap, 200u);
      EXPECT_EQ(d.flags, 8);
      EXPECT_FLOAT_EQ(d.position[1], 18);
    }
  }
}

// A trap prepared already is not launched again, and its flight time is its own: the frame stores
// trap A's after trap A, even when trap B was the last one launched.
TEST(GraphViewTraps, ATrapPreparedAgainKeepsItsOwnFlightTime) {
  TrapBench b;
  b.engine.On<Entry::VKLaunchTrap>([](std::uint32_t trap, LaunchRecord* l) {
    // Two different durations, so a time stored under the wrong trap shows. Trap 1's is read at
    // index 0 and trap 2's at index 1.
    l->duration = trap == 1 ? 3.0f : 1.5f;
    return std::uint16_t(0);
  });
  ASSERT_EQ(b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FLOAT_EQ(b.view->GetFlightTime(0), 3.0f);
  ASSERT_EQ(b.view->PrepareTrap(b.layout.get(), 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_FLOAT_EQ(b.view->GetFlightTime(1), 1.5f);
  ASSERT_EQ(b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKLaunchTrap).size(), 2u);  // not launched again
  // Nothing was launched for this third call, so 3.0 can only be the time kept for trap 1; 1.5
  // would mean that the latest launch had overwritten it.
  EXPECT_FLOAT_EQ(b.view->GetFlightTime(0), 3.0f);
}

TEST(GraphViewTraps, SimPlayCutsLongRecordsAndTakesTheAimTrapAsSecond) {
  // given is the second trap the engine must receive. A second trap named by the caller wins over
  // the aim trap, so LaserAim 1 with trap 5 gives 5 and not 200.
  struct Case {
    double laserAim;
    int second;
    std::uint64_t given;
  } cases[] = {{0, 0, 0}, {1, 0, 200}, {1, 5, 5}};
  for (const Case& c : cases) {
    TrapBench b;
    b.app->LaserAim = c.laserAim;
    std::vector<std::uint8_t> seen;
    // The records are copied while the call is running, because the buffer the view passes need
    // not exist after it.
    b.engine.On<Entry::VKSimPlay>([&seen](std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint16_t,
                                          float, float, ShotRecord* records) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(records);
      seen.assign(bytes, bytes + 2 * kShotRecordBasicSize);
      return std::uint16_t(0);
    });
    std::vector<std::uint8_t> records(2 * kShotRecordExtendedSize, 0);
    // Two long records back to back, each starting with its own size. The byte after the size
    // marks the record, 0x11 or 0x22, so that it can be found again after the cut.
    for (int i = 0; i < 2; ++i) {
      std::memcpy(&records[i * kShotRecordExtendedSize], &kShotRecordExtendedSize, 4);
      records[i * kShotRecordExtendedSize + 4] = static_cast<std::uint8_t>(0x11 * (i + 1));
    }
    EXPECT_EQ(b.view->SimPlay(1, c.second, 512, 0, 0, 1.0f, 20, records.data(), true), 0);
    const auto calls = b.engine.CallsOf(Entry::VKSimPlay);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1].value, c.given);
    ASSERT_EQ(seen.size(), 2 * kShotRecordBasicSize);
    std::uint32_t size = 0;
    std::memcpy(&size, &seen[kShotRecordBasicSize], 4);
    // The size field has to shrink along with the record, otherwise the engine would step over the
    // second record by the long size.
    EXPECT_EQ(size, kShotRecordBasicSize);
    EXPECT_EQ(seen[4], 0x11);
    EXPECT_EQ(seen[kShotRecordBasicSize + 4], 0x22);  // the second record follows at 208
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimWaitServos).size(), 1u);
  }
}

TEST(GraphViewTraps, FreezeTargetCapsTheTimeAndChoosesTheHead) {
  TrapBench b;
  b.engine.On<Entry::VKLaunchTrap>([](std::uint32_t, LaunchRecord* l) {
    // The time passed to FreezeTarget is in 1024ths of the flight. With a flight of 2.048 s, 512
    // stands for 1.024 s, and 2000 is cut to 1024 and so to the whole flight.
    l->duration = 2.048f;
    return std::uint16_t(0);
  });
  b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  b.engine.On<Entry::VKChooseHead>([](HeadChoiceRecord* r) {
    r->headA = 2;
    return std::uint16_t(0);
  });
  b.engine.On<Entry::VKProject>([](std::uint32_t, ProjectRecord* p) {
    p->u = 0.25f;
    p->v = -0.5f;
    p->surface = 3;
    return std::uint16_t(0);
  });
  b.engine.ClearCalls();
  ClayPositionRecordEx clay{};
  // Returns the head that the engine chose. The flags value 2 lets the laser be aimed, and the
  // caller's record receives the clay's position and time.
  EXPECT_EQ(b.view->FreezeTarget(1, 1, 0, 2000, &clay, 2, nullptr), 2);
  const ClayPositionRecordEx asked =
      Record<ClayPositionRecordEx>(b.engine.CallsOf(Entry::VKGetClayPositionEx).at(0), 1);
  EXPECT_FLOAT_EQ(asked.position.time, 2.048f);  // 1024 of 1024 ms: the whole flight
  EXPECT_FLOAT_EQ(clay.position.time, 2.048f);
  const SimTargetRecord aimed = Record<SimTargetRecord>(b.engine.CallsOf(Entry::VKSimTarget).at(0), 0);
  // The projection's u becomes the target's x and its surface the reference, so the laser is aimed
  // at the projected point on the right surface.
  EXPECT_FLOAT_EQ(aimed.x, 0.25f);
  EXPECT_EQ(aimed.reference, 3);
  EXPECT_EQ(aimed.laserMode, 1);
  EXPECT_EQ(aimed.head, 2);
  EXPECT_EQ(aimed.flags, 2);
  EXPECT_EQ(aimed.options, 1);
  b.engine.ClearCalls();
  // The caller may pass null for the clay record; the engine is still asked for the position, as
  // the next check shows.
  EXPECT_EQ(b.view->FreezeTarget(1, 1, 0, 512, nullptr, 1, nullptr), 2);  // bit 0: chosen, not aimed
  EXPECT_FLOAT_EQ(Record<ClayPositionRecordEx>(b.engine.CallsOf(Entry::VKGetClayPositionEx).at(0), 1).position.time,
                  1.024f);
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKSimTarget).empty());
  b.engine.On<Entry::VKProject>([](std::uint32_t, ProjectRecord*) { return std::uint16_t(13); });
  // An answer of 13 from the projection is turned into -1, which cannot be mistaken for a head
  // number.
  EXPECT_EQ(b.view->FreezeTarget(1, 1, 0, 512, &clay, 0, nullptr), -1);
  EXPECT_TRUE(b.platform.boxes.empty());  // 13 is a normal answer
}

TEST(GraphViewTraps, ChooseHeadForTheSecondTrapAndWithOneHead) {
  TrapBench b;
  // The head choice looks up the target of the stand to find both traps; this one pairs trap 1
  // with trap 2 at stand 1.
  LayoutTarget* pair = b.layout->AddTarget();
  pair->stand = 1;
  pair->firstTrap = 1;
  pair->secondTrap = 2;
  b.layout->AddTrap();
  b.engine.On<Entry::VKChooseHead>([](HeadChoiceRecord* r) {
    r->headA = 1;
    r->bLeft = 1;
    return std::uint16_t(0);
  });
  int value = 0;
  EXPECT_EQ(b.view->ChooseHead(b.layout.get(), 1, 1, &value), 1);
  EXPECT_EQ(value, 1);
  // The engine names the head for the first trap only. The second trap gets the other one, 3 - 1 =
  // 2, and null is accepted when the extra value is not wanted.
  EXPECT_EQ(b.view->ChooseHead(b.layout.get(), 1, 2, nullptr), 2);  // 3 - head
  const HeadChoiceRecord asked = Record<HeadChoiceRecord>(b.engine.CallsOf(Entry::VKChooseHead).at(0), 0);
  EXPECT_EQ(asked.size, 40);
  EXPECT_EQ(asked.trapA, 1u);
  EXPECT_EQ(asked.trapB, 2u);
  EXPECT_EQ(asked.count, 1u);
  EXPECT_EQ(asked.stride, 0u);  // the engine's 16 and 8
  EXPECT_EQ(asked.positionOffset, 0u);
  EXPECT_FLOAT_EQ(asked.shooter[0], 2);
  b.app->SimulatorHeadCount = 1;
  // With one head there is nothing to choose, so the second trap gets head 1 as well, although the
  // engine's handler would still lead to 2.
  EXPECT_EQ(b.view->ChooseHead(b.layout.get(), 1, 2, nullptr), 1);
}

TEST(GraphViewTraps, UnreachableCheckPointsAreSoughtAgain) {
  TrapBench b;
  // Each text is set to its own number, so a warning reads as the list of texts used. Text 411 has
  // the places !1 and !2 for distance and time, and text 11 is the unit: 12.5 becomes "12.50m".
  for (unsigned n : {11u, 410u, 411u, 412u, 413u, 414u, 416u}) b.platform.texts[{L"", n}] = CString(std::to_wstring(n));
  b.platform.texts[{L"", 411}] = L"411(!1,!2)";
  b.platform.texts[{L"", 11}] = L"m";
  b.shooter->holdPoints[0][0] = 50;
  b.engine.On<Entry::VKLaunchTrap>([](std::uint32_t, LaunchRecord* l) {
    l->duration = 3.0f;
    return std::uint16_t(0);
  });
  // The check points lie along the flight, so the trap must be launched first for its 3.0 s to be
  // known.
  b.view->PrepareTrap(b.layout.get(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Every first projection is out of reach; the second one of each point is reached.
  int projections = 0;
  b.engine.On<Entry::VKProject>([&projections](std::uint32_t, ProjectRecord* p) {
    p->u = 1;
    // Odd projections answer 13 and even ones 0, so each point fails once and is found by the
    // search that follows it.
    return std::uint16_t(++projections % 2 == 1 ? 13 : 0);
  });
  b.engine.On<Entry::VKGetClayPositionEx>([](std::uint32_t, ClayPositionRecordEx* r) {
    r->distance = 12.5f;
    r->position.time = 0.75f;
    return std::uint16_t(0);
  });
  b.engine.ClearCalls();
  // Every point was found by the search: none stays out of reach.
  EXPECT_EQ(b.view->ComputeClayCheckPoints(b.layout.get(), 1, 0, 1), 0);
  std::vector<std::pair<float, int>> asked;
  for (const auto& call : b.engine.CallsOf(Entry::VKGetClayPositionEx)) {
    const ClayPositionRecordEx r = Record<ClayPositionRecordEx>(call, 1);
    asked.emplace_back(r.position.time, r.position.mode);
  }
  // Pairs of time and mode, two for each of the four points: the point itself, then its search
  // with mode 3, or mode 4 for the end point. The hold point 50 lies at 1.5 s, half of the 3.0 s
  // flight.
  const std::vector<std::pair<float, int>> expected = {{0.0f, 0}, {0.0f, 3}, {1.5f, 0}, {1.5f, 3},
                                                       {0.0f, 1}, {0.0f, 3}, {3.0f, 0}, {3.0f, 4}};
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(b.view->CheckPoints(0).warning.ToUtf8(), "410 411(12.50m,0.75) 413 411(12.50m,0.75) 416");
  EXPECT_DOUBLE_EQ(b.view->CheckPoints(0).points[3].values[0], 1.0);
  // The hold point stays out of reach after its search: 13.
  projections = 0;
  b.engine.On<Entry::VKProject>([&projections](std::uint32_t, ProjectRecord* p) {
    p->u = 1;
    ++projections;
    // Projection 1 is the start point, 2 the hold point and 3 the search for it. Failing 2 and 3
    // leaves only the hold point out of reach.
    return std::uint16_t(projections == 2 || projections == 3 ? 13 : 0);
  });
  EXPECT_EQ(b.view->ComputeClayCheckPoints(b.layout.get(), 1, 0, 1), 13);
  EXPECT_EQ(b.view->CheckPoints(0).warning.ToUtf8(), "410 413");
  // The end point is no check of reach: out of reach there is still 0.
  projections = 0;
  b.engine.On<Entry::VKProject>([&projections](std::uint32_t, ProjectRecord* p) {
    p->u = 1;
    // Projections 1 to 3 now succeed, for the start, the hold point and the reference distance.
    // From 4 on, the end point and its search fail.
    return std::uint16_t(++projections >= 4 ? 13 : 0);
  });
  EXPECT_EQ(b.view->ComputeClayCheckPoints(b.layout.get(), 1, 0, 1), 0);
  // No hold point and no reference distance.
  b.shooter->holdPoints[0][0] = 0;
  b.layout->GetTrap(1)->referenceDistance = 0;
  b.engine.On<Entry::VKProject>([](std::uint32_t, ProjectRecord* p) {
    p->u = 1;
    return std::uint16_t(0);
  });
  EXPECT_EQ(b.view->ComputeClayCheckPoints(b.layout.get(), 1, 0, 1), 0);
  // A hold point of 0 and a reference distance of 0 are not errors: the result stays 0, and texts
  // 412 and 414 appear in the warning.
  EXPECT_EQ(b.view->CheckPoints(0).warning.ToUtf8(), "410 412 414");
}

TEST(GraphViewTraps, TheRoomCheckAsksTheSecondTrapToo) {
  TrapBench b;
  b.engine.On<Entry::VKGetClayPosition>([](std::uint32_t trap, ClayPositionRecord* r) {
    EXPECT_EQ(r->mode, 5);
    EXPECT_FLOAT_EQ(r->time, 0);
    // Only trap 4 starts outside, so in the second call trap 1 passes and the second trap alone
    // decides the result.
    return std::uint16_t(trap == 4 ? 13 : 0);
  });
  EXPECT_TRUE(b.view->TrapsStartInRoom(1, 0));
  EXPECT_FALSE(b.view->TrapsStartInRoom(1, 4));
  const auto calls = b.engine.CallsOf(Entry::VKGetClayPosition);
  // One question for the first call and two for the second: a second trap of 0 means none and must
  // not be asked about.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].args[0].value, 4u);
}

TEST(GraphViewTraps, AnchorsOfATarget) {
  struct Case {
    int mode;
    bool extended;
    std::uint16_t modeWord;
    // The count goes to the engine as 2, but once one anchor is extended it becomes 0xFFFF, which
    // is -1 in 16 bits. Only anchor B is extended in the third row, and that is enough.
    std::uint64_t count;
  } cases[] = {{2, false, 5376, 2}, {1, false, 5632, 2}, {256, true, 5632, 0xFFFF}};
  for (const Case& c : cases) {
    TrapBench b;
    b.layout->SetAnchorMode(c.mode);
    constexpr int kIds[] = {'A', 'B'};
    for (const int id : kIds) {
      CAnchorPoint* a = b.layout->AddAnchorPoint();
      a->id = id;
      a->position = 0.5;
      a->height = 1.25;
      a->wall = 2;
      a->extended = c.extended && id == 'B';
      // The two sets differ in sign, so the first room value of an entry tells which set was
      // taken: 65 for anchor A from the first set, -65 from the second.
      a->first[0] = id;  // the set of LaserStartingPosition 1
      a->second[0] = -id;
    }
    // Three ids but two entries: the unknown one must leave no gap, so B follows A directly in the
    // array.
    std::wcscpy(b.layout->GetTarget(1)->anchorIds, L"AXB");  // X is unknown: skipped
    b.app->ShooterHeight = 1.55f;
    // The layout's saved copy of the setting (none: 0) says otherwise: the setting chooses the set.
    b.app->LaserStartingPosition = 1;
    std::vector<GraphView::AnchorFailure> errors;
    struct Sent {
      std::uint16_t mode;
      float shooterHeight;
      std::vector<float> rooms;  // each entry's first room value
      std::vector<std::uint16_t> walls;
    };
    // Entries and request are read during the call and copied by byte offset: entries are 24 bytes
    // apart with the wall at 20, and the request holds the height at 20 and the mode at 40.
    std::vector<Sent> sent;
    b.engine.On<Entry::VKAnchor>([&sent](std::uint32_t, std::int16_t, AnchorPoint* entries, AnchorRequest* request) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(request);
      Sent one{};
      std::memcpy(&one.mode, bytes + 40, 2);
      std::memcpy(&one.shooterHeight, bytes + 20, 4);
      const auto* e = reinterpret_cast<const std::uint8_t*>(entries);
      // The loop reads a fixed two entries, since the count argument can be 0xFFFF and would not
      // do as a limit.
      for (int i = 0; i < 2; ++i) {
        float room = 0;
        std::uint16_t wall = 0;
        std::memcpy(&room, e + 24 * i, 4);
        std::memcpy(&wall, e + 24 * i + 20, 2);
        one.rooms.push_back(room);
        one.walls.push_back(wall);
      }
      sent.push_back(one);
      // Both traps are refused, so the test sees that a failure at the first trap does not keep
      // the second from being tried, and that both failures are listed.
      return std::uint16_t(21);
    });
    EXPECT_EQ(b.view->ApplyAnchors(b.layout.get(), 1, 2, 1, &errors), 21);
    const auto anchors = b.engine.CallsOf(Entry::VKAnchor);
    ASSERT_EQ(anchors.size(), 2u);
    // The count is a signed 16-bit argument; the mask makes the comparison independent of how a
    // negative one was widened when it was recorded.
    EXPECT_EQ(anchors[0].args[1].value & 0xFFFF, c.count);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].mode, c.modeWord);
    EXPECT_FLOAT_EQ(sent[0].shooterHeight, 1.55f);
    EXPECT_EQ(sent[0].rooms, (std::vector<float>{'A', 'B'}));
    EXPECT_EQ(sent[0].walls, (std::vector<std::uint16_t>{2, 2}));
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSetTrapView).size(), 2u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].trap, 2);
    EXPECT_EQ(errors[1].error, 21);
  }
  TrapBench none;
  // A target without anchor ids is no error and causes no engine call at all. The list of failures
  // may be null.
  EXPECT_EQ(none.view->ApplyAnchors(none.layout.get(), 1, 0, 1, nullptr), 0);  // no anchor ids
  EXPECT_TRUE(none.engine.Calls().empty());
}

TEST(GraphViewTraps, TheServoExerciseEndsWithItsMessage) {
  struct Case {
    bool present;
    std::uint16_t answer;
    bool reportCycle;
    unsigned waitMs;
    size_t calls;
    // The event is waited on only if the engine accepted the exercise. Otherwise nobody would
    // report a cycle, and the wait would last its full 100 s.
    std::vector<unsigned> waits;  // the event's waits
  } cases[] = {
      {true, 0, true, 100000, 1, {100000}},  // the cycle's report ends the wait
      {false, 0, false, 100000, 0, {}},      // no entry: at once
      {true, 5, false, 100000, 1, {}},       // refused: at once
  };
  for (const Case& c : cases) {
    TrapBench b;
    if (!c.present) b.engine.Remove(Entry::VKSimExerciseServos);
    // Entries are looked up when the engine is loaded, so the removal above takes effect only
    // after unloading and loading again.
    b.view->Engine().Unload();
    ASSERT_EQ(b.view->Engine().Load(), 1);
    b.engine.On<Entry::VKSimExerciseServos>(
        [c](const ServoExerciseRecord* r, SimProgressCallback progress, std::int32_t user) {
          EXPECT_EQ(r->unused, 8);
          EXPECT_EQ(r->axes, 15);
          EXPECT_EQ(r->pattern, 2);
          if (c.reportCycle) {
            // The last argument is the cycle's number: 1 leaves the exercise running, and 2
            // completes it.
            EXPECT_EQ(progress(user, 15, 2, 1), 0);  // the first cycle: the wait goes on
            EXPECT_EQ(progress(user, 15, 2, 2), 0);
          }
          return c.answer;
        });
    // The result is 0 in all three rows, even for a refused exercise. What the main window relies
    // on is the message, and that comes exactly once in each row.
    EXPECT_EQ(b.view->ExerciseServos(2, c.waitMs), 0);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimExerciseServos).size(), c.calls);
    EXPECT_EQ(b.host.eventWaits, c.waits);
    if (c.reportCycle) {
      // The cycles are reported while the engine call is still running, before the wait starts.
      // The event has to keep that signal, or the wait would miss it.
      EXPECT_TRUE(b.host.eventSetBeforeWait);
    }
    const auto posted = b.engine.poster.Messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, GraphView::kServosDoneMessage);
    EXPECT_EQ(posted[0].window, &b.main.messageWindow);
  }
}

// The engine thread reports cycles on its own time: a report after a wait that gave up, or one
// more cycle than asked, does not tell the main window a second time that the exercise ended.
TEST(GraphViewTraps, TheServoExerciseEndIsPostedOnce) {
  // Two ways to reach the end: with 50 nothing is reported, and the wait gives up; with 0 the last
  // cycle is reported inside the engine call itself. In both, the later reports must stay without
  // effect.
  for (const unsigned waitMs : {50u, 0u}) {
    SCOPED_TRACE(waitMs);
    TrapBench b;
    SimProgressCallback later = nullptr;
    std::int32_t laterUser = 0;
    b.engine.On<Entry::VKSimExerciseServos>(
        [&](const ServoExerciseRecord*, SimProgressCallback progress, std::int32_t user) {
          // Callback and user value are kept so that the test can report cycles after
          // ExerciseServos has returned, as the engine's thread might.
          later = progress;
          laterUser = user;
          if (waitMs == 0) progress(user, 15, 2, 2);
          return std::uint16_t(0);
        });
    EXPECT_EQ(b.view->ExerciseServos(2, waitMs), 0);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later(laterUser, 15, 2, 2), 0);
    EXPECT_EQ(later(laterUser, 15, 2, 3), 0);
    EXPECT_EQ(b.engine.poster.Messages().size(), 1u);
    // The next exercise is told of again.
    EXPECT_EQ(b.view->ExerciseServos(2, waitMs), 0);
    // later and laterUser were replaced by the second exercise's own values, so this report
    // belongs to that one. Its end adds exactly one message, which makes two in all.
    EXPECT_EQ(later(laterUser, 15, 2, 2), 0);
    EXPECT_EQ(b.engine.poster.Messages().size(), 2u);
  }
}

TEST(GraphViewTraps, ParkingAndLaserModesUseBothHeads) {
  TrapBench b;
  b.view->ParkLasers();
  auto calls = b.engine.CallsOf(Entry::VKSimTarget);
  // One call for each head, head 1 first, so calls[1] is the record for head 2.
  ASSERT_EQ(calls.size(), 2u);
  const SimTargetRecord park = Record<SimTargetRecord>(calls[1], 0);
  EXPECT_FLOAT_EQ(park.y, 90);
  EXPECT_EQ(park.reference, 1);
  EXPECT_EQ(park.flags, 34);
  EXPECT_EQ(park.head, 2);
  b.engine.ClearCalls();
  // With 4 as the answer for head 1 the mode change stops there, hence a single call instead of
  // two.
  b.engine.Answer(Entry::VKSimTarget, 4);
  b.view->SetLaserMode(2);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimTarget).size(), 1u);  // head 2 only after head 1 succeeded
}

}  // namespace

namespace {

TEST(GraphViewTraps, TheTrapDetailsMeasureTheClayAtTheStartAndTheEndOfItsFlight) {
  TrapBench b;
  // The script is empty, so each draw gives this number. If the measurement drew a variation, the
  // sideways value checked at the end would be 1 and not 0.
  b.random.last = 32767;  // a drawn variation would be 1
  b.engine.On<Entry::VKLaunchTrap>([](std::uint32_t, LaunchRecord* l) {
    l->duration = 2.5f;
    return std::uint16_t(0);
  });
  b.engine.On<Entry::VKGetClayPositionEx>([](std::uint32_t, ClayPositionRecordEx* r) {
    // The view asks twice through the same entry, and only the time tells the two questions apart:
    // 0 for the start, the flight time for the end.
    const bool end = r->position.time > 0;
    r->position.position[0] = end ? 40.0f : 2.0f;
    r->position.position[1] = end ? 30.0f : 18.0f;
    r->position.position[2] = end ? 6.0f : 1.0f;
    r->position.time = end ? 2.25f : 0.0f;  // clamped to the flight's end
    r->position.length = end ? 47.5f : 0.0f;
    return std::uint16_t(0);
  });
  const TrapFlightFigures f = b.view->MeasureTrap(b.layout.get(), 1);
  ASSERT_TRUE(f.measured);
  EXPECT_FLOAT_EQ(f.start[1], 18.0f);
  EXPECT_FLOAT_EQ(f.end[0], 40.0f);
  EXPECT_FLOAT_EQ(f.end[2], 6.0f);
  // The time comes from the engine's answer, 2.25, and not from the 2.5 of the launch, because the
  // engine may shorten the time it was asked for.
  EXPECT_FLOAT_EQ(f.time, 2.25f);
  EXPECT_FLOAT_EQ(f.endLength, 47.5f);
  const auto asked = b.engine.CallsOf(Entry::VKGetClayPositionEx);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_FLOAT_EQ(Record<ClayPositionRecordEx>(asked[0], 1).position.time, 0.0f);
  // The record is kept as it was sent, so it still shows the 2.5 asked for, although the handler
  // wrote 2.25 into it.
  EXPECT_FLOAT_EQ(Record<ClayPositionRecordEx>(asked[1], 1).position.time, 2.5f);
  EXPECT_EQ(Record<ClayPositionRecordEx>(asked[1], 1).size, 74);
  // Measured as the layout defines the trap: no variation drawn.
  EXPECT_FLOAT_EQ(b.Launched().sideways, 0.0f);
}

TEST(GraphViewTraps, TheTrapDetailsOfATrapTheEngineRefusesStayEmpty) {
  // Each row has a single cause. The engine accepts everything in the last row, so there the
  // failure comes from trap number 0, which no trap in the layout has.
  struct Case {
    const char* what;
    std::uint16_t launch, position;
    int trap;
  } cases[] = {{"launch refused", 7, 0, 1}, {"position refused", 0, 9, 1}, {"no trap 0", 0, 0, 0}};
  for (const Case& c : cases) {
    TrapBench b;
    b.engine.Answer(Entry::VKLaunchTrap, c.launch);
    b.engine.Answer(Entry::VKGetClayPositionEx, c.position);
    EXPECT_FALSE(b.view->MeasureTrap(b.layout.get(), c.trap).measured) << c.what;
  }
}

}  // namespace

namespace {

TEST(GraphViewTraps, ATrapsLaunchPointShownByTheHeadAsked) {
  struct Case {
    const char* what;
    short heads;
    // head counts from 0 here, while the record sent to the unit counts from 1: head 0 is sent as
    // 1 and head 1 as 2.
    int head, trap;
    bool ready;
    std::uint16_t project;
    // The result alone does not tell whether a laser was pointed. A head the unit lacks, an
    // unknown trap and a unit that is not ready all give 0 with nothing aimed; only a point out of
    // reach gives 13.
    int result;
    int aimed;  // the head pointed, 0 for none
  } cases[] = {
      {"head 0", 2, 0, 1, true, 0, 0, 1},
      {"head 1 on a two-head unit", 2, 1, 1, true, 0, 0, 2},
      {"head 1 on a one-head unit", 1, 1, 1, true, 0, 0, 0},
      {"out of reach", 2, 0, 1, true, 13, 13, 0},
      {"no such trap", 2, 0, 5, true, 0, 0, 0},
      {"no unit", 2, 0, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TrapBench b;
    b.app->SimulatorHeadCount = c.heads;
    b.view->Engine().SimulatorReady = c.ready;
    b.engine.On<Entry::VKProject>([&c](std::uint32_t, ProjectRecord* p) {
      p->u = 0.25f;
      p->v = -0.5f;
      p->surface = 3;
      // The projection's answer decides both the result and whether a head is aimed, so the record
      // is filled even in the row that answers 13.
      return c.project;
    });
    EXPECT_EQ(b.view->ShowTrapLaunchPosition(b.layout.get(), c.trap, c.head, 0), c.result) << c.what;
    const auto aimed = b.engine.CallsOf(Entry::VKSimTarget);
    if (c.aimed == 0) {
      EXPECT_TRUE(aimed.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(aimed.size(), 1u) << c.what;
    const SimTargetRecord r = Record<SimTargetRecord>(aimed[0], 0);
    EXPECT_EQ(r.head, c.aimed) << c.what;
    EXPECT_FLOAT_EQ(r.x, 0.25f);
    EXPECT_FLOAT_EQ(r.y, -0.5f);
    EXPECT_EQ(r.reference, 3);
    EXPECT_EQ(r.laserMode, 1);
    EXPECT_EQ(r.options, 1);
    // The launch point is the clay's position at time 0, so the request must carry that time.
    EXPECT_FLOAT_EQ(Record<ClayPositionRecordEx>(b.engine.CallsOf(Entry::VKGetClayPositionEx).at(0), 1).position.time,
                    0.0f);
  }
}

// 2 (the play starting on the second head) only when the head choice gives the trap head 2.
TEST(GraphViewTraps, TheStandsTargetIsOnTheSecondHeadWhenTheChoiceGivesItHead2) {
  struct Case {
    const char* what;
    short heads;
    bool ready;
    std::uint16_t choice;  // the engine's answer to the head choice
    // It is 2 in each row that expects 0, except the one where head 1 is chosen. In those rows the
    // 0 must come from the condition named in the text and not from the head.
    std::uint16_t headA;   // its head for the target's first trap
    int trap;
    int result;
  } cases[] = {
      {"two heads, head 2 chosen", 2, true, 0, 2, 1, 2},
      {"two heads, head 1 chosen", 2, true, 0, 1, 1, 0},
      {"one head", 1, true, 0, 2, 1, 0},
      {"the choice refused", 2, true, 61, 2, 1, 0},
      {"no unit", 2, false, 0, 2, 1, 0},
      {"a trap the layout lacks", 2, true, 0, 2, 7, 0},
  };
  for (const Case& c : cases) {
    TrapBench b;
    b.app->SimulatorHeadCount = c.heads;
    b.view->Engine().SimulatorReady = c.ready;
    b.engine.On<Entry::VKChooseHead>([&c](HeadChoiceRecord* r) {
      r->headA = c.headA;
      return c.choice;
    });
    EXPECT_EQ(b.view->ShowTargetOfStand(1, 0, 1, c.trap, 0), c.result) << c.what;
    // This call only tells which head the target is on; it must not move a laser in any row.
    EXPECT_TRUE(b.engine.CallsOf(Entry::VKSimTarget).empty()) << c.what;
  }
}

}  // namespace

namespace {

TEST(GraphViewTraps, APairIsFreedDefinedLaunchedAndPlayed) {
  struct Case {
    const char* what;
    // The answers 4 and 2 are accepted as nothing to free. 62 leads to one stop and a second try
    // for the same trap, which is why that row lists three answers for two traps.
    std::vector<std::uint16_t> frees;  // the engine's answers to VKFreeTrap, in turn
    int result;
    // In the last row the first trap is freed and the second fails, yet defines is 0: both traps
    // must be free before either of them is defined.
    std::size_t stops, defines;
  } cases[] = {
      {"both free", {0, 0}, 0, 0, 2},
      {"never launched", {4, 4}, 0, 0, 2},
      {"new traps: nothing to free", {2, 2}, 0, 0, 2},
      {"the unit busy: stopped, freed again", {62, 0, 0}, 0, 1, 2},
      {"another error ends the call", {0, 7}, 7, 0, 0},
  };
  for (const Case& c : cases) {
    TrapBench b;
    std::deque<std::uint16_t> frees(c.frees.begin(), c.frees.end());
    b.engine.On<Entry::VKFreeTrap>([&frees](std::uint32_t) {
      const std::uint16_t a = frees.empty() ? 0 : frees.front();
      if (!frees.empty()) frees.pop_front();
      return a;
    });
    TrapDefinition first{}, second{};
    first.trap = 5;
    second.trap = 6;
    LaunchRecord launch{};
    // The caller states the record's length; the same launch record is then used for both traps of
    // the pair.
    launch.size = kLaunchRecordSize;
    EXPECT_EQ(b.view->LaunchTrapPair(&first, &launch, &second, &launch, 1, false), c.result) << c.what;
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimStop).size(), c.stops) << c.what;
    EXPECT_EQ(b.engine.CallsOf(Entry::VKDefineTrap).size(), c.defines) << c.what;
    // The pair is played and launched by one call of each kind, not one per trap, and after an
    // error neither call is made.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimPlay).size(), c.result == 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimLaunch).size(), c.result == 0 ? 1u : 0u) << c.what;
  }
}

}  // namespace
