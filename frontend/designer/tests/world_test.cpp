// The course designer's World: angles, limits, the pixel map, the layout pass and zoom, naming,
// targets and their deletion, the objects' base and factory, and the undo history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

// Both ways the angle is 90 minus the given one, brought into range by adding 360. ToLayoutAngle
// also lifts an exact 0, so its results lie above 0 and up to 360: bearing 359 gives 90 - 359 =
// -269, then 91.
TEST(DesignerWorld, LayoutAnglesAndBearings) {
  struct Case {
    float bearing, angle;
  };
  // A bearing of 90 (east) is the layout's 360, not 0; north is 90.
  const Case to[] = {{90, 360}, {0, 90}, {180, 270}, {270, 180}, {45, 45}, {359, 91}};
  for (const Case& c : to) EXPECT_FLOAT_EQ(ToLayoutAngle(c.bearing), c.angle) << c.bearing;
  // The way back is not one to one: 360 gives 90 - 360 = -270, then 90, and 0 gives 90 directly.
  // Here a result of 0 stays 0, so north comes back as 0 and not as 360.
  const Case from[] = {{90, 360}, {90, 0}, {0, 90}, {180, 270}, {270, 180}, {45, 45}};
  for (const Case& c : from) EXPECT_FLOAT_EQ(FromLayoutAngle(c.angle), c.bearing) << c.angle;
}

TEST(DesignerWorld, LimitsInTheirOrderAndTheMapBothWays) {
  DesignerFixture f;
  auto world = f.Open(L"");
  const LimitsRect limits = world->GetLimitsRect();
  EXPECT_EQ(limits.leastX, -250);
  EXPECT_EQ(limits.greatestY, 250);
  EXPECT_EQ(limits.greatestX, 250);
  EXPECT_EQ(limits.leastY, -250);
  // The limits themselves still count as inside, even both at once in a corner; half a metre
  // beyond one of them is already outside.
  EXPECT_TRUE(world->IsWithinLimits(250, -250));
  EXPECT_FALSE(world->IsWithinLimits(250.5F, 0));
  EXPECT_FALSE(world->IsWithinLimits(0, -251));

  // The rectangle is left, top, width, height, and top is the greatest y, because the world's y
  // grows upwards while the pixels' y grows downwards. The scale is 8 pixels a metre, so pixel (8,
  // 16) is 1 m right of -50 and 2 m below 40: (-49, 38).
  world->SetViewRect({-50, 40, 100, 75});
  struct Case {
    int x, y;
    float wx, wy;
  };
  const Case cases[] = {{0, 0, -50, 40}, {8, 16, -49, 38}, {400, 300, 0, 2.5F}, {799, 599, 49.875F, -34.875F}};
  for (const Case& c : cases) {
    const PlanPoint w = world->ClientToWorld(c.x, c.y);
    EXPECT_FLOAT_EQ(w.x, c.wx);
    EXPECT_FLOAT_EQ(w.y, c.wy);
    // The way back has to land on the same pixel, also at the last one (799, 599), whose world
    // point is a fraction of a metre; a rounding error here would shift objects by a pixel.
    const ClientPoint back = world->WorldToClient(w.x, w.y);
    EXPECT_EQ(back.x, c.x);
    EXPECT_EQ(back.y, c.y);
  }
  EXPECT_FLOAT_EQ(world->PixelsToWorld(4), 0.5F);
  // 2.9 m is 23.2 pixels, of which the whole 23 remain.
  EXPECT_EQ(world->WorldToPixels(2.9F), 23);
  EXPECT_TRUE(world->IsInView(0, 0));
  EXPECT_FALSE(world->IsInView(-50, 0));  // the edges are outside
}

