// libFuzzer target: game points as a layout file gives them ("#Game", "#Flight" and "Trap" lines
// among any others), read by the designer's own game point, with stands, scenery and targets.
// Reading never fails; a target's game points are objects of the World; the text written, read
// and written again settles, so undo and redo rebuild the same layout.
#include <cstdint>
#include <string>

#include "designer/game.h"
#include "designer/scenery_kinds.h"
#include "designer_test_hosts.h"
#include "fuzz_input.h"
#include "modes_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::ModesFixture* modes = new vk::testing::ModesFixture;
  designer::testing::DesignerFixture f;
  designer::RegisterSceneryKinds();
  designer::RegisterGameKind(modes->context);
  const CString path = L"C:\\Velkora\\Layouts4\\fuzzed.wdf";
  f.files.AddFile(path, std::string(reinterpret_cast<const char*>(data), size));
  designer::World opened(f.Services(), path, L"", designer::World::kOpenFile);
  for (designer::LayoutTarget* t : opened.GetTargets())
    for (designer::WorldObject* o : t->GetObjects()) VK_FUZZ_CHECK(opened.GetObjectNumber(o) > 0);
  auto second = f.Open(opened.WriteLayout());
  const CString written = second->WriteLayout();
  auto third = f.Open(written);
  VK_FUZZ_CHECK(third->WriteLayout() == written);
  VK_FUZZ_CHECK(third->GetObjectCount() == second->GetObjectCount());
  return 0;
}
