// The password dialog's gate on a clock stepped by hand: free tries, the doubling wait, its cap
// and the reset by a right password.
#include <gtest/gtest.h>

#include "data/password_gate.h"

namespace {

class HandClock : public GateClock {
 public:
  std::int64_t now = 1000;
  std::int64_t NowMilliseconds() override { return now; }
};

TEST(PasswordGate, ThreeFreeTriesThenADoublingWaitUpToThirtySeconds) {
  HandClock clock;
  PasswordGate gate(clock);
  const int expected[] = {0, 0, 0, 2, 4, 8, 16, 30, 30};
  for (int i = 0; i < 9; ++i) {
    ASSERT_EQ(gate.SecondsToWait(), 0) << "try " << i + 1 << " is taken";
    const int wait = gate.RecordWrong();
    EXPECT_EQ(wait, expected[i]) << "wrong password " << i + 1;
    EXPECT_EQ(gate.SecondsToWait(), expected[i]);
    if (wait > 0) {
      clock.now += wait * 1000 - 1;  // one millisecond short: still closed, shown as one second
      EXPECT_EQ(gate.SecondsToWait(), 1);
      clock.now += 1;
    }
  }
  gate.RecordRight();
  EXPECT_EQ(gate.SecondsToWait(), 0);
  EXPECT_EQ(gate.WrongInARow(), 0);
  // After the reset three wrong ones are free again.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gate.RecordWrong(), 0);
  EXPECT_EQ(gate.RecordWrong(), 2);
}

TEST(PasswordGate, ARightPasswordOpensAClosedGate) {
  HandClock clock;
  PasswordGate gate(clock);
  for (int i = 0; i < 5; ++i) gate.RecordWrong();
  EXPECT_EQ(gate.SecondsToWait(), 4);
  gate.RecordRight();
  EXPECT_EQ(gate.SecondsToWait(), 0);
}

}  // namespace
