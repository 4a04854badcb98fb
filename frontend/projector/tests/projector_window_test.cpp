// The projector window apart from its window: monitors, flight samples, the target clock and the
// animation loop on a hand-moved clock, hits and the end of a target.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <thread>

#include "foundation/app_data.h"
#include "projector_window_fakes.h"

namespace vk::testing {
namespace {

struct WindowFixture {
  ProjectorFixture view;
  FakeWindowFrame frame;
  FakeWindowEngine engine;
  HandClock clock;
  FakeWindowHost host;
  ProjectorWindowCore core{view.App(), *view.view, engine, clock, host};
  WindowFixture() {
    frame.duration = 1.0f;
    view.view->Attach(&frame, &core);
  }
  // Runs the loop on this thread until stop() asks it to end at that time.
  void RunLoopUntil(int stopAt) {
    clock.onSleep = [this, stopAt](int now) {
      if (now >= stopAt) core.StopAnimation(false);
    };
    core.RunAnimationLoop();
    clock.onSleep = nullptr;
  }
};

TEST(ProjectorWindow, FindsTheProjectorMonitorByItsLeftEdge) {
  struct Case {
    const char* name;
    std::vector<ProjectorMonitor> monitors;
    bool found;
    int left;
    int mainBottom;  // the last monitor at left 0 is the main one
    int usable;      // a saved place at (100, 100) without a projector monitor
  };
  const Case cases[] = {
      {"one monitor at left 0", {{PixelRect{0, 0, 1280, 1024}, nullptr}}, false, 0, 1024, 1},
      {"a second monitor above the first, at left 0",
       {{PixelRect{0, 0, 1280, 1024}, nullptr}, {PixelRect{0, -768, 1024, 0}, nullptr}},
       false,
       0,
       0,
       0},
      {"a second monitor at left 1280",
       {{PixelRect{0, 0, 1280, 1024}, nullptr}, {PixelRect{1280, 0, 2304, 768}, nullptr}},
       true,
       1280,
       1024,
       -1},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    FakeMonitors monitors;
    monitors.monitors = c.monitors;
    EXPECT_EQ(f.core.FindProjectorMonitor(monitors), c.found) << c.name;
    EXPECT_EQ(f.core.HasProjectorMonitor(), c.found) << c.name;
    if (c.found) EXPECT_EQ(f.core.ProjectorRect().left, c.left) << c.name;
    EXPECT_EQ(f.core.MainRect().bottom, c.mainBottom) << c.name;
    // Without a projector monitor a saved place is usable only where it meets the main one.
    EXPECT_EQ(f.core.IsPlacementUsable(PixelRect{100, 100, 500, 400}), c.usable) << c.name;
    EXPECT_EQ(f.core.IsPlacementUsable(PixelRect{3000, 100, 3500, 400}), c.found ? -1 : 0) << c.name;
  }
}

TEST(ProjectorWindow, CountsTheActiveMonitorsOfTheFirstAdapterOnly) {
  // Wine lists one adapter per X output: two monitors count as one, so the first-time dialog
  // sees a single active monitor even though a projector monitor is found.
  struct Case {
    std::vector<std::vector<unsigned>> adapters;
    int count;
  };
  const Case cases[] = {
      {{{1}, {1}}, 1},        // an adapter per output
      {{{1, 1}}, 2},          // one adapter with two outputs
      {{{0}, {1, 1, 0}}, 2},  // the first adapter has none active
      {{{1, 0}, {1}}, 1},    {{}, 0},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    FakeMonitors monitors;
    monitors.adapters = c.adapters;
    monitors.monitors = {{PixelRect{0, 0, 1280, 1024}, nullptr}, {PixelRect{1280, 0, 2304, 768}, nullptr}};
    f.core.FindProjectorMonitor(monitors);
    EXPECT_EQ(f.core.ActiveMonitorCount(), c.count);
  }
}

TEST(ProjectorWindow, ClipsToEitherMonitor) {
  WindowFixture f;
  FakeMonitors monitors;
  monitors.monitors = {{PixelRect{0, 0, 1280, 1024}, nullptr}, {PixelRect{1280, 0, 2304, 768}, nullptr}};
  f.core.FindProjectorMonitor(monitors);
  PixelRect r{1000, 500, 2000, 1000};
  EXPECT_EQ(f.core.ClipToMonitor(1, r), 1);
  EXPECT_EQ(r.left, 1280);
  EXPECT_EQ(r.bottom, 768);
  PixelRect m{1000, 500, 2000, 1000};
  EXPECT_EQ(f.core.ClipToMonitor(0, m), 1);
  EXPECT_EQ(m.right, 1280);
  EXPECT_EQ(f.core.ClipToMonitor(2, m), 0);
}

TEST(ProjectorWindow, SamplesAFlightEveryFiveMilliseconds) {
  WindowFixture f;
  f.frame.trapB = 0;
  ASSERT_EQ(f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 3, 4), 0);
  const ClayTrack& track = f.core.Track(0);
  EXPECT_EQ(track.sampleCount, 201);
  EXPECT_DOUBLE_EQ(track.showTime, 0.1f);
  EXPECT_EQ(f.core.Track(1).sampleCount, 0);
  EXPECT_EQ(f.core.PrecisionA(), 3);
  // None before the show time; the sample of start + 500 ms is index 100.
  EXPECT_EQ(track.Lookup(99, false), nullptr);
  ASSERT_NE(track.Lookup(100, false), nullptr);
  EXPECT_EQ(track.Lookup(500, false), &track.samples[100]);
  const float middle = track.samples[100].position.time;
  EXPECT_FLOAT_EQ(middle, 0.5f);
  const float lastX = track.samples[200].position.position[0];  // a packed record: copied out
  EXPECT_FLOAT_EQ(lastX, 0.0f);
  EXPECT_EQ(track.Lookup(1000, false), &track.samples[200]);
  EXPECT_EQ(track.Lookup(1005, false), nullptr);
  // The view projects the flight: part of it lies on the view.
  EXPECT_GT(track.projectedTime, 0.9);
  EXPECT_GT(track.onScreenTime, 0.0);
}

TEST(ProjectorWindow, EngineErrorsShortenOrFallBack) {
  WindowFixture f;
  f.engine.positionError = 7;
  f.engine.endOfFlight = 0.3;
  f.core.LaunchTarget(&f.frame, 1, 2, 0, 1.0, 0, 0);
  EXPECT_DOUBLE_EQ(f.core.Track(0).showTime, 0.05);
  EXPECT_EQ(f.core.Track(0).sampleCount, 60);  // 0 to 0.295 s
  EXPECT_EQ(f.core.Track(0).Lookup(300, false), nullptr);
  // A track without a trap is empty.
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  EXPECT_EQ(f.core.Track(1).sampleCount, 0);
  EXPECT_EQ(f.core.ComputeOnScreenFraction(1), -1);
}

TEST(ProjectorWindow, HoldsTheSecondClayUntilItsTimeIsRecorded) {
  struct Case {
    int heads, kind;
    bool held;
  };
  const Case cases[] = {{1, 1, true}, {1, 0, true}, {2, 1, false}, {2, 2, true}, {2, 3, true}};
  for (const Case& c : cases) {
    WindowFixture f;
    f.view.App().SimulatorHeadCount = static_cast<short>(c.heads);
    f.frame.kind = c.kind;
    f.core.LaunchTarget(&f.frame, 1, 2, c.kind, 1.0, 0, 0);
    f.core.BeginSession(&f.frame);
    EXPECT_EQ(f.core.Track(1).Lookup(400, false) == nullptr, c.held) << c.heads << " heads, kind " << c.kind;
    EXPECT_NE(f.core.Track(0).Lookup(400, false), nullptr);
    f.clock.now += 700;
    f.core.RecordTargetTime(&f.frame);
    // A report or following pair starts its clock now; otherwise it runs from the launch.
    const int start = c.kind == 2 || c.kind == 3 ? 700 : 0;
    EXPECT_EQ(f.core.Track(1).start.load(), start);
    EXPECT_EQ(f.core.Track(1).Lookup(start + 500, false), &f.core.Track(1).samples[100]);
  }
}

TEST(ProjectorWindow, TheClockFollowsTheUnitUntilTheFirstClayIsHit) {
  WindowFixture f;
  f.frame.trapB = 0;
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  f.clock.now += 200;
  f.engine.trapTimes = {{0, 0.25f}, {59, 0}, {12, 0}};
  EXPECT_EQ(f.core.GetFlightTimeMs(), 250);  // the unit's time, offset 50
  f.clock.now += 10;
  EXPECT_EQ(f.core.GetFlightTimeMs(), 210);  // error 59 resets the offset
  f.engine.trapTimes = {{0, 0.3f}, {12, 0}, {12, 0}};
  f.clock.now += 10;
  EXPECT_EQ(f.core.GetFlightTimeMs(), 300);  // offset 80
  f.clock.now += 10;
  EXPECT_EQ(f.core.GetFlightTimeMs(), 310);  // other errors keep the offset
  const int asked = f.engine.trapTimeCalls.load();
  const float shot[3] = {0, 20, 1};
  EXPECT_EQ(f.core.HitTarget(&f.frame, 1, 0, 0.31f, shot), 0);
  f.clock.now += 10;
  EXPECT_EQ(f.core.GetFlightTimeMs(), 320);
  EXPECT_EQ(f.engine.trapTimeCalls.load(), asked);
  EXPECT_EQ(f.core.HitTime(0), 310);
}

TEST(ProjectorWindow, AskTheSecondTrapWhenTheFirstHasNoTime) {
  WindowFixture f;
  f.core.LaunchTarget(&f.frame, 1, 2, 1, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  f.engine.trapTimes = {{12, 0}, {0, 0.4f}};
  EXPECT_EQ(f.core.GetFlightTimeMs(), 400);
  EXPECT_EQ(f.engine.trapsAsked, (std::vector<int>{1, 2}));
}

TEST(ProjectorWindow, UpdatesAtMost120TimesASecond) {
  WindowFixture f;
  f.view.view->SetIncrementalDrawing(true);
  f.core.LaunchTarget(&f.frame, 1, 2, 1, 1.0, 0, 0);
  f.view.view->SetIncrementalDrawing(true);
  f.core.BeginSession(&f.frame);  // not visible: no thread, the test runs the loop
  ASSERT_FALSE(f.core.AnimationRunning());
  f.RunLoopUntil(f.clock.now + 1000);
  EXPECT_GE(f.core.FramesPerSecond(), 115);
  EXPECT_LE(f.core.FramesPerSecond(), 121);
  EXPECT_GE(f.view.host.rendered.load(), 115);
  EXPECT_LE(f.view.host.rendered.load(), 121);
}

// The unit's time taken for two calls, then lost (its flight over): the flight time goes back by
// two seconds, and the updates and the measured rate go on as before.
TEST(ProjectorWindow, AFlightTimeThatGoesBackNeitherStopsTheUpdatesNorTheRate) {
  WindowFixture f;
  f.view.view->SetIncrementalDrawing(true);
  f.core.LaunchTarget(&f.frame, 1, 2, 1, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  f.engine.trapTimes = {{0, 2.0f}, {0, 2.0f}};
  f.RunLoopUntil(f.clock.now + 1000);
  EXPECT_GE(f.core.FramesPerSecond(), 115);
  EXPECT_LE(f.core.FramesPerSecond(), 121);
  EXPECT_GE(f.view.host.rendered.load(), 115);
}

TEST(ProjectorWindow, ALoopThatEndsAtOnceMeasuresNoFrameRate) {
  WindowFixture f;
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  f.core.StopAnimation(false);
  // The stop is seen before the first sleep: no time passed.
  f.core.RunAnimationLoop();
  EXPECT_EQ(f.core.FramesPerSecond(), 0);
}

TEST(ProjectorWindow, AHitRunsSixtyMoreFramesEvenWhenStopped) {
  WindowFixture f;
  f.view.view->SetIncrementalDrawing(true);
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.view.view->SetIncrementalDrawing(true);
  f.core.BeginSession(&f.frame);
  const float shot[3] = {0, 20, 1};
  int framesAtStop = -1;
  f.clock.onSleep = [&](int now) {
    if (now == 1300) {
      f.core.HitTarget(&f.frame, 1, 0, 0.3f, shot);
      f.core.StopAnimation(false);
      framesAtStop = f.view.host.rendered.load();
    }
  };
  f.core.RunAnimationLoop();
  EXPECT_EQ(f.view.host.rendered.load() - framesAtStop, 60);
  EXPECT_EQ(f.core.FramesToRun(), 0);
  EXPECT_TRUE(f.view.view->HasFlight(0));  // broken on the view
}

// A broken clay is no longer drawn where its flight would have gone on: its burst is drawn from
// the break, for a second.
TEST(ProjectorWindow, ABrokenClayBurstsInsteadOfFlyingOn) {
  WindowFixture f;
  f.view.view->SetIncrementalDrawing(true);
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.view.view->SetIncrementalDrawing(true);
  f.core.BeginSession(&f.frame);
  const float shot[3] = {0, 20, 1};
  std::vector<int> kinds;
  f.clock.onSleep = [&](int now) {
    if (now == 1300) f.core.HitTarget(&f.frame, 1, 0, 0.3f, shot);
    if (now == 1500) {
      std::lock_guard<std::mutex> hold(f.view.host.lock);
      for (const DrawItem& item : f.view.host.lastItems) kinds.push_back(item.kind);
      f.core.StopAnimation(false);
    }
  };
  f.core.RunAnimationLoop();
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), kDrawBurst), kinds.end());
  EXPECT_EQ(std::find(kinds.begin(), kinds.end(), kDrawClayA), kinds.end());
}

