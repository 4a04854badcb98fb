// libFuzzer target: a layout file as the course designer opens it (UTF-8 bytes, any lines), with
// the designer's own stands, trees, hills, fences and walls, its own traps and their "#Clay"
// lines on the tests' engine, and the tests' game points. Reading never fails; every target
// refers only to objects of the World and every entry of the order to one of its targets; the
// text written, read and written again settles (the second writing is the third), so undo and
// redo rebuild the same layout. Then the canvas as the designer shows it: every object's window
// made (its height slider takes its height), the first layout pass centred within the limits,
// the grid PaintGrid draws, every object within the limits, and each trap drawn selected with
// its sway.
#include <cstdint>
#include <string>
#include <vector>

#include "designer/scenery_kinds.h"
#include "designer_test_hosts.h"
#include "fuzz_input.h"

namespace {

using designer::LayoutTarget;
using designer::LimitsRect;
using designer::Trap;
using designer::ViewRect;
using designer::World;
using designer::WorldObject;

// Points of one figure at most: a curve's or a circle's 1000 and their ends.
constexpr size_t kMostFigurePoints = 1100;

void CheckReferences(const World& world) {
  for (LayoutTarget* t : world.GetTargets()) {
    for (WorldObject* o : t->GetObjects()) VK_FUZZ_CHECK(world.GetObjectNumber(o) > 0);
  }
  const CTargetRoundList& order = world.GetTargetOrder();
  for (int i = 0; i < order.GetCount(); ++i) VK_FUZZ_CHECK(world.HasTarget(order.GetEntry(i)->target));
}

void CheckGrid(const std::vector<float>& lines, float from, float length, float spacing) {
  VK_FUZZ_CHECK(lines.size() <= static_cast<size_t>(World::kMostGridLines));
  VK_FUZZ_CHECK(lines.size() <= static_cast<size_t>(length / spacing) + 2);
  for (float line : lines) VK_FUZZ_CHECK(line >= from - spacing && line <= from + length + spacing);
}

void CheckCanvas(World& world, designer::testing::TestWindows& windows) {
  world.AttachWindows(&windows);
  world.OnLayoutArea({0, 0, 800, 600});
  const LimitsRect limits = world.GetLimitsRect();
  const ViewRect& v = world.GetViewRect();
  VK_FUZZ_CHECK(v.left >= static_cast<float>(limits.leastX) - v.width &&
                v.left <= static_cast<float>(limits.greatestX));
  VK_FUZZ_CHECK(v.top >= static_cast<float>(limits.leastY) && v.top <= static_cast<float>(limits.greatestY) + v.height);
  const LimitsRect extent = world.ObjectsExtent();
  VK_FUZZ_CHECK(extent.leastX >= limits.leastX && extent.greatestX <= limits.greatestX);
  VK_FUZZ_CHECK(extent.leastY >= limits.leastY && extent.greatestY <= limits.greatestY);
  const float spacing = world.GetGridSpacing();
  CheckGrid(world.GridXs(), v.left, v.width, spacing);
  std::vector<float> ys = world.GridYs();
  for (float& y : ys) y = -y;
  CheckGrid(ys, -v.top, v.height, spacing);
  for (int n = 1; n <= world.GetObjectCount(); ++n) {
    WorldObject* object = world.GetObjectByNumber(n);
    VK_FUZZ_CHECK(world.IsWithinLimits(object->GetPosition2D().x, object->GetPosition2D().y));
    if (object->GetKind() != designer::kKindTrap) continue;
    auto* trap = dynamic_cast<Trap*>(object);
    VK_FUZZ_CHECK(trap->GetOscillation() >= 0 && trap->GetOscillation() <= 180);
    trap->SetSelectionState(2);
    trap->BuildDrawingPath();
    for (const Trap::ZoneFigure& figure : trap->DrawingPath())
      VK_FUZZ_CHECK(figure.figure.points.size() <= kMostFigurePoints);
    trap->SetSelectionState(0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  designer::testing::DesignerFixture f;
  designer::testing::TestTrapEngines engines;
  designer::RegisterSceneryKinds();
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
  CheckCanvas(opened, f.windows);
  return 0;
}
