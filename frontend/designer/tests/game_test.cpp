// The game point on the course designer's World: its lines both ways, the kinds, the flight's
// points and timings, the point under the cursor, the flight-point drag, the height slider, the
// undo steps, and a layout of game points with targets read back identically.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/game.h"
#include "designer/scenery_kinds.h"
#include "designer/stand.h"
#include "designer_test_hosts.h"
#include "fake_layout_engine.h"
#include "layout_test_support.h"
#include "modes/game_target.h"
#include "modes_test_support.h"

namespace designer::testing {
namespace {

std::wstring W(const CString& s) { return std::wstring(s.View()); }

const wchar_t kRabbitGame[] = L"#Game 0,1, ,1.00,0.05,\"rabbit\",1,0.35,0.17,0.18, , , , , , , , , ,\r\n";
const wchar_t kRabbitTrap[] = L"Trap 1,\"\",0.00,0.00,0.01: DrawTrap 0.00,0.00,0.00,90.00:\r\n";

// A World of the real scenery and game kinds over a view of 100 x 75 m at 8 pixels a metre, with
// windows whose messages reach the objects, and the target modes' context the flights need.
struct GameCanvas {
  vk::testing::ModesFixture modes;
  DesignerFixture f;
  std::unique_ptr<World> world;

  explicit GameCanvas(const wchar_t* text = L"") {
    RegisterSceneryKinds();
    RegisterGameKind(modes.context);
    f.windows.deliver = true;
    world = f.Open(text);
    world->AttachWindows(&f.windows);
    world->SetViewRect({-50, 37.5F, 100, 75});
  }
  ~GameCanvas() { Game::SetModeContext(nullptr); }
  GameCanvas(const GameCanvas&) = delete;
  GameCanvas& operator=(const GameCanvas&) = delete;