TEST(ProjectorWindow, EndsTheTargetOnceWhenEveryGameTargetIsDone) {
  struct Case {
    const char* name;
    FakeWindowFrame::Game a, b;
    int posts;
  };
  const Case cases[] = {
      {"one target, finished", {true, false, true}, {}, 1},
      {"one target, still flying", {true, false, false}, {}, 0},
      {"one target, falling", {true, true, false}, {}, 0},
      {"both, one not finished", {true, false, true}, {true, false, false}, 0},
      {"both finished", {true, false, true}, {true, false, true}, 1},
      {"finished and the other falling", {true, false, true}, {true, true, false}, 0},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.frame.games[0] = c.a;
    f.frame.games[1] = c.b;
    f.core.LaunchTarget(&f.frame, 1, 2, 1, 1.0, 0, 0);
    f.core.BeginSession(&f.frame);
    f.RunLoopUntil(f.clock.now + 200);  // about 24 frames
    EXPECT_EQ(f.host.endPosts.load(), c.posts) << c.name;
    // The next flight may end again.
    f.core.BeginSession(&f.frame);
    f.RunLoopUntil(f.clock.now + 100);
    EXPECT_EQ(f.host.endPosts.load(), 2 * c.posts) << c.name;
    f.core.StartTarget(&f.frame);
    // The unit hears of the targets that did not finish.
    const unsigned finished = (c.a.present && !c.a.falling && c.a.finished ? 1u : 0u) |
                              (c.b.present && !c.b.falling && c.b.finished ? 2u : 0u);
    EXPECT_EQ(f.frame.endedMask, finished) << c.name;
  }
}

