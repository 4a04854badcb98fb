/*
 * Tests how laser positions are written to and read from a settings file, and how they travel to
 * and from a layout engine. A fixture supplies an application over an in-memory file system and a
 * fake engine that records its calls; positions are saved, loaded or sent, and the resulting
 * bytes, calls or tables are compared. A line's key holds an index and a unit number, so several
 * units share one file and a save has to leave the others' lines alone. Offsets are kept per head,
 * with head n at index n - 1.
 */
#include "data/laser_positions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/world_definition.h"
#include "fake_layout_engine.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// The UTF-8 byte order mark. A saved file is expected to begin with it, so it goes in front of the
// expected bytes.
const char kMark[] = "\xEF\xBB\xBF";

// Gives a test its own application, file system and engine, so nothing saved in one test or loop
// pass reaches the next. The tilt is set to 0 because a new position takes its tilt from
// TiltAngle, and the expected lines have 0 as their fourth value. A test that wants positions made
// at another tilt must set it first.
struct LaserFixture {
  StartedApp app;
  FakeLayoutEngine engine;
  CString path;
  LaserFixture() {
    path = app.app->DataFilePath(L"velkora.hpa");
    app.app->TiltAngle = 0;
  }
  MemoryFileSystem& Files() { return app.platform.files; }
  // Leaves kind, offsetKind and the offsets as constructed, which a save writes as 0, "*" and four
  // zeros. The caller owns the position until it is moved into a list.
  std::unique_ptr<CLaserPosition> Position(const wchar_t* name, float x, float y) {
    auto p = std::make_unique<CLaserPosition>(*app.app);
    p->name = name;
    p->x = x;
    p->y = y;
    return p;
  }
};

TEST(LaserPositions, TheFilesLineByteForByte) {
  LaserFixture f;
  CLaserPositionList list(*f.app.app, false, nullptr);
  auto p = f.Position(L"Position 1", 0, 1.6f);
  p->offsets[0][0] = 3;
  p->offsets[0][1] = -2;
  p->offsets[1][1] = 5;
  list.Add(std::move(p));
  ASSERT_EQ(list.SaveToFile(1234), 0);
  // After the key come x, y, kind and tilt, then head 1's two offsets, head 2's two, the marker
  // and the name. Here offsets[0] gives 3,-2 and offsets[1] gives 0,5.
  EXPECT_EQ(f.Files().Bytes(f.path), std::string(kMark) + "1.1234=0,1.6,0,0,3,-2,0,5,*,Position 1\r\r\n");
}

TEST(LaserPositions, OffsetsAreTruncatedOrKeptInThousandths) {
  struct Case {
    int offsetKind;
    float offset;
    const char* written;
    float readBack;
  };
  // Offsets of kind 0 lose their fraction towards zero, so -2.9 gives -2 and not -3. Kind 1 is
  // scaled by 1000 first: 0.0125 becomes 12.5 and is written as 12. A value too large for a 32-bit
  // integer is held to 2147483647 instead of overflowing.
  const Case cases[] = {
      {0, 2.9f, "2", 2},          {0, -2.9f, "-2", -2},
      {1, 0.0125f, "12", 0.012f}, {1, -0.0125f, "-12", -0.012f},
      {1, 1.5f, "1500", 1.5f},    {0, 1e12f, "2147483647", 2147483647.0f},
      {1, 0.011f, "11", 0.011f},  // 0.011 in single precision lies just below 11 thousandths
  };
  for (const Case& c : cases) {
    LaserFixture f;
    CLaserPositionList list(*f.app.app, false, nullptr);
    auto p = f.Position(L"P", 1, 2);
    p->offsetKind = c.offsetKind;
    p->offsets[1][0] = c.offset;
    list.Add(std::move(p));
    ASSERT_EQ(list.SaveToFile(7), 0);
    // offsets[1][0] is the seventh value. The marker tells the reader how to take the four
    // offsets: "m" for thousandths, "*" for whole numbers.
    const std::string line = std::string("1.7=1,2,0,0,0,0,") + c.written + ",0," + (c.offsetKind ? "m" : "*") + ",P";
    EXPECT_EQ(f.Files().Bytes(f.path), std::string(kMark) + line + "\r\r\n") << c.offset;
    CLaserPositionList back(*f.app.app, false, nullptr);
    ASSERT_EQ(back.LoadFromFile(nullptr, 7), 0);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.Get(0)->offsetKind, c.offsetKind);
    EXPECT_FLOAT_EQ(back.Get(0)->offsets[1][0], c.readBack) << c.offset;
    // Thousandths read back are written as the same thousandths: saves do not move an offset.
    const std::string once = f.Files().Bytes(f.path);
    // If 0.012 were read back slightly low and simply cut, 11 would be written here and the offset
    // would shrink with repeated saves.
    ASSERT_EQ(back.SaveToFile(7), 0);
    EXPECT_EQ(f.Files().Bytes(f.path), once) << c.offset;
  }
}

