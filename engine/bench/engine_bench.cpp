// Per-frame costs of the motion thread: a clay's position at a time, the laser aim (head angles
// and servo values) at a spot, and a whole batch of frames for both heads. Costs of the shot code: one whole shot
// evaluation (charge flight, closest approach, break test, miss) at a crossing clay 30 m away, and one laser adjust
// lookup. The cost of launching a game bird along a path of 50 points. The coaching shots the
// projector and the laser-aim path ask for while a clay flies: a perfect shot at the crossing clay
// and an aim check (their times against a 40 ms animation frame). The clay's whistle for one
// 18 ms tick, which the motion thread synthesises during play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "environment.h"
#include "flight.h"
#include "game_path.h"
#include "laser_adjust.h"
#include "aim.h"
#include "motion.h"
#include "perfect_shot.h"
#include "room.h"
#include "setup.h"
#include "shot.h"
#include "synth.h"
#include "traps.h"

using namespace vk::engine;

namespace {

struct Scene {
  EngineState state;
  TrapState* row = nullptr;
  uint16_t failure = 0;  // the first set-up call that failed, as its error number

  // False (with the benchmark stopped) when the scene could not be set up.
  bool Ready(benchmark::State& s) const {
    if (failure != 0) s.SkipWithError(("the scene was not set up: " + std::to_string(failure)).c_str());
    return failure == 0;
  }
  void Check(uint16_t e) {
    if (failure == 0) failure = e;
  }

