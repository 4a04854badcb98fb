// This thread's windows in the browser tests: how many there are, and its messages dispatched
// while the control does what it posts to itself.
#pragma once

#include <windows.h>

namespace q7::testing {

inline BOOL CALLBACK CountThreadWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

inline int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountThreadWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Dispatches this thread's messages until the condition holds (true) or ten seconds have passed (the emulator is slow).
template <class Condition>
bool PumpUntil(Condition done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 10000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

}  // namespace q7::testing