TEST(LaserPositions, ReadingTheLines) {
  LaserFixture f;
  const std::string file = std::string(kMark) +
                           "# a comment\r\n"
                           "1.1234=0.5,1.6,2,10,1500,-20,3,4,m,Metres\r\r\n"
                           "2.1234=1,2,0,0,7,8,9,10,*,Steps\r\n"
                           "3.1234=1,2,0,0,7,8,9,10,Nine fields\r\n"
                           "4.1234=1,2,0,0,7,8,9,10,xy,Marker of two\r\n"
                           "5.1234=1,2,0,0,7,8\r\n"
                           "6.999=1,2,0,0,7,8,9,10,*,Other unit\r\n"
                           "no key here\r\n"
                           "1234=1,2,0,0,7,8,9,10,*,No dot\r\n"
                           "7.1234= 1,2,0,0,1,2,3,4,q,\"Comma, name\"\r\n"
                           "8.1234=1,2,0,0,1,2,3,4,*,\r\n";
  f.Files().AddFile(f.path, file);
  CLaserPositionList list(*f.app.app, false, nullptr);
  ASSERT_EQ(list.LoadFromFile(nullptr, 1234), 0);
  ASSERT_EQ(list.GetCount(), 6);
  const CLaserPosition& metres = *list.Get(0);
  EXPECT_EQ(metres.name, L"Metres");
  EXPECT_EQ(metres.x, 0.5f);
  EXPECT_EQ(metres.kind, 2);
  EXPECT_EQ(metres.tilt, 10);
  EXPECT_EQ(metres.offsetKind, 1);
  EXPECT_FLOAT_EQ(metres.offsets[0][0], 1.5f);
  EXPECT_FLOAT_EQ(metres.offsets[0][1], -0.02f);
  EXPECT_EQ(list.Get(1)->offsetKind, 0);
  EXPECT_EQ(list.Get(1)->offsets[1][1], 10.0f);
  // Nine fields: the ninth is the name, the offsets whole.
  EXPECT_EQ(list.Get(2)->name, L"Nine fields");
  EXPECT_EQ(list.Get(2)->offsetKind, 0);
  EXPECT_EQ(list.Get(2)->offsets[0][0], 7.0f);
  EXPECT_EQ(list.Get(3)->name, L"xy");  // a marker must be one character
  // Dropped lines leave no gaps, so index 4 is the line with key 7. Its marker "q" is a single
  // character other than "m" and so means whole offsets; the quotes keep the comma inside the
  // name.
  EXPECT_EQ(list.Get(4)->name, L"Comma, name");
  EXPECT_EQ(list.Get(4)->offsetKind, 0);
  EXPECT_TRUE(list.Get(5)->name.IsEmpty());

  CLaserPositionList none(*f.app.app, false, nullptr);
  EXPECT_EQ(none.LoadFromFile(nullptr, 1), 0);  // a unit without lines
  f.Files().Remove(f.path);
  // A file that does not exist is an error, unlike a file that merely has no lines for the unit.
  EXPECT_NE(none.LoadFromFile(nullptr, 1234), 0);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(LaserPositions, OtherUnitsLinesSurviveASave) {
  LaserFixture f;
  // Unit 1234 is saved over this. Its two old lines go and the new one takes the place of the
  // first; the other lines keep their bytes and their differing line ends. "2.12345" starts with
  // the same digits and must not be taken for unit 1234.
  const std::string before = std::string(kMark) +
                             "1.55=1,2,0,0,7,8,9,10,*,Theirs\r\r\n"
                             "1.1234=0,0,0,0,0,0,0,0,*,Old mine\r\r\n"
                             "; kept as it is\n"
                             "2.1234=0,0,0,0,0,0,0,0,*,Old mine too\r\r\n"
                             "2.55=3,4,0,0,1,1,1,1,m,Theirs \xC3\xA9\r\n"
                             "2.12345=1,1,1,1,1,1,1,1,*,Longer serial";
  f.Files().AddFile(f.path, before);
  CLaserPositionList list(*f.app.app, false, nullptr);
  list.Add(f.Position(L"New", 1, 1));
  ASSERT_EQ(list.SaveToFile(1234), 0);
  const std::string after = std::string(kMark) +
                            "1.55=1,2,0,0,7,8,9,10,*,Theirs\r\r\n"
                            "1.1234=1,1,0,0,0,0,0,0,*,New\r\r\n"
                            "; kept as it is\n"
                            "2.55=3,4,0,0,1,1,1,1,m,Theirs \xC3\xA9\r\n"
                            "2.12345=1,1,1,1,1,1,1,1,*,Longer serial";
  EXPECT_EQ(f.Files().Bytes(f.path), after);
  EXPECT_EQ(f.Files().Bytes(f.path + L".bak"), before);

  // A unit without lines yet: its lines follow the others.
  CLaserPositionList other(*f.app.app, false, nullptr);
  other.Add(f.Position(L"Nine", 9, 9));
  ASSERT_EQ(other.SaveToFile(9), 0);
  // The last line had no line end, so the save supplies one first; otherwise the new key would run
  // on from "Longer serial".
  EXPECT_EQ(f.Files().Bytes(f.path), after + "\r\r\n1.9=9,9,0,0,0,0,0,0,*,Nine\r\r\n");
}

// A file that is there but cannot be read (another program holds it) would lose the other units'
// lines if this unit's were written alone: the save is refused and the file left as it is.
TEST(LaserPositions, AnUnreadableFileIsNotReplaced) {
  LaserFixture f;
  const std::string before = std::string(kMark) + "1.55=1,2,0,0,7,8,9,10,*,Theirs\r\r\n";
  f.Files().AddFile(f.path, before);
  f.Files().MakeUnreadable(f.path);
  CLaserPositionList list(*f.app.app, false, nullptr);
  list.Add(f.Position(L"New", 1, 1));
  // Drops whatever the preparation logged, so the empty log below speaks for the save alone.
  f.Files().log.clear();
  EXPECT_NE(list.SaveToFile(1234), 0);
  EXPECT_EQ(f.Files().Bytes(f.path), before);
  EXPECT_TRUE(f.Files().log.empty());
  ASSERT_EQ(f.app.platform.saveFailures.size(), 1u);
  EXPECT_EQ(f.app.platform.saveFailures[0].step, SaveResult::ReadPrevious);
  EXPECT_EQ(f.app.platform.saveFailures[0].path, f.path);
}

TEST(LaserPositions, NamesWithCommasAndQuotesRoundTrip) {
  // A name with a comma or a leading quote is quoted in the file, and its own double quotes come
  // back as single ones. The quotes in say "hi" survive, as that name needs no quoting.
  const wchar_t* names[] = {L"Left, high", L" leading blank", L"say \"hi\"", L"\"quoted\", and comma", L"\"lead", L""};
  const wchar_t* back[] = {L"Left, high", L" leading blank", L"say \"hi\"", L"'quoted', and comma", L"'lead", L""};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    LaserFixture f;
    CLaserPositionList list(*f.app.app, false, nullptr);
    list.Add(f.Position(names[i], 1, 2));
    list.Add(f.Position(L"After", 3, 4));
    ASSERT_EQ(list.SaveToFile(5), 0);
    CLaserPositionList read(*f.app.app, false, nullptr);
    ASSERT_EQ(read.LoadFromFile(nullptr, 5), 0);
    ASSERT_EQ(read.GetCount(), 2) << Utf8(names[i]);
    EXPECT_EQ(read.Get(0)->name, back[i]);
    EXPECT_EQ(read.Get(0)->x, 1.0f);
    EXPECT_EQ(read.Get(1)->name, L"After");
    // What was read is written the same way again.
    const std::string once = f.Files().Bytes(f.path);
    ASSERT_EQ(read.SaveToFile(5), 0);
    EXPECT_EQ(f.Files().Bytes(f.path), once) << Utf8(names[i]);
  }
}

