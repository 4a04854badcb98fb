// The system's high-resolution performance counter for CPerformanceTimer.
#pragma once
#include "gunmotion/performance_timer.h"

class SystemPerformanceCounter : public PerformanceCounter {
 public:
  std::int64_t Now() override;
  std::int64_t Frequency() override;
};
