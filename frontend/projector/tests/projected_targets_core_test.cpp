// The projected target positions dialog's portable half: which of the layout's targets it lists
// (a game target on a trap not placed in the room), the offsets read from "Precision", the
// buttons moving the chosen target's offset by a pixel and drawing it again, a target that
// cannot be projected, and what OK writes back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/world_definition.h"
#include "modes/game_target.h"
#include "modes_test_support.h"
#include "projector/projected_targets.h"
#include "projector_test_support.h"

namespace vk::testing {
namespace {

class RecordingTargetsHost : public ProjectedTargetsHost {
 public:
  explicit RecordingTargetsHost(CWorldDefinition& layout) : m_layout(layout) {}
  std::vector<int> selected;
  std::vector<int> spots;
  int spotError = 0;
  struct Drawn {
    int trap;
    PrecisionOffset offset;
  };
  std::vector<Drawn> drawn;
  int stops = 0;
  CWorldDefinition& Layout() override { return m_layout; }
  void SelectTarget(int target) override { selected.push_back(target); }
  int ShowSpot(int target) override {
    spots.push_back(target);
    return spotError;
  }
  void DrawTarget(int trap, CGameTarget&, const PrecisionOffset& offset) override { drawn.push_back({trap, offset}); }
  void StopUnit() override { ++stops; }

 private:
  CWorldDefinition& m_layout;
};

class RecordingTargetsWindow : public ProjectedTargetsWindow {
 public:
  std::vector<bool> shown;
  void ShowAdjustment(bool on) override { shown.push_back(on); }
};

// Trap 1 is not placed in the room, trap 2 is. Targets: 1 and 4 have a game target on trap 1,
// 2 a game target on the placed trap 2, 3 none.
struct TargetsBench : ProjectorFixture {
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{*started.app, reporter, pictures};
  CWorldDefinition layout{*started.app};
  RecordingTargetsHost host{layout};
  RecordingTargetsWindow window;
  ProjectedTargetsCore core{host, window};

  explicit TargetsBench(const wchar_t* precision) {
    layout.SetCustomSettingsPath(L"C:\\Users\\Public\\Velkora\\targets.custom");
    if (precision != nullptr) layout.WriteSettingText(nullptr, L"Precision", precision);
    layout.AddTrap();
    LayoutTrap* placed = layout.AddTrap();
    placed->x = 3;
    placed->z = 20;
    const int traps[] = {1, 2, 1, 1};
    const wchar_t* names[] = {L"Crow", L"Fox", L"Pigeon", L"Rabbit"};
    for (int i = 0; i < 4; ++i) {
      LayoutTarget* t = layout.AddTarget();
      wcsncpy(t->name, names[i], layout::kNameSize - 1);
      t->firstTrap = traps[i];
      t->stand = 1;
    }
    for (const wchar_t* rule : {L"1 1", L"2 2", L"4 1"}) {
      const CString target(std::wstring(rule, 1).c_str()), trap(std::wstring(rule + 2).c_str());
      std::vector<CString> fields = {L"#GAME",    target, trap,   L"bird", L"0",  L"0.05",
                                     L"pheasant", L"1",   L"0.8", L"0.4",  L"0.2"};
      layout.AddGameRule(std::make_unique<CGameTarget>(context, &layout, &fields));
    }
    core.Load();
  }
};

TEST(ProjectedTargetsDialog, ListsTheGameTargetsOfUnplacedTrapsWithTheirOffsets) {
  TargetsBench b(L"9,9 1,2 x 3,4 5,6 7,8");
  ASSERT_EQ(b.core.Entries().size(), 2u);
  EXPECT_EQ(b.core.Entries()[0].target, 1);
  EXPECT_EQ(b.core.Entries()[0].name, CString(L"Crow"));
  EXPECT_EQ(b.core.Entries()[1].target, 4);
  EXPECT_EQ(b.core.Entries()[1].name, CString(L"Rabbit"));
  ASSERT_EQ(b.core.Slots().size(), 5u);  // slots 0 to 4; the item beyond them has none
  EXPECT_EQ(b.core.Slots()[1].x, 1);
  EXPECT_EQ(b.core.Slots()[2].x, 0);  // "x" is not a pair
  EXPECT_EQ(b.core.Slots()[4].y, 6);
}

TEST(ProjectedTargetsDialog, TheButtonsMoveTheChosenTargetByAPixelAndDrawItAgain) {
  struct Case {
    int id;
    int x, y;
  };
  const Case cases[] = {{kTargetsUp, 5, 5},    {kTargetsDown, 5, 7},  {kTargetsLeft, 4, 6},
                        {kTargetsRight, 6, 6}, {kTargetsReset, 0, 0}, {4242, 5, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TargetsBench b(L"0,0 1,2 0,0 3,4 5,6");
    b.core.Select(4);
    ASSERT_EQ(b.host.selected, std::vector<int>{4});
    ASSERT_EQ(b.host.drawn.size(), 1u);
    EXPECT_EQ(b.host.drawn[0].trap, 1);
    EXPECT_EQ(b.host.drawn[0].offset.x, 5);
    EXPECT_EQ(b.host.drawn[0].offset.y, 6);
    b.core.OnCommand(c.id);
    EXPECT_EQ(b.core.Slots()[4].x, c.x);
    EXPECT_EQ(b.core.Slots()[4].y, c.y);
    EXPECT_EQ(b.core.Slots()[1].x, 1);  // the others stay
    if (c.id != 4242) {
      ASSERT_EQ(b.host.drawn.size(), 2u);
      EXPECT_EQ(b.host.drawn[1].offset.x, c.x);
      EXPECT_EQ(b.host.drawn[1].offset.y, c.y);
      EXPECT_EQ(b.host.spots, (std::vector<int>{4, 4}));  // the laser spot stays on the true place
    }
    EXPECT_EQ(b.window.shown.back(), true);
  }
}

TEST(ProjectedTargetsDialog, ATargetThatCannotBeProjectedHidesTheButtons) {
  TargetsBench b(nullptr);
  b.host.spotError = 13;
  b.core.Select(1);
  EXPECT_EQ(b.window.shown, std::vector<bool>{false});
  EXPECT_TRUE(b.host.drawn.empty());
}

TEST(ProjectedTargetsDialog, OkWritesAPairForEverySlotAndTheEndGivesTheTargetBack) {
  TargetsBench b(L"9,9 1,2");
  b.core.Select(4);
  b.core.OnCommand(kTargetsRight);
  b.core.OnCommand(kTargetsUp);
  ASSERT_TRUE(b.core.Save());
  EXPECT_EQ(b.layout.ReadSetting(nullptr, L"Precision", L""), CString(L"9,9 1,2 0,0 0,0 1,-1"));
  b.core.Finish();
  EXPECT_EQ(b.host.selected.back(), -1);
  EXPECT_EQ(b.host.stops, 1);
}

}  // namespace
}  // namespace vk::testing