TEST(LaserPositions, AFailedSaveLeavesTheFile) {
  LaserFixture f;
  const std::string before = std::string(kMark) + "1.1=0,0,0,0,0,0,0,0,*,Kept\r\r\n";
  f.Files().AddFile(f.path, before);
  // Lets the save get as far as replacing the file and fails that step with error 5; other
  // operations return 0, for success.
  f.Files().fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Replace ? 5 : 0; };
  CLaserPositionList list(*f.app.app, false, nullptr);
  list.Add(f.Position(L"New", 1, 1));
  EXPECT_NE(list.SaveToFile(1), 0);
  EXPECT_EQ(f.Files().Bytes(f.path), before);
  EXPECT_EQ(f.app.platform.saveFailures.size(), 1u);
}

TEST(LaserPositions, TheEngineGivesBasePositionsAndOffsets) {
  LaserFixture f;
  auto p = f.Position(L"P", 0.5f, 1.5f);
  p->kind = 3;
  ASSERT_EQ(p->ReadFromSimulator(f.engine, 2), 0);
  // Zeroed because the record is compared byte for byte, including the fields not set here.
  LaserPositionExRecord expected{};
  expected.size = 40;
  expected.u = 0.5f;
  expected.v = 1.5f;
  // The surface is 128 plus the position's kind: 3 gives 131, and the sending test below sees 128
  // and 130 for kinds 0 and 2.
  expected.surface = 131;
  expected.head = 2;
  expected.options = 768;
  EXPECT_EQ(f.engine.calls[0].bytes, BytesOf(expected));
  EXPECT_EQ(p->baseServo[1][0], 200);
  EXPECT_EQ(p->baseServo[1][1], -60);
  EXPECT_EQ(p->steps[1][0][0], 2.0f);
  EXPECT_EQ(p->steps[1][1][1], 2.0f);
  EXPECT_EQ(p->baseServo[0][0], 0);
  EXPECT_EQ(p->ReadFromSimulator(f.engine, 3), CLaserPosition::kBadHead);
  EXPECT_EQ(p->ReadFromSimulator(f.engine, 0), CLaserPosition::kBadHead);
  // Heads 3 and 0 were refused before the engine was asked, so the count is still 1.
  EXPECT_EQ(f.engine.calls.size(), 1u);

  f.engine.calls.clear();
  ASSERT_EQ(p->ReadAllFromSimulator(f.engine), 0);
  EXPECT_EQ(f.engine.Names(),
            (std::vector<std::string>{"GetLaserPositionEx", "GetLaserAdjust", "GetLaserPositionEx", "GetLaserAdjust"}));
  LaserAdjustEntry query{};
  query.size = 36;
  query.position[0] = 0.5f;
  query.position[1] = 1.5f;
  query.surface = 131;
  query.flags = 0;  // the point in room coordinates, as the table's entries give it
  EXPECT_EQ(f.engine.calls[1].bytes, BytesOf(query));
  EXPECT_EQ(f.engine.calls[1].first, 1);
  EXPECT_EQ(p->offsets[0][0], 7.0f);
  EXPECT_EQ(p->offsets[0][1], -3.0f);
  EXPECT_EQ(p->offsets[1][1], 9.0f);

  // The first error stops it.
  f.engine.calls.clear();
  f.engine.heads = 1;
  f.engine.errors["GetLaserAdjust"] = {13};
  EXPECT_EQ(p->ReadAllFromSimulator(f.engine), 13);
  EXPECT_EQ(f.engine.calls.size(), 2u);

  p->Nudge(2, 2, -1);  // 2 steps of (2, 0.25) and -1 of (0.2, 2)
  // Nudging adds to the offsets the engine gave earlier: 4 + 4 - 0.2 is 7.8, and 9 + 0.5 - 2 is
  // 7.5.
  EXPECT_FLOAT_EQ(p->offsets[1][0], 4 + 4 - 0.2f);
  EXPECT_FLOAT_EQ(p->offsets[1][1], 9 + 0.5f - 2);
  p->Nudge(3, 1, 1);  // no such head
  p->Reset(nullptr);
  EXPECT_EQ(p->offsets[1][0], 0.0f);
  EXPECT_EQ(p->baseServo[1][0], 0);
  f.engine.calls.clear();
  // With an engine, Reset reads the base positions again for both heads. It does not ask for the
  // adjustments, which would bring the cleared offsets back.
  p->Reset(&f.engine);
  EXPECT_EQ(f.engine.Names(), (std::vector<std::string>{"GetLaserPositionEx", "GetLaserPositionEx"}));
  EXPECT_EQ(p->baseServo[0][0], 100);
}

