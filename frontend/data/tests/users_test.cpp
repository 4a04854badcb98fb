/*
 * Tests guns, the list of shooters, its text file and the hold points on an in-memory platform, so
 * files can be planted, compared byte for byte and made to fail. A fixture fills the equipment
 * tables before guns are made, because a new gun takes its choke from them. The file tests go both
 * ways: hand-written text is loaded and the objects examined, and objects are saved and the bytes
 * compared. The later tests cover lent eye heights, watchers that hear of removals, and the hold
 * points and target sequences that depend on a layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/hold_points.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/equipment.h"
#include "foundation/file_system.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// Equipment tables of a known shape: chokes with keys 7 and 9, three pellets, two loads.
void FillEquipment(CAppData& app) {
  // The order of the tables matters. The choke pushed first, key 7, is what a new barrel gets and
  // what an unknown key falls back to. Barrels name a choke by key, but a pellet or a load by its
  // position in the table.
  auto choke = [](const wchar_t* name, double d1, double p1, double d2, double p2, int key) {
    auto c = std::make_unique<ChokeRecord>();
    c->name = name;
    c->distance1 = d1;
    c->pattern1 = p1;
    c->distance2 = d2;
    c->pattern2 = p2;
    c->key = key;
    return c;
  };
  app.chokes.push_back(choke(L"Skeet", 20, 0.9, 30, 1.4, 7));
  app.chokes.push_back(choke(L"Full", 30, 0.7, 40, 1.0, 9));
  for (double d : {2.0, 2.4, 2.6}) {
    auto p = std::make_unique<PelletRecord>();
    p->diameter = d;
    // Ten times the diameter, so that a test can tell from this value which pellet was used: 24
    // belongs to 2.4.
    p->secondValue = d * 10;
    app.pellets.push_back(std::move(p));
  }
  auto load = std::make_unique<ShotLoadRecord>();
  load->loadWeight = 24;
  // One count per pellet, in the order of the pellet table: this load has 350 pellets of the
  // second size, 2.4.
  load->counts = {500, 350, 300};
  app.shotLoads.push_back(std::move(load));
  auto heavy = std::make_unique<ShotLoadRecord>();
  heavy->loadWeight = 32;
  // Has no count for the third pellet on purpose; that gives the case of a load that does not come
  // in the chosen size.
  heavy->counts = {650, 460};
  app.shotLoads.push_back(std::move(heavy));
}

// Holds a list of its own, separate from the one that Users() returns for the same app. The app is
// declared first because the list is built from it.
struct UsersFixture {
  StartedApp app;
  CUserDetailsArray users{*app.app};
  CString path;
  UsersFixture() {
    FillEquipment(*app.app);
    path = app.app->usersFile;
  }
  MemoryFileSystem& Files() { return app.platform.files; }
};

// ---- guns -------------------------------------------------------------------------------------

TEST(Guns, NewGunsByType) {
  // The type decides the number of shots, and an unknown type such as 5 gets 6, as a pistol does.
  UsersFixture f;
  struct Case {
    int type;
    int shots;
  } cases[] = {{gun::kShotgun, 2}, {gun::kRifle, 1}, {gun::kPistol, 6}, {5, 6}};
  for (const Case& c : cases) {
    CGunDetails g(*f.app.app, c.type);
    EXPECT_EQ(g.NumShots, c.shots) << c.type;
    EXPECT_EQ(g.barrels[0].choke, 7);
    EXPECT_EQ(g.barrels[1].choke, 7);
  }
  CGunDetails g(*f.app.app, gun::kShotgun);
  EXPECT_EQ(g.ZeroDistance, 25.0);
  EXPECT_EQ(g.rifle.size, 32);
  EXPECT_EQ(g.rifle.version, 6);
  EXPECT_EQ(g.bullet.size, 72);
  EXPECT_EQ(g.bullet.dragModel, 1);
  EXPECT_EQ(g.bullet.scaleMach, 2.0f);

  // This app has no equipment tables, so there is no first choke to take. It also starts with a
  // different zero distance: 22.86 m is 25 yards.
  StartedApp bare(1, true);
  CGunDetails none(*bare.app, gun::kShotgun);
  EXPECT_EQ(none.barrels[0].choke, 0);  // no choke records
  EXPECT_EQ(none.ZeroDistance, 22.86);
}

// The mode depends on whether the barrel asked for equals FirstFireBarrel: 0 or 1 for
// over-and-under, 2 or 3 for side by side, the lower number when they are equal. Side by side with
// barrel 2 firing first thus gives 3 for barrel 1 and 2 for barrel 2. A single barrel gives 0 for
// either.
TEST(Guns, BarrelModes) {
  UsersFixture f;
  CGunDetails g(*f.app.app, gun::kShotgun);
  struct Case {
    int configuration, firstFire, barrel, mode;
  } cases[] = {
      {gun::kOverAndUnder, 1, 1, 0}, {gun::kOverAndUnder, 1, 2, 1}, {gun::kOverAndUnder, 2, 1, 1},
      {gun::kSideBySide, 1, 1, 2},   {gun::kSideBySide, 2, 1, 3},   {gun::kSideBySide, 2, 2, 2},
      {gun::kSingleBarrel, 1, 1, 0}, {gun::kSingleBarrel, 1, 2, 0},
  };
  for (const Case& c : cases) {
    g.BarrelConfiguration = c.configuration;
    g.FirstFireBarrel = c.firstFire;
    EXPECT_EQ(g.GetBarrelMode(c.barrel), c.mode) << c.configuration << " " << c.firstFire << " " << c.barrel;
  }
}

// Compares the record by offset and not by field, since the layout itself is what has to hold: the
// size at 0, the distance passed in at 4, twelve floats from 12 to 59, two 16-bit values at 60,
// and zeros from 64 to 207.
TEST(Guns, ShotParametersByteForByte) {
  UsersFixture f;
  // The choke is a key, while weight and size are positions in the tables. The row 7, 0, 1 takes
  // the 24 g load and the 2.4 mm pellet: 350 pellets, mass 24 / 1000 = 0.024, radius 2.4 / 2000 =
  // 0.0012. The row 7, 1, 2 finds no count and gives 0 pellets, but still has its mass and radius.
  struct Case {
    int choke, weight, size;
    float velocity;
    float chokes[4];  // offsets 16, 20, 24, 28
    float pellets, mass, radius, second;
  } cases[] = {
      {7, 0, 1, 400, {20, 30, 0.9f, 1.4f}, 350, 0.024f, 0.0012f, 24},
      {9, 1, 0, 420, {30, 40, 0.7f, 1.0f}, 650, 0.032f, 0.001f, 20},
      {99, 0, 2, 410, {20, 30, 0.9f, 1.4f}, 300, 0.024f, 0.0013f, 26},  // unknown choke: the first
      {7, 8, 8, 420, {20, 30, 0.9f, 1.4f}, 0, 0, 0, 0},                 // indexes outside the tables
      {7, 1, 2, 420, {20, 30, 0.9f, 1.4f}, 0, 0.032f, 0.0013f, 26},     // a load without that size
      {7, -1, -1, 420, {20, 30, 0.9f, 1.4f}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Packs the row into one number for the failure message: choke 7, weight 0 and size 1 give
    // 701.
    SCOPED_TRACE(c.choke * 100 + c.weight * 10 + c.size);
    CGunDetails g(*f.app.app, gun::kShotgun);
    // Barrel() counts from 1, so this is barrels[1], and the record must later show 2 as its
    // barrel.
    GunBarrel& b = g.Barrel(2);
    b.choke = c.choke;
    b.shotWeight = c.weight;
    b.shotSize = c.size;
    b.velocity = c.velocity;
    b.poiAngle = 0.25;
    unsigned char bytes[248];
    // Fills the buffer with a value the code does not write, so that bytes left alone can be told
    // from bytes set to 0.
    std::memset(bytes, 0xAB, sizeof bytes);
    ShotRecord& r = *reinterpret_cast<ShotRecord*>(bytes);
    g.FillShotParameters(r, 2, 1.5);
    std::uint32_t u = 0;
    float v = 0;
    std::memcpy(&u, bytes, 4);
    EXPECT_EQ(u, 208u);
    std::memcpy(&v, bytes + 4, 4);
    EXPECT_EQ(v, 1.5f);
    std::memcpy(&u, bytes + 8, 4);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    // Listed in the order of the offsets, 4 bytes apart: the velocity lies at 12, the four choke
    // values at 16 to 28, and the impact angle 0.25 at 56.
    const float expected[] = {c.velocity, c.chokes[0], c.chokes[1], c.chokes[2], c.chokes[3], 0.5f,
                              c.pellets,  c.mass,      c.radius,    c.second,    20.0f,       0.25f};
    for (int i = 0; i < 12; ++i) {
      std::memcpy(&v, bytes + 12 + 4 * i, 4);
      EXPECT_FLOAT_EQ(v, expected[i]) << "offset " << 12 + 4 * i;
    }
    std::uint16_t w[2];
    std::memcpy(w, bytes + 60, 4);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 2);
    // FillShotParameters has to clear these bytes itself; the 0xAB filling would show any that it
    // missed.
    for (int i = 64; i < 208; ++i) ASSERT_EQ(bytes[i], 0) << i;
    for (int i = 208; i < 248; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;  // the short record's end
  }
}

// Records what the gun code sends and answers with fixed values. Both arguments serve for input
// and output, so their bytes are copied before the answers overwrite them; otherwise a test would
// see the fake's own numbers.
class FakeGunEngine : public GunEngine {
 public:
  std::uint16_t result = 0;
  std::vector<std::string> shots, requests;
  std::vector<std::pair<int, std::wstring>> errors;
  std::uint16_t PointOfImpact(ShotRecord& shot, PoiRequest& request) override {
    shots.emplace_back(reinterpret_cast<const char*>(&shot), sizeof shot);
    requests.emplace_back(reinterpret_cast<const char*>(&request), sizeof request);
    shot.impactElevation = 0.31f;
    shot.impactLateral = -0.02f;
    request.centreHeight = 0.12f;
    return result;
  }
  void ReportEngineError(int error, const wchar_t* operation) override { errors.emplace_back(error, operation); }
};

// The first argument of RecalcPoi picks the barrel whose settings are used and the second the
// position it fires from. Barrel 1 is asked for in both positions, so the choke and the board stay
// the same and just the sideways mark changes.
TEST(Guns, PointOfImpactRequests) {
  UsersFixture f;
  CGunDetails g(*f.app.app, gun::kShotgun);
  g.BarrelConfiguration = gun::kSideBySide;
  g.DistanceBetweenBarrels = 0.022;
  g.Barrel(1).choke = 9;
  g.Barrel(1).poiDistance = 35;
  g.Barrel(1).poiPercentage = 60;
  g.Barrel(1).poiOption = 1;
  FakeGunEngine engine;
  PoiRequest request{};
  ASSERT_EQ(g.RecalcPoi(1, 1, 1.7, engine, request), 0);
  ASSERT_EQ(g.RecalcPoi(1, 2, 1.7, engine, request), 0);
  ASSERT_EQ(engine.requests.size(), 2u);
  PoiRequest sent[2];
  // Copies the saved bytes back into records instead of casting the string's data, which need not
  // be aligned for them.
  for (int i = 0; i < 2; ++i) std::memcpy(&sent[i], engine.requests[static_cast<size_t>(i)].data(), 28);
  EXPECT_EQ(sent[0].size, 28u);
  EXPECT_EQ(sent[0].boardDistance, 35.0f);
  EXPECT_EQ(sent[0].markHeight, 1.7f);
  EXPECT_EQ(sent[0].percentage, 60.0f);
  EXPECT_EQ(sent[0].percentageGiven, 1);
  // Half the distance between the barrels, 0.022 / 2 = 0.011, to the left for position 1 and to
  // the right for position 2.
  EXPECT_FLOAT_EQ(sent[0].lateralMark, -0.011f);
  EXPECT_FLOAT_EQ(sent[1].lateralMark, 0.011f);
  ShotRecord shot;
  std::memcpy(&shot, engine.shots[1].data(), sizeof shot);
  // The full record goes to the engine here, 248 bytes against the 208 that FillShotParameters
  // states by itself, because the answer fields are needed.
  EXPECT_EQ(shot.size, 248u);
  EXPECT_EQ(shot.barrel, 2);  // the position
  EXPECT_EQ(shot.patternDistance[0], 30.0f);
  EXPECT_EQ(shot.patternDiameter[1], 1.0f);
  EXPECT_EQ(shot.impactElevation, 0.0f);  // the engine computes it
  EXPECT_EQ(g.lastPoi[0], 0.31f);
  EXPECT_EQ(g.lastPoi[1], -0.02f);
  EXPECT_EQ(request.centreHeight, 0.12f);  // the caller's request holds the engine's answer
  EXPECT_TRUE(engine.errors.empty());

  // Barrels one above the other have no sideways offset, so position 2 gets 0 although the
  // distance between them is still set.
  g.BarrelConfiguration = gun::kOverAndUnder;
  ASSERT_EQ(g.RecalcPoi(1, 2, 1.7, engine, request), 0);
  std::memcpy(&sent[0], engine.requests.back().data(), 28);
  EXPECT_EQ(sent[0].lateralMark, 0.0f);

  // An error from the engine is both returned and reported once, with the name of the operation.
  engine.result = 33;
  EXPECT_EQ(g.RecalcPoi(1, 1, 1.7, engine, request), 33);
  ASSERT_EQ(engine.errors.size(), 1u);
  EXPECT_EQ(engine.errors[0], std::make_pair(33, std::wstring(L"RecalcPOI")));

  // An unknown choke stops the calculation with -1. This differs from FillShotParameters, which
  // goes on with the first choke of the table.
  g.Barrel(2).choke = 1234;
  const size_t asked = engine.shots.size();
  EXPECT_EQ(g.RecalcPoi(2, 1, 1.7, engine, request), -1);
  EXPECT_EQ(engine.shots.size(), asked);  // the engine is not asked
}

// ---- the users file ---------------------------------------------------------------------------

const char kHandWritten[] =
    "\xEF\xBB\xBF'******\r\n"
    "Handicap: 99\r\n"  // before the first user: ignored
    "User name              : Ann: Beretta\r\n"
    "UserID: 0\r\n"
    "User eye height: 1.7250\r\n"
    "Email   :   ann@example.org  \r\n"
    "handicap: 30\r\n"  // another case: not a key
    "Handicap   : 21\r\n"
    "Gun name: Beretta 686\r\n"
    "Barrel 1 choke: 9\r\n"
    "Barrel length: 0.7600\r\n"
    "Sharing: 1\r\n"
    "\r\n"
    "---Gun---   \r\n"
    "Gun name:  Second  \r\n"
    "GunType: 1\r\n"
    "Barrel length: 0.6100\r\n"
    "MuzzleVelocity: 850\r\n"
    "SightHeight: 0.045\r\n"
    "NoFireTime: 250\r\n"
    "'------------------------\r\n"
    "User name: Bob\r\n"
    "UserID: 5\r\n"
    "Gun name: Pending forever\r\n"
    "Barrel 1 choke: 7\r\n"
    "User name: Cid\r\n"
    "Gun name: Cid's gun\r\n"
    "Barrel length: 0.7\r\n"
    "GunID: 12\r\n"
    "---Gun---\r\n"
    "GunType: 0\r\n";

// Bob's highest id of 5 makes the others 6 and 7, in list order; a UserID of 0 counts as none. The
// text after the second colon of Ann's name line opens her first gun, which the later Gun name
// line renames. Keys must match in case, but blanks around key and value are ignored.
TEST(UsersFile, AHandWrittenFileUsesEveryReaderRule) {
  UsersFixture f;
  f.Files().AddFile(f.path, kHandWritten);
  ASSERT_EQ(f.users.LoadFromFile(f.path), 3);
  EXPECT_EQ(f.users.GetPath(), f.path);
  CUserDetails& ann = *f.users.Get(0);
  EXPECT_EQ(ann.name, L"Ann: Beretta");  // the whole value
  EXPECT_EQ(ann.UserID, 6);              // above the highest (5)
  EXPECT_EQ(ann.eyeHeight, 1.725);
  EXPECT_EQ(ann.Email, L"ann@example.org");
  EXPECT_EQ(ann.Handicap, 21);
  ASSERT_EQ(ann.guns.GetCount(), 2);
  const CGunDetails& beretta = *ann.guns.Get(0);
  EXPECT_EQ(beretta.name, L"Beretta 686");  // named after the colon, renamed by its own line
  EXPECT_EQ(beretta.Barrel(1).choke, 9);
  EXPECT_EQ(beretta.barrelLength, 0.76);
  EXPECT_EQ(beretta.Sharing, 1);
  const CGunDetails& second = *ann.guns.Get(1);
  EXPECT_EQ(second.name, L"Second");
  EXPECT_EQ(second.GunType, gun::kRifle);
  EXPECT_EQ(second.rifle.barrelLength, 0.61f);  // a rifle's barrel length fills both
  EXPECT_EQ(second.barrelLength, 0.61);
  EXPECT_EQ(second.Barrel(1).velocity, 850.0);
  EXPECT_EQ(second.BeadBarrelDistance, 0.045);
  EXPECT_EQ(second.NoFireTime, 250u);
  const CUserDetails& bob = *f.users.Get(1);
  EXPECT_EQ(bob.UserID, 5);
  EXPECT_EQ(bob.guns.GetCount(), 0);  // a first gun without "Barrel length" is never listed
  // Cid's second gun is listed although it has no barrel length: it comes after a ---Gun--- line,
  // unlike Bob's. The first gun of a shooter needs the Barrel length line to get into the list.
  const CUserDetails& cid = *f.users.Get(2);
  EXPECT_EQ(cid.UserID, 7);
  ASSERT_EQ(cid.guns.GetCount(), 2);
  EXPECT_EQ(cid.guns.Get(0)->name, L"Cid's gun");
  EXPECT_EQ(cid.guns.Get(0)->GunID, 12);
  // Guns without an id, in list order, from the highest + 1.
  EXPECT_EQ(beretta.GunID, 13);
  EXPECT_EQ(second.GunID, 14);
  EXPECT_EQ(cid.guns.Get(1)->GunID, 15);
  EXPECT_EQ(f.users.FindSharedGun(L"Beretta 686"), &beretta);
  // Bit 16 of the id is ignored in the search, so 65549 still finds gun 13.
  EXPECT_EQ(f.users.FindSharedGunById(13 + 0x10000), &beretta);
  EXPECT_EQ(f.users.FindSharedGun(L"Second"), nullptr);  // not shared
  EXPECT_EQ(f.users.FindGunUsingChoke(9), &beretta);
  // Cid can use his own two guns and Ann's shared one, which comes last; her second gun is not
  // shared and stays out.
  std::vector<CGunDetails*> available;
  EXPECT_EQ(f.users.GetAvailableGuns(available, &cid), 3);
  EXPECT_EQ(available.back(), &beretta);
  EXPECT_EQ(f.users.FindUserByName(L"Bob"), &bob);
  // This search respects case, whereas the name check of the shooter dialog treats ann and Ann as
  // the same name.
  EXPECT_EQ(f.users.FindUserByName(L"bob"), nullptr);
  EXPECT_EQ(f.users.FindUserById(7), &cid);
}

// The largest id there is in a file: the next one is the lowest free id, never an overflow that
// would repeat one; a gun named on its user's line loses its trailing blanks as a "Gun name" does.
TEST(UsersFile, IdsAtTheTopOfTheRangeAndAGunNamedOnTheUserLine) {
  // 2147483647 is the largest int, so highest + 1 does not exist and the search starts again from
  // 1. Gus and the gun ids go through this separately, since users and guns have their own ranges.
  UsersFixture f;
  f.Files().AddFile(f.path,
                    "User name: Eve:  Over and under  \r\n"
                    "UserID: 2147483647\r\n"
                    "GunID: 2147483647\r\n"
                    "Barrel length: 0.7\r\n"
                    "User name: Fay\r\n"
                    "UserID: 1\r\n"
                    "Gun name: Plain\r\n"
                    "GunID: 1\r\n"
                    "Barrel length: 0.7\r\n"
                    "User name: Gus\r\n");
  ASSERT_EQ(f.users.LoadFromFile(f.path), 3);
  EXPECT_EQ(f.users.Get(0)->guns.Get(0)->name, L"Over and under");
  // 1 is Fay's, so Gus gets 2 and the following user would get 3. Among the guns just 1 and the
  // top id are held, which leaves 2.
  EXPECT_EQ(f.users.Get(2)->UserID, 2);
  EXPECT_EQ(f.users.NextUserId(), 3);
  EXPECT_EQ(f.users.NextGunId(), 2);
}

// Users and guns of id 0 after ids at the top of the range: each gets an id no one holds, even
// once the ids above the highest run out.
TEST(UsersFile, IdsGivenAtLoadAreNeverRepeated) {
  // With the top id held, Cal gets 1 and Dot 3, because 2 is Bea's. With 2147483646 held there is
  // one id left above it: Cal gets 2147483647, and then Dot gets 1.
  struct Case {
    const char* first;  // the id of the first user and of his gun; the second holds 2
    std::vector<int> given;
  };
  for (const Case& c : {Case{"2147483647", {1, 3}}, Case{"2147483646", {2147483647, 1}}}) {
    SCOPED_TRACE(c.first);
    UsersFixture f;
    // Cal and Dot have neither a UserID nor a GunID line, so both kinds of id are given at load.
    // The Barrel length line is what gets each first gun listed.
    const std::string text = std::string("User name: Ann\r\nUserID: ") + c.first + "\r\nGunID: " + c.first +
                             "\r\nBarrel length: 0.7\r\n"
                             "User name: Bea\r\nUserID: 2\r\nGunID: 2\r\nBarrel length: 0.7\r\n"
                             "User name: Cal\r\nBarrel length: 0.7\r\n"
                             "User name: Dot\r\nBarrel length: 0.7\r\n";
    f.Files().AddFile(f.path, text);
    ASSERT_EQ(f.users.LoadFromFile(f.path), 4);
    EXPECT_EQ(f.users.Get(2)->UserID, c.given[0]);
    EXPECT_EQ(f.users.Get(3)->UserID, c.given[1]);
    EXPECT_EQ(f.users.Get(2)->guns.Get(0)->GunID, c.given[0]);
    EXPECT_EQ(f.users.Get(3)->guns.Get(0)->GunID, c.given[1]);
  }
}

// The result is the number of shooters in the list, not the number read, so the one already there
// makes it 1. The path of the list does not change to a file that was not found.
TEST(UsersFile, AMissingFileLeavesTheList) {
  UsersFixture f;
  f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Kept"));
  EXPECT_EQ(f.users.LoadFromFile(L"C:\\nowhere\\velkora.usf"), 1);
  EXPECT_EQ(f.users.GetPath(), L"");
}

std::string GoldenFile() {
  std::string text =
      "'****************************************************\n"
      "'* Velkora User File\n"
      "'****************************************************\n"
      "User name              : Dora\n"
      "UserID                 : 1\n"
      "User eye height        : 1.6000\n"
      "Handicap               : 16\n"
      "NextTarget             : 3\n"
      "Email                  : \n"
      "OnlineScores           : 1\n"
      "GunIndex               : 0\n"
      "RifleIndex             : 0\n"
      "\n"
      "'------------------------\n"
      "\n"
      "User name              : Emil\n"
      "UserID                 : 2\n"
      "User eye height        : 1.7500\n"
      "Handicap               : 20\n"
      "NextTarget             : 0\n"
      "Email                  : emil@example.org\n"
      "OnlineScores           : 3\n"
      "GunIndex               : 4\n"
      "RifleIndex             : 5\n"
      "Gun name               : Over and under\n"
      "GunID                  : 4\n"
      "GunType                : 0\n"
      "NumShots               : 2\n"
      "Sharing                : 1\n"
      "Barrel length          : 0.7600\n"
      "Gauge                  : 12.0000\n"
      "\n"
      "Barrel 1 choke         : 7\n"
      "Barrel 1 cartridge     : 0\n"
      "Barrel 1 shot weight   : 8\n"
      "Barrel 1 shot size     : 8\n"
      "Barrel 1 velocity      : 420.0000\n"
      "Barrel 1 POI distance  : 32.0000\n"
      "Barrel 1 POI option    : 1\n"
      "Barrel 1 POI percentage: 50.0000\n"
      "Barrel 1 POI high      : 0.0000\n"
      "Barrel 1 POI angle     : 0.140000\n"
      "Barrel 1 POI horz angle: 0.000000\n"
      "\n"
      "Barrel 2 choke         : 9\n"
      "Barrel 2 cartridge     : 0\n"
      "Barrel 2 shot weight   : 8\n"
      "Barrel 2 shot size     : 8\n"
      "Barrel 2 velocity      : 420.0000\n"
      "Barrel 2 POI distance  : 32.0000\n"
      "Barrel 2 POI option    : 1\n"
      "Barrel 2 POI percentage: 50.0000\n"
      "Barrel 2 POI high      : 0.0000\n"
      "Barrel 2 POI angle     : 0.140000\n"
      "Barrel 2 POI horz angle: 0.012500\n"
      "\n"
      "Muzzle adjustment X    : 0.001000\n"
      "Muzzle adjustment Y    : -0.002000\n"
      "\n"
      "BarrelConfiguration    : 0\n"
      "DistanceBetweenBarrels : 0.0220\n"
      "BeadBarrelDistance     : 0.0200\n"
      "BarrelWithLaser        : 1\n"
      "FirstFireBarrel        : 1\n"
      "\n"
      "---Gun---\n"
      "Gun name               : Rifle\n"
      "GunID                  : 5\n"
      "GunType                : 1\n"
      "NumShots               : 1\n"
      "Sharing                : 0\n"
      "Barrel length          : 0.6100\n"
      "BarrelTwistLength      : 0.2500\n"
      "TwistDirection         : 1\n"
      "ChamberLength          : 0.0000\n"
      "BoreArea               : 3.459e-05\n"
      "BC                     : 0.1000\n"
      "BCModel                : 1\n"
      "MuzzleVelocity         : 850.0000\n"
      "SightHeight            : 0.0450\n"
      "ZeroDistance           : 25.0000\n"
      "Calibre                : 2\n"
      "TwistRatio             : 12\n"
      "NoFireTime             : 250\n"
      "\n"
      "'------------------------\n"
      "\n";
  // The text above is written with \n, and this turns it into the \r\n line ends that the saved
  // file has.
  return TextModeBytes(text);
}

// The golden file with the id that the writer gives a user without one.
std::string WithDoraAs(std::string bytes, int id) {
  // The line end is part of the search text, so an id that merely starts with 1 does not match. If
  // the line were not in the text, replace would throw std::out_of_range, so the golden text must
  // keep this exact padding.
  const std::string from = "UserID                 : 1\r\n";
  bytes.replace(bytes.find(from), from.size(), "UserID                 : " + std::to_string(id) + "\r\n");
  return bytes;
}

// Sets just what differs from a new object; the remaining values of the golden file check the
// defaults of the constructors. Dora is left without an id on purpose, so that the save has to
// give her one.
void FillGoldenUsers(UsersFixture& f) {
  CUserDetails& dora = *f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Dora"));
  dora.NextTarget = 3;
  CUserDetails& emil = *f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Emil"));
  emil.UserID = 2;
  emil.eyeHeight = 1.75;
  emil.Handicap = 20;
  emil.Email = L"emil@example.org";
  emil.OnlineScores = 3;
  emil.GunIndex = 4;
  emil.RifleIndex = 5;
  CGunDetails& shotgun = *emil.guns.Add(std::make_unique<CGunDetails>(*f.app.app, gun::kShotgun));
  shotgun.name = L"Over and under";
  shotgun.GunID = 4;
  shotgun.Sharing = 1;
  shotgun.barrelLength = 0.76;
  shotgun.gauge = 12;
  shotgun.Barrel(2).choke = 9;
  // This array counts from 0 while Barrel() counts from 1, so index 1 and Barrel(2) above mean the
  // same barrel.
  shotgun.horizontalPoiAngle[1] = 0.0125;
  shotgun.muzzleAdjustment[0] = 0.001;
  shotgun.muzzleAdjustment[1] = -0.002;
  CGunDetails& rifle = *emil.guns.Add(std::make_unique<CGunDetails>(*f.app.app, gun::kRifle));
  rifle.name = L"Rifle";
  rifle.GunID = 5;
  rifle.rifle.barrelLength = 0.61f;
  // A rifle keeps its muzzle velocity with barrel 1 and its sight height in BeadBarrelDistance;
  // the file gives them keys of their own, MuzzleVelocity and SightHeight.
  rifle.Barrel(1).velocity = 850;
  rifle.BeadBarrelDistance = 0.045;
  rifle.NoFireTime = 250;
}

// Goes from objects to bytes, into a second list and back to bytes. Equal bytes at the end show
// that the reader loses nothing the writer puts out, beyond the few fields checked one by one.
TEST(UsersFile, TheWriterMatchesTheGoldenFileAndReadsBackTheSame) {
  UsersFixture f;
  FillGoldenUsers(f);
  ASSERT_TRUE(f.users.SaveToFile(f.path));
  // Dora has no id: writing gives her the highest + 1.
  EXPECT_EQ(f.Files().Bytes(f.path), WithDoraAs(GoldenFile(), 3));
  // The id is set in the list as well as written to the file, so a second save does not give
  // another one.
  EXPECT_EQ(f.users.Get(0)->UserID, 3);

  CUserDetailsArray again(*f.app.app);
  ASSERT_EQ(again.LoadFromFile(f.path), 2);
  const CGunDetails& rifle = *again.Get(1)->guns.Get(1);
  EXPECT_EQ(rifle.Barrel(1).velocity, 850.0);
  // A bore area of a few square millimetres survives the file.
  EXPECT_FLOAT_EQ(rifle.rifle.boreArea, 0.00003459f);
  EXPECT_EQ(again.Get(1)->guns.Get(0)->horizontalPoiAngle[1], 0.0125);
  const CString second = CString(f.path) + L".2";
  ASSERT_TRUE(again.SaveToFile(second));
  EXPECT_EQ(f.Files().Bytes(second), f.Files().Bytes(f.path));
}

// Lets one step of the save fail at a time: writing, copying or replacing. Whichever it is, the
// old file must keep its exact bytes, the temporary file must be gone, and one failure must be
// reported.
TEST(UsersFile, AFailedSaveKeepsTheOldFileAndIsReportedOnce) {
  for (auto failing : {MemoryFileSystem::Op::Write, MemoryFileSystem::Op::Copy, MemoryFileSystem::Op::Replace}) {
    SCOPED_TRACE(static_cast<int>(failing));
    UsersFixture f;
    f.Files().AddFile(f.path, kHandWritten);
    ASSERT_EQ(f.users.LoadFromFile(f.path), 3);
    // Without a change in the list, a save that went through could be harder to tell from one that
    // did not.
    f.users.Get(0)->Handicap = 27;
    // Installed after the load, so that it affects the save alone; a nonzero value is the error
    // code of the failing step.
    f.Files().fault = [failing](MemoryFileSystem::Op op, const CString&) { return op == failing ? 5 : 0; };
    EXPECT_FALSE(f.users.SaveToFile(f.path));
    EXPECT_EQ(f.Files().Bytes(f.path), kHandWritten);
    EXPECT_EQ(f.app.platform.saveFailures.size(), 1u);
    EXPECT_FALSE(f.Files().Exists(f.path + L".tmp"));
  }
}

// The users file takes the text after a colon in a name as the name of a gun, and a line break
// would start a new line of the file. Names with either could not be read back as they were.
TEST(UsersFile, NamesWithAColonAreRefused) {
  EXPECT_TRUE(CUserDetailsArray::CheckName(L"Anne-Marie O'Neil"));
  EXPECT_FALSE(CUserDetailsArray::CheckName(L"Ann: Beretta"));
  EXPECT_FALSE(CUserDetailsArray::CheckName(L"Two\r\nlines"));
  EXPECT_FALSE(CUserDetailsArray::CheckName(L"Line\n"));
}

TEST(UsersFile, TheConfigurationObjectsList) {
  UsersFixture f;
  // The older file when the current one is missing; saved as the current one.
  f.Files().AddFile(f.app.app->oldUsersFile, kHandWritten);
  // Works on the list that belongs to the app, not on f.users. Its path stays that of the older
  // file it was read from, yet the save goes to the current file.
  EXPECT_EQ(ReadUsersFile(*f.app.app), 3);
  EXPECT_EQ(Users(*f.app.app).GetPath(), f.app.app->oldUsersFile);
  ASSERT_TRUE(SaveUsersFile(*f.app.app));
  EXPECT_TRUE(f.Files().Exists(f.app.app->usersFile));

  // Both files exist for this second app. Three shooters, and not the single one of the older
  // file, show that the current file comes first.
  StartedApp next;
  next.platform.files.AddFile(next.app->usersFile, f.Files().Bytes(f.app.app->usersFile));
  next.platform.files.AddFile(next.app->oldUsersFile, "User name: Old\r\n");
  EXPECT_EQ(ReadUsersFile(*next.app), 3);
  EXPECT_EQ(Users(*next.app).Get(0)->name, L"Ann: Beretta");
}

TEST(UsersFile, ANewShooterNeverGetsAnIdOfTheAccessFile) {
  UsersFixture f;
  // Adds shooters with ids 3 and 5 and leaves the gap at 4: the next id is the highest + 1, here
  // 6, and a gap is not filled while there is room above.
  for (int id : {3, 5}) {
    f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Shooter"))->UserID = id;
  }
  EXPECT_EQ(f.users.NextUserId(), 6);
  // An access file whose records hold ids 0 (the administrator), 5 and 9: shooter 9 was deleted
  // from the list, and his record stays.
  UserAccessHeader header{};
  header.magic = kUserAccessMagic;
  header.accessMode = 1;
  // Computed last, because it covers the header fields set above.
  header.checksum = UserAccessHeaderChecksum(header);
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (int id : {0, 5, 9}) {
    UserAccessRecord record{};
    record.userId = id;
    // The file is the header followed by the records as they lie in memory, so the test builds it
    // by appending raw bytes.
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  f.Files().AddFile(f.app.app->DataFilePath(L"velkora.dua"), bytes);
  // The highest id in the list is 5 and in the access file 9, and the larger one counts: 9 + 1 =
  // 10. Id 9 given again would tie a new shooter to the record of the deleted one.
  EXPECT_EQ(f.users.NextUserId(), 10);
  // A shooter without an id gets one above them at the next save.
  CUserDetails* added = f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"New"));
  ASSERT_TRUE(f.users.SaveToFile(f.path));
  EXPECT_EQ(added->UserID, 10);
  // Ids of the list above the file's still count.
  added->UserID = 12;
  EXPECT_EQ(f.users.NextUserId(), 13);
}

// ---- shooters -----------------------------------------------------------------------------------

TEST(Shooters, EyeHeights) {
  // A positive proportion multiplies the shooter's height, 1.6 x 0.75 = 1.2 when kneeling. A
  // negative one is a fixed height, so -0.3 gives 0.3 when prone. Unless ownOnly is set, a horizon
  // height of 1.5 or 0 replaces the result, whereas -1.6 leaves the standing shooter at 1.6.
  UsersFixture f;
  CUserDetails u(*f.app.app, L"U");
  u.eyeHeight = 1.6;
  f.app.app->ProneProportion = -0.3;
  f.app.app->KneelingProportion = 0.75;
  f.app.app->HorizonHeight = -1.6;
  struct Case {
    wchar_t position;
    bool ownOnly;
    double horizon, expected;
  } cases[] = {{L'S', false, -1.6, 1.6}, {L'K', true, -1.6, 1.2}, {L'P', true, -1.6, 0.3},
               {L'P', false, 1.5, 1.5},  {L'P', true, 1.5, 0.3},  {L'S', false, 0, 0}};
  for (const Case& c : cases) {
    u.shootingPosition = c.position;
    f.app.app->HorizonHeight = c.horizon;
    EXPECT_DOUBLE_EQ(u.GetEyeHeight(c.ownOnly), c.expected) << static_cast<char>(c.position) << c.ownOnly;
  }
}

// A session lends the shooter an eye height: he reads it while it is lent, the file keeps his own,
// and returning it gives his own back; a height typed for him meanwhile is his from then on.
TEST(Shooters, ALentEyeHeightIsReadButNeverSavedAndComesBack) {
  UsersFixture f;
  CUserDetails* ann = f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Ann"));
  ann->eyeHeight = 1.7;
  // Saves the list and cuts Ann's height out of the text. The key is padded to 23 characters and
  // followed by a colon and a blank, so the value starts 25 characters after the key and is 6
  // long, as in 1.7000.
  auto savedHeight = [&f] {
    EXPECT_TRUE(f.users.SaveToFile(f.path));
    const std::string text = f.Files().Bytes(f.path);
    const size_t at = text.find("User eye height");
    return at == std::string::npos ? std::string() : text.substr(at + 25, 6);
  };
  // While the loan lasts, eyeHeight holds the lent value and OwnEyeHeight() the shooter's own; the
  // file gets the second.
  ann->LendEyeHeight(0.9);
  EXPECT_TRUE(ann->IsEyeHeightLent());
  EXPECT_EQ(ann->eyeHeight, 0.9);
  EXPECT_EQ(ann->OwnEyeHeight(), 1.7);
  EXPECT_EQ(savedHeight(), "1.7000");
  // A second loan (the rifle target chosen again) keeps the first one's own.
  ann->LendEyeHeight(1.2);
  EXPECT_EQ(ann->eyeHeight, 1.2);
  EXPECT_EQ(savedHeight(), "1.7000");
  ann->ReturnEyeHeight();
  EXPECT_FALSE(ann->IsEyeHeightLent());
  EXPECT_EQ(ann->eyeHeight, 1.7);
  ann->ReturnEyeHeight();  // nothing lent: nothing changes
  EXPECT_EQ(ann->eyeHeight, 1.7);
  // Typed in the shooter's dialog while lent: his own from then on, saved and kept.
  ann->LendEyeHeight(0.9);
  // Setting the field is enough, no method has to announce it: a value other than the lent 0.9 is
  // taken for the shooter's own, and returning the loan does not overwrite it.
  ann->eyeHeight = 1.65;
  EXPECT_EQ(savedHeight(), "1.6500");
  ann->ReturnEyeHeight();
  EXPECT_EQ(ann->eyeHeight, 1.65);
}

// What a watcher heard, with what the list and the owner held at that moment.
struct HeardWatcher : UserListWatcher {
  // Keeps a reference to the vector, so the vector has to outlive the watcher. Several watchers
  // can share one, and the prefix in name then shows who heard what and in which order.
  explicit HeardWatcher(std::vector<std::string>& heard, const char* name = "") : heard(heard), name(name) {}
  std::vector<std::string>& heard;
  std::string name;
  UserListWatcher* ends = nullptr;  // stops this other one when it hears (a panel closed with its session)
  // Writes down the state at the moment of the call: "1 user Ann out 1" means that watcher 1 heard
  // of Ann when she was no longer in the list and still had one gun. Reading her name and guns
  // also requires that she is still alive.
  void OnUserLeaving(CUserDetails& user) override {
    const CUserDetailsArray* users = WatchedList();
    heard.push_back(name + "user " + user.name.ToUtf8() + (users->Contains(&user) ? " listed" : " out") + " " +
                    std::to_string(user.guns.GetCount()));
    if (ends != nullptr) ends->StopWatching();
  }
  // Adds whether the owner still holds the gun and whether he is listed: "gun Own of Ann out
  // listed" means that the gun has left him while he stays in the list.
  void OnGunLeaving(CUserDetails& owner, CGunDetails& gun) override {
    heard.push_back(name + "gun " + gun.name.ToUtf8() + " of " + owner.name.ToUtf8() +
                    (owner.HasGun(&gun) ? " held" : " out") + (WatchedList()->Contains(&owner) ? " listed" : ""));
    if (ends != nullptr) ends->StopWatching();
  }
};

// Every watcher hears of a removal with the user out of the list and still alive, in the order
// they began to watch; a user or gun the list does not hold tells nobody; one that stopped
// watching, or went, hears nothing more.
TEST(Shooters, EveryWatcherHearsOfARemovalBeforeTheUserIsFreed) {
  // Two watchers share one vector, which therefore shows their order too. The second asks to watch
  // twice and is still counted once.
  UsersFixture f;
  std::vector<std::string> heard;
  HeardWatcher first(heard, "1 ");
  auto second = std::make_unique<HeardWatcher>(heard, "2 ");
  first.Watch(f.users);
  second->Watch(f.users);
  second->Watch(f.users);  // watching again changes nothing
  EXPECT_EQ(f.users.GetWatcherCount(), 2);
  CUserDetails* ann = f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Ann"));
  ann->AddGunCopy(CGunDetails(*f.app.app, gun::kShotgun));
  // Never added to the list, so removing him returns null and calls no watcher.
  CUserDetails bob(*f.app.app, L"Bob");
  EXPECT_EQ(f.users.RemoveUser(&bob), nullptr);
  EXPECT_TRUE(heard.empty());
  // The caller receives ownership, so Ann outlives her removal here and her guns can still be used
  // below.
  std::unique_ptr<CUserDetails> gone = f.users.RemoveUser(ann);
  EXPECT_EQ(gone.get(), ann);
  EXPECT_EQ(heard, (std::vector<std::string>{"1 user Ann out 1", "2 user Ann out 1"}));
  // Out of the list, his guns go unheard.
  heard.clear();
  gone->RemoveGun(gone->guns.Get(0));
  EXPECT_TRUE(heard.empty());

  // The second goes: the first alone hears.
  second.reset();
  EXPECT_EQ(f.users.GetWatcherCount(), 1);
  CUserDetails* cy = f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Cy"));
  // Nobody keeps the returned pointer, so Cy is freed at the end of this statement, after the
  // watcher has read his name.
  f.users.RemoveUser(cy);
  EXPECT_EQ(heard, std::vector<std::string>{"1 user Cy out 0"});
  first.StopWatching();
  EXPECT_EQ(first.WatchedList(), nullptr);
  EXPECT_EQ(f.users.GetWatcherCount(), 0);
}

// A gun taken from a listed shooter is heard while it is alive and out of his guns: his own and a
// shared one alike. A shooter not in a list (a new one being edited) tells nobody.
TEST(Shooters, WatchersHearOfAGunTakenFromAListedShooter) {
  // RemoveGun is called on the shooter, yet the watchers of the list hear of it. Null or a gun
  // that is not his returns null and stays silent.
  UsersFixture f;
  std::vector<std::string> heard;
  HeardWatcher watcher(heard);
  watcher.Watch(f.users);
  CUserDetails* ann = f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Ann"));
  CGunDetails* own = ann->AddGunCopy(CGunDetails(*f.app.app, gun::kShotgun));
  own->name = L"Own";
  CGunDetails* shared = ann->AddGunCopy(CGunDetails(*f.app.app, gun::kShotgun));
  // Name and sharing are set after the copy, because AddGunCopy carries over neither.
  shared->name = L"Shared";
  shared->Sharing = 1;
  EXPECT_EQ(ann->RemoveGun(nullptr), nullptr);
  CGunDetails stranger(*f.app.app, gun::kShotgun);
  EXPECT_EQ(ann->RemoveGun(&stranger), nullptr);
  EXPECT_TRUE(heard.empty());
  // Kept in a variable, so the gun is still alive when the test compares it; the shared-gun search
  // must no longer find it.
  std::unique_ptr<CGunDetails> gone = ann->RemoveGun(shared);
  EXPECT_EQ(gone.get(), shared);
  EXPECT_EQ(f.users.FindSharedGun(L"Shared"), nullptr);
  ann->RemoveGun(own);  // freed at once, as the shooter dialog's delete does
  EXPECT_EQ(heard, (std::vector<std::string>{"gun Shared of Ann out listed", "gun Own of Ann out listed"}));

  heard.clear();
  CUserDetails fresh(*f.app.app, L"New");
  fresh.AddGunCopy(CGunDetails(*f.app.app, gun::kShotgun));
  fresh.RemoveGun(fresh.guns.Get(0));
  EXPECT_TRUE(heard.empty());
}

// A watcher whose answer ends another (the frame closing a session with its panel) and the list
// going before its watchers: nobody is called after he stopped, nobody reaches a list that went.
TEST(Shooters, AWatcherEndedMeanwhileOrAListGoneFirst) {
  // The vector and two watchers are declared outside the block and the list inside it, so the list
  // is destroyed first. The second watcher is declared after the list and goes before it.
  std::vector<std::string> heard;
  HeardWatcher first(heard, "1 ");
  HeardWatcher third(heard, "3 ");
  {
    UsersFixture f;
    auto second = std::make_unique<HeardWatcher>(heard, "2 ");
    first.Watch(f.users);
    second->Watch(f.users);
    third.Watch(f.users);
    // The first watcher stops the second in the middle of the announcement. The second must then
    // be skipped, and the third must still be reached although the number of watchers has changed.
    first.ends = second.get();
    CUserDetails* ann = f.users.Add(std::make_unique<CUserDetails>(*f.app.app, L"Ann"));
    f.users.RemoveUser(ann);
    EXPECT_EQ(heard, (std::vector<std::string>{"1 user Ann out 0", "3 user Ann out 0"}));
    EXPECT_EQ(second->WatchedList(), nullptr);
    // Cleared because the second watcher is freed at the end of the block, while the first one
    // lives on.
    first.ends = nullptr;
  }
  // The list went: its watchers watch nothing, and stop (or go) without reaching it.
  EXPECT_EQ(first.WatchedList(), nullptr);
  EXPECT_EQ(third.WatchedList(), nullptr);
  // Stopping once the list is gone must do nothing; the destructors of both watchers then run in
  // the same state.
  first.StopWatching();
}

TEST(Shooters, GunCopiesAndGuns) {
  // A copy takes over the technical settings, such as gauge, chokes and firing order, but starts
  // unnamed and not shared. Removing it hands the gun back to the caller, and the shooter no
  // longer has it.
  UsersFixture f;
  CUserDetails u(*f.app.app, L"U");
  CGunDetails from(*f.app.app, gun::kShotgun);
  from.Sharing = 1;
  from.gauge = 20;
  from.Barrel(2).choke = 9;
  from.FirstFireBarrel = 2;
  from.name = L"Theirs";
  CGunDetails* copy = u.AddGunCopy(from);
  EXPECT_EQ(copy->Sharing, 0);
  EXPECT_EQ(copy->gauge, 20.0);
  EXPECT_EQ(copy->Barrel(2).choke, 9);
  EXPECT_EQ(copy->FirstFireBarrel, 2);
  EXPECT_EQ(copy->name, L"");
  copy->GunID = 8;
  EXPECT_EQ(u.FindGunById(8), copy);
  std::unique_ptr<CGunDetails> removed = u.RemoveGun(copy);
  EXPECT_EQ(removed.get(), copy);
  EXPECT_FALSE(u.HasGun(copy));
  ShotInfo first;
  first.target = 1;
  // Logging a first target is what brings the shot log into being; the test frees it again itself.
  u.AddTargetToLog(&first, nullptr, 0);
  EXPECT_NE(u.GetShotLog(), nullptr);
  u.FreeShotLog();
}

// ---- hold points --------------------------------------------------------------------------------

struct HoldFixture : LayoutFixture {
  // Holds the settings files in memory. The layout is given this store, so what the hold point
  // functions write can be read back raw through the same object.
  MemoryProfileFileStore store;
  std::unique_ptr<CUserDetails> user;
  HoldFixture() {
    layout->SetProfileFiles(store);
    layout->SetPathAndNames(L"C:\\Program Files\\Velkora\\Layouts4\\sporting.wdf");
    user = std::make_unique<CUserDetails>(*app.app, L"Ann");
  }
  CString Raw(const wchar_t* key) {
    return store.Open(layout->GetCustomSettingsPath()).ReadString(L"Ann", key, L"<none>");
  }
};

TEST(HoldPoints, WriteReadAndRemove) {
  HoldFixture f;
  CHoldPointScope scope;
  // -1 means that no hold point is stored, which is different from a stored value.
  EXPECT_EQ(ReadHoldPointSetting(*f.layout, 3, 1, *f.user), -1.0);
  // Goes to two places: the settings file, where stand 3 and entry 1 make the key HoldPoint_3.1,
  // and the shooter's table, which counts from 0 and so uses [2][0].
  WriteHoldPointSetting(*f.layout, 3, 1, *f.user, 42.5);
  EXPECT_EQ(f.Raw(L"HoldPoint_3.1"), L"42.500000");
  EXPECT_EQ(ReadHoldPointSetting(*f.layout, 3, 1, *f.user), 42.5);
  EXPECT_EQ(f.user->holdPoints[2][0], 42.5);
  // Writing 0 removes the key from the file, while the table gets 0 and not the -1 of a missing
  // setting.
  WriteHoldPointSetting(*f.layout, 3, 1, *f.user, 0);
  EXPECT_EQ(f.Raw(L"HoldPoint_3.1"), L"<none>");
  EXPECT_EQ(f.user->holdPoints[2][0], 0.0);
  WriteHoldPointSetting(*f.layout, 0, 2, *f.user, 10);  // a stand below 1 is stand 1
  EXPECT_EQ(f.Raw(L"HoldPoint_1.2"), L"10.000000");

  // Stand 26 and entry 3 are written, but never reach the 25-pair table.
  const auto before = std::vector<double>(&f.user->holdPoints[0][0], &f.user->holdPoints[0][0] + 50);
  WriteHoldPointSetting(*f.layout, 26, 1, *f.user, 5);
  WriteHoldPointSetting(*f.layout, 4, 3, *f.user, 5);
  EXPECT_EQ(f.Raw(L"HoldPoint_26.1"), L"5.000000");
  EXPECT_EQ(f.Raw(L"HoldPoint_4.3"), L"5.000000");
  EXPECT_EQ(std::vector<double>(&f.user->holdPoints[0][0], &f.user->holdPoints[0][0] + 50), before);
}

TEST(HoldPoints, ALayoutOfThirtyTargetsLoadsTwentyFivePairs) {
  HoldFixture f;
  AddStand(*f.layout, L"S", 0, 0, 0);
  AddTraps(*f.layout, 1);
  for (int i = 0; i < 30; ++i) AddTarget(*f.layout, 1, 1);
  // Stores a second entry for all 30 numbers, five more than the table has room for, and no first
  // entry. After loading, the first entries must read -1 and the second ones 7.
  ProfileFile& file = f.store.Open(f.layout->GetCustomSettingsPath());
  for (int n = 1; n <= 30; ++n)
    file.WriteString(L"Ann", CString(L"HoldPoint_") + std::to_wstring(n).c_str() + L".2", L"7");
  f.user->LoadHoldPoints(*f.layout);
  for (int n = 0; n < 25; ++n) {
    EXPECT_EQ(f.user->holdPoints[n][1], 7.0) << n;
    EXPECT_EQ(f.user->holdPoints[n][0], -1.0) << n;
  }
  CUserDetails copy(*f.app.app, L"Copy");
  f.user->eyeHeight = 1.8;
  // Takes over the eye height along with the table.
  copy.CopyHoldPointsFrom(*f.user);
  EXPECT_EQ(copy.holdPoints[24][1], 7.0);
  EXPECT_EQ(copy.eyeHeight, 1.8);
}

TEST(HoldPoints, TargetSequencesOnlyForTrenchLayouts) {
  // 77 lies outside the traps 1 to 15, so finding it again shows that the refused call, which
  // returns -1, did not touch the sequence. With the Olympic flag the same layout gives 0 and 25
  // new numbers.
  HoldFixture f;
  AddTraps(*f.layout, 15);
  f.layout->SetDisciplineFlags(layout::kAtaSingle);
  f.user->targetSequence[0] = 77;
  EXPECT_EQ(f.user->BuildTargetSequence(*f.layout), -1);
  EXPECT_EQ(f.user->targetSequence[0], 77);
  f.layout->SetDisciplineFlags(layout::kOlympic);
  EXPECT_EQ(f.user->BuildTargetSequence(*f.layout), 0);
  for (int i = 0; i < 25; ++i) {
    EXPECT_GE(f.user->targetSequence[i], 1);
    EXPECT_LE(f.user->targetSequence[i], 15);
  }
}

// A squad's members shoot the table the user chose: each member's sequence is drawn from the
// table and marking the layout was last built with (table 5 throws traps 61 to 75).
TEST(HoldPoints, TargetSequencesKeepTheTableAndMarkingTheLayoutWasBuiltWith) {
  // Each table covers 15 traps, so table t starts at 15 x (t - 1) + 1: table 5 has 61 to 75 and
  // table 9 has 121 to 135.
  struct Case {
    int table;
    bool noMark;
    int first, last;
  } cases[] = {{5, true, 61, 75}, {9, false, 121, 135}, {1, false, 1, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    HoldFixture f;
    for (int s = 1; s <= 5; ++s) AddStand(*f.layout, L"S", s, 0, 0);
    // 135 traps are nine tables of 15, just enough for the highest table tried.
    AddTraps(*f.layout, 135);
    f.layout->SetDisciplineFlags(layout::kOlympic);
    // Has to come before the sequence is drawn, as it sets the table and the marking that
    // BuildTargetSequence takes from the layout.
    ASSERT_TRUE(f.layout->BuildOlympicTrapTargets(c.table, c.noMark, nullptr, 0));
    ASSERT_EQ(f.user->BuildTargetSequence(*f.layout), 0);
    for (int i = 0; i < 25; ++i) {
      EXPECT_GE(f.user->targetSequence[i], c.first) << i;
      EXPECT_LE(f.user->targetSequence[i], c.last) << i;
    }
    // Drawing a sequence for one shooter must leave table and marking alone, since the next member
    // of the squad draws from the same layout. With marking off the target's markedTrap is -1,
    // otherwise it equals its first trap.
    EXPECT_EQ(f.layout->GetTrenchTable(), c.table);
    EXPECT_EQ(f.layout->NoMarkedTrap(), c.noMark);
    EXPECT_EQ(f.layout->GetTarget(1)->markedTrap, c.noMark ? -1 : f.layout->GetTarget(1)->firstTrap);
  }
}

}  // namespace
}  // namespace vk::testing