  Game* GameAt(int number) const { return dynamic_cast<Game*>(world->GetObjectByNumber(number)); }
  Game* Add(std::unique_ptr<Game> game) { return static_cast<Game*>(world->AddObject(std::move(game), false)); }
  void CursorAt(float x, float y) { f.view.cursor = world->WorldToClient(x, y); }
  int HitAt(Game& game, float x, float y) {
    CursorAt(x, y);
    return game.HitTest(world->GetCursorWorldPoint());
  }
  void Press(Game& game, float x, float y) {
    ASSERT_EQ(HitAt(game, x, y), 1) << x << "," << y;
    game.OnMouseDown();
  }
  void MoveTo(Game& game, float x, float y) {
    CursorAt(x, y);
    game.OnMouseMove();
  }
  void Release(Game& game, float x, float y) {
    MoveTo(game, x, y);
    game.OnMouseUp();
    if (world->GetSelection().IsDragging()) world->GetSelection().OnLButtonUp();
  }
  int Steps() const { return world->GetUndoIndex() + 1; }
};

// ---- the lines ------------------------------------------------------------------------------------

TEST(DesignerGame, ANewRabbitWritesItsLinesExactly) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  EXPECT_EQ(W(game->GetTargetName()), L"rabbit");
  EXPECT_FALSE(game->IsDefined());
  EXPECT_EQ(W(game->GetLayoutLine()), std::wstring(kRabbitGame) + kRabbitTrap);
  EXPECT_TRUE(game->GetHitZoneLine().IsEmpty());
  // Above the ground the "Trap" line keeps the height.
  game->MoveTo(2, 3, 1.5F);
  EXPECT_NE(game->GetLayoutLine().Find(L"Trap 1,\"\",2.00,3.00,1.50: DrawTrap 2.00,3.00,1.50,90.00:\r\n"), -1);
}

// A game point offers the kinds of the user's game list, the data folder's before the installed
// one; without a list that gives a kind, the designer's own (a rabbit first).
TEST(DesignerGame, TheKindsComeFromTheUsersGameListElseTheBuiltInOnes) {
  const std::string grouse = "[grouse]\nname=eng=Grouse;ger=Birkhuhn\nimage=grouselr\nframes=6\nhr=0.07\n";
  const std::string hare = "[hare]\nname=Hare\nimage=harelr\n";
  struct Case {
    const char* name;
    const char* data;       // the data folder's list, or none
    const char* installed;  // the install folder's
    std::vector<std::wstring> images;
  } cases[] = {
      {"the data folder's", grouse.c_str(), hare.c_str(), {L"grouselr"}},
      {"the installed one", nullptr, hare.c_str(), {L"harelr"}},
      {"a list without a named kind", "[nameless]\nimage=x\n", nullptr, {}},
      {"no list", nullptr, nullptr, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GameCanvas c;
    if (k.data != nullptr) c.modes.Files().AddFile(c.modes.Data(GameList::kFileName), k.data);
    if (k.installed != nullptr) c.modes.AddInstallFile(GameList::kFileName, k.installed);
    Game* game = c.Add(std::make_unique<Game>());
    GameList& kinds = game->KindList();
    if (k.images.empty()) {
      GameList builtIn;
      AddBuiltInGameKinds(builtIn);
      ASSERT_EQ(kinds.Count(), builtIn.Count());
      EXPECT_EQ(W(game->GetTargetName()), L"rabbit");
      continue;
    }
    ASSERT_EQ(kinds.Count(), static_cast<int>(k.images.size()));
    for (int i = 0; i < kinds.Count(); ++i) EXPECT_EQ(W(kinds.Entry(i)->image), k.images[static_cast<size_t>(i)]);
    // The list has no rabbit: a new game point takes its first kind.
    EXPECT_EQ(W(game->GetTargetName()), k.images[0]);
  }
}

TEST(DesignerGame, TheLollipopWritesItsHitZoneAndHitText) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  const int lollipop = game->KindList().FindByImage(L"lollipop");
  ASSERT_GE(lollipop, 0);
  game->SelectKind(*game->KindList().Entry(lollipop));
  EXPECT_EQ(W(game->GetHitZoneLine()), L"#Hitzone nato11a,h(0.325 0.76),c(0.325 0.76 0.05 0.05)\r\n");
  EXPECT_EQ(game->GetLayoutLine().Find(L"#Game 0,1, ,1.00,0.05/0.05/nato11a,\"lollipop\",1,0.65,0.32,0.81,"), 0);
  // The World writes hit zones before every layout line.
  const CString text = c.world->WriteLayout();
  EXPECT_LT(text.Find(L"#Hitzone"), text.Find(L"#Game"));
  // A kind without a hit text scores by its radius again.
  game->SelectKind(*game->KindList().Entry(game->KindList().FindByImage(L"boar")));
  EXPECT_TRUE(game->GetHitText().IsEmpty());
  EXPECT_TRUE(game->GetHitZoneLine().IsEmpty());
  EXPECT_EQ(game->GetLayoutLine().Find(L"#Game 0,1, ,1.00,0.20,\"boar\",1,1.50,0.75,0.68,"), 0);
}

TEST(DesignerGame, AKindWithAHitImageWritesItLast) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->SelectKind(*game->KindList().Entry(game->KindList().FindByImage(L"multibirdc")));
  EXPECT_NE(game->GetLayoutLine().Find(L", , , , , , , , , ,multibirdhitc,\r\n"), -1);
  EXPECT_EQ(game->FrameCount(), 6);
  // Without a flight piece 6 is always 1.
  EXPECT_NE(game->GetLayoutLine().Find(L"\"multibirdc\",1,3.40,"), -1);
}

TEST(DesignerGame, LinesThatMakeNoGamePoint) {
  GameCanvas c;
  const CString twenty = L"0,1, ,1.00,0.05,\"rabbit\",1,0.35,0.17,0.18, , , , , , , , , ,x";
  struct Case {
    const wchar_t* what;
    CString game, flight, trap;
    bool valid;
  } cases[] = {
      {L"twenty pieces", twenty, L"", L"1,\"\",0,0,0", true},
      {L"twenty-one pieces", twenty + L",y", L"", L"1,\"\",0,0,0", false},
      {L"empty game text", L"", L"", L"1,\"\",0,0,0", false},
      {L"a flight without a Trap line", L"0,1,\"Trap 1\"", L"\"Trap 1\",{pos 0,0,0},{pos 1,1,0}", L"", false},
      {L"six trap pieces", L"0,1", L"", L"1,\"\",0,0,0,9", false},
      {L"no trap text, no flight", L"0,1", L"", L"", true},
  };
  for (const Case& k : cases) EXPECT_EQ(Game(k.game, k.flight, k.trap).IsValid(), k.valid) << W(k.what);
  // Through the reader: the invalid ones leave nothing.
  auto world = c.f.Open(
      L"#Game 0,1, ,1,0.05,\"rabbit\",1,0.35,0.17,0.18,1,2,3,4,5,6,7,8,9,10,11\r\n"
      L"Trap 1,\"\",0,0,0: DrawTrap 0,0,0,0:\r\n"
      L"#Game 0,2,\"Trap 2\"\r\n#Flight \"Trap 2\",{pos 0,0,0},{pos 3,3,0}\r\n");
  EXPECT_EQ(world->GetObjectCount(), 0);
}