TEST(DesignerWorld, FirstLayoutPassCentresBetweenTheOriginAndTheObjects) {
  DesignerFixture f;
  auto world = f.Open(L"Stand 40,30,0\r\nTree 100.7,61,0\r\n");
  const ClientRect window = world->OnLayoutArea({0, 0, 800, 600});
  EXPECT_EQ(window.right, 800);
  EXPECT_EQ(window.bottom, 600);
  // The extent (0..100, 0..61) always holds the origin: centre (50, 61 + -61 / 2 = 31), integer
  // halves.
  const ViewRect& v = world->GetViewRect();
  // 800 by 600 pixels at 8 pixels a metre show 100 by 75 m. Left is the centre minus half the
  // width, 50 - 50 = 0; top is the centre plus half the height, since it is the upper edge.
  EXPECT_FLOAT_EQ(v.width, 100);
  EXPECT_FLOAT_EQ(v.height, 75);
  EXPECT_FLOAT_EQ(v.left, 0);
  EXPECT_FLOAT_EQ(v.top, 31 + 37.5F);
}

// A received layout's far objects: each is held within the limits as it is read, where the
// designer could have put it, so the first layout pass centres the view inside them and the grid
// (the canvas's PaintGrid) steps through it. Before, a tree at 1e8 put the view near 5e7, where a
// float no longer grows by the 1 m spacing and painting the grid never ended.
TEST(DesignerWorld, FarObjectsAreHeldWithinTheLimitsAndTheViewStaysThere) {
  DesignerFixture f;
  auto world = f.Open(L"Tree 100000000,0,0,8\r\nStand -3000000000,2000000000,0\r\nStand 10,-1e30,0\r\n");
  ASSERT_EQ(world->GetObjectCount(), 3);
  struct Held {
    float x, y;
  };
  // Each coordinate is held on its own: the stand at (10, -1e30) keeps its x of 10 and only its y
  // moves to -250.
  const Held held[] = {{250, 0}, {-250, 250}, {10, -250}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(world->GetObjectByNumber(i + 1)->GetPosition2D().x, held[i].x) << i;
    EXPECT_FLOAT_EQ(world->GetObjectByNumber(i + 1)->GetPosition2D().y, held[i].y) << i;
  }
  const LimitsRect extent = world->ObjectsExtent();
  EXPECT_EQ(extent.leastX, -250);
  EXPECT_EQ(extent.greatestX, 250);
  EXPECT_EQ(extent.greatestY, 250);
  EXPECT_EQ(extent.leastY, -250);
  EXPECT_NE(world->WriteLayout().Find(L"#Limits -250,250,-250,250 "), -1);
  // The held objects span -250 to 250 both ways, so the centre is the origin and the 100 by 75 m
  // view begins at (-50, 37.5).
  world->OnLayoutArea({0, 0, 800, 600});
  const ViewRect& v = world->GetViewRect();
  EXPECT_FLOAT_EQ(v.left, -50);
  EXPECT_FLOAT_EQ(v.top, 37.5F);
  const std::vector<float> xs = world->GridXs();
  const std::vector<float> ys = world->GridYs();
  // From the multiples nearest the edges (37.5 rounds up to 38): every metre across the view.
  ASSERT_EQ(xs.size(), 100u);
  // Across, the right edge at 50 gets no line, which makes 100 from -50 to 49. Downwards, 38 to
  // -37 makes 76, the first of them half a metre above the view.
  ASSERT_EQ(ys.size(), 76u);
  EXPECT_FLOAT_EQ(xs.front(), -50);
  EXPECT_FLOAT_EQ(xs.back(), 49);
  EXPECT_FLOAT_EQ(ys.front(), 38);
  EXPECT_FLOAT_EQ(ys.back(), -37);
}

// The grid's lines are counted, not stepped: a view far out, where x + 1 == x in a float, still
// gives its lines and ends; a view of a million metres gives no more than the most a canvas paints.
TEST(DesignerWorld, TheGridEndsWhereverTheViewIs) {
  DesignerFixture f;
  auto world = f.Open(L"");
  struct Case {
    ViewRect view;
    size_t fewest, most;  // lines of each kind
  };
  // Used below as both the fewest and the most for the million-metre view, so there the count has
  // to equal the cap exactly.
  const size_t most = World::kMostGridLines;
  // Far out a float's steps are 4 m (5e7) or 64 m (1e9): the view's edges round to them.
  const Case cases[] = {
      {{-50, 37.5F, 100, 75}, 75, 100}, {{5e7F, 0, 100, 75}, 75, 100}, {{-1e9F, 1e9F, 100, 75}, 64, 128},
      {{0, 0, 1e6F, 1e6F}, most, most}, {{0, 0, 0, 0}, 0, 0},          {{0, 0, -10, -10}, 0, 0},
  };
  for (const Case& c : cases) {
    world->SetViewRect(c.view);
    // Both directions are held to one pair of bounds, so a pair has to cover the view's width and
    // its height: 75 to 100 for a view of 100 by 75 m. A view with no size or a negative one gives
    // no lines at all.
    for (const std::vector<float>& lines : {world->GridXs(), world->GridYs()}) {
      EXPECT_GE(lines.size(), c.fewest) << c.view.left;
      EXPECT_LE(lines.size(), c.most) << c.view.left;
    }
  }
}

