// Clients and helpers for the hub's tests: plain TCP and WebSocket clients over the socket
// layer, loopback socket pairs, and bounded waits (nothing here waits without a time-out).
#pragma once
#include "hub_agent.h"
#include "hub_connection.h"
#include "hub_server.h"
#include "net/hub_socket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hubtest {

// Upper bound of every wait; a passing test never waits this long, but a loaded machine (or the
// emulator the Windows build may run under) can hold the hub's threads up for seconds.
constexpr int kWaitMs = 30000;

// Polls the condition until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs);

// Two connected TCP sockets on 127.0.0.1 (the first is the accepted end).
bool LoopbackPair(hubnet::Socket* accepted, hubnet::Socket* connected);

class TestClient {
 public:
  TestClient() = default;
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool Connect(uint16_t port, int receiveBuffer = 0);
  void Adopt(hubnet::Socket s) { socket_ = s; }
  void Close();
  bool Send(std::string_view bytes);
  // Reads until the received bytes contain the text; false at the time-out or the peer's close.
  bool ReadUntil(std::string_view text, int timeoutMs = kWaitMs);
  // Reads until at least n bytes were received.
  bool ReadBytes(size_t n, int timeoutMs = kWaitMs);
  // Reads whatever arrives within the time (for "nothing arrives" checks).
  void Drain(int ms);
  // True once the peer has closed the connection.
  bool WaitClosed(int timeoutMs = kWaitMs);
  // Takes the received bytes up to and with the first "\n"; empty when there is none yet.
  std::string TakeLine();
  bool ReadLine(std::string* line, int timeoutMs = kWaitMs);
  std::string& Received() { return received_; }
  hubnet::Socket GetSocket() const { return socket_; }

  // WebSocket client side.
  bool Upgrade(const std::string& extraHeaders = std::string());
  bool SendFrame(int opcode, std::string_view payload, bool masked = true);
  // Reads the next whole frame the hub sent.
  bool ReadFrame(int* opcode, std::string* payload, int timeoutMs = kWaitMs);

 private:
  hubnet::Socket socket_ = hubnet::kInvalidSocket;
  std::string received_;
  bool closed_ = false;
  bool ReadSome(int timeoutMs);
};

// A server with its agent on free ports of 127.0.0.1.
struct RunningHub {
  CRovAzovezAgent agent;
  std::unique_ptr<CRovAzovezServer> server;
  // closeTimeoutMs: how long a closing WebSocket peer is waited for (negative: the hub's own).
  bool Start(const std::string& publicFolder = std::string(), int closeTimeoutMs = -1);
  uint16_t Port() const { return server->GetPort(); }
  ~RunningHub();
};

// A window that records what it was told.
class RecordingWindow : public IHubWindow {
 public:
  void ShowConnectionCount(int count) override { connections = count; }
  void ShowSensorCount(int count) override { sensors = count; }
  void RequestClose() override { closeRequested = true; }
  std::atomic<int> connections{-1};
  std::atomic<int> sensors{-1};
  std::atomic<bool> closeRequested{false};
};

// Temporary folder removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }
  void Write(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

}  // namespace hubtest
