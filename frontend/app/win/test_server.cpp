// winsock2.h before windows.h, which would bring the older socket header.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "app/win/test_server.h"

#include <cstdio>
#include <vector>

namespace {

static_assert(INVALID_SOCKET == ~static_cast<std::uintptr_t>(0), "sockets kept as handle numbers");

CTestServer* g_instance = nullptr;

std::string Ansi(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures. The length is passed without the terminator, so n counts none
  // either and the string gets its exact size. Empty text returns earlier because the conversion
  // rejects a length of 0.
  const int n =
      WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

CString Wide(const std::string& text) {
  if (text.empty()) return CString();
  const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return CString(out.c_str());
}

void Report(const char* what, std::uint16_t port, int error) {
  char line[160];
  std::snprintf(line, sizeof line, "VK2 test server: %s 127.0.0.1:%u (error %d)\n", what, port, error);
  OutputDebugStringA(line);
  std::fputs(line, stderr);
}

}  // namespace

// An existing instance is returned as it is, and the host and port passed are then ignored. The
// WSAStartup here is matched by the WSACleanup in the destructor. The instance is kept even when
// Listen fails; it then has no thread and takes no clients.
CTestServer* CTestServer::GetInstance(TestServerHost* host, std::uint16_t port) {
  if (g_instance != nullptr) return g_instance;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return nullptr;
  g_instance = new CTestServer(host, port);
  g_instance->Listen();
  return g_instance;
}

CTestServer* CTestServer::Instance() { return g_instance; }

void CTestServer::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

CTestServer::CTestServer(TestServerHost* host, std::uint16_t port) : m_host(host), m_port(port) {}

// The thread is stopped and waited for first, because it uses the sockets and events closed below.
// m_stop is set before the event: m_wake resets itself, so a wake seen with m_stop still false
// would be used up.
CTestServer::~CTestServer() {
  if (m_thread != nullptr) {
    m_stop = true;
    SetEvent(m_wake);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
  }
  CloseClient();
  if (m_listener != kNoSocket) closesocket(m_listener);
  for (HANDLE h : {m_listenEvent, m_clientEvent, m_wake}) {
    if (h != nullptr) CloseHandle(h);
  }
  WSACleanup();
}

// Opens a listening socket on the loopback address and starts the thread that serves it. The
// events, m_listener and m_stop are set before CreateThread, because the thread reads them at
// once.
bool CTestServer::Listen() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    Report("no socket for", m_port, WSAGetLastError());
    return false;
  }
  // Another program's socket on the port is never shared.
  BOOL exclusive = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(m_port);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 5) != 0) {
    Report("cannot listen on", m_port, WSAGetLastError());
    closesocket(s);
    return false;
  }
  int length = sizeof address;
  // With port 0 the system picks a free port, so the real number is read back into m_port.
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) m_port = ntohs(address.sin_port);
  m_listenEvent = WSACreateEvent();
  m_clientEvent = WSACreateEvent();
  m_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // WSAEventSelect also makes the socket non-blocking, which lets the loop in AcceptClients end
  // when no connection is waiting.
  WSAEventSelect(s, m_listenEvent, FD_ACCEPT);
  m_listener = s;
  m_stop = false;
  m_thread = CreateThread(nullptr, 0, &CTestServer::ListenerThread, this, 0, nullptr);
  if (m_thread == nullptr) {
    closesocket(m_listener);
    m_listener = kNoSocket;
    return false;
  }
  return true;
}

DWORD WINAPI CTestServer::ListenerThread(void* self) {
  static_cast<CTestServer*>(self)->Run();
  return 0;
}

// The listener thread's loop waits for a wake, a new connection or client data. While it runs, the
// client socket is closed only on this thread, here or in ReadClient, so a handle copied under the
// lock stays valid after the lock is released.
void CTestServer::Run() {
  while (!m_stop) {
    HANDLE handles[3] = {m_wake, m_listenEvent, m_clientEvent};
    DWORD n = 2;
    {
      std::lock_guard<std::mutex> hold(m_clientLock);
      if (m_client != kNoSocket) n = 3;
    }
    // A lost socket event (Wine's sockets now and then lose one under load) must not stall a
    // client until its next request: a wait that ends without any looks at the sockets anyway.
    const DWORD woken = WaitForMultipleObjects(n, handles, FALSE, 1000);
    if (m_stop) break;
    // exchange takes the request and clears it in one step. The number must match the current
    // connection: a late request to drop 4 does nothing once client 5 is connected.
    const std::uint32_t drop = m_dropConnection.exchange(0);
    {
      std::lock_guard<std::mutex> hold(m_clientLock);
      if (drop != 0 && drop == m_connection) CloseClient();
    }
    if (woken == WAIT_TIMEOUT) {
      AcceptClients();
      bool connected;
      {
        std::lock_guard<std::mutex> hold(m_clientLock);
        connected = m_client != kNoSocket;
      }
      if (connected) ReadClient(false);
      continue;
    }
    WSANETWORKEVENTS events{};
    // WSAEnumNetworkEvents also resets the event, so the next wait does not return for the same
    // signal.
    if (WSAEnumNetworkEvents(m_listener, m_listenEvent, &events) == 0 && (events.lNetworkEvents & FD_ACCEPT) != 0) {
      AcceptClients();
    }
    Socket client;
    {
      std::lock_guard<std::mutex> hold(m_clientLock);
      client = m_client;
    }
    if (client != kNoSocket && WSAEnumNetworkEvents(client, m_clientEvent, &events) == 0 &&
        (events.lNetworkEvents & (FD_READ | FD_CLOSE)) != 0) {
      ReadClient((events.lNetworkEvents & FD_CLOSE) != 0);
    }
  }
}