TEST(DesignerWorld, LaterLayoutPassesFitTheLimits) {
  DesignerFixture f;
  auto world = f.Open(L"");
  // The first pass centres on the objects whatever the size; it is spent here so that the calls
  // below take the path of the later passes.
  world->OnLayoutArea({0, 0, 800, 600});
  // Wider and higher than 500 m at 8 pixels: exactly the limits, centred.
  ClientRect window = world->OnLayoutArea({0, 0, 4400, 4200});
  // 4400 by 4200 pixels would show 550 by 525 m, more than the limits' 500 by 500. The view stops
  // at 500 m, which fills 4000 pixels, and the returned window is centred in the area with (4400 -
  // 4000) / 2 = 200 and (4200 - 4000) / 2 = 100 pixels left free at the sides.
  EXPECT_FLOAT_EQ(world->GetViewRect().left, -250);
  EXPECT_FLOAT_EQ(world->GetViewRect().width, 500);
  EXPECT_FLOAT_EQ(world->GetViewRect().top, 250);
  EXPECT_EQ(window.left, 200);
  EXPECT_EQ(window.right - window.left, 4000);
  EXPECT_EQ(window.top, 100);
  EXPECT_EQ(window.bottom - window.top, 4000);

  // A narrow area: the width grows about the middle.
  world->SetViewRect({-20, 20, 40, 40});
  // 480 by 320 pixels are 60 by 40 m. The width grows from 40 to 60 about the middle x of 0, so
  // left becomes -30; the height already fits, so top stays.
  window = world->OnLayoutArea({0, 0, 480, 320});
  EXPECT_FLOAT_EQ(world->GetViewRect().width, 60);
  EXPECT_FLOAT_EQ(world->GetViewRect().left, -30);
  EXPECT_FLOAT_EQ(world->GetViewRect().height, 40);
  EXPECT_FLOAT_EQ(world->GetViewRect().top, 20);
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.right, 480);

  // Grown past the greatest x, the view is pulled back onto it; the same for the least y.
  world->SetViewRect({200, -200, 40, 40});
  // 800 pixels are 100 m. About the middle (220, -220) the view would run from 170 to 270 and from
  // -170 down to -270; moved back inside, it ends at 250 and -250, so left is 150 and top -150.
  world->OnLayoutArea({0, 0, 800, 800});
  EXPECT_FLOAT_EQ(world->GetViewRect().left, 150);
  EXPECT_FLOAT_EQ(world->GetViewRect().top, -150);
}

TEST(DesignerWorld, ZoomNearACornerStaysInside) {
  DesignerFixture f;
  auto world = f.Open(L"");
  world->AttachWindows(&f.windows);
  world->SetViewRect({-250, 250, 100, 75});
  // Zoom 2 halves the width and height seen at zoom 1. Centred on (-248, 248) the view would begin
  // at x = -273 and y = 266.75, both outside the limits.
  world->SetZoom(2, -248, 248);
  const ViewRect& v = world->GetViewRect();
  EXPECT_FLOAT_EQ(v.width, 50);
  EXPECT_FLOAT_EQ(v.height, 37.5F);
  EXPECT_FLOAT_EQ(v.left, -250);  // on the limit, not beyond
  EXPECT_FLOAT_EQ(v.top, 250);
  EXPECT_FLOAT_EQ(world->GetZoom(), 2);
  EXPECT_EQ(f.windows.zoomNotices, 1);
  EXPECT_EQ(f.view.viewChanges, 1);
  // Now the opposite corner: centred on (249, -249), 100 by 75 m would reach x = 299 and y =
  // -286.5. Moved back, the view ends at 250 and -250, hence left 150 and top -175.
  world->SetZoom(1, 249, -249);
  EXPECT_FLOAT_EQ(world->GetViewRect().left, 150);
  EXPECT_FLOAT_EQ(world->GetViewRect().top, -175);
}

