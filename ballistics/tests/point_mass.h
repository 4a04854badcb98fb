// An independent reference for the flight tests: the textbook point-mass trajectory in double
// precision with a small fixed fourth-order Runge-Kutta step, its own atmosphere, gravity and
// drag-table reading. It shares no code with the library.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace reference {

struct DragTable {
  std::vector<double> mach, cd;
  double At(double m) const;
};

// Reads one column ("G1", "G7", ...) of the drag-table file.
DragTable ReadDragTable(const std::string& path, const std::string& column);

struct Conditions {
  double temperatureC = 15, pressure = 101325;  // dry air
  double latitudeDeg = 45;
  double crossWind = 0;  // m/s, blowing toward the shooter's left (-z)
};

struct Shot {
  double muzzleVelocity = 0;
  double bc = 0;           // lb/in2
  double elevation = 0;    // bore above horizontal (radians)
  double startHeight = 0;  // of the muzzle relative to the line of sight (m)
};

struct Impact {
  double x = 0, y = 0, z = 0;  // downrange, up, right (m)
  double time = 0, speed = 0;
};

// Flies until the straight-line distance from the muzzle reaches range.
Impact Fly(const DragTable& table, const Conditions& air, const Shot& shot, double range);

// Bore elevation that puts the bullet on the horizontal line of sight at zeroRange.
double ZeroElevation(const DragTable& table, const Conditions& air, Shot shot, double zeroRange);

}  // namespace reference
