// Drawn paths: a crossing clay in near-vacuum air (a parabola), its shot's charge and gun line
// built by hand, drawn as lines, curtains and markers; the exports' checks; deletion.
#include <cmath>
#include <functional>

#include "anchor.h"
#include "charge.h"
#include "drawings.h"
#include "environment_records.h"
#include "flight.h"
#include "render_fixture.h"
#include "room.h"
#include "scene_store.h"
#include "test_support.h"
#include "traps.h"

namespace vk::engine::testing {
namespace {

constexpr uint32_t kClay = 1, kStill = 2;
constexpr float kBarrel = 0.7f;
constexpr uint16_t kRed = 5, kGreen = 6, kBlue = 7, kUndefined = 40;

class Drawings : public RenderTest {
 protected:
  void SetUp() override {
    engine.setup = DefaultSetup();
    PhysicalRecord air = StillAir();
    air.gravity = 9.81f;
    air.airDensity = 1e-9f;
    air.speedOfSound = 340;
    air.pelletDragLow = 0.45f;
    air.pelletDragHigh = 0.65f;
    air.pelletDragMach = 1;
    air.pelletDragBase = 3;
    SimulatorRecord sim = NominalSimulator();
    RoomRecord room = PlainRoom();
    ShooterRecord shooter = Shooter();
    shooter.barrelLength = kBarrel;
    BarrelEntry barrel = Barrel();
    ASSERT_EQ(SetPhysical(engine, &air), 0);
    ASSERT_EQ(SetSimulator(engine, &sim, nullptr), 0);
    ASSERT_EQ(SetRoom(engine, &room), 0);
    ASSERT_EQ(SetShooter(engine, &shooter, &barrel), 0);
    ASSERT_EQ(Scene("RGB 255, 0, 0 AS 5\nRGB 0, 255, 0 AS 6\nRGB 0, 0, 255 AS 7"), 0);

    TrapViewRecord view{20, {0, 0, 1.5f}, 180};
    TrapDefinition crossing{};
    crossing.size = 70;
    crossing.trap = kClay;
    ToArray({-15, 30, 1}, crossing.position);
    ToArray({15, 30, 1}, crossing.target);
    crossing.speedOrMeasuringDistance = 20;
    crossing.elevationOrMeasuredHeight = 15;
    crossing.flags = kTrapAngle;
    ASSERT_EQ(DefineTrap(engine, &crossing), 0);
    TrapDefinition still{};
    still.size = 70;
    still.trap = kStill;
    still.position[1] = 30;
    still.position[2] = 1.5f;
    still.flags = kTrapPoint;
    ASSERT_EQ(DefineTrap(engine, &still), 0);
    for (uint32_t trap : {kClay, kStill}) {
      ASSERT_EQ(SetTrapView(engine, trap, &view), 0);
      TrapState& row = engine.traps[trap];
      ASSERT_EQ(SetTrapParameters(row, StandardClay()), 0);
      if (trap == kClay) {
        ASSERT_EQ(ComputeTrapFlight(engine, row, 0, 0, row.elevation, 0), 0);
      }
      row.flags |= kRowLaunched;
    }
    // A shot straight along the line of sight, shown for 1.5 s.
    TrapState& row = Row();
    ShotState& shot = row.shot;
    shot.gunDirection = shot.shotDirection = Normalise(Vec3{0.6f, 0.8f, 0.1f});
    shot.muzzleVelocity = 400;
    shot.dragBase = 0;
    ASSERT_EQ(BuildShotPath(engine, row, barrel, {0, 30, 1}, 400), 0);
    shot.displayEndTime = 1.5f;
    shot.displayEndRange = 100;
    row.flags |= kRowShotHeld;
  }

  TrapState& Row() { return engine.traps[kClay]; }
  static DrawClayRecord Record(uint16_t parts, float start = 0, float end = 1, uint16_t points = 20) {
    DrawClayRecord d{};
    d.size = sizeof d;
    d.parts = parts;
    d.points = points;
    d.stipplePattern = 0xF0F0;
    d.stippleRepeat = 2;
    d.lineColour = kRed;
    d.curtainColour = kGreen;
    d.markerColour = kBlue;
    d.curtainTranslucency = 0.5f;
    d.markerSize = 0;
    d.markerSpacing = 0.1f;
    d.start = start;
    d.end = end;
    return d;
  }
  uint16_t Draw(DrawClayRecord* d, uint16_t kind, uint32_t* number = nullptr) {
    uint32_t n = 0;
    const uint16_t e = DrawSceneItem(engine, Row(), d, kind, &n);
    if (number != nullptr) *number = n;
    return e;
  }
  std::vector<const SceneObject*> Objects(uint32_t number) {
    std::vector<const SceneObject*> out;
    for (const SceneObject& o : engine.world.store.objects)
      if (o.objectNumber == number) out.push_back(&o);
    return out;
  }
  std::vector<Vec3> Vertices(const SceneObject& o) {
    const auto& v = engine.world.store.vertices;
    return std::vector<Vec3>(v.begin() + o.firstVertex, v.begin() + o.firstVertex + o.vertexCount);
  }
  float HorizontalOf(float t) { return ShotPositionAtTime(engine, Row(), t).horizontal; }
  static bool Near(Vec3 a, Vec3 b, float tolerance) { return Length(a - b) <= tolerance; }
};

TEST_F(Drawings, LinePointsNumbersAndRanges) {
  // 31 points for n = 20 from 0 to 1.5 s, the last at 1.5.
  DrawClayRecord d = Record(kDrawLine);
  uint32_t number = 0;
  ASSERT_EQ(Draw(&d, kItemShot, &number), 0);
  EXPECT_EQ(number, 0xFFFFFFFFu);
  auto line = Objects(number);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0]->vertexCount, 31u);
  EXPECT_EQ(line[0]->stipple, 2u * 65536 + 0xF0F0);
  EXPECT_EQ(line[0]->colour, kRed);
  EXPECT_TRUE(line[0]->flags & kObjectLineStrip);
  const FlightSample end = ShotPositionAtTime(engine, Row(), 1.5f);
  EXPECT_TRUE(Near(Vertices(*line[0]).back(), {end.x, end.y, end.z}, 1e-3f));