TEST(DesignerWorld, NamesOfOpenedLayouts) {
  DesignerFixture f;
  f.files.AddFolder(DesignerFixture::kLayouts);
  f.files.AddFile(L"C:\\Velkora\\Layouts4\\my-sporting.wdf", "Stand 1,2,0\r\n");
  struct Case {
    const wchar_t* existing;
    const wchar_t* path;
    const wchar_t* name;
  };
  // Hyphens in the file name become spaces, and a layout from another folder gets "(Custom)", with
  // a number when a file of that name exists already. The last path lies in the folder where
  // LayoutPathForName puts new layouts, so its name stays plain.
  const Case cases[] = {
      {nullptr, L"C:\\Velkora\\Layouts4\\my-sporting.wdf", L"my sporting (Custom)"},
      {L"my-sporting-(Custom).wdf", L"C:\\Velkora\\Layouts4\\my-sporting.wdf", L"my sporting (Custom) (1)"},
      {L"my-sporting-(Custom)-(1).wdf", L"C:\\Velkora\\Layouts4\\my-sporting.wdf", L"my sporting (Custom) (2)"},
      {nullptr, L"C:\\ProgramData\\Velkora\\CDLayouts\\own-ground.wdf", L"own ground"},
  };
  for (const Case& c : cases) {
    // The files stay for the cases after, so their order matters: the third case meets both
    // "my-sporting-(Custom).wdf" and the one with "(1)", and only then is (2) the first free
    // number.
    if (c.existing != nullptr) f.files.AddFile(CString(DesignerFixture::kLayouts) + L"\\" + c.existing, "");
    World world(f.Services(), c.path, L"", World::kOpenFile);
    EXPECT_EQ(std::wstring(world.GetLayoutName().View()), c.name);
  }
  World world(f.Services(), L"C:\\Velkora\\Layouts4\\my-sporting.wdf", L"", World::kOpenFile);
  EXPECT_EQ(world.GetObjectCount(), 1);
  EXPECT_EQ(std::wstring(world.LayoutPathForName(L"A new ground").View()),
            L"C:\\ProgramData\\Velkora\\CDLayouts\\A-new-ground.wdf");
  // The extension is what follows the last dot, so the dot in the folder "a.b" must not cut the
  // name short. A path without an extension, as in the next line, gives an empty name.
  EXPECT_EQ(std::wstring(LayoutDisplayName(L"C:\\a.b\\down-the-line.wdf").View()), L"down the line");
  EXPECT_EQ(std::wstring(LayoutDisplayName(L"noextension").View()), L"");
  // A missing file: an empty World and no box.
  World missing(f.Services(), L"C:\\nowhere\\gone.wdf", L"", World::kOpenFile);
  EXPECT_EQ(missing.GetObjectCount(), 0);
  EXPECT_TRUE(f.view.boxes.empty());
}

// After a target's name come its stand and its first trap, each numbered from 1 within its own
// kind. The #Round line lists target numbers, so target A stands in the order twice, first and
// last.
const wchar_t kTwoTargets[] =
    L"Stand 0,0,0\r\nStand 10,0,0\r\nTrap 5,5,0\r\nTrap 6,6,0\r\n"
    L"#Target \"A\",1,1,0\r\n#Target \"B\",2,2,1\r\n#Round 1,2,1\r\n";

