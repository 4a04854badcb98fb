#include "service_wait.h"

#include <algorithm>

namespace zeb {

uint32_t WaitForServiceState(IServiceStatusSource& service, IWaitClock& clock, uint32_t pending, uint32_t wanted) {
  ServiceStatus s{};
  if (uint32_t e = service.Query(&s)) return e;
  uint32_t since = clock.NowMs();
  uint32_t checkPoint = s.checkPoint;
  while (s.state == pending) {
    if (s.checkPoint > checkPoint) {
      since = clock.NowMs();
      checkPoint = s.checkPoint;
    } else if (clock.NowMs() - since > s.waitHint) {
      return kErrorServiceTimeout;
    }
    clock.SleepMs(std::clamp<uint32_t>(s.waitHint / 10, 500, 10000));
    if (uint32_t e = service.Query(&s)) return e;
  }
  return s.state == wanted ? 0 : 5000 + s.state;
}

bool WaitForTaskRun(ITaskStateSource& task, IWaitClock& clock, int* polls) {
  constexpr int kRunning = 4;
  bool seenRunning = false;
  int waiting = 0;
  int count = 0;
  for (;;) {
    int state = 0;
    if (!task.State(&state)) return false;
    ++count;
    if (polls) *polls = count;
    if (state == kRunning) {
      seenRunning = true;
    } else if (seenRunning) {
      return true;  // ready (or anything else) after running: the run has ended
    } else if (++waiting > 7) {
      // Ready, queued or disabled all along: it never ran, unless between two polls.
      return task.HasRun();
    }
    clock.SleepMs(250);
  }
}

}  // namespace zeb
