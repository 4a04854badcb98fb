// The trap houses: their style, where they stand, how large they are and what is drawn.
#include <gtest/gtest.h>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "projector/trap_houses.h"
#include "projector_test_support.h"
#include "result_panel_fakes.h"

namespace vk::testing {
namespace {

// Pixels go through float room positions and truncation: within 2 of the figure worked out.
#define EXPECT_PIXEL(actual, expected) EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(expected), 2.0)

class FakeHouseLayout : public TrapHouseLayout {
 public:
  bool scoringRules = false;
  int option = 1;
  bool noStands = false;
  int station = 1;
  unsigned rabbits = 0;  // bit n - 1 for trap n
  bool pole = false;
  float polePosition[3] = {0, 10, 0};
  std::map<int, std::pair<CString, double>> gameTraps;

  bool HasScoringRules() override { return scoringRules; }
  int TrapHouseOption() override { return option; }
  bool SuppressTrapStands() override { return noStands; }
  int StationNumber() override { return station; }
  bool LaunchesRabbits(int trap) override { return (rabbits & (1u << (trap - 1))) != 0; }
  bool ClayStart(int trap, float position[3]) override {
    // The clay starts at its trap: trap n at x = (n - 1) x 0.2 - 0.2, 10 m out, 0.6 m up.
    position[0] = static_cast<float>((trap - 1) * 0.2 - 0.2);
    position[1] = 10;
    position[2] = 0.6f;
    return trap >= 1 && trap <= 2;
  }
  bool TowerPole(float position[3]) override {
    for (int i = 0; i < 3; ++i) position[i] = polePosition[i];
    return pole;
  }
  bool HasGameTraps() override { return !gameTraps.empty(); }
  bool GameTrap(int trap, CString& picture, double& size) override {
    const auto it = gameTraps.find(trap);
    if (it == gameTraps.end()) return false;
    picture = it->second.first;
    size = it->second.second;
    return true;
  }
};

// A 1150 x 820 view: room (x, z) lands on pixel (500 (x + 1), 500 (1.3 - z)).
struct HouseFixture : ProjectorFixture {
  FakeHouseLayout layout;
  HouseFixture() {
    App().installFolder = L"C:\\VK\\";
    App().TrapSizeMultiplier = 1.0;
    App().ProjectorTrapOption = -1;
    frame.traps = {{-0.2, 10, 0.6}, {0.0, 10, 0.6}};
    for (const wchar_t* name : {L"traphouseleft", L"traphouseright", L"traphousecent", L"bunker", L"rabbittrap",
                                L"sportingtrap", L"hitower", L"lotower", L"hitowerc", L"lotowerc"})
      host.pictures[CString(L"C:\\VK\\images\\") + name + L".png"] = {200, 100};
    view->TrapHouses().SetLayout(&layout);
    view->ComputeTrapExtent();
  }
  CTrapHouses& Houses() { return view->TrapHouses(); }
  std::vector<ProjectorStep> Pictures() {
    std::vector<ProjectorStep> steps;
    Houses().DrawTrapHousePictures(steps);
    return steps;
  }
};

TEST(TrapHouses, StyleFromScoringRulesSettingAndLayout) {
  HouseFixture f;
  f.layout.option = 3;
  EXPECT_EQ(f.Houses().GetTrapOption(true), 3);  // the setting is -1: the layout's own
  f.App().ProjectorTrapOption = 2;
  EXPECT_EQ(f.Houses().GetTrapOption(true), 2);
  f.layout.scoringRules = true;
  EXPECT_EQ(f.Houses().GetTrapOption(true), 0);
  // Without the frame: the stored style (3, from the layout).
  EXPECT_EQ(f.Houses().GetTrapOption(false), 3);
}

TEST(TrapHouses, TrapHousePictureByStationHeading) {
  struct Case {
    double heading;
    const wchar_t* picture;
  };
  const Case cases[] = {{85, L"traphouseleft"}, {86, L"traphousecent"},  {90, L"traphousecent"},
                        {94, L"traphousecent"}, {95, L"traphouseright"}, {0, L"traphouseleft"}};
  for (const Case& c : cases) {
    HouseFixture f;
    f.frame.stationHeading = c.heading;
    f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kTrapHouse, true);
    EXPECT_EQ(f.Houses().Picture(0), CString(L"C:\\VK\\images\\") + c.picture + L".png") << c.heading;
  }
}

TEST(TrapHouses, TrapHouseSharedBetweenItsTraps) {
  HouseFixture f;
  EXPECT_EQ(f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kTrapHouse, true), 3u);
  // Both anchors moved to the traps' centre across (x = -0.1: 450), at the clays' start (y 350).
  EXPECT_PIXEL(f.Houses().Anchor(0).x, 450);
  EXPECT_PIXEL(f.Houses().Anchor(1).x, 450);
  EXPECT_PIXEL(f.Houses().Anchor(0).y, 350);
  // Scale: 2.1 m across at the start is 1050 pixels; the house hangs below the anchor.
  EXPECT_PIXEL(f.Houses().Scale(0), 1050.0);
  PixelRect r;
  ASSERT_TRUE(f.Houses().GetTrapHouseRect(r, 0, nullptr, 0));
  EXPECT_PIXEL(r.Width(), 1050);
  EXPECT_PIXEL(r.Height(), 75 * 1050 / 150);
  EXPECT_PIXEL(r.top, 350);
  EXPECT_PIXEL(r.left, 450 - 525);
  const auto steps = f.Pictures();
  ASSERT_EQ(steps.size(), 1u);  // one house for both
  EXPECT_EQ(steps[0].picture, ProjectorPicture::kFile);
  EXPECT_EQ(steps[0].text, CString(L"C:\\VK\\images\\traphouseleft.png"));
  // A rifle session takes the screen: no houses.
  FakeRifleSession session;
  f.view->SetSession(&session, false);
  EXPECT_TRUE(f.Pictures().empty());
}