  struct Case {
    float start, end;
    uint16_t error;
    float startAfter, endAfter;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1},  // end 0 is the whole extent, and reads 1 afterwards
      {0.5f, 0.5f, vk::kInvalidTrajectoryDisplayRange, 0.5f, 0.5f},
      {0.6f, 0.4f, vk::kInvalidTrajectoryDisplayRange, 0.6f, 0.4f},
      {0, 1.01f, vk::kInvalidTrajectoryDisplayRange, 0, 1.01f},
      {-1.5f, 1, vk::kInvalidTrajectoryDisplayRange, -1.5f, 1},
      {NAN, 1, vk::kInvalidTrajectoryDisplayRange, NAN, 1},  // no number passes no range test
      {0, NAN, vk::kInvalidTrajectoryDisplayRange, 0, NAN},
  };
  for (const Case& c : cases) {
    DrawClayRecord r = Record(kDrawLine, c.start, c.end);
    const uint32_t before = engine.render->drawnObjects;
    EXPECT_EQ(Draw(&r, kItemShot), c.error) << c.start << " " << c.end;
    if (std::isnan(c.startAfter)) {
      EXPECT_TRUE(std::isnan(r.start));
    } else {
      EXPECT_EQ(r.start, c.startAfter);
    }
    if (std::isnan(c.endAfter)) {
      EXPECT_TRUE(std::isnan(r.end));
    } else {
      EXPECT_EQ(r.end, c.endAfter);
    }
    if (c.error != 0) {
      EXPECT_EQ(engine.render->drawnObjects, before) << "no number taken";
    }
  }
  // Numbers count down.
  EXPECT_EQ(engine.render->drawnObjects, 0xFFFFFFFEu);
  d = Record(0x8);  // markers by time alone: nothing built, a number taken
  const size_t objects = engine.world.store.objects.size();
  ASSERT_EQ(Draw(&d, kItemShot, &number), 0);
  EXPECT_EQ(number, 0xFFFFFFFDu);
  EXPECT_EQ(engine.world.store.objects.size(), objects);
  // Zero points per unit, a wrong size.
  d = Record(kDrawLine, 0, 1, 0);
  EXPECT_EQ(Draw(&d, kItemShot), vk::kZeroLineSegments);
  d = Record(kDrawLine);
  d.size = 40;
  EXPECT_EQ(Draw(&d, kItemShot), vk::kStructureIsIncorrectLength);
}

TEST_F(Drawings, NegativeStartsAreHorizontalDistances) {
  // The shot from where the charge has covered half its range at the display end.
  DrawClayRecord d = Record(kDrawLine, -0.5f, 1);
  uint32_t number = 0;
  ASSERT_EQ(Draw(&d, kItemShot, &number), 0);
  const Vec3 first = Vertices(*Objects(number)[0]).front();
  const ShotState& shot = Row().shot;
  const float R = HorizontalOf(shot.displayEndTime);
  const FlightSample muzzle = ShotPositionAtTime(engine, Row(), 0);
  EXPECT_NEAR(std::hypot(first.x - muzzle.x, first.y - muzzle.y) + muzzle.horizontal, R / 2, 0.05f);

  // The sight from -0.25 to -1: 0.25 to 1 of the display range, kept in the record.
  d = Record(kDrawLine, -0.25f, -1, 4);
  ASSERT_EQ(Draw(&d, kItemSight, &number), 0);
  EXPECT_EQ(d.start, 0.25f);
  EXPECT_EQ(d.end, 1.0f);
  const std::vector<Vec3> sight = Vertices(*Objects(number)[0]);
  const Vec3 S = Row().view.position, g = shot.gunDirection;
  EXPECT_TRUE(Near(sight.front(), S + g * (0.25f * 100 + kBarrel), 1e-3f));
  EXPECT_TRUE(Near(sight.back(), S + g * (100 + kBarrel), 1e-3f));
  EXPECT_EQ(sight.size(), 4u);  // 0.25, 0.5, 0.75, 1

  // A clay drawing ends with its segment: the landing is its last point.
  d = Record(kDrawLine, 0, 1, 20);
  ASSERT_EQ(Draw(&d, kItemClay, &number), 0);
  const std::vector<Vec3> clay = Vertices(*Objects(number)[0]);
  const FlightSegment& segment = Row().segments[0];
  EXPECT_LE(clay.size(), static_cast<size_t>(segment.endTime * 20) + 2);
  ClayPosition landing;
  ClayPositionAtTime(engine, Row(), segment.endTime, 0, &landing);
  EXPECT_TRUE(Near(clay.back(), landing.position, 1e-3f));
  EXPECT_TRUE(Near(clay.front(), {-15, 30, 1}, 1e-3f));
}

