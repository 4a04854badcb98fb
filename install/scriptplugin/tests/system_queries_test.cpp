#include "system_queries.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(SystemQueries, MonitorCodes) {
  struct Case {
    uint32_t error;
    int added, deleted;
  } cases[] = {
      {0, 0, 0}, {3006, 1, -3006}, {3011, 1, 1}, {3010, 2, 2}, {3000, -3000, 0}, {5, -5, -5}, {1801, -1801, -1801},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddMonitorResult(c.error), c.added) << c.error;
    EXPECT_EQ(DeleteMonitorResult(c.error), c.deleted) << c.error;
  }
}

TEST(SystemQueries, ListeningRows) {
  // Network byte order as the table holds it: 127.0.0.1 is 0x0100007F on a little-endian machine,
  // port 80 is 0x5000.
  constexpr uint32_t kLoopback = 0x0100007F, kOther = 0x0A01A8C0, kAny = 0;
  constexpr uint16_t k80 = 0x5000, k81 = 0x5100;
  const TcpRow rows[] = {{kTcpStateListen, kLoopback, k80}, {5, kOther, k81}, {kTcpStateListen, kAny, 0x1600}};
  struct Case {
    uint32_t address;
    uint16_t port;
    bool listening;
  } cases[] = {
      {kLoopback, k80, true},     {kAny, k80, true},         {kOther, k80, false},  // 80 listens on loopback only
      {kOther, k81, false},       {kAny, k81, false},                               // 81 is an established row
      {kOther, 0x1600, true},     {kLoopback, 0x1600, true},                        // a row on any address
      {kLoopback, 0x1700, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsListening(rows, 3, c.address, c.port), c.listening) << c.address << ":" << c.port;
  EXPECT_FALSE(IsListening(rows, 0, kAny, k80));
}

}  // namespace
}  // namespace zeb
