// The emulated unit answering on a serial port: the unit's end of a pseudo-terminal pair whose
// other end Wine shows to the engine as the CP210x bridge's COM port. A thread of its own moves
// bytes both ways and runs the unit's tick.
#pragma once

#include <windows.h>

#include <string>

#include "bridge.h"

namespace simunit {

class SerialUnit {
 public:
  SerialUnit();
  ~SerialUnit();
  // Opens the port (for example "COM42") and starts answering; false when it cannot be opened.
  bool Start(const std::string& port);
  void Stop();
  // A control command (model/control.h) for this unit.
  std::string Control(const std::string& command);
  Bridge& bridge() { return bridge_; }

 private:
  static DWORD WINAPI Run(void* self);
  void Loop();

  SteadyClock clock_;
  Bridge bridge_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
  HANDLE thread_ = nullptr;
  volatile LONG stop_ = 0;
};

}  // namespace simunit
