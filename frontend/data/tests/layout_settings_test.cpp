/*
 * Checks how a layout stores its settings, finds its display texts and rewrites its definition
 * file, with profile files, texts and file system held in memory. SettingsFixture connects a
 * layout to a settings store and to fake texts; tests plant raw values in the store and look at
 * what the layout wrote there, so the format in the file is checked apart from the reading back.
 * The settings file's path follows from the layout's own path and the data folder, so the layout
 * must be given its path before any setting is used. RewriteFixture builds on this with an
 * installed definition and its copy in the data folder, where a rewrite puts its result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/laser_positions.h"
#include "data/layout_text.h"
#include "data/world_definition.h"
#include "fake_layout_engine.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// The settings for this layout go to sporting-one.custom in the data folder, not beside this path.
const wchar_t kInstalled[] = L"C:\\Program Files\\Velkora\\Layouts4\\sporting-one.wdf";

// Adds an anchor whose current values equal the layout's own. A test that changes one of the two
// sides can then tell which one the code under test used.
CAnchorPoint* AddAnchor(CWorldDefinition& layout, int id, bool extended, double position = 0.5, double height = 2.0,
                        int wall = 0, int stand = 1) {
  CAnchorPoint* anchor = layout.AddAnchorPoint();
  // The cast makes the id count as a character: L'A' gives "Anchor A" and not a number.
  anchor->name = CString(L"Anchor ") + static_cast<wchar_t>(id);
  anchor->id = id;
  anchor->first[0] = 1;
  anchor->first[1] = 20;
  anchor->first[2] = 2;
  anchor->second[0] = -1;
  anchor->second[1] = 21;
  anchor->second[2] = 3;
  anchor->position = anchor->layoutPosition = position;
  anchor->height = anchor->layoutHeight = height;
  anchor->wall = anchor->layoutWall = wall;
  anchor->stand = stand;
  anchor->extended = extended;
  return anchor;
}

// The base class has built the layout by the time this constructor runs, so it can be handed the
// store and the texts. Giving it a path then settles the file that Raw and Put work on.
struct SettingsFixture : LayoutFixture {
  MemoryProfileFileStore store;
  FakeLayoutTexts texts;
  SettingsFixture() : LayoutFixture({L"WdfErrors"}) {
    layout->SetProfileFiles(store);
    layout->SetLayoutTexts(texts);
    layout->SetPathAndNames(kInstalled);
  }
  CWorldDefinition& L() { return *layout; }
  // The value as the file holds it; "<none>" when the key is not there.
  CString Raw(const wchar_t* key, const wchar_t* section = L"VelkoraSystem") {
    // A store with no file at this path answers null, which is reported like a missing key.
    MemoryProfileFile* file = store.Find(layout->GetCustomSettingsPath());
    return file == nullptr ? CString(L"<none>") : file->ReadString(section, key, L"<none>");
  }
  // Writes past the layout, so a test can plant values in a form the layout itself would not
  // write, such as three numbers for a rectangle.
  void Put(const wchar_t* key, const wchar_t* value, const wchar_t* section = L"VelkoraSystem") {
    store.Open(layout->GetCustomSettingsPath()).WriteString(section, key, value);
  }
};

TEST(LayoutSettings, PathsAndNames) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* custom;  // below the data folder
  };
  // The extension goes whatever its case, and ".wdf.comp" goes as a whole. A layout from the
  // CDLayouts folder keeps that folder below the data folder, so its settings stay apart from
  // those of an installed layout with the same name.
  const Case cases[] = {
      {L"C:\\Program Files\\Velkora\\Layouts4\\sporting-one.wdf", L"sporting-one", L"sporting-one.custom"},
      {L"C:\\x\\Trap.WDF", L"Trap", L"Trap.custom"},
      {L"C:\\x\\packed.wdf.comp", L"packed", L"packed.custom"},
      {L"C:\\ProgramData\\Velkora\\CDLayouts\\disc.wdf", L"disc", L"CDLayouts\\disc.custom"},
      {L"plain", L"plain", L"plain.custom"},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    f.L().SetPathAndNames(c.path);
    EXPECT_EQ(f.L().GetPath(), c.path);
    EXPECT_EQ(f.L().GetLayoutName(), c.name) << Utf8(c.path);
    EXPECT_EQ(f.L().GetTitle(), c.name);
    EXPECT_EQ(f.L().GetCustomSettingsPath(), f.app.app->dataFolder + c.custom) << Utf8(c.path);
  }
}

// Each value is checked twice, as text in the file and as read back. Integers are written plainly
// and doubles with six decimals, while a rectangle becomes four integers with commas between them.
TEST(LayoutSettings, EveryKeyWritesAndReadsBackInItsFormat) {
  SettingsFixture f;
  CWorldDefinition& l = f.L();
  // Differs from 0, the answer for a missing LaserStart, so the two can be told apart further
  // down.
  f.app.app->LaserStartingPosition = 1;
  // Three targets make index 2 the last good one and index 3 the first beyond the end.
  AddTarget(l, 1, 1);
  AddTarget(l, 1, 1);
  AddTarget(l, 1, 1);

  EXPECT_TRUE(l.WriteSettingText(nullptr, L"Note", L"some text"));
  EXPECT_EQ(f.Raw(L"Note"), L"some text");
  EXPECT_EQ(l.ReadSetting(nullptr, L"Note", L"x"), L"some text");
  EXPECT_EQ(l.ReadSetting(nullptr, L"Missing", L"fallback"), L"fallback");
  // Reading cuts a text at 200 characters, so 100 of these 300 are lost on the way back.
  l.WriteSettingText(nullptr, L"Long", CString(L'a', 300));
  EXPECT_EQ(l.ReadSetting(nullptr, L"Long", L"").GetLength(), 200);

  l.WriteSettingInt(nullptr, L"RoomDimensions", 3);
  EXPECT_EQ(f.Raw(L"RoomDimensions"), L"3");
  EXPECT_EQ(l.ReadSettingInt(nullptr, L"RoomDimensions", 9), 3);
  EXPECT_TRUE(l.ReadRoomDimensions());
  l.WriteSettingInt(nullptr, L"RoomDimensions", 0);
  EXPECT_FALSE(l.ReadRoomDimensions());

  // 0.25 has an exact binary form, so the trip through "0.250000" can be compared for equality.
  l.WriteSettingDouble(L"Fred", L"HoldPoint_1.1", 0.25);
  EXPECT_EQ(f.Raw(L"HoldPoint_1.1", L"Fred"), L"0.250000");
  EXPECT_EQ(l.ReadSettingDouble(L"Fred", L"HoldPoint_1.1", -1), 0.25);
  EXPECT_EQ(l.ReadSettingDouble(nullptr, L"HoldPoint_1.1", -1), -1.0);  // another section

  const int rect[4] = {10, -20, 300, 400};
  l.WriteSettingRect(nullptr, L"Window", rect);
  EXPECT_EQ(f.Raw(L"Window"), L"10,-20,300,400");
  int back[4] = {1, 1, 1, 1};
  l.ReadSettingRect(nullptr, L"Window", back);
  EXPECT_EQ(std::vector<int>(back, back + 4), std::vector<int>(rect, rect + 4));
  // A list that is too short sets all four numbers to 0. The array still holds the rectangle read
  // before, so leftovers would show.
  f.Put(L"Short", L"1,2,3");
  l.ReadSettingRect(nullptr, L"Short", back);
  EXPECT_EQ(std::vector<int>(back, back + 4), std::vector<int>(4, 0));

  // An empty value counts as missing for the numbers.
  f.Put(L"Empty", L"");
  EXPECT_EQ(l.ReadSettingInt(nullptr, L"Empty", 7), 7);
  EXPECT_EQ(l.ReadSettingDouble(nullptr, L"Empty", 7.5), 7.5);

  // Without a value, WriteSetting removes the key, so a later read gets its default again.
  EXPECT_TRUE(l.WriteSetting(nullptr, L"Note"));
  EXPECT_EQ(f.Raw(L"Note"), L"<none>");

  l.SaveDelays(0.5, 2.25);
  EXPECT_EQ(f.Raw(L"MinDelay"), L"0.500000");
  EXPECT_EQ(f.Raw(L"MaxDelay"), L"2.250000");
  l.LoadDelays();
  EXPECT_EQ(l.GetMinimumDelay(), 0.5);
  EXPECT_EQ(l.GetMaximumDelay(), 2.25);

  // The layout's own angle must be set while the key is still missing, to show that it is the
  // fallback. Once 12 has been saved and loaded, it is the layout's angle as well.
  l.SetSimulatorAngle(4);
  EXPECT_EQ(l.LoadSimAngle(), 4);  // no key: the layout's own
  l.SaveSimAngle(12);
  EXPECT_EQ(f.Raw(L"SimAngle"), L"12");
  EXPECT_EQ(l.LoadSimAngle(), 12);
  EXPECT_EQ(l.GetSimulatorAngle(), 12);

  // A missing key gives 0 here, not the program's LaserStartingPosition, which is 1.
  EXPECT_EQ(l.LoadLaserStart(), 0);
  l.SaveLaserStart(2);
  EXPECT_EQ(f.Raw(L"LaserStart"), L"2");
  l.SaveLaserStart(-1);  // the setting LaserStartingPosition
  EXPECT_EQ(f.Raw(L"LaserStart"), L"1");
  EXPECT_EQ(l.LoadLaserStart(), 1);

  // Saving takes the target's number as it appears in the key, loading takes an index from 0: 3 is
  // saved as ViewAngle_3, and index 2 reads it back into GetTarget(3), which counts from 1 too.
  l.SaveViewAngle(3, L"Fred", 45);
  EXPECT_EQ(f.Raw(L"ViewAngle_3", L"Fred"), L"45");
  EXPECT_EQ(l.LoadViewAngle(2, L"Fred"), 45);  // target index 2 is target 3
  EXPECT_EQ(l.GetTarget(3)->viewAngle, 45.0);
  EXPECT_EQ(l.LoadViewAngle(0, L"Fred"), 0);  // the layout's own view angle
  EXPECT_EQ(l.LoadViewAngle(3, L"Fred"), 0);  // no such target
  EXPECT_EQ(l.LoadViewAngle(-1, L"Fred"), 0);

  // The anchor gives index 0 something to refer to when the head adjustments are saved at the end.
  AddAnchor(l, L'A', false);
  l.SaveAnchorSettings(1, 1.7, 14.6304);
  EXPECT_EQ(f.Raw(L"AnchorMode"), L"1");
  EXPECT_EQ(f.Raw(L"AnchorShooterHeight"), L"1.700000");
  EXPECT_EQ(f.Raw(L"AnchorHandicap"), L"14.630400");
  EXPECT_EQ(f.Raw(L"LaserStart"), L"1");
  EXPECT_EQ(l.GetAnchorMode(), 1);

  // The four offsets are written row by row, both of offsets[0] and then both of offsets[1].
  // Unlike the doubles above they carry no padding zeros: 1.5 stays "1.5" and -2 stays "-2". The
  // key joins the anchor's index and the unit number with a dot.
  CLaserPosition position(*f.app.app);
  position.offsets[0][0] = 1.5f;
  position.offsets[0][1] = -2;
  position.offsets[1][0] = 0.125f;
  position.offsets[1][1] = 300;
  EXPECT_TRUE(l.SaveHeadAdjustment(0, 1234, position));
  EXPECT_EQ(f.Raw(L"HeadAdjustment_0.1234"), L"1.5,-2,0.125,300");
  EXPECT_FALSE(l.SaveHeadAdjustment(1, 1234, position));  // no such anchor: nothing written
  EXPECT_EQ(f.Raw(L"HeadAdjustment_1.1234"), L"<none>");
}

// The value is a leading word followed by pairs separated by blanks, and n picks a pair counting
// from 0. The result packs a into the low 16 bits and b into the high ones: 3,4 gives 4 * 0x10000
// + 3 = 0x40003.
TEST(LayoutSettings, Precision) {
  struct Case {
    const wchar_t* value;
    int n;
    int a, b, result;
  };
  // Values beyond 16 bits are cut in the result but not in the pair. For -2 the low half is FFFE,
  // so -2,4 gives 0x4FFFE; 70000 is 0x11170, of which 0x1170 stays, and b = 1 adds 0x10000. The
  // largest int has the low half FFFF, as -1 has, so both give the same result. A number too large
  // for an int voids its whole pair.
  const Case cases[] = {
      {L"x 3,4", 0, 3, 4, 0x40003},
      {L"x 3", 0, 0, 0, 0},
      {L"x 3,4 5,6", 1, 5, 6, 0x60005},
      {L"x 3,4", 1, 0, 0, 0},  // beyond the list
      {L"x 3,4", -1, 0, 0, 0},
      {L"x 3,4,5", 0, 0, 0, 0},  // not exactly two
      {L"x a,4", 0, 0, 0, 0},    // not integers
      {L"x 3,4b", 0, 0, 0, 0},
      {L"x -2,4", 0, -2, 4, 0x4FFFE},
      {L"x 70000,1", 0, 70000, 1, 0x11170},  // only a's low 16 bits
      {L"x 1,-1", 0, 1, -1, static_cast<int>(0xFFFF0001u)},
      {L"x 1,2147483647", 0, 1, 2147483647, static_cast<int>(0xFFFF0001u)},
      {L"x 1,99999999999", 0, 0, 0, 0},
      {L"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SettingsFixture f;
    f.Put(L"Precision", c.value);
    // Starting from -9 shows that the pair is set to zeros when nothing can be read, and not left
    // as it was.
    int pair[2] = {-9, -9};
    EXPECT_EQ(f.L().GetPrecision(c.n, pair), c.result) << Utf8(c.value) << " " << c.n;
    EXPECT_EQ(pair[0], c.a) << Utf8(c.value);
    EXPECT_EQ(pair[1], c.b) << Utf8(c.value);
  }
}

// Saved room values replace the layout's one by one: a key that is missing, such as
// AnchorPointHeight_0 or RoomStandPos_0, leaves the value as it stood.
TEST(LayoutSettings, RoomSettingsLoad) {
  SettingsFixture f;
  CWorldDefinition& l = f.L();
  // Equal to the RoomDimensions planted below, which marks the saved values as belonging to the
  // room as it is now.
  f.app.app->DimensionChanges = 2;
  AddAnchor(l, L'A', true, 0.5, 2.0, 0);
  AddAnchor(l, L'B', true, -0.5, 1.5, 2);
  AddTarget(l, 1, 1);
  AddTarget(l, 1, 1);
  LayoutRoomStand* room = l.AddRoomStand();
  room->position = room->layoutPosition = 0.25;
  room->distance = room->layoutDistance = 3.5;
  f.Put(L"RoomDimensions", L"2");
  f.Put(L"AnchorMode", L"1");
  f.Put(L"AnchorShooterHeight", L"1.8");
  f.Put(L"AnchorPointPos_0", L"0.75");
  f.Put(L"AnchorPointHeight_1", L"-4");
  f.Put(L"AnchorPointWall_1", L"3");
  // Keys count targets from 0 and GetTarget counts from 1, so this value belongs to GetTarget(2).
  // Of its ten characters the first seven are kept.
  f.Put(L"TargetAnchors_1", L"ABCDEFGHIJ");
  f.Put(L"RoomStandDistance_0", L"4.25");
  EXPECT_EQ(l.LoadRoomSettings(1), 1);
  EXPECT_EQ(l.GetAnchorMode(), 1);
  EXPECT_EQ(l.GetAnchorShooterHeight(), 1.8);
  EXPECT_DOUBLE_EQ(l.GetAnchorHandicap(), 14.6304);  // missing: kept
  EXPECT_EQ(l.GetAnchorPoint(0)->position, 0.75);
  EXPECT_EQ(l.GetAnchorPoint(0)->height, 2.0);
  EXPECT_EQ(l.GetAnchorPoint(1)->height, -4.0);
  EXPECT_EQ(l.GetAnchorPoint(1)->wall, 3);
  EXPECT_STREQ(l.GetTarget(2)->anchorIds, L"ABCDEFG");  // 7 characters
  EXPECT_STREQ(l.GetTarget(1)->anchorIds, L"");
  EXPECT_EQ(l.GetRoomStand(0)->position, 0.25);
  EXPECT_EQ(l.GetRoomStand(0)->distance, 4.25);
  EXPECT_TRUE(f.Platform().boxes.empty());

  // With anchor mode off the saved values are read only when flag bit 0 asks for them.
  SettingsFixture g;
  AddAnchor(g.L(), L'A', true, 0.5);
  g.Put(L"AnchorPointPos_0", L"0.75");
  // The return value is the anchor mode, not a sign that values were read: it is 0 for both calls,
  // though the second one moves the anchor from 0.5 to 0.75.
  EXPECT_EQ(g.L().LoadRoomSettings(0), 0);
  EXPECT_EQ(g.L().GetAnchorPoint(0)->position, 0.5);
  EXPECT_EQ(g.L().LoadRoomSettings(1), 0);
  EXPECT_EQ(g.L().GetAnchorPoint(0)->position, 0.75);
}

// The settings were saved when the room's count stood at 2 and it is now 3. Loading then switches
// the mode off, in the layout and in the file, and leaves the anchor where the layout puts it.
TEST(LayoutSettings, ARoomMeasuredAgainTurnsAnchorModeOff) {
  // Flag bit 1, the value 2, asks for a message box about it; without that bit the change is made
  // silently.
  for (int flags : {0, 2}) {
    SettingsFixture f;
    CWorldDefinition& l = f.L();
    l.SetLayoutName(L"sporting-one");
    f.app.app->DimensionChanges = 3;
    AddAnchor(l, L'A', true, 0.5);
    f.Put(L"RoomDimensions", L"2");
    f.Put(L"AnchorMode", L"1");
    f.Put(L"AnchorPointPos_0", L"0.75");  // good values, but of the room as it was
    EXPECT_EQ(l.LoadRoomSettings(flags), 0);
    EXPECT_EQ(l.GetAnchorMode(), 0);
    EXPECT_EQ(f.Raw(L"AnchorMode"), L"0");
    EXPECT_EQ(l.GetAnchorPoint(0)->position, 0.5);
    if (flags == 0) {
      EXPECT_TRUE(f.Platform().boxes.empty());
    } else {
      // The checks below index the first box, so the test has to stop here if there is none.
      ASSERT_EQ(f.Platform().boxes.size(), 1u);
      EXPECT_EQ(f.Platform().boxes[0].text, f.Platform().texts[std::make_pair(std::wstring(), 543u)]);
      EXPECT_FALSE(f.Platform().boxes[0].text.IsEmpty());
      EXPECT_EQ(f.Platform().boxes[0].caption, L"sporting-one");
      EXPECT_EQ(f.Platform().boxes[0].style, msgbox::kOk | msgbox::kIconInformation);
    }
  }
}

// Here SaveRoomSettings drops the changes instead of storing them: the keys of the room values are
// removed, and each current value returns to the layout's own.
TEST(LayoutSettings, SavingRoomSettingsPutsTheLayoutsValuesBack) {
  SettingsFixture f;
  CWorldDefinition& l = f.L();
  AddAnchor(l, L'A', true, 0.5, 2.0, 0);
  AddAnchor(l, L'B', true, -0.5, -3.0, 2);
  AddTarget(l, 1, 1);
  LayoutRoomStand* room = l.AddRoomStand();
  room->layoutPosition = 0.25;
  room->layoutDistance = 3.5;
  // 9 differs from both layout values, so the checks at the end can tell a restored value from an
  // untouched one.
  room->position = 9;
  room->distance = 9;
  l.GetAnchorPoint(0)->position = 0.9;
  l.GetAnchorPoint(1)->height = 1.2;
  l.GetAnchorPoint(1)->wall = 3;
  const wchar_t* keys[] = {L"AnchorPointPos_0", L"AnchorPointHeight_0", L"AnchorPointWall_0",
                           L"AnchorPointPos_1", L"AnchorPointHeight_1", L"AnchorPointWall_1",
                           L"TargetAnchors_0",  L"RoomStandPos_0",      L"RoomStandDistance_0"};
  // The keys are planted first, so finding none afterwards proves that they were removed and not
  // merely never written.
  for (const wchar_t* key : keys) f.Put(key, L"1");
  f.Put(L"AnchorMode", L"1");
  l.SaveRoomSettings();
  for (const wchar_t* key : keys) EXPECT_EQ(f.Raw(key), L"<none>") << Utf8(key);
  EXPECT_EQ(f.Raw(L"AnchorMode"), L"1");  // not a room value
  EXPECT_EQ(l.GetAnchorPoint(0)->position, 0.5);
  EXPECT_EQ(l.GetAnchorPoint(1)->height, -3.0);
  EXPECT_EQ(l.GetAnchorPoint(1)->wall, 2);
  EXPECT_EQ(l.GetRoomStand(0)->position, 0.25);
  EXPECT_EQ(l.GetRoomStand(0)->distance, 3.5);
}

// The values are set by the stand's index, but the block is found by the stand's id: index 1 is
// stand '2', whose block starts with the results 1 and 2 and ends with 5.5 and 6.5.
TEST(LayoutSettings, RoomStandValuesGoToTheStandsLaunchBlock) {
  SettingsFixture f;
  CWorldDefinition& l = f.L();
  l.AddRoomStand()->id = L'1';
  l.AddRoomStand()->id = L'2';
  const float results[2] = {1, 2};
  l.AddLaunchBlock(std::make_unique<CAnchorRequestBlock>(1, 1.0), L'2', results);
  l.SetRoomStandValues(1, 5.5, 6.5, 7.5);
  float found[2];
  // The array is unset until the stand is found, so a failure must end the test before the values
  // are compared.
  ASSERT_EQ(l.FindRoomStand(L'2', found), 0);
  EXPECT_EQ(found[0], 5.5f);
  EXPECT_EQ(found[1], 6.5f);
  EXPECT_EQ(l.GetRoomStand(1)->distance, 7.5);
  l.SetRoomStandValues(0, 1, 1, 8);  // no block: nothing
  // The distance is stored only along with a block's values: stand '1' has no block and keeps 0.
  EXPECT_EQ(l.GetRoomStand(0)->distance, 0.0);
  // There is no stand 5, and the call has to return without touching anything out of range.
  l.SetRoomStandValues(5, 1, 1, 8);
}

// LoadHeadAdjustment answers 0 when four numbers were read, 1 when the value is empty or missing,
// -1 when it is malformed and -2 when there is no such anchor. A last argument of 1 also fills in
// the position's name, wall and coordinates.
TEST(LayoutSettings, HeadAdjustments) {
  SettingsFixture f;
  CWorldDefinition& l = f.L();
  f.app.app->ShooterHeight = 1.6f;
  AddAnchor(l, L'A', true, 0.5, 2.0, 3);
  AddAnchor(l, L'B', false, -0.25, -4.0, 0);
  AddAnchor(l, L'C', true, 0, 1, 0);
  // The blank after the first comma is deliberate, since values with blanks must read too.
  f.Put(L"HeadAdjustment_0.1234", L"1.5, -2,0.125,3");
  f.Put(L"HeadAdjustment_1.1234", L"1,2,3");
  f.Put(L"HeadAdjustment_2.1234", L"");
  // An anchor's position is a fraction of this half width, so 0.5 lands halfway from the centre to
  // the edge.
  const double half = f.app.app->GetUsableWallHalfWidth(false);

  CLaserPosition a(*f.app.app);
  EXPECT_EQ(l.LoadHeadAdjustment(0, 1234, a, 1), 0);
  EXPECT_EQ(a.offsets[0][0], 1.5f);
  EXPECT_EQ(a.offsets[0][1], -2.0f);
  EXPECT_EQ(a.offsets[1][0], 0.125f);
  EXPECT_EQ(a.offsets[1][1], 3.0f);
  EXPECT_EQ(a.name, L"Anchor A");
  EXPECT_EQ(a.kind, 3);
  EXPECT_FLOAT_EQ(a.x, static_cast<float>(0.5 * half));
  EXPECT_EQ(a.y, 2.0f);

  CLaserPosition b(*f.app.app);
  // Shows that a malformed value clears the offsets: the 9 must not survive.
  b.offsets[0][0] = 9;
  EXPECT_EQ(l.LoadHeadAdjustment(1, 1234, b, 1), -1);
  EXPECT_EQ(b.offsets[0][0], 0.0f);
  EXPECT_EQ(b.y, 1.6f);  // no height of its own: the shooter's
  CLaserPosition c(*f.app.app);
  EXPECT_EQ(l.LoadHeadAdjustment(2, 1234, c, 0), 1);
  EXPECT_TRUE(c.name.IsEmpty());                    // not filled
  EXPECT_EQ(l.LoadHeadAdjustment(0, 99, c, 0), 1);  // another unit
  EXPECT_EQ(l.LoadHeadAdjustment(3, 1234, c, 1), -2);
  EXPECT_EQ(l.LoadHeadAdjustment(-1, 1234, c, 1), -2);

  // The anchors' positions for a unit, when anchor mode is on: those that read.
  CLaserPositionList list(*f.app.app, false, nullptr);
  l.LoadLaserPositions(1234, list);
  EXPECT_EQ(list.GetCount(), 0);
  // Three anchors are tried for the unit: A reads, B has three numbers and C is empty, so the list
  // gains one entry. With the mode off it gained none.
  l.SetAnchorMode(1);
  l.LoadLaserPositions(1234, list);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Get(0)->name, L"Anchor A");
}

// The extended flag decides what counts as active: A and C have it, B does not.
TEST(LayoutSettings, ActiveAnchorPointsShowAHeight) {
  SettingsFixture f;
  AddAnchor(f.L(), L'A', true);
  AddAnchor(f.L(), L'B', false);
  AddAnchor(f.L(), L'C', true);
  EXPECT_EQ(f.L().CountActiveAnchorPoints(), 2);
}

TEST(LayoutSettings, WithoutADataFolderNothingIsWritten) {
  StartedApp app;
  CWorldDefinition layout(*app.app);
  // Must come before SetPathAndNames, which derives the settings path from the data folder. With
  // no path, writes report failure and reads give their default.
  app.app->dataFolder.Empty();
  MemoryProfileFileStore store;
  layout.SetProfileFiles(store);
  layout.SetPathAndNames(kInstalled);
  EXPECT_TRUE(layout.GetCustomSettingsPath().IsEmpty());
  EXPECT_FALSE(layout.WriteSettingInt(nullptr, L"SimAngle", 3));
  EXPECT_EQ(layout.ReadSettingInt(nullptr, L"SimAngle", 8), 8);
  EXPECT_EQ(store.Find(L""), nullptr);
}

// The first lookups find no text, so the name is built from the file name. Once text 3 has been
// added to the language's section, the same layout answers with that instead.
TEST(LayoutTexts, DisplayNamesAndMessageFiles) {
  SettingsFixture f;
  CWorldDefinition& l = f.L();
  const CString file = f.app.app->installFolder + L"Messages\\Layouts4\\trap-olympic-single.cmf";
  CString name;
  l.GetLayoutDisplayName(name, L"trap-olympic-single");
  EXPECT_EQ(name, L"Trap olympic single");
  // The fake records each file and section it is asked for, so the path and the language can be
  // checked even though no text was found.
  ASSERT_FALSE(f.texts.asked.empty());
  EXPECT_EQ(f.texts.asked.back().first, file);
  EXPECT_EQ(f.texts.asked.back().second, L"eng");
  // Folder and extension are dropped before the name is made readable.
  l.GetLayoutDisplayName(name, L"C:\\Layouts4\\skeet-48.wdf");
  EXPECT_EQ(name, L"Skeet 48");

  f.texts.Add(file, L"eng", 3, L"Olympic trap");
  l.GetLayoutDisplayName(name, L"trap-olympic-single.wdf");
  EXPECT_EQ(name, L"Olympic trap");
  l.SetPathAndNames(L"C:\\x\\trap-olympic-single.wdf");
  EXPECT_EQ(l.GetDisplayName(), L"Olympic trap");

  // A suffix names a section of its own: "targets" with the language "eng" is looked up as
  // "eng_targets".
  f.texts.Add(file, L"eng_targets", 2, L"Second");
  f.texts.Add(file, L"eng_targets", 4, L"");
  CString text = L"unchanged";
  EXPECT_TRUE(l.GetLayoutText(2, text, nullptr, L"targets"));
  EXPECT_EQ(text, L"Second");
  text = L"unchanged";
  EXPECT_FALSE(l.GetLayoutText(4, text, nullptr, L"targets"));  // an empty text is none
  EXPECT_FALSE(l.GetLayoutText(2, text, nullptr, L"stands"));
  EXPECT_FALSE(l.GetLayoutText(2, text, nullptr, nullptr));
  EXPECT_FALSE(l.GetLayoutText(2, text, L"other", L"targets"));
  EXPECT_EQ(text, L"unchanged");

  // The program's language chooses the sections.
  f.app.app->language = L"fra";
  f.texts.Add(file, L"fra", 3, L"Fosse olympique");
  EXPECT_EQ(l.GetDisplayName(), L"Fosse olympique");
}

// The message file is looked up by the layout's name in its own folder only.
TEST(LayoutTexts, FileNamesStayInTheirFolder) {
  SettingsFixture f;
  CString text;
  // The answer does not matter here, only the path that was asked for: of the given name the last
  // part is kept, and its extension becomes ".cmf".
  f.L().GetLayoutText(1, text, L"..\\..\\evil.wdf", nullptr);
  ASSERT_FALSE(f.texts.asked.empty());
  EXPECT_EQ(f.texts.asked.back().first, f.app.app->installFolder + L"Messages\\Layouts4\\evil.cmf");
}

// ---- RewriteLayoutSettings ----------------------------------------------------------------

struct RewriteFixture : SettingsFixture {
  CString source = L"C:\\Program Files\\Velkora\\Layouts4\\trap-wobble.wdf";
  CString target;
  RewriteFixture() {
    app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
    layout->SetPathAndNames(source);
    target = app.app->dataFolder + L"trap-wobble.wdf";
  }
  // Each number is different, so a value in the wrong line shows. In the order of the arguments
  // they go to the lines sa, ta, td, id, ih, lh and uh.
  bool Rewrite() { return layout->RewriteLayoutSettings(20, 35, 15, 30, 2.5, 1, 3.5); }
};

// The byte order mark, the comment, the trap's own line and the last line without a line end must
// come through byte for byte; the seven settings get new values with six decimals.
TEST(RewriteLayoutSettings, OnlyTheSettingLinesChange) {
  RewriteFixture f;
  const std::string before =
      "\xEF\xBB\xBF#VERSION 3\r\nsa=17\r\n' comment\r\nta=0.5\r\nTrap 1,\"Left\",0,0,0\r\nuh=9\r\nid=1\r\n"
      "td=2\r\nih=3\r\nlh=4\r\n#END";
  f.app.platform.files.AddFile(f.source, before);
  // With a copy already in the data folder, the rewrite has an earlier file to keep as ".bak".
  f.app.platform.files.AddFile(f.target, before);
  ASSERT_TRUE(f.Rewrite());
  const std::string after =
      "\xEF\xBB\xBF#VERSION 3\r\nsa=20.000000\r\n' comment\r\nta=35.000000\r\nTrap 1,\"Left\",0,0,0\r\n"
      "uh=3.500000\r\nid=30.000000\r\ntd=15.000000\r\nih=2.500000\r\nlh=1.000000\r\n#END";
  EXPECT_EQ(f.app.platform.files.Bytes(f.target), after);
  EXPECT_EQ(f.app.platform.files.Bytes(f.target + L".bak"), before);
  EXPECT_EQ(f.app.platform.files.Bytes(f.source), before);  // the installed file stays
  EXPECT_FALSE(f.app.platform.files.HasFile(f.target + L".tmp"));
}

TEST(RewriteLayoutSettings, LinesWithoutTheirPairsStayAsTheyAre) {
  RewriteFixture f;
  // Each line misses the exact form in one way: capitals, a leading blank, no equals sign, or a
  // letter before the key. Nothing matches, so nothing is replaced.
  const std::string before = "SA=17\r\nTa=1\r\n sa=2\r\nsa 3\r\nxsa=4\n";
  f.app.platform.files.AddFile(f.source, before);
  ASSERT_TRUE(f.Rewrite());
  EXPECT_EQ(f.app.platform.files.Bytes(f.target), before);  // a copy all the same
  // A last setting line without its line end gets one; a file of LF lines keeps them.
  RewriteFixture g;
  // The line end added to the last setting is CR LF even though the file's other lines end in LF.
  // A last line that is no setting gets none, as "#END" showed in the test before.
  g.app.platform.files.AddFile(g.source, "a\nsa=1\nsa=2");
  ASSERT_TRUE(g.Rewrite());
  EXPECT_EQ(g.app.platform.files.Bytes(g.target), "a\nsa=20.000000\nsa=20.000000\r\n");
}

// Fails the writing, the copying and the replacing in turn. After each the earlier copy and the
// installed file must be as they were, and the failure must be reported once.
TEST(RewriteLayoutSettings, AFailingStepLeavesTheLayout) {
  for (auto op : {MemoryFileSystem::Op::Write, MemoryFileSystem::Op::Copy, MemoryFileSystem::Op::Replace}) {
    RewriteFixture f;
    const std::string before = "sa=17\r\n";
    f.app.platform.files.AddFile(f.source, before);
    f.app.platform.files.AddFile(f.target, "old copy\r\n");
    // The file system asks this function about each operation: a number other than 0 makes it
    // fail, 0 lets it through.
    f.app.platform.files.fault = [op](MemoryFileSystem::Op o, const CString&) { return o == op ? 5 : 0; };
    EXPECT_FALSE(f.Rewrite());
    EXPECT_EQ(f.app.platform.files.Bytes(f.target), "old copy\r\n");
    EXPECT_EQ(f.app.platform.files.Bytes(f.source), before);
    EXPECT_EQ(f.app.platform.saveFailures.size(), 1u);
  }
  // An empty source counts as a failure and must not leave an empty copy in the data folder. A
  // source that does not exist fails as well.
  RewriteFixture empty;
  empty.app.platform.files.AddFile(empty.source, "");
  EXPECT_FALSE(empty.Rewrite());
  EXPECT_FALSE(empty.app.platform.files.HasFile(empty.target));
  RewriteFixture missing;
  EXPECT_FALSE(missing.Rewrite());
}

}  // namespace
}  // namespace vk::testing