TEST(DesignerWorld, DeletingTargetsWarnsForTheLastAndForAll) {
  DesignerFixture f;
  auto world = f.Open(kTwoTargets);
  ASSERT_EQ(world->GetTargetCount(), 2);
  LayoutTarget* a = world->GetTarget(1);
  LayoutTarget* b = world->GetTarget(2);

  // A list that would leave no target is refused as a whole: one box appears, and both targets are
  // still there afterwards.
  EXPECT_FALSE(world->DeleteTargets({a, b}, false));
  ASSERT_EQ(f.view.boxes.size(), 1U);
  EXPECT_EQ(f.view.boxes[0].text,
            L"You are attempting to delete all of the remaining targets. This will cause the layout to be invalid. "
            L"You must have at least one target at all times.");
  EXPECT_EQ(f.view.boxes[0].caption, L"Sorry, but...");
  EXPECT_EQ(f.view.boxes[0].style, kBoxIconWarning);
  EXPECT_EQ(world->GetTargetCount(), 2);

  // One deletion: the order's step while the target still exists, then the World's.
  f.sideBar.pane = kPanelTargetList;
  // The selection and the World both point at A before it goes, so that the checks below can show
  // that each pointer is cleared.
  world->GetSelection().SetCurrentTarget(a);
  world->SetEditedTarget(a);
  const int steps = world->GetUndoCount();
  EXPECT_EQ(world->DeleteTarget(a, false), 1);
  EXPECT_EQ(world->GetUndoCount(), steps + 2);
  EXPECT_EQ(f.sideBar.targetsDeleted, 1);
  EXPECT_EQ(world->GetTargetCount(), 1);
  // The order was 1, 2, 1; both entries of A have gone with it, which leaves the single entry of
  // B.
  EXPECT_EQ(world->GetTargetOrder().GetCount(), 1);
  // Neither the selection's current target nor the edited target outlives it.
  EXPECT_EQ(world->GetSelection().GetCurrentTarget(), nullptr);
  EXPECT_EQ(world->GetEditedTarget(), nullptr);

  // B is now the only target, so nothing is deleted: the return value is 0 instead of 1, and the
  // box has the text for a single target.
  EXPECT_EQ(world->DeleteTarget(b, false), 0);
  ASSERT_EQ(f.view.boxes.size(), 2U);
  EXPECT_EQ(f.view.boxes[1].text,
            L"You are attempting to delete the last remaining target. This would render the layout invalid. You "
            L"must have at least one target at all times.");
  EXPECT_EQ(world->GetTargetCount(), 1);
}

TEST(DesignerWorld, ReplacingATargetReplacesEveryEntryOfTheOrder) {
  DesignerFixture f;
  auto world = f.Open(kTwoTargets);
  LayoutTarget* a = world->GetTarget(1);
  std::unique_ptr<LayoutTarget> copy = a->Clone();
  copy->SetName(L"A2");
  // Taken before the move below, which leaves copy empty. The checks compare addresses, so they
  // show that the World keeps this very object and does not copy it again.
  LayoutTarget* made = copy.get();
  world->ReplaceTarget(a, std::move(copy));
  EXPECT_EQ(world->GetTarget(1), made);
  const CTargetRoundList& order = world->GetTargetOrder();
  ASSERT_EQ(order.GetCount(), 3);
  EXPECT_EQ(order.GetEntry(0)->target, made);
  EXPECT_EQ(order.GetEntry(2)->target, made);
  EXPECT_NE(std::wstring(world->WriteLayout().View()).find(L"#Round 1,2,1\r\n"), std::wstring::npos);
}

