// The stand-in driver library's loopback control port: loaded with SIMUNIT_CONTROL_PORT set, it
// answers the unit's text commands on 127.0.0.1, each answer closed by a line ".".
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring LibraryPath() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1) + L"FTD2xx.DLL";
}

// A port nobody listens on now.
u_short FreePort() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  closesocket(s);
  return ntohs(a.sin_port);
}

SOCKET ConnectWithin(u_short port, DWORD ms) {
  const DWORD deadline = GetTickCount() + ms;
  do {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    closesocket(s);
    Sleep(20);
  } while (GetTickCount() < deadline);
  return INVALID_SOCKET;
}

// Sends the request and reads until count answers (each closed by a line ".") have come.
std::vector<std::string> Ask(SOCKET s, const std::string& request, size_t count = 1) {
  send(s, request.data(), static_cast<int>(request.size()), 0);
  std::vector<std::string> answers;
  std::string text;
  char block[1024];
  while (answers.size() < count) {
    const size_t end = text.find("\n.\n");
    if (end != std::string::npos) {
      answers.push_back(text.substr(0, end + 1));
      text.erase(0, end + 3);
      continue;
    }
    const int n = recv(s, block, sizeof block, 0);
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  answers.resize(count);
  return answers;
}

TEST(ControlPort, AnswersTheUnitsCommandsOnLoopback) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const u_short port = FreePort();
  SetEnvironmentVariableA("SIMUNIT_CONTROL_PORT", std::to_string(port).c_str());
  HMODULE library = LoadLibraryW(LibraryPath().c_str());
  ASSERT_NE(library, nullptr);
  SOCKET s = ConnectWithin(port, 30000);
  ASSERT_NE(s, INVALID_SOCKET);

  const std::string state = Ask(s, "state\n")[0];
  EXPECT_EQ(state.rfind("ok motion=", 0), 0u) << state;
  // Two commands in one block, the first with CR LF: each answered in turn.
  const std::vector<std::string> both = Ask(s, "log clear\r\nset nothing 1\n", 2);
  EXPECT_EQ(both[0], "ok\n");
  EXPECT_EQ(both[1].rfind("error", 0), 0u) << both[1];
  const std::string log = Ask(s, "log\n")[0];
  EXPECT_EQ(log.rfind("ok", 0), 0u) << log;

  // Listening on 127.0.0.1 only.
  ULONG size = 0;
  GetTcpTable(nullptr, &size, FALSE);
  std::vector<char> buffer(size + 4096);
  size = static_cast<ULONG>(buffer.size());
  ASSERT_EQ(GetTcpTable(reinterpret_cast<MIB_TCPTABLE*>(buffer.data()), &size, FALSE), static_cast<DWORD>(NO_ERROR));
  const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(buffer.data());
  int listening = 0;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCPROW& row = table->table[i];
    if (row.dwState != MIB_TCP_STATE_LISTEN || ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
    ++listening;
    EXPECT_EQ(ntohl(row.dwLocalAddr), static_cast<u_long>(INADDR_LOOPBACK));
  }
  EXPECT_EQ(listening, 1);
  closesocket(s);

  // The next client is served once the first has gone.
  s = ConnectWithin(port, 30000);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(Ask(s, "state\n")[0].rfind("ok motion=", 0), 0u);
  closesocket(s);
  FreeLibrary(library);
}

}  // namespace