TEST(DesignerGame, ReadingTakesEveryPiece) {
  const Game game(L"0,4, ,2.50,0.12,\"deerlr\",18,1.80,1.00,0.85,1.5, ,3, , , , , , ,deerfall,", L"",
                  L"4,\"\",3.00,-7.50,1.20");
  ASSERT_TRUE(game.IsValid());
  EXPECT_EQ(game.GetLauncherNumberRead(), 4);
  EXPECT_FLOAT_EQ(static_cast<float>(const_cast<Game&>(game).GetDelay()), 2.5F);
  EXPECT_FLOAT_EQ(*game.GetHitRadius(), 0.12F);
  EXPECT_EQ(game.FrameCount(), 18);
  EXPECT_FLOAT_EQ(game.GetWidth(), 1.8F);
  EXPECT_FLOAT_EQ(game.GetHitCentre().x, 1.0F);
  EXPECT_EQ(W(game.GetHitImage()), L"deerfall");
  EXPECT_FLOAT_EQ(game.GetPosition2D().x, 3);
  EXPECT_FLOAT_EQ(game.GetPosition2D().y, -7.5F);
  EXPECT_FLOAT_EQ(game.GetZ(), 1.2F);
  // The further values come back in their places.
  EXPECT_NE(game.GetLayoutLine().Find(L"0.85,1.50, ,3.00, , , , , , ,deerfall,\r\n"), -1);
}

// ---- the flight ---------------------------------------------------------------------------------------

// The side bar's view of a game point: its place and flight for the preview (none without a
// flight), and its preview game target for a launch, which without a flight takes the point's
// start delay.
TEST(DesignerGame, TheSideBarPreviewsAGamePointsFlightAndLaunchesItsTarget) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->MoveTo(1, 2, 0.5F);
  game->SetDelay(2.5);
  GamePointPreviews previews;
  GamePreviewFlight flight;
  EXPECT_FALSE(previews.Describe(*game, flight));
  bool hasFlight = true;
  GameLaunchServices* still = previews.PreviewTarget(*game, hasFlight);
  ASSERT_NE(still, nullptr);
  EXPECT_FALSE(hasFlight);
  EXPECT_DOUBLE_EQ(static_cast<CGameTarget*>(still)->GetStartDelay(), 2.5);

  game->AddFlightPoint(3, 4, 1);
  ASSERT_TRUE(previews.Describe(*game, flight));
  EXPECT_FLOAT_EQ(flight.x, 1);
  EXPECT_FLOAT_EQ(flight.y, 2);
  EXPECT_FLOAT_EQ(flight.height, 0.5F);
  EXPECT_EQ(flight.header, &game->GetFlight()->FlightRecord());
  EXPECT_EQ(flight.request, &game->GetFlight()->LaunchRecord());
  GameLaunchServices* flying = previews.PreviewTarget(*game, hasFlight);
  ASSERT_NE(flying, nullptr);
  EXPECT_TRUE(hasFlight);
  EXPECT_TRUE(static_cast<CGameTarget*>(flying)->HasFlight());
  // Another object is no game point.
  Stand stand;
  EXPECT_FALSE(previews.Describe(stand, flight));
  EXPECT_EQ(previews.PreviewTarget(stand, hasFlight), nullptr);
}

