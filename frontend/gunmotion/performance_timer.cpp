#include "gunmotion/performance_timer.h"

std::int64_t CPerformanceTimer::ElapsedMs() const {
  const std::int64_t frequency = m_counter.Frequency();
  if (frequency <= 0) return 0;
  const std::int64_t ticks = m_counter.Now() - m_start;
  // Whole seconds and the rest apart, so that a long run's ticks x 1000 does not overflow.
  return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}
