// libFuzzer target: a layout file as the course designer opens it (UTF-8 bytes, any lines),
// with objects of every kind, targets and game points read by the tests' kinds, and traps and
// their "#Clay" lines by the designer's own trap on the tests' engine. Reading never
// fails; every target refers only to objects of the World and every entry of the order to one of
// its targets; the text written, read and written again settles (the second writing is the
// third), so undo and redo rebuild the same layout.
#include <cstdint>
#include <string>

#include "designer_test_hosts.h"
#include "fuzz_input.h"

namespace {

using designer::LayoutTarget;
using designer::World;
using designer::WorldObject;

void CheckReferences(const World& world) {
  for (LayoutTarget* t : world.GetTargets()) {
    for (WorldObject* o : t->GetObjects()) VK_FUZZ_CHECK(world.GetObjectNumber(o) > 0);
  }
  const CTargetRoundList& order = world.GetTargetOrder();
  for (int i = 0; i < order.GetCount(); ++i) VK_FUZZ_CHECK(world.HasTarget(order.GetEntry(i)->target));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  designer::testing::DesignerFixture f;
  designer::testing::TestTrapEngines engines;
  const CString path = L"C:\\Velkora\\Layouts4\\fuzzed.wdf";
  f.files.AddFile(path, std::string(reinterpret_cast<const char*>(data), size));
  World opened(f.Services(), path, L"", World::kOpenFile);
  CheckReferences(opened);
  const CString first = opened.WriteLayout();
  auto second = f.Open(first);
  CheckReferences(*second);
  const CString written = second->WriteLayout();
  auto third = f.Open(written);
  VK_FUZZ_CHECK(third->WriteLayout() == written);
  VK_FUZZ_CHECK(third->GetObjectCount() == second->GetObjectCount());
  VK_FUZZ_CHECK(third->GetTargetCount() == second->GetTargetCount());
  return 0;
}
