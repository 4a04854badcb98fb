// Benchmark of one undo step of a large layout: its text written (WriteLayout, as a change
// records it) and read back into the World (ReadLayout, as undo rebuilds it), for a layout of
// 300 objects (100 stands, 100 traps, 100 trees) and 100 targets in a round of all of them.
#include <benchmark/benchmark.h>

#include <memory>

#include "designer_test_hosts.h"

namespace {

using designer::World;
using designer::testing::DesignerFixture;

CString LargeLayout() {
  CString text;
  for (int i = 0; i < 100; ++i) text.AppendFormat(L"Stand %d,%d,0\r\n", i - 50, i % 20);
  for (int i = 0; i < 100; ++i) text.AppendFormat(L"Trap %d.5,%d,1.5\r\n", i - 50, 30 + i % 10);
  for (int i = 0; i < 100; ++i) text.AppendFormat(L"Tree %d,%d,0\r\n", -100 + i, -60 - i % 7);
  for (int i = 1; i <= 100; ++i) text.AppendFormat(L"#Target \"Target %d\",%d,%d,%d\r\n", i, i, i, i % 100 + 1);
  text += L"#Round ";
  for (int i = 1; i <= 100; ++i) text.AppendFormat(i < 100 ? L"%d," : L"%d\r\n", i);
  return text;
}

void BM_UndoStepOfA300ObjectLayout(benchmark::State& state) {
  DesignerFixture f;
  const CString text = LargeLayout();
  std::unique_ptr<World> world = f.Open(text);
  if (world->GetObjectCount() != 300 || world->GetTargetCount() != 100) {
    state.SkipWithError("layout not read");
    return;
  }
  for (auto _ : state) {
    world->GetObjectByNumber(1)->MoveBy(1, 0);
    world->PushUndoState();  // WriteLayout
    world->Undo();           // ClearAll, then ReadLayout
    // The whole layout read back: a text that lost objects or targets would be quicker to read.
    if (world->GetObjectCount() != 300 || world->GetTargetCount() != 100) {
      state.SkipWithError("the undo step lost objects");
      break;
    }
  }
}
BENCHMARK(BM_UndoStepOfA300ObjectLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
