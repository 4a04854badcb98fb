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
  if (ValidateBullet(bullet, shape, message, sizeof message) != kOk) {
    state.SkipWithError(message);
    return;
  }
  const CaseGeometry g = CaseGeometryOf(Case());
  CartridgeMesh mesh;
  for (auto _ : state) {
    // Both models built: a model left empty (too big for its indices) would not be drawn.
    if (!mesh.BuildCase(g) || !mesh.BuildBullet(bullet) || mesh.Range(kCaseModel).vertexCount == 0 ||
        mesh.Range(kBulletModel).vertexCount == 0) {
      state.SkipWithError("a model was not built");
      break;
    }
    benchmark::DoNotOptimize(mesh.Vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(mesh.Vertices().size() / 3);
  state.counters["indices"] = static_cast<double>(mesh.Indices().size());
}
BENCHMARK(BM_CaseAndBulletRebuiltOnce)->Unit(benchmark::kMillisecond);

}  // namespace
