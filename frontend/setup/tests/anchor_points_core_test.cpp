// The anchor points dialog's portable half on the shipped layouts and a recording layout engine:
// the mode entries, the list's rows and cell edits (walls, positions, heights, refused text),
// failures that keep the old values, the shooter height's range and units, the preferred
// distance, and the ".custom" keys that OK writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "data/layout_services.h"
#include "data/world_definition.h"
#include "fake_layout_engine.h"
#include "memory_platform.h"
#include "setup/anchor_points_core.h"

namespace {

using vk::testing::FakeLayoutEngine;
using vk::testing::StartedApp;

// Path() puts the layout's name straight after the trailing backslash, so that has to stay. The
// folder must also match the one the bench adds to the memory platform.
const wchar_t kAnchorLayouts[] = L"C:\\Program Files\\Velkora\\Layouts4\\";

// Keeps the message numbers in the order they arrive, so a test can compare the whole sequence,
// such as {200, 201}.
class RecordingAnchorReports : public AnchorPointsReports {
 public:
  std::vector<int> shown;
  void ShowMessage(int n) override { shown.push_back(n); }
};

// Reads in binary mode so the layout's bytes arrive unchanged. A file that can't be opened gives
// an empty string and no failure at this point.
std::string ShippedAnchorLayout(const std::string& name) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/" + name + ".wdf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The core is built from references to the members above it, so it is declared after them and
// destroyed before them. The loader captures this, so a bench must stay at its address while its
// core is in use.
struct AnchorBench {
  StartedApp app;
  MemoryProfileFileStore store;
  FakeLayoutEngine engine;
  RecordingAnchorReports reports;
  std::unique_ptr<CWorldDefinition> layout;
  std::unique_ptr<AnchorPointsCore> core;
  int loads = 0;

  explicit AnchorBench(const std::string& name, int mode = -1, bool imperial = false) {
    app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
    app.platform.files.AddFile(Path(name), ShippedAnchorLayout(name));
    layout = Load(name);
    // A negative mode leaves the layout with the mode it loaded. The mode is set before the core
    // is built, so the core starts out with it.
    if (mode >= 0) layout->SetAnchorMode(mode);
    core = std::make_unique<AnchorPointsCore>(*app.app, *layout, engine, reports, imperial,
                                              [this](const CString& path) -> std::unique_ptr<CWorldDefinition> {
                                                // Counting here lets a test tell a reload that was
                                                // refused before loading from one that ran.
                                                ++loads;
                                                auto fresh = std::make_unique<CWorldDefinition>(*app.app);
                                                fresh->SetProfileFiles(store);
                                                // A result other than 0 is a failed load, which the
                                                // core learns of as a null layout.
                                                if (fresh->Load(path, CWorldDefinition::kLoadKeepTilt) != 0)
                                                  return nullptr;
                                                return fresh;
                                              });
  }
  static CString Path(const std::string& name) { return CString(kAnchorLayouts) + CString::FromUtf8(name) + L".wdf"; }
  std::unique_ptr<CWorldDefinition> Load(const std::string& name) {
    auto l = std::make_unique<CWorldDefinition>(*app.app);
    l->SetProfileFiles(store);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // After a failed load the layout is still returned and the test goes on.
    EXPECT_EQ(l->Load(Path(name), CWorldDefinition::kLoadCustom), 0) << name;
    return l;
  }
  CString Raw(const wchar_t* key) {
    MemoryProfileFile* file = store.Find(layout->GetCustomSettingsPath());
    return file == nullptr ? CString(L"<none>") : file->ReadString(L"VelkoraSystem", key, L"<none>");
  }
  // The names of the keys written to the layout's custom settings. Before anything is written
  // there may be no file, which gives an empty set.
  std::set<std::wstring> Keys() {
    std::set<std::wstring> keys;
    if (MemoryProfileFile* file = store.Find(layout->GetCustomSettingsPath()))
      for (const CString& k : file->SectionKeys(L"VelkoraSystem")) keys.insert(k.GetString());
    return keys;
  }
  // Expected positions depend on the room's width, so they are formatted with three decimals like
  // the list's own text and compared as strings.
  CString Metres(double m) {
    CString t;
    t.Format(L"%0.3f", m);
    return t;
  }
};

TEST(AnchorPointsCore, ModeEntriesWithAndWithoutAnchors) {
  struct Row {
    const char* layout;
    int mode;
    // The second number of each pair is the anchor mode that the entry stands for.
    std::vector<std::pair<int, int>> entries;
    // An index into the entries, not a mode: mode 2 is the second entry, so 1, and mode 0 is the
    // last, so 2. Mode 7 has no entry and falls back to index 0.
    int selected;
    bool american;
  } rows[] = {
      {"sporting-anchors", 2, {{120, 1}, {121, 2}, {122, 0}}, 1, false},
      {"sporting-anchors", 0, {{120, 1}, {121, 2}, {122, 0}}, 2, false},
      {"sporting-anchors", 7, {{120, 1}, {121, 2}, {122, 0}}, 0, false},
      {"sporting-messages", 0, {{123, 1}, {122, 0}}, 1, false},
      {"trap-american-single", 1, {{123, 1}, {122, 0}}, 0, true},
  };
  for (const Row& r : rows) {
    AnchorBench b(r.layout, r.mode);
    EXPECT_EQ(b.core->ModeEntries(), r.entries) << r.layout;
    EXPECT_EQ(b.core->ModeSelection(), r.selected) << r.layout << " " << r.mode;
    EXPECT_EQ(b.core->IsAmericanTrap(), r.american) << r.layout;
    // The layouts with anchor points are the ones offering three entries, so the count serves as
    // the expected answer.
    EXPECT_EQ(b.core->HasAnchors(), r.entries.size() == 3) << r.layout;
  }
}

TEST(AnchorPointsCore, TheListShowsNamesWallsPositionsAndHeights) {
  AnchorBench b("sporting-anchors", 1);
  const double half = b.core->HalfWidth();
  // The expected positions below are multiples of the half width; with a zero width they would all
  // be 0 and prove nothing.
  ASSERT_GT(half, 0);
  const std::vector<AnchorRow> rows = b.core->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, L"Left corner");
  EXPECT_EQ(rows[0].wallMessage, 138);
  // The layout keeps a position as a fraction of the half width, here -0.8, while the list shows
  // metres.
  EXPECT_EQ(rows[0].position, b.Metres(-0.8 * half));
  EXPECT_EQ(rows[0].height, L"2.200");
  EXPECT_EQ(rows[1].name, L"Centre");
  EXPECT_EQ(rows[1].position, L"0.000");
  EXPECT_EQ(rows[2].position, b.Metres(0.8 * half));
  EXPECT_TRUE(b.engine.calls.empty());  // every height known: nothing asked
}