TEST(TrapHouses, SharedHouseOnlyWithin60Pixels) {
  struct Case {
    float bx;  // trap B's clay x (trap A at 0)
    bool shared;
    int midpoint;
  };
  // 500 pixels a metre (the 59 and 60 pixel edge is SharedHouseAnchor's own test).
  const Case cases[] = {{0.1f, true, 525}, {0.2f, false, 0}, {-0.1f, true, 475}, {0.0f, true, 500}};
  for (const Case& c : cases) {
    HouseFixture f;
    f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kSporting, true);
    // Sporting keeps the anchors where the clays start: trap A at 400, B at 500 (100 apart).
    PixelRect r;
    EXPECT_FALSE(f.Houses().GetTrapHouseRect(r, 0, nullptr, 0));
    f.layout.scoringRules = false;
    struct Near : FakeHouseLayout {
      float bx = 0;
      bool ClayStart(int trap, float position[3]) override {
        position[0] = trap == 1 ? 0.0f : bx;
        position[1] = 10;
        position[2] = 0.6f;
        return true;
      }
    } near;
    near.bx = c.bx;
    f.Houses().SetLayout(&near);
    f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kSporting, true);
    EXPECT_EQ(f.Houses().GetTrapHouseRect(r, 0, nullptr, 0), c.shared) << c.bx;
    if (c.shared) EXPECT_PIXEL((r.left + r.right) / 2, c.midpoint) << c.bx;
  }
}

TEST(TrapHouses, SportingAndRabbitTrapsStandOnTheirTrapsWithStands) {
  HouseFixture f;
  f.frame.traps = {{-0.2, 10, 0.6}, {0.0, 10, 0.6}};
  f.layout.rabbits = 2;  // trap 2 launches rabbits
  EXPECT_EQ(f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kSporting, true), 3u);
  EXPECT_EQ(f.Houses().Picture(0), CString(L"C:\\VK\\images\\sportingtrap.png"));
  EXPECT_EQ(f.Houses().Picture(1), CString(L"C:\\VK\\images\\rabbittrap.png"));
  EXPECT_EQ(f.Houses().RabbitBits(), 2u);
  // 1 m across at the trap: 500 pixels; the foot 0.6 m lower: 300 pixels.
  EXPECT_PIXEL(f.Houses().Scale(0), 500.0);
  EXPECT_PIXEL(f.Houses().HeightOffset(0), 300);
  PixelRect a, b;
  ASSERT_TRUE(f.Houses().GetTrapHouseRect(a, 1, nullptr, 0));
  ASSERT_TRUE(f.Houses().GetTrapHouseRect(b, 2, nullptr, 0));
  EXPECT_PIXEL(a.top, 350);     // hangs below
  EXPECT_PIXEL(b.bottom, 350);  // the rabbit trap stands on it
  EXPECT_PIXEL(a.Width(), 500);
  const auto steps = f.Pictures();
  // Two pictures, each with its stand: a frame and two diagonals per section of the picture's height.
  std::size_t pictures = 0, frames = 0, lines = 0;
  for (const ProjectorStep& s : steps) {
    pictures += s.op == ProjectorOp::kPicture;
    frames += s.op == ProjectorOp::kFrameRect;
    lines += s.op == ProjectorOp::kLine;
  }
  EXPECT_EQ(pictures, 2u);
  EXPECT_EQ(frames, 2u);
  // Stand 300 high under a picture 250 high: 2 sections, 4 diagonals each house.
  EXPECT_EQ(lines, 8u);
  // The layout's stand flag: no stands.
  f.layout.noStands = true;
  EXPECT_EQ(f.Pictures().size(), 2u);
  // Without trap b only A's house; a trap that cannot be projected has none.
  f.frame.project = [](int trap, ProjectRecord& r) -> std::uint16_t {
    r.u = r.point[0];
    r.v = r.point[2];
    r.surface = 0;
    return trap == 2 ? 13 : 0;
  };
  EXPECT_EQ(f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kSporting, true), 1u);
}

