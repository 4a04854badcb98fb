// The layouts' engine seam over the binding, on the fake engine: each request reaches its entry
// as it is and the engine's answers and results come back; the serial number and the heads are
// the open unit's; an error goes to the binding's box.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graph_view_fixture.h"
#include "simulator/layout_engine.h"

namespace {

using vk::testing::Entry;
using vk::testing::ViewBench;

// Copies the object's raw bytes, padding included, so a record can be compared with what the fake
// engine recorded for a pointer argument without a field-by-field comparison. It suits only plain
// records that hold their data in themselves.
template <class T>
std::vector<std::uint8_t> BytesOf(const T& value) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&value);
  return {b, b + sizeof value};
}

TEST(LayoutEngineSeam, RequestsReachTheirEntriesAsTheyAre) {
  ViewBench b;
  VKGraphLayoutEngine seam(b.view->Engine());

  AnchorTrapView view{20, 1.5f, -2, 3, 90};
  EXPECT_EQ(seam.SetTrapView(7, view), 0);
  const auto views = b.engine.CallsOf(Entry::VKSetTrapView);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].args[0].value, 7u);
  EXPECT_EQ(views[0].args[1].bytes, BytesOf(view));

  // The anchor records go through as the same bytes, and the engine's results come back.
  AnchorRequestEntry entries[2] = {{1, 2, 3, 4, -1, 2, 0}, {5, 6, 7, 8, -1, 3, 0}};
  AnchorRequestHeader header{};
  header.size = 64;
  header.value = 2.5f;
  // Filled inside the fake entry, while the call runs, with count records' worth of bytes: here 2
  // * sizeof(AnchorRequestEntry).
  std::vector<std::uint8_t> seen;
  b.engine.On<Entry::VKAnchor>(
      [&seen](std::uint32_t, std::int16_t count, AnchorPoint* anchors, AnchorRequest* request) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(anchors);
        seen.assign(bytes, bytes + count * sizeof(AnchorRequestEntry));
        // Written through the pointer the engine receives; the check on header.results[1] after
        // the call shows that the write reaches the caller's own header.
        reinterpret_cast<AnchorRequestHeader*>(request)->results[1] = 0.75f;
        return std::uint16_t(13);
      });
  // Taken before the call, so a change the seam made to the entries on the way would show as a
  // difference from the bytes seen.
  const std::vector<std::uint8_t> sent(reinterpret_cast<const std::uint8_t*>(entries),
                                       reinterpret_cast<const std::uint8_t*>(entries) + sizeof entries);
  EXPECT_EQ(seam.Anchor(7, 2, entries, &header), 13);
  EXPECT_EQ(seen, sent);
  EXPECT_EQ(header.results[1], 0.75f);

  AnchorHeightRecord height{};
  height.size = 56;
  height.distance = 4;
  b.engine.On<Entry::VKGetAnchorHeight>([](AnchorHeightRequest* request) {
    auto* r = reinterpret_cast<AnchorHeightRecord*>(request);
    // The result is worked out from the input field, 4 / 2 = 2, so the check fails unless the
    // record travels both ways.
    r->height = r->distance / 2;
    return std::uint16_t(0);
  });
  EXPECT_EQ(seam.GetAnchorHeight(height), 0);
  EXPECT_EQ(height.height, 2.0f);

  LaserAdjustEntry table[2]{};
  table[0].size = sizeof table[0];
  table[1].correction[0] = 4;
  b.engine.On<Entry::VKSetLaserAdjust>(
      [](std::uint16_t, LaserAdjustEntry* e, std::uint32_t count, std::int16_t, std::uint32_t* refused) {
        // With a count of 2 this marks table[1], the last entry. The call itself still returns 0:
        // a refused entry is told by its status and the refused count, apart from the return
        // value.
        e[count - 1].status = 13;
        *refused = 1;
        return std::uint16_t(0);
      });
  std::uint32_t refused = 0;
  EXPECT_EQ(seam.SetLaserAdjust(2, table, 2, 1, &refused), 0);
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(table[1].status, 13);
  const auto sets = b.engine.CallsOf(Entry::VKSetLaserAdjust);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].args[0].value, 2u);
  EXPECT_EQ(sets[0].args[2].value, 2u);
  EXPECT_EQ(sets[0].args[3].value, 1u);

  LaserAdjustEntry query{};
  query.size = sizeof query;
  b.engine.On<Entry::VKGetLaserAdjust>([](std::uint16_t head, LaserAdjustEntry* e) {
    // Head 2 gives 20, which shows that the head number arrives as well as that the result comes
    // back.
    e->result[0] = static_cast<std::int16_t>(head * 10);
    return std::uint16_t(0);
  });
  EXPECT_EQ(seam.GetLaserAdjust(2, query), 0);
  EXPECT_EQ(query.result[0], 20);

  LaserPositionExRecord position{};
  position.size = sizeof position;
  b.engine.On<Entry::VKGetLaserPositionEx>([](LaserPositionExRecord* r) {
    r->pan = 123;
    return std::uint16_t(0);
  });
  EXPECT_EQ(seam.GetLaserPositionEx(position), 0);
  EXPECT_EQ(position.pan, 123);
}

TEST(LayoutEngineSeam, TheUnitsSerialAndHeadsAndErrorBoxes) {
  ViewBench b;
  VKGraphLayoutEngine seam(b.view->Engine());
  EXPECT_EQ(seam.GetUnitSerialNumber(), 0u) << "no unit open";
  // Set after the seam was built, and changed again below: the count has to be read from the app
  // data at each call, not kept from construction.
  b.app->SimulatorHeadCount = 1;
  EXPECT_EQ(seam.GetHeadCount(), 1);
  b.app->SimulatorHeadCount = 2;
  EXPECT_EQ(seam.GetHeadCount(), 2);
  b.platform.texts[{L"", 180}] = L"VKGraph error !1 in !2";
  // Counted first, so that boxes raised while the bench was set up don't matter: the report must
  // add exactly one.
  const size_t before = b.platform.boxes.size();
  seam.ReportEngineError(13, L"SaveLaserPositions");
  ASSERT_EQ(b.platform.boxes.size(), before + 1);
  EXPECT_NE(b.platform.boxes.back().text.Find(L"SaveLaserPositions"), -1) << b.platform.boxes.back().text.ToUtf8();
}

}  // namespace
