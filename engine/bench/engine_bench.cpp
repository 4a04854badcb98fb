// Per-frame costs of the motion thread: a clay's position at a time, and the laser aim (head
// angles and servo values) at a spot.
#include <benchmark/benchmark.h>

#include "environment.h"
#include "flight.h"
#include "room.h"
#include "setup.h"
#include "traps.h"

using namespace vk::engine;

namespace {

struct Scene {
  EngineState state;
  TrapState* row = nullptr;

  Scene() {
    state.setup = DefaultSetup();
    state.smoothingFactor = 6.3f;
    PhysicalRecord air{};
    air.size = sizeof air;
    air.temperature = 15;
    SetPhysical(state, &air);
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
    SetRoom(state, &room);
    ShooterRecord shooter{};
    shooter.size = sizeof shooter;
    shooter.eyeHeight = 1.6f;
    shooter.eyeDistance = 4;
    shooter.barrelCount = 1;
    BarrelEntry barrel{12, 0, 0};
    SetShooter(state, &shooter, &barrel);

    TrapDefinition d{};
    d.size = 70;
    d.position[2] = 1;
    d.target[1] = 60;
    d.target[2] = 1;
    d.speedOrMeasuringDistance = 28;
    d.elevationOrMeasuredHeight = 15;
    d.flags = kTrapAngle;
    DefineTrap(state, &d);
    row = &state.traps[0];
    ClayParameters clay{0.105f, 0.0086f, 0.0028f, 0, 0, 1.2f, 1.0f, 0.1f, 10, 3, 4, 0.6f, 0.3f, 10, 0, -20, 0, 0};
    SetTrapParameters(*row, clay);
    ComputeTrapFlight(state, *row, 0, 0.1f, 15 * kDegree, 0);
    TrapViewRecord view{20, {0, -2, 1.6f}, 180};
    SetTrapView(state, 0, &view);
  }
};

void BM_ClayPositionAtTime(benchmark::State& s) {
  Scene scene;
  float end = scene.row->segments[0].endTime;
  float t = 0;
  ClayPosition at;
  for (auto _ : s) {
    t += 0.0173f;
    if (t > end) t -= end;
    ClayPositionAtTime(scene.state, *scene.row, t, 0, &at);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_ClayPositionAtTime);

void BM_LaserAimWithServoValues(benchmark::State& s) {
  Scene scene;
  float u = -1.5f;
  LaserAim aim;
  for (auto _ : s) {
    u += 0.01f;
    if (u > 1.5f) u = -1.5f;
    ComputeLaserPosition(scene.state, u, 0.3f, 0, 0, kOptMaxHeadAngle, &aim, true);
    benchmark::DoNotOptimize(aim);
  }
}
BENCHMARK(BM_LaserAimWithServoValues);

// One motion frame's target: position, spot on the room and laser aim together.
void BM_ClayLaserPositionFrame(benchmark::State& s) {
  Scene scene;
  float end = scene.row->segments[0].endTime;
  float t = 0;
  LaserTarget target;
  for (auto _ : s) {
    t += 0.018f;
    if (t > end) t -= end;
    ClayLaserPosition(scene.state, *scene.row, &target, t, 0);
    benchmark::DoNotOptimize(target);
  }
}
BENCHMARK(BM_ClayLaserPositionFrame);

}  // namespace

BENCHMARK_MAIN();
