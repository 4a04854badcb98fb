/*
 * Checks how a program is started as the standard user, with the token, the shell and the task
 * scheduler replaced by one fake that logs calls. A process that is not elevated starts the
 * program directly; otherwise a scheduled task is registered for it. With wait set, the task's
 * state is polled and the task deleted at the end; without it, the task gets an end time. The
 * clock moves only when the code sleeps, so waits take no real time and can be checked to the
 * millisecond.
 */
#include "run_as_user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task_name.h"

namespace zeb {
namespace {

class HandClock : public IWaitClock {
 public:
  uint32_t NowMs() override { return now; }
  void SleepMs(uint32_t ms) override { now += ms; }
  uint32_t now = 0;
};

// The token, the shell and the scheduler as a log of calls; the task's states in turn.
class FakeHost : public IRunAsHost {
 public:
  Elevation elevation = Elevation::kElevated;
  bool startWorks = true, connectWorks = true, registerWorks = true;
  // One running state followed by a ready one, so by default a waited task has run and ended at
  // the second poll.
  std::vector<int> states{4, 3};
  size_t stateAt = 0;
  std::vector<std::string> log;
  TaskDefinition registered;

  Elevation ProcessElevation() override { return elevation; }
  bool StartDirectly(const RunRequest& r) override {
    log.push_back("start " + r.program + " " + r.arguments + " in " + r.folder);
    return startWorks;
  }
  bool Connect() override {
    log.push_back("connect");
    return connectWorks;
  }
  void DeleteTask(const std::string& name) override { log.push_back("delete " + name); }
  bool RegisterTask(const std::string& name, const TaskDefinition& d) override {
    log.push_back("register " + name);
    registered = d;
    return registerWorks;
  }
  // Fixed, so that the end time of the registered task can be compared as text.
  std::time_t NowUtc() override { return 1797150000; }  // 2026-12-13T08:20:00Z
  bool State(int* state) override {
    // Repeats the last state for ever, while stateAt goes on counting and so gives the number of
    // successful polls.
    if (states.empty()) return false;
    *state = states[std::min(stateAt++, states.size() - 1)];
    log.push_back("state " + std::to_string(*state));
    return true;
  }
  bool HasRun() override { return false; }
};

using Log = std::vector<std::string>;
// The last field is wait; tests that need it set change a copy.
const RunRequest kRequest{"C:\\Velkora\\VK2.exe", "/first", "C:\\Velkora", false};

TEST(RunAsUser, NotElevatedStartsTheProgramItself) {
  FakeHost host;
  host.elevation = Elevation::kNotElevated;
  HandClock clock;
  EXPECT_EQ(RunAsStandardUser(host, clock, kRequest), 0);
  EXPECT_EQ(host.log, (Log{"start C:\\Velkora\\VK2.exe /first in C:\\Velkora"}));
  host.startWorks = false;
  EXPECT_EQ(RunAsStandardUser(host, clock, kRequest), 1);
}

TEST(RunAsUser, WithoutWaitTheTaskRemovesItself) {
  // An unknown elevation is handled as elevated, so the program is not started directly when the
  // token cannot be read.
  for (Elevation e : {Elevation::kElevated, Elevation::kUnknown}) {
    FakeHost host;
    host.elevation = e;
    HandClock clock;
    EXPECT_EQ(RunAsStandardUser(host, clock, kRequest), 0);
    const std::string name = TaskNameOf(kRequest.program, kRequest.arguments);
    // The name is derived from program and arguments, so an earlier task for the same command has
    // the same name. It is deleted first.
    EXPECT_EQ(host.log, (Log{"connect", "delete " + name, "register " + name}));
    EXPECT_EQ(host.registered.program, kRequest.program);
    EXPECT_EQ(host.registered.arguments, kRequest.arguments);
    EXPECT_EQ(host.registered.folder, kRequest.folder);
    // One day after the fake's time: 1797150000 + 86400 seconds.
    EXPECT_EQ(host.registered.endBoundary, "2026-12-14T08:20:00Z");
    EXPECT_EQ(clock.now, 0u);
  }
}

TEST(RunAsUser, AWaitedTaskIsDeletedAfterItsRun) {
  FakeHost host;
  host.states = {3, 4, 4, 3};  // queued, running, ended
  HandClock clock;
  RunRequest request = kRequest;
  request.wait = true;
  EXPECT_EQ(RunAsStandardUser(host, clock, request), 0);
  const std::string name = TaskNameOf(request.program, request.arguments);
  EXPECT_EQ(host.log, (Log{"connect", "delete " + name, "register " + name, "state 3", "state 4", "state 4", "state 3",
                           "delete " + name}));
  // The installer deletes this task itself, so it needs no end time.
  EXPECT_TRUE(host.registered.endBoundary.empty());
  // Four polls have three sleeps of 250 ms between them.
  EXPECT_EQ(clock.now, 750u);
}

// The program never ran: the installer hears of a failure, not that it ran.
TEST(RunAsUser, ATaskThatNeverRunsIsGivenUpAndDeleted) {
  FakeHost host;
  host.states = {3};
  HandClock clock;
  RunRequest request = kRequest;
  request.wait = true;
  EXPECT_EQ(RunAsStandardUser(host, clock, request), 1);
  // The wait gives up at the eighth ready poll, after seven sleeps, and the task is still deleted
  // so that it cannot start later.
  EXPECT_EQ(host.stateAt, 8u);
  EXPECT_EQ(clock.now, 7u * 250u);
  EXPECT_EQ(host.log.back(), "delete " + TaskNameOf(request.program, request.arguments));
}

TEST(RunAsUser, FailuresPushOne) {
  HandClock clock;
  RunRequest waited = kRequest;
  waited.wait = true;
  {
    FakeHost host;
    host.connectWorks = false;
    EXPECT_EQ(RunAsStandardUser(host, clock, kRequest), 1);
    // Without a connection no task can exist, so there is nothing to delete.
    EXPECT_EQ(host.log, (Log{"connect"}));
  }
  {
    FakeHost host;
    host.registerWorks = false;
    EXPECT_EQ(RunAsStandardUser(host, clock, waited), 1);
    EXPECT_EQ(host.log.size(), 3u);  // no wait after a failed registration
  }
  {
    FakeHost host;
    host.states.clear();  // the state cannot be read
    // A failed state read ends the wait as a failure, but the task was registered and must still
    // be removed.
    EXPECT_EQ(RunAsStandardUser(host, clock, waited), 1);
    EXPECT_EQ(host.log.back(), "delete " + TaskNameOf(waited.program, waited.arguments));
  }
}

TEST(RunAsUser, TaskTimes) {
  struct Case {
    std::time_t utc;
    const char* text;
  } cases[] = {{0, "1970-01-01T00:00:00Z"},
               {951782400, "2000-02-29T00:00:00Z"},
               {1797150000, "2026-12-13T08:20:00Z"},
               {2145916799, "2037-12-31T23:59:59Z"}};
  // Times are written in UTC whatever the machine's time zone; the rows include a leap day and the
  // last second of a year.
  for (const Case& c : cases) EXPECT_EQ(TaskTime(c.utc), c.text);
}

}  // namespace
}  // namespace zeb
