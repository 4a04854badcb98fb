// The answers of the print-monitor and TCP exports, apart from the calls that give their inputs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeb {

// Spooler errors with a meaning of their own.
enum SpoolerError : uint32_t {
  kErrorUnknownMonitor = 3000,
  kErrorSuccessRebootRequired = 3010,
  kErrorSuccessRestartRequired = 3011,
  kErrorMonitorAlreadyInstalled = 3006,
};

// The result of "_AddMonitor" for the error of the registration (0 when it succeeded): 1 already
// installed or restart needed, 2 reboot needed, else 0 or -error.
int AddMonitorResult(uint32_t error);
// The result of "_DeleteMonitor": a monitor that is not registered counts as removed.
int DeleteMonitorResult(uint32_t error);

// One row of the system's TCP table, its address and port in network byte order as the table
// holds them.
struct TcpRow {
  uint32_t state;  // 2: listening
  uint32_t localAddress;
  uint16_t localPort;
};
constexpr uint32_t kTcpStateListen = 2;

// True when a listening row has the port and either address is "any" (0.0.0.0) or both are equal.
bool IsListening(const TcpRow* rows, size_t count, uint32_t address, uint16_t port);

}  // namespace zeb
