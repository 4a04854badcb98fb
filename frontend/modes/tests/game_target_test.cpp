#include "modes/game_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/world_definition.h"
#include "modes/game_items.h"
#include "modes_test_support.h"

namespace vk::testing {
namespace {

struct TargetFixture : ModesFixture {
  GameModeItems items{context};
  CWorldDefinition layout{*app.app};

  TargetFixture() { layout.SetItemFactory(items); }

  // Loads a layout of these lines behind a trap at (1, 2, 3) and the "nato11a" model.
  int Load(const std::wstring& lines) {
    const std::wstring text =
        L"#VERSION 4\r\nTRAP 1, \"Wood\", 1, 2, 3, 0, -30, 22\r\n"
        L"#Hitzone nato11a,h(0.325 0.76),c(0.325 0.76 0.05 0.05)\r\n" +
        lines;
    return layout.Load(text.c_str(), CWorldDefinition::kLoadText);
  }
  CGameTarget* Target(int index = 0) {
    GameRule* rule = layout.GetScoringRule(index);
    return rule != nullptr ? rule->AsGameTarget() : nullptr;
  }
  std::unique_ptr<CGameTarget> Make(std::vector<CString> fields) {
    fields.insert(fields.begin(), L"#GAME");
    return std::make_unique<CGameTarget>(context, &layout, &fields);
  }
};

std::vector<CString> Line(const CString& radii, const CString& codes = CString()) {
  std::vector<CString> f = {L"1", L"1", L"\"bird", L"0.5", radii, L"pheasant", L"1", L"0.8", L"0.4", L"0.2"};
  if (!codes.IsEmpty()) {
    for (int i = 11; i < 22; ++i) f.emplace_back(L"0");
    f.push_back(codes);
  }
  return f;
}

TEST(GameTarget, LayoutBuildsTheRealObjects) {
  TargetFixture f;
  ASSERT_EQ(f.Load(L"#Flight \"bird\", {pos 0, 10, 2:t 1},{pos 5, 20, 4:t 2}\r\n"
                   L"#Game 1, 1, \"bird\", 0.5, 0.05/0.05/nato11a, pheasant, 4, 0.65, 0.3, 0.7\r\n"),
            0);
  CGameTarget* target = f.Target();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->GetName(), L"bird");
  EXPECT_EQ(target->GetTrapNumber(), 1);
  EXPECT_EQ(target->GetFrameCount(), 4);
  ASSERT_NE(f.layout.FindHitZoneByName(L"nato11a"), nullptr);
  EXPECT_EQ(target->GetHitModel(), f.layout.FindHitZoneByName(L"nato11a")->AsShapeSet());
  ASSERT_NE(f.layout.GetFlight(0)->AsGameFlight(), nullptr);
  EXPECT_EQ(f.layout.GetFlight(0)->AsGameFlight()->PointCount(), 2);
  // The trap's position is the start; the flight is the layout's, shared.
  EXPECT_EQ(target->GetStartPosition()[0], 1);
  EXPECT_EQ(target->GetStartPosition()[2], 3);
  EXPECT_EQ(target->AttachFlight(&f.layout), 2);
  EXPECT_EQ(target->GetFlight(), f.layout.GetFlight(0)->AsGameFlight());
  // The pictures of four frames, from the install folder's game pictures.
  ASSERT_EQ(f.pictures.loaded.size(), 4U);
  EXPECT_EQ(f.pictures.loaded[2], f.Install(L"Images\\Game\\pheasant_3.png"));
}

TEST(GameTarget, HitRadiiAndModel) {
  struct Case {
    const wchar_t* radii;
    double r0, r1;
    bool model, noRadius;
  } cases[] = {
      {L"0.05/0.05/nato11a", 0.05, 0.05, true, false},
      {L"0.05/0.05/unknown", 0.05, 0.05, false, false},
      {L"0.3", 0.3, 0.3, false, false},
      {L"0.1/0.2", 0.1, 0.2, false, false},
      {L"", 0, 0, false, true},
  };
  for (const Case& c : cases) {
    TargetFixture f;
    ASSERT_EQ(f.Load(L""), 0);
    auto target = f.Make(Line(c.radii));
    EXPECT_DOUBLE_EQ(target->GetHitRadius(0), c.r0);
    EXPECT_DOUBLE_EQ(target->GetHitRadius(1), c.r1);
    EXPECT_EQ(target->HasNoHitRadius(), c.noRadius);
    if (c.model) {
      EXPECT_EQ(target->GetHitModel(), f.layout.FindHitZoneByName(L"nato11a")->AsShapeSet());
    } else {
      // The own set: a circle at tokens 9 and 10.
      ASSERT_EQ(target->GetHitModel(), &target->OwnHitSet());
      ASSERT_EQ(target->OwnHitSet().Count(), 2);
      EXPECT_EQ(target->OwnHitSet().Zone(1)->GetKind(), CTargetShape::kCircle);
      EXPECT_FLOAT_EQ(static_cast<float>(target->OwnHitSet().Zone(1)->Value(0)), 0.4F);
      EXPECT_FLOAT_EQ(static_cast<float>(target->OwnHitSet().Zone(1)->Value(2)), static_cast<float>(c.r0));
    }
  }
  // Without the layout, the named model is not looked up.
  TargetFixture f;
  std::vector<CString> fields = Line(L"0.05/0.05/nato11a");
  fields.insert(fields.begin(), L"#GAME");
  CGameTarget alone(f.context, nullptr, &fields);
  EXPECT_EQ(alone.GetHitModel(), &alone.OwnHitSet());
}

TEST(GameTarget, SequenceCodes) {
  TargetFixture f;
  auto numbered = f.Make(Line(L"0.1", L"40"));
  EXPECT_EQ(numbered->GetSequenceTotal(), 40);
  for (int mode : {0, 1, 1, 1}) EXPECT_EQ(numbered->NextSequenceCode(mode), 'S');

  auto coded = f.Make(Line(L"0.1", L"S2+K1"));
  EXPECT_EQ(coded->GetSequenceTotal(), 3);
  std::string seen;
  seen += static_cast<char>(coded->NextSequenceCode(0));
  for (int i = 0; i < 4; ++i) seen += static_cast<char>(coded->NextSequenceCode(1));
  EXPECT_EQ(seen, "SS+KK");
  EXPECT_EQ(coded->NextSequenceCode(0), 'S');  // restarts

  auto five = f.Make(Line(L"0.1", L"S5+K5"));
  EXPECT_EQ(std::string(five->Codes().data()), "SSSSS+KKKKK");
  EXPECT_EQ(five->GetSequenceTotal(), 10);

  // 150 codes are cut at 100; the total still counts every run.
  auto many = f.Make(Line(L"0.1", L"S80K70"));
  EXPECT_EQ(many->Codes().size(), 101U);
  EXPECT_EQ(many->GetSequenceTotal(), 150);

  // The runs' total saturates.
  auto huge = f.Make(Line(L"0.1", L"S2000000000K2000000000"));
  EXPECT_EQ(huge->GetSequenceTotal(), 2147483647);

  TargetFixture g;
  std::vector<CString> empty = Line(L"0.1");
  for (int i = 11; i < 23; ++i) empty.emplace_back(L"");
  auto none = g.Make(empty);
  EXPECT_EQ(none->GetSequenceTotal(), 0);
  EXPECT_EQ(none->NextSequenceCode(0), 'S');
  EXPECT_EQ(TargetFixture().Make(Line(L"0.1"))->GetSequenceTotal(), 10000);
}

TEST(GameTarget, StartPositionAndOptionalFields) {
  TargetFixture f;
  ASSERT_EQ(f.Load(L""), 0);
  std::vector<CString> thirteen = Line(L"0.1");
  for (const wchar_t* v : {L"9", L"7"}) thirteen.emplace_back(v);  // tokens 11 and 12: 13 tokens
  auto kept = f.Make(thirteen);
  EXPECT_EQ(kept->GetStartPosition()[0], 1);
  EXPECT_EQ(kept->GetStartPosition()[1], 2);
  EXPECT_EQ(kept->GetStartPosition()[2], 3);

  std::vector<CString> full = Line(L"0.1");
  for (const wchar_t* v : {L"4", L"5", L"6", L"2.5", L"10", L"30", L"12", L"15", L"0.5", L"fall", L"-1", L"20"})
    full.emplace_back(v);
  auto target = f.Make(full);
  EXPECT_EQ(target->GetStartPosition()[0], 4);
  EXPECT_EQ(target->GetStartPosition()[2], 6);
  EXPECT_DOUBLE_EQ(target->GetLaunchOffset(), 2.5);
  EXPECT_DOUBLE_EQ(target->GetBound1(), 10);
  EXPECT_DOUBLE_EQ(target->GetBound2(), 30);
  EXPECT_DOUBLE_EQ(target->GetAngleA(), 12);
  EXPECT_DOUBLE_EQ(target->GetAngleB(), 15);
  EXPECT_DOUBLE_EQ(target->GetFactor(), 0.5);
  EXPECT_EQ(target->GetFallImageName(), L"fall");
  EXPECT_EQ(target->GetShotMode(), -1);
  EXPECT_EQ(target->GetSequenceTotal(), 20);
}

TEST(GameTarget, LaunchRecordsByteForByte) {
  TargetFixture f;
  ASSERT_EQ(f.Load(L""), 0);
  std::vector<CString> fields = Line(L"0.05/0.2");
  for (const wchar_t* v : {L"4", L"5", L"6", L"2", L"10", L"30", L"12", L"15"}) fields.emplace_back(v);
  auto target = f.Make(fields);

  TrapDefinition definition{};
  EXPECT_EQ(target->FillTargetRecord(&definition), -1);  // no flight yet
  EXPECT_EQ(target->PrepareLaunch(0, 0, 0), nullptr);
  EXPECT_EQ(target->GetLaunchRequest(nullptr), nullptr);

  CGameFlight flight(f.context, L"bird", L"{pos 0, 0, 0:t 1},{pos 0, 10, 3:t 2}");
  target->SetFlightCopy(&flight);
  definition = TrapDefinition{};
  ASSERT_EQ(target->FillTargetRecord(&definition), 0);
  unsigned char trap[70] = {};
  auto put = [](unsigned char* bytes, int at, float value) { std::memcpy(bytes + at, &value, 4); };
  trap[0] = 70;
  trap[4] = 1;
  put(trap, 8, 4);
  put(trap, 12, 5);
  put(trap, 16, 6);
  put(trap, 40, 12);
  put(trap, 44, 15);
  trap[68] = 8;
  EXPECT_EQ(std::memcmp(&definition, trap, sizeof trap), 0);

  // Bounds 10 and 30 with factor 0.5 give 25; the heading moves the start by the offset.
  const GameFlightHeader* header = target->PrepareLaunch(0.5, std::atan2(1.0, 0.0), 0.5);
  ASSERT_NE(header, nullptr);
  EXPECT_FLOAT_EQ(header->yaw, 25);
  EXPECT_DOUBLE_EQ(target->GetLaunchDirection(), 25);
  EXPECT_EQ(header->roll, 0);
  EXPECT_EQ(header->pitch, 0);
#if defined(_WIN32)
  // The engine's 114-byte record: direction at 88, start at 92, flags at 112.
  const auto* bytes = reinterpret_cast<const unsigned char*>(header);
  float at88 = 0, at96 = 0;
  std::memcpy(&at88, bytes + 88, 4);
  std::memcpy(&at96, bytes + 96, 4);
  EXPECT_FLOAT_EQ(at88, 25);
  EXPECT_NEAR(at96, 6, 1e-6);
  EXPECT_EQ(bytes[112], 10);
#endif
  float value = 0;
  EXPECT_NEAR(header->offset[0], 4, 1e-6);
  EXPECT_NEAR(header->offset[1], 5 + 1, 1e-6);  // sin(90°) x 2 x 0.5
  EXPECT_EQ(header->offset[2], 6);
  EXPECT_EQ(header->options, 8 | 2);
  EXPECT_EQ(header->count, 2U);
  // No offset factor: the start as it is.
  header = target->PrepareLaunch(-1, 1.0, 0);
  EXPECT_EQ(header->offset[1], 5);
  EXPECT_FLOAT_EQ(header->yaw, 10);

  // The hit radius by gun type: 0 (a shotgun) takes radius 0, any other radius 1.
  CGunDetails gun(*f.app.app, gun::kRifle);
  ASSERT_NE(gun.GunType, 0);
  const GameData* request = target->GetLaunchRequest(&gun);
  ASSERT_NE(request, nullptr);
  EXPECT_FLOAT_EQ(request->radius, 0.2F);
  CGunDetails shotgun(*f.app.app, gun::kShotgun);
  ASSERT_EQ(shotgun.GunType, 0);
  EXPECT_FLOAT_EQ(target->GetLaunchRequest(&shotgun)->radius, 0.05F);
  EXPECT_FLOAT_EQ(target->GetLaunchRequest(nullptr)->radius, 0.05F);
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(request) + 104, 4);
  EXPECT_EQ(value, 1.0F);
  // The copy carries its named source's launch constants; an empty flight has none.
  EXPECT_EQ(request->options, 8);
  target->NewEmptyFlight();
  EXPECT_EQ(target->GetLaunchRequest(nullptr)->options, 0);
}