TEST(TrapHouses, TrapStandSections) {
  std::vector<ProjectorStep> steps;
  CTrapHouses::DrawTrapStand(steps, PixelRect{10, 20, 110, 70}, 1, 120);  // 50 high: 3 sections of 40
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].op, ProjectorOp::kFrameRect);
  EXPECT_FLOAT_EQ(steps[0].y, 70.0f);
  EXPECT_FLOAT_EQ(steps[0].h, 120.0f);
  EXPECT_EQ(steps[0].argb, 0xFF8080A0u);
  EXPECT_FLOAT_EQ(steps[3].y, 110.0f);
  EXPECT_FLOAT_EQ(steps[3].h, 40.0f);
}

TEST(TrapHouses, SkeetTowersByStationWithTheirPole) {
  struct Case {
    int station;
    double heading;
    int trapA;
    int highHouse;
    const wchar_t* high;
  };
  const Case cases[] = {
      {4, 90, 1, 1, L"hitower"}, {5, 90, 2, 2, L"hitower"}, {1, 24, 1, 1, L"hitowerc"}, {1, 155, 1, 1, L"hitowerc"}};
  for (const Case& c : cases) {
    HouseFixture f;
    f.layout.station = c.station;
    f.layout.pole = true;
    f.frame.stationHeading = c.heading;
    EXPECT_EQ(f.Houses().PlaceTrapHouses(c.trapA, 0, CTrapHouses::kSkeetTowers, true), 3u);
    EXPECT_EQ(f.Houses().HighHouse(), c.highHouse);
    EXPECT_EQ(f.Houses().Picture(0), CString(L"C:\\VK\\images\\") + c.high + L".png");
    // Towers stand on their feet at 0.1 m: y = 600; A at its own trap.
    EXPECT_PIXEL(f.Houses().Anchor(0).y, 600);
    EXPECT_PIXEL(f.Houses().Anchor(0).x, c.trapA == 1 ? 400 : 500);
    EXPECT_PIXEL(f.Houses().Anchor(1).x, c.trapA == 1 ? 500 : 400);
    PixelRect r;
    ASSERT_TRUE(f.Houses().GetTrapHouseRect(r, 1, nullptr, 0));
    EXPECT_PIXEL(r.bottom, 600);  // standing on its foot
    const auto steps = f.Pictures();
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[0].text, f.Houses().Picture(c.highHouse == 1 ? 0 : 1));
    EXPECT_EQ(steps[2].argb, 0xFFC0C0B0u);  // the pole, 0.75 m high: 375 pixels
    EXPECT_PIXEL(steps[2].h, 375.0f);
  }
}

TEST(TrapHouses, SkeetTowerScaleFromTheStationsTower) {
  // Depth seen as height: a tower 1.8 m deep at y = 10 projects to 900 pixels down.
  for (int station : {4, 5}) {
    HouseFixture f;
    f.frame.traps = {{-0.2, 10, 0.6}, {0.6, 20, 0.6}};
    f.frame.project = [](int, ProjectRecord& r) -> std::uint16_t {
      r.u = r.point[0];
      r.v = r.point[2] + r.point[1] * (r.point[0] > 0 ? 1.0f : 0.5f) - 10;
      r.surface = 0;
      return 0;
    };
    f.layout.station = station;
    f.Houses().PlaceTrapHouses(1, 0, CTrapHouses::kSkeetTowers, true);
    // Station 4 uses the second trap's tower (depth counts fully), station 5 the first's (half).
    EXPECT_PIXEL(f.Houses().Scale(0), station == 4 ? 900.0 : 450.0) << station;
  }
}