TEST_F(Drawings, Markers) {
  const float T = Row().segments[0].endTime;
  ClayPosition end;
  ClayPositionAtTime(engine, Row(), T, 0, &end);
  const float R = end.horizontal;
  struct Case {
    uint16_t parts;
    float end, spacing;
    size_t markers;
  };
  const Case cases[] = {
      // By distance the markers cover the whole horizontal extent, whatever the end.
      {kDrawMarkers, 0.5f, 5, static_cast<size_t>(R / 5) + 1},
      {kDrawMarkers, 1, 5, static_cast<size_t>(R / 5) + 1},
      // By time they end at the end parameter.
      {kDrawMarkers | kDrawMarkersByTime, 0.5f, 0.1f, static_cast<size_t>(T * 0.5f / 0.1f) + 1},
  };
  for (const Case& c : cases) {
    DrawClayRecord d = Record(c.parts, 0, c.end);
    d.markerSpacing = c.spacing;
    uint32_t number = 0;
    ASSERT_EQ(Draw(&d, kItemClay, &number), 0);
    const auto markers = Objects(number);
    EXPECT_EQ(markers.size(), c.markers) << c.parts << " " << c.end;
    // Size 0: vertical lines from the path down to the ground.
    for (const SceneObject* m : markers) {
      const std::vector<Vec3> v = Vertices(*m);
      ASSERT_EQ(v.size(), 2u);
      EXPECT_EQ(v[0].x, v[1].x);
      EXPECT_EQ(v[0].y, v[1].y);
      EXPECT_EQ(v[1].z, 0);
      EXPECT_EQ(m->colour, kBlue);
    }
  }
  // Size 0.05: ten-sided posts of radius 0.05 from the ground to the marker point.
  DrawClayRecord d = Record(kDrawMarkers | kDrawMarkersByTime, 0, 1);
  d.markerSize = 0.05f;
  d.markerSpacing = 0.5f;
  uint32_t number = 0;
  ASSERT_EQ(Draw(&d, kItemClay, &number), 0);
  const auto posts = Objects(number);
  ASSERT_EQ(posts.size(), static_cast<size_t>(T / 0.5f) + 1);
  ClayPosition at;
  ClayPositionAtTime(engine, Row(), 0.5f, 0, &at);
  const std::vector<Vec3> post = Vertices(*posts[1]);
  float top = 0, bottom = 1e9f;
  for (const Vec3& v : post) {
    EXPECT_NEAR(std::hypot(v.x - at.position.x, v.y - at.position.y), 0.05f, 1e-4f);
    top = std::fmax(top, v.z);
    bottom = std::fmin(bottom, v.z);
  }
  EXPECT_NEAR(top, at.position.z, 1e-4f);
  EXPECT_NEAR(bottom, 0, 1e-6f);

  // A spacing of 0 or none would never end: refused before a number is taken.
  for (float spacing : {0.0f, -1.0f, NAN}) {
    d = Record(kDrawMarkers);
    d.markerSpacing = spacing;
    const uint32_t before = engine.render->drawnObjects;
    const size_t objects = engine.world.store.objects.size();
    EXPECT_EQ(Draw(&d, kItemClay), vk::kInvalidTrajectoryDisplayRange) << spacing;
    EXPECT_EQ(engine.render->drawnObjects, before);
    EXPECT_EQ(engine.world.store.objects.size(), objects);
  }
}

// A gun line straight up or down, or shown to a range of 0, covers no horizontal distance: the
// line is drawn without markers, and nothing that is no number reaches the scene store.
TEST_F(Drawings, AGunLineWithoutHorizontalExtentHasNoMarkers) {
  struct Case {
    const char* name;
    Vec3 gun;
    float range;
  };
  const Case cases[] = {
      {"straight up", {0, 0, 1}, 100},
      {"straight down", {0, 0, -1}, 100},
      {"a range of 0", Normalise(Vec3{0.6f, 0.8f, 0.1f}), 0},
  };
  for (const Case& c : cases) {
    Row().shot.gunDirection = c.gun;
    Row().shot.displayEndRange = c.range;
    for (float size : {0.0f, 0.05f}) {
      DrawClayRecord d = Record(kDrawLine | kDrawMarkers);
      d.markerSize = size;
      ASSERT_EQ(DrawShot(engine, kClay, &d, true), 0) << c.name;
      EXPECT_EQ(Objects(d.object).size(), 1u) << c.name << ": the line alone";
    }
    for (const Vec3& v : engine.world.store.vertices)
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.name;
  }
}

TEST_F(Drawings, CurtainsAndColours) {
  DrawClayRecord d = Record(kDrawLine | kDrawCurtain, 0, 1, 10);
  uint32_t number = 0;
  ASSERT_EQ(Draw(&d, kItemClay, &number), 0);
  const auto objects = Objects(number);
  ASSERT_EQ(objects.size(), 2u);
  const SceneObject& curtain = *objects[1];
  EXPECT_EQ(curtain.colour, kGreen);
  EXPECT_EQ(curtain.translucency, 127);
  EXPECT_TRUE(curtain.flags & kPropTranslucent);
  EXPECT_EQ(curtain.flags & 3u, 2u);  // filled, both sides
  EXPECT_EQ(curtain.faceCount, objects[0]->vertexCount - 1);

  // An undefined curtain colour: the line stays, 10, and the scene error says why.
  d = Record(kDrawLine | kDrawCurtain);
  d.curtainColour = kUndefined;
  ASSERT_EQ(Draw(&d, kItemClay, &number), vk::kUndefinedColourNumber);
  number = engine.render->drawnObjects;  // taken, though not reported
  EXPECT_EQ(engine.worldError.load(), kErrUndefinedColour);
  ASSERT_EQ(Objects(number).size(), 1u);
  EXPECT_EQ(Objects(number)[0]->colour, kRed);
  // A scene error left behind stops the next drawing as well.
  d = Record(kDrawLine);
  EXPECT_EQ(Draw(&d, kItemClay), vk::kUndefinedColourNumber);
  engine.worldError = 0;
  EXPECT_EQ(Draw(&d, kItemClay), 0);
}

