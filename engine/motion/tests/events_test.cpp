// Spot reports and the events they raise, the caller's answers, and the shot record's two sizes.
#include "motion_fixture.h"
#include "unit_settings.h"

namespace vk::motion::testing {
namespace {

using namespace vk::engine;

struct EventsTest : MotionFixture {
  void Detect(uint16_t head, bool on) {
    SimShotDetectRecord r{static_cast<int32_t>(sizeof r), head, static_cast<uint16_t>(on ? 1 : 0), 0, {}};
    ASSERT_EQ(link::SimShotDetect(link, &r), 0);
  }
  SimEventBlock BlockOf(const Recorded& r) {
    SimEventBlock b;
    std::memcpy(&b, r.data.data(), sizeof b);
    return b;
  }
  // Waits for n events of a number.
  bool AwaitCount(int32_t event, int n, int ms = kWaitMs) {
    for (int waited = 0; waited <= ms; waited += 5) {
      if (Count(event) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

// Spots seen while no clay flies (time 0, trap 0): what each kind of report raises.
TEST_F(EventsTest, WhatASpotReportRaises) {
  Detect(1, true);
  struct Case {
    const char* name;
    const char* bytes;
    int32_t event;  // the event that tells it; 5 for a spot taken as a shot
    uint16_t width;
  } cases[] = {
      {"no spot", "0a ff 03 04 05 06 00 00", 7, 0},
      {"as wide as the limit (20)", "0a 14 03 0a 05 06 00 00", 5, 20},
      {"one step wider", "0a 14 03 0b 05 06 00 00", 10, 22},
      {"a corner on the frame's edge", "0a 0f 00 05 07 19 00 00", 13, 12},
      {"a large spot of a 356 x 292 frame is within twice the limit", "10 60 64 76 50 1e 00 00", 5, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // event 4 comes at most every 50 ms
    ASSERT_EQ(Do(std::string("spot 1 ") + c.bytes), "ok");
    Recorded r;
    ASSERT_TRUE(Await(c.event, 0, kWaitMs, &r));
    const SimEventBlock b = BlockOf(r);
    EXPECT_EQ(b.head, 1);
    EXPECT_EQ(b.time, 0.0f);
    if (c.event != 7) {
      EXPECT_EQ(b.width, c.width);
    }
    EXPECT_EQ(Count(4), c.event == 5 ? 1 : 0);
    EXPECT_EQ(Count(6), 0) << "no clay, no evaluation";
  }
  // A head whose detection is off is not listened to.
  Forget();
  ASSERT_EQ(Do("spot 2 0a 14 03 04 05 06 00 00"), "ok");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(All().empty());
}

// Two reports 36 ms apart: one event 4 (at most one in 50 ms), two events 5. A non-zero answer
// to event 4 drops the report before event 5.
TEST_F(EventsTest, SpotPositionsAndTheCallersAnswers) {
  Detect(1, true);
  Detect(2, true);
  // The link's time stands still while it takes the two reports, however late a loaded machine
  // lets the reader see the second.
  platform.HoldTime();
  const int tick = std::stoi(UnitState("tick"));
  ASSERT_EQ(Do("spot 1 0a 14 03 04 05 06 00 00 at " + std::to_string(tick + 3)), "ok");
  ASSERT_EQ(Do("spot 2 0a 14 03 04 05 06 00 00 at " + std::to_string(tick + 5)), "ok");
  ASSERT_TRUE(AwaitCount(5, 2));
  EXPECT_EQ(Count(4), 1);
  platform.ReleaseTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  Forget();
  answers[4] = 1;
  ASSERT_EQ(Do("spot 1 0a 14 03 04 05 06 00 00"), "ok");
  ASSERT_TRUE(Await(4, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(Count(5), 0);
}

// With 208-byte shot records event 6 carries 460 bytes: 20, then each clay's result cut to 220.
// A non-zero answer to event 6 stops listening to the head that shows the clay; a non-zero answer
// to event 5 stops the evaluation.
TEST_F(EventsTest, TheShortShotRecordAndTheAnswersToShots) {
  Records(kShotRecordBasicSize);
  answers[6] = 1;
  ASSERT_EQ(Play(kStanding, 0), 0);
  ASSERT_EQ(Do("spot 1 xy 356 292 at 10"), "ok");
  ASSERT_EQ(motion.Launch(), 0);
  Recorded shot;
  ASSERT_TRUE(Await(6, 0, kWaitMs, &shot));
  ASSERT_EQ(shot.data.size(), kSimShotRecordBasicSize);
  const uint8_t* d = shot.data.data();
  uint16_t decision;
  int32_t trap, otherTrap;
  uint32_t size;
  std::memcpy(&decision, d + 18, 2);
  std::memcpy(&trap, d + 20, 4);
  std::memcpy(&size, d + 32, 4);
  std::memcpy(&otherTrap, d + 240, 4);
  EXPECT_EQ(decision, 1);
  EXPECT_EQ(trap, static_cast<int32_t>(kStanding));
  EXPECT_EQ(size, kShotRecordBasicSize);
  EXPECT_EQ(otherTrap, 0);
  // The engine acts on the answer after the callback returns, which the recorder cannot see.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while ((link.motionControlFlags & link::kDetectBit[0]) != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(link.motionControlFlags & link::kDetectBit[0], 0) << "the caller wants no more shots";
  ASSERT_TRUE(Await(3, kStanding));

  Forget();
  answers[6] = 0;
  answers[5] = 1;
  ASSERT_EQ(Play(kStanding, 0), 0);
  ASSERT_EQ(Do("spot 1 xy 356 292 at 10"), "ok");
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(5, kStanding));
  ASSERT_TRUE(Await(3, kStanding));
  EXPECT_EQ(Count(6), 0);
}

// The unit's power switched off and on while another thread keeps checking the unit: each switch
// raises event 1 with the new state, and the checks end by finding the power on.
TEST_F(EventsTest, PowerSwitchedWhileTheUnitIsChecked) {
  std::atomic<bool> done{false};
  std::thread checker([&] {
    while (!done) {
      (void)link.CheckUnit();
      std::this_thread::yield();
    }
  });
  bool heard = true;
  for (int i = 0; i < 5 && heard; ++i) {
    Forget();
    Do("power 0");
    heard = Await(1, 0);
    Forget();
    Do("power 1");
    heard = heard && Await(1, 1);
  }
  done = true;
  checker.join();
  EXPECT_TRUE(heard) << "every switch raised event 1";
  EXPECT_TRUE(link.externalPower());
  EXPECT_EQ(link.CheckUnit(), 0);
}

}  // namespace
}  // namespace vk::motion::testing
