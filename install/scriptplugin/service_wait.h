// The plug-in's waits over small interfaces and a clock that tests move by hand: a service
// passing through a pending state, and the one-shot task of "_RunAsStdUser" running once.
#pragma once

#include <cstdint>

namespace zeb {

class IWaitClock {
 public:
  virtual ~IWaitClock() = default;
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

struct ServiceStatus {
  uint32_t state;       // SERVICE_STOPPED 1 ... SERVICE_PAUSED 7
  uint32_t checkPoint;  // advances while the service makes progress
  uint32_t waitHint;    // ms the service expects the next step to take
};

class IServiceStatusSource {
 public:
  virtual ~IServiceStatusSource() = default;
  // 0, or the Windows error of the query.
  virtual uint32_t Query(ServiceStatus* status) = 0;
};

constexpr uint32_t kErrorServiceTimeout = 1460;

// Waits while the service is in the pending state: a check point that advances restarts the wait;
// one that stays longer than the wait hint fails with 1460. Polls every tenth of the hint, within
// 500 to 10,000 ms. 0 when the wanted state is reached, 5000 + the state otherwise, or the query's
// error.
uint32_t WaitForServiceState(IServiceStatusSource& service, IWaitClock& clock, uint32_t pending, uint32_t wanted);

class ITaskStateSource {
 public:
  virtual ~ITaskStateSource() = default;
  // false when the state cannot be read.
  virtual bool State(int* state) = 0;  // TASK_STATE: 1 disabled, 2 queued, 3 ready, 4 running
  // Whether the scheduler has a last run time for the task: a run too short for any poll to see.
  virtual bool HasRun() = 0;
};

// Polls every 250 ms until the task has been seen running and then in another state (its run has
// ended). true then; false when a query fails, or when more than 7 polls found it not running
// before any run (ready, queued or disabled: a task that never runs) and the scheduler knows of no
// run either.
bool WaitForTaskRun(ITaskStateSource& task, IWaitClock& clock, int* polls = nullptr);

}  // namespace zeb