TEST_F(Drawings, ShotsAndSightsThroughTheirExports) {
  DrawClayRecord d = Record(kDrawLine);
  ASSERT_EQ(DrawShot(engine, kClay, &d, false), 0);
  EXPECT_EQ(d.object, 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<uint32_t>(Row().shot.drawnShot), d.object);
  ASSERT_EQ(DrawShot(engine, kClay, &d, true), 0);
  EXPECT_EQ(static_cast<uint32_t>(Row().shot.drawnSight), 0xFFFFFFFEu);
  // Parts 0 deletes the drawn shot and forgets it; again, nothing is deleted.
  const size_t objects = engine.world.store.objects.size();
  d = Record(0);
  ASSERT_EQ(DrawShot(engine, kClay, &d, false), 0);
  EXPECT_EQ(Row().shot.drawnShot, 0);
  EXPECT_EQ(engine.world.store.objects.size(), objects - 1);
  EXPECT_TRUE(Objects(0xFFFFFFFF).empty());
  ASSERT_EQ(DrawShot(engine, kClay, &d, false), 0);
  EXPECT_EQ(engine.world.store.objects.size(), objects - 1);
  EXPECT_EQ(Objects(0xFFFFFFFE).size(), 1u);  // the sight stays

  // The checks.
  d = Record(kDrawLine);
  EXPECT_EQ(DrawShot(engine, 9, &d, false), vk::kUndefinedTrap);
  Row().flags &= static_cast<uint16_t>(~kRowShotHeld);
  EXPECT_EQ(DrawShot(engine, kClay, &d, false), vk::kUndefinedShot);
  Row().flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(DrawShot(engine, kClay, &d, true), vk::kUnlaunchedTrap);
  engine.env.word &= static_cast<uint16_t>(~kEnvShooter);
  EXPECT_EQ(DrawShot(engine, kClay, &d, false), vk::kEnvironmentNotDefined);
}

TEST_F(Drawings, ClaysThroughTheirExport) {
  DrawClayRecord d = Record(kDrawLine | kDrawCurtain);
  ASSERT_EQ(DrawClay(engine, kClay, &d), 0);
  const uint32_t first = d.object;
  EXPECT_EQ(static_cast<uint32_t>(Row().segments[0].sceneObject), first);
  EXPECT_EQ(Objects(first).size(), 2u);
  // Drawing again replaces the drawing; flags 0 only removes it.
  ASSERT_EQ(DrawClay(engine, kClay, &d), 0);
  EXPECT_TRUE(Objects(first).empty());
  d = Record(0);
  ASSERT_EQ(DrawClay(engine, kClay, &d), 0);
  EXPECT_TRUE(engine.world.store.objects.empty());
  EXPECT_EQ(Row().segments[0].sceneObject, 0);

  d = Record(kDrawLine);
  EXPECT_EQ(DrawClay(engine, kStill, &d), vk::kCantDrawStationaryTarget);
  // The falling bird: a game path, its data letting it fall, the fall computed.
  d = Record(kDrawLine | kDrawFallingBird);
  EXPECT_EQ(DrawClay(engine, kClay, &d), vk::kTrapIsNotAGamePath);
  Row().flags |= kRowGamePath;
  EXPECT_EQ(DrawClay(engine, kClay, &d), vk::kGameDataHasNoFall);
  Row().game.options = kGameDriftAndFall;
  EXPECT_EQ(DrawClay(engine, kClay, &d), vk::kFallingBirdNotComputed);
  // A fall as the falling bird leaves it: segment 1 from 1 s on the flight's own path.
  Row().segments[1] = Row().segments[0];
  Row().flags |= kRowFallingBird;
  ASSERT_EQ(DrawClay(engine, kClay, &d), 0);
  EXPECT_EQ(static_cast<uint32_t>(Row().segments[1].sceneObject), d.object);
  EXPECT_EQ(Objects(d.object).size(), 1u);
  EXPECT_EQ(Row().segments[0].sceneObject, 0);
}

TEST_F(Drawings, DeletingOneDrawingLeavesTheRest) {
  ASSERT_EQ(DeleteObjects(engine, 5, 0), kNothingDeleted);
  ASSERT_EQ(Scene("RGB 255, 0, 0 AS 5\nRGB 0, 255, 0 AS 6\nRGB 0, 0, 255 AS 7\nCOLOUR 5\nCUBE\nMOVE 3, 0, 0\nCUBE"), 0);
  ASSERT_EQ(DeleteObjects(engine, 5, 0), kNothingDeleted);
  DrawClayRecord a = Record(kDrawLine | kDrawCurtain), b = Record(kDrawLine | kDrawMarkers);
  b.markerSpacing = 0.25f;
  ASSERT_EQ(DrawClay(engine, kClay, &a), 0);
  ASSERT_EQ(DrawShot(engine, kClay, &b, false), 0);
  const SceneStore before = engine.world.store;
  ASSERT_EQ(DeleteObjects(engine, a.object, 0), 0);
  const SceneStore& after = engine.world.store;
  // The cubes and the shot's drawing are as they were, their vertices with them.
  std::vector<const SceneObject*> kept;
  for (const SceneObject& o : before.objects)
    if (o.objectNumber != a.object) kept.push_back(&o);
  ASSERT_EQ(after.objects.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const SceneObject& o = after.objects[i];
    ASSERT_EQ(o.vertexCount, kept[i]->vertexCount);
    EXPECT_EQ(o.objectNumber, kept[i]->objectNumber);
    for (uint32_t k = 0; k < o.vertexCount; ++k)
      EXPECT_TRUE(Near(after.vertices[o.firstVertex + k], before.vertices[kept[i]->firstVertex + k], 0));
  }
  EXPECT_EQ(DeleteObjects(engine, a.object, 0), kNothingDeleted);
  EXPECT_EQ(DeleteObjects(engine, 0, 0), 0);
  EXPECT_TRUE(engine.world.store.objects.empty());
  EXPECT_EQ(DeleteObjects(engine, 0, 0), 0);
}