void CTestServer::AcceptClients() {
  while (true) {
    SOCKET s = accept(m_listener, nullptr, nullptr);
    if (s == INVALID_SOCKET) return;
    std::lock_guard<std::mutex> hold(m_clientLock);
    // One client is served at a time; a further one gets the busy line and is closed, and the loop
    // goes on.
    if (m_client != kNoSocket) {
      // The accepted socket inherits the listener's events; it only sends the busy line.
      WSAEventSelect(s, nullptr, 0);
      u_long blocking = 0;
      // Winsock allows the return to blocking mode only after the event selection has been
      // cleared.
      ioctlsocket(s, FIONBIO, &blocking);
      send(s, kTestBusyLine, static_cast<int>(sizeof kTestBusyLine - 1), 0);
      shutdown(s, SD_SEND);
      closesocket(s);
      continue;
    }
    WSAEventSelect(s, m_clientEvent, FD_READ | FD_CLOSE);
    m_client = s;
    ++m_connection;
    // 0 means "no request" in m_dropConnection, so a counter that wraps to 0 moves on to 1.
    if (m_connection == 0) ++m_connection;
    // A new client starts without the failed passwords or the half-read line of the one before.
    m_passwords.Reset();
    m_lines.Reset();
  }
}

// Normally reads one block; Winsock signals FD_READ again if data remains. After FD_CLOSE it reads
// until recv reports the end or an error, then closes the client.
void CTestServer::ReadClient(bool closed) {
  Socket client;
  {
    std::lock_guard<std::mutex> hold(m_clientLock);
    client = m_client;
  }
  // A peer that sent its last line and closed at once still has that line processed.
  do {
    char block[kTestLineCapacity];
    const int got = recv(client, block, sizeof block, 0);
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) break;
    if (got <= 0) {
      closed = true;
      break;
    }
    if (auto line = m_lines.Feed(block, static_cast<std::size_t>(got))) ProcessLine(*line);
  } while (closed);
  if (closed) {
    std::lock_guard<std::mutex> hold(m_clientLock);
    CloseClient();
  }
}

// Turns a line into a message for the window registered with the command; an unknown command gets
// no reply. Kind 1 posts a block with the arguments and the connection number, kind 0 only the
// lParam given to AddCommand.
void CTestServer::ProcessLine(const std::string& line) {
  if (line.empty()) return;
  TestRequest request = ParseTestRequest(line);
  std::optional<TestCommandEntry> command = m_commands.FindByName(request.command);
  if (!command) return;
  HWND window = static_cast<HWND>(command->window);
  if (command->kind == 1) {
    auto block = std::make_unique<TestRequestBlock>();
    block->command = *command;
    block->arguments = std::move(request.arguments);
    {
      std::lock_guard<std::mutex> hold(m_clientLock);
      block->connection = m_connection;
    }
    // Ownership passes to the window only when the post succeeds; otherwise the unique_ptr frees
    // the block.
    if (PostMessageW(window, kTestServerMessage, static_cast<WPARAM>(command->code),
                     reinterpret_cast<LPARAM>(block.get()))) {
      block.release();  // the window frees it
    }
  } else if (command->kind == 0) {
    PostMessageW(window, kTestServerMessage, static_cast<WPARAM>(command->code), static_cast<LPARAM>(command->lParam));
  }
}

// Under m_clientLock.
void CTestServer::CloseClient() {
  if (m_client == kNoSocket) return;
  WSAEventSelect(m_client, nullptr, 0);
  closesocket(m_client);
  m_client = kNoSocket;
  // A signal left over from the closed client would otherwise wake the loop for the next one.
  if (m_clientEvent != nullptr) WSAResetEvent(m_clientEvent);
}

void CTestServer::AddCommand(int kind, const char* name, HWND window, int code, std::intptr_t lParam) {
  m_commands.Add({kind, name, window, code, lParam});
}

std::optional<TestCommandEntry> CTestServer::FindCommand(int code, HWND window) const {
  return m_commands.FindByCode(code, window);
}

