/*
 * Implements the blocking test clients, the running hub and the temporary folders that the server
 * tests build on. What a TestClient reads goes through ReadSome, which appends it to received_;
 * the other read methods wait for a condition on that buffer and take lines, heads or frames from
 * its front. Bytes that arrive early therefore stay for the next call, and a test that wants to
 * see only new ones has to clear the buffer. Time-outs cover a whole call, not each single read.
 */
#include "hub_test_support.h"

#include "websocket.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace hubtest {

// The condition is tested before the clock, so it is looked at once even with a time-out of 0. It
// runs on the calling thread and is not called again after it has returned true, which
// LoopbackPair needs because its condition accepts a socket.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool LoopbackPair(hubnet::Socket* accepted, hubnet::Socket* connected) {
  hubnet::Startup();
  // Port 0 lets the system pick a free port, which LocalPort then reads back for the connecting
  // side.
  hubnet::Socket listener = hubnet::TcpListen(0, "127.0.0.1", 1);
  if (listener == hubnet::kInvalidSocket) return false;
  *connected = hubnet::TcpConnect("127.0.0.1", hubnet::LocalPort(listener), kWaitMs);
  *accepted = hubnet::kInvalidSocket;
  // Connecting before accepting works on one thread because the system completes the connection in
  // the listener's backlog.
  WaitFor([&] { return (*accepted = hubnet::Accept(listener, nullptr)) != hubnet::kInvalidSocket; });
  hubnet::Close(listener);
  if (*accepted != hubnet::kInvalidSocket) hubnet::SetNonBlocking(*accepted, true);
  return *connected != hubnet::kInvalidSocket && *accepted != hubnet::kInvalidSocket;
}

TestClient::~TestClient() { Close(); }

bool TestClient::Connect(uint16_t port, int receiveBuffer) {
  // A client can be used again: the old socket is closed first, and the closed flag and the buffer
  // start afresh so that nothing of the earlier connection is taken for the new one's.
  Close();
  socket_ = hubnet::TcpConnect("127.0.0.1", port, kWaitMs, receiveBuffer);
  closed_ = false;
  received_.clear();
  return socket_ != hubnet::kInvalidSocket;
}

void TestClient::Close() {
  hubnet::Close(socket_);
  socket_ = hubnet::kInvalidSocket;
}

// One send may take only part of the bytes, so it repeats from where the last one stopped. After a
// false result some of the bytes may already be on their way.
bool TestClient::Send(std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    int n = hubnet::Send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Does at most one wait and one receive. False means a time-out, a close or an error alike;
// callers that must tell them apart look at closed_.
bool TestClient::ReadSome(int timeoutMs) {
  if (closed_ || socket_ == hubnet::kInvalidSocket) return false;
  hubnet::PollItem item;
  item.socket = socket_;
  item.wantRead = true;
  if (hubnet::Poll(&item, 1, timeoutMs) <= 0) return false;
  char buf[65536];
  int n = hubnet::Recv(socket_, buf, sizeof buf);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  received_.append(buf, static_cast<size_t>(n));
  return true;
}

// The text is only found, not removed, and text already in the buffer succeeds without touching
// the socket.
bool TestClient::ReadUntil(std::string_view text, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (received_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return received_.find(text) != std::string::npos;
  }
  return true;
}

bool TestClient::ReadBytes(size_t n, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Counts everything in the buffer, older bytes included; to wait for new data, ask for the
  // present size plus one.
  while (received_.size() < n) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return received_.size() >= n;
  }
  return true;
}

void TestClient::Drain(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  long long left = ms;
  do {  // at least one look, however short the time
    if (!ReadSome(static_cast<int>(left > 0 ? left : 0)) && closed_) return;
    left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
  } while (left > 0);
}

bool TestClient::WaitClosed(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!closed_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // The result does not matter here: pending data has to be read before the close behind it
    // shows, and only closed_ ends the wait with success.
    ReadSome(static_cast<int>(left));
  }
  return true;
}