// ---- Fitting the scene to the room ----

class Range : public Drawings {
 protected:
  uint16_t Bring(Vec3 point, RangeRequest* out) {
    *out = RangeRequest{};
    out->size = sizeof *out;
    out->point[0] = point.x, out->point[1] = point.y, out->point[2] = point.z;
    return BringIntoRange(engine, kClay, out);
  }
  bool InRange(Vec3 point) {
    float u = 0, v = 0;
    uint16_t surface = 0;
    return ProjectPointToRoom(engine, Row(), point, true, &u, &v, &surface) == 0;
  }
  void Turn(const Vec3& back, float degrees) {
    Row().view.back = RotateAboutAxis({0, 0, 1}, back, degrees * kDegree);
    ComputeTrapView(Row(), 0, 0);
  }
};

TEST_F(Range, APointInRangeIsNotTurned) {
  const Vec3 back = Row().view.back;
  RangeRequest r;
  ASSERT_EQ(Bring({1, 30, 2}, &r), 0);
  EXPECT_EQ(r.turn, 0);
  float u = 0, v = 0;
  uint16_t surface = 0;
  ASSERT_EQ(ProjectPointToRoom(engine, Row(), {1, 30, 2}, true, &u, &v, &surface), 0);
  EXPECT_EQ(r.u, u);
  EXPECT_EQ(r.v, v);
  EXPECT_EQ(r.surface, surface);
  EXPECT_TRUE(Near(Row().view.back, back, 1e-6f));
}

TEST_F(Range, APointToTheSideIsTurnedJustIntoRange) {
  const Vec3 back = Row().view.back;
  for (float side : {1.0f, -1.0f}) {
    Row().view.back = back;
    ComputeTrapView(Row(), 0, 0);
    const Vec3 point{side * 30, 4, 1.5f};
    ASSERT_FALSE(InRange(point));
    RangeRequest r;
    ASSERT_EQ(Bring(point, &r), 0) << side;
    EXPECT_NE(r.turn, 0);
    EXPECT_LT(std::fabs(r.turn), 180);
    // The turn found is the smallest: a little more is in range, a little less is not.
    Turn(back, r.turn + side * 0.01f);
    EXPECT_TRUE(InRange(point)) << r.turn;
    Turn(back, r.turn - side * 0.01f);
    EXPECT_FALSE(InRange(point)) << r.turn;
  }
}

TEST_F(Range, NoTurnReachesAPointBelowTheFloor) {
  const Vec3 back = Row().view.back;
  RangeRequest r;
  EXPECT_EQ(Bring({0.5f, 3, -200}, &r), vk::kOutOfSimulatorOrRoomRange);
  EXPECT_TRUE(Near(Row().view.back, back, 1e-6f));
  // The checks.
  r.size = 30;
  EXPECT_EQ(BringIntoRange(engine, kClay, &r), vk::kStructureIsIncorrectLength);
  r.size = sizeof r;
  EXPECT_EQ(BringIntoRange(engine, 9, &r), vk::kUndefinedTrap);
  Row().flags |= kRowBusy;
  EXPECT_EQ(BringIntoRange(engine, kClay, &r), vk::kTargetFromTrapIsBeingDisplayed);
  Row().flags &= static_cast<uint16_t>(~(kRowBusy | kRowLaunched));
  EXPECT_EQ(BringIntoRange(engine, kClay, &r), vk::kUnlaunchedTrap);
}