// The two lists the dialog keeps filled but hidden: the targets with their anchor points and room
// stand, and the room stands as last placed.
TEST(AnchorPointsCore, TheHiddenListsHoldTheTargetAnchorsAndTheRoomStandsAsPlaced) {
  AnchorBench b("sporting-anchors", 1);
  const double half = b.core->HalfWidth();
  const std::vector<TargetAnchorRow> targets = b.core->TargetAnchorRows();
  ASSERT_EQ(targets.size(), 5u);
  EXPECT_EQ(targets[0].target, L"Driven bird");
  EXPECT_EQ(targets[0].anchors, L"Left corner, Centre");
  EXPECT_EQ(targets[0].roomStand, L"Room peg 1");
  EXPECT_EQ(targets[3].target, L"Quarterer");
  EXPECT_EQ(targets[3].anchors, L"Centre, Right corner");
  EXPECT_EQ(targets[3].roomStand, L"Room peg 2");
  std::vector<RoomStandRow> stands = b.core->RoomStandRows();
  ASSERT_EQ(stands.size(), 2u);
  EXPECT_EQ(stands[0].name, L"Room peg 1");
  EXPECT_EQ(stands[0].position, b.Metres(-0.3 * half));
  EXPECT_EQ(stands[0].distance, L"3.500");
  EXPECT_EQ(stands[1].position, b.Metres(0.3 * half));
  // A placement's results are what the list shows next.
  CString shown;
  // The wall edit places the stands again, so from here the list must follow StandResults() and no
  // longer the values read from the layout.
  ASSERT_TRUE(b.core->EditWall(0, 2, shown));
  stands = b.core->RoomStandRows();
  ASSERT_EQ(stands.size(), 2u);
  for (size_t n = 0; n < 2; ++n) {
    EXPECT_EQ(stands[n].position, b.Metres(b.core->StandResults()[n].first)) << n;
    EXPECT_EQ(stands[n].distance, b.Metres(b.core->StandResults()[n].second)) << n;
  }
  // A layout without anchor points has no anchored targets.
  AnchorBench plain("sporting-messages", 0);
  EXPECT_TRUE(plain.core->TargetAnchorRows().empty());
}

