// The room plan: what LoadRoom takes from the layout and the room, the scale, the pixels and hit
// items, the labels, and the laser records a click sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/layout_services.h"
#include "data/layout_text.h"
#include "data/world_definition.h"
#include "memory_platform.h"
#include "projector/room_layout_control.h"

namespace {

using vk::testing::StartedApp;

// Stands in for the window that owns the plan: it supplies the message texts, the projection's
// edges and the target kind, and counts requests for the properties. The label tests expect these
// texts with their numbered items filled in, so a change to a text here changes the expected
// labels.
class FakeRoomHost : public RoomLayoutHost {
 public:
  bool rifle = false;
  double left = -1.0, right = 1.3;
  int propertiesOpened = 0;
  std::map<int, CString> texts{{744, L"Shooter"},
                               {741, L"!4 at !1!3, !2!3"},
                               {742, L"Stand !4: !1!3 across, !2!3 deep"},
                               {743, L"Unit !2!3"},
                               {745, L"!4 at !1!3, !2!3, !5!3 high"},
                               {11, L"m"},
                               {14, L"in"}};
  bool IsRifleTarget() override { return rifle; }
  // A number that is not in the map gives an empty text, and the lookup adds an entry for it.
  CString RootText(int number) override { return texts[number]; }
  void GetProjectionEdges(double& l, double& r) override {
    l = left;
    r = right;
  }
  void OpenProjectionProperties() override { ++propertiesOpened; }
};

// The fields of a laser record that the tests compare, copied so that they outlast the call that
// sent them.
struct SentTarget {
  float x, y;
  int reference, laserMode, head, flags;
};

// Records what the plan sends to the laser unit, in order. Stops always succeed, while the result
// of a target comes from the answer function, so a test can refuse chosen heights.
class FakeLaserView : public RoomLaserView {
 public:
  bool ready = true;
  std::vector<SentTarget> sent;
  std::vector<int> stops;
  std::vector<std::pair<int, std::wstring>> errors;
  // The unit's answer for a height (metres); 0 when none is set.
  std::function<std::uint16_t(float)> answer = [](float) -> std::uint16_t { return 0; };
  bool IsSimulatorReady() override { return ready; }
  std::uint16_t SimStop(int heads) override {
    stops.push_back(heads);
    return 0;
  }
  std::uint16_t SimTarget(const SimTargetRecord& r) override {
    // The record is kept before the answer is worked out, so refused attempts are counted as well.
    sent.push_back({r.x, r.y, r.reference, r.laserMode, r.head, r.flags});
    return answer(r.y);
  }
  void ReportEngineError(int error, const wchar_t* place) override { errors.emplace_back(error, place); }
};

class CountingCanvas : public RoomLayoutCanvas {
 public:
  int repaints = 0;
  void Repaint() override { ++repaints; }
};

// Wall 0 is the front wall, 2 the left and 3 the right. The position runs across the front wall
// from the unit, or along a side wall away from the front; both it and the height are in metres,
// and a height of 0 means none is given.
struct AnchorSpec {
  int wall;
  double position, height;
  bool extended;
};

// The member order matters: the app data comes from the started app, and the layout and the plan
// are built on it. The canvas is declared before the plan that takes it, and the plan is destroyed
// first.
struct RoomFixture {
  StartedApp started;
  CAppData& app;
  MemoryProfileFileStore store;
  CWorldDefinition layout;
  FakeRoomHost host;
  FakeLaserView view;
  CountingCanvas canvas;
  CRoomLayoutControl plan;