TEST_F(Range, AnchorHeights) {
  // The eye at 1.5 m (virtual) sees a point 10 m away and 1 m higher; in the room the shooter at
  // (0, 4) with the eye at 1.6 m sees the front wall 4 m away.
  struct Case {
    Vec3 point;
    float distance, wallValue;
    uint16_t kind;
    uint16_t error;
    float height;
  };
  const Case cases[] = {
      {{0, 10, 2.5f}, 0, 0, 0, 0, 1.6f + 1 * 4 / 10.0f},
      {{6, 8, 2.5f}, 0, 1, 0, 0, 1.6f + 1 * std::hypot(1.0f, 4.0f) / 10.0f},
      {{0, 10, 2.5f}, 2, 0, 0, 0, 1.6f + 0.2f},                         // the distance given
      {{0, 10, 2.5f}, 0, 3, 2, 0, 1.6f + std::hypot(2.0f, 1.0f) / 10},  // left wall at y = 3
      {{0, 10, 2.5f}, 0, -3, 3, 0, 1.6f + std::hypot(2.0f, 1.0f) / 10},
      {{0, 10, 2.5f}, 0, 2.5f, 0, vk::kInvalidWallDimension, 0},
      {{0, 10, 2.5f}, 0, 0, 1, vk::kWallTypeIsInvalid, 0},
      {{0, 10, 30}, 0, 0, 0, vk::kVerticalAnchorPointCantBeViewed, 0},  // above the ceiling
      {{0, 10, -30}, 0, 0, 0, vk::kVerticalAnchorPointCantBeViewed, 0},
      {{0, 0, 2.5f}, 0, 0, 0, vk::kAnchorPointAboveOrBelowEye, 0},  // straight above the eye
  };
  for (const Case& c : cases) {
    AnchorHeightRequest q{};
    q.size = sizeof q;
    q.eye[2] = 1.5f;
    q.point[0] = c.point.x, q.point[1] = c.point.y, q.point[2] = c.point.z;
    q.shooter[1] = 4;
    q.eyeHeight = 1.6f;
    q.distance = c.distance;
    q.wallValue = c.wallValue;
    q.kind = c.kind;
    q.height = -1;
    EXPECT_EQ(GetAnchorHeight(engine, &q), c.error) << c.point.x << " " << c.point.z << " kind " << c.kind;
    if (c.error == 0) {
      EXPECT_NEAR(q.height, c.height, 1e-5f) << c.point.x << " kind " << c.kind;
    } else {
      EXPECT_EQ(q.height, -1);
    }
  }
}

// ---- Anchoring ----

// Rooms built from a chosen stand: the shooter at R sees each virtual point at the wall point
// where the ray at its virtual bearing, turned by phi, meets the room's walls (front wall y = 0,
// side walls x = -2 and 2), at the height the virtual rise gives at that distance.
class Anchoring : public Drawings {
 protected:
  struct Stand {
    double x, y;
  };
  static constexpr float kEye = 1.6f;  // the shooter set-up's eye height
  AnchorPoint Seen(Vec3 p, Stand r, double phi) {
    const Vec3 v = Row().view.position;
    const double alpha = std::atan2(p.x - v.x, p.y - v.y) + phi;
    const double sx = std::sin(alpha), cy = std::cos(alpha);  // the room ray: (sx, -cy)
    AnchorPoint a{};
    ToArray(p, a.position);
    double distance = r.y / cy;
    const double x = r.x + distance * sx;
    if (cy > 0 && x > -2 && x < 2) {
      a.kind = 0;
      a.wallValue = static_cast<float>(x);
    } else {
      const double side = sx < 0 ? -2 : 2;
      distance = (side - r.x) / sx;
      a.kind = sx < 0 ? 2 : 3;
      a.wallValue = static_cast<float>(r.y - distance * cy);
    }
    a.height = static_cast<float>(kEye + (p.z - v.z) * distance / std::hypot(p.x - v.x, p.y - v.y));
    return a;
  }
  static AnchorRequest Request(Stand requested, uint16_t flags = 0) {
    AnchorRequest r{};
    r.size = sizeof r;
    r.requested[0] = static_cast<float>(requested.x);
    r.requested[1] = static_cast<float>(requested.y);
    r.eyeHeight = kEye;
    r.flags = flags;
    return r;
  }
  // Each anchor seen in the trap's view at the bearing its wall point has from the stand.
  void ExpectLinedUp(const AnchorPoint* anchors, int n, Stand r) {
    for (int i = 0; i < n; ++i) {
      float x = 0, y = 0;
      ASSERT_EQ(AnchorWallPoint(engine, anchors[i].kind, anchors[i].wallValue, &x, &y), 0);
      const Vec3 v = TrapViewCoordinates(Row(), FromArray(anchors[i].position));
      EXPECT_NEAR(std::atan2(v.y, -v.x), std::atan2(x - r.x, r.y - y), 1e-4) << "anchor " << i;
    }
  }
  Stand Shooter() const { return {engine.env.shooter.eyeAcross, engine.env.shooter.eyeDistance}; }
};

TEST_F(Anchoring, TheStandTheRoomWasBuiltFromIsFound) {
  const Stand chosen{0.3, 3.2};
  const double phi = 0.1;
  const Vec3 points[3] = {{-8, 20, 2}, {1, 25, 2.5f}, {9, 18, 1}};
  struct Case {
    int16_t count;
    Stand requested;
  } cases[] = {
      {3, {-1, 5}},     // two circles
      {2, chosen},      // one circle through the stand
      {-1, chosen},     // the height's circle
      {-2, {-1.5, 1}},  // a pair's circle and the height's
  };
  const TrapView kept = Row().view;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Row().view = kept;
    AnchorPoint anchors[3];
    for (int i = 0; i < 3; ++i) anchors[i] = Seen(points[i], chosen, phi);
    AnchorRequest r = Request(c.requested);
    ASSERT_EQ(Anchor(engine, kClay, c.count, anchors, &r), 0);
    EXPECT_NEAR(r.result[0], chosen.x, 1e-3);
    EXPECT_NEAR(r.result[1], chosen.y, 1e-3);
    EXPECT_NEAR(Shooter().x, chosen.x, 1e-3);
    EXPECT_NEAR(Shooter().y, chosen.y, 1e-3);
    ExpectLinedUp(anchors, std::abs(c.count), chosen);
    EXPECT_EQ(r.radius > 0, c.count == 2 || c.count == -1) << "one circle sought on";
  }
}

