// The announcement to the trigger configuration app: two datagrams broadcast on the local network
// ("0 ?" and "DVelkora4" to port 9192), after which the app connects its hub link to the sender.
//
//   TriggerAppBeacon beacon;          // 255.255.255.255:9192, the socket kept 2000 ms
//   beacon.Start();                   // one short thread per call; failures are ignored
//
// Portable, over the hub's socket layer. The thread copies what it needs and touches nothing of
// the caller's, so a view may go while it runs.
#pragma once
#include <cstdint>

struct TriggerAppBeaconTarget {
  std::uint32_t ip = 0xFFFFFFFFu;  // host order; tests give 127.0.0.1
  std::uint16_t port = 9192;
  int holdMs = 2000;  // the socket stays open this long after the datagrams
};

// Sends the pair on a fresh UDP socket with broadcasts allowed, waits, closes. The datagrams sent
// (0 when no socket could be had).
int SendTriggerAppAnnouncement(const TriggerAppBeaconTarget& target);

class TriggerAppBeacon {
 public:
  TriggerAppBeacon() = default;
  explicit TriggerAppBeacon(const TriggerAppBeaconTarget& target) : m_target(target) {}
  void SetTarget(const TriggerAppBeaconTarget& target) { m_target = target; }
  const TriggerAppBeaconTarget& Target() const { return m_target; }
  // A new detached thread sends one announcement; false when no thread could be started.
  bool Start() const;

 private:
  TriggerAppBeaconTarget m_target;
};