TEST(ProjectorWindow, AGameTargetThatDoesNotFallReturnsTheEnginesError) {
  WindowFixture f;
  f.frame.games[0].present = true;
  f.frame.fallError = 12;
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  EXPECT_EQ(f.core.HitTarget(&f.frame, 1, 0, 0.5f, nullptr), 12);
  EXPECT_EQ(f.core.HitTime(0), 0);
  EXPECT_EQ(f.core.FramesToRun(), -1);
  f.frame.fallError = 0;
  EXPECT_EQ(f.core.HitTarget(&f.frame, 1, 0, 0.5f, nullptr), 0);
  EXPECT_EQ(f.core.HitTime(0), 500);
  EXPECT_FALSE(f.view.view->HasFlight(0));  // it falls on its flight, no clay breaks
}

TEST(ProjectorWindow, TheResultsTimerHidesTextsAndClaysUnlessARecordingIsShown) {
  WindowFixture f;
  f.view.App().ProjectionResultsTimeout = 8;
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  f.core.StartTarget(&f.frame);
  EXPECT_EQ(f.host.timerSeconds, 8);
  ASSERT_TRUE(f.view.view->TextBlocksAllowed());
  f.core.OnResultsTimer();
  EXPECT_EQ(f.host.timerKills, 1);
  EXPECT_FALSE(f.view.view->TextBlocksAllowed());
  EXPECT_FALSE(f.view.view->ClaysAllowed());
}