  RoomFixture() : app(*started.app), layout(app), plan(app, canvas) {
    layout.SetProfileFiles(store);
    layout.SetPathAndNames(L"C:\\Program Files\\Velkora\\Layouts4\\room.wdf");
    // A room 2 m to the left of the unit and 1 m to its right.
    app.SimulatorToRight = 0.5f;
    // The unit's offset shifts the usable wall: 1.5 + 0.5 = 2.0 m lie to its left and 1.5 - 0.5 =
    // 1.0 m to its right.
    app.UsableWallLeft = 1.5f;
    app.UsableWallRight = 1.5f;
    app.UsableWall = 3.0f;
    app.MaxWallWidth = 10;
    app.ShooterToWall = 4.0f;
    app.SimulatorToWall = 3.0f;
    app.ImperialMeasures = 0;
  }
  // The fraction is of the room's half width, here 1 m, so -0.5 puts the stand at x = -500 mm. The
  // distance is in metres from the front wall.
  void AddRoomStand(const wchar_t* name, double fraction, double distance) {
    LayoutRoomStand* s = layout.AddRoomStand();
    CopyLayoutName(s->name, name);
    s->position = fraction;
    s->distance = distance;
  }
  void AddAnchor(const wchar_t* name, const AnchorSpec& a) {
    CAnchorPoint* p = layout.AddAnchorPoint();
    p->name = name;
    p->wall = a.wall;
    p->position = a.position;
    p->height = a.height;
    p->extended = a.extended;
  }
  // Loaded in a 300 x 200 client with the laser view set and aiming on.
  void Load() {
    // The view has to be set before any click, because without one a press is not remembered.
    plan.SetView(&view);
    plan.SetAimEnabled(true);
    plan.Resize(300, 200);
    plan.LoadRoom(host, layout);
  }
  // Presses and releases on the item's own pixels.
  void Click(int x, int y) {
    plan.OnLButtonDown(x, y);
    plan.OnLButtonUp(x, y);
  }
  void ClickStand(int index) {
    const RoomPoint& s = plan.Stands()[static_cast<size_t>(index)];
    // A stand's mark reaches 12 pixels down from its point, so 6 is its middle.
    Click(plan.PixelX(s.x), plan.PixelY(s.y) + 6);
  }
  void ClickAnchor(int index) {
    const RoomPoint& a = plan.Anchors()[static_cast<size_t>(index)];
    // Two pixels down is inside both anchor shapes: a front one reaches from 0 to 8 below its
    // point, a side one from 4 above to 4 below. The clamp keeps the click inside the 300-pixel
    // client should a wall lie beyond its edge.
    Click(std::max(0, std::min(plan.PixelX(a.x), 299)), plan.PixelY(a.y) + 2);
  }
};

// The half width of the fixture's room: the smaller of 2.0 and 1.0.
constexpr double kHalf = 1.0;

TEST(RoomLayoutLoad, StandsAnchorsAndAimHeightFromTheLayout) {
  struct Case {
    const char* name;
    bool rifle;
    std::vector<std::pair<double, double>> stands;  // fraction, distance
    std::vector<AnchorSpec> anchors;
    double shooterHeight;  // "AnchorShooterHeight"; 0: not written (the layout's own, 1.65)
    // expected
    std::vector<RoomPoint> standsMm;
    // False whenever the single default stand is used, either because the layout has none or
    // because a rifle target ignores them.
    bool fromLayout;
    std::vector<RoomPoint> anchorsMm;
    // Two of the three anchors count in the wall case; the third is neither extended nor given a
    // height.
    int anchorsInUse;
    // The layout's shooter height in millimetres, but at least 1500: 1.2 m gives 1500 and 1.75 m
    // gives 1750.
    int aim;
  };
  const Case cases[] = {
      {"no room stands: the shooter's place", false, {}, {}, 0, {{-500, 4000, 0}}, false, {}, 0, 1650},
      {"room stands", false, {{-0.5, 3.5}, {0.25, 5.0}}, {}, 0, {{-500, 3500, 0}, {250, 5000, 0}}, true, {}, 0, 1650},
      {"the rifle target ignores them", true, {{-0.5, 3.5}}, {}, 0, {{-500, 4000, 0}}, false, {}, 0, 1650},
      {"front, left and right walls",
       false,
       {},
       {{0, 0.5, 2.0, true}, {2, 0.25, 1.8, true}, {3, 0.75, 0, false}},
       0,
       {{-500, 4000, 0}},
       false,
       {{500, 0, 2000}, {-2000, 250, 1800}, {1000, 750, 0}},
       2,
       1650},
      {"anchor shooter height below the floor of 1.5 m", false, {}, {}, 1.2, {{-500, 4000, 0}}, false, {}, 0, 1500},
      {"anchor shooter height above it", false, {}, {}, 1.75, {{-500, 4000, 0}}, false, {}, 0, 1750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomFixture f;
    f.host.rifle = c.rifle;
    for (const auto& s : c.stands) f.AddRoomStand(L"Peg", s.first, s.second);
    for (const AnchorSpec& a : c.anchors) f.AddAnchor(L"A", a);
    // Left unwritten at 0, so those cases check the layout's own default.
    if (c.shooterHeight > 0) f.layout.WriteSettingDouble(nullptr, L"AnchorShooterHeight", c.shooterHeight);
    f.Load();
    ASSERT_EQ(f.plan.Stands().size(), c.standsMm.size());
    for (size_t i = 0; i < c.standsMm.size(); ++i) {
      EXPECT_NEAR(f.plan.Stands()[i].x, c.standsMm[i].x, 0.5) << i;
      EXPECT_NEAR(f.plan.Stands()[i].y, c.standsMm[i].y, 0.5) << i;
    }
    EXPECT_EQ(f.plan.StandsFromLayout(), c.fromLayout);
    ASSERT_EQ(f.plan.Anchors().size(), c.anchorsMm.size());
    for (size_t i = 0; i < c.anchorsMm.size(); ++i) {
      EXPECT_NEAR(f.plan.Anchors()[i].x, c.anchorsMm[i].x, 0.5) << i;
      EXPECT_NEAR(f.plan.Anchors()[i].y, c.anchorsMm[i].y, 0.5) << i;
      EXPECT_NEAR(f.plan.Anchors()[i].z, c.anchorsMm[i].z, 0.5) << i;
    }
    EXPECT_EQ(f.plan.AnchorHeightsInUse(), c.anchorsInUse);
    EXPECT_EQ(f.plan.DefaultAimHeight(), c.aim);
    EXPECT_EQ(f.plan.PressedItem(), kRoomItemNone);
    if (!c.fromLayout) EXPECT_EQ(f.plan.StandNames()[0], CString(L"Shooter"));
  }
  // Ties the constant to the app data, so a change to the fixture's walls that would upset the
  // expected stand positions shows up here.
  EXPECT_NEAR(kHalf, RoomFixture().app.GetUsableWallHalfWidth(false), 1e-9);
}

TEST(RoomLayoutScale, FitsTheWidthTheDeepestPointAndKeeps40WithoutADivisor) {
  struct Case {
    const char* name;
    int width, height;
    double left, right, toRight;  // usable wall left and right, unit to the right
    double unitDistance;          // metres
    double standDepth;            // metres; 0: the default stand at ShooterToWall 4 m
    double shooterToWall;
    int scale;
  };
  const Case cases[] = {
      // x: 300 / (2.1 * 2.0) = 71; y: (200000 - 30000) / 4000 = 42
      {"the default stand is the deepest", 300, 200, 1.5, 1.5, 0.5, 3.0, 0, 4.0, 42},
      // y: 170000 / 8500 = 20
      {"a stand deeper than the unit", 300, 200, 1.5, 1.5, 0.5, 3.0, 8.5, 4.0, 20},
      // y: 170000 / 6000 = 28: the unit deeper than the stand
      {"the unit deeper than the stand", 300, 200, 1.5, 1.5, 0.5, 6.0, 2.0, 4.0, 28},
      // x: 300 / 4.2 = 71 is the smaller
      {"a wide room", 300, 600, 1.5, 1.5, 0.5, 3.0, 0, 4.0, 71},
      // no usable wall: x keeps 40; y 42
      {"no usable wall", 300, 200, 0, 0, 0, 3.0, 0, 4.0, 40},
      // nothing deep: unit at the wall, no stand: y keeps 40, x 71
      {"unit at the wall and no stand", 300, 200, 1.5, 1.5, 0.5, 0, 0, 0, 40},
      // an unmeasured room: both 40
      {"unmeasured room", 300, 200, 0, 0, 0, 0, 0, 0, 40},
      // no height: the x scale alone
      {"no height", 300, 0, 1.5, 1.5, 0.5, 3.0, 0, 4.0, 71},
      {"no width", 0, 200, 1.5, 1.5, 0.5, 3.0, 0, 4.0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomFixture f;
    f.app.UsableWallLeft = static_cast<float>(c.left);
    f.app.UsableWallRight = static_cast<float>(c.right);
    f.app.SimulatorToRight = static_cast<float>(c.toRight);
    f.app.ShooterToWall = static_cast<float>(c.shooterToWall);
    if (c.standDepth > 0) f.AddRoomStand(L"Deep", 0, c.standDepth);
    // The distance is set before the room is loaded and survives the load: the case at 6 m gives
    // 28 although the fixture's app data says 3 m.
    f.plan.SetDistance(c.unitDistance);
    f.plan.Resize(c.width, c.height);
    f.plan.LoadRoom(f.host, f.layout);
    EXPECT_EQ(f.plan.XScale(), c.scale);
    // Both directions share one scale, so the plan is not stretched.
    EXPECT_EQ(f.plan.YScale(), c.scale);
  }
}

TEST(RoomLayoutPixels, CentreAndPointsFollowTheRoom) {
  RoomFixture f;
  f.Load();  // scale 42; left extent 2000 * 42 / 1000 = 84, right 1000 * 42 / 1000 = 42
  // The centre moves right to make room for the longer left side: 150 - (42 - 84) / 2 = 171, which
  // puts the walls at 87 and 213.
  EXPECT_EQ(f.plan.CentreX(), 150 - (42 - 84) / 2);
  EXPECT_EQ(f.plan.PixelX(1000), 171 + 42);
  // The front wall is drawn 8 pixels down, so that offset is added to each depth: 3000 x 42 / 1000
  // + 8 = 134.
  EXPECT_EQ(f.plan.PixelY(3000), 126 + 8);
  f.plan.SetDistance(3.4567);
  // Metres become whole millimetres by cutting off the rest, not by rounding, which would give
  // 3457.
  EXPECT_EQ(f.plan.UnitDistance(), 3456);
}

// An anchor is reported by its index from 0, the other items by constants. Items are placed on top
// of each other so that each check shows which one wins.
TEST(RoomLayoutHitTest, AnchorBeforeStandBeforeUnitBeforeProjection) {
  RoomFixture f;
  // A stand at the unit's place and depth, an anchor on the front wall at the unit's x.
  f.app.SimulatorToWall = 4.0f;
  f.AddRoomStand(L"On the unit", 0, 4.0);
  f.AddAnchor(L"Front", {0, 0, 2.0, true});
  f.Load();
  // The stand at 4 m already sets the deepest point, so moving the unit there leaves the scale at
  // 42 and both marks start at y = 4000 x 42 / 1000 + 8 = 176.
  f.plan.SetDistance(4.0);
  const int cx = f.plan.CentreX();
  const int unitY = f.plan.PixelY(4000);
  EXPECT_EQ(f.plan.HitTest(cx, 8), 0);                       // the anchor on the front wall
  EXPECT_EQ(f.plan.HitTest(cx + 5, 16), 0);                  // its edges
  EXPECT_EQ(f.plan.HitTest(cx, unitY + 2), kRoomItemStand);  // the stand over the unit
  EXPECT_EQ(f.plan.HitTest(cx + 6, unitY + 12), kRoomItemStand);
  EXPECT_EQ(f.plan.HitTest(cx, unitY + 13), kRoomItemNone);
  EXPECT_EQ(f.plan.HitTest(cx - 30, 9), kRoomItemNone);  // no projection shown
  f.plan.SetShowProjection(true);
  // Thirty pixels left of the centre is about -0.71 m, between the host's edges of -1.0 and 1.3,
  // and clear of the anchor's 5-pixel half width.
  EXPECT_EQ(f.plan.HitTest(cx - 30, 9), kRoomItemProjection);
  EXPECT_EQ(f.plan.HitTest(cx, 9), 0);  // the anchor still first
  EXPECT_EQ(f.plan.HitTest(cx - 30, 12), kRoomItemNone);

  // The default stand is half a metre left and 4 m deep, away from the unit at 3 m, so the unit's
  // own limits can be checked: 4 pixels to the side, and nothing above its top edge.
  RoomFixture g;  // the unit alone where no stand is
  g.Load();
  const int gx = g.plan.CentreX(), gy = g.plan.PixelY(3000);
  EXPECT_EQ(g.plan.HitTest(gx + 4, gy + 8), kRoomItemUnit);
  EXPECT_EQ(g.plan.HitTest(gx + 5, gy + 8), kRoomItemNone);
  EXPECT_EQ(g.plan.HitTest(gx, gy - 1), kRoomItemNone);
}

// The reference is 0x80 plus the wall number, with stands using the front wall's. For a side wall,
// x is the distance along that wall. A stand, or an anchor without a height, is sent at the
// default aim height of 1.65 m.
TEST(RoomLayoutClick, RecordsForStandsAndAnchorsAndStopsBesideThem) {
  RoomFixture f;
  f.AddRoomStand(L"Peg", -0.5, 3.5);
  f.AddAnchor(L"Front", {0, 0.5, 2.0, true});
  f.AddAnchor(L"Left", {2, 0.25, 1.8, true});
  f.AddAnchor(L"Right", {3, 0.75, 1.6, true});
  f.AddAnchor(L"Right, no height", {3, 0.5, 0, true});
  f.layout.WriteSettingDouble(nullptr, L"AnchorShooterHeight", 1.65);
  f.Load();
  struct Case {
    const char* name;
    std::function<void()> click;
    float x, y;
    int reference;
  };
  const Case cases[] = {
      {"stand", [&] { f.ClickStand(0); }, -0.5f, 1.65f, 0x80},
      {"front anchor", [&] { f.ClickAnchor(0); }, 0.5f, 2.0f, 0x80},
      {"left anchor", [&] { f.ClickAnchor(1); }, 0.25f, 1.8f, 0x82},
      {"right anchor", [&] { f.ClickAnchor(2); }, 0.75f, 1.6f, 0x83},
      {"right anchor without height", [&] { f.ClickAnchor(3); }, 0.5f, 1.65f, 0x83},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records pile up across clicks, so the list is emptied to see this click alone.
    f.view.sent.clear();
    c.click();
    ASSERT_EQ(f.view.sent.size(), 1u);
    EXPECT_FLOAT_EQ(f.view.sent[0].x, c.x);
    EXPECT_NEAR(f.view.sent[0].y, c.y, 1e-5);
    EXPECT_EQ(f.view.sent[0].reference, c.reference);
    EXPECT_EQ(f.view.sent[0].laserMode, 1);
    EXPECT_EQ(f.view.sent[0].head, 1);
    EXPECT_EQ(f.view.sent[0].flags, 2);
  }
  EXPECT_TRUE(f.view.stops.empty());
  f.view.sent.clear();
  f.Click(2, 190);  // beside everything
  // One stop for -1 heads, sent only when both the press and the release miss every item.
  EXPECT_EQ(f.view.stops, std::vector<int>{-1});
  EXPECT_TRUE(f.view.sent.empty());
  EXPECT_TRUE(f.view.errors.empty());
}

TEST(RoomLayoutClick, NothingWithoutAimOrReadyUnitOrOnAnotherItem) {
  RoomFixture f;
  f.AddRoomStand(L"Peg", -0.5, 3.5);
  f.AddRoomStand(L"Peg 2", 0.5, 3.5);
  f.Load();
  const RoomPoint a = f.plan.Stands()[0], b = f.plan.Stands()[1];
  // Pressed on one stand, released on the other.
  f.plan.OnLButtonDown(f.plan.PixelX(a.x), f.plan.PixelY(a.y) + 3);
  // Both stands give the same hit code, so this passes only if the plan also compares which stand
  // was pressed.
  f.plan.OnLButtonUp(f.plan.PixelX(b.x), f.plan.PixelY(b.y) + 3);
  EXPECT_TRUE(f.view.sent.empty());
  EXPECT_TRUE(f.view.stops.empty());
  EXPECT_EQ(f.plan.PressedItem(), kRoomItemStand);  // its label stays
  // Released beside everything after pressing a stand.
  f.plan.OnLButtonDown(f.plan.PixelX(a.x), f.plan.PixelY(a.y) + 3);
  f.plan.OnLButtonUp(2, 190);
  // A release beside everything does not count as a stop when the press was on a stand.
  EXPECT_TRUE(f.view.stops.empty());

  f.plan.SetAimEnabled(false);
  // A stand and an empty spot are clicked in each state, since a target and a stop must both be
  // held back.
  f.ClickStand(0);
  f.Click(2, 190);
  f.plan.SetAimEnabled(true);
  f.view.ready = false;
  f.ClickStand(0);
  f.Click(2, 190);
  EXPECT_TRUE(f.view.sent.empty());
  EXPECT_TRUE(f.view.stops.empty());

  RoomFixture noView;  // without a view a press remembers nothing
  noView.plan.Resize(300, 200);
  noView.plan.LoadRoom(noView.host, noView.layout);
  const RoomPoint s = noView.plan.Stands()[0];
  noView.plan.OnLButtonDown(noView.plan.PixelX(s.x), noView.plan.PixelY(s.y) + 3);
  EXPECT_EQ(noView.plan.PressedItem(), kRoomItemNone);
}

// An answer of 13 makes the plan try again 1 cm higher. With reach from 1.525 m it sends 1.50,
// 1.51, 1.52 and 1.53, then stops at the first success.
TEST(RoomLayoutClick, OutOfReachRaisesTheHeightUpToBelow2Point5) {
  struct Case {
    const char* name;
    double shooterHeight;
    float reachableFrom;  // metres; above 3: never
    std::vector<float> heights;
  };
  std::vector<float> all;
  // The 100 heights from 1.50 to 2.49; 2.50 is already outside the range.
  for (int cm = 150; cm < 250; ++cm) all.push_back(cm / 100.0f);
  const Case cases[] = {
      {"reached at once", 1.5, 0, {1.5f}}, {"reached at 1.53", 1.5, 1.525f, {1.5f, 1.51f, 1.52f, 1.53f}},
      {"never reached", 1.5, 5, all},      {"starting at 2.5: nothing sent", 2.5, 0, {}},
      {"starting above it", 2.7, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomFixture f;
    f.layout.WriteSettingDouble(nullptr, L"AnchorShooterHeight", c.shooterHeight);
    // The case is captured by reference, which holds because the fixture ends within the same turn
    // of the loop.
    f.view.answer = [&c](float h) -> std::uint16_t { return h >= c.reachableFrom ? 0 : 13; };
    f.Load();
    f.ClickStand(0);
    ASSERT_EQ(f.view.sent.size(), c.heights.size());
    for (size_t i = 0; i < c.heights.size(); ++i) EXPECT_NEAR(f.view.sent[i].y, c.heights[i], 1e-4) << i;
    // Running out of heights is not reported as an error either.
    EXPECT_TRUE(f.view.errors.empty());
  }
}

// An error other than 13 is not retried: one record goes out and one report follows, naming the
// method.
TEST(RoomLayoutClick, OtherErrorsAreReportedWithThePlaceOnce) {
  RoomFixture f;
  f.view.answer = [](float) -> std::uint16_t { return 5; };
  f.Load();
  f.ClickStand(0);
  EXPECT_EQ(f.view.sent.size(), 1u);
  ASSERT_EQ(f.view.errors.size(), 1u);
  EXPECT_EQ(f.view.errors[0].first, 5);
  EXPECT_EQ(f.view.errors[0].second, L"CRoomLayoutControl::OnLButtonUp");
}

TEST(RoomLayoutClick, TheProjectionOpensItsProperties) {
  RoomFixture f;
  f.Load();
  f.plan.SetShowProjection(true);
  // This x is inside the projection's edges and y = 9 is on its strip along the front wall, far
  // above the default stand at the same x.
  f.Click(f.plan.PixelX(-500), 9);
  EXPECT_EQ(f.host.propertiesOpened, 1);
  EXPECT_TRUE(f.view.sent.empty());
  EXPECT_TRUE(f.view.stops.empty());
}

// An anchor with a height uses text 745, one without it 741. Metric values have two decimals;
// imperial ones are whole inches, so 0.5 m (19.7) becomes 20 and 3.5 m (137.8) becomes 138.
TEST(RoomLayoutLabel, MetricAndImperialTextsOfEachItem) {
  struct Case {
    const char* name;
    bool imperial;
    int item;  // 0 front anchor with height, 1 anchor without height, stand, unit
    const wchar_t* label;
  };
  const Case cases[] = {
      {"anchor metric", false, 0, L"High at 0.50m, 0.00m, 2.00m high"},
      {"anchor imperial", true, 0, L"High at 20 in, 0 in, 79 in high"},
      {"anchor without height", false, 1, L"Low at 1.00m, 0.75m"},
      {"stand metric", false, kRoomItemStand, L"Stand Peg: -0.50m across, 3.50m deep"},
      {"stand imperial", true, kRoomItemStand, L"Stand Peg: -20 in across, 138 in deep"},
      {"unit metric", false, kRoomItemUnit, L"Unit 3.00m"},
      {"unit imperial", true, kRoomItemUnit, L"Unit 118 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomFixture f;
    f.app.ImperialMeasures = c.imperial ? 1 : 0;
    f.AddRoomStand(L"Peg", -0.5, 3.5);
    f.AddAnchor(L"High", {0, 0.5, 2.0, true});
    f.AddAnchor(L"Low", {3, 0.75, 0, false});
    f.Load();
    EXPECT_TRUE(f.plan.PressedLabel().IsEmpty());
    if (c.item == 0) f.ClickAnchor(0);
    if (c.item == 1) f.ClickAnchor(1);
    if (c.item == kRoomItemStand) f.ClickStand(0);
    // The stand is half a metre to the left, so this point meets only the unit.
    if (c.item == kRoomItemUnit) f.Click(f.plan.CentreX(), f.plan.PixelY(3000) + 3);
    EXPECT_EQ(f.plan.PressedLabel(), CString(c.label));
    // The label is drawn last, above an item in the lower half, below one in the upper half.
    const std::vector<RoomDrawStep> steps = f.plan.Paint();
    ASSERT_EQ(steps.back().op, RoomDrawOp::kLabel);
    EXPECT_EQ(steps.back().text, CString(c.label));
    EXPECT_EQ(steps.back().above, c.item == kRoomItemStand || c.item == kRoomItemUnit);
  }
}

// The colours fix the order of the steps, and the shape checks below rely on it: step 9 is the
// unit, steps 13 and 14 are the anchors in layout order. A step added earlier shifts these
// indexes. The selected stand comes after the anchors, and there is no label because nothing was
// pressed.
TEST(RoomLayoutPaint, StepsInTheirOrderAndColours) {
  RoomFixture f;
  f.AddRoomStand(L"Peg", -0.5, 3.5);
  f.AddAnchor(L"Left", {2, 0.25, 1.8, true});
  f.AddAnchor(L"Front", {0, 0.5, 2.0, true});
  f.Load();
  f.plan.SelectStand(0);
  f.plan.SelectStand(5);  // beyond the stands: the selection stays
  EXPECT_EQ(f.plan.SelectedStand(), 0);
  f.plan.SetShowProjection(true);
  const std::vector<RoomDrawStep> steps = f.plan.Paint();
  std::vector<std::uint32_t> colours;
  for (const RoomDrawStep& s : steps) colours.push_back(s.argb);
  const std::vector<std::uint32_t> expected{
      kRoomBackground, kRoomWallLine, kRoomWallLine, kRoomWallLine,      kRoomHatch,         kRoomHatch,
      kRoomHatch,      0xFF000000,    0xFFFFFFFF,    kRoomUnit,          kRoomStandPen,      kRoomStandPen,
      kRoomStandPen,   kRoomAnchor,   kRoomAnchor,   kRoomSelectedStand, kRoomSelectedStand, kRoomSelectedStand};
  EXPECT_EQ(colours, expected);
  // The left wall's anchor points into the room; the front one down.
  const int lx = std::max(0, f.plan.PixelX(-2000));
  EXPECT_EQ(steps[13].points,
            (std::vector<int>{lx, f.plan.PixelY(250) - 4, lx, f.plan.PixelY(250) + 4, lx + 5, f.plan.PixelY(250)}));
  const int fx = f.plan.PixelX(500);
  // A triangle with its 10-pixel base on the wall at y = 8 and its tip 8 pixels into the room.
  EXPECT_EQ(steps[14].points, (std::vector<int>{fx - 5, 8, fx + 5, 8, fx, 16}));
  EXPECT_EQ(steps[9].x, f.plan.CentreX() - 4);
  EXPECT_EQ(steps[9].y, f.plan.PixelY(3000));
  f.plan.ClearSelection();
  EXPECT_EQ(f.plan.SelectedStand(), -1);
}

TEST(RoomLayoutRepaint, ChangesRepaintAndTheSameFlagDoesNot) {
  RoomFixture f;
  f.Load();
  // Loading may repaint as well, so later repaints are counted from here.
  const int before = f.canvas.repaints;
  f.plan.SetShowProjection(false);
  EXPECT_EQ(f.canvas.repaints, before);
  f.plan.SetShowProjection(true);
  f.plan.SetDistance(2.0);
  // The projection starts hidden, so setting it to false changed nothing; showing it and moving
  // the unit repaint once each.
  EXPECT_EQ(f.canvas.repaints, before + 2);
}

}  // namespace
