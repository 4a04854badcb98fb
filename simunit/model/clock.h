// The emulated unit's sense of time: its 18 ms tick and its tick counter follow this clock, so
// native tests move time by hand and the stand-in library follows the real one.
#pragma once

#include <chrono>
#include <cstdint>

namespace simunit {

class UnitClock {
 public:
  virtual ~UnitClock() = default;
  virtual uint32_t NowMs() = 0;
  // Finer time, for the unit's own measurements.
  virtual uint64_t NowMicros() { return static_cast<uint64_t>(NowMs()) * 1000; }
};

class SteadyClock : public UnitClock {
 public:
  uint32_t NowMs() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint64_t NowMicros() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

class ManualClock : public UnitClock {
 public:
  explicit ManualClock(uint32_t start = 1000) : now_(start) {}
  uint32_t NowMs() override { return now_; }
  void Advance(uint32_t ms) { now_ += ms; }

 private:
  uint32_t now_;
};

}  // namespace simunit
