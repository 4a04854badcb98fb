/*
 * Computes reference trajectories with a simple point-mass model under drag, gravity and
 * crosswind. A drag table is read from a CSV file, Fly integrates the motion until the bullet is a
 * given distance from the muzzle, and ZeroElevation calls Fly repeatedly to find the angle that
 * brings it to height 0.
 */
#include "ballistics/tests/point_mass.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace reference {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDryAirGasConstant = 287.05;  // J/(kg K)
constexpr double kHeatCapacityRatio = 1.4;
constexpr double kPoundPerSquareInch = 703.0696;  // kg/m2 in 1 lb/in2

struct State {
  double x, y, z, vx, vy, vz;
};

}  // namespace

// Interpolates linearly and needs at least two rows in ascending Mach order. The search stops at
// the last segment, so values outside the table extend the nearest one: for Mach 0, 1, 2 and m =
// 3, i is 1 and f is 2.
double DragTable::At(double m) const {
  size_t i = 0;
  while (i + 2 < mach.size() && m > mach[i + 1]) ++i;
  const double f = (m - mach[i]) / (mach[i + 1] - mach[i]);
  return cd[i] + f * (cd[i + 1] - cd[i]);
}

DragTable ReadDragTable(const std::string& path, const std::string& column) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  std::stringstream header(line);
  for (std::string cell; std::getline(header, cell, ',');) names.push_back(cell);
  size_t col = 0;
  while (col < names.size() && names[col] != column) ++col;
  if (col == names.size()) throw std::runtime_error("no column " + column);
  DragTable t;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream row(line);
    std::vector<double> v;
    for (std::string cell; std::getline(row, cell, ',');) v.push_back(std::stod(cell));
    // Mach is taken from the first column whatever its heading; only the drag column is looked up
    // by name.
    t.mach.push_back(v[0]);
    t.cd.push_back(v[col]);
  }
  return t;
}

Impact Fly(const DragTable& table, const Conditions& air, const Shot& shot, double range) {
  const double T = air.temperatureC + 273.15;
  const double rho = air.pressure / (kDryAirGasConstant * T);
  const double c = std::sqrt(kHeatCapacityRatio * kDryAirGasConstant * T);
  // International gravity formula at sea level.
  const double phi = air.latitudeDeg * kPi / 180.0;
  const double g = 9.780327 * (1 + 0.0053024 * std::pow(std::sin(phi), 2) - 0.0000058 * std::pow(std::sin(2 * phi), 2));
  // Drag deceleration = rho V^2 Cd_std(M) pi / (8 BC), BC as mass per squared diameter.
  const double k = rho * kPi / (8.0 * shot.bc * kPoundPerSquareInch);
  auto deriv = [&](const State& s) {
    // Drag acts on the velocity relative to the air. A crosswind of 5 gives rz = 5 at the muzzle,
    // which pushes the bullet towards negative z.
    const double rx = s.vx, ry = s.vy, rz = s.vz + air.crossWind;
    const double v = std::sqrt(rx * rx + ry * ry + rz * rz);
    const double a = k * table.At(v / c) * v;
    return State{s.vx, s.vy, s.vz, -a * rx, -a * ry - g, -a * rz};
  };
  auto add = [](const State& s, const State& d, double h) {
    return State{s.x + h * d.x, s.y + h * d.y, s.z + h * d.z, s.vx + h * d.vx, s.vy + h * d.vy, s.vz + h * d.vz};
  };
  auto step = [&](const State& s, double h) {
    const State k1 = deriv(s), k2 = deriv(add(s, k1, h / 2)), k3 = deriv(add(s, k2, h / 2)), k4 = deriv(add(s, k3, h));
    State n = s;
    n.x += h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x);
    n.y += h / 6 * (k1.y + 2 * k2.y + 2 * k3.y + k4.y);
    n.z += h / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z);
    n.vx += h / 6 * (k1.vx + 2 * k2.vx + 2 * k3.vx + k4.vx);
    n.vy += h / 6 * (k1.vy + 2 * k2.vy + 2 * k3.vy + k4.vy);
    n.vz += h / 6 * (k1.vz + 2 * k2.vz + 2 * k3.vz + k4.vz);
    return n;
  };
  const double y0 = shot.startHeight;
  // Straight-line distance from the muzzle, not x alone, so the range follows the slope of the
  // shot.
  auto distance = [&](const State& s) { return std::sqrt(s.x * s.x + (s.y - y0) * (s.y - y0) + s.z * s.z); };
  State s{0, y0, 0, shot.muzzleVelocity * std::cos(shot.elevation), shot.muzzleVelocity * std::sin(shot.elevation), 0};
  const double h = 0.0002;
  double t = 0;
  State prev = s;
  while (distance(s) < range) {
    prev = s;
    s = step(s, h);
    t += h;
  }
  // Cut the last step back to the range.
  double lo = 0, hi = h;
  // Halves the step 60 times, keeping lo just short of the range and hi at or past it.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (distance(step(prev, mid)) < range ? lo : hi) = mid;
  }
  s = step(prev, lo);
  // t already includes the whole last step, so h is taken off and the part actually flown, lo, is
  // added.
  return Impact{s.x, s.y, s.z, t - h + lo, std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz)};
}

// Bisects between -0.05 and 0.05 rad, raising the angle while the impact is below 0. The answer
// must lie in that span, or the search closes in on one end. The shot is a copy, so the caller's
// elevation stays.
double ZeroElevation(const DragTable& table, const Conditions& air, Shot shot, double zeroRange) {
  double lo = -0.05, hi = 0.05;
  for (int i = 0; i < 60; ++i) {
    shot.elevation = (lo + hi) / 2;
    const Impact p = Fly(table, air, shot, zeroRange);
    (p.y < 0 ? lo : hi) = shot.elevation;
  }
  return (lo + hi) / 2;
}

}  // namespace reference
