/*
 * Makes repeated wrong passwords wait longer and longer. RecordWrong sets the time at which the
 * gate opens, SecondsToWait compares it with the same clock, and RecordRight clears both the count
 * and the time.
 */
#include "data/password_gate.h"

#include <chrono>

namespace {

class SteadyGateClock : public GateClock {
 public:
  std::int64_t NowMilliseconds() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

int PasswordGate::SecondsToWait() {
  const std::int64_t left = m_openAt - m_clock.NowMilliseconds();
  return left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
}

int PasswordGate::RecordWrong() {
  if (m_wrong < 1000) ++m_wrong;
  const int beyond = m_wrong - kFreeTries;
  if (beyond <= 0) return 0;
  int seconds = kFirstWaitSeconds;
  // Doubles per wrong try beyond the free ones: the fourth gives 2 seconds, the seventh 16, and
  // the eighth reaches 32 and is cut to 30.
  for (int i = 1; i < beyond && seconds < kLongestWaitSeconds; ++i) seconds *= 2;
  if (seconds > kLongestWaitSeconds) seconds = kLongestWaitSeconds;
  m_openAt = m_clock.NowMilliseconds() + std::int64_t{seconds} * 1000;
  return seconds;
}

void PasswordGate::RecordRight() {
  m_wrong = 0;
  m_openAt = 0;
}

PasswordGate& ProcessPasswordGate() {
  static SteadyGateClock clock;
  static PasswordGate gate(clock);
  return gate;
}