TEST(TrapHouses, BunkerSpansTheTraps) {
  HouseFixture f;
  f.frame.traps = {{-0.6, 10, 0.6}, {0.4, 10, 0.6}};  // centre -0.1: 450; span 200 to 700
  f.view->ComputeTrapExtent();
  f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kBunker, true);
  EXPECT_PIXEL(f.Houses().ForcedWidth(), 2 * 250 + 30);
  PixelRect r;
  ASSERT_TRUE(f.Houses().GetTrapHouseRect(r, 0, nullptr, 0));
  EXPECT_PIXEL(r.Width(), 530);
  EXPECT_PIXEL(r.Height(), 75);
  // A bunker narrower than its picture keeps the picture's width.
  f.frame.traps = {{-0.15, 10, 0.6}, {-0.05, 10, 0.6}};
  f.view->ComputeTrapExtent();
  f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kBunker, true);
  EXPECT_EQ(f.Houses().ForcedWidth(), -1);
}

TEST(TrapHouses, NoPictureWithoutShowOrStyleAndAPlacedHouseRepaints) {
  HouseFixture f;
  f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kTrapHouse, false);
  EXPECT_FALSE(f.Houses().HasPicture());
  EXPECT_TRUE(f.Pictures().empty());
  f.host.invalidations.clear();
  f.Houses().PlaceTrapHouses(1, 2, 0, true);
  EXPECT_FALSE(f.Houses().HasPicture());
  EXPECT_FALSE(f.host.invalidations.empty());
  // A missing picture file: no rectangle.
  f.host.pictures.clear();
  f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kTrapHouse, true);
  PixelRect r;
  EXPECT_FALSE(f.Houses().GetTrapHouseRect(r, 1, nullptr, 0));
}

TEST(TrapHouses, GameTrapsDrawTheirOwnPictures) {
  HouseFixture f;
  f.host.pictures[L"C:\\VK\\Images\\Game\\duck.png"] = {80, 40};
  f.layout.gameTraps[1] = {L"duck", 0.5};
  f.layout.gameTraps[2] = {L"missing", 0.5};
  f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kSporting, true);
  std::vector<ProjectorStep> steps;
  EXPECT_EQ(f.Houses().DrawTrapHouses(steps), 1u);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].text, CString(L"C:\\VK\\Images\\Game\\duck.png"));
  EXPECT_EQ(f.Houses().LoadGameImage(L"missing"), CString());
  // In the frame: the game trap replaces the chosen pictures.
  std::vector<ProjectorStep> frame;
  {
    std::lock_guard<std::mutex> lock(f.view->DrawLock());
    f.view->DrawProjectorView(frame, 0);
  }
  int files = 0;
  for (const ProjectorStep& s : frame) files += s.picture == ProjectorPicture::kFile;
  EXPECT_EQ(files, 1);
}

// A shared layout's "#TRAPIMAGE" naming a device: Windows answers for the device whatever folder
// the name stands in (as the host's picture below), so the name opens nothing.
TEST(TrapHouses, GameTrapsNamedAfterADeviceAreNotOpened) {
  struct Case {
    const wchar_t* name;
    const wchar_t* device;  // the path the name would open
  } cases[] = {
      {L"COM1", L"C:\\VK\\Images\\Game\\COM1.png"},     {L"nul", L"C:\\VK\\Images\\Game\\nul.png"},
      {L"..\\Lpt2", L"C:\\VK\\Images\\Game\\Lpt2.png"}, {L"birds\\CON", L"C:\\VK\\Images\\Game\\birds\\CON.png"},
      {L"aux ", L"C:\\VK\\Images\\Game\\aux .png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8());
    HouseFixture f;
    f.host.pictures[L"C:\\VK\\Images\\Game\\duck.png"] = {80, 40};
    f.host.pictures[c.device] = {80, 40};
    f.layout.gameTraps[1] = {L"duck", 0.5};
    f.layout.gameTraps[2] = {c.name, 0.5};
    f.Houses().PlaceTrapHouses(1, 2, CTrapHouses::kSporting, true);
    std::vector<ProjectorStep> steps;
    EXPECT_EQ(f.Houses().DrawTrapHouses(steps), 1u);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].text, CString(L"C:\\VK\\Images\\Game\\duck.png"));
    EXPECT_EQ(f.Houses().LoadGameImage(c.name), CString());
    EXPECT_EQ(GameImagePath(L"C:\\VK\\", c.name), CString());
  }
}