TEST(DesignerWorld, TargetCompositions) {
  DesignerFixture f;
  auto world = f.Open(L"Stand 0,0,0\r\nStand 1,1,0\r\nTrap 2,2,0\r\nTrap 3,3,0\r\nTrap 4,4,0\r\n");
  WorldObject* s1 = world->GetStand(1);
  WorldObject* s2 = world->GetStand(2);
  WorldObject* t1 = world->GetTrap(1);
  WorldObject* t2 = world->GetTrap(2);
  TestGame game(L"1,1,0", L"", L"1");
  struct Case {
    WorldObject *stand, *trap1, *trap2, *game1;
    bool valid;
  };
  // A valid target needs a stand and at least one launcher, which may be a trap or a game point;
  // neither a stand alone nor traps without a stand will do.
  const Case cases[] = {
      {s1, t1, nullptr, nullptr, true},
      {s1, t1, t2, nullptr, true},
      {s1, nullptr, nullptr, nullptr, false},
      {nullptr, t1, t2, nullptr, false},
      {s1, nullptr, nullptr, &game, true},
      {s1, t1, t2, &game, true},
      {nullptr, nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    LayoutTarget t(world.get());
    t.SetStand(c.stand);
    t.SetTrap(1, c.trap1);
    t.SetTrap(2, c.trap2);
    // Putting the game point in slot 2 takes the place of a trap set there before. With both traps
    // given, the target therefore still has three objects, the stand, trap 1 and the game point,
    // and stays valid.
    if (c.game1 != nullptr) t.SetGameLauncher(2, c.game1);
    EXPECT_EQ(IsValidTargetComposition(t), c.valid);
  }
  // Three launchers, four objects: a slot given a trap after its game point.
  LayoutTarget crowded(world.get());
  crowded.SetStand(s1);
  crowded.SetTrap(2, t2);
  crowded.SetGameLauncher(1, &game);
  // In this order slot 1 keeps its game point beside the new trap, unlike in the loop above, where
  // the game point came last. With the stand and trap 2 that makes four objects, one too many.
  crowded.SetTrap(1, t1);
  EXPECT_EQ(crowded.GetObjects().size(), 4U);
  EXPECT_FALSE(IsValidTargetComposition(crowded));
  // Numbers start at 1; 0 and numbers past the last one give null. The layout has two stands and
  // three traps, so stand 3 and trap 4 are the first that do not exist.
  EXPECT_EQ(world->GetStand(3), nullptr);
  EXPECT_EQ(world->GetTrap(4), nullptr);
  EXPECT_EQ(world->GetStand(0), nullptr);
  EXPECT_EQ(world->GetStandNumber(s2), 2);
  EXPECT_EQ(world->GetTrapNumber(t2), 2);
  // The object number counts all kinds together: the first trap follows two stands and is object
  // 3, though it is trap 1.
  EXPECT_EQ(world->GetObjectNumber(t1), 3);
}

TEST(DesignerObjects, FactoryMatchesKeywordsWithoutCase) {
  DesignerFixture f;
  struct Case {
    const wchar_t* line;
    int kind;  // 0: no object
  };
  // A leading # or spaces and a comma after the keyword are accepted, but the keyword has to match
  // as a whole ("Statue" is no stand) and its values have to be readable ("Stand bad" gives
  // nothing).
  const Case cases[] = {
      {L"STAND 1,2,0", kKindStand}, {L"#STAND 1,2,0", kKindStand}, {L"#stand 1,2,0", kKindStand},
      {L"Tree,1,2,0", kKindTree},   {L"  wall 1,2,0", kKindWall},  {L"Stand bad", 0},
      {L"Statue 1,2,0", 0},         {L"#Target \"x\"", 0},         {L"", 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<WorldObject> o = WorldObject::CreateFromLine(c.line);
    EXPECT_EQ(o != nullptr ? o->GetKind() : 0, c.kind) << std::wstring(c.line);
    if (o != nullptr) {
      // The factory only makes the object; it belongs to no World yet.
      EXPECT_EQ(o->GetWorld(), nullptr);
    }
  }
}

// "#object" pieces: kind, then the numbered pieces t1 to t30.
CString ObjectLine(const wchar_t* kind, int count, const wchar_t* sizeWord = L"\"Medium\"") {
  CString line = kind;
  // The count includes the kind, so 22 gives the pieces 1 to 21. A plain piece holds its own
  // number, which lets the expected texts show which piece ended up where.
  for (int i = 1; i < count; ++i) {
    CString piece;
    if (i == 1) {
      piece = L"\"North 1\"";
    } else if (i == 27) {
      piece = sizeWord;
    } else {
      piece.Format(L"%d", i);
    }
    line += L" , " + piece;
  }
  return line;
}

TEST(DesignerObjects, OlderObjectLinesConvertToTheKindsText) {
  DesignerFixture f;
  struct Case {
    CString rest;
    const wchar_t* keyword;  // null: no object
    const wchar_t* text;
  };
  // The whole numbers in the texts are piece numbers: a tree takes pieces 3, 4, 5 and 21 in that
  // order. A stand reads up to piece 30 and so needs 31 with its kind. A wall turns the size word
  // in piece 27 into 1.50 or 0.75, and an unknown word into 0.00 without being refused.
  const Case cases[] = {
      {ObjectLine(L"\"Stand\"", 31), L"stand", L"\"North 1\",3,4,5,24 : DrawStand 3,4,5,24,30"},
      {ObjectLine(L"\"Tree\"", 22), L"tree", L"3,4,5,21"},
      {ObjectLine(L"\"Hill\"", 25), L"hill", L"3,4,5,24,22,23,21"},
      {ObjectLine(L"\"Fence\"", 25), L"fence", L"3,4,5,24,22"},
      {ObjectLine(L"\"Wall\"", 28, L"\"Large\""), L"wall", L"3,4,5,24,22,23,21,25,1.50,0.1,1.50"},
      {ObjectLine(L"\"Wall\"", 28, L"\"Small\""), L"wall", L"3,4,5,24,22,23,21,25,0.75,0.1,0.75"},
      {ObjectLine(L"\"Wall\"", 28, L"Huge"), L"wall", L"3,4,5,24,22,23,21,25,0.00,0.1,0.00"},
      {ObjectLine(L"\"Stand\"", 30), nullptr, nullptr},  // too few pieces
      {ObjectLine(L"\"Wall\"", 27), nullptr, nullptr},
      {ObjectLine(L"Stand", 31), nullptr, nullptr},  // the kind in quotes, exact case
      {ObjectLine(L"\"Boat\"", 31), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    CString keyword, text;
    const bool converted = WorldObject::ConvertObjectLine(c.rest, keyword, text);
    EXPECT_EQ(converted, c.keyword != nullptr) << std::wstring(c.rest.View());
    if (!converted) {
      // A line that does not convert must give no object through the factory either.
      EXPECT_EQ(WorldObject::CreateFromLine(L"#object " + c.rest), nullptr);
      continue;
    }
    EXPECT_EQ(std::wstring(keyword.View()), c.keyword);
    EXPECT_EQ(std::wstring(text.View()), c.text);
    // Through the factory, the kind's maker gets the same text.
    std::unique_ptr<WorldObject> o = WorldObject::CreateFromLine(L"#OBJECT " + c.rest);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(TestKinds::LastText(), c.text);
  }
}

TEST(DesignerObjects, MovesSnapTinyCoordinatesAndReachTheWindow) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Tree 0,0,0\r\n");
  WorldObject* tree = world->GetObjectByNumber(1);
  ASSERT_NE(tree->GetHost(), nullptr);
  auto* host = static_cast<TestWindows::Host*>(tree->GetHost());
  const int moves = host->moves;
  // The tiny x has to become exactly 0, which is why the check is not one for nearly equal floats;
  // the y of 1 passes unchanged. The window is told once for the whole move.
  tree->MoveBy(0.00005F, 1);
  EXPECT_EQ(tree->GetPosition2D().x, 0.0F);
  EXPECT_EQ(tree->GetPosition2D().y, 1.0F);
  EXPECT_EQ(host->moves, moves + 1);
  tree->SetSelectionState(2);
  EXPECT_EQ(host->stateChanges, 1);
}

TEST(DesignerUndo, HistoryKeepsOneHundredAndOneStepsBack) {
  DesignerFixture f;
  auto world = f.Open(L"Tree 0,0,0\r\n");
  for (int i = 1; i <= 150; ++i) {
    world->GetObjectByNumber(1)->MoveTo(static_cast<float>(i), 0, 0);
    world->PushUndoState();
  }
  EXPECT_EQ(world->GetUndoCount(), World::kUndoCap);
  int undos = 0;
  // The limit of 200 only ends the loop if Undo never stops moving. The break comes before the
  // count goes up, so undos holds just the steps that changed the index.
  for (; undos < 200; ++undos) {
    const int before = world->GetUndoIndex();
    world->Undo();
    if (world->GetUndoIndex() == before) break;
  }
  EXPECT_EQ(undos, 101);
  // From x = 150, 101 steps back reach 150 - 101 = 49; the earlier positions have been dropped
  // from the history. One Redo then gives 50.
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(1)->GetPosition2D().x, 49);
  world->Redo();
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(1)->GetPosition2D().x, 50);
}

