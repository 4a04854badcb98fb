/*
 * Turns the unit's tick and sub-tick into seconds and carries that time forward on a fast counter
 * between readings. A caller asks ReadingDue first, then hands a fresh reading to Reading or,
 * where CanExtrapolate holds, calls Extrapolate, which divides by the measured rate. Both work
 * from one stored reference of milliseconds, counter and unit time.
 */
#include "trap_clock.h"

#include <algorithm>
#include <cmath>

namespace vk::motion {

namespace {

constexpr double kTick = 0.018;
constexpr double kSubTick = 0.00017066667;
constexpr uint8_t kLastSubTick = 105;
constexpr double kRateMemoryMs = 166.12;

}  // namespace

double UnitTimeOfReading(uint16_t tick, uint8_t subTick, uint16_t lastTick, uint8_t lastSubTick, int32_t latencyMs) {
  if (tick == 0) return 0;
  double t = (tick - 1) * kTick + latencyMs / 1000.0;
  if (subTick > kLastSubTick || (tick == lastTick && subTick < lastSubTick))
    t += kTick;
  else
    t += subTick * kSubTick;
  return t;
}

bool TrapClock::ReadingDue(uint32_t nowMs) {
  if (!hasReference_) {
    span_ = settled_ ? kSettledSpan : kFirstSpan;
    return true;
  }
  return span_ == kFirstSpan || rate_ <= 0 || nowMs - referenceMs_ >= span_;
}

double TrapClock::Extrapolate(uint64_t counter) const {
  return referenceUnit_ + static_cast<double>(counter - referenceCounter_) / rate_;
}

void TrapClock::Reading(uint32_t nowMs, uint64_t counter, double unitTime) {
  const bool had = hasReference_;
  if (had) {
    const uint32_t elapsed = nowMs - referenceMs_;
    const uint64_t counted = counter - referenceCounter_;
    const double unitElapsed = unitTime - referenceUnit_;
    // A unit clock that stood or went back measures nothing.
    if (elapsed >= span_ && counted != 0 && unitElapsed > 0) {
      const double fresh = static_cast<double>(counted) / unitElapsed;
      if (settled_ && rate_ > 0) {
        // The old rate's weight fades with the time measured: after 200 ms w is exp(-200 /
        // 166.12), about 0.30, so the fresh sample counts for 0.70.
        const double w = std::exp(-static_cast<double>(elapsed) / kRateMemoryMs);
        rate_ = w * rate_ + (1 - w) * fresh;
      } else {
        rate_ = fresh;
      }
      // From 30 ms, a sample taken after exactly 30 ms widens the span to 45; one taken at the
      // longest span settles the rate.
      if (span_ < kLongestSpan)
        span_ = std::min(span_ + elapsed / 2, kLongestSpan);
      else
        settled_ = true;
    }
  }
  // The reference stays while the span grows, so that the next rate sample covers more time.
  if (!had || span_ == kLongestSpan) {
    hasReference_ = true;
    referenceMs_ = nowMs;
    referenceCounter_ = counter;
    referenceUnit_ = unitTime;
  }
}

}  // namespace vk::motion