TEST(AnchorPointsCore, WallChangesMoveThePositionAndAreKeptPending) {
  AnchorBench b("sporting-anchors", 1);
  const double half = b.core->HalfWidth();
  CString shown;
  // Front to a side wall: the position goes to 0; back from wall 2 to the front: -half-width.
  ASSERT_TRUE(b.core->EditWall(0, 2, shown));
  EXPECT_EQ(shown, L"0.000");
  EXPECT_EQ(b.core->Rows()[0].wallMessage, 139);
  ASSERT_TRUE(b.core->EditWall(0, 0, shown));
  EXPECT_EQ(shown, b.Metres(-half));
  ASSERT_TRUE(b.core->EditWall(2, 3, shown));
  ASSERT_TRUE(b.core->EditWall(2, 0, shown));
  EXPECT_EQ(shown, b.Metres(half));
  // Four edits on two anchors leave two entries, because a later edit of the same anchor updates
  // its entry.
  ASSERT_EQ(b.core->AnchorEdits().size(), 2u);
  // A wall change also moves the position, so both bits are set. Bit 2, which marks a recorded
  // height, stays clear.
  EXPECT_EQ(b.core->AnchorEdits()[0].flags, 1 | 4);
  EXPECT_EQ(b.core->AnchorEdits()[0].wall, 0);
  // Pending positions are in metres; they become fractions of the half width when the keys are
  // written.
  EXPECT_DOUBLE_EQ(b.core->AnchorEdits()[0].position, -half);
  // Each edit placed both room stands again.
  EXPECT_EQ(b.engine.CallsOf("Anchor").size(), 8u);
}

TEST(AnchorPointsCore, AFailingPlacementShowsTheOldTextAndKeepsTheOldValuePending) {
  AnchorBench b("sporting-anchors", 1);
  const double half = b.core->HalfWidth();
  // The fake engine hands out these codes to its Anchor calls in turn.
  b.engine.errors["Anchor"] = {7};
  CString shown;
  EXPECT_FALSE(b.core->EditPosition(0, L"1.5", shown));
  EXPECT_EQ(shown, b.Metres(-0.8 * half));
  // The failed edit still leaves an entry, but it holds the old position, so applying it would
  // move nothing.
  ASSERT_EQ(b.core->AnchorEdits().size(), 1u);
  EXPECT_DOUBLE_EQ(b.core->AnchorEdits()[0].position, -0.8 * half);
  ASSERT_EQ(b.engine.reported.size(), 1u);
  EXPECT_EQ(b.engine.reported[0].first, 7);
  EXPECT_EQ(b.engine.reported[0].second, L"RoomStand::GetPosition");

  // The engine's "too close" and "too small" answers are the dialog's own messages.
  for (std::uint16_t code : {122, 123}) {
    // Set again for each pass, so that each wall edit meets its own code.
    b.engine.errors["Anchor"] = {code};
    EXPECT_FALSE(b.core->EditWall(1, 2, shown));
    EXPECT_EQ(shown, L"0.000");
  }
  // These two codes go to the dialog's reports as 122 to 200 and 123 to 201, unlike code 7 above,
  // which went to the engine's error report.
  EXPECT_EQ(b.reports.shown, (std::vector<int>{200, 201}));
  EXPECT_EQ(b.core->Rows()[1].wallMessage, 138);
}

TEST(AnchorPointsCore, TextThatIsNoNumberIsRefusedAndNothingRecorded) {
  AnchorBench b("sporting-anchors", 1);
  CString shown;
  // The whole text must be a number: "1.5m" is refused although it begins with one. Each refusal
  // hands back the old value as text for the cell.
  for (const wchar_t* text : {L"", L"abc", L"1.5m", L"--2"}) {
    EXPECT_FALSE(b.core->EditPosition(1, text, shown)) << CString(text).ToUtf8();
    EXPECT_EQ(shown, L"0.000");
    EXPECT_FALSE(b.core->EditHeight(1, text, shown));
    EXPECT_EQ(shown, L"2.000");
    EXPECT_FALSE(b.core->ShooterHeightChanged(text));
  }
  EXPECT_TRUE(b.core->AnchorEdits().empty());
  EXPECT_TRUE(b.engine.calls.empty());
  // A negative height on a side wall is taken as 0.
  EXPECT_TRUE(b.core->EditWall(1, 3, shown));
  EXPECT_TRUE(b.core->EditHeight(1, L"-1", shown));
  EXPECT_EQ(shown, L"0.000");
}