TEST(GameTarget, FlightAttachAndSave) {
  TargetFixture f;
  f.AddInstallFile(L"Game\\bird.gam", TextModeBytes("{\npos 1, 1, 5\nt 1\n}\n{\npos 2, 2, 5\nt 1\n}\n"));
  auto target = f.Make(Line(L"0.1"));
  EXPECT_EQ(target->AttachFlight(nullptr), 2);
  ASSERT_TRUE(target->HasFlight());
  EXPECT_EQ(target->GetFlight()->LaunchRecord().options, 8);  // loaded by name: constants
  EXPECT_TRUE(target->HasMotion());
  EXPECT_EQ(target->SaveFlight(), 0);
  EXPECT_TRUE(f.Files().HasFile(f.Data(L"Game\\bird.gam")));

  std::vector<CString> unnamed = Line(L"0.1");
  unnamed[2] = L"";
  EXPECT_EQ(f.Make(unnamed)->AttachFlight(nullptr), -1);
  std::vector<CString> missing = Line(L"0.1");
  missing[2] = L"nothing";
  EXPECT_EQ(f.Make(missing)->AttachFlight(nullptr), 0);
  std::vector<CString> escaping = Line(L"0.1");
  escaping[2] = L"..\\..\\bird";
  EXPECT_EQ(f.Make(escaping)->AttachFlight(nullptr), 0);

  CGameFlight* fresh = target->NewEmptyFlight();
  EXPECT_EQ(fresh->PointCount(), 0);
  EXPECT_FALSE(target->HasMotion());
  target->SetFlightCopy(nullptr);
  EXPECT_FALSE(target->HasFlight());
  EXPECT_EQ(target->SaveFlight(), -1);
}

