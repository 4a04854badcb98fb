// CTestServer: the loopback server through which a test drives VK2, one line per request, one
// client at a time. The frame creates it only when the environment asks (VK2_TEST_SERVER); the
// program never opens a port by itself. A listener thread assembles lines and posts each request
// that names a registered command to its window as WM_USER+71 with a block holding the command
// and the request's arguments; the window thread answers through HandleCommand.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/test_server_core.h"
#include "platform/core/cstring.h"

inline constexpr UINT kTestServerMessage = WM_USER + 71;

// A text in the thread's ANSI code page, as the protocol carries it.
std::string TestServerAnsi(const CString& text);

// What the window thread's answers read from the program.
class TestServerHost {
 public:
  virtual ~TestServerHost() = default;
  // The access level the password gives the current shooter (-1 when wrong).
  virtual int CheckPassword(const CString& password) = 0;
  virtual CString UsersFilePath() = 0;
  virtual CString SquadsFilePath() = 0;
  virtual TestStatus Status() = 0;
  // WM_COMMAND posted to the frame.
  virtual void PostFrameCommand(unsigned id) = 0;
  // The projector window as a test reads it: its state and a painted copy's pixels; with
  // arguments, what they ask of the arcade menu on it.
  virtual std::string ProjectorReport(const std::vector<std::string>& arguments) = 0;
  // What the start-up did with the unit: its calibration's read and the environment it took.
  virtual std::string UnitReport() = 0;
};

class CTestServer {
 public:
  // The server of the process, made and listening at the first call (null when Windows
  // Sockets cannot start); later calls return it unchanged.
  static CTestServer* GetInstance(TestServerHost* host, std::uint16_t port);
  // Stops the listener (woken and joined before its sockets close) and forgets the instance.
  static void DestroyInstance();
  static CTestServer* Instance();

  ~CTestServer();
  CTestServer(const CTestServer&) = delete;
  CTestServer& operator=(const CTestServer&) = delete;

  // Registers a command; kind 1 requests reach window as blocks, kind 0 as its lParam.
  void AddCommand(int kind, const char* name, HWND window, int code, std::intptr_t lParam);
  void ClearCommands() { m_commands.Clear(); }
  // The registered command with that code for that window: how WM_USER+71 tells a block from
  // a plain value.
  std::optional<TestCommandEntry> FindCommand(int code, HWND window) const;
  // True while the listening socket is open.
  bool IsListening() const { return m_listener != kNoSocket; }
  // The port listened on (the system's choice when 0 was asked).
  std::uint16_t Port() const { return m_port; }

  // On the window thread: answers one request (the block stays the caller's).
  void HandleCommand(const TestRequestBlock& block);

  int SendText(std::uint32_t connection, const std::string& text);
  int SendFile(std::uint32_t connection, const CString& path);

 private:
  CTestServer(TestServerHost* host, std::uint16_t port);
  bool Listen();
  static DWORD WINAPI ListenerThread(void* self);
  void Run();
  void AcceptClients();
  void ReadClient(bool closed);
  void ProcessLine(const std::string& line);
  void CloseClient();
  // Sends every byte on the client of that connection; 0 or the socket error. The window thread
  // sends: a client that takes nothing for kTestSendWaitMs is dropped (WSAETIMEDOUT) and gets
  // nothing more, so a client that stops reading cannot hold VK2.
  int SendBytes(std::uint32_t connection, const char* data, std::size_t size);
  void DropConnection(std::uint32_t connection);

  TestServerHost* m_host;
  std::uint16_t m_port;
  TestCommandTable m_commands;
  // Sockets as the system's handle numbers (this header leaves the socket headers to the .cpp).
  using Socket = std::uintptr_t;
  static constexpr Socket kNoSocket = ~static_cast<Socket>(0);
  Socket m_listener = kNoSocket;
  HANDLE m_listenEvent = nullptr;
  HANDLE m_clientEvent = nullptr;
  HANDLE m_wake = nullptr;
  HANDLE m_thread = nullptr;
  std::atomic<bool> m_stop{false};
  std::atomic<std::uint32_t> m_dropConnection{0};
  // The client socket and its connection number: the listener replaces them, the window thread
  // sends on them, both under the lock.
  std::mutex m_clientLock;
  Socket m_client = kNoSocket;
  std::uint32_t m_connection = 0;
  std::uint32_t m_stalledConnection = 0;  // dropped for not reading: sent nothing more
  TestPasswordGate m_passwords;
  // The listener thread's own.
  TestLineAssembler m_lines;
};
