// A shot heard on the unit's link with the projector window open, on a skeet layout whose shots
// blink: the engine asks the frame on its reader thread whether to take the shot (event 4, through
// the simulator events' thunk as the program's binding gets it). The frame only notes when the
// shot was heard, so that thread answers at once and goes on reading the shot's records, while the
// projector window's loop, reading the unit's trap clock on its own thread, marks the time of
// flight the shot blinks from. The frame on the real link and the emulated unit, natively; run
// under ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "motion_fixture.h"
#include "projector_flight_fixture.h"
#include "simulator/sim_events.h"

namespace vk::motion::testing {
namespace {

// The projector window's engine: the trap clock the unit's through the link, each flight's
// samples a straight line (the fake's).
class UnitTrapClock : public ProjectorWindowEngine {
 public:
  explicit UnitTrapClock(Motion& motion) : m_motion(motion) {}
  std::atomic<int> asked{0}, answered{0};
  std::uint16_t GetClayPosition(int trap, ClayPositionRecord& record) override {
    return m_samples.GetClayPosition(trap, record);
  }
  std::uint16_t GetClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    return m_samples.GetClayPositionEx(trap, record);
  }
  std::uint16_t SimGetTrapTime(int trap, SimTrapTimeRecord& record) override {
    ++asked;
    const std::uint16_t error = m_motion.GetTrapTime(static_cast<uint32_t>(trap), &record);
    if (error == 0) ++answered;
    return error;
  }

 private:
  Motion& m_motion;
  vk::testing::FakeWindowEngine m_samples;
};

// The main window's messages the thunk posts: counted, nothing more.
class CountingPoster : public SimulatorMessagePoster {
 public:
  std::atomic<int> posted{0};
  bool PostWindowMessage(void*, unsigned, std::uintptr_t, std::intptr_t) override {
    ++posted;
    return true;
  }
};

using ShotHeardOnTheUnit = MotionFixture;

TEST_F(ShotHeardOnTheUnit, TheReaderThreadOnlyNotesTheShotAndTheLoopMarksItOnTheUnitsClock) {
  UnitTrapClock unit(motion);
  vk::testing::Flight f(&unit);
  // The skeet options' blink time (the dialog answers 0.5 s), then target 2's clay (trap 2, the
  // unit's right-to-left clay) released: its flight's loop runs, asking the unit's trap time.
  f.core.SettingsPart().OnSkeetOptions();
  ASSERT_DOUBLE_EQ(f.app.BlinkTime, 0.5);
  f.Fly(2);
  ASSERT_EQ(f.core.CycleState().trapA, static_cast<int>(kRightToLeft));
  // The program's simulator events: the main window holds the event window.
  CountingPoster poster;
  int window = 0;
  SimEventState& events = SimEventState::Instance();
  events.Clear();
  events.SetPoster(&poster);
  events.SetEventWindow(&window);
  events.SetMainWindow(&window, &f.core);
  std::atomic<long long> answeredInMs{-1};
  std::atomic<int> answer{-1};
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    duringEvent = [&](int32_t event, void* data) {
      if (event != 4 || answeredInMs.load() >= 0) return;
      const auto start = std::chrono::steady_clock::now();
      answer = events.OnSimulatorEvent(event, 0, data);
      answeredInMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
  }
  // The unit flies the clay; the shooter fires at tick 20 of its flight.
  ASSERT_EQ(Play(kRightToLeft, 0), 0);
  ASSERT_EQ(Do("spot 1 xy 356 292 at 20"), "ok");
  ASSERT_EQ(motion.Launch(), 0);
  ASSERT_TRUE(Await(6));  // the reader thread went on to the shot's evaluation
  EXPECT_EQ(answer.load(), 0) << "the shot is taken";
  EXPECT_GE(answeredInMs.load(), 0);
  EXPECT_LT(answeredInMs.load(), 200);
  // The loop marks the time of flight the shot was heard at, on the unit's clock.
  EXPECT_TRUE(vk::testing::WaitUntil([&] { return f.projector.LastShotTime() > 0; }));
  EXPECT_GT(unit.answered.load(), 0);
  EXPECT_LT(f.projector.LastShotTime(), 2.0);
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    duringEvent = nullptr;
  }
  f.core.StopTarget();
  events.SetMainWindow(nullptr, nullptr);
  events.SetEventWindow(nullptr);
  events.SetPoster(nullptr);
  events.Clear();
}

}  // namespace
}  // namespace vk::motion::testing
