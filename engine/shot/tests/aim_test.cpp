// The aim check and the muzzle calibration: the miss on each surface worked out here from the
// sight point the imager gives, the muzzle on and off the gun line, the head that is used, the
// angles the calibration stores and those a failed one keeps.
#include "aim.h"

#include <cmath>

#include "charge.h"
#include "heads.h"
#include "room.h"
#include "shot_fixture.h"

namespace vk::engine::testing {
namespace {

constexpr int16_t kCentreX = 356, kCentreY = 292;  // the gun on the laser's spot
constexpr float kPiF = 3.1415927f;

struct AimTest : ShotFixture {
  void SetUp() override {
    ShotFixture::SetUp();
    // Side walls 4 m deep, so that targets can lie on them too.
    RoomRecord room = PlainRoom();
    room.leftWallDepth = room.rightWallDepth = 4;
    ASSERT_EQ(SetRoom(state, &room), 0);
    ASSERT_EQ(state.env.word, kEnvComplete);
  }
  static AimRequest Request(float x, float y, uint16_t surface, float elevation = 0, uint16_t barrel = 0) {
    AimRequest r{};
    r.x = x;
    r.y = y;
    r.surface = surface;
    r.elevation = elevation;
    r.spotX = kCentreX;
    r.spotY = kCentreY;
    r.head = 1;
    r.barrel = barrel;
    return r;
  }
  V3 EyePoint() const {
    const ShooterRecord& s = state.env.shooter;
    return {s.eyeAcross, s.eyeHeight, s.eyeDistance};
  }
  // The target in the room frame, from its surface coordinates (measured from the eye).
  V3 Target(const AimRequest& r) const {
    const V3 E = EyePoint();
    switch (r.surface) {
      case kSurfaceFront:
        return {E.x + r.x, E.y + r.y, 0};
      case kSurfaceCeiling:
        return {E.x + r.x, 3, E.z + r.y};
      case kSurfaceLeft:
        return {-2, E.y + r.y, E.z - r.x};
      default:
        return {2, E.y + r.y, E.z + r.x};
    }
  }
  // Where head 1's imager, turned to show the target, sees the gun's spot.
  V3 SightPoint(const AimRequest& r) {
    LaserAim aim;
    EXPECT_EQ(ComputeLaserPosition(state, r.x, r.y, r.surface, 0, 0, &aim, false), 0);
    Vec3 P;
    EXPECT_EQ(ComputeAimGeometry(state, 0, aim.pan, aim.tilt, r.spotX, r.spotY, 0xFFFF, &P), 0);
    return D(P);
  }
  // The miss along the surface's two axes, worked out here for the plain eye-to-point line.
  void ExpectedMiss(const AimRequest& r, double lateral, double out[2]) {
    const V3 E = EyePoint(), P = SightPoint(r), T = Target(r);
    const V3 d = Unit(P - E);
    const V3 right = Unit(Cross3(d, {0, 1, 0}));
    const V3 up = Unit(Cross3(right, d));
    const V3 s = Unit(d + up * std::tan(r.elevation * kDegrees) + right * std::tan(lateral * kDegrees));
    BarrelEntry b{};
    if (r.barrel != 0) b = state.env.barrels[r.barrel - 1];
    const V3 M = E + d * kBarrelLength + right * b.lateral - up * b.vertical;
    double along;
    switch (r.surface) {
      case kSurfaceFront:
        along = -M.z / s.z;
        break;
      case kSurfaceCeiling:
        along = (3 - M.y) / s.y;
        break;
      case kSurfaceLeft:
        along = (-2 - M.x) / s.x;
        break;
      default:
        along = (2 - M.x) / s.x;
        break;
    }
    const V3 miss = M + s * along - T;
    const double first[4] = {miss.x, miss.x, -miss.z, miss.z};
    const double second[4] = {miss.y, miss.z, miss.y, miss.y};
    out[0] = first[r.surface];
    out[1] = second[r.surface];
  }
};

TEST_F(AimTest, TheMissOnEachSurface) {
  struct Case {
    const char* name;
    AimRequest request;
    float lateral;
  } cases[] = {
      {"front wall", Request(0.3f, 0.2f, kSurfaceFront, 2, 2), 1},
      {"ceiling", Request(0.2f, -2.5f, kSurfaceCeiling, 1.5f, 2), -0.5f},
      {"left wall", Request(2, 0.2f, kSurfaceLeft, 1, 1), 0.5f},
      {"right wall", Request(-1.5f, -0.2f, kSurfaceRight, 3, 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AimRequestEx r{};
    r.size = sizeof r;
    r.request = c.request;
    r.flags = kAimEyeLine;
    r.lateral = c.lateral;
    ASSERT_EQ(AimEx(state, &r), 0);
    double expected[2];
    ExpectedMiss(c.request, c.lateral, expected);
    EXPECT_NEAR(r.request.errorFirst, expected[0], 1e-4);
    EXPECT_NEAR(r.request.errorSecond, expected[1], 1e-4);
    EXPECT_GT(std::hypot(expected[0], expected[1]), 0.02) << "the angles carry the line off the target";
  }
}

// Barrel 0 puts the muzzle on the gun line; a barrel of the request puts it beside and below by
// that barrel's offsets, which the miss then shows.
TEST_F(AimTest, TheRequestsBarrelMovesTheMuzzle) {
  AimRequest none = Request(0.3f, 0.2f, kSurfaceFront, 0, 0);
  AimRequest second = Request(0.3f, 0.2f, kSurfaceFront, 0, 2);
  ASSERT_EQ(ComputeAim(state, &none, 0, 0), 0);
  ASSERT_EQ(ComputeAim(state, &second, 0, 0), 0);
  // On the line from the eye: the miss is only the sight point's own distance from the target.
  const V3 P = SightPoint(none), T = Target(none);
  EXPECT_NEAR(none.errorFirst, P.x - T.x, 1e-4);
  EXPECT_NEAR(none.errorSecond, P.y - T.y, 1e-4);
  EXPECT_NEAR(second.errorFirst - none.errorFirst, 0.01, 2e-4);
  EXPECT_NEAR(second.errorSecond - none.errorSecond, -0.02, 2e-4);
}

TEST_F(AimTest, Refusals) {
  AimRequest r = Request(0.3f, 0.2f, kSurfaceFront, 0, 3);
  EXPECT_EQ(ComputeAim(state, &r, 0, 0), vk::kBarrelNumberIsInvalid);
  r = Request(0.3f, 0.2f, kSurfaceFront);
  r.head = 3;
  EXPECT_EQ(ComputeAim(state, &r, 0, 0), vk::kInvalidHeadNumber);
  AimRequestEx small{};
  small.size = 30;
  small.request = Request(0.3f, 0.2f, kSurfaceFront);
  EXPECT_EQ(AimEx(state, &small), vk::kStructureIsIncorrectLength);
  // A head whose imager has no camera model gives no sight point, and so no answer.
  const HeadGeometry kept = state.heads[0].geometry;
  state.heads[0].geometry.cameraCount = 0;
  r = Request(0.3f, 0.2f, kSurfaceFront);
  r.errorFirst = r.errorSecond = 7;
  EXPECT_EQ(ComputeAim(state, &r, 0, 0), vk::kInsufficientCameraCalibrationData);
  EXPECT_EQ(r.errorFirst, 7);
  state.heads[0].geometry = kept;
  r = Request(0.3f, 0.2f, kSurfaceFront);
  r.elevation = std::nanf("");
  EXPECT_EQ(ComputeAim(state, &r, 0, 0), vk::kInvalidDistanceValue);
  state.env.word &= static_cast<uint16_t>(~kEnvSimulator);
  r = Request(0.3f, 0.2f, kSurfaceFront);
  EXPECT_EQ(ComputeAim(state, &r, 0, 0), vk::kEnvironmentNotDefined);
}

// A unit with one usable head uses it whatever the request says; with two, 1 and 2 only.
TEST_F(AimTest, TheHeadThatLooks) {
  struct Case {
    bool present[2];
    uint16_t head;
    uint16_t error;
  } cases[] = {{{true, false}, 0, 0},
               {{true, false}, 3, 0},
               {{true, true}, 0, vk::kInvalidHeadNumber},
               {{true, true}, 3, vk::kInvalidHeadNumber},
               {{true, true}, 2, 0},
               {{false, false}, 1, 0}};
  for (const Case& c : cases) {
    state.link.headPresent[0] = c.present[0];
    state.link.headPresent[1] = c.present[1];
    AimRequest r = Request(0.3f, 0.2f, kSurfaceFront);
    r.head = c.head;
    EXPECT_EQ(ComputeAim(state, &r, 0, 0), c.error) << c.head;
    MuzzleCalibration m{kCentreX, kCentreY, 0, 0, c.head, 0};
    EXPECT_EQ(CalibrateMuzzle(state, &m), c.error) << c.head;
  }
}

// At the sight point straight along the barrel's offsets the angles are exactly pi; beyond the
// lateral one the first angle passes pi and comes back a whole turn.
TEST_F(AimTest, MuzzleAnglesFromASightPoint) {
  state.env.shooter.barrelInUse = 1;  // the second barrel: 0.01 m right, 0.02 m below
  const V3 E = EyePoint();
  float a1 = 0, a2 = 0;
  ASSERT_EQ(MuzzleAnglesFromSightPoint(state, {static_cast<float>(E.x) + 0.01f, static_cast<float>(E.y) - 0.02f, 1},
                                       &a1, &a2),
            0);
  EXPECT_EQ(a1, kPiF);
  EXPECT_EQ(a2, kPiF);
  const double depth = E.z - 1 - kBarrelLength;
  ASSERT_EQ(
      MuzzleAnglesFromSightPoint(state, {static_cast<float>(E.x) - 0.09f, static_cast<float>(E.y) + 0.1f, 1}, &a1, &a2),
      0);
  EXPECT_NEAR(a1, kPiF - std::atan(-0.1 / depth) - 2 * kPiF, 1e-6);
  EXPECT_NEAR(a2, kPiF - std::atan(0.12 / depth), 1e-6);
  EXPECT_EQ(MuzzleAnglesFromSightPoint(state, {0, 1.6f, static_cast<float>(E.z - kBarrelLength)}, &a1, &a2),
            vk::kBarrelIsTooLong);
}

TEST_F(AimTest, CalibrationStoresTheAnglesAndAFailedOneKeepsThem) {
  MuzzleCalibration m{kCentreX, kCentreY, 0, 0, 1, 0};
  ASSERT_EQ(CalibrateMuzzle(state, &m), 0);
  LaserAim aim;
  ASSERT_EQ(ComputeLaserPosition(state, 0, 0, kSurfaceFront, 0, 0, &aim, false), 0);
  Vec3 P;
  ASSERT_EQ(ComputeAimGeometry(state, 0, aim.pan, aim.tilt, kCentreX, kCentreY, 0xFFFF, &P), 0);
  float a1, a2;
  ASSERT_EQ(MuzzleAnglesFromSightPoint(state, P, &a1, &a2), 0);
  EXPECT_EQ(m.angle1, a1);
  EXPECT_EQ(m.angle2, a2);
  EXPECT_EQ(state.env.shooter.muzzleAngle1, a1);
  EXPECT_EQ(state.env.shooter.muzzleAngle2, a2);

  MuzzleCalibrationEx x{kCentreX, kCentreY, 0.3f, 0.2f, kSurfaceFront, 1, 0, 0};
  ASSERT_EQ(CalibrateMuzzleEx(state, &x), 0);
  EXPECT_EQ(state.env.shooter.muzzleAngle1, x.angle1);
  EXPECT_EQ(state.env.shooter.muzzleAngle2, x.angle2);
  // Worked out here from the two points: the sight point and the target (angles a whole turn
  // apart are the same).
  {
    AimRequest r = Request(0.3f, 0.2f, kSurfaceFront);
    const V3 E = EyePoint(), v = SightPoint(r) - E, u = Unit(Target(r) - E);
    const V3 right = Unit(Cross3(u, {0, 1, 0})), up = Unit(Cross3(right, u));
    const V3 q = v - u * kBarrelLength;  // the barrel in use lies on the sight line
    const double turn = 2 * 3.14159265358979;
    EXPECT_NEAR(std::remainder(x.angle1 - (kPiF - std::atan(Dot3(q, right) / Dot3(q, u))), turn), 0, 1e-5);
    EXPECT_NEAR(std::remainder(x.angle2 - (kPiF - std::atan(Dot3(q, up) / Dot3(q, u))), turn), 0, 1e-5);
    EXPECT_LE(x.angle1, kPiF);
    EXPECT_LE(x.angle2, kPiF);
  }

  // Failures keep the angles: a barrel reaching past the sight point, a spot that gives no
  // sight point.
  const float kept1 = state.env.shooter.muzzleAngle1, kept2 = state.env.shooter.muzzleAngle2;
  state.env.shooter.barrelLength = 4.5f;
  MuzzleCalibration tooLong{kCentreX, kCentreY, 0, 0, 1, 0};
  EXPECT_EQ(CalibrateMuzzle(state, &tooLong), vk::kBarrelIsTooLong);
  MuzzleCalibrationEx tooLongEx{kCentreX, kCentreY, 0.3f, 0.2f, kSurfaceFront, 1, 0, 0};
  EXPECT_EQ(CalibrateMuzzleEx(state, &tooLongEx), vk::kBarrelIsTooLong);
  state.env.shooter.barrelLength = static_cast<float>(kBarrelLength);
  const HeadGeometry camera = state.heads[0].geometry;
  state.heads[0].geometry.cameraCount = 0;
  MuzzleCalibration lost{kCentreX, kCentreY, 0, 0, 1, 0};
  EXPECT_EQ(CalibrateMuzzle(state, &lost), vk::kInsufficientCameraCalibrationData);
  MuzzleCalibrationEx lostEx{kCentreX, kCentreY, 0.3f, 0.2f, kSurfaceFront, 1, 0, 0};
  EXPECT_EQ(CalibrateMuzzleEx(state, &lostEx), vk::kInsufficientCameraCalibrationData);
  state.heads[0].geometry = camera;
  EXPECT_EQ(state.env.shooter.muzzleAngle1, kept1);
  EXPECT_EQ(state.env.shooter.muzzleAngle2, kept2);
  state.env.word &= static_cast<uint16_t>(~kEnvRoom);
  EXPECT_EQ(CalibrateMuzzle(state, &m), vk::kEnvironmentNotDefined);
  EXPECT_EQ(CalibrateMuzzleEx(state, &x), vk::kEnvironmentNotDefined);
}

}  // namespace
}  // namespace vk::engine::testing