TEST(AnchorPointsCore, AFailedHeightRequestKeepsTheOldHeight) {
  AnchorBench b("sporting-anchors", 1);
  // A negative height counts as not yet known, which makes Rows() ask the engine. The other
  // anchors have heights, so there is a single request.
  b.layout->GetAnchorPoint(1)->height = -3.0;
  b.engine.errors["GetAnchorHeight"] = {9};
  const auto rows = b.core->Rows();
  EXPECT_DOUBLE_EQ(b.layout->GetAnchorPoint(1)->height, -3.0);
  // An unknown height shows as an empty cell rather than as -3.000.
  EXPECT_TRUE(rows[1].height.IsEmpty());
  EXPECT_TRUE(b.core->AnchorEdits().empty());
  ASSERT_EQ(b.engine.reported.size(), 1u);
  EXPECT_EQ(b.engine.reported[0].first, 9);
  // When the engine answers, the height is recorded and shown.
  b.engine.heights = {1.75f};
  // The one error code was used up by the first request. Rows() asks again on each call while the
  // height is unknown, and a good answer becomes a pending edit.
  EXPECT_EQ(b.core->Rows()[1].height, L"1.750");
  ASSERT_EQ(b.core->AnchorEdits().size(), 1u);
  EXPECT_EQ(b.core->AnchorEdits()[0].flags, 2);
}

TEST(AnchorPointsCore, TheShooterHeightsRangeAndUnits) {
  {
    AnchorBench b("sporting-anchors", 1);
    // Ok returns 0 to keep the dialog open and 1 to let it close. A height of 0.4 m is below the
    // range and brings message 104.
    EXPECT_EQ(b.core->Ok(1, L"0.4", 16), 0);
    EXPECT_EQ(b.reports.shown, (std::vector<int>{104}));
    EXPECT_EQ(b.core->Ok(1, L"1.80", 20), 1);
    EXPECT_DOUBLE_EQ(b.core->StoredShooterHeight(), 1.8);
    // The handicap is given in yards and stored in metres: 20 * 0.9144 = 18.288.
    EXPECT_DOUBLE_EQ(b.core->StoredHandicap(), 20 * 0.9144);
  }
  {
    AnchorBench b("sporting-anchors", 1, true);
    // In imperial units the height is typed in inches: 60 * 0.0254 = 1.524 m. The 17 below is
    // 0.4318 m, still under the range.
    EXPECT_EQ(b.core->Ok(1, L"60", 16), 1);
    EXPECT_NEAR(b.core->StoredShooterHeight(), 1.524, 1e-12);
    EXPECT_EQ(b.core->Ok(1, L"17", 16), 0);
    EXPECT_EQ(b.core->LengthText(0.0254), L"1.000");
  }
  {
    // Reload keeps the dialog on its layout while the height is out of range.
    AnchorBench b("sporting-anchors", 1);
    b.core->SetControls(0.4, 16);
    EXPECT_FALSE(b.core->Reload(true));
    // The height is checked before the loader runs, so a refused reload leaves the current layout
    // alone.
    EXPECT_EQ(b.loads, 0);
    b.core->SetControls(1.7, 16);
    EXPECT_TRUE(b.core->Reload(false));
    EXPECT_EQ(b.loads, 1);
    EXPECT_TRUE(b.core->Reloaded());
  }
}

TEST(AnchorPointsCore, WithoutAnchorsModeZeroClosesWithoutPlacing) {
  AnchorBench b("sporting-messages", 0);
  // A height of 0.1 would be refused with anchor points in use; here it is not checked at all.
  EXPECT_EQ(b.core->Ok(0, L"0.1", 16), 1);
  EXPECT_TRUE(b.engine.calls.empty());
  EXPECT_TRUE(b.reports.shown.empty());
}