TEST(TrapHouses, MeasuringHelpers) {
  HouseFixture f;
  const float point[3] = {0, 10, 0.6f};
  EXPECT_PIXEL(f.Houses().ProjectedSize(1, point, 0.2, 0), 100.0);
  EXPECT_PIXEL(f.Houses().TrapHeightOffset(1), 300);
  EXPECT_EQ(f.Houses().TrapHeightOffset(0), 0);
  // ProjectedWidth: never 0, the fallback off screen or on a failed projection.
  EXPECT_EQ(f.Houses().ProjectedWidth(1, point, nullptr, 7, 0.0001), 1);
  EXPECT_PIXEL(f.Houses().ProjectedWidth(1, point, nullptr, 7, 0.5), 250);
  const float off[3] = {5, 10, 0.6f};
  EXPECT_EQ(f.Houses().ProjectedWidth(1, off, nullptr, 7, 0.5), 7);
  const PixelPoint known{-5, 10};
  EXPECT_EQ(f.Houses().ProjectedWidth(1, point, &known, 7, 0.5), 7);
  f.frame.project = [](int, ProjectRecord&) -> std::uint16_t { return 13; };
  EXPECT_EQ(f.Houses().ProjectedWidth(1, point, nullptr, 7, 0.5), 7);
  EXPECT_DOUBLE_EQ(f.Houses().ProjectedSize(1, point, 0.2, 0), -1.0);
}

TEST(TrapHouses, ClayColoursFromTargetTrapsOrSetting) {
  HouseFixture f;
  f.App().ProjectClayColour = 0x0989FF;
  EXPECT_EQ(f.Houses().ClayColour(0), 0x0989FFu);  // before any target
  LayoutTarget target{};
  target.firstClayColour = 0x112233;
  target.secondClayColour = -1;
  LayoutTrap a{}, b{};
  a.clayColour = 0x445566;
  b.clayColour = 0x778899;
  f.Houses().LoadTrapImages(&target, &a, &b);
  EXPECT_EQ(f.host.clayColours[0], 0x112233u);
  EXPECT_EQ(f.host.clayColours[1], 0x778899u);
  b.clayColour = -1;
  f.Houses().LoadTrapImages(nullptr, &a, &b);
  EXPECT_EQ(f.host.clayColours[0], 0x445566u);
  EXPECT_EQ(f.host.clayColours[1], 0x0989FFu);
  EXPECT_EQ(f.host.clayPictures, 2);
}

TEST(TrapHouses, WallAnchorShiftsTheSourceRectangle) {
  // Source 0..1000 x 0..500 on a 500 x 250 client: picture pixel (300, 100) shows at (150, 50)
  // unshifted; the anchor projects to (200, 80): the source moves by 100 and 60 picture pixels.
  PixelRect source{0, 0, 1000, 500};
  ShiftWallSource(source, PixelPoint{200, 80}, 300, 100, 500, 250);
  EXPECT_EQ(source.left, -100);
  EXPECT_EQ(source.right, 900);
  EXPECT_EQ(source.top, -60);
  EXPECT_EQ(source.bottom, 440);
  // Through the view: an anchor on the projection moves the stored rectangle.
  HouseFixture f;
  f.host.files = {L"C:\\VK\\Images\\wall.jpg"};
  WallAnchor anchor;
  anchor.room[0] = 0;  // (500, 350) on the 1150 x 820 view
  anchor.room[1] = 10;
  anchor.room[2] = 0.6f;
  anchor.x = 575;
  anchor.y = 410;
  const PixelRect rect{0, 0, 1150, 820};
  EXPECT_EQ(f.view->LoadBackgroundImage(L"wall.jpg", 0, &rect, PictureNameSource::kLayoutFile, &anchor), 1);
  EXPECT_PIXEL(f.view->WallSource().left, 75);
  EXPECT_PIXEL(f.view->WallSource().top, 60);
}

}  // namespace
}  // namespace vk::testing
