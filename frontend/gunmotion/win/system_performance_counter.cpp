/*
 * Reads the Windows performance counter; the difference of two Now() values divided by Frequency()
 * gives seconds.
 */
#include "gunmotion/win/system_performance_counter.h"

#include <windows.h>

std::int64_t SystemPerformanceCounter::Now() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::int64_t SystemPerformanceCounter::Frequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}