TEST(AnchorPointsCore, ThePreferredDistanceComputesEveryHeightThenPlacesTheStands) {
  AnchorBench b("sporting-anchors", 1);
  b.engine.heights = {1.5f, 1.6f, 1.7f};
  EXPECT_EQ(b.core->ApplyPreferredDistance(2.5), 0);
  // Every anchor is asked for again, even though the layout already has all their heights.
  ASSERT_EQ(b.engine.CallsOf("GetAnchorHeight").size(), 3u);
  ASSERT_EQ(b.core->AnchorEdits().size(), 3u);
  // The engine answers in float, and 1.7f widened to double is not 1.7, so the comparison is made
  // in float.
  EXPECT_FLOAT_EQ(static_cast<float>(b.core->AnchorEdits()[2].height), 1.7f);
  EXPECT_EQ(b.engine.CallsOf("Anchor").size(), 2u);
  b.engine.errors["Anchor"] = {122};
  // The placement's code comes back to the caller as the result.
  EXPECT_EQ(b.core->ApplyPreferredDistance(2.5), 122);
}

TEST(AnchorPointsCore, ApplyChangesWritesTheKeysAndReturnsThePlacement) {
  AnchorBench b("sporting-anchors", 1);
  const double half = b.core->HalfWidth();
  CString shown;
  ASSERT_TRUE(b.core->EditWall(0, 2, shown));
  ASSERT_TRUE(b.core->EditPosition(0, L"1.25", shown));
  b.core->KeepPreferredDistance(2.75);
  // Ok has to come before ApplyChanges: it takes over the shooter height and handicap that are
  // then written.
  ASSERT_EQ(b.core->Ok(1, L"1.70", 18), 1);
  EXPECT_EQ(b.core->ApplyChanges(*b.layout), 0);
  const std::set<std::wstring> keys = b.Keys();
  for (const wchar_t* key : {L"AnchorMode", L"AnchorShooterHeight", L"AnchorHandicap", L"AnchorPointPos_0",
                             L"AnchorPointWall_0", L"RoomStandPos_0", L"RoomStandDistance_0", L"RoomStandPos_1",
                             L"RoomStandDistance_1", L"RoomDimensions", L"PreferredDistanceFromWall"})
    EXPECT_TRUE(keys.count(key)) << CString(key).ToUtf8();
  // Anchors that were not edited get no keys, while both room stands are written whenever they
  // have been placed.
  EXPECT_FALSE(keys.count(L"AnchorPointPos_1"));
  EXPECT_FALSE(keys.count(L"AnchorPointWall_2"));
  // 1.25 m is written as a fraction of the half width, so the key holds 1.25 / half.
  EXPECT_NEAR(b.layout->ReadSettingDouble(nullptr, L"AnchorPointPos_0", 0), 1.25 / half, 1e-9);
  EXPECT_EQ(b.layout->ReadSettingInt(nullptr, L"AnchorPointWall_0", -1), 2);
  EXPECT_EQ(b.layout->ReadSettingInt(nullptr, L"AnchorMode", -1), 1);
  EXPECT_NEAR(b.layout->ReadSettingDouble(nullptr, L"AnchorShooterHeight", 0), 1.7, 1e-9);
  EXPECT_NEAR(b.layout->ReadSettingDouble(nullptr, L"AnchorHandicap", 0), 18 * 0.9144, 1e-9);
  EXPECT_NEAR(b.layout->ReadSettingDouble(nullptr, L"PreferredDistanceFromWall", 0), 2.75, 1e-9);
  EXPECT_EQ(b.layout->ReadSettingInt(nullptr, L"RoomDimensions", 0), b.app.app->DimensionChanges);
  // The fake engine places each stand at (0.5, 7.5).
  EXPECT_NEAR(b.layout->ReadSettingDouble(nullptr, L"RoomStandPos_1", 0), 0.5 / half, 1e-6);
  // Unlike the position, a stand's distance is written in metres, without dividing by the half
  // width.
  EXPECT_NEAR(b.layout->ReadSettingDouble(nullptr, L"RoomStandDistance_1", 0), 7.5, 1e-6);
  // The layout read its settings back: the anchor is on wall 2 now.
  EXPECT_EQ(b.layout->GetAnchorPoint(0)->wall, 2);
  EXPECT_NEAR(b.layout->GetAnchorPoint(0)->position, 1.25 / half, 1e-9);

  // A placement that fails when the layout places its stands is the result.
  AnchorBench c("sporting-anchors", 1);
  // The two zeros let Ok place both stands; the third call, made during ApplyChanges, gets the 5.
  c.engine.errors["Anchor"] = {0, 0, 5};
  ASSERT_EQ(c.core->Ok(1, L"1.70", 18), 1);
  EXPECT_EQ(c.core->ApplyChanges(*c.layout), 5);
}

}  // namespace
