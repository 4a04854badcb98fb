// Mesh rebuilds of the cartridge view: while a move runs both meshes are rebuilt every 50 ms frame.
#include "ballistics/cartridge_mesh.h"
#include "ballistics/drag.h"
#include "ballistics/tests/fixtures.h"

#include <benchmark/benchmark.h>

using namespace trajex;
using namespace trajex::testing;

namespace {

// Both models rebuilt in turn, as one frame of a case and bullet change does.
void BM_CaseAndBulletRebuiltOnce(benchmark::State& state) {
  BulletData bullet = Bullet();
  BulletShape shape;
  char message[256];
  ValidateBullet(bullet, shape, message, sizeof message);
  const CaseGeometry g = CaseGeometryOf(Case());
  CartridgeMesh mesh;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mesh.BuildCase(g));
    benchmark::DoNotOptimize(mesh.BuildBullet(bullet));
  }
  state.counters["vertices"] = static_cast<double>(mesh.Vertices().size() / 3);
  state.counters["indices"] = static_cast<double>(mesh.Indices().size());
}
BENCHMARK(BM_CaseAndBulletRebuiltOnce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