// The launched target the frame follows is the previews' own: it stays whole through a later
// preview target, a changed flight and the game point's deletion, until the next one is followed.
TEST(DesignerGame, TheFollowedLaunchOutlivesItsGamePointUntilTheNextIsFollowed) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->MoveTo(1, 2, 0.5F);
  game->AddFlightPoint(3, 4, 1);
  GamePointPreviews previews;
  bool hasFlight = false;
  GameLaunchServices* launched = previews.PreviewTarget(*game, hasFlight);
  ASSERT_NE(launched, nullptr);
  GameRule* followed = previews.Follow(*launched);
  ASSERT_EQ(followed, static_cast<GameRule*>(static_cast<CGameTarget*>(launched)));
  EXPECT_EQ(previews.Follow(*launched), nullptr);  // followed once
  CGameTarget other(c.modes.context, nullptr, nullptr);
  EXPECT_EQ(previews.Follow(other), nullptr);  // not made here

  // Another preview target made (a launch that fails before the frame follows it), the point's
  // flight changed, the point deleted: the followed target keeps its own copy.
  GameLaunchServices* next = previews.PreviewTarget(*game, hasFlight);
  ASSERT_NE(next, nullptr);
  game->AddFlightPoint(6, 8, 1);
  c.world->RemoveObject(game);
  auto* bird = static_cast<CGameTarget*>(followed);
  ASSERT_TRUE(bird->HasFlight());
  EXPECT_EQ(bird->GetFlight()->PointCount(), 2);
  EXPECT_EQ(W(bird->GetImageName()), L"rabbit");
  // The next followed one takes its place.
  EXPECT_EQ(previews.Follow(*next), static_cast<GameRule*>(static_cast<CGameTarget*>(next)));
}

TEST(DesignerGame, AddingFlightPointsTimesThem) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->MoveTo(1, 2, 0.5F);
  game->AddFlightPoint(3, 4, 1);
  ASSERT_TRUE(game->IsDefined());
  const CGameFlight* flight = game->GetFlight();
  ASSERT_EQ(flight->PointCount(), 2);
  // Point 0 is the game point itself, setting off at 0.3 m/s; the next ones two seconds apart.
  EXPECT_FLOAT_EQ(flight->Point(0)->position[0], 1);
  EXPECT_FLOAT_EQ(flight->Point(0)->position[2], 0.5F);
  EXPECT_EQ(flight->Point(0)->kind, kGameTimingSpeed);
  EXPECT_FLOAT_EQ(flight->Point(0)->speed, 0.3F);
  EXPECT_EQ(flight->Point(1)->kind, kGameTimingAbsolute);
  EXPECT_FLOAT_EQ(flight->Point(1)->time, 2);
  game->AddFlightPoint(5, 6, 1);
  EXPECT_FLOAT_EQ(flight->Point(2)->time, 4);
  double x = 0, y = 0, z = 0;
  game->GetLastPoint(x, y, z);
  EXPECT_DOUBLE_EQ(x, 5);
  game->GetPoint(x, y, z, -3);
  EXPECT_DOUBLE_EQ(x, 1);
  game->GetPoint(x, y, z, 7);
  EXPECT_DOUBLE_EQ(z, -1);
}

TEST(DesignerGame, DownToOnePointTheFlightGoes) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(3, 4, 0);
  game->AddFlightPoint(5, 6, 0);
  game->RemoveFlightPoint(0);  // the game point itself stays
  EXPECT_EQ(game->GetFlight()->PointCount(), 3);
  game->RemoveFlightPoint(1);
  ASSERT_TRUE(game->IsDefined());
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 5);
  game->RemoveFlightPoint(1);
  EXPECT_FALSE(game->IsDefined());
  double x = 1, y = 1, z = 1;
  game->GetPoint(x, y, z, 1);
  EXPECT_DOUBLE_EQ(z, -1);
  EXPECT_EQ(W(game->GetLayoutLine()), std::wstring(kRabbitGame) + kRabbitTrap);
}

TEST(DesignerGame, WithAFlightPiecesThreeAndSixChangeAndTheFlightRoundTrips) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->SelectKind(*game->KindList().Entry(game->KindList().FindByImage(L"pheasantlr")));
  game->AddFlightPoint(10, 5, 2);
  game->AddFlightPoint(20, 0, 3.5);
  const CString lines = game->GetLayoutLine();
  EXPECT_EQ(lines.Find(L"#Game 0,1,\"Trap 1\", ,0.06,\"pheasantlr\",8,0.35,0.17,0.14,"), 0) << W(lines);
  const int flightAt = lines.Find(L"#Flight \"Trap 1\",{pos ");
  ASSERT_GT(flightAt, 0) << W(lines);

  auto world = c.f.Open(c.world->WriteLayout());
  ASSERT_EQ(world->GetObjectCount(), 1);
  auto* back = dynamic_cast<Game*>(world->GetObjectByNumber(1));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->IsDefined());
  EXPECT_EQ(back->GetFlight()->PointCount(), 3);
  EXPECT_DOUBLE_EQ(back->GetDelay(), 0);  // piece 3 was blank
  EXPECT_EQ(back->FrameCount(), 8);
  EXPECT_EQ(W(back->GetLayoutLine()), W(lines));
}