TEST(GameTarget, TimesAndFrames) {
  TargetFixture f;
  std::vector<CString> fields = Line(L"0.1");
  fields[3] = L"0";  // no start delay
  fields[6] = L"4";  // frames
  f.pictures.sizes[f.Install(L"Images\\Game\\pheasant_4.png").ToStdWString()] = {40, 30};
  f.pictures.sizes[f.Install(L"Images\\Game\\pheasant_1.png").ToStdWString()] = {80, 40};
  auto target = f.Make(fields);
  // 15 frames a second: at 1.0 s frame 15 mod 4 = 3.
  auto picture = target->GetImageAt(1.0, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(static_cast<const FakePicture&>(*picture).path, f.Install(L"Images\\Game\\pheasant_4.png"));
  EXPECT_EQ(target->GetImage(4, 0), nullptr);
  EXPECT_DOUBLE_EQ(target->GetImageHeight(), 0.4);  // 40 x 0.8 / 80

  for (double t : {0.0, 0.5, 100.0}) {
    target->SetFlightTime(t);
    EXPECT_FALSE(target->HasStarted()) << t;
  }
  fields[3] = L"0.5";
  auto delayed = f.Make(fields);
  delayed->SetFlightTime(0.6);
  EXPECT_TRUE(delayed->HasStarted());

  // The projector's fall: landing follows the fall end once the time passes it.
  target->ResetFlightTime();
  EXPECT_FALSE(target->IsFalling());
  target->Fall(0.5, 1.5);
  target->SetFlightTime(1.0);
  EXPECT_DOUBLE_EQ(target->GetFallTime(), 0.5);
  EXPECT_LT(target->GetLandingTime(), 0);
  EXPECT_TRUE(target->IsFalling());
  target->SetFlightTime(2.0);
  EXPECT_DOUBLE_EQ(target->GetLandingTime(), 2.0);
  EXPECT_FALSE(target->IsFalling());  // down
  // The next flight starts fresh: not hit, not down.
  target->ResetFlightTime();
  EXPECT_FALSE(target->IsFalling());
  EXPECT_LT(target->GetLandingTime(), 0);
  EXPECT_LT(target->GetFallStart(), 0);
  target->SetFlightEndTime(3.0);
  EXPECT_DOUBLE_EQ(target->GetFallEndTime(), 3.0);

  CString path = L"unchanged";
  EXPECT_FALSE(target->GetImageFileName(4, path));
  EXPECT_EQ(path, L"unchanged");
  EXPECT_TRUE(target->GetImageFileName(0, path));
  EXPECT_EQ(path, f.Install(L"Images\\Game\\pheasant_1.png"));
}

// The second bird of a pair on a one-head unit follows trap A: its own flight time is the pair's
// less trap A's flight, standing at its start before that; a fall and its landing count in its
// own time. Over new flights it keeps following; the target chosen again lets it fly at once.
TEST(GameTarget, ABirdFollowingTrapAFliesAfterIt) {
  TargetFixture f;
  std::vector<CString> fields = Line(L"0.1");
  fields[3] = L"0";  // no start delay
  auto bird = f.Make(fields);
  bird->FollowTrap(1.5);
  EXPECT_DOUBLE_EQ(bird->GetFollowDelay(), 1.5);
  struct Case {
    double pairTime, own;
  } cases[] = {{0.0, 0.0}, {1.0, 0.0}, {1.5, 0.0}, {2.25, 0.75}};
  for (const Case& k : cases) {
    bird->SetFlightTime(k.pairTime);
    EXPECT_DOUBLE_EQ(bird->GetElapsedTime(), k.own) << k.pairTime;
  }
  bird->Fall(0.5, 1.0);  // hit half a second into its own flight
  bird->SetFlightTime(2.25);
  EXPECT_TRUE(bird->IsFalling());
  bird->SetFlightTime(2.75);
  EXPECT_DOUBLE_EQ(bird->GetLandingTime(), 1.25);
  bird->ResetFlightTime();
  bird->SetFlightTime(2.0);
  EXPECT_DOUBLE_EQ(bird->GetElapsedTime(), 0.5);
  LayoutTarget target{};
  bird->SetTargetRecord(&target);
  EXPECT_DOUBLE_EQ(bird->GetFollowDelay(), 0.0);
  bird->SetFlightTime(2.0);
  EXPECT_DOUBLE_EQ(bird->GetElapsedTime(), 2.0);
}

// A shared layout names the bird's picture (and its fall's) after a device: shown on the window
// thread, the picture would open the port. No picture is opened, as for a name that leaves the
// pictures' folder.
TEST(GameTarget, APictureNamedAfterADeviceIsNotOpened) {
  for (const wchar_t* name : {L"COM1", L"nul", L"Lpt1.x", L"CON", L"aux "}) {
    SCOPED_TRACE(CString(name).ToUtf8());
    TargetFixture f;
    std::vector<CString> fields = Line(L"0.1");
    fields[3] = L"0";
    fields[5] = name;
    auto target = f.Make(fields);
    CString path = L"unchanged";
    EXPECT_FALSE(target->GetImageFileName(0, path));
    EXPECT_EQ(path, L"unchanged");
    EXPECT_EQ(target->GetImageAt(1.0, 0), nullptr);
    EXPECT_TRUE(f.pictures.loaded.empty());
  }
}

TEST(GameTarget, HighlightAndTumble) {
  std::uint8_t pixel[4] = {200, 10, 155, 77};
  RaiseHighlightPixels(pixel, 1);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 110);
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(pixel[3], 77);

  TargetFixture f;
  f.pictures.sizes[f.Install(L"Images\\Game\\pheasant.png").ToStdWString()] = {41, 20};
  std::vector<CString> fields = Line(L"0.1");
  for (const wchar_t* v : {L"0", L"0", L"5"}) fields.emplace_back(v);  // start 5 m up: it moves
  auto target = f.Make(fields);
  CGameFlight flight(f.context, L"x", L"{pos 0, 0, 5}");
  target->SetFlightCopy(&flight);

  target->ShowHighlightImages();
  EXPECT_TRUE(static_cast<const FakePicture*>(target->GetImage(0, 0))->highlight);
  target->ShowNormalImages();
  EXPECT_FALSE(static_cast<const FakePicture*>(target->GetImage(0, 0))->highlight);
  EXPECT_TRUE(static_cast<const FakePicture*>(target->GetImage(0, 2))->highlight);

  target->Fall(1.0, -1);
  auto turned = target->GetImageAt(1.5, 0);
  ASSERT_NE(turned, nullptr);
  const auto& fake = static_cast<const FakePicture&>(*turned);
  EXPECT_EQ(fake.Width(), 61);  // (3 x 41) / 2
  EXPECT_EQ(fake.Height(), 30);
  EXPECT_DOUBLE_EQ(fake.turnedBy, 100);
  // The next call replaces the turned picture; the one handed out lives on.
  auto next = target->GetImageAt(2.0, 0);
  EXPECT_NE(next, turned);
  EXPECT_DOUBLE_EQ(fake.turnedBy, 100);
  EXPECT_EQ(turned.use_count(), 1);
  // Flags bit 0: no tumbling.
  EXPECT_FALSE(static_cast<const FakePicture&>(*target->GetImageAt(2.0, 1)).turnedFrom);
}

}  // namespace
}  // namespace vk::testing