TEST(DesignerUndo, UndoRedoAndAChangeThatDropsRedo) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Tree 0,0,0\r\nStand 5,5,0\r\n");
  world->SetLayoutName(L"Ground");
  world->GetObjectByNumber(1)->MoveTo(3, 0, 0);
  world->PushUndoState();
  world->Undo();
  // Undo builds the objects anew, so each check asks for the object by number again; a pointer
  // kept from before the step would no longer be valid.
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(1)->GetPosition2D().x, 0);
  EXPECT_EQ(std::wstring(world->GetLayoutName().View()), L"Test");  // the step's name
  EXPECT_EQ(f.view.redraws, 1);
  // Object windows are made again for the rebuilt objects.
  EXPECT_NE(world->GetObjectByNumber(1)->GetHost(), nullptr);
  world->Redo();
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(1)->GetPosition2D().x, 3);
  EXPECT_EQ(std::wstring(world->GetLayoutName().View()), L"Ground");
  world->Undo();
  // A new step after an Undo replaces the steps ahead of it. The Redo below therefore must not
  // bring back the tree's x of 3, and the index must stay where it is.
  world->GetObjectByNumber(2)->MoveTo(9, 9, 0);
  world->PushUndoState();
  const int index = world->GetUndoIndex();
  world->Redo();  // nothing to redo any more
  EXPECT_EQ(world->GetUndoIndex(), index);
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(1)->GetPosition2D().x, 0);
  EXPECT_FLOAT_EQ(world->GetObjectByNumber(2)->GetPosition2D().x, 9);
}