TEST(DesignerGame, AnOlderGamePointIsPlacedByItsTrap) {
  GameCanvas c;
  c.modes.AddInstallFile(L"Game\\hare.gam", "Launch position {\n pos 0, 0, 0\n}\n{\n pos 4, 0, 0\n t 2\n}\n");
  // The test kinds' trap: "Trap x,y,z".
  auto world = c.f.Open(
      L"Trap 10,20,1\r\n"
      L"Stand \"S\",0,0,0,0: DrawStand 0,0,0,0,0:\r\n"
      L"#Target \"T\",1,1,0,0,0,0\r\n"
      L"#Game 0,1,hare, ,0.05,\"rabbit\",1,0.35,0.17,0.18\r\n");
  ASSERT_EQ(world->GetObjectCount(), 2);  // the trap went
  auto* game = dynamic_cast<Game*>(world->GetObjectByNumber(2));
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->IsDefined());
  EXPECT_FLOAT_EQ(game->GetPosition2D().x, 10);
  EXPECT_FLOAT_EQ(game->GetZ(), 1);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 14);
  EXPECT_EQ(world->GetTarget(1)->GetGame(1), game);
}

TEST(DesignerGame, MovingShiftsTheFlightAndClearsTheCoordinates) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(3, 4, 0);
  c.f.sideBar.finals.clear();
  game->MoveBy(-3, 1);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(0)->position[0], -3);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 0);  // snapped, not 1e-7
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[1], 5);
  EXPECT_EQ(c.f.sideBar.finals, (std::vector<int>{kControlX, kControlY}));
}

TEST(DesignerGame, ThePreviewTargetCarriesTheKindAndAFlightCopy) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(3, 4, 0);
  std::unique_ptr<CGameTarget> target = game->MakePreviewTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(W(target->GetImageName()), L"rabbit");
  ASSERT_TRUE(target->HasFlight());
  EXPECT_NE(target->GetFlight(), game->GetFlight());
  EXPECT_EQ(target->GetFlight()->PointCount(), 2);
  EXPECT_DOUBLE_EQ(target->GetImageWidth(), static_cast<double>(0.35F));
}

// ---- the canvas ---------------------------------------------------------------------------------------

TEST(DesignerGame, ThePointUnderTheCursor) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(10, 0, 0);
  game->AddFlightPoint(10, 10, 0);
  struct Case {
    float x, y;
    int hit, point;
  };
  // Not selected: everything is the game point.
  for (const Case& k : {Case{0, 0, 1, 0}, Case{5, 0, 1, 0}, Case{10, 10, 1, 0}, Case{5, 5, -1, -1}})
    EXPECT_EQ(c.HitAt(*game, k.x, k.y), k.hit) << k.x << "," << k.y;
  c.world->GetSelection().SelectOnly(game, true);
  ASSERT_EQ(game->GetSelectionState(), 2);
  EXPECT_EQ(c.f.sideBar.pane, kPaneGame);
  ASSERT_EQ(game->GetHitPath().size(), 5U);  // square, two segments, two circles
  for (const Case& k : {Case{0, 0, 1, 0}, Case{5, 0, 1, -1}, Case{10, 0.3F, 1, 1}, Case{10, 10, 1, 2}}) {
    EXPECT_EQ(c.HitAt(*game, k.x, k.y), k.hit) << k.x << "," << k.y;
    EXPECT_EQ(game->GetPointUnderCursor(), k.point) << k.x << "," << k.y;
  }
}

