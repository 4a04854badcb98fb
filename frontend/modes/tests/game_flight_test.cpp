/*
 * Checks how a game flight is read from text, kept as points, exposed as binary records and
 * written back. A flight built from a name loads its file at once, a flight built with a text
 * parses that text, and both lead to the same point array and timing kinds. The files live in a
 * memory file system: shipped flights sit in the install folder, while saved ones go to the data
 * folder and are preferred on loading. Parser complaints are collected by the fixture's reporter,
 * so a test can count and compare them.
 */
#include "modes/game_flight.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modes_test_support.h"

namespace vk::testing {
namespace {

// Ship has to be called before the flight is constructed, because the constructor already reads
// the file.
struct FlightFixture : ModesFixture {
  // A flight file of the install folder.
  void Ship(const wchar_t* name, const std::string& text) {
    CString file;
    file.Format(L"Game\\%ls.gam", name);
    AddInstallFile(file, TextModeBytes(text));
  }
};

// The ASSERT returns from this helper when the point is missing, before it is dereferenced; the
// calling test goes on with its next check.
void ExpectPoint(const GameFlightPoint* p, float x, float y, float z, int kind, float time) {
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->position[0], x);
  EXPECT_FLOAT_EQ(p->position[1], y);
  EXPECT_FLOAT_EQ(p->position[2], z);
  EXPECT_EQ(p->kind, kind);
  EXPECT_FLOAT_EQ(p->time, time);
}

// Text before the opening brace is skipped, and the closing brace completes the point. A position
// without a time gives kGameTimingNone.
TEST(GameFlight, ThreeLineFileGivesOnePoint) {
  FlightFixture f;
  f.Ship(L"drive", "Launch position {\n pos 1, 2, 3\n}\n");
  CGameFlight flight(f.context, L"drive");
  ASSERT_EQ(flight.PointCount(), 1);
  ExpectPoint(flight.Point(0), 1, 2, 3, kGameTimingNone, 0);
  EXPECT_FLOAT_EQ(flight.HighestHeight(), 3);
  EXPECT_TRUE(f.reporter.warnings.empty());
  EXPECT_EQ(flight.FlightRecord().count, 1U);
  EXPECT_EQ(flight.FlightRecord().points, flight.Point(0));
}

// The constructor reports no error itself; a missing file shows as zero points, and Load tells it
// by a non-zero result. The record's pointer is null as long as there are no points.
TEST(GameFlight, MissingFileLeavesItEmpty) {
  FlightFixture f;
  CGameFlight flight(f.context, L"none");
  EXPECT_EQ(flight.PointCount(), 0);
  EXPECT_EQ(flight.FlightRecord().points, nullptr);
  EXPECT_NE(flight.Load(L"none", nullptr), 0);
  // Names that would leave the flights' folder load nothing, as a missing file.
  f.AddInstallFile(L"secret.gam", TextModeBytes("{pos 1, 1, 1}\n"));
  // The file secret.gam lies one folder above the flights, so "..\secret" would find it if the
  // name were simply joined to the path.
  for (const wchar_t* name : {L"..\\secret", L"../secret", L"C:secret", L"a\tb", L""})
    EXPECT_NE(flight.Load(name, nullptr), 0);
  EXPECT_EQ(flight.PointCount(), 0);
  // Nor do devices' names (Windows opens the device in any folder), though a file is there.
  for (const wchar_t* name : {L"COM1", L"nul", L"Lpt3", L"aux", L"CON"}) {
    f.Ship(name, "{pos 1, 1, 1}\n");
    EXPECT_NE(flight.Load(name, nullptr), 0) << CString(name).ToUtf8();
    EXPECT_EQ(flight.PointCount(), 0);
    // Writing refuses the same names, so a flight cannot be saved under a name that could not be
    // loaded.
    EXPECT_NE(flight.Write(name), 0);
  }
}

// A relative time is turned into an absolute one while reading: the first point is at 0 + 2 = 2
// and the second at 2 + 3 = 5. The second block has no position and takes over the one before it.
TEST(GameFlight, InlineRelativeTimesAddUp) {
  FlightFixture f;
  CGameFlight flight(f.context, L"inline", L"{pos 1, 2, 3:t 2},{t 3}");
  ASSERT_EQ(flight.PointCount(), 2);
  ExpectPoint(flight.Point(0), 1, 2, 3, kGameTimingAbsolute, 2);
  ExpectPoint(flight.Point(1), 1, 2, 3, kGameTimingAbsolute, 5);
}

// The kind column shows 0 for no timing, 1 for abstime, 3 for v and 4 for acc. In the case with
// too few values the second point keeps the position 1, 2, 3 of the first and one warning is
// given. A block that is never closed gives neither a point nor a warning.
TEST(GameFlight, KeysAndTheirValues) {
  struct Case {
    const char* text;
    int points;
    float x, y, z;
    int kind;
    float time, speed, acceleration, tension, bias, pause;
    size_t warnings;
  } cases[] = {
      {"{\nPOS 1, 2, 3\nABSTIME 4\n}\n", 1, 1, 2, 3, 1, 4, 0, 0, 0, 0, 0, 0},  // capitals
      // A tab after the key: the key is ignored and "1," is read as the next key (unknown).
      {"{\npos\t1, 2, 3\n}\n", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {"{\npos 1, 2, 3\n}\n{\npos 4, 5\n}\n", 2, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1},  // too few values
      {"{\nv 12\ntension 0.5\nbias -0.25\npause 1.5\n}\n", 1, 0, 0, 0, 3, 0, 12, 0, 0.5F, -0.25F, 1.5F, 0},
      {"{\nacc 3\n}\n", 1, 0, 0, 0, 4, 0, 0, 3, 0, 0, 0, 0},
      {"{\nspeed 3\n}\n", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},                  // unknown key
      {"# a comment {\npos 1, 1, 1\n}\n", 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // "{" in a comment
      {"{\npos 1, 1, 1 # no pos 9, 9, 9\n}\n", 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"{\npos 1, 1, 1\n", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // never closed
  };
  for (const Case& c : cases) {
    FlightFixture f;
    f.Ship(L"k", c.text);
    CGameFlight flight(f.context, L"k");
    ASSERT_EQ(flight.PointCount(), c.points) << c.text;
    EXPECT_EQ(f.reporter.warnings.size(), c.warnings) << c.text;
    if (c.points == 0) continue;
    // The values in the table belong to the last point, which matters for the case with two.
    const GameFlightPoint& p = *flight.Point(c.points - 1);
    EXPECT_FLOAT_EQ(p.position[0], c.x) << c.text;
    EXPECT_FLOAT_EQ(p.position[1], c.y) << c.text;
    EXPECT_FLOAT_EQ(p.position[2], c.z) << c.text;
    EXPECT_EQ(p.kind, c.kind) << c.text;
    EXPECT_FLOAT_EQ(p.time, c.time) << c.text;
    EXPECT_FLOAT_EQ(p.speed, c.speed) << c.text;
    EXPECT_FLOAT_EQ(p.acceleration, c.acceleration) << c.text;
    EXPECT_FLOAT_EQ(p.tension, c.tension) << c.text;
    EXPECT_FLOAT_EQ(p.bias, c.bias) << c.text;
    EXPECT_FLOAT_EQ(p.pause, c.pause) << c.text;
  }
}

TEST(GameFlight, WarningsNameThePathAndLine) {
  FlightFixture f;
  f.Ship(L"w", "{\npos 1, 2\nspeed 3\n}\n");
  CGameFlight flight(f.context, L"w");
  ASSERT_EQ(f.reporter.warnings.size(), 2U);
  const CString path = f.Install(L"Game\\w.gam");
  EXPECT_EQ(f.reporter.warnings[0], L"Insufficient parameters in game flight definition file " + path + L" at line 2");
  EXPECT_EQ(f.reporter.warnings[1], L"Unknown parameter speed in game flight definition file " + path + L" at line 3");
}

// The file has 101 blocks. The first hundred are kept and the rest is dropped, so the last point
// is the one with x = 99.
TEST(GameFlight, AtMostOneHundredPoints) {
  FlightFixture f;
  std::string text;
  for (int i = 0; i < 101; ++i) text += "{\npos " + std::to_string(i) + ", 0, 0\n}\n";
  f.Ship(L"long", text);
  CGameFlight flight(f.context, L"long");
  EXPECT_EQ(flight.PointCount(), 100);
  EXPECT_FLOAT_EQ(flight.Point(99)->position[0], 99);
}

// The highest height starts from 0 and is raised by higher points, so 0 and -3 leave it at 0 and a
// flight below the ground never reports a negative one.
TEST(GameFlight, HeightsAtOrBelowZeroKeepHighestZero) {
  FlightFixture f;
  CGameFlight flight(f.context, L"low", L"{pos 1, 1, 0},{pos 2, 2, -3}");
  EXPECT_EQ(flight.PointCount(), 2);
  EXPECT_EQ(flight.HighestHeight(), 0);
}

// Three flights separate the two conditions: one has a name and points, one has a name but no
// points, one has neither. The first gets the constants; the other two keep a record that holds
// its size and zeros.
TEST(GameFlight, LaunchConstantsOnlyForANamedFlightWithPoints) {
  FlightFixture f;
  const CGameFlight loaded(f.context, L"x", L"{pos 0, 0, 1:t 1}");
  const CGameFlight empty(f.context, L"x", L"");
  const CGameFlight unnamed(f.context);
  // The launch record: its size, the constants from 16 to 92, and flag bit 3.
  unsigned char expected[112] = {};
  auto put = [&](int at, float value) { std::memcpy(expected + at, &value, 4); };
  put(0, 0);
  expected[0] = 112;
  // Eleven values fill offsets 16 to 56, the next three go to 60, 64 and 68, and the last six to
  // 72 up to 92.
  const float constants[] = {1.2F, 0.05F, 0.1F, 0.07F, 0.4F, 1.0F, 0.6F, 0.6F, 1.1F, 0.6F, 1.2F};
  for (int i = 0; i < 11; ++i) put(16 + 4 * i, constants[i]);
  for (int i = 0; i < 3; ++i) put(60 + 4 * i, 0.09F);
  for (int i = 0; i < 6; ++i) put(72 + 4 * i, 0.9F);
  expected[108] = 8;
  EXPECT_EQ(std::memcmp(&loaded.LaunchRecord(), expected, sizeof expected), 0);
  // The initializer sets the first byte, and the language fills the remaining 111 with zeros.
  unsigned char bare[112] = {112};
  EXPECT_EQ(std::memcmp(&empty.LaunchRecord(), bare, sizeof bare), 0);
  EXPECT_EQ(std::memcmp(&unnamed.LaunchRecord(), bare, sizeof bare), 0);

  const GameFlightHeader& record = unnamed.FlightRecord();
  EXPECT_EQ(record.size, 114);
  EXPECT_EQ(record.zero, 0U);
  EXPECT_EQ(record.lengthScale, 1.0F);
  EXPECT_EQ(record.timeScale, 1.0F);
  EXPECT_EQ(record.options, 8);
}

// The expected bytes fix the written form: the heading stands before the first block, and lines
// appear just for values the point has. Whatever key was read, the speed is written as vel.
TEST(GameFlight, WrittenFileReadsBack) {
  FlightFixture f;
  CGameFlight flight(f.context, L"src",
                     L"{pos 1.5, -2, 3:abstime 1.25:tension 0.5},{pos 4, 5, 6:vel 7.5:pause 2:bias -1},"
                     L"{pos 7, 8, 9:accel 0.333333}");
  ASSERT_EQ(flight.PointCount(), 3);
  // Setting a time replaces the acceleration as the timing of point 2, so the file has "abstime 9"
  // and no accel line for it.
  flight.SetPointTime(2, 9);
  ASSERT_EQ(flight.Write(L"copy"), 0);
  // Written below the data folder's "Game\" (made here), never into the install folder.
  const CString path = f.Data(L"Game\\copy.gam");
  ASSERT_TRUE(f.Files().HasFile(path));
  EXPECT_FALSE(f.Files().HasFile(f.Install(L"Game\\copy.gam")));
  EXPECT_EQ(f.Files().Bytes(path),
            TextModeBytes("Launch position {\n pos 1.5, -2, 3\n abstime 1.25\n tension 0.5\n}\n\n"
                          "{\n pos 4, 5, 6\n vel 7.5\n pause 2\n bias -1\n}\n\n"
                          "{\n pos 7, 8, 9\n abstime 9\n}\n\n"));
  CGameFlight back(f.context, L"copy");
  ASSERT_EQ(back.PointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const GameFlightPoint& a = *flight.Point(i);
    const GameFlightPoint& b = *back.Point(i);
    // Positions are compared bit by bit, which is stricter than EXPECT_FLOAT_EQ: the decimal text
    // must give back the very same floats.
    EXPECT_EQ(std::memcmp(a.position, b.position, sizeof a.position), 0) << i;
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_FLOAT_EQ(a.time, b.time) << i;
    EXPECT_FLOAT_EQ(a.speed, b.speed) << i;
    EXPECT_FLOAT_EQ(a.pause, b.pause) << i;
    EXPECT_FLOAT_EQ(a.tension, b.tension) << i;
    EXPECT_FLOAT_EQ(a.bias, b.bias) << i;
  }
  EXPECT_NE(flight.Write(L"..\\escape"), 0);
}

// The shipped file has one point and the saved one two, so the count tells which of them was
// loaded.
TEST(GameFlight, SavedFlightWinsOverTheShippedOne) {
  FlightFixture f;
  f.Ship(L"drive", "{\npos 1, 1, 1\n}\n");
  CGameFlight edited(f.context, L"x", L"{pos 2, 2, 2},{pos 3, 3, 3}");
  ASSERT_EQ(edited.Write(L"drive"), 0);
  CGameFlight back(f.context, L"drive");
  EXPECT_EQ(back.PointCount(), 2);
}

// The fault hook returns 5 for the replace step and 0, meaning no fault, for the others. Write
// must pass that code on, and the final name must not appear when the last step failed.
TEST(GameFlight, WriteFailsPartWayAndSaysSo) {
  FlightFixture f;
  CGameFlight flight(f.context, L"x", L"{pos 1, 1, 1}");
  f.Files().fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Replace ? 5 : 0; };
  EXPECT_EQ(flight.Write(L"drive"), 5);
  EXPECT_FALSE(f.Files().HasFile(f.Data(L"Game\\drive.gam")));
}

// The last argument decides whether a name goes in front of the points. The third is put before
// that name, and the second takes the name's place, as "first" does in the check of the leading 8
// characters.
TEST(GameFlight, InlineFormOfTheDesigner) {
  FlightFixture f;
  CGameFlight flight(f.context, L"High pheasant", L"{pos 0, 60, 25:v 20},{pos 0, 0, 28:abstime 3.5:tension 0.2}");
  EXPECT_EQ(flight.FormatInline(nullptr, nullptr, nullptr, 0),
            L"{pos 0, 60, 25:vel 20},{pos 0, 0, 28:abstime 3.5:tension 0.2}");
  CString out;
  // The same text is also stored in the string passed first, so the return value is not needed
  // here.
  flight.FormatInline(&out, nullptr, L"#Flight ", 1);
  EXPECT_EQ(out, L"#Flight High pheasant,{pos 0, 60, 25:vel 20},{pos 0, 0, 28:abstime 3.5:tension 0.2}");
  EXPECT_EQ(flight.FormatInline(nullptr, L"\"first\"", nullptr, 1).Left(8), L"\"first\",");
  // The inline form reads back to the same points.
  const CGameFlight back(f.context, L"again", flight.FormatInline(nullptr, nullptr, nullptr, 0).GetString());
  ASSERT_EQ(back.PointCount(), 2);
  EXPECT_FLOAT_EQ(back.Point(1)->tension, 0.2F);
}

// A copy gets its own points but not the name, so later setters on the original do not reach it.
// Its record must refer to the copied array; a pointer to the original's would dangle once that
// flight is gone.
TEST(GameFlight, CopiesAndSetters) {
  FlightFixture f;
  CGameFlight flight(f.context, L"x", L"{pos 1, 2, 3:v 5},{pos 4, 5, 6:v 6}");
  const CGameFlight copy(flight);
  EXPECT_TRUE(copy.GetName().IsEmpty());
  ASSERT_EQ(copy.PointCount(), 2);
  EXPECT_NE(copy.Point(0), flight.Point(0));
  EXPECT_EQ(copy.FlightRecord().points, copy.Point(0));

  flight.SetPointPosition(1, 7, 8);
  flight.SetPointHeight(1, 9);
  flight.SetPointTension(0, 0.1F);
  flight.SetPointBias(0, 0.2F);
  flight.SetPointPosition(5, 1, 1);  // outside: ignored
  flight.SetPointVelocity(-1, 1);
  ExpectPoint(flight.Point(1), 7, 8, 9, kGameTimingSpeed, 0);
  EXPECT_FLOAT_EQ(copy.Point(1)->position[0], 4);
  flight.ClearPointVelocity(0);
  flight.ClearPointVelocity(1);
  // Without its velocity the launch point falls back to an absolute time, while a later point ends
  // up untimed.
  EXPECT_EQ(flight.Point(0)->kind, kGameTimingAbsolute);
  EXPECT_EQ(flight.Point(1)->kind, kGameTimingNone);

  CGameFlight other(f.context);
  other.CopyPoints(flight);
  ASSERT_EQ(other.PointCount(), 2);
  EXPECT_FLOAT_EQ(other.Point(0)->tension, 0.1F);

  CGameFlightList list;
  list.Add(std::make_unique<CGameFlight>(f.context, L"Drive", L"{pos 1, 1, 1}"));
  list.Add(std::make_unique<CGameFlight>(f.context, L"drive", L"{pos 2, 2, 2}"));
  ASSERT_NE(list.FindByName(L"drive"), nullptr);
  // Names are compared with their case: "drive" finds the second entry with x = 2, not "Drive"
  // with x = 1, and "DRIVE" finds nothing.
  EXPECT_FLOAT_EQ(list.FindByName(L"drive")->Point(0)->position[0], 2);
  EXPECT_EQ(list.FindByName(L"DRIVE"), nullptr);
}

}  // namespace
}  // namespace vk::testing