// The aim point is the flight's: its gun as the flight began.
TEST(ProjectorWindow, NoAimPointWithoutAGun) {
  WindowFixture f;
  f.core.LaunchTarget(&f.frame, 1, 2, 1, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  const ClayPositionRecordEx* sample = nullptr;
  ProjectorAimRecord aim;
  EXPECT_EQ(f.core.GetClayState(0, 500, &sample, &aim, 0), 0);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(aim.flag, 0xFF);
  f.frame.gun = true;  // a gun chosen during the flight: not this flight's
  f.core.GetClayState(0, 500, &sample, &aim, 0);
  EXPECT_EQ(aim.flag, 0xFF);
  f.core.BeginSession(&f.frame);
  f.core.GetClayState(0, 500, &sample, &aim, 0);
  EXPECT_EQ(aim.flag, 0);
  const float sampleX = sample->position.position[0];
  EXPECT_FLOAT_EQ(aim.u, sampleX);
  // The clay state at a time of flight, as the view's shot drawing asks it.
  double at[3] = {};
  EXPECT_TRUE(f.core.GetClayStateAtTime(1, 0.5, at));
  EXPECT_DOUBLE_EQ(at[0], sampleX);
  EXPECT_FALSE(f.core.GetClayStateAtTime(1, 0.05, at));  // before the show time
  // Without a flight (the target ended) there is no aim to show.
  f.core.StartTarget(&f.frame);
  f.core.GetClayState(0, 500, &sample, &aim, 0);
  EXPECT_EQ(aim.flag, 0xFF);
}

// A shot heard on the engine's thread is only noted (when it was heard); the loop's next frame
// marks the time of flight it was heard at, when the layout's shots blink and "BlinkTime" is set
// as the flight began, and clears it once the blink time has passed.
TEST(ProjectorWindow, AShotHeardIsMarkedByTheLoopAtTheTimeOfFlightItWasHeard) {
  struct Case {
    const char* name;
    unsigned flags;
    double blinkTime;
    double marked;  // seconds of scaled flight time
  } cases[] = {
      {"a skeet layout's shots blink", 0x1000, 0.5, 0.56},
      {"no blink time", 0x1000, 0, 0},
      {"a layout whose shots do not blink", 0, 0.5, 0},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.view.view->SetIncrementalDrawing(true);
    f.frame.displayFlags = c.flags;
    f.view.App().BlinkTime = c.blinkTime;
    f.core.LaunchTarget(&f.frame, 1, 0, 0, 2.0, 0, 0);
    f.view.view->SetIncrementalDrawing(true);
    const int base = f.clock.now;
    f.core.BeginSession(&f.frame);
    double seen = 0;
    f.clock.onSleep = [&](int now) {
      // Heard 20 ms before the loop's frame at 300 ms: 280 ms of flight, scaled by 2.
      if (now == base + 300) f.frame.shotsHeard.Heard(now - 20);
      if (now == base + 320) {
        seen = f.core.LastShotTime();
        f.view.App().BlinkTime = 5;  // the skeet options changed meanwhile: this flight keeps its own
      }
      if (now >= base + 900) f.core.StopAnimation(false);
    };
    f.core.RunAnimationLoop();
    EXPECT_DOUBLE_EQ(seen, c.marked) << c.name;
    // 0.5 s of blink passed (scaled flight time 1.8 s at the end): cleared.
    EXPECT_EQ(f.core.LastShotTime(), 0) << c.name;
  }
}

// A skeet layout's flight launched, its shots blinking for 5 s; the loop not yet begun.
void LaunchBlinkingFlight(WindowFixture& f) {
  f.view.view->SetIncrementalDrawing(true);
  f.frame.displayFlags = 0x1000;
  f.view.App().BlinkTime = 5;
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.view.view->SetIncrementalDrawing(true);
}

// A shot heard before a flight began blinks in none of it.
TEST(ProjectorWindow, AShotHeardBeforeTheFlightIsNotMarked) {
  WindowFixture f;
  LaunchBlinkingFlight(f);
  f.frame.shotsHeard.Heard(f.clock.now);
  f.core.BeginSession(&f.frame);
  f.RunLoopUntil(f.clock.now + 100);
  EXPECT_EQ(f.core.LastShotTime(), 0);
}

// The engine's thread noted the target's shot before the window thread began the flight, and
// stored it after the flight's begin took what was noted: the shot blinks from the flight's start.
TEST(ProjectorWindow, AShotNotedAsTheFlightBeganBlinksFromItsStart) {
  WindowFixture f;
  LaunchBlinkingFlight(f);
  const int base = f.clock.now;
  f.core.BeginSession(&f.frame);
  f.frame.shotsHeard.Heard(base - 6);
  f.RunLoopUntil(f.clock.now + 100);
  EXPECT_GT(f.core.LastShotTime(), 0);
  EXPECT_LT(f.core.LastShotTime(), 0.01);
}

// The main window's copy for a flight: made at each flight's begin, handed to its loop, dropped
// once the loop was joined (the target's end, a new flight or launch, the window's end).
TEST(ProjectorWindow, EachFlightHasItsOwnCopyDroppedOnceItsLoopWasJoined) {
  ProjectorFixture view;
  FakeWindowFrame frame;
  frame.duration = 1.0f;
  FakeWindowEngine engine;
  SteadyClock clock;
  FakeWindowHost host;
  {
    ProjectorWindowCore core(view.App(), *view.view, engine, clock, host);
    view.view->Attach(&frame, &core);
    struct Case {
      const char* name;
      bool visible;
      unsigned flags;
      bool loop;
    } cases[] = {{"hidden window", false, 0, false},
                 {"targets standing still", true, 0x2000000, false},
                 {"a flight", true, 0, true}};
    for (const Case& c : cases) {
      host.visible = c.visible;
      frame.displayFlags = c.flags;
      core.LaunchTarget(&frame, 1, 0, 0, 1.0, 0, 0);
      // The launch dropped the last flight's copy.
      EXPECT_EQ(frame.flightsEnded.load(), frame.flights.load()) << c.name;
      const int before = frame.flights.load();
      core.BeginSession(&frame);
      EXPECT_EQ(core.AnimationRunning(), c.loop) << c.name;
      EXPECT_EQ(frame.flights.load() - before, 1) << c.name;
    }
    EXPECT_EQ(frame.flightsEnded.load(), 2);  // the loop runs on its copy
    core.StartTarget(&frame);
    EXPECT_EQ(frame.flightsEnded.load(), 3);
    core.StartTarget(&frame);  // joined already: nothing more to drop
    EXPECT_EQ(frame.flightsEnded.load(), 3);
    // A second clay begins again while the first still flies: the old loop is joined first.
    core.BeginSession(&frame);
    core.BeginSession(&frame);
    EXPECT_EQ(frame.flights.load(), 5);
    EXPECT_EQ(frame.flightsEnded.load(), 4);
    core.LaunchTarget(&frame, 1, 0, 0, 1.0, 0, 0);
    EXPECT_EQ(frame.flightsEnded.load(), 5);
    core.BeginSession(&frame);
  }
  // The window went with the loop running.
  EXPECT_EQ(frame.flightsEnded.load(), frame.flights.load());
}

// Run under ThreadSanitizer: the loop on its thread, hits and a new launch from this one.
TEST(ProjectorAnimationThread, WindowLoopBesideHitsAndANewLaunch) {
  ProjectorFixture view;
  FakeWindowFrame frame;
  frame.duration = 1.0f;
  FakeWindowEngine engine;
  SteadyClock clock;
  FakeWindowHost host;
  host.visible = true;
  ProjectorWindowCore core(view.App(), *view.view, engine, clock, host);
  view.view->Attach(&frame, &core);
  view.view->SetIncrementalDrawing(true);
  for (int round = 0; round < 3; ++round) {
    core.LaunchTarget(&frame, 1, 2, 1, 1.0, 0, 0);
    view.view->SetIncrementalDrawing(true);
    core.BeginSession(&frame);
    EXPECT_TRUE(core.AnimationRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const float shot[3] = {0, 20, 1};
    EXPECT_EQ(core.HitTarget(&frame, 1, 0, 0.2f, shot), 0);
    core.Lock();
    core.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A new launch while the frames after the hit still run: the loop is joined first.
  core.LaunchTarget(&frame, 1, 2, 1, 1.0, 0, 0);
  EXPECT_FALSE(core.AnimationRunning());
  EXPECT_GT(view.host.rendered.load(), 0);
}

TEST(ProjectorWindow, GameTargetStepsGetTheAimMarkUnlessFallingAndThePrecisionPair) {
  struct Case {
    const char* name;
    unsigned options;  // "ProjDisplayOptions"
    bool gun, falling;
    bool aim;
  };
  const Case cases[] = {
      {"aim marks on, a gun, flying", 0x20, true, false, true},
      {"aim marks off", 0, true, false, false},
      {"no gun", 0x20, false, false, false},
      {"falling", 0x20, true, true, false},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.view.App().ProjDisplayOptions = c.options;
    f.frame.gun = c.gun;
    f.frame.games[0].present = true;
    f.frame.games[0].falling = c.falling;
    f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 7, -3);
    f.core.BeginSession(&f.frame);
    f.core.UpdateFrame(500);
    EXPECT_EQ(f.frame.stepDx, 7) << c.name;
    EXPECT_EQ(f.frame.stepAims[0].flag == 0 && f.frame.stepAims[0].grade != 255, c.aim) << c.name;
  }
}

TEST(ProjectorWindow, AHitHandsTheShotsRecordToTheGameTarget) {
  WindowFixture f;
  f.frame.games[0].present = true;
  f.core.LaunchTarget(&f.frame, 1, 0, 0, 1.0, 0, 0);
  f.core.BeginSession(&f.frame);
  ShotRecord shot{};
  EXPECT_EQ(f.core.HitTarget(&f.frame, 1, 0, 0.5f, nullptr, &shot), 0);
  EXPECT_EQ(f.frame.hitShot, &shot);
}

}  // namespace
}  // namespace vk::testing
