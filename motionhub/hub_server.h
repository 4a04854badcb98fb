// CRovAzovezServer: the hub's socket server. Its thread waits on the listening socket, the UDP
// discovery socket and every client, serves every ready socket in each pass, answers discovery
// datagrams and drops closed clients; decoded commands go to the handler registered for them.
#pragma once
#include "hub_connection.h"
#include "hub_protocol.h"
#include "hub_window.h"
#include "net/hub_socket.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

class CSimpleCommandHandler;

struct CommandEntry {
  CSimpleCommandHandler* handler;  // not owned
  CString name;
  int id;
  int flags;
};

class CRovAzovezServer : public IConnectionHost {
 public:
  // Clients served at once; one more is refused. With the listener, the discovery and the
  // wake-up socket and the refused ones this stays within what one select() can watch.
  static constexpr int kMaxClients = 62;
  // Refused clients whose first bytes are awaited at once; more are closed unread.
  static constexpr int kMaxRefused = 16;
  // Connections the system holds for the hub's thread to accept: a burst of every client the hub
  // serves fits (one beyond it waits for TCP's retransmissions, seconds apart).
  static constexpr int kListenBacklog = 64;

  struct Options {
    uint16_t port = hub::kDefaultPort;             // 0: any free port (tests)
    uint16_t discoveryPort = hub::kDiscoveryPort;  // 0: any free port; discovery is off when it cannot be bound
    const char* bindAddress = nullptr;             // null: every interface
    std::filesystem::path markerPath;              // single-instance marker; empty: no test
    std::filesystem::path publicFolder;            // files served over HTTP
    int closeTimeoutMs = 1000;  // a WebSocket peer that does not answer the hub's close is dropped after it
    // A refused client's first bytes are awaited this long: an HTTP request is answered with 503,
    // anything else (or nothing) is closed unanswered.
    int refuseWaitMs = 250;
  };

  // Null when another hub serves the port (marker present and the port answers) or the port
  // cannot be bound. The port listens at once (clients wait in its backlog); they are served
  // once Start has run, so that commands and window are in place before the first message.
  static std::unique_ptr<CRovAzovezServer> Create(const Options& options);
  // Starts the server thread. Once.
  void Start();
  ~CRovAzovezServer() override;

  CommandEntry* RegisterCommand(CSimpleCommandHandler* handler, const wchar_t* name, int id, int flags);
  // Told when a client closes, and (InputRead) each time a block of a client's input was read.
  void SetCloseHandler(CSimpleCommandHandler* handler) { closeHandler_.store(handler); }
  void SetWindow(IHubWindow* window) { window_.store(window); }
  IHubWindow* GetWindow() const { return window_.load(); }
  void SetHubName(const CString& name);
  CString GetHubName() const;

  // To every connection whose notify mask shares a bit with the mask (0: every connection).
  void Broadcast(const CString& text, uint32_t mask);
  // One or more messages made once in both forms: the plain bytes, and the same messages each in
  // its WebSocket text frame. Each connection gets its form in one send, as Broadcast's mask says.
  void BroadcastBytes(std::string_view plain, std::string_view framed, uint32_t mask);
  // "restart": every connection is dropped at the server's next pass (close handler first).
  void DropAllConnections();
  // Ends and joins the server thread, then closes the sockets and every connection. Once.
  void Stop();
  // At program end: deletes the marker file and stops.
  void DeleteMarkerFile();

  // True on the server's own thread (the one that reads the clients and dispatches their commands).
  bool OnServerThread() const { return serverThread_.load() == std::this_thread::get_id(); }
  uint16_t GetPort() const { return port_; }
  uint16_t GetDiscoveryPort() const;
  int GetConnectionCount() const;

  // IConnectionHost
  void DispatchCommand(const std::shared_ptr<CHubConnection>& connection, const CString& name,
                       hub::CHubMessage message) override;
  std::filesystem::path PublicFolder() const override { return options_.publicFolder; }
  void WakeUp() override;
  std::vector<std::string> ComputerNames() const override { return computerNames_; }

 private:
  explicit CRovAzovezServer(const Options& options);
  bool Listen();
  void Run();
  void AcceptConnections();
  void AnswerDiscovery();
  void RemoveConnection(const std::shared_ptr<CHubConnection>& connection);
  // Refused clients: their first bytes tell an HTTP request (answered with 503) from the rest.
  void ServeRefused(size_t index, int64_t now);
  std::vector<std::shared_ptr<CHubConnection>> Snapshot() const;
  void ShowConnectionCount();

  struct Refused {
    hubnet::Socket socket;
    int64_t deadline;
  };

  Options options_;
  std::vector<std::string> computerNames_;
  std::vector<Refused> refused_;  // server thread only
  uint16_t port_ = 0;
  hubnet::Socket listen_ = hubnet::kInvalidSocket;
  hubnet::Socket discovery_ = hubnet::kInvalidSocket;
  hubnet::Socket wake_ = hubnet::kInvalidSocket;  // a datagram to it ends a wait
  hubnet::Address wakeAddress_;
  std::atomic<bool> wakePending_{false};

  std::atomic<IHubWindow*> window_{nullptr};
  std::atomic<CSimpleCommandHandler*> closeHandler_{nullptr};
  mutable std::mutex nameMutex_;
  CString hubName_;
  std::mutex commandMutex_;
  std::vector<std::unique_ptr<CommandEntry>> commands_;
  mutable std::mutex connectionMutex_;
  std::vector<std::shared_ptr<CHubConnection>> connections_;

  std::mutex stopMutex_;
  std::atomic<bool> stopped_{false};
  std::thread thread_;
  std::atomic<std::thread::id> serverThread_{};
};