std::string TestClient::TakeLine() {
  size_t lf = received_.find('\n');
  if (lf == std::string::npos) return std::string();
  std::string line = received_.substr(0, lf + 1);
  received_.erase(0, lf + 1);
  return line;
}

bool TestClient::ReadLine(std::string* line, int timeoutMs) {
  if (!ReadUntil("\n", timeoutMs)) return false;
  *line = TakeLine();
  return true;
}

// Expects an empty buffer, since the answer is looked for from its start. Each extra header must
// end with CR LF, because the one added last forms the empty line.
bool TestClient::Upgrade(const std::string& extraHeaders) {
  std::mt19937 rng(std::random_device{}());
  std::string nonce;
  for (int i = 0; i < 16; ++i) nonce += static_cast<char>(rng() & 0xFF);
  const std::string key = hubws::Base64(nonce);
  if (!Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
            key + "\r\nSec-WebSocket-Version: 13\r\n" + extraHeaders + "\r\n"))
    return false;
  if (!ReadUntil("\r\n\r\n")) return false;
  size_t end = received_.find("\r\n\r\n") + 4;
  std::string head = received_.substr(0, end);
  // Only the head is removed; frames that came in the same read stay for ReadFrame.
  received_.erase(0, end);
  return head.rfind("HTTP/1.1 101 ", 0) == 0 &&
         head.find("Sec-WebSocket-Accept: " + hubws::AcceptKey(key) + "\r\n") != std::string::npos;
}

bool TestClient::SendFrame(int opcode, std::string_view payload, bool masked) {
  // Atomic because clients may send from several threads. The step is odd, so the masking key
  // takes all 2^32 values before it repeats.
  static std::atomic<uint32_t> seed{7};
  uint32_t k = seed.fetch_add(0x9E3779B9u);
  const uint8_t key[4] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16),
                          static_cast<uint8_t>(k >> 24)};
  return Send(hubws::EncodeFrame(opcode, payload, masked ? key : nullptr));
}

bool TestClient::ReadFrame(int* opcode, std::string* payload, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A fresh decoder each round, because the bytes of an unfinished frame stay in the buffer and
    // are fed again from the start; a decoder that was kept would see them twice.
    hubws::CWebSocketDecoder decoder;
    size_t used = 0;
    if (!received_.empty() &&
        decoder.Feed(received_.data(), received_.size(), &used) == hubws::CWebSocketDecoder::kFrameComplete) {
      *opcode = decoder.Frame().opcode;
      *payload = decoder.Frame().payload;
      received_.erase(0, used);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
  }
}

bool RunningHub::Start(const std::string& publicFolder, int closeTimeoutMs) {
  CRovAzovezServer::Options o;
  if (closeTimeoutMs >= 0) o.closeTimeoutMs = closeTimeoutMs;
  o.port = 0;
  o.discoveryPort = 0;
  o.bindAddress = "127.0.0.1";
  o.publicFolder = publicFolder;
  server = CRovAzovezServer::Create(o);
  if (!server) return false;
  // The commands are registered before the server starts, so that even the first client's command
  // finds its entry.
  agent.RegisterCommands(server.get());
  agent.StartThread();
  server->Start();
  return true;
}

// The server stops first, so no new commands come in while the agent finishes.
RunningHub::~RunningHub() {
  if (server) server->Stop();
  agent.StopThread();
}

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  std::mt19937 rng(std::random_device{}());
  // The random part keeps test processes apart, the counter the folders within one process.
  path_ = (std::filesystem::temp_directory_path() /
           ("vkhub-" + std::to_string(rng() % 1000000) + "-" + std::to_string(counter.fetch_add(1))))
              .string();
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The overload with an error code does not throw for a failed removal; an exception leaving a
  // destructor would end the test program.
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path p = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps line ends as given on Windows, and the temporary stream closes at the end of
  // the statement, so the file is complete on return.
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace hubtest
