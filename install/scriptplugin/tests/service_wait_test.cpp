/*
 * Checks two polling loops, one waiting for a service to reach a state and one waiting for a
 * scheduled task to run. Scripted sources answer one state per poll and repeat the last one, so a
 * script of one entry stands for something that is stuck. The clock advances only through sleeps
 * and records them, which lets tests check the poll interval as well as the result.
 */
#include "service_wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeb {
namespace {

class ServiceHandClock : public IWaitClock {
 public:
  uint32_t NowMs() override { return now; }
  void SleepMs(uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
  // Starts above zero, so a wait that took the clock's value for elapsed time would show up.
  uint32_t now = 100000;
  std::vector<uint32_t> sleeps;
};

// A service that answers a list of states in turn (the last one for ever).
class ScriptedService : public IServiceStatusSource {
 public:
  explicit ScriptedService(std::vector<ServiceStatus> s) : script(std::move(s)) {}
  uint32_t Query(ServiceStatus* status) override {
    // Fails the query with this index, counted from 0; a negative value never fails. The count
    // stays put on a failure, so later queries would fail too.
    if (failAt >= 0 && queries == static_cast<size_t>(failAt)) return 5;
    *status = script[std::min(queries, script.size() - 1)];
    ++queries;
    return 0;
  }
  std::vector<ServiceStatus> script;
  size_t queries = 0;
  int failAt = -1;
};

constexpr uint32_t kStopped = 1, kStartPending = 2, kRunning = 4;

TEST(ServiceWait, PendingToWantedAndItsFailures) {
  struct Case {
    const char* what;
    std::vector<ServiceStatus> script;
    // 0 when the wanted state is reached, the timeout error when progress stops, and 5000 plus the
    // state when the service ends up elsewhere. Stopped gives 5001.
    uint32_t result;
  } cases[] = {
      {"already running", {{kRunning, 0, 0}}, 0},
      {"starts after two polls", {{kStartPending, 0, 3000}, {kStartPending, 1, 3000}, {kRunning, 0, 0}}, 0},
      {"a check point that stays past the hint", {{kStartPending, 0, 2000}}, kErrorServiceTimeout},
      {"advancing check points keep the wait going",
       {{kStartPending, 0, 1000},
        {kStartPending, 1, 1000},
        {kStartPending, 2, 1000},
        {kStartPending, 3, 1000},
        {kRunning, 0, 0}},
       0},
      {"ends stopped", {{kStartPending, 0, 1000}, {kStopped, 0, 0}}, 5000 + kStopped},
  };
  for (const Case& c : cases) {
    ScriptedService service(c.script);
    ServiceHandClock clock;
    EXPECT_EQ(WaitForServiceState(service, clock, kStartPending, kRunning), c.result) << c.what;
  }
  ScriptedService failing({{kStartPending, 0, 1000}});
  // The first query still succeeds, so the error arises inside the wait and must come back
  // unchanged.
  failing.failAt = 1;
  ServiceHandClock clock;
  EXPECT_EQ(WaitForServiceState(failing, clock, kStartPending, kRunning), 5u);
}

// A tenth of the hint, held between 500 and 10000 ms: 1000 gives 100 and is raised to 500, 30000
// gives 3000, and 200000 gives 20000 and is cut to 10000.
TEST(ServiceWait, PollsATenthOfTheHintWithinBounds) {
  struct Case {
    uint32_t hint;
    uint32_t sleep;
  } cases[] = {{1000, 500}, {30000, 3000}, {200000, 10000}};
  for (const Case& c : cases) {
    ScriptedService service({{kStartPending, 0, c.hint}, {kRunning, 0, 0}});
    ServiceHandClock clock;
    ASSERT_EQ(WaitForServiceState(service, clock, kStartPending, kRunning), 0u);
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>{c.sleep}) << c.hint;
  }
}

class ScriptedTask : public ITaskStateSource {
 public:
  explicit ScriptedTask(std::vector<int> s, bool ran = false) : script(std::move(s)), ran(ran) {}
  bool State(int* state) override {
    if (fail) return false;
    *state = script[std::min(polls++, script.size() - 1)];
    return true;
  }
  bool HasRun() override { return ran; }
  std::vector<int> script;
  size_t polls = 0;
  bool ran;
  bool fail = false;
};

// A task that never runs, whatever state it stays in, is given up after 8 polls and is no
// success: the installer must not go on as if the program had run.
TEST(TaskWait, SeenRunningThenEndedOrGivenUp) {
  struct Case {
    const char* what;
    std::vector<int> states;
    // Covers a run too short for a poll to catch. It does not shorten the wait: that row still
    // takes all 8 polls before it counts as run.
    bool ranUnseen;  // the scheduler has a last run time
    bool ran;
    int polls;
  } cases[] = {
      {"runs at once and ends", {4, 3}, false, true, 2},
      {"queued, runs, ends", {3, 4, 4, 3}, false, true, 4},
      {"runs and is disabled after", {2, 4, 1}, false, true, 3},
      {"never runs: 8 ready polls", {3}, false, false, 8},
      {"stays queued", {2}, false, false, 8},
      {"stays disabled", {1}, false, false, 8},
      {"ran between two polls", {3}, true, true, 8},
  };
  // State 4 is running. Once it has been seen, any other state ends the wait as a success, so 2,
  // 4, 1 ends at the third poll.
  for (const Case& c : cases) {
    ScriptedTask task(c.states, c.ranUnseen);
    ServiceHandClock clock;
    int polls = 0;
    EXPECT_EQ(WaitForTaskRun(task, clock, &polls), c.ran) << c.what;
    EXPECT_EQ(polls, c.polls) << c.what;
    // There is one sleep fewer than polls, because the wait returns straight after the deciding
    // poll. Giving up therefore takes 7 * 250 = 1750 ms.
    EXPECT_EQ(clock.sleeps.size(), static_cast<size_t>(c.polls - 1)) << c.what;
    for (uint32_t s : clock.sleeps) EXPECT_EQ(s, 250u);
  }
  ScriptedTask broken({3});
  broken.fail = true;
  ServiceHandClock clock;
  // An unreadable state counts as not run. The poll count is optional and left out here.
  EXPECT_FALSE(WaitForTaskRun(broken, clock));
}

}  // namespace
}  // namespace zeb
