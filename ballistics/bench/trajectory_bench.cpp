// Flight timings for a .308 match bullet (175 grains, G7 0.243) at 790 m/s, zeroed at 100 m.
#include "ballistics/tests/fixtures.h"

#include <benchmark/benchmark.h>

using namespace trajex;
using namespace trajex::testing;

namespace {

void Prepare(Library& lib) {
  lib.Init();
  SetFlightRecords(lib, Bullet(7, 0.243f), kOptionWind | kOptionSpinDrift, Sights(0.05f));
  ShotQuery q = Query(100.0f);
  ShotResult r = Result();
  lib.ZeroShot(&q, &r);
}

void Shoot(Library& lib, float range) {
  ShotQuery q = Query(range);
  ShotResult r = Result();
  benchmark::DoNotOptimize(lib.Shot(&q, &r));
  benchmark::DoNotOptimize(r.offsetV);
}

// A range table: results every 10 m from the muzzle to 1000 m (100 shots).
void BM_RangeTableTo1000mEvery10m(benchmark::State& state) {
  Library lib;
  Prepare(lib);
  for (auto _ : state)
    for (int range = 10; range <= 1000; range += 10) Shoot(lib, static_cast<float>(range));
}
BENCHMARK(BM_RangeTableTo1000mEvery10m)->Unit(benchmark::kMicrosecond);

// One shot from the muzzle to 1000 m.
void BM_ShotTo1000m(benchmark::State& state) {
  Library lib;
  Prepare(lib);
  for (auto _ : state) Shoot(lib, 1000.0f);
}
BENCHMARK(BM_ShotTo1000m)->Unit(benchmark::kMicrosecond);

// One zeroing at 100 m.
void BM_ZeroAt100m(benchmark::State& state) {
  Library lib;
  Prepare(lib);
  for (auto _ : state) {
    ShotQuery q = Query(100.0f);
    ShotResult r = Result();
    benchmark::DoNotOptimize(lib.ZeroShot(&q, &r));
    benchmark::DoNotOptimize(r.correctionV);
  }
}
BENCHMARK(BM_ZeroAt100m)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
