// A wind speed kept in metres per second and shown in the wind units of the setting WindUnits.
// Portable.
//
//   WindSpeed wind;
//   wind.Set(10, kWindKilometresPerHour);   // 2.7778 m/s
//   double mph = wind.InUnit(kWindMilesPerHour);
#pragma once

enum WindUnit {
  kWindMetresPerSecond = 0,
  kWindFeetPerSecond = 1,
  kWindKilometresPerHour = 2,
  kWindMilesPerHour = 3,
  kWindKnots = 4,
};

class WindSpeed {
 public:
  WindSpeed() = default;
  explicit WindSpeed(double metresPerSecond) : m_metresPerSecond(metresPerSecond) {}

  // An unknown unit leaves the speed as it was.
  void Set(double value, int unit);
  // An unknown unit gives metres per second.
  double InUnit(int unit) const;
  double MetresPerSecond() const { return m_metresPerSecond; }

 private:
  double m_metresPerSecond = 0;
};