// Flag 0x100 with heights: the stand from the pair's circle alone, the view tilted so that the
// first anchor's virtual rise meets its room height (here 0.3 m higher than the ground gives).
TEST_F(Anchoring, HeightsTiltTheViewWith0x100) {
  const Stand chosen{0.3, 3.2};
  AnchorPoint anchors[2] = {Seen({-8, 20, 2}, chosen, 0.1), Seen({1, 25, 2.5f}, chosen, 0.1)};
  anchors[0].height += 0.3f;
  AnchorRequest r = Request(chosen, kAnchorTiltFromHeights);
  ASSERT_EQ(Anchor(engine, kClay, -2, anchors, &r), 0);
  EXPECT_NEAR(r.result[0], chosen.x, 1e-3);
  EXPECT_NEAR(r.result[1], chosen.y, 1e-3);
  float x = 0, y = 0;
  ASSERT_EQ(AnchorWallPoint(engine, anchors[0].kind, anchors[0].wallValue, &x, &y), 0);
  const double p = (2 - 1.5) / std::hypot(-8.0, 20.0);
  const double q = (anchors[0].height - kEye) / std::hypot(x - chosen.x, y - chosen.y);
  const double rise = std::tan(std::atan(q) - std::atan(p));
  EXPECT_GT(rise, 0.01);
  EXPECT_NEAR(Row().view.back.z, rise / std::sqrt(1 + rise * rise), 1e-4);
  // With a positive count the heights are not read, and the view stays level.
  r = Request(chosen);
  ASSERT_EQ(Anchor(engine, kClay, 2, anchors, &r), 0);
  EXPECT_EQ(Row().view.back.z, 0);
}

// Flag 0x1: the stand where the search line meets the pair's circle, the root nearest the
// line's start; a line that misses it gives 124 when it must be exact (0x4).
TEST_F(Anchoring, TheSearchLineMeetsTheCircle) {
  const Stand chosen{0.3, 3.2};
  AnchorPoint anchors[2] = {Seen({-8, 20, 2}, chosen, 0.1), Seen({1, 25, 2.5f}, chosen, 0.1)};
  AnchorRequest r = Request(chosen, kAnchorSearchLine);
  r.lineEnd[0] = 1.3f;
  r.lineEnd[1] = 3.2f;
  ASSERT_EQ(Anchor(engine, kClay, 2, anchors, &r), 0);
  EXPECT_NEAR(r.result[0], chosen.x, 1e-3);
  EXPECT_NEAR(r.result[1], chosen.y, 1e-3);
  struct Case {
    uint16_t flags;
    uint16_t error;
  } cases[] = {{kAnchorSearchLine | kAnchorExactLine, vk::kNoStandPositionOnLine},
               {kAnchorSearchLine | kAnchorExactLine | kAnchorUnboundedLine, vk::kNoStandPositionOnLine},
               {kAnchorSearchLine, 0}};
  for (const Case& c : cases) {
    // A short line beside the right wall, which the circle does not reach.
    r = Request({1.9, 0.1}, c.flags | kAnchorComputeOnly);
    r.lineEnd[0] = 1.9f;
    r.lineEnd[1] = 0.2f;
    EXPECT_EQ(Anchor(engine, kClay, 2, anchors, &r), c.error) << c.flags;
  }
}

TEST_F(Anchoring, OneAnchorTakesTheRequestedStandWithinTheRoom) {
  AnchorPoint anchor = Seen({2, 20, 1.5f}, {0, 4}, 0);
  AnchorRequest r = Request({3, 4.5});
  ASSERT_EQ(Anchor(engine, kClay, 1, &anchor, &r), 0);
  EXPECT_FLOAT_EQ(r.result[0], 2) << "against the right wall";
  EXPECT_FLOAT_EQ(r.result[1], 4.5f);
  EXPECT_EQ(r.radius, 0);
  ExpectLinedUp(&anchor, 1, {2, 4.5});
  // Limits of the request first, then the room.
  r = Request({-3, -1}, kAnchorLowX | kAnchorLowY);
  r.lowX = -1;
  r.lowY = 2;
  ASSERT_EQ(Anchor(engine, kClay, 1, &anchor, &r), 0);
  EXPECT_FLOAT_EQ(r.result[0], -1);
  EXPECT_FLOAT_EQ(r.result[1], 2);
}

TEST_F(Anchoring, FlagsThatOnlyComputeOrHoldToTheRequest) {
  AnchorPoint anchor = Seen({2, 20, 1.5f}, {0, 4}, 0);
  const TrapView before = Row().view;
  const Stand stand = Shooter();
  AnchorRequest r = Request({1, 3}, kAnchorComputeOnly);
  ASSERT_EQ(Anchor(engine, kClay, 1, &anchor, &r), 0);
  EXPECT_FLOAT_EQ(r.result[0], 1);
  EXPECT_EQ(Shooter().x, stand.x) << "0x800 changes nothing";
  EXPECT_EQ(Shooter().y, stand.y);
  EXPECT_TRUE(Near(Row().view.back, before.back, 0));
  struct Case {
    double x;
    uint16_t error;
  } cases[] = {{2.005, 0}, {2.02, vk::kUnusableRoomStandPosition}};
  for (const Case& c : cases) {
    r = Request({c.x, 3}, kAnchorAtRequested | kAnchorComputeOnly);
    EXPECT_EQ(Anchor(engine, kClay, 1, &anchor, &r), c.error) << c.x;
  }
}

