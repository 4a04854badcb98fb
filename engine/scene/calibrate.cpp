/*
 * Finds the launch values by trial flights: a closed-form guess is flown, the flight's error
 * against the measurement is taken, and the guess is corrected by the change a simple model
 * predicts, scaled by a Gain. Flights use 50 steps until the errors are within kClose, then 200
 * steps until they fall below 1e-4. CalibrateTrap prepares the row and picks the rolling or the
 * measured search. The searches share row.launchSpeed and the row's flight, so each error must be
 * read before the next flight replaces it. The measured search stores its elevation before
 * FitTrapToMeasurement derives the lowest and highest ones from it.
 */
#include "calibrate.h"

#include <cfenv>
#include <cmath>

#include "flight.h"
#include "traps.h"

namespace vk::engine {

namespace {

// The gain of one adjusted value: doubled after three errors of one sign in a row, halved after
// three sign changes in a row.
struct Gain {
  float gain = 1;
  // Above zero it counts pairs of equal sign, below zero sign changes; a switch between the two
  // restarts it at 1 or -1. Next sees pairs, so the errors 4, 3, 2, 1 (three pairs) double the
  // gain once.
  int run = 0;
  void Next(float previous, float current) {
    bool same = (previous >= 0) == (current >= 0);
    if (same) {
      run = run > 0 ? run + 1 : 1;
      if (run == 3) {
        gain *= 2;
        run = 0;
      }
    } else {
      run = run >= 0 ? -1 : run - 1;
      if (run == -3) {
        gain /= 2;
        run = 0;
      }
    }
  }
};

// The floating-point exception flags are sticky, so the caller must clear them before the
// arithmetic it wants to test.
bool NoFault() { return std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0; }

// A search that ran out of iterations is accepted only when it had come close (kClose with the
// fine step count): the landing and the height are found to a ten-thousandth of a second, which
// limits how far below that the errors can go. Farther off it has not converged.

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Where the clay comes down to the target point's height: its time, and its position there.
float LandingTime(const EngineState& state, const TrapState& row, Vec3* where) {
  const FlightSegment& seg = row.segments[0];
  // Bisects over the time the samples span. An empty segment gives time 0, which CalibrateMeasured
  // rejects.
  float lo = 0, hi = seg.count > 0 ? static_cast<float>(seg.count - 1) * seg.interval : 0.0f, mid = 0;
  ClayPosition at;
  for (int n = 0; n < 100; ++n) {
    mid = (lo + hi) / 2;
    if (ClayPositionAtTime(state, row, mid, 0, &at) != 0) break;
    // Being below the target height is not enough: the clay must also be falling, or a launch from
    // below that height would count as landed while still climbing.
    if (at.position.z <= row.T.z && at.velocity.z < 0)
      hi = mid;
    else
      lo = mid;
    if (hi - lo < 1e-4f) break;
  }
  *where = at.position;
  return mid;
}

uint16_t Flight(EngineState& state, TrapState& row, uint32_t steps, float elevation) {
  uint16_t e = ComputeTrapFlight(state, row, steps, 0, elevation, 0);
  // Stored on success too, so a good flight clears the detail of an earlier failure.
  state.detailError = e;
  return e;
}

uint16_t CalibrateRolling(EngineState& state, TrapState& row, int iterations) {
  if (uint16_t e = PrepareRollingModel(state, row)) return state.detailError = e;
  const float X = row.distance;
  // Constant deceleration a stops the target after v * v / (2 * a). For 20 m at 2.5 m/s2 the first
  // speed is sqrt(100) = 10 m/s.
  float v = Sqrtf(2.0 * X * row.model.rollingDeceleration);
  uint32_t n = 50;
  row.launchSpeed = v;
  if (uint16_t e = Flight(state, row, n, 0)) return e;
  bool fine = false;
  Gain gain;
  float last = 0;
  for (int iteration = 0;; ++iteration) {
    const bool fineFlight = fine;  // this flight was computed with the fine step count
    ClayPosition end;
    if (uint16_t e = ClayPositionAtTime(state, row, row.segments[0].endTime, 0, &end)) return e;
    // Positive when the target rolled too far.
    float e = Length(row.P - end.position) - X;
    if (!std::isfinite(e)) return vk::kFlightPathIsImpossible;
    if (std::fabs(e) < kClose) {
      if (fine && std::fabs(e) < 1e-4f) return 0;
      if (!fine) {
        fine = true;
        n = 200;
      }
    }
    // Out of iterations: the speed stands only when it came close.
    if (iteration >= iterations) return fineFlight && std::fabs(e) < kClose ? 0 : vk::kFlightPathIsImpossible;
    if (iteration > 0) gain.Next(last, e);
    last = e;
    std::feclearexcept(FE_ALL_EXCEPT);
    // The distance rolled grows with the square of the speed, so the speed is scaled by sqrt(X /
    // (X + e)). At 10 m/s, with X = 20 and e = 5, that gives sqrt(80) = 8.94; a gain of 2 would
    // double the step of -1.06.
    v = v + (Sqrtf(static_cast<double>(v) * v * X / (X + e)) - v) * gain.gain;
    if (!NoFault() || !std::isfinite(v) || !(v > 0)) return vk::kFlightPathIsImpossible;
    row.launchSpeed = v;
    if (uint16_t err = Flight(state, row, n, 0)) return err;
  }
}

uint16_t CalibrateMeasured(EngineState& state, TrapState& row, int iterations) {
  const float g = state.env.physical.gravity;
  const float X = row.distance, xm = row.measuringDistance, hm = row.measuredHeight;
  const Vec3 P = row.P, T = row.T;

  // Vacuum flight through the landing point and the measured point.
  std::feclearexcept(FE_ALL_EXCEPT);
  // Squared time of the drag-free parabola from P through both points. With P and T at height 0, X
  // = 60, xm = 30, hm = 5 and g = 10 it is 20 / 5 = 4, so t = 2, tan(theta) = 1/3 and v = 31.6. A
  // measuring distance equal to X divides by zero, which the fault test below turns into an error.
  float t2 = 2 * ((hm - P.z) * X / xm + P.z - T.z) / (g - g * xm / X);
  float t = Sqrtf(t2);
  float theta = Atanf((g * t2 / 2 + T.z - P.z) / X);
  float v = X / (Cosf(theta) * t);
  if (!NoFault() || !std::isfinite(theta) || !std::isfinite(v) || !(v > 0)) return vk::kFlightPathIsImpossible;
  uint32_t n = 50;
  row.launchSpeed = v;
  if (uint16_t e = Flight(state, row, n, theta)) return e;

  bool fine = false, converged = false;
  float eh = 0, er = 0;
  Gain elevationGain, speedGain;
  // Which value the last step changed. Only its gain is updated, as lastError holds the error that
  // belongs to it.
  enum { kNone, kElevation, kSpeed } adjusted = kNone;
  float lastError = 0;
  bool fineFlight = false;
  for (int iteration = 0;; ++iteration) {
    fineFlight = fine;
    eh = MeasureFlight(state, row) - hm;
    Vec3 landing;
    float tL = LandingTime(state, row, &landing);
    er = Sqrtf(static_cast<double>(landing.x - P.x) * (landing.x - P.x) +
               static_cast<double>(landing.y - P.y) * (landing.y - P.y)) -
         X;
    if (!std::isfinite(eh) || !std::isfinite(er) || !(tL > 0)) return vk::kFlightPathIsImpossible;
    if (std::fabs(er) < kClose && std::fabs(eh) < kClose) {
      if (fine && std::fabs(er) < 1e-4f && std::fabs(eh) < 1e-4f) {
        converged = true;
        break;
      }
      if (!fine) {
        fine = true;
        n = 200;
      }
    }
    if (iteration >= iterations) break;
    if (adjusted == kElevation) elevationGain.Next(lastError, eh);
    if (adjusted == kSpeed) speedGain.Next(lastError, er);

    std::feclearexcept(FE_ALL_EXCEPT);
    // One value is changed per flight. Elevation is chosen when the height error dominates, or
    // when the errors have opposite signs and the height error is not negligible. With eh = 0.5,
    // er = -2 takes elevation and er = 2 takes speed.
    bool elevation =
        std::fabs(eh) > 10 * std::fabs(er) || (100 * std::fabs(eh) > std::fabs(er) && (eh >= 0) != (er >= 0));
    if (elevation) {
      float dh = hm - P.z;
      // The angle the height error spans as seen from the launch point; a clay that passed too
      // high lowers the elevation.
      theta -= std::fabs(Atanf((dh + eh) / xm) - Atanf(dh / xm)) * elevationGain.gain * Sign(eh);
      adjusted = kElevation;
      lastError = eh;
    } else {
      float s = Sinf(theta), c = Cosf(theta);
      // The mean horizontal deceleration that explains where this flight landed after tL seconds.
      float k = 2 * (v * c - (X + er) / tL) / tL;
      // The landing time of a flight at the same elevation that reaches exactly X, with k and the
      // mean downward acceleration of this flight held constant. The next line turns it back into
      // a launch speed.
      float u = Sqrtf(2 * (X * s / c + P.z - T.z) / (2 * ((P.z - T.z) / tL + v * s) / tL - k * s / c));
      v = v + ((u * k / 2 + X / u) / c - v) * speedGain.gain;
      if (!(v > 0)) return vk::kFlightPathIsImpossible;
      adjusted = kSpeed;
      lastError = er;
    }
    if (!NoFault() || !std::isfinite(theta) || !std::isfinite(v)) return vk::kFlightPathIsImpossible;
    row.launchSpeed = v;
    if (uint16_t e = Flight(state, row, n, theta)) return e;
  }
  // Out of iterations far from the measurements: the launch found does not reproduce them.
  if (!converged && !(fineFlight && std::fabs(er) < kClose && std::fabs(eh) < kClose))
    return vk::kFlightPathIsImpossible;
  // Must be set before the two fits, which start from row.elevation and choose the solution
  // nearest to it.
  row.elevation = theta;
  float low = FitTrapToMeasurement(state, row, row.lowestHeight, iterations);
  float high = low == kNoElevation ? kNoElevation : FitTrapToMeasurement(state, row, row.highestHeight, iterations);
  if (low == kNoElevation || high == kNoElevation) return vk::kHoopHeightIsImpossible;
  row.lowestElevation = low;
  row.highestElevation = high;
  return 0;
}

}  // namespace

float FitTrapToMeasurement(EngineState& state, TrapState& row, float h, int iterations) {
  const float theta = row.elevation;
  if (h == row.measuredHeight) return theta;
  const float g = state.env.physical.gravity, v = row.launchSpeed, xm = row.measuringDistance;
  const float dz = h - row.P.z;

  // The two vacuum elevations through the point; the one nearer the calibrated elevation.
  std::feclearexcept(FE_ALL_EXCEPT);
  // Discriminant of the quadratic in the squared flight time to the point. With v = 20, g = 10, dz
  // = 0 and xm = 20 the two roots lead to elevations of 15 and 75 degrees.
  float o = (dz * g - v * v) * (dz * g - v * v) - (xm * xm + dz * dz) * g * g;
  float r = v * v - dz * g;
  float q = Sqrtf(o);
  float m = g * g / 2;
  if (!NoFault() || !std::isfinite(q)) return kNoElevation;
  auto solution = [&](float T2) {
    std::feclearexcept(FE_ALL_EXCEPT);
    float T = Sqrtf(T2 / m);
    float a = Asinf(Clamp1((T * g / 2 + dz / T) / v));
    return NoFault() && std::isfinite(a) ? a : kNoElevation;
  };
  float a1 = solution(q + r), a2 = solution(r - q);
  // A failed solution is 10000, so far from theta that a valid one wins; if both failed, the next
  // line gives up.
  float elevation = std::fabs(a1 - theta) <= std::fabs(a2 - theta) ? a1 : a2;
  if (elevation == kNoElevation) return kNoElevation;

  uint32_t n = 50;
  if (Flight(state, row, n, elevation) != 0) return kNoElevation;
  bool fine = false;
  Gain gain;
  float last = 0, e = 0;
  bool fineFlight = false;
  for (int iteration = 0;; ++iteration) {
    fineFlight = fine;
    e = MeasureFlight(state, row) - h;
    if (!std::isfinite(e)) return kNoElevation;
    if (std::fabs(e) < kClose) {
      if (fine && std::fabs(e) < 1e-4f) return elevation;
      if (!fine) {
        fine = true;
        n = 200;
      }
    }
    if (iteration >= iterations) break;
    if (iteration > 0) gain.Next(last, e);
    last = e;
    float U = std::fabs(Atanf((e + dz) / xm) - Atanf(dz / xm)) * gain.gain;
    // The correction has become too small to matter. After coarse flights the same elevation is
    // flown again with fine steps; with fine steps already chosen it stands.
    if (U < 1e-5f) {
      if (fine) return elevation;
      fine = true;
      n = 200;
    } else {
      elevation -= Sign(e) * U;
    }
    if (Flight(state, row, n, elevation) != 0) return kNoElevation;
  }
  // Out of iterations: the elevation stands only when it came close to the height.
  return fineFlight && std::fabs(e) < kClose ? elevation : kNoElevation;
}

uint16_t CalibrateTrap(EngineState& state, uint32_t trap, const ClayParameters* clay, int iterations) {
  if (!(state.env.word & kEnvPhysical)) return vk::kEnvironmentNotDefined;
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (row->flags & kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  // Cleared before the search, so a calibration that fails leaves the row uncalibrated rather than
  // with its earlier state.
  row->flags &= static_cast<uint16_t>(~(kRowCalibrated | kRowLaunched | kRowShotHeld));
  // These rows need no search, so the clay data is not looked at and may be null.
  if (row->flags & (kRowAngle | kRowPoint | kRowGamePath)) {
    row->flags |= kRowCalibrated;
    return 0;
  }
  // The searches fly without wind input, and the values the row held before are not restored.
  row->model.windInput[0] = row->model.windInput[1] = 0;
  row->model.roughness = 0;
  if (clay == nullptr) return vk::kInvalidClayPhysicalData;
  if (uint16_t e = SetTrapParameters(*row, *clay)) return state.detailError = e;
  uint16_t e = (row->flags & kRowRolling) ? CalibrateRolling(state, *row, iterations)
                                          : CalibrateMeasured(state, *row, iterations);
  if (e != 0) return e;
  row->flags |= kRowCalibrated;
  return 0;
}

}  // namespace vk::engine
