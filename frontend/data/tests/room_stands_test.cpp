/*
 * Checks how a layout places its room stands, with an engine that records the requests it gets and
 * a settings store in memory. Placement first asks the engine for anchor heights and saves them,
 * then sends a view and an anchor request for a room stand and keeps the answer as a launch block.
 * An error ends the placement, stays as the placement result and switches the anchor mode off.
 * Counting the room stands places them first if that is still to be done, and a changed room
 * configuration discards the old placement.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/layout_text.h"
#include "data/world_definition.h"
#include "fake_layout_engine.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// A layout with one stand at (10, 20) facing 90, two anchors and one room stand that names both
// anchors by their id letters, "AB". Anchor A's negative height makes it the one that has to be
// asked for; B's 2.0 counts as known.
struct RoomFixture : LayoutFixture {
  MemoryProfileFileStore store;
  FakeLayoutEngine engine;
  // Half the usable wall width. Positions of anchors and room stands are fractions of it, so
  // expected requests multiply by it.
  double half = 0;

  RoomFixture() : LayoutFixture({L"WdfErrors"}) {
    CWorldDefinition& l = *layout;
    l.SetProfileFiles(store);
    l.SetPathAndNames(L"C:\\x\\sporting-one.wdf");
    app.app->LaserStartingPosition = 1;
    half = app.app->GetUsableWallHalfWidth(false);
    AddStand(l, L"Stand 1", 10, 20, 90);
    Anchor(L'A', 0.5, -4.0, 0);
    Anchor(L'B', -0.25, 2.0, 2);
    LayoutRoomStand* room = l.AddRoomStand();
    CopyLayoutName(room->name, L"Room stand 1");
    room->id = L'1';
    room->position = 0.25;
    room->distance = 3.5;
    room->standNumber = 1;
    CopyLayoutName(room->anchorIds, L"AB");
    l.SetAnchorMode(1);
  }
  // The first point is the one the requests carry. The second gets different numbers, so a mix-up
  // of the two would show in the bytes.
  CAnchorPoint* Anchor(int id, double position, double height, int wall) {
    CAnchorPoint* a = layout->AddAnchorPoint();
    a->name = CString(L"Anchor ") + static_cast<wchar_t>(id);
    a->id = id;
    a->first[0] = 1;
    a->first[1] = 20;
    a->first[2] = 2;
    a->second[0] = 5;
    a->second[1] = 6;
    a->second[2] = 7;
    a->position = position;
    a->height = height;
    a->wall = wall;
    a->stand = 1;
    return a;
  }
  CString Raw(const wchar_t* key) {
    MemoryProfileFile* file = store.Find(layout->GetCustomSettingsPath());
    return file == nullptr ? CString(L"<none>") : file->ReadString(L"VelkoraSystem", key, L"<none>");
  }
};

// Builds the expected height request for the fixture's stand and anchor. The stand's third
// coordinate is its own 0 plus the shooter height of 1.65, and fields not set here stay 0.
AnchorHeightRecord HeightRequest(float distance, float lateral, std::uint16_t wall) {
  AnchorHeightRecord r{};
  r.size = 56;
  r.stand[0] = 10;
  r.stand[1] = 20;
  r.stand[2] = static_cast<float>(0 + 1.65);
  r.anchor[0] = 1;
  r.anchor[1] = 20;
  r.anchor[2] = 2;
  r.shooterHeight = static_cast<float>(1.65);
  r.distance = distance;
  r.lateral = lateral;
  r.wall = wall;
  return r;
}

TEST(RoomStands, RequestsByteForByte) {
  RoomFixture f;
  CWorldDefinition& l = *f.layout;
  // One height is enough, because only anchor A is asked for.
  f.engine.heights = {2.75f};
  l.GetRoomStandPosition(f.engine, 0);
  EXPECT_EQ(f.engine.Names(), (std::vector<std::string>{"GetAnchorHeight", "SetTrapView", "Anchor"}));
  EXPECT_EQ(l.GetPlacementResult(), 0);
  EXPECT_TRUE(f.engine.reported.empty());

  // Only the anchor whose height is unknown is asked for, from its stand for 16 yards.
  const auto height = f.engine.CallsOf("GetAnchorHeight");
  ASSERT_EQ(height.size(), 1u);
  EXPECT_EQ(height[0]->bytes, BytesOf(HeightRequest(4.0f, static_cast<float>(f.half * 0.5), 0)));
  EXPECT_EQ(l.GetAnchorPoint(0)->height, 2.75);
  EXPECT_EQ(f.Raw(L"AnchorPointHeight_0"), L"2.750000");
  // B was not asked for, so nothing is saved for it.
  EXPECT_EQ(f.Raw(L"AnchorPointHeight_1"), L"<none>");

  AnchorTrapView view{};
  view.size = 20;
  view.x = 10;
  view.y = 20;
  view.value = static_cast<float>(1.65);
  view.heading = 90;
  const auto trapView = f.engine.CallsOf("SetTrapView");
  EXPECT_EQ(trapView[0]->first, 1);
  EXPECT_EQ(trapView[0]->bytes, BytesOf(view));

  const double spread = f.half * 0.5;
  // The reach to either side is the spread less 0.3, but at most half of MaxWallWidth. It goes out
  // as -limit and +limit.
  double limit = spread - 0.3;
  if (limit > f.app.app->MaxWallWidth * 0.5) limit = f.app.app->MaxWallWidth * 0.5;
  AnchorRequestHeader header{};
  header.size = 64;
  // The sideways place is the room stand's 0.25 of the half width, sent twice. The distances are
  // its own 3.5 and one more, 4.5.
  header.limit1 = static_cast<float>(0.25 * f.half);
  header.limit2 = 3.5f;
  header.limit3 = static_cast<float>(0.25 * f.half);
  header.limit4 = 4.5f;
  header.value = static_cast<float>(1.65);
  header.options[0] = static_cast<float>(-limit);
  header.options[1] = static_cast<float>(limit);
  header.options[2] = static_cast<float>(f.app.app->MinDistanceFromWall);
  header.flags = 0x803 | 0x38 | 0x1800;
  AnchorRequestEntry entries[2] = {};
  // A goes out with the 2.75 just received, not with its old -4.0, so the heights have to be
  // fetched before this request is built.
  entries[0] = {1, 20, 2, static_cast<float>(0.5 * f.half), 2.75f, 0, 0};
  entries[1] = {1, 20, 2, static_cast<float>(-0.25 * f.half), 2.0f, 2, 0};
  const auto anchor = f.engine.CallsOf("Anchor");
  EXPECT_EQ(anchor[0]->first, 1);
  EXPECT_EQ(anchor[0]->second, 2);
  EXPECT_EQ(anchor[0]->bytes, BytesOf(header));
  // The two entries follow each other without a gap, as one array whose count is the call's second
  // number.
  std::vector<std::uint8_t> both = BytesOf(entries[0]);
  const std::vector<std::uint8_t> second = BytesOf(entries[1]);
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(anchor[0]->more, both);

  ASSERT_EQ(l.GetLaunchBlockCount(), 1);
  float results[2];
  // The lookup by id returns the index 0 and fills in the placed position and distance. They
  // replace the 0.25 and 3.5 the room stand started with.
  EXPECT_EQ(l.FindRoomStand(L'1', results), 0);
  EXPECT_EQ(results[0], 0.5f);
  EXPECT_EQ(results[1], 7.5f);
  EXPECT_EQ(l.GetRoomStand(0)->distance, 7.5);
  EXPECT_EQ(l.GetRound(0)->name, L"Room stand 1");
  EXPECT_EQ(l.CountRoomStands(f.engine), 1);
  EXPECT_EQ(f.engine.calls.size(), 3u);  // placed already
}

TEST(RoomStands, AHeightOverrideAsksForEveryAnchor) {
  // With a height override every anchor is asked for, from that distance.
  RoomFixture g;
  g.engine.heights = {1.1f, 1.2f};
  // The 3.0 goes into both requests as the distance, and B is asked for although its height was
  // known.
  g.layout->GetRoomStandPosition(g.engine, 3.0);
  const auto height = g.engine.CallsOf("GetAnchorHeight");
  ASSERT_EQ(height.size(), 2u);
  AnchorHeightRecord second;
  std::memcpy(&second, height[1]->bytes.data(), sizeof second);
  EXPECT_EQ(second.distance, 3.0f);
  EXPECT_EQ(second.wall, 2);
  EXPECT_FLOAT_EQ(static_cast<float>(g.layout->GetAnchorPoint(1)->height), 1.2f);
}

TEST(RoomStands, AFailingStandStopsThePlacementOnce) {
  RoomFixture f;
  CWorldDefinition& l = *f.layout;
  LayoutRoomStand* second = l.AddRoomStand();
  second->id = L'2';
  second->standNumber = 1;
  CopyLayoutName(second->anchorIds, L"A");
  f.engine.errors["Anchor"] = {122};
  // Stored as 1 beforehand, so the 0 expected below proves that the failure was written to the
  // settings and not just kept in memory.
  f.store.Open(l.GetCustomSettingsPath()).WriteString(L"VelkoraSystem", L"AnchorMode", L"1");
  l.GetRoomStandPosition(f.engine, 0);
  ASSERT_EQ(f.engine.reported.size(), 1u);
  EXPECT_EQ(f.engine.reported[0].first, 122);
  EXPECT_EQ(f.engine.reported[0].second, L"RoomStand::GetPosition");
  EXPECT_EQ(l.GetPlacementResult(), 122);
  EXPECT_EQ(l.GetAnchorMode(), 0);
  EXPECT_EQ(f.Raw(L"AnchorMode"), L"0");
  EXPECT_EQ(l.GetLaunchBlockCount(), 0);
  EXPECT_EQ(f.engine.CallsOf("Anchor").size(), 1u);  // the second stand is not tried
  EXPECT_EQ(l.CountRoomStands(f.engine), 0);
  // An engine error is reported through the engine. A message box is for errors in the layout
  // itself, as in the next test.
  EXPECT_TRUE(f.Platform().boxes.empty());
}

TEST(RoomStands, AStandTheLayoutDoesNotHaveIsALayoutError) {
  RoomFixture f;
  CWorldDefinition& l = *f.layout;
  // The layout has no stand 5. The result is the negative of the message number, 30, and the box
  // has the layout's name as its caption.
  l.GetRoomStand(0)->standNumber = 5;
  l.GetRoomStandPosition(f.engine, 0);
  EXPECT_EQ(l.GetPlacementResult(), -30);
  EXPECT_TRUE(f.engine.reported.empty());
  ASSERT_EQ(f.Platform().boxes.size(), 1u);
  EXPECT_EQ(f.Platform().boxes[0].caption, L"sporting-one");
  EXPECT_EQ(
      f.Platform().boxes[0].text,
      SubstituteItems(f.Platform().texts[std::make_pair(std::wstring(L"WdfErrors"), 30u)], {L"-", L"Room stand 1"}));
  // Guards the comparison above, which could also hold between two empty texts.
  EXPECT_FALSE(f.Platform().texts[std::make_pair(std::wstring(L"WdfErrors"), 30u)].IsEmpty());
  EXPECT_EQ(l.GetAnchorMode(), 0);
  EXPECT_TRUE(f.engine.CallsOf("SetTrapView").empty());
}

// A height the engine cannot give is not a height of 0.
TEST(RoomStands, AFailedHeightKeepsItsValue) {
  RoomFixture f;
  CWorldDefinition& l = *f.layout;
  f.engine.errors["GetAnchorHeight"] = {116};
  l.GetRoomStandPosition(f.engine, 0);
  EXPECT_EQ(l.GetAnchorPoint(0)->height, -4.0);
  EXPECT_EQ(f.Raw(L"AnchorPointHeight_0"), L"<none>");
  ASSERT_EQ(f.engine.reported.size(), 1u);
  EXPECT_EQ(f.engine.reported[0].first, 116);
  EXPECT_EQ(l.GetPlacementResult(), 116);
  EXPECT_EQ(l.GetAnchorMode(), 0);
  EXPECT_EQ(f.Raw(L"AnchorMode"), L"0");
  EXPECT_TRUE(f.engine.CallsOf("Anchor").empty());

  RoomFixture g;
  // Errors are used up one for each call: the first request succeeds and A takes 1.25, the second
  // fails and B keeps its 2.0.
  g.engine.errors["GetAnchorHeight"] = {0, 160};
  g.layout->GetRoomStandPosition(g.engine, 3.0);  // an override that fails keeps the heights too
  EXPECT_FLOAT_EQ(static_cast<float>(g.layout->GetAnchorPoint(0)->height), 1.25f);
  EXPECT_EQ(g.layout->GetAnchorPoint(1)->height, 2.0);
}

TEST(RoomStands, NothingIsPlacedWithAnchorModeOff) {
  RoomFixture f;
  f.layout->SetAnchorMode(0);
  EXPECT_EQ(f.layout->CountRoomStands(f.engine), 0);
  EXPECT_TRUE(f.engine.calls.empty());
  f.layout->GetRoomStandPosition(f.engine, 0);  // heights are still computed
  EXPECT_EQ(f.engine.Names(), (std::vector<std::string>{"GetAnchorHeight"}));
}

// The fixture adds a single stand, so number 3 can be found only among the stands generated for
// this discipline. Both the room stand and anchor A are moved to it, since the height request and
// the view each start from a stand.
TEST(RoomStands, AtaLayoutsPlaceFromTheirGeneratedStands) {
  RoomFixture f;
  CWorldDefinition& l = *f.layout;
  l.SetDisciplineFlags(layout::kAtaSingle);
  l.GetRoomStand(0)->standNumber = 3;
  l.GetAnchorPoint(0)->stand = 3;
  l.GetRoomStandPosition(f.engine, 0);
  EXPECT_EQ(l.GetPlacementResult(), 0);
  AnchorHeightRecord request;
  std::memcpy(&request, f.engine.CallsOf("GetAnchorHeight")[0]->bytes.data(), sizeof request);
  EXPECT_FLOAT_EQ(request.stand[0], 50.0f);
  EXPECT_FLOAT_EQ(request.stand[1], 35.3696f);
  AnchorTrapView view;
  std::memcpy(&view, f.engine.CallsOf("SetTrapView")[0]->bytes.data(), sizeof view);
  EXPECT_FLOAT_EQ(view.heading, 0.0f);  // the middle stand's direction: it faces the trap, north
}

// The configuration's room step: the layout's room values are put back and the stands placed
// again only when the room was measured again or the laser starting position changed.
TEST(RoomStands, TheConfigurationRewritesTheRoomOnlyWhenTheRoomOrTheStartChanged) {
  // A new measurement stores its number under "RoomDimensions". A changed start alone places the
  // stands again but leaves that key unset.
  struct Case {
    const char* name;
    int measure;  // the configuration's DimensionChanges ("RoomDimensions" unset: 1)
    bool laserStartChanged;
    bool activeAnchors;  // then "PreferredDistanceFromWall" 7.5 is the distance
    bool rewritten;
    const wchar_t* dimensions;  // "RoomDimensions" afterwards
    float distance;
  };
  const Case cases[] = {
      {"nothing changed", 1, false, false, false, L"<none>", 0},
      {"measured again", 2, false, false, true, L"2", 5.0f},
      {"only the start changed", 1, true, false, true, L"<none>", 5.0f},
      {"preferred distance with active anchors", 2, false, true, true, L"2", 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomFixture f;
    CWorldDefinition& l = *f.layout;
    f.app.app->DimensionChanges = c.measure;
    // Differs from the fixture's 1, so the "LaserStart" of 2 checked below can only come from the
    // rewrite.
    f.app.app->LaserStartingPosition = 2;
    l.GetAnchorPoint(0)->extended = c.activeAnchors;
    ProfileFile& file = f.store.Open(l.GetCustomSettingsPath());
    file.WriteString(L"VelkoraSystem", L"RoomStandPos_0", L"0.75");
    // Written in all the cases, but it replaces the distance of 5.0 only where an anchor is marked
    // as extended.
    file.WriteString(L"VelkoraSystem", L"PreferredDistanceFromWall", L"7.5");
    f.engine.heights = {2.0f, 2.5f};
    EXPECT_EQ(l.ApplyRoomConfiguration(&f.engine, c.laserStartChanged), c.rewritten);
    EXPECT_EQ(f.Raw(L"RoomDimensions"), c.dimensions);
    if (!c.rewritten) {
      EXPECT_TRUE(f.engine.calls.empty());
      EXPECT_EQ(f.Raw(L"RoomStandPos_0"), L"0.75");
      EXPECT_EQ(f.Raw(L"LaserStart"), L"<none>");
      continue;
    }
    EXPECT_EQ(f.Raw(L"RoomStandPos_0"), L"<none>");  // the saved room value is gone
    EXPECT_EQ(f.Raw(L"LaserStart"), L"2");
    const auto heights = f.engine.CallsOf("GetAnchorHeight");
    ASSERT_EQ(heights.size(), 2u);  // every anchor from the distance
    AnchorHeightRecord request;
    std::memcpy(&request, heights[0]->bytes.data(), sizeof request);
    EXPECT_FLOAT_EQ(request.distance, c.distance);
  }
}

// With the unit closed the stands placed before are dropped and placed again when asked for.
TEST(RoomStands, WithoutTheUnitTheConfigurationLeavesThePlacementForLater) {
  RoomFixture f;
  CWorldDefinition& l = *f.layout;
  l.GetRoomStandPosition(f.engine, 0);
  ASSERT_EQ(l.GetLaunchBlockCount(), 1);
  f.app.app->DimensionChanges = 3;
  // Without an engine the settings are still rewritten and the old launch block dropped. The
  // anchor mode stays on, so the later count can place the stand.
  EXPECT_TRUE(l.ApplyRoomConfiguration(nullptr, false));
  EXPECT_EQ(f.Raw(L"RoomDimensions"), L"3");
  EXPECT_EQ(l.GetLaunchBlockCount(), 0);
  // Leaves only the calls made by the count below, without those of the first placement.
  f.engine.calls.clear();
  EXPECT_EQ(l.CountRoomStands(f.engine), 1);
  EXPECT_EQ(f.engine.CallsOf("Anchor").size(), 1u);
}

// Both reasons for a rewrite are given, a new measurement and a changed start, yet the answer is
// false and no settings file comes into being.
TEST(RoomStands, ALayoutWithoutRoomStandsIsNeverRewrittenByTheConfiguration) {
  LayoutFixture f({L"WdfErrors"});
  MemoryProfileFileStore store;
  FakeLayoutEngine engine;
  f.layout->SetProfileFiles(store);
  f.layout->SetPathAndNames(L"C:\\x\\sporting-two.wdf");
  f.app.app->DimensionChanges = 4;
  EXPECT_FALSE(f.layout->ApplyRoomConfiguration(&engine, true));
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_EQ(store.Find(f.layout->GetCustomSettingsPath()), nullptr);
}

}  // namespace
}  // namespace vk::testing
