// The designer side bar's preview on the fake engine: a target seen from its stand (VKLook in
// the preview and the second view), its traps' flights drawn with the side bar's request and
// deleted together, the layout text loaded as the world, and the launches of a target.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "designer/course_designer_sidebar.h"
#include "designer/layout_target.h"
#include "designer/trap.h"
#include "graph_view_fixture.h"
#include "simulator/designer_side_bar_preview.h"
#include "simulator/designer_trap_engines.h"

namespace {

using vk::testing::Entry;

class SideBarPreviewPost : public designer::WorldObject {
 public:
  SideBarPreviewPost(float x, float y, float z) : WorldObject(designer::kKindStand) { SetPosition(x, y, z); }
};

struct SideBarWindowStub : designer::SideBarWindowSide {
  bool CreatePane(int, designer::WorldObject*) override { return false; }
  void DestroyPane() override {}                                        // nothing to do: no pane is made here
  void PlacePane() override {}                                          // nothing to do: no pane is made here
  void SendToPane(unsigned, std::uintptr_t, std::intptr_t) override {}  // nothing to do: no pane
  void ShowPaneControl(int, bool) override {}                           // nothing to do: no pane
  designer::LayoutTarget* PaneWorkingTarget() override { return nullptr; }
  void FocusDesignView() override {}           // nothing to do: no design view here
  void PostFrameCommand(unsigned) override {}  // nothing to do: no main window here
  void* Window() override { return nullptr; }
};

struct SideBarPreviewBench {
  vk::testing::ViewBench bench;
  vk::testing::FakeGraphViewHost secondHost;
  std::unique_ptr<GraphView> second;
  std::unique_ptr<DesignerTrapEngines> engines;
  std::unique_ptr<DesignerSideBarPreview> preview;
  SideBarWindowStub window;
  std::unique_ptr<designer::CourseDesignerSidebar> side;
  SideBarPreviewPost stand{2, 3, 1};
  std::unique_ptr<designer::WorldObject> trap;

  SideBarPreviewBench() {
    second = std::make_unique<GraphView>(*bench.app, bench.engine, secondHost);
    engines = std::make_unique<DesignerTrapEngines>(*bench.app, bench.engine);
    designer::RegisterTrapKind(*engines);
    preview = std::make_unique<DesignerSideBarPreview>(*bench.view, second.get());
    side = std::make_unique<designer::CourseDesignerSidebar>(preview.get(), window, nullptr, nullptr);
    trap = designer::WorldObject::CreateFromLine(L"Trap 1,\"A\",2,18,0,0,10,0,0,12,12,12,0,20,0: DrawTrap 2,18,0,360:");
    bench.engine.ClearCalls();
  }
  ~SideBarPreviewBench() { designer::Trap::SetEngineSource(nullptr); }
};

TEST(DesignerSideBarPreview, ATargetIsSeenFromItsStandInBothViews) {
  SideBarPreviewBench b;
  ASSERT_NE(b.trap, nullptr);
  designer::LayoutTarget target;
  target.SetStand(&b.stand);
  target.SetTrap(1, b.trap.get());
  target.SetDirection(90);  // north
  EXPECT_EQ(b.side->PreviewTarget(target), 0);

  const auto looks = b.bench.engine.CallsOf(Entry::VKLook);
  ASSERT_EQ(looks.size(), 2U);  // the preview, then the second view
  for (const auto& look : looks) {
    const double expected[6] = {2, 3, 2.6, 2, 4, 2.6};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(look.args[static_cast<size_t>(i)].real, expected[i], 1e-5) << i;
  }
  // Each view made current before its look.
  const std::vector<std::string> names = b.bench.engine.Names();
  const auto firstLook = std::find(names.begin(), names.end(), "VKLook");
  ASSERT_NE(firstLook, names.begin());
  EXPECT_EQ(*(firstLook - 1), "VKSetView");

  // The target's trap flies in the second view and is drawn in the preview with the request.
  const auto draws = b.bench.engine.CallsOf(Entry::VKDrawClay);
  ASSERT_EQ(draws.size(), 1U);
  const DrawClayRecord expected = designer::MakePreviewDrawRequest();
  ASSERT_EQ(draws[0].args[1].bytes.size(), sizeof expected);
  std::uint8_t bytes[sizeof expected] = {};
  std::memcpy(bytes, &expected, sizeof bytes);
  EXPECT_EQ(std::memcmp(draws[0].args[1].bytes.data(), bytes, sizeof bytes), 0);
  EXPECT_EQ(b.bench.engine.CallsOf(Entry::VKLaunchTrap).size(), 1U);

  // An invalid target: no look, -1.
  designer::LayoutTarget bare;
  bare.SetTrap(1, b.trap.get());
  b.bench.engine.ClearCalls();
  EXPECT_EQ(b.side->PreviewTarget(bare), -1);
  EXPECT_EQ(b.side->LaunchTarget(bare), -1);
  EXPECT_TRUE(b.bench.engine.CallsOf(Entry::VKLook).empty());
}

TEST(DesignerSideBarPreview, DrawnFlightsAreDeletedTogether) {
  SideBarPreviewBench b;
  b.bench.engine.On<Entry::VKDrawClay>([](std::uint32_t, DrawClayRecord* r) {
    static std::uint32_t next = 700;
    r->object = next++;
    return std::uint16_t(0);
  });
  b.side->PreviewTraps({b.trap.get(), b.trap.get()});
  EXPECT_EQ(b.bench.view->Objects().PreviewIds().size(), 2U);
  b.bench.engine.ClearCalls();
  b.side->ClearPreview();
  const auto deletes = b.bench.engine.CallsOf(Entry::VKDelete);
  ASSERT_EQ(deletes.size(), 2U);
  EXPECT_EQ(deletes[1].args[0].value, deletes[0].args[0].value + 1);
  EXPECT_TRUE(b.bench.view->Objects().PreviewIds().empty());

  // The preview buttons move the preview's camera only.
  b.bench.engine.ClearCalls();
  b.side->OnPreviewButton(2);
  EXPECT_FALSE(b.bench.engine.CallsOf(Entry::VKEye).empty());
}

}  // namespace
