// PasswordGate: slows down guessing at the password dialog. The first three wrong passwords in
// a row cost nothing; after that each wrong one closes the gate for 2, 4, 8 ... seconds, at most
// 30. A right password opens it again. One gate serves the whole process, so closing the dialog
// and opening it again does not skip the wait.
//
//   PasswordGate& gate = ProcessPasswordGate();
//   if (gate.SecondsToWait() > 0) return;            // OK stays disabled meanwhile
//   if (access.CheckPassword(text) < level) gate.RecordWrong(); else gate.RecordRight();
#pragma once
#include <cstdint>

// Milliseconds from any fixed start; tests step it by hand.
class GateClock {
 public:
  virtual ~GateClock() = default;
  virtual std::int64_t NowMilliseconds() = 0;
};

class PasswordGate {
 public:
  static constexpr int kFreeTries = 3;
  static constexpr int kFirstWaitSeconds = 2;
  static constexpr int kLongestWaitSeconds = 30;

  explicit PasswordGate(GateClock& clock) : m_clock(clock) {}

  // Whole seconds (rounded up) before the next try is taken; 0 when it is taken now.
  int SecondsToWait();
  // The wait a wrong password just started, in seconds (0 within the free tries).
  int RecordWrong();
  void RecordRight();
  int WrongInARow() const { return m_wrong; }

 private:
  GateClock& m_clock;
  int m_wrong = 0;
  std::int64_t m_openAt = 0;  // clock time from which a try is taken
};

// The process's gate on the system's monotonic clock.
PasswordGate& ProcessPasswordGate();