// Sends the whole block or returns a Winsock error. m_clientLock is held throughout, waits
// included, so the listener cannot close or replace the client in mid-block. A reply for an
// earlier connection is refused, and so is one for a connection that has already stalled, which
// spares later replies the same wait.
int CTestServer::SendBytes(std::uint32_t connection, const char* data, std::size_t size) {
  std::lock_guard<std::mutex> hold(m_clientLock);
  if (m_client == kNoSocket || connection != m_connection || connection == m_stalledConnection) return WSAENOTCONN;
  DWORD stalledSince = 0;
  bool stalled = false;
  while (size > 0) {
    const int sent = send(m_client, data, static_cast<int>(size), 0);
    if (sent == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return error;
      // The peer reads slowly: the reply waits a little in all for the socket to take more, then
      // lets the client go (the listener closes it).
      const DWORD now = GetTickCount();
      if (!stalled) stalledSince = now;
      stalled = true;
      // Time counts from the first stall of this call, not the latest, and the unsigned
      // subtraction stays right when the tick count wraps.
      const DWORD waited = now - stalledSince;
      if (waited >= kTestSendWaitMs) {
        m_stalledConnection = connection;
        // DropConnection takes no lock, so calling it with m_clientLock held cannot deadlock.
        DropConnection(connection);
        return WSAETIMEDOUT;
      }
      const DWORD left = kTestSendWaitMs - waited;
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(m_client, &writable);
      // 1500 ms left becomes 1 second and 500000 microseconds. The result of select is not needed,
      // since the next send shows whether there is room.
      timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
      select(0, nullptr, &writable, nullptr, &wait);
      continue;
    }
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return 0;
}

int CTestServer::SendText(std::uint32_t connection, const std::string& text) {
  return SendBytes(connection, text.data(), text.size());
}

int CTestServer::SendFile(std::uint32_t connection, const CString& path) {
  HANDLE file = CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  int error = 0;
  std::vector<char> block(4096);
  DWORD got = 0;
  while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
    error = SendBytes(connection, block.data(), got);
    if (error != 0) break;
  }
  CloseHandle(file);
  SendBytes(connection, kTestFileEnd, sizeof kTestFileEnd - 1);
  return error;
}

// Only leaves the number and wakes the listener, which closes the socket itself. The number is
// stored first, so the woken thread finds it.
void CTestServer::DropConnection(std::uint32_t connection) {
  m_dropConnection = connection;
  SetEvent(m_wake);
}

void CTestServer::HandleCommand(const TestRequestBlock& block) {
  const std::uint32_t connection = block.connection;
  switch (block.command.code) {
    case kTestPassword: {
      if (block.arguments.empty()) {
        SendText(connection, TestErrorLine(kTestParameterMissing));
        return;
      }
      const int level = m_host->CheckPassword(Wide(block.arguments[0]));
      // Level 2 or more is accepted. Levels 0 and 1 get the error reply without being counted; a
      // negative level counts as a failed try.
      if (level >= 2) {
        SendText(connection, kTestOk);
        return;
      }
      SendText(connection, kTestErr);
      if (level >= 0) return;  // right, but not enough: no guess
      bool drop;
      {
        std::lock_guard<std::mutex> hold(m_clientLock);
        // The connection is compared first, so a late request does not count against a newer
        // client. The lock is the one AcceptClients holds when it resets the count.
        drop = connection == m_connection && m_passwords.Failed();
      }
      if (drop) DropConnection(connection);
      return;
    }
    case kTestUsers:
      SendFile(connection, m_host->UsersFilePath());
      return;
    case kTestSquads:
      SendFile(connection, m_host->SquadsFilePath());
      return;
    case kTestStatus:
      // "status card": the score card's entries alone.
      if (block.arguments.size() == 1 && block.arguments[0] == "card") {
        // A line holding a single dot tells the client where the reply ends.
        SendText(connection, "C:" + m_host->Status().card + "\n.\n");
        return;
      }
      SendText(connection, TestStatusText(m_host->Status()));
      return;
    case kTestProjector:
      SendText(connection, m_host->ProjectorReport(block.arguments) + "\n.\n");
      return;
    case kTestUnit:
      SendText(connection, m_host->UnitReport() + "\n.\n");
      return;
    case kTestCommand: {
      std::optional<long> id = ParseCommandId(block.arguments);
      if (!id || !IsDrivableCommand(*id)) {
        SendText(connection, kTestErr);
        return;
      }
      // The reply goes out before the command is posted, so it means accepted, not finished.
      SendText(connection, kTestOk);
      m_host->PostFrameCommand(static_cast<unsigned>(*id));
      return;
    }
    default:
      return;
  }
}

std::string TestServerAnsi(const CString& text) { return Ansi(text.GetString()); }