  Scene() {
    state.setup = DefaultSetup();
    state.smoothingFactor = 6.3f;
    PhysicalRecord air{};
    air.size = sizeof air;
    air.temperature = 15;
    air.speedOfSound = 340;
    air.pelletDragLow = 0.45f;
    air.pelletDragHigh = 0.65f;
    air.pelletDragMach = 1;
    air.pelletDragBase = 3;
    Check(SetPhysical(state, &air));
    SetSimulator(state, nullptr, nullptr);
    RoomRecord room{};
    room.size = sizeof room;
    room.version = 1;
    room.simulator[1] = 1;
    room.simulator[2] = 3;
    room.aimHeight = 1;
    room.wallHeight = 3;
    room.depthLimit = 5;
    room.leftWall = room.rightWall = room.leftEdge = room.rightEdge = 2;
    Check(SetRoom(state, &room));
    ShooterRecord shooter{};
    shooter.size = sizeof shooter;
    shooter.eyeHeight = 1.6f;
    shooter.eyeDistance = 4;
    shooter.barrelLength = 0.7f;
    shooter.barrelCount = 1;
    BarrelEntry barrel{12, 0, 0};
    Check(SetShooter(state, &shooter, &barrel));

    TrapDefinition d{};
    d.size = 70;
    d.position[2] = 1;
    d.target[1] = 60;
    d.target[2] = 1;
    d.speedOrMeasuringDistance = 28;
    d.elevationOrMeasuredHeight = 15;
    d.flags = kTrapAngle;
    Check(DefineTrap(state, &d));
    row = &state.traps[0];
    ClayParameters clay{0.105f, 0.0086f, 0.0028f, 1, 2, 1.2f, 1.0f, 0.1f, 10, 3, 4, 0.6f, 0.3f, 10, 0, -20, 0, 0};
    Check(SetTrapParameters(*row, clay));
    Check(ComputeTrapFlight(state, *row, 0, 0.1f, 15 * kDegree, 0));
    TrapViewRecord view{20, {0, -2, 1.6f}, 180};
    Check(SetTrapView(state, 0, &view));

    // Trap 1: a clay crossing left to right 30 m ahead of the shooter.
    d.trap = 1;
    d.position[0] = -20;
    d.position[1] = d.target[1] = 28;
    d.target[0] = 20;
    d.speedOrMeasuringDistance = 22;
    d.elevationOrMeasuredHeight = 12;
    Check(DefineTrap(state, &d));
    row = &state.traps[0];
    TrapState& crossing = state.traps[1];
    Check(SetTrapParameters(crossing, clay));
    Check(ComputeTrapFlight(state, crossing, 0, 0, crossing.elevation, 0));
    crossing.flags |= kRowLaunched;
    Check(SetTrapView(state, 1, &view));
    state.shotLock = std::make_unique<StdEngineLock>();
  }
};

// Stops the benchmark when a step's answer is an error.
bool Answered(benchmark::State& s, uint16_t e, const char* what) {
  if (e == 0) return true;
  s.SkipWithError((std::string(what) + ": " + std::to_string(e)).c_str());
  return false;
}

void BM_ClayPositionAtTime(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  float end = scene.row->segments[0].endTime;
  float t = 0;
  ClayPosition at;
  for (auto _ : s) {
    t += 0.0173f;
    if (t > end) t -= end;
    if (!Answered(s, ClayPositionAtTime(scene.state, *scene.row, t, 0, &at), "no position")) break;
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_ClayPositionAtTime);

void BM_LaserAimWithServoValues(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  float u = -1.5f;
  LaserAim aim;
  for (auto _ : s) {
    u += 0.01f;
    if (u > 1.5f) u = -1.5f;
    if (!Answered(s, ComputeLaserPosition(scene.state, u, 0.3f, 0, 0, kOptMaxHeadAngle, &aim, true), "no aim")) break;
    benchmark::DoNotOptimize(aim);
  }
}
BENCHMARK(BM_LaserAimWithServoValues);

// One motion frame's target: position, spot on the room and laser aim together.
void BM_ClayLaserPositionFrame(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  float end = scene.row->segments[0].endTime;
  float t = 0;
  LaserTarget target;
  for (auto _ : s) {
    t += 0.018f;
    if (t > end) t -= end;
    if (!Answered(s, ClayLaserPosition(scene.state, *scene.row, &target, t, 0), "no laser target")) break;
    benchmark::DoNotOptimize(target);
  }
}
BENCHMARK(BM_ClayLaserPositionFrame);

// What the motion thread computes after each batch it sends: 31 frames for each of two heads
// (two clays flying at once), from the clays' flights through the aiming. The counter
// in_one_tick is how many such pairs of batches one 18 ms tick of the unit would hold.
void BM_MotionFrameBatchTwoHeads(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  vk::link::SimLink link;
  vk::motion::Motion motion(link, scene.state);
  scene.state.traps[0].flags |= kRowLaunched;
  for (int head = 0; head < 2; ++head) {
    vk::motion::FlightHead& f = motion.flight[head];
    f.row = scene.state.traps[head];
    f.row.laserHead = f.row.motionHead = static_cast<uint16_t>(head);
    f.hasRow = true;
    link.heads[head].trap = head;
  }
  const float end = scene.state.traps[1].segments[0].endTime;
  for (auto _ : s) {
    for (int head = 0; head < 2; ++head) {
      vk::motion::FlightHead& f = motion.flight[head];
      // Start again from the launch when the flight is over.
      if (static_cast<float>(f.flightTick + 31) * 0.018f > end) {
        f.flightTick = 0;
        f.aim.Reset(false, false);
      }
      link.heads[head].state = 0x4082;
      motion.SendMotionFrame(head);
      benchmark::DoNotOptimize(f.frames);
    }
    // A frame that cannot be computed ends the batch early.
    if (motion.flight[0].framesReady != 31 || motion.flight[1].framesReady != 31) {
      s.SkipWithError("a batch ended early");
      break;
    }
  }
  s.counters["in_one_tick"] =
      benchmark::Counter(static_cast<double>(s.iterations()) * 0.018, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MotionFrameBatchTwoHeads);

void BM_ShotEvaluationCrossingClayAt30m(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  ShotRecord shot{};
  shot.size = 208;
  shot.shotTime = 0.8f;
  shot.muzzleVelocity = 400;
  shot.patternDistance[0] = 20;
  shot.patternDistance[1] = 35;
  shot.patternDiameter[0] = 0.75f;
  shot.patternDiameter[1] = 1.05f;
  shot.coreFraction = 0.5f;
  shot.pelletCount = 300;
  shot.loadMass = 0.028f;
  shot.pelletRadius = 0.00125f;
  shot.strikeEnergyFactor = 1;
  shot.verticalAngleRange = 20;
  shot.options = kShotGivenDirection;
  // About two metres ahead of the clay at the trigger: the lead of a crossing clay at 30 m.
  ClayPosition at;
  ClayPositionAtTime(scene.state, scene.state.traps[1], shot.shotTime, 0, &at);
  Vec3 gun = Normalise(at.position + Normalise(at.velocity) * 2.0f - Vec3{0, -2, 1.6f});
  ToArray(gun, shot.gunDirection);
  ShotRecord r = shot;
  for (auto _ : s) {
    r = shot;
    if (!Answered(s, EvaluateShot(scene.state, scene.state.traps[1], &r), "the shot was not evaluated")) break;
    if (!(r.options & kShotResultValid)) {
      s.SkipWithError("the shot was not evaluated");
      break;
    }
  }
  s.counters["broken"] = r.broken;
  s.counters["miss_m"] = r.missDistance;
}
BENCHMARK(BM_ShotEvaluationCrossingClayAt30m);

// The game path the laser-aim view launches after every launch: 50 control points (a bird
// weaving across 100 m at 12 m/s, speeding up and slowing down) drifting in a side wind. The
// counter in_one_frame is how many such launches one 16 ms frame would hold.
void BM_GamePathOf50PointsWithDrift(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  TrapState row;
  row.flags = kRowGamePath | kRowDefined | kRowCalibrated;
  row.game.size = sizeof(GameData);
  row.game.options = kGameDrift;
  row.game.driftMass = 0.5f;
  for (int k = 0; k < 3; ++k) {
    row.game.driftArea[k] = 0.02f;
    row.game.driftDrag[k] = row.game.driftDragWindward[k] = 0.6f;
  }
  row.model.windInput[0] = 4;
  row.model.roughness = 0.03f;
  row.model.profileNormaliser = std::log(10 / 0.03f);
  std::vector<GameFlightPoint> points(50);
  for (int i = 0; i < 50; ++i) {
    GameFlightPoint& p = points[i];
    p.position[0] = -50 + 2.0f * i;
    p.position[1] = 40 + 3 * std::sin(0.4f * i);
    p.position[2] = 6 + std::cos(0.3f * i);
    p.kind = i % 3 == 0 ? kGameTimingNone : kGameTimingSpeed;
    p.speed = 12 + 2 * std::sin(0.2f * i);
  }
  points.back().kind = kGameTimingSpeed;
  GameFlightHeader header{};
  header.size = sizeof header;
  header.points = points.data();
  header.count = 50;
  header.timeScale = 1;
  for (auto _ : s) {
    row.gameHeader = &header;
    if (!Answered(s, ComputeTrapFlight(scene.state, row, 0, 0, 0, 0), "the path was not flown")) break;
    if (row.segments[0].count == 0) {
      s.SkipWithError("the path has no samples");
      break;
    }
  }
  s.counters["in_one_frame"] =
      benchmark::Counter(static_cast<double>(s.iterations()) * 0.016, benchmark::Counter::kIsRate);
  s.counters["samples"] = row.segments[0].count;
}
BENCHMARK(BM_GamePathOf50PointsWithDrift);

// The perfect shot the projector asks for every clay in every frame: the crossing clay at 30 m,
// solved to the full 500 path steps and evaluated.
void BM_PerfectShotCrossingClay(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  ShotRecord shot{};
  shot.size = 208;
  shot.shotTime = 0.8f;
  shot.muzzleVelocity = 400;
  shot.patternDistance[0] = 20;
  shot.patternDistance[1] = 35;
  shot.patternDiameter[0] = 0.75f;
  shot.patternDiameter[1] = 1.05f;
  shot.coreFraction = 0.5f;
  shot.pelletCount = 300;
  shot.loadMass = 0.028f;
  shot.pelletRadius = 0.00125f;
  shot.strikeEnergyFactor = 1;
  shot.verticalAngleRange = 20;
  ShotRecord r = shot;
  PerfectShotPoint point{};
  for (auto _ : s) {
    r = shot;
    if (!Answered(s, PerfectShot(scene.state, 1, &r, &point), "no perfect shot")) break;
    benchmark::DoNotOptimize(point);
  }
  s.counters["broken"] = r.broken;
}
BENCHMARK(BM_PerfectShotCrossingClay);

// The aim check of the set-up screen: the laser on a front-wall point, the gun's spot seen by
// the imager, the miss on the wall.
void BM_AimCheck(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  AimRequest r{0.3f, 0.2f, 0, 0, 1, 356, 292, 0, 1, 1};
  for (auto _ : s) {
    if (!Answered(s, ComputeAim(scene.state, &r, 0, 0), "no aim check")) break;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_AimCheck);

// One tick of the whistle (794 samples) with the flight's vibrato, as the motion thread makes it
// for a crossing clay gliding from near to far.
void BM_WhistleOneTick(benchmark::State& s) {
  FlightSoundSettings record{};
  record.size = sizeof record;
  record.attenuation = 20;
  record.nearDistance = 5;
  record.farDistance = 50;
  record.nearFrequency = 2000;
  record.farFrequency = 500;
  vk::sound::SoundSettings settings;
  vk::sound::DeriveSoundSettings(&record, &settings);
  vk::sound::EffectSynth synth;
  synth.Start(1);
  std::vector<int16_t> slot(vk::sound::kSlotSamples);
  vk::sound::SoundTarget target;
  uint32_t tick = 0;
  for (auto _ : s) {
    if (tick == 30) {  // a slot is queued every 30 ticks or so
      synth.Start(1);
      tick = 0;
    }
    target.clay[1] = 5 + 1.5f * static_cast<float>(tick);
    uint32_t in = 0;
    // The tick's samples made: a whistle that stopped would be quicker.
    if (synth.Mix(settings, target, tick++, false, false, slot.data(), &in) == 0) {
      s.SkipWithError("no samples");
      break;
    }
    benchmark::DoNotOptimize(slot.data());
  }
}
BENCHMARK(BM_WhistleOneTick);

void BM_LaserAdjustLookupAmongTwentyPoints(benchmark::State& s) {
  Scene scene;
  if (!scene.Ready(s)) return;
  auto table = std::make_shared<LaserAdjustTable>();
  for (int i = 0; i < 20; ++i)
    table->push_back(LaserAdjustPoint{{static_cast<int16_t>(8700 + 50 * i), static_cast<int16_t>(6800 + 37 * (i % 7))},
                                      {static_cast<int16_t>(i % 9 - 4), static_cast<int16_t>(3 - i % 5)},
                                      static_cast<uint16_t>(i % 3)});
  scene.state.laserAdjust.Publish(0, table);
  int16_t at[2] = {8700, 6850};
  float correction[2];
  for (auto _ : s) {
    at[0] = static_cast<int16_t>(at[0] >= 9700 ? 8700 : at[0] + 7);
    LookUpLaserAdjust(scene.state, 0, at, correction);
    // Within the table's corrections: -4 to 4 and -1 to 3.
    if (!(std::fabs(correction[0]) <= 4 && correction[1] >= -1 && correction[1] <= 3)) {
      s.SkipWithError("a correction outside the table's");
      break;
    }
  }
}
BENCHMARK(BM_LaserAdjustLookupAmongTwentyPoints);

}  // namespace