TEST_F(Anchoring, AnchorsThatCannotBeMet) {
  const Stand chosen{0.3, 3.2};
  const Vec3 points[3] = {{-8, 20, 2}, {1, 25, 2.5f}, {9, 18, 1}};
  AnchorPoint anchors[3];
  for (int i = 0; i < 3; ++i) anchors[i] = Seen(points[i], chosen, 0.1);
  // The stand lies beyond the highest y allowed: within it the circles meet only at the middle
  // anchor's wall point.
  AnchorRequest r = Request({0, 2}, kAnchorHighY);
  r.highY = 3;
  EXPECT_EQ(Anchor(engine, kClay, 3, anchors, &r), vk::kNoStandPositionForAnchorPoints);
  // Left and right in the room the other way round than on the ground.
  AnchorPoint swapped[2] = {anchors[0], anchors[1]};
  std::swap(swapped[0].kind, swapped[1].kind);
  std::swap(swapped[0].wallValue, swapped[1].wallValue);
  r = Request(chosen);
  EXPECT_EQ(Anchor(engine, kClay, 2, swapped, &r), vk::kAnchorPointsCantBeViewed);
  // The one circle's stand beyond a limit: moved along the circle onto the limit, or (0x80) not.
  r = Request(chosen, kAnchorHighX);
  r.highX = 0;
  ASSERT_EQ(Anchor(engine, kClay, 2, anchors, &r), 0);
  EXPECT_NEAR(r.result[0], 0, 1e-5);
  EXPECT_NEAR(std::hypot(r.result[0] - r.centre[0], r.result[1] - r.centre[1]), r.radius, 1e-4);
  r = Request(chosen, kAnchorHighX | kAnchorNoMove);
  r.highX = 0;
  EXPECT_EQ(Anchor(engine, kClay, 2, anchors, &r), vk::kPreferredStandPositionOutOfRange);
}

TEST_F(Anchoring, RefusalsChangeNothing) {
  const AnchorPoint good = Seen({2, 20, 1.5f}, {0, 4}, 0);
  const AnchorPoint other = Seen({-3, 20, 1.5f}, {0, 4}, 0);
  struct Case {
    const char* name;
    std::function<void(int16_t&, AnchorPoint*, AnchorRequest&)> change;
    uint16_t error;
  } cases[] = {
      {"size", [](int16_t&, AnchorPoint*, AnchorRequest& r) { r.size = 60; }, vk::kStructureIsIncorrectLength},
      {"count 0", [](int16_t& n, AnchorPoint*, AnchorRequest&) { n = 0; },
       vk::kTheNumberOfAnchorPointsSpecifiedIsInvalid},
      {"count 4", [](int16_t& n, AnchorPoint*, AnchorRequest&) { n = 4; },
       vk::kTheNumberOfAnchorPointsSpecifiedIsInvalid},
      {"count -3", [](int16_t& n, AnchorPoint*, AnchorRequest&) { n = -3; },
       vk::kTheNumberOfAnchorPointsSpecifiedIsInvalid},
      {"wall kind", [](int16_t&, AnchorPoint* a, AnchorRequest&) { a[0].kind = 1; }, vk::kWallTypeIsInvalid},
      {"front wall", [](int16_t&, AnchorPoint* a, AnchorRequest&) { a[0].kind = 0, a[0].wallValue = 2.5f; },
       vk::kInvalidWallDimension},
      {"one wall point",
       [](int16_t&, AnchorPoint* a, AnchorRequest&) { a[1].kind = a[0].kind, a[1].wallValue = a[0].wallValue; },
       vk::kTheAnchorPointsSpecifiedAreInvalid},
      {"at the eye", [](int16_t&, AnchorPoint* a, AnchorRequest&) { a[1].position[0] = 0, a[1].position[1] = 0; },
       vk::kAnchorPointAboveOrBelowEye},
      {"limits",
       [](int16_t&, AnchorPoint*, AnchorRequest& r) { r.flags = kAnchorLowX | kAnchorHighX, r.lowX = 1, r.highX = 0; },
       vk::kTheRoomStandPositionLimitsAreInvalid},
  };
  const TrapView before = Row().view;
  const Stand stand = Shooter();
  for (const Case& c : cases) {
    int16_t count = 2;
    AnchorPoint anchors[2] = {good, other};
    AnchorRequest r = Request({1, 1});
    c.change(count, anchors, r);
    EXPECT_EQ(Anchor(engine, kClay, count, anchors, &r), c.error) << c.name;
    EXPECT_EQ(r.result[0], 0) << c.name;
    EXPECT_EQ(Shooter().x, stand.x) << c.name;
    EXPECT_EQ(Shooter().y, stand.y) << c.name;
    EXPECT_TRUE(Near(Row().view.back, before.back, 0)) << c.name;
  }
  AnchorPoint anchors[2] = {good, other};
  AnchorRequest r = Request({1, 1});
  EXPECT_EQ(Anchor(engine, 9, 2, anchors, &r), vk::kUndefinedTrap);
  Row().flags |= kRowBusy;
  EXPECT_EQ(Anchor(engine, kClay, 2, anchors, &r), vk::kTargetFromTrapIsBeingDisplayed);
  Row().flags &= static_cast<uint16_t>(~(kRowBusy | kRowViewSet));
  EXPECT_EQ(Anchor(engine, kClay, 2, anchors, &r), vk::kNoViewPositionAndDirectionIsDefinedForTheTrap);
  Row().flags |= kRowViewSet;
  engine.env.word &= static_cast<uint16_t>(~kEnvRoom);
  EXPECT_EQ(Anchor(engine, kClay, 2, anchors, &r), vk::kEnvironmentNotDefined);
  engine.env.word = kEnvComplete;
}

}  // namespace
}  // namespace vk::engine::testing