TEST(DesignerGame, DraggingAFlightPointMovesItWithOneUndoStep) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(10, 0, 0);
  c.world->GetSelection().SelectOnly(game, true);
  const int steps = c.Steps();
  const CString before = c.world->WriteLayout();

  // Half a metre or less moves nothing, though the capture is taken.
  c.Press(*game, 10, 0);
  EXPECT_TRUE(c.f.windows.captured != nullptr);
  EXPECT_EQ(c.f.sideBar.gamePoints.back(), 1);
  c.Release(*game, 10.4F, 0.2F);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 10);
  EXPECT_EQ(c.Steps(), steps);
  EXPECT_EQ(c.f.windows.captured, nullptr);

  c.Press(*game, 10, 0);
  c.MoveTo(*game, 12, 3);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 12);
  EXPECT_FALSE(game->Slider().IsShown());
  EXPECT_EQ(c.f.sideBar.changing.back().first, kControlY);
  EXPECT_EQ(c.f.sideBar.changing.back().second, L"3.00");
  c.f.sideBar.previewed.clear();
  c.Release(*game, 14, 3);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 14);
  // The game point itself stays.
  EXPECT_FLOAT_EQ(game->GetPosition2D().x, 0);
  EXPECT_EQ(c.f.sideBar.previewed, (std::vector<WorldObject*>{game}));
  EXPECT_EQ(c.Steps(), steps + 1);

  c.world->Undo();
  EXPECT_EQ(W(c.world->WriteLayout()), W(before));
  ASSERT_NE(c.GameAt(1), nullptr);
  EXPECT_FLOAT_EQ(c.GameAt(1)->GetFlight()->Point(1)->position[0], 10);
}

TEST(DesignerGame, ClickingTheLineTakesTheCaptureAndMovesNothing) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(10, 0, 0);
  c.world->GetSelection().SelectOnly(game, true);
  const CString before = c.world->WriteLayout();
  const size_t sent = c.f.sideBar.gamePoints.size();
  c.Press(*game, 5, 0);
  EXPECT_EQ(game->GetSelectedPoint(), -1);
  EXPECT_EQ(c.f.sideBar.gamePoints.size(), sent);  // no point for the page to show
  EXPECT_TRUE(c.f.windows.captured != nullptr);
  c.Release(*game, 8, 4);
  EXPECT_EQ(W(c.world->WriteLayout()), W(before));
}

TEST(DesignerGame, TheSliderSetsTheSelectedPointsHeight) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  EXPECT_FLOAT_EQ(HeightOfSliderValue(10, kLowestGroundHeight), 0);
  EXPECT_FLOAT_EQ(HeightOfSliderValue(0, kLowestGroundHeight), -2);
  EXPECT_EQ(SliderValueOf(1.0F, kLowestGroundHeight), 15);
  c.world->GetSelection().SelectOnly(game, true);
  game->SetCurrentPoint(0);
  const int steps = c.Steps();
  game->OnSliderValue(15, false);
  EXPECT_FLOAT_EQ(game->GetZ(), 1);
  EXPECT_EQ(c.Steps(), steps);
  EXPECT_EQ(c.f.sideBar.changing.back(), (std::pair<int, std::wstring>{kControlHeight, L"1.00m"}));
  game->OnSliderValue(20, true);
  EXPECT_EQ(c.Steps(), steps + 1);
  EXPECT_EQ(c.f.sideBar.finals.back(), kControlHeight);

  game->AddFlightPoint(4, 4, 0);
  game->SetCurrentPoint(1);
  c.f.view.imperial = true;
  game->OnSliderValue(25, true);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[2], 3);
  EXPECT_FLOAT_EQ(game->GetZ(), 2);
  EXPECT_EQ(W(game->Slider().GetTipText()), L"9.84'");
  game->SetCurrentPoint(-1);
  game->OnSliderValue(0, false);
  EXPECT_FLOAT_EQ(game->GetZ(), 2);

  // Undo goes back over the added point (a step of its own) to the first height, and shows the
  // slider again where that height was set.
  c.world->Undo();
  ASSERT_NE(c.GameAt(1), nullptr);
  EXPECT_FLOAT_EQ(c.GameAt(1)->GetFlight()->Point(1)->position[2], 0);
  c.world->Undo();
  Game* restored = c.GameAt(1);
  ASSERT_NE(restored, nullptr);
  EXPECT_FALSE(restored->IsDefined());
  EXPECT_FLOAT_EQ(restored->GetZ(), 2);
  EXPECT_TRUE(restored->Slider().IsShown());
}

