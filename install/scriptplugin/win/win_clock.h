// The waits' clock on Windows: the tick count and Sleep.
#pragma once

#include <windows.h>

#include "service_wait.h"

namespace zeb {

class CWinWaitClock : public IWaitClock {
 public:
  uint32_t NowMs() override { return GetTickCount(); }
  void SleepMs(uint32_t ms) override { Sleep(ms); }
};

}  // namespace zeb
