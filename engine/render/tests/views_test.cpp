// Cameras and views: the camera exports on the current view, per-window views, the flight
// camera, and the scene queries.
#include <cmath>
#include <cstring>
#include <functional>

#include "render_fixture.h"

namespace vk::engine::testing {
namespace {

// One row of the camera table. The act runs on freshly reset views and returns the export's error
// code; eye, forward and up are what the current view must hold afterwards, for a refused call
// too. forward is not a unit vector: its length is the distance from the eye to the look point.
struct CameraCase {
  const char* name;
  std::function<uint16_t(EngineState&)> act;
  uint16_t error;
  Vec3 eye, forward, up;
};

class Views : public RenderTest {};

TEST_F(Views, InitialViewLooksNorthWithZUp) {
  const ViewRecord& v = engine.sharedView;
  // The camera exports write through engine.camera, which points at the shared view until
  // SelectView picks a window's.
  EXPECT_EQ(engine.camera, &engine.sharedView);
  EXPECT_TRUE(NearV(v.forward, {0, 1, 0}));
  EXPECT_TRUE(NearV(v.back, {0, -1, 0}));
  EXPECT_TRUE(NearV(v.right, {1, 0, 0}));
  EXPECT_TRUE(NearV(v.up, {0, 0, 1}));
  EXPECT_FLOAT_EQ(v.fieldOfView, kPi / 2);
  EXPECT_EQ(v.orthographic, 0);
  // The near and far distances sit in the world's light, not in the view record, so they are
  // checked apart from it.
  EXPECT_FLOAT_EQ(engine.world.light.nearCurrent, 0.1f);
  EXPECT_FLOAT_EQ(engine.world.light.farCurrent, 1000.0f);
  EXPECT_FLOAT_EQ(engine.world.light.backgroundNear, 0.01f);
  EXPECT_FLOAT_EQ(engine.world.light.backgroundFar, 1e7f);
}

TEST_F(Views, CameraExportsTable) {
  // Sine and cosine of 45 degrees, about 0.7071. The elevation row looks 2 metres along 45
  // degrees, so its forward is (0, 1.414, 1.414) while its unit up is (0, -0.707, 0.707).
  const float c45 = std::sqrt(0.5f);
  const CameraCase cases[] = {
      {"look straight up falls back to the alternative up",
       [](EngineState& e) {
         // The line of sight runs along the preferred up (0, 0, 1), which then gives no sideways
         // direction, so the alternative up (0, 1, 0) takes its place.
         return LookAt(e, {0, 0, 0}, {0, 0, 10});
       },
       0,
       {0, 0, 0},
       {0, 0, 10},
       {0, 1, 0}},
      {"view angles 0, 0, 0 look along +y one metre",
       [](EngineState& e) { return SetViewAngles(e, 0, 0, 0); },
       0,
       {0, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      {"view angles 90, 0, 5 look along +x",
       [](EngineState& e) { return SetViewAngles(e, 90, 0, 5); },
       0,
       {0, 0, 0},
       {5, 0, 0},
       {0, 0, 1}},
      {"positive elevation looks up",
       [](EngineState& e) { return SetViewAngles(e, 0, 45, 2); },
       0,
       {0, 0, 0},
       {0, 2 * c45, 2 * c45},
       {0, -c45, c45}},
      {"move: right, forward, up along the camera",
       [](EngineState& e) { return MoveEye(e, 1, 2, 3); },
       0,
       {1, 2, 3},
       {0, 1, 0},
       {0, 0, 1}},
      {"pan about the preferred up turns right",
       [](EngineState& e) { return PanView(e, 0, 90); },
       0,
       {0, 0, 0},
       {1, 0, 0},
       {0, 0, 1}},
      {"pan about the right vector tilts up",
       [](EngineState& e) { return PanView(e, 1, -90); },
       0,
       {0, 0, 0},
       {0, 0, 1},
       {0, -1, 0}},
      {"pivot kind 2 keeps up and swings in the camera's horizontal plane",
       [](EngineState& e) {
         // The look point, eye plus forward, is the fixed centre. The eye goes from (0, -10, 0) to
         // (-10, 0, 0), still 10 metres from the origin, and forward becomes (10, 0, 0).
         LookAt(e, {0, -10, 0}, {0, 0, 0});
         return PivotView(e, 2, 90);
       },
       0,
       {-10, 0, 0},
       {10, 0, 0},
       {0, 0, 1}},
      {"pivot kind 1 swings over the top",
       [](EngineState& e) {
         // Same start, but the turn is about the camera's right vector: the eye climbs to (0, 0,
         // 10) and the old up, +z, tips over to +y.
         LookAt(e, {0, -10, 0}, {0, 0, 0});
         return PivotView(e, 1, 90);
       },
       0,
       {0, 0, 10},
       {0, 0, -10},
       {0, 1, 0}},
      {"pivot kind 0 about the z axis",
       [](EngineState& e) {
         // The eye and the look point are both at height 5, and the height survives the turn. The
         // negative angle takes the eye to +x, where 90 degrees of kind 2 took it to -x.
         LookAt(e, {0, -10, 5}, {0, 0, 5});
         return PivotView(e, 0, -90);
       },
       0,
       {10, 0, 5},
       {-10, 0, 0},
       {0, 0, 1}},
      {"roll: clockwise seen from the look point's side",
       [](EngineState& e) { return RollView(e, 90); },
       0,
       {0, 0, 0},
       {0, 1, 0},
       {-1, 0, 0}},
      {"eye moves, direction stays",
       [](EngineState& e) {
         // forward is kept as a vector rather than the look point as a place, so the look point
         // shifts along with the eye, to (3, 5, 5).
         return SetEye(e, {3, 4, 5});
       },
       0,
       {3, 4, 5},
       {0, 1, 0},
       {0, 0, 1}},
      {"no direction at all is refused and leaves the view",
       [](EngineState& e) {
         // A zero vector must be refused before anything is stored: forward is still the initial
         // (0, 1, 0) afterwards.
         return SetViewDirection(e, {0, 0, 0});
       },
       vk::kBadViewDirection,
       {0, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      {"no up off the line of sight: 15, with the new forward kept",
       [](EngineState& e) {
         // Both up vectors lie on the line of sight, so neither can give a right vector. The call
         // fails after forward is stored, and up keeps its old value.
         SetUpVectors(e, {0, 0, 2}, {0, 0, 1});
         return SetViewDirection(e, {0, 0, -3});
       },
       vk::kBadViewDirection,
       {0, 0, 0},
       {0, 0, -3},
       {0, 0, 1}},
      {"pan kind 2",
       [](EngineState& e) { return PanView(e, 2, 10); },
       vk::kBadPanMode,
       {0, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      {"pivot kind 3",
       [](EngineState& e) { return PivotView(e, 3, 10); },
       vk::kBadPivotMode,
       {0, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
  };
  for (const CameraCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected values are worked out from the initial view, eye at the origin looking along
    // +y, so a row must not inherit the view the row before it left.
    ResetViews(engine);
    EXPECT_EQ(c.act(engine), c.error);
    const ViewRecord& v = current();
    EXPECT_TRUE(NearV(v.eye, c.eye, 1e-4f));
    EXPECT_TRUE(NearV(v.forward, c.forward, 1e-4f));
    EXPECT_TRUE(NearV(v.up, c.up, 1e-4f));
    // Skipped for refused calls: the row that keeps its new forward ends with (0, 0, -3) beside up
    // (0, 0, 1), which is no basis.
    if (c.error == 0) {
      // The rows stay a right-handed unit basis, and the translation terms follow the eye.
      EXPECT_NEAR(Length(v.right), 1, 1e-5);
      EXPECT_NEAR(Dot(v.right, v.up), 0, 1e-5);
      // The order of the product fixes the handedness. In the initial view (1, 0, 0) x (0, 0, 1)
      // is (0, -1, 0), which is back; a mirrored basis would give forward.
      EXPECT_TRUE(NearV(Cross(v.right, v.up), v.back, 1e-4f));
      // The terms are stored in the order back, up, right. After the move to (1, 2, 3) they are 2,
      // -3 and -1.
      EXPECT_NEAR(v.translation[0], -Dot(v.eye, v.back), 1e-4);
      EXPECT_NEAR(v.translation[1], -Dot(v.eye, v.up), 1e-4);
      EXPECT_NEAR(v.translation[2], -Dot(v.eye, v.right), 1e-4);
    }
  }
}

TEST_F(Views, BehindTwiceRestoresTheViewExactly) {
  // Uneven numbers and a roll, so that a basis worked out anew would probably differ in its last
  // bits. The comparison below passes only if two turns leave no rounding at all.
  LookAt(engine, {1.5f, -7.25f, 2}, {-3, 11, 0.5f});
  RollView(engine, 17);
  const ViewRecord before = current();
  EXPECT_EQ(TurnBehind(engine), 0);
  EXPECT_TRUE(NearV(current().forward, -before.forward));
  EXPECT_EQ(TurnBehind(engine), 0);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&before, &current(), sizeof before), 0);
}

TEST_F(Views, UpVectorsAreNormalisedAndRecomputeNothing) {
  const ViewRecord before = current();
  // (0, 0, 3) is stored as (0, 0, 1), but a zero vector has no length to divide by and is accepted
  // as zero. The view stays as it was, since the up vectors are only used when a later call sets a
  // direction.
  EXPECT_EQ(SetUpVectors(engine, {0, 0, 3}, {0, 0, 0}), 0);
  EXPECT_TRUE(NearV(r().preferredUp, {0, 0, 1}));
  EXPECT_TRUE(NearV(r().alternativeUp, {0, 0, 0}));
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&before, &current(), sizeof before), 0);
}

TEST_F(Views, GetViewReportsStraightDown) {
  ASSERT_EQ(LookAt(engine, {0, 0, 10}, {0, 0, 0}), 0);
  ViewReport report{};
  // The caller must fill in size before the call; GetView refuses a record of another length.
  report.size = sizeof report;
  report.unused = 0xBEEF;
  ASSERT_EQ(GetView(engine, nullptr, &report), 0);
  EXPECT_FLOAT_EQ(report.elevation, -90);
  // Looking straight down, forward has no horizontal part to read a bearing from, so 180 is a
  // fixed convention of the report.
  EXPECT_FLOAT_EQ(report.azimuth, 180);
  EXPECT_FLOAT_EQ(report.eye[2], 10);
  // The look point is eye plus forward: 10 - 10 = 0.
  EXPECT_FLOAT_EQ(report.lookPoint[2], 0);
  EXPECT_FLOAT_EQ(report.fieldOfView, 90);
  EXPECT_EQ(report.unused, 0xBEEF);  // not written
}

TEST_F(Views, GetViewReportsBearingsAndElevations) {
  struct Case {
    float azimuth, elevation;
  };
  // A round trip through the view's vectors. Bearings west of north must come back negative, -170
  // and not 190, and 80 degrees of elevation still leaves enough horizontal part to recover the
  // bearing.
  for (Case c : {Case{0, 0}, Case{90, 10}, Case{-90, -20}, Case{135, 30}, Case{-170, 0}, Case{45, 80}}) {
    SetViewAngles(engine, c.azimuth, c.elevation, 3);
    ViewReport report{};
    report.size = sizeof report;
    ASSERT_EQ(GetView(engine, nullptr, &report), 0);
    EXPECT_NEAR(report.azimuth, c.azimuth, 1e-3) << c.azimuth << " " << c.elevation;
    EXPECT_NEAR(report.elevation, c.elevation, 1e-3) << c.azimuth << " " << c.elevation;
  }
}

TEST_F(Views, ErrorsOfTheViewExports) {
  ViewReport report{};
  report.size = 80;
  EXPECT_EQ(GetView(engine, nullptr, &report), vk::kStructureIsIncorrectLength);
  report.size = sizeof report;
  EXPECT_EQ(GetView(engine, Window(9), &report), vk::kBadWindowHandle);
  // A null source means the shared view, which exists, yet the copy is still refused while no
  // window has a record. Once SelectView has made one, a source window without a record is the
  // error instead.
  EXPECT_EQ(CopyView(engine, nullptr, Window(1)), vk::kBadWindowHandle);  // no record at all yet
  EXPECT_EQ(SelectView(engine, Window(1)), 0);
  EXPECT_EQ(CopyView(engine, Window(2), Window(1)), vk::kBadWindowHandle);  // the source has none
  // 7 is neither answer, so the 0 checked at the end shows that the call wrote its result.
  int16_t animating = 7;
  EXPECT_EQ(ModelStatus(engine, 5, &animating), vk::kInvalidOrUndefinedModelValue);
  EXPECT_EQ(ModelStatus(engine, 0, &animating), 0);
  EXPECT_EQ(animating, 0);
}

TEST_F(Views, WindowsKeepTheirOwnViews) {
  LookAt(engine, {0, -5, 2}, {0, 0, 2});
  ASSERT_EQ(SelectView(engine, Window(1)), 0);  // per-window views on: each window took the view
  RenderWindow* one = FindWindowRecord(r(), Window(1));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(engine.camera, &one->view);
  EXPECT_EQ(one->bit, 1u);
  EXPECT_TRUE(NearV(one->view.eye, {0, -5, 2}));
  // The exports now act on window 1's own record, so the shared view keeps the eye it had before.
  LookAt(engine, {10, 0, 1}, {0, 0, 1});
  EXPECT_TRUE(NearV(engine.sharedView.eye, {0, -5, 2}));

  // Window 2 has no record yet: the copy makes one, in the second place. The pointer to window 1's
  // record is used again below, so adding a record must not move the others.
  ASSERT_EQ(CopyView(engine, Window(1), Window(2)), 0);
  RenderWindow* two = FindWindowRecord(r(), Window(2));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->bit, 2u);
  EXPECT_TRUE(NearV(two->view.eye, {10, 0, 1}));
  ASSERT_EQ(CopyView(engine, nullptr, Window(1)), 0);
  EXPECT_TRUE(NearV(one->view.eye, {0, -5, 2}));

  ViewReport report{};
  report.size = sizeof report;
  ASSERT_EQ(GetView(engine, Window(2), &report), 0);
  EXPECT_FLOAT_EQ(report.eye[0], 10);
  // From (10, 0, 1) towards (0, 0, 1) the camera looks along -x, due west.
  EXPECT_NEAR(report.azimuth, -90, 1e-4);
  ASSERT_EQ(SelectView(engine, nullptr), 0);
  EXPECT_EQ(engine.camera, &engine.sharedView);
}

TEST_F(Views, TheThirtySecondWindowHasNoBit) {
  for (int n = 1; n <= 33; ++n) {
    RenderWindow* record = nullptr;
    ASSERT_EQ(WindowRecord(engine, Window(n), &record), 0);
    // The bit follows the place: place 1 has 1, place 3 has 4, place 31 has 0x40000000. Bit 31 is
    // left out because the visibility masks use it as their own mark, so later places get 0.
    EXPECT_EQ(record->bit, n <= 31 ? 1u << (n - 1) : 0u) << n;
  }
  ASSERT_EQ(Scene("CUBE"), 0);
  // With a bit of 0 the window cannot be named in a mask, so the call has to fail rather than
  // change nothing silently.
  EXPECT_EQ(ShowObject(engine, Window(32), 0, 0, 1), vk::kTooManyWindowsToRestrictObjectVisibility);
  EXPECT_EQ(ShowObject(engine, Window(31), 0, 0, 1), 0);
  // A freed record is taken again, with the bit of its place.
  ASSERT_EQ(FreeWindow(engine, Window(3)), 0);
  RenderWindow* again = nullptr;
  // Window 40 takes the third place, which window 3 gave up, hence bit 1 << 2 = 4.
  ASSERT_EQ(WindowRecord(engine, Window(40), &again), 0);
  EXPECT_EQ(again->bit, 4u);
}

TEST_F(Views, ShowObjectSetsVisibilityMasks) {
  ASSERT_EQ(Scene("OBJECT 7 {\n CUBE\n}\nOBJECT 8 {\n CUBE\n}"), 0);
  const auto& objects = engine.world.store.objects;
  ASSERT_EQ(objects.size(), 2u);
  RenderWindow* record = nullptr;
  ASSERT_EQ(WindowRecord(engine, Window(1), &record), 0);
  ASSERT_EQ(WindowRecord(engine, Window(2), &record), 0);
  // Cleared after the set-up, so that what is read below was set by ShowObject alone.
  engine.world.store.pending = 0;

  EXPECT_EQ(ShowObject(engine, nullptr, 7, 0, 0), 0);  // nothing to do without a window
  EXPECT_EQ(engine.world.store.pending, 0u);
  EXPECT_EQ(ShowObject(engine, Window(1), 7, 0, 1), 0);
  // The top bit says the object is restricted to the windows whose bits are set, here window 1. A
  // mask of 0 means no restriction, so object 8 still shows everywhere.
  EXPECT_EQ(objects[0].visibility, 0x80000001u);
  EXPECT_EQ(objects[1].visibility, 0u);
  EXPECT_EQ(engine.world.store.pending, 3u);
  EXPECT_EQ(ShowObject(engine, Window(2), 7, 0, 1), 0);
  EXPECT_EQ(objects[0].visibility, 0x80000003u);
  // Hiding clears only window 1's bit, 0x80000003 to 0x80000002. The top bit stays, or the object
  // would count as unrestricted.
  EXPECT_EQ(ShowObject(engine, Window(1), 7, -1, 0), 0);
  EXPECT_EQ(objects[0].visibility, 0x80000002u);
  EXPECT_EQ(ShowObject(engine, Window(1), 0, 0, 0), 0);  // neither id nor group: nothing
  EXPECT_EQ(objects[0].visibility, 0x80000002u);
  EXPECT_EQ(ShowObject(engine, nullptr, 7, 0, 1), 0);  // everywhere again
  EXPECT_EQ(objects[0].visibility, 0u);
}

TEST_F(Views, ExtentSkipsTextAndBackgroundObjects) {
  // Non-zero values to start with, so the zeros below prove that an empty scene is written out and
  // not just skipped.
  SceneExtent extent{1, 2, 3, 4, 5, 6};
  ASSERT_EQ(GetSceneExtent(engine, &extent), 0);
  EXPECT_EQ(extent.lowX, 0);
  EXPECT_EQ(extent.highX, 0);
  EXPECT_EQ(extent.lowY, 0);
  EXPECT_EQ(extent.highY, 0);
  EXPECT_EQ(extent.lowZ, 0);
  EXPECT_EQ(extent.highZ, 0);

  // PUSH and POP keep the scale and the background setting away from the second cube. If the first
  // one, scaled by 100, were counted, the extent would far exceed the limit of 10 below.
  ASSERT_EQ(Scene("PUSH\nSET BACKGROUND ON\nSCALE 100\nCUBE\nPOP\nMOVE 2, 3, 4\nCUBE"), 0);
  ASSERT_EQ(engine.world.store.objects.size(), 2u);
  ASSERT_EQ(GetSceneExtent(engine, &extent), 0);
  const SceneObject& cube = engine.world.store.objects[1];
  EXPECT_EQ(extent.lowX, cube.lowest.x);
  EXPECT_EQ(extent.highX, cube.highest.x);
  EXPECT_EQ(extent.lowZ, cube.lowest.z);
  EXPECT_EQ(extent.highZ, cube.highest.z);
  EXPECT_LT(extent.highX - extent.lowX, 10);  // the background cube is not counted
}

TEST_F(Views, PerspectiveAndOrthographicTakeTheirDistances) {
  EXPECT_EQ(SetOrthographic(engine, 25, 0.5f, 0), 0);
  EXPECT_EQ(current().orthographic, 1);
  EXPECT_EQ(current().orthographicSize, 25);
  EXPECT_FLOAT_EQ(engine.world.light.nearCurrent, 0.5f);
  EXPECT_FLOAT_EQ(engine.world.light.farCurrent, 1000.0f);  // the default for 0
  EXPECT_EQ(r().width, 65535);
  // A distance of 0 picks the default for that distance alone: near becomes 0.1 while far takes
  // the 200 given. The angle comes in degrees and is stored in radians.
  EXPECT_EQ(SetPerspective(engine, 60, 0, 200), 0);
  EXPECT_EQ(current().orthographic, 0);
  EXPECT_FLOAT_EQ(current().fieldOfView, 60 * kDegree);
  EXPECT_FLOAT_EQ(engine.world.light.nearCurrent, 0.1f);
  EXPECT_FLOAT_EQ(engine.world.light.farCurrent, 200.0f);
}

TEST_F(Views, ProjectionScalesFollowTheLongerSide) {
  struct Case {
    bool orthographic;
    int32_t width, height;
    float x, y;
  };
  // The longer side has the base scale and the shorter one is raised by the ratio of the sides. At
  // 90 degrees the base is 1 / tan(45) = 1, so 800x400 gives 1 and 800 / 400 = 2; the orthographic
  // size 10 gives 0.1 and 0.2.
  const Case cases[] = {
      {false, 800, 400, 1, 2},      {false, 400, 800, 2, 1},      {false, 500, 500, 1, 1},
      {true, 800, 400, 0.1f, 0.2f}, {true, 400, 800, 0.2f, 0.1f},
  };
  for (const Case& c : cases) {
    ViewRecord v;
    v.fieldOfView = kPi / 2;
    v.orthographic = c.orthographic ? 1 : 0;
    v.orthographicSize = 10;
    float x = 0, y = 0;
    ProjectionScales(v, 0.1f, c.width, c.height, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-5) << c.width << "x" << c.height << " " << c.orthographic;
    EXPECT_NEAR(y, c.y, 1e-5) << c.width << "x" << c.height << " " << c.orthographic;
  }
}

// A flight from (0, 0, 1) to (10, 0, 1) looking at (0, 50, 0) and (10, 50, 0).
class Flights : public RenderTest {
 protected:
  // The null count arrays stand for points that are not repeated, and the last two nulls for no up
  // path. Callers vary only the flags.
  uint16_t StraightPath(uint16_t flags = kFlightLookAtTarget) {
    FlightPathRecord f{};
    f.flags = flags;
    f.cameraPoints = 2;
    f.targetPoints = 2;
    return SetFlightPath(engine, &f, camera_, nullptr, target_, nullptr, nullptr, nullptr);
  }
  float camera_[6] = {0, 0, 1, 10, 0, 1};
  float target_[6] = {0, 50, 0, 10, 50, 0};
};

TEST_F(Flights, ViewClampsItsFraction) {
  EXPECT_EQ(FlightView(engine, 0.5f), vk::kUndefinedFlightPath);
  ASSERT_EQ(StraightPath(), 0);
  ASSERT_EQ(FlightView(engine, -1), 0);
  EXPECT_TRUE(NearV(current().eye, {0, 0, 1}));
  // forward is the target less the eye at the same fraction: (0, 50, 0) - (0, 0, 1).
  EXPECT_TRUE(NearV(current().forward, {0, 50, -1}));
  ASSERT_EQ(FlightView(engine, 2), 0);
  EXPECT_TRUE(NearV(current().eye, {10, 0, 1}));
  // Between two points the curve is a straight line, so a quarter of the way is x = 2.5.
  ASSERT_EQ(FlightView(engine, 0.25f), 0);
  EXPECT_TRUE(NearV(current().eye, {2.5f, 0, 1}));
}

TEST_F(Flights, PathErrors) {
  FlightPathRecord f{};
  f.reserved = 1;
  f.cameraPoints = f.targetPoints = 2;
  EXPECT_EQ(SetFlightPath(engine, &f, camera_, nullptr, target_, nullptr, nullptr, nullptr), vk::kBadFlightData);
  f.reserved = 0;
  // Counts of zero would leave the camera path without a single point.
  const int16_t none[2] = {0, 0};
  EXPECT_EQ(SetFlightPath(engine, &f, camera_, none, target_, nullptr, nullptr, nullptr), vk::kBadFlightData);
  // upEnd is still 0, so the up path would start after its end, and it has no points either.
  f.upStart = 0.2f;
  EXPECT_EQ(SetFlightPath(engine, &f, camera_, nullptr, target_, nullptr, nullptr, nullptr), vk::kBadFlightData);
  f = FlightPathRecord{};
  // With this flag the call may leave out the camera points, but it looks up the trap, and no
  // scene here defines number 3.
  f.flags = kFlightRideClay;
  f.trap = 3;
  f.targetPoints = 2;
  EXPECT_EQ(SetFlightPath(engine, &f, nullptr, nullptr, target_, nullptr, nullptr, nullptr), vk::kUndefinedTrap);
  // A failed call leaves no paths; a null record clears them.
  EXPECT_EQ(FlightView(engine, 0), vk::kUndefinedFlightPath);
  ASSERT_EQ(StraightPath(), 0);
  EXPECT_EQ(SetFlightPath(engine, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FlightView(engine, 0), vk::kUndefinedFlightPath);
  EXPECT_EQ(FlightAuto(engine, Window(1), 0, 1, 1, nullptr), vk::kUndefinedFlightPath);
}

TEST_F(Flights, RepeatedPointsPullTheCurve) {
  std::vector<Vec3> path;
  const float points[6] = {0, 0, 0, 10, 0, 0};
  // The first point is entered three times, so the curve has four control points and leans towards
  // the first one.
  const int16_t counts[2] = {3, 1};
  ASSERT_TRUE(BuildFlightPoints(points, counts, 2, &path));
  ASSERT_EQ(path.size(), 4u);
  // Weights at t = 0.5 over four points: 1/8, 3/8, 3/8, 1/8; only the last is at 10.
  EXPECT_TRUE(NearV(AverageFlightPoints(path, 0.5f), {1.25f, 0, 0}));
  EXPECT_TRUE(NearV(AverageFlightPoints(path, 0), {0, 0, 0}));
  EXPECT_TRUE(NearV(AverageFlightPoints(path, 1), {10, 0, 0}));
  // A long path neither underflows nor overflows: the curve between two ends is the straight line.
  std::vector<Vec3> many(2000, Vec3{0, 0, 0});
  // Half the points are at 0 and half at 4, so by symmetry the middle is 2. Plain binomial weights
  // would fail here: 0.5 to the power 1999 is below the range of a double, and the middle
  // coefficients are above it.
  for (size_t i = 1000; i < many.size(); ++i) many[i] = {4, 0, 0};
  EXPECT_TRUE(NearV(AverageFlightPoints(many, 0.5f), {2, 0, 0}, 1e-3f));
}

TEST_F(Flights, UpPathHoldsItsEndsOutsideItsFractions) {
  FlightPathRecord f{};
  f.flags = kFlightLookAtTarget;
  f.cameraPoints = f.targetPoints = f.upPoints = 2;
  f.upStart = 0.25f;
  f.upEnd = 0.75f;
  const float up[6] = {0, 0, 1, 1, 0, 0};
  ASSERT_EQ(SetFlightPath(engine, &f, camera_, nullptr, target_, nullptr, up, nullptr), 0);
  ASSERT_EQ(FlightView(engine, 0.1f), 0);
  // Not exactly 1: forward is (0, 50, -1) here, and up is squared against it, which leaves z at
  // about 0.9998.
  EXPECT_NEAR(current().up.z, 1, 1e-3);
  ASSERT_EQ(FlightView(engine, 0.9f), 0);
  EXPECT_NEAR(current().up.x, 1, 1e-3);  // rolled onto its side
}

TEST_F(Flights, WithoutLookFlagTheDirectionComesFromTheFirstCameraPoint) {
  ASSERT_EQ(StraightPath(0), 0);
  ASSERT_EQ(FlightView(engine, 1), 0);
  EXPECT_TRUE(NearV(current().eye, {10, 0, 1}));
  // With the look flag the end of this path would give (0, 50, -1), since the eye would be taken
  // at its current place.
  EXPECT_TRUE(NearV(current().forward, {10, 50, -1}));  // end target less the first camera point
}

// The callback is a plain function that receives only the window, so its results go into globals,
// and a test that counts calls must reset the count first.
int g_done = 0;
void* g_doneWindow = nullptr;
void VKAPI Done(void* window) {
  ++g_done;
  g_doneWindow = window;
}

TEST_F(Flights, AutomaticFlightRunsOnTheWindowsClock) {
  g_done = 0;
  ASSERT_EQ(StraightPath(), 0);
  ASSERT_EQ(SelectView(engine, nullptr), 0);  // per-window views: the flight moves the window's own
  // The flight takes its start time from this clock. Later steps pass their own times in
  // milliseconds, so 11000 is one second into the flight.
  windows.now = 10000;
  ASSERT_EQ(FlightAuto(engine, Window(1), 0, 1, 2, Done), 0);
  RenderWindow* record = FindWindowRecord(r(), Window(1));
  ASSERT_NE(record, nullptr);
  ViewRecord& view = DrawingView(engine, *record);
  EXPECT_TRUE(NearV(view.eye, {0, 0, 1}));
  UpdateFlightCamera(engine, *record, 11000);  // half the flight (2 s, plus a millisecond)
  EXPECT_NEAR(view.eye.x, 5, 0.01);
  EXPECT_EQ(g_done, 0);
  // 2001 ms after the start, the first moment at which the flight is over. The rate of 0 then
  // marks the window as having no flight, which keeps the later update from calling back again.
  UpdateFlightCamera(engine, *record, 12001);
  EXPECT_TRUE(NearV(view.eye, {10, 0, 1}));
  EXPECT_EQ(record->flightRate, 0);
  EXPECT_EQ(g_done, 1);
  EXPECT_EQ(g_doneWindow, Window(1));
  UpdateFlightCamera(engine, *record, 20000);
  EXPECT_EQ(g_done, 1);

  // Backwards, replaced before its end: the old callback is told first.
  ASSERT_EQ(FlightAuto(engine, Window(1), 1, 0, 4, Done), 0);
  EXPECT_LT(record->flightRate, 0);
  // The clock was never moved on from 10000, so this is 2 of the 4 seconds, and x has come back
  // from 10 to 5.
  UpdateFlightCamera(engine, *record, windows.now + 2000);
  EXPECT_NEAR(view.eye.x, 5, 0.01);
  // Equal start and end fractions leave nothing to animate: the view is set to x = 5 at once and
  // the callback comes within the call, without waiting for an update.
  ASSERT_EQ(FlightAuto(engine, Window(1), 0.5f, 0.5f, 4, Done), 0);
  EXPECT_EQ(g_done, 3);  // the replaced flight, then the one that had nothing to animate
  EXPECT_NEAR(view.eye.x, 5, 1e-4);
  EXPECT_EQ(record->flightRate, 0);
  // The current view was not touched by the window's flight.
  EXPECT_TRUE(NearV(current().eye, {0, 0, 0}));
}

TEST_F(Flights, WithoutPerWindowViewsTheSharedViewFlies) {
  ASSERT_EQ(StraightPath(), 0);
  windows.now = 500;
  ASSERT_EQ(FlightAuto(engine, Window(1), 0, 1, 1, nullptr), 0);
  RenderWindow* record = FindWindowRecord(r(), Window(1));
  ASSERT_NE(record, nullptr);
  // One second and a millisecond after 500. The null callback is allowed, and the flight still
  // reaches its end, this time in the shared view.
  UpdateFlightCamera(engine, *record, 1501);
  EXPECT_TRUE(NearV(engine.sharedView.eye, {10, 0, 1}));
}

}  // namespace
}  // namespace vk::engine::testing