TEST(DesignerGame, TheDragEndSendsThePointUnderTheCursor) {
  GameCanvas c;
  Game* game = c.Add(std::make_unique<Game>());
  game->AddFlightPoint(10, 0, 0);
  c.world->GetSelection().SelectOnly(game, true);
  c.HitAt(*game, 10, 0);
  game->OnDragEnd();
  EXPECT_EQ(c.f.sideBar.gamePoints.back(), 1);
  c.world->GetSelection().Clear(true, false, false);
  const size_t sent = c.f.sideBar.gamePoints.size();
  game->OnDragEnd();
  EXPECT_EQ(c.f.sideBar.gamePoints.size(), sent);
  EXPECT_EQ(game->GetSelectedPoint(), -1);
}

// ---- a layout of every kind ------------------------------------------------------------------------------

TEST(DesignerGame, ALayoutOfEveryKindWithGameTargetsReadsBackIdentically) {
  const wchar_t* text =
      L"Stand \"One\",1.00,2.00,0.50,360.00: DrawStand 1.00,2.00,0.50,360.00,1: \r\n"
      L"Tree 10.00,12.00,0.00,9.40 \r\n"
      L"Wall 3.00,-4.00,0.00,45.00,12.00,1.50,3.20,\"Club, ground\",1.50,0.20,1.50\r\n"
      L"Fence -20.00,0.00,0.00,180.00,30.00 \r\n"
      L"Hill 0.00,30.00,0.00,360.00,40.00,12.00,4.25 \r\n"
      L"#Hitzone nato11a,h(0.325 0.76),c(0.325 0.76 0.05 0.05)\r\n"
      L"#Game 0,1, ,1.00,0.05/0.05/nato11a,\"lollipop\",1,0.65,0.32,0.81, , , , , , , , , ,\r\n"
      L"Trap 1,\"\",5.00,20.00,0.01: DrawTrap 5.00,20.00,0.00,0.00:\r\n"
      L"#Game 0,2,\"Trap 2\", ,0.06,\"pheasantlr\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
      L"#Flight \"Trap 2\",{pos -5, 20, 2:v 0.3},{pos 5, 25, 3:abstime 2}\r\n"
      L"Trap 2,\"\",-5.00,20.00,2.00: DrawTrap -5.00,20.00,2.00,0.00:\r\n"
      L"#Target \"T1\",1,1,0,0,0,90.00\r\n#Target \"T2\",1,1,2,0,0,45.00\r\n";
  GameCanvas c(text);
  ASSERT_EQ(c.world->GetObjectCount(), 7);
  ASSERT_EQ(c.world->GetTargetCount(), 2);
  Game* second = c.GameAt(7);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsDefined());
  EXPECT_EQ(c.world->GetTarget(2)->GetGame(2), second);
  EXPECT_EQ(c.world->GetTarget(1)->GetGame(1), c.GameAt(6));
  const CString written = c.world->WriteLayout();
  GameCanvas back(written);
  EXPECT_EQ(W(back.world->WriteLayout()), W(written));
  EXPECT_NE(written.Find(L"#Flight \"Trap 2\",{pos -5, 20, 2:"), -1) << W(written);

  // The program's loader takes the layout: its stand, the game points' launchers and the targets.
  vk::testing::LayoutFixture loader({L"WdfErrors"});
  MemoryProfileFileStore store;
  vk::testing::FakeLayoutTexts texts;
  loader.layout->SetProfileFiles(store);
  loader.layout->SetLayoutTexts(texts);
  loader.layout->SetPathAndNames(L"C:\\ProgramData\\Velkora\\CDLayouts\\games.wdf");
  EXPECT_EQ(loader.layout->Load(written, CWorldDefinition::kLoadText | CWorldDefinition::kLoadReportErrors),
            CWorldDefinition::kLoadOk);
  EXPECT_TRUE(loader.Platform().boxes.empty());
  ASSERT_EQ(loader.layout->GetStandCount(), 1);
  ASSERT_EQ(loader.layout->GetTrapCount(), 2);
  EXPECT_DOUBLE_EQ(loader.layout->GetTrap(1)->x, 5);
  EXPECT_DOUBLE_EQ(loader.layout->GetTrap(2)->z, 2);
  ASSERT_EQ(loader.layout->GetTargetCount(), 2);
  EXPECT_STREQ(loader.layout->GetTarget(2)->name, L"T2");
  EXPECT_EQ(loader.layout->GetTarget(2)->firstTrap, 1);
  EXPECT_EQ(loader.layout->GetTarget(2)->secondTrap, 2);
}

}  // namespace
}  // namespace designer::testing
