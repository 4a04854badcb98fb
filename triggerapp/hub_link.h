// The trigger app's client of the gun-motion hub. It keeps trying to connect to a hub on this
// computer and connects to a front-end's computer when one announces itself; once connected it
// lets the page register the unit as sensor type 2, sends the unit's motion samples as "gm" lines,
// and obeys the hub's target events by switching the unit's motion stream on and off and zeroing
// the rotation values.
//
// The link was designed around Windows Runtime stream and datagram sockets with thread-pool
// continuations; here one link thread polls both sockets of the hub's socket layer (motionhub/net).
#pragma once

#include "trigger_clock.h"
#include "trigger_unit.h"

#include "net/hub_socket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CJsonNode;

namespace trigger {

// What the link needs of its page. Called on the link's thread: the page only queues its work.
class HubLinkOwner {
 public:
  virtual ~HubLinkOwner() = default;
  // A new connection stands (registration belongs to a connection).
  virtual void OnHubConnected() = 0;
  // The connection's read loop has ended.
  virtual void OnHubDisconnected() = 0;
  virtual void ShowHubText(const std::string& text) = 0;
  // Null while there is no unit.
  virtual CVelkoraTriggerUnit* GetTriggerUnit() = 0;
};

struct HubLinkOptions {
  uint16_t hubPort = 11711;
  uint16_t announcePort = 9192;  // 0: any free port (tests)
  uint32_t connectPeriodMs = 5000;
};

class ListenerContext {
 public:
  ListenerContext(Clock& clock, const HubLinkOptions& options);
  ~ListenerContext();
  ListenerContext(const ListenerContext&) = delete;
  ListenerContext& operator=(const ListenerContext&) = delete;

  // Binds the announcement port and starts the link thread. False when the port cannot be bound
  // (the link then still connects to this computer's hub).
  bool Start(HubLinkOwner* page);
  void Stop();
  // Wakes the connect loop for an attempt now.
  void WakeConnectLoop();

  void SendAddSensor();
  void SendRemoveSensor();
  // Sends the text on the connection; false (and nothing sent) while not connected.
  bool SendLine(const std::string& text);
  bool IsConnected() const;
  uint16_t AnnouncePort() const { return announcePort_.load(); }

  // One hub message: the unit's stream on or off, or a zero request.
  void HandleHubMessage(const CJsonNode& object);
  // One datagram on the announcement port. True when it was an announcement.
  bool OnDatagram(const std::string& bytes, const hubnet::Address& from);
  // Set by "zerogm"; the next sample takes it.
  bool TakeZeroRequest() { return zeroRequested_.exchange(false); }
  void RequestZero() { zeroRequested_ = true; }

 private:
  void Run();
  void TryConnect(uint32_t ip);
  void Disconnect();
  void ReadStream();
  void ReadDatagrams();
  void FlushOutput();

  Clock& clock_;
  HubLinkOptions options_;
  std::atomic<HubLinkOwner*> page_{nullptr};
  std::atomic<uint16_t> announcePort_{0};
  hubnet::Socket datagram_ = hubnet::kInvalidSocket;  // the link thread's
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> wake_{false};
  std::atomic<bool> zeroRequested_{false};

  // The stream socket and what waits to be written on it: written by any thread, closed only by
  // the link thread, both under the lock.
  mutable std::mutex streamMutex_;
  hubnet::Socket stream_ = hubnet::kInvalidSocket;
  std::string output_;

  // The link thread's own.
  std::string pendingInput_;
  uint32_t announcerIp_ = 0;  // the computer that announced itself last; 0: none
  bool announcerPending_ = false;
};

class CRovAzovezConnection : public SampleSink {
 public:
  // Rotation: 1000/32767 degrees per second per count, in radians per second; acceleration:
  // 4/32767 g per count.
  static constexpr double kRotationScale = 0.0005326484731572404;
  static constexpr double kAccelerationScale = 0.00012207403790398877;

  explicit CRovAzovezConnection(Clock& clock, const HubLinkOptions& options = HubLinkOptions());
  ~CRovAzovezConnection() override;
  CRovAzovezConnection(const CRovAzovezConnection&) = delete;
  CRovAzovezConnection& operator=(const CRovAzovezConnection&) = delete;

  bool Start(HubLinkOwner* page);
  // One connect loop runs from Start on; this only wakes it for an attempt now.
  void StartConnectLoop();
  void UnregisterSensor();
  void RegisterSensor();
  bool IsConnected() const;
  void RequestZero();
  void SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) override;
  ListenerContext& Context() { return context_; }
  void Stop();

  // The "gm" line of one sample (scaled, less the zero reference), with its LF.
  static std::string FormatSample(double time, const int acc[3], const double rotation[3]);

 private:
  ListenerContext context_;
  std::mutex zeroMutex_;
  double zero_[3] = {0, 0, 0};
};

}  // namespace trigger