TEST(DesignerUndo, ARestoreRecordReselectsAndDelivers) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Tree 0,0,0\r\nStand 5,5,0\r\nHill 1,1,0\r\n");
  world->GetObjectByNumber(3)->MoveTo(2, 2, 0);
  auto record = std::make_unique<UndoRestoreRecord>();
  // The record names its objects by number, because their addresses change when a step rebuilds
  // them. Number 3 is the hill.
  record->objects = {3};
  record->code = 308;
  record->data = PlanPoint{1.5F, 2.5F};
  world->PushUndoState(std::move(record));
  // A second step is needed so that one Undo lands on the step that carries the record; arriving
  // there selects the hill and hands it the code 308.
  world->GetObjectByNumber(1)->MoveTo(4, 4, 0);
  world->PushUndoState();
  const int changes = f.sideBar.selectionChanges;
  world->Undo();
  auto* hill = static_cast<TestObject*>(world->GetObjectByNumber(3));
  EXPECT_EQ(hill->restored, std::vector<int>{308});
  EXPECT_TRUE(world->GetSelection().Contains(hill));
  EXPECT_EQ(hill->GetSelectionState(), 2);
  EXPECT_EQ(f.sideBar.selectionChanges, changes + 1);
}

TEST(DesignerUndo, TheEditedTargetIsKeptByNumber) {
  DesignerFixture f;
  auto world = f.Open(kTwoTargets);
  LayoutTarget open(world.get());
  // This target is not in the World's list; it stands for the side bar's own open copy and starts
  // without a stand or a trap. After the Undo it has to hold those of B, taken from the rebuilt
  // objects.
  f.sideBar.editing = &open;
  world->SetEditedTarget(world->GetTarget(2));
  world->GetObjectByNumber(1)->MoveTo(1, 1, 0);
  world->PushUndoState();
  world->Undo();
  ASSERT_NE(world->GetEditedTarget(), nullptr);
  EXPECT_EQ(world->GetEditedTarget(), world->GetTarget(2));
  EXPECT_EQ(std::wstring(world->GetEditedTarget()->GetName().View()), L"B");
  // The side bar's open target takes over the renewed references.
  EXPECT_EQ(open.GetStand(), world->GetStand(2));
  EXPECT_EQ(open.GetTrap(1), world->GetTrap(2));
  world->Redo();
  EXPECT_EQ(world->GetEditedTarget(), world->GetTarget(2));
}

}  // namespace
}  // namespace designer::testing
