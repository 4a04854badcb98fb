/*
 * Builds the world the shot tests run in and works out, from vacuum parabolas alone, what a shot
 * there should do. SetUp gives the engine its air, shooter and two launched clays; ClayAt and
 * ClayVelocity repeat the same clays in closed form, so the numbers in both have to change
 * together. AimBeside turns a wanted miss into a gun direction, and Work follows such a direction
 * to the closest approach and derives the offset, pattern radius and view tangents that the tests
 * compare with the engine's results.
 */
#include "shot_fixture.h"

namespace vk::engine::testing {

namespace {

constexpr double kCrossElevation = 15 * kDegrees;
const V3 kStill{0, 30, 1.5};
const V3 kCrossStart{-15, 30, 1};

// Gives the radius, half of the diameters named here: 27.5 m gives (0.3 * 7.5 / 15 + 0.75) / 2 =
// 0.45 m. Both branches meet at 0.375 m for 20 m.
double PatternModel(double L) {
  // 0.75 m at 20 m and 1.05 m at 35 m, a straight line through both beyond the near one.
  return L > 20 ? ((1.05 - 0.75) * (L - 20) / 15 + 0.75) / 2 : L * 0.75 / 40;
}

}  // namespace

void ShotFixture::SetUp() {
  EnvironmentFixture::SetUp();
  PhysicalRecord air = StillAir();
  air.gravity = static_cast<float>(kG);
  air.airDensity = 1e-9f;  // kept as given: clay and charge fly vacuum parabolas
  air.speedOfSound = 340;
  air.pelletDragLow = 0.45f;
  air.pelletDragHigh = 0.65f;
  air.pelletDragMach = 1;
  air.pelletDragBase = 3;
  ASSERT_EQ(SetPhysical(state, &air), 0);
  ShooterRecord shooter = Shooter();
  shooter.barrelLength = static_cast<float>(kBarrelLength);
  shooter.barrelCount = 2;
  BarrelEntry barrels[2] = {{12, 0, 0}, {12, 0.01f, 0.02f}};
  ASSERT_EQ(SetShooter(state, &shooter, barrels), 0);
  state.shotLock = std::make_unique<StdEngineLock>();

  TrapViewRecord view{20, {0, 0, 1.5f}, 180};
  TrapDefinition still{};
  still.size = 70;
  still.trap = kStillTrap;
  still.position[1] = 30;
  still.position[2] = 1.5f;
  still.flags = kTrapPoint;
  ASSERT_EQ(DefineTrap(state, &still), 0);
  TrapDefinition crossing{};
  crossing.size = 70;
  crossing.trap = kCrossingTrap;
  ToArray({-15, 30, 1}, crossing.position);
  ToArray({15, 30, 1}, crossing.target);
  crossing.speedOrMeasuringDistance = 20;
  crossing.elevationOrMeasuredHeight = 15;
  crossing.flags = kTrapAngle;
  ASSERT_EQ(DefineTrap(state, &crossing), 0);
  // Launched as the launch does it: the clay, the flight, the flag.
  for (uint32_t trap : {kStillTrap, kCrossingTrap}) {
    ASSERT_EQ(SetTrapView(state, trap, &view), 0);
    TrapState& row = state.traps[trap];
    ASSERT_EQ(SetTrapParameters(row, StandardClay()), 0);
    if (trap == kCrossingTrap) {
      ASSERT_EQ(ComputeTrapFlight(state, row, 0, 0, row.elevation, 0), 0);
    }
    // No flight is computed for the still clay, so its axis is set by hand; the break test takes
    // it as vertical.
    if (trap == kStillTrap) row.model.axis = {0, 0, 1};
    row.flags |= kRowLaunched;
  }
}

ShotRecord ShotFixture::Record(float time, uint16_t options, uint32_t size) {
  ShotRecord r = StandardCartridge(size);
  r.shotTime = time;
  r.options = options;
  return r;
}

// Any trap but the still one is taken as the crossing clay, and nothing stops it at the ground: t
// has to lie within the flight.
V3 ShotFixture::ClayAt(uint32_t trap, double t) {
  if (trap == kStillTrap) return kStill;
  double v = 20;
  return {kCrossStart.x + v * std::cos(kCrossElevation) * t, kCrossStart.y,
          kCrossStart.z + v * std::sin(kCrossElevation) * t - kG * t * t / 2};
}

V3 ShotFixture::ClayVelocity(uint32_t trap, double t) {
  if (trap == kStillTrap) return {};
  return {20 * std::cos(kCrossElevation), 0, 20 * std::sin(kCrossElevation) - kG * t};
}

namespace {

V3 Muzzle(V3 gun) { return Eye() + gun * kBarrelLength; }
V3 ChargeAt(V3 gun, double t) { return Muzzle(gun) + gun * (kMuzzleVelocity * t) + V3{0, 0, -kG * t * t / 2}; }
V3 ChargeVelocity(V3 gun, double t) { return gun * kMuzzleVelocity + V3{0, 0, -kG * t}; }

}  // namespace

Expected Work(uint32_t trap, double t0, V3 gun) {
  auto distance = [&](double t) { return Len(ShotFixture::ClayAt(trap, t0 + t) - ChargeAt(gun, t)); };
  Expected e;
  e.tau = Minimum(distance, 0, 1);  // golden-section search
  e.centre = ChargeAt(gun, e.tau);
  e.clay = ShotFixture::ClayAt(trap, t0 + e.tau);
  e.velocity = ChargeVelocity(gun, e.tau);
  // The clay's offset from the charge's path, square to its motion.
  double s = Len(e.velocity);
  V3 u = Unit(e.velocity);
  // Seen from one second of motion behind the centre, the clay's sideways distance is scaled to
  // the plane through the centre: with s = 400, 0.603 m at 402 m along becomes 0.6 m.
  V3 fromBack = e.clay - (e.centre - e.velocity);
  double along = Dot3(u, fromBack);
  e.offset = s * Len(fromBack - u * along) / along;
  // Path length: the arc of the parabola, by Simpson's rule.
  const int n = 400;
  for (int j = 0; j < n; ++j) {
    double a = e.tau * j / n, b = e.tau * (j + 1) / n;
    e.pathLength +=
        (b - a) / 6 *
        (Len(ChargeVelocity(gun, a)) + 4 * Len(ChargeVelocity(gun, (a + b) / 2)) + Len(ChargeVelocity(gun, b)));
  }
  e.radius = PatternModel(e.pathLength);
  // The pattern centre seen from the eye, in the view square to the line of sight to the clay.
  V3 back = Unit(Eye() - e.clay);
  V3 right = Unit(Cross3({0, 0, 1}, back));
  V3 up = Cross3(back, right);
  double depth = Dot3(back, Eye() - e.centre);
  e.x = Dot3(right, e.centre - Eye()) / depth;
  e.y = Dot3(up, e.centre - Eye()) / depth;
  e.range = Len(Eye() - e.clay);
  return e;
}

V3 AimBeside(uint32_t trap, double t0, V3 direction, double distance) {
  V3 gun = Unit(ShotFixture::ClayAt(trap, t0) - Eye());
  double tau = Len(ShotFixture::ClayAt(trap, t0) - Eye()) / kMuzzleVelocity;
  for (int i = 0; i < 100; ++i) {
    V3 relative = ShotFixture::ClayVelocity(trap, t0 + tau) - ChargeVelocity(gun, tau);
    // At the closest approach the gap is square to the relative velocity, so only that part of
    // direction is used; otherwise distance would not be the smallest gap.
    V3 side = direction - Unit(relative) * Dot3(direction, Unit(relative));
    V3 target = ShotFixture::ClayAt(trap, t0 + tau) + (Len(side) > 0 ? Unit(side) * distance : V3{});
    // Adding back the fall during tau leaves the straight part of the flight, gun *
    // kMuzzleVelocity * tau, so its length gives the next tau.
    V3 path = target - Muzzle(gun) + V3{0, 0, kG * tau * tau / 2};
    tau = Len(path) / kMuzzleVelocity;
    gun = Unit(path);
  }
  return gun;
}

}  // namespace vk::engine::testing