TEST(LaserPositions, PositionsReadFromTheFileAskTheEngine) {
  LaserFixture f;
  f.Files().AddFile(f.path, std::string(kMark) + "1.1234=1,2,0,0,1,2,3,4,*,A\r\r\n");
  f.engine.errors["GetLaserPositionEx"] = {12};  // ignored
  // Passing true loads the file during construction, and the position read then asks for both
  // heads' base positions. An engine error there must not cost the position.
  CLaserPositionList list(*f.app.app, true, &f.engine);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(f.engine.Names(), (std::vector<std::string>{"GetLaserPositionEx", "GetLaserPositionEx"}));
  EXPECT_EQ(list.Get(0)->baseServo[1][0], 200);
}

TEST(LaserPositions, SendingLoadsEachHeadsTableAtTheCurrentTilt) {
  LaserFixture f;
  // Tilts are compared as whole degrees, 10.7 counting as 10. A and C match and are sent; B is
  // moved to tilt 0 below and appears in neither table.
  f.app.app->TiltAngle = 10.7f;
  CLaserPositionList list(*f.app.app, false, nullptr);
  auto a = f.Position(L"A", 1, 2);  // made at tilt 10
  a->offsets[0][0] = 3;
  a->offsets[1][1] = -4;
  auto b = f.Position(L"B", 3, 4);
  b->tilt = 0;
  auto c = f.Position(L"C", 5, 6);
  c->offsetKind = 1;
  c->kind = 2;
  c->offsets[1][0] = 0.5f;
  list.Add(std::move(a));
  list.Add(std::move(b));
  list.Add(std::move(c));
  ASSERT_EQ(list.SendToSimulator(f.engine, nullptr), 0);
  ASSERT_EQ(f.engine.tables.size(), 2u);
  ASSERT_EQ(f.engine.tables[1].size(), 2u);
  ASSERT_EQ(f.engine.tables[2].size(), 2u);
  // An offset of kind 0 is sent with flags 2, a distance with flags 0. A head's table carries that
  // head's own offsets, so A gives 3, 0 to head 1 and 0, -4 to head 2.
  LaserAdjustEntry entry{};
  entry.size = 36;
  entry.position[0] = 1;
  entry.position[1] = 2;
  entry.surface = 128;
  entry.flags = 2;
  entry.correction[0] = 3;
  entry.strength = 1;
  EXPECT_EQ(BytesOf(f.engine.tables[1][0]), BytesOf(entry));
  entry.correction[0] = 0;
  entry.correction[1] = -4;
  EXPECT_EQ(BytesOf(f.engine.tables[2][0]), BytesOf(entry));
  EXPECT_EQ(f.engine.tables[2][1].flags, 0);  // distances
  EXPECT_EQ(f.engine.tables[2][1].surface, 130);
  EXPECT_EQ(f.engine.tables[2][1].correction[0], 0.5f);

  // A head with no position at this tilt gets an empty table; one head, one call.
  f.app.app->TiltAngle = 3;
  f.engine.heads = 1;
  f.engine.calls.clear();
  list.SendToSimulator(f.engine, nullptr);
  ASSERT_EQ(f.engine.calls.size(), 1u);
  EXPECT_EQ(f.engine.calls[0].second, 0);
  EXPECT_TRUE(f.engine.tables[1].empty());
}

