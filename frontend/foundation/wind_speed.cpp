/*
 * Converts a wind speed to and from metres per second, the one form stored: Set converts on the
 * way in and InUnit applies the reverse on the way out.
 */
#include "foundation/wind_speed.h"

namespace {

// Metres in one foot, so Set multiplies by it. The three below are units in one metre per second,
// so Set divides by them: 36 km/h / 3.6 = 10 m/s.
constexpr double kWindMetresPerFoot = 0.3048;
constexpr double kWindKilometresPerHourPerMetre = 3.6;
constexpr double kWindMilesPerHourPerMetre = 2.23693629;
constexpr double kWindKnotsPerMetre = 1.943844;

}  // namespace

void WindSpeed::Set(double value, int unit) {
  switch (unit) {
    case kWindMetresPerSecond:
      m_metresPerSecond = value;
      break;
    case kWindFeetPerSecond:
      m_metresPerSecond = value * kWindMetresPerFoot;
      break;
    case kWindKilometresPerHour:
      m_metresPerSecond = value / kWindKilometresPerHourPerMetre;
      break;
    case kWindMilesPerHour:
      m_metresPerSecond = value / kWindMilesPerHourPerMetre;
      break;
    case kWindKnots:
      m_metresPerSecond = value / kWindKnotsPerMetre;
      break;
    default:
      break;
  }
}

double WindSpeed::InUnit(int unit) const {
  switch (unit) {
    case kWindFeetPerSecond:
      return m_metresPerSecond / kWindMetresPerFoot;
    case kWindKilometresPerHour:
      return m_metresPerSecond * kWindKilometresPerHourPerMetre;
    case kWindMilesPerHour:
      return m_metresPerSecond * kWindMilesPerHourPerMetre;
    case kWindKnots:
      return m_metresPerSecond * kWindKnotsPerMetre;
    default:
      return m_metresPerSecond;
  }
}
