// CHubConnection: one client of the hub. Turns the bytes of a plain, HTTP or WebSocket stream
// into messages for the server, answers HTTP requests (files from "Public", the WebSocket
// upgrade), and sends texts back, as text frames once upgraded.
//
// Threads: the server thread reads and closes; any thread sends (the agent, the window's ping,
// the server). Output that the socket does not take at once waits in a bounded queue that the
// server thread flushes; a peer that lets it overflow is dropped instead of holding up the others.
#pragma once
#include "common/json/json.h"
#include "hub_protocol.h"
#include "net/hub_socket.h"
#include "websocket.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CHubConnection;

// What a connection needs of its server.
class IConnectionHost {
 public:
  virtual ~IConnectionHost() = default;
  // A complete message with a command name; the host takes it.
  virtual void DispatchCommand(const std::shared_ptr<CHubConnection>& connection, const CString& name,
                               hub::CHubMessage message) = 0;
  // The folder whose files are served.
  virtual std::filesystem::path PublicFolder() const = 0;
  // Output is waiting or a connection wants to be dropped: the server thread should look again.
  virtual void WakeUp() = 0;
  // This computer's own names (lower case) that an HTTP request's Host and Origin may give besides
  // the loopback ones and the address the connection reached.
  virtual std::vector<std::string> ComputerNames() const { return {}; }
};

class CHubConnection : public std::enable_shared_from_this<CHubConnection> {
 public:
  // Longest leading word; a longer one ends the connection.
  static constexpr size_t kMaxWord = 256;
  // Largest JSON message (plain, or one WebSocket message however fragmented); a longer one ends
  // the connection (over WebSocket with a close frame, 1009).
  static constexpr size_t kMaxMessage = 64 * 1024;
  // Output a peer may leave unread before it is dropped.
  static constexpr size_t kMaxQueuedOutput = 1024 * 1024;
  static constexpr int kReceiveBuffer = 4096;
  static constexpr size_t kFileBlock = 16384;

  // OnReceive results besides a byte count.
  enum : int { kInputError = -1, kDisconnect = -2 };

  CHubConnection(hubnet::Socket socket, IConnectionHost* host, bool loopbackPeer);
  ~CHubConnection();
  // Connection objects alive in the process (tests: nothing stays behind a closed client).
  static int LiveCount();
  CHubConnection(const CHubConnection&) = delete;
  CHubConnection& operator=(const CHubConnection&) = delete;

  // Server thread. One recv, then every message in it. 0, or -1 when the connection is to end
  // (the peer closed, a read failed, a cap was passed, a close frame came).
  int ReadSocket();
  // What ReadSocket does with the bytes of one recv (tests feed segments through it).
  int ReceiveBlock(const char* bytes, int count);
  // Bytes used, kInputError (a message that cannot be read; the caller skips the rest of the line
  // of its malformed byte) or kDisconnect. Each call ends at most one message.
  int OnReceive(const char* bytes, int count);
  // Sends queued output (and the next block of a file being served); false when the socket failed.
  bool FlushOutput();
  bool WantsRead() const;
  bool WantsWrite() const;
  void Close();

  // Any thread. 0, or -1 when nothing can be sent (closed, or the output queue overflowed).
  int SendText(const CString& text);
  int SendFramed(const char* bytes, size_t count);
  int SendRaw(const char* bytes, size_t count);
  // Broadcasts pass by a connection that is in the middle of an HTTP request or closing.
  bool TakesBroadcasts() const { return !inHttpRequest_.load() && !closing_.load(); }
  // WebSocket: a close frame was sent (the peer broke a rule); the connection now only waits for
  // the peer's close, which the server bounds in time.
  bool IsClosing() const { return closing_.load(); }
  // The server's deadline for a closing connection, in its own clock's milliseconds (0: none yet).
  int64_t closeDeadline = 0;

  hubnet::Socket GetSocket() const { return socket_; }
  uint64_t GetId() const { return id_; }
  bool IsLoopbackPeer() const { return loopbackPeer_; }
  bool IsUpgraded() const { return upgraded_.load(); }
  uint32_t GetNotifyMask() const { return notifyMask_.load(); }
  void SetNotifyMask(uint32_t mask) { notifyMask_.store(mask); }
  // Marked by the agent (or by an overflowing queue); the server closes it at its next pass.
  void MarkDrop();
  bool IsDropMarked() const { return drop_.load(); }
  // Set by the server once the connection is gone, before the close handler runs.
  void MarkClosed() { closed_.store(true); }
  bool IsClosed() const { return closed_.load(); }

 private:
  enum class Mode { kIdle, kWord, kAfterWord, kJson, kHttpHead, kDiscardLine };

  hubnet::Socket socket_;
  IConnectionHost* host_;
  const bool loopbackPeer_;
  const uint64_t id_;
  std::atomic<bool> upgraded_{false};
  std::atomic<uint32_t> notifyMask_{0};
  std::atomic<bool> drop_{false};
  std::atomic<bool> closed_{false};
  std::atomic<bool> inHttpRequest_{false};
  std::atomic<bool> closing_{false};

  // Reading state (server thread only).
  Mode mode_ = Mode::kIdle;
  std::string word_;
  CString commandWord_;
  bool wordForm_ = false;
  size_t messageBytes_ = 0;
  int errorAt_ = -1;  // after kInputError: the malformed byte's index in OnReceive's bytes, or -1
  CJsonParser reader_;
  std::string request_;
  hubws::CWebSocketDecoder decoder_;
  std::string message_;        // a fragmented WebSocket message being put together
  int messageOpcode_ = 0;      // its opcode; 0 while none is open
  bool discardInput_ = false;  // closing after input that cannot be read: every byte is dropped

  // Output, guarded by outMutex_.
  mutable std::mutex outMutex_;
  std::string out_;
  size_t outOffset_ = 0;
  std::ifstream file_;
  uint64_t fileRemaining_ = 0;
  bool sendShutDown_ = false;  // the sending side was ended after the close frame

  int ReceivePlain(const char* bytes, int count);
  int ReceiveFrame(const char* bytes, int count);
  int StartJson(const char* bytes, int count, int at, bool wordForm);
  int ReadJson(const char* bytes, int count);
  int ReadHttpHead(const char* bytes, int count);
  int HandleFrame(const hubws::WebSocketFrame& frame);
  int HandleClose(const hubws::WebSocketFrame& frame);
  void HandleMessage(int opcode, const std::string& payload);
  // Sends a close frame with the code, ends the sending side once it is out, and drops input
  // after it (RFC 6455's failing of a connection, without a bare reset).
  void FailConnection(int code);
  void ShutdownIfClosedLocked();
  void HandleHttpRequest();
  void DispatchMessage(std::unique_ptr<CJsonNode> value);
  void ResetMessage();
  bool FlushLocked();
};
