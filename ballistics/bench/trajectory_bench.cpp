// Flight timings for a .308 match bullet (175 grains, G7 0.243) at 790 m/s, zeroed at 100 m.
// Every answer is checked: a shot that fails, or one that arrives sooner than the muzzle speed
// allows, stops the benchmark.
#include "ballistics/tests/fixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace trajex;
using namespace trajex::testing;

namespace {

constexpr float kMuzzleSpeed = 790.0f;

// The records set and the rifle zeroed at 100 m; false (with the benchmark stopped) when the
// library refused any of it.
bool Prepare(benchmark::State& state, Library& lib) {
  lib.Init();
  LocationData location = Location();
  MeteorologyData meteorology = Meteorology();
  RifleData rifle = Rifle();
  SightsData sights = Sights(0.05f);
  BulletData bullet = Bullet(7, 0.243f);
  CalculationData calculation = Calculation(kOptionWind | kOptionSpinDrift);
  const int answers[] = {lib.SetLocation(&location), lib.SetMeteorology(&meteorology),
                         lib.SetRifle(&rifle),       lib.SetSights(&sights),
                         lib.SetBullet(&bullet),     lib.SetCalculation(&calculation)};
  for (int e : answers) {
    if (e != kOk) {
      state.SkipWithError(("a record was refused: " + std::to_string(e)).c_str());
      return false;
    }
  }
  ShotQuery q = Query(100.0f, kMuzzleSpeed);
  ShotResult r = Result();
  if (const int e = lib.ZeroShot(&q, &r)) {
    state.SkipWithError(("the zero was not computed: " + std::to_string(e)).c_str());
    return false;
  }
  return true;
}

// A flight to the range took at least the time the muzzle speed needs, and slowed down.
bool Plausible(const ShotResult& r, float range) {
  return std::isfinite(r.offsetV) && r.time >= range / kMuzzleSpeed && r.speed > 0.0f && r.speed < kMuzzleSpeed;
}

bool Shoot(benchmark::State& state, Library& lib, float range) {
  ShotQuery q = Query(range, kMuzzleSpeed);
  ShotResult r = Result();
  const int e = lib.Shot(&q, &r);
  benchmark::DoNotOptimize(r.offsetV);
  if (e != kOk || !Plausible(r, range)) {
    state.SkipWithError(("the shot to " + std::to_string(range) + " m failed: " + std::to_string(e)).c_str());
    return false;
  }
  return true;
}

// A range table: results every 10 m from the muzzle to 1000 m (100 shots).
void BM_RangeTableTo1000mEvery10m(benchmark::State& state) {
  Library lib;
  if (!Prepare(state, lib)) return;
  for (auto _ : state) {
    bool ok = true;
    for (int range = 10; range <= 1000 && ok; range += 10) ok = Shoot(state, lib, static_cast<float>(range));
    if (!ok) break;
  }
}
BENCHMARK(BM_RangeTableTo1000mEvery10m)->Unit(benchmark::kMicrosecond);

// One shot from the muzzle to 1000 m.
void BM_ShotTo1000m(benchmark::State& state) {
  Library lib;
  if (!Prepare(state, lib)) return;
  const unsigned long long before = lib.Steps();
  for (auto _ : state)
    if (!Shoot(state, lib, 1000.0f)) break;
  // Integration steps of one shot: the work the time stands for.
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(lib.Steps() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShotTo1000m)->Unit(benchmark::kMicrosecond);

// One zeroing at 100 m.
void BM_ZeroAt100m(benchmark::State& state) {
  Library lib;
  if (!Prepare(state, lib)) return;
  for (auto _ : state) {
    ShotQuery q = Query(100.0f, kMuzzleSpeed);
    ShotResult r = Result();
    const int e = lib.ZeroShot(&q, &r);
    benchmark::DoNotOptimize(r.correctionV);
    if (e != kOk || !Plausible(r, 100.0f)) {
      state.SkipWithError(("the zero failed: " + std::to_string(e)).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ZeroAt100m)->Unit(benchmark::kMicrosecond);

}  // namespace
