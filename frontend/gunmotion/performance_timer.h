// Milliseconds measured with the high-resolution performance counter, read through a seam (the
// system's counter in the program, a hand-moved one in tests).
//
//   CPerformanceTimer timer(counter);   // started
//   ...
//   int64_t ms = timer.ElapsedMs();
//   timer.Restart();
#pragma once
#include <cstdint>

class PerformanceCounter {
 public:
  virtual ~PerformanceCounter() = default;
  virtual std::int64_t Now() = 0;
  // Counts per second (above 0).
  virtual std::int64_t Frequency() = 0;
};

class CPerformanceTimer {
 public:
  explicit CPerformanceTimer(PerformanceCounter& counter) : m_counter(counter), m_start(counter.Now()) {}
  void Restart() { m_start = m_counter.Now(); }
  // (now - start) x 1000 / frequency; 0 with a counter that gives no frequency.
  std::int64_t ElapsedMs() const;

 private:
  PerformanceCounter& m_counter;
  std::int64_t m_start;
};
