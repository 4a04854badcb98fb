// A clay's flight time from the unit's clock: the unit's tick and sub-tick turned into seconds,
// and the extrapolation between readings with a fast counter of this computer, whose rate
// against the unit's clock is measured over longer and longer spans (30 ms up to 200 ms) and then
// kept settled, so that a caller asking in every frame seldom waits for the unit.
#pragma once

#include <cstdint>

namespace vk::motion {

// The unit time of a reading: (tick - 1) x 18 ms plus the frame latency, plus the sub-tick
// (units of 18 ms / 105.47), or plus a whole tick when the sub-tick is beyond the tick or went
// back within the same tick since the last reading. Tick 0 (the clock not started): 0.
double UnitTimeOfReading(uint16_t tick, uint8_t subTick, uint16_t lastTick, uint8_t lastSubTick, int32_t latencyMs);

// The sub-tick of a unit without the trap-time command: the middle of the tick.
constexpr uint8_t kMidTickSubTick = 52;

class TrapClock {
 public:
  static constexpr uint32_t kFirstSpan = 30;     // ms
  static constexpr uint32_t kSettledSpan = 100;  // a fresh reference once the rate is settled
  static constexpr uint32_t kLongestSpan = 200;

  // A launch: the next answer reads the unit.
  void ClearReference() { hasReference_ = false; }
  // A new open: the rate is measured afresh.
  void Reset() { *this = TrapClock{}; }

  // Whether an answer now must read the unit.
  bool ReadingDue(uint32_t nowMs);
  // Whether the counter alone can answer (a reference and a measured rate).
  bool CanExtrapolate() const { return hasReference_ && span_ != kFirstSpan && rate_ > 0; }
  // The unit time at this counter value, from the reference.
  double Extrapolate(uint64_t counter) const;
  // A reading of the unit (its unit time) made at nowMs with the counter at counter.
  void Reading(uint32_t nowMs, uint64_t counter, double unitTime);

  bool hasReference() const { return hasReference_; }
  uint32_t span() const { return span_; }
  double rate() const { return rate_; }  // counts per second of unit time
  bool settled() const { return settled_; }

 private:
  bool hasReference_ = false;
  uint32_t referenceMs_ = 0;
  uint64_t referenceCounter_ = 0;
  double referenceUnit_ = 0;
  double rate_ = 0;
  uint32_t span_ = kFirstSpan;
  bool settled_ = false;
};

}  // namespace vk::motion