TEST(LaserPositions, ALayoutAddsItsAnchorsPositions) {
  LaserFixture f;
  MemoryProfileFileStore store;
  CWorldDefinition layout(*f.app.app);
  layout.SetProfileFiles(store);
  layout.SetPathAndNames(L"C:\\x\\room.wdf");
  CAnchorPoint* anchor = layout.AddAnchorPoint();
  anchor->name = L"Anchor";
  anchor->height = 2;
  layout.SetAnchorMode(1);
  // The four numbers are in the order of the file's offsets, so 3 and 4 belong to head 2 and its
  // second correction is 4 below.
  layout.WriteSettingText(nullptr, L"HeadAdjustment_0.1234", L"1,2,3,4");
  CLaserPositionList list(*f.app.app, false, nullptr);
  list.SendToSimulator(f.engine, &layout);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Get(0)->name, L"Anchor");
  ASSERT_EQ(f.engine.tables[2].size(), 1u);
  EXPECT_EQ(f.engine.tables[2][0].correction[1], 4.0f);
}

TEST(LaserPositions, ClearingEmptiesEveryHead) {
  LaserFixture f;
  CLaserPositionList list(*f.app.app, false, nullptr);
  list.ClearSimulatorLaserAdjust(f.engine);
  EXPECT_EQ(f.engine.Names(), (std::vector<std::string>{"SetLaserAdjust", "SetLaserAdjust"}));
  EXPECT_EQ(f.engine.calls[0].first, 1);
  EXPECT_EQ(f.engine.calls[1].first, 2);
  EXPECT_EQ(f.engine.calls[1].second, 0);
}

TEST(LaserPositions, TheListOwnsItsPositions) {
  LaserFixture f;
  CLaserPositionList list(*f.app.app, false, nullptr);
  list.Add(f.Position(L"A", 0, 0));
  list.Add(f.Position(L"B", 0, 0));
  CLaserPosition* b = list.Get(1);
  // Remove returns the index the position had and gives up ownership without freeing it, so the
  // test takes the pointer into a unique_ptr. A pointer that is no longer in the list gives -1.
  EXPECT_EQ(list.Remove(b), 1);
  std::unique_ptr<CLaserPosition> owned(b);
  EXPECT_EQ(list.Remove(b), -1);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Take(0)->name, L"A");
  EXPECT_EQ(list.Take(0), nullptr);
  f.app.app->TiltAngle = -7.9f;
  // Cut towards zero: -7.9 gives -7, where rounding down would give -8.
  EXPECT_EQ(CLaserPosition(*f.app.app).tilt, -7);
}

}  // namespace
}  // namespace vk::testing
