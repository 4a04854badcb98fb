/*
 * Maps spooler errors to the results the script sees and looks for a listening port in a TCP
 * table.
 */
#include "system_queries.h"

namespace zeb {

int AddMonitorResult(uint32_t error) {
  switch (error) {
    case 0:
      return 0;
    case kErrorMonitorAlreadyInstalled:
    case kErrorSuccessRestartRequired:
      return 1;
    case kErrorSuccessRebootRequired:
      return 2;
    default:
      // The sign keeps failures apart from the results 1 and 2: error 5 becomes -5.
      return -static_cast<int>(error);
  }
}

int DeleteMonitorResult(uint32_t error) {
  switch (error) {
    case 0:
    case kErrorUnknownMonitor:
      return 0;
    case kErrorSuccessRestartRequired:
      return 1;
    case kErrorSuccessRebootRequired:
      return 2;
    default:
      return -static_cast<int>(error);
  }
}

bool IsListening(const TcpRow* rows, size_t count, uint32_t address, uint16_t port) {
  for (size_t i = 0; i < count; ++i) {
    const TcpRow& row = rows[i];
    // Ports are compared as stored, in network byte order, so on a little-endian machine port 80
    // must be passed as 0x5000.
    if (row.state != kTcpStateListen || row.localPort != port) continue;
    if (address == 0 || row.localAddress == 0 || row.localAddress == address) return true;
  }
  return false;
}

}  // namespace zeb
