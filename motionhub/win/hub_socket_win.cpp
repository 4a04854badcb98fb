// Socket layer over Winsock 2.2 (the Windows build).
// select() takes up to FD_SETSIZE sockets per set; the hub watches more than Winsock's default 64
// (listener, discovery, wake-up and 62 clients), so the sets are made larger here.
#define FD_SETSIZE 128
#include "net/hub_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace hubnet {

namespace {

// A null address means all interfaces. The text must be dotted IPv4, since inet_addr looks up no
// host names; its result is already in network order and needs no htonl.
sockaddr_in MakeAddress(const char* address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (address) sa.sin_addr.s_addr = inet_addr(address);
  return sa;
}

Address FromSockaddr(const sockaddr_in& sa) {
  Address a;
  a.ip = ntohl(sa.sin_addr.s_addr);
  a.port = ntohs(sa.sin_port);
  return a;
}

SOCKET S(Socket s) { return static_cast<SOCKET>(s); }
// Ask right after the failed call: another Winsock call on this thread may replace the last error.
bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }

}  // namespace

bool Startup() {
  // The static is initialised once, even when several threads call together; later calls return
  // the first result.
  static const bool ok = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ok;
}

Socket TcpListen(uint16_t port, const char* address, int backlog) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kInvalidSocket;
  // SO_REUSEADDR on Windows would let a second program bind the same port: exclusive use instead.
  BOOL one = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in sa = MakeAddress(address, port);
  // Port 0 lets the system pick a free port, which LocalPort then reports.
  if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(s, backlog) != 0) {
    closesocket(s);
    return kInvalidSocket;
  }
  // A client may vanish between select() and accept(); a blocking listener would then hang in
  // accept().
  SetNonBlocking(static_cast<Socket>(s), true);
  return static_cast<Socket>(s);
}

// Gives kInvalidSocket also when no connection is waiting. On Winsock the new socket takes over
// the listener's non-blocking mode.
Socket Accept(Socket listener, Address* peer) {
  sockaddr_in sa{};
  int len = sizeof sa;
  SOCKET s = accept(S(listener), reinterpret_cast<sockaddr*>(&sa), &len);
  if (s == INVALID_SOCKET) return kInvalidSocket;
  if (peer) *peer = FromSockaddr(sa);
  return static_cast<Socket>(s);
}

Socket TcpConnect(const char* address, uint16_t port, int timeoutMs, int receiveBuffer) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kInvalidSocket;
  // Set before connecting, because the TCP window scale is agreed in the handshake.
  if (receiveBuffer > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
  // Non-blocking only for the connect, so that select() can limit the wait to timeoutMs.
  SetNonBlocking(static_cast<Socket>(s), true);
  sockaddr_in sa = MakeAddress(address, port);
  int r = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (r != 0 && WouldBlock()) {
    // Winsock reports a finished connect in the write set and a failed one in the exception set,
    // so both are watched.
    fd_set w, e;
    FD_ZERO(&w);
    FD_ZERO(&e);
    FD_SET(s, &w);
    FD_SET(s, &e);
    // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // A timeout gives 0 and a refused connect marks only e; in both cases r stays non-zero and the
    // socket is closed below.
    if (select(0, nullptr, &w, &e, &tv) == 1 && FD_ISSET(s, &w)) r = 0;
  }
  if (r != 0) {
    closesocket(s);
    return kInvalidSocket;
  }
  // The caller gets a blocking socket, unlike those from TcpListen and UdpBind.
  SetNonBlocking(static_cast<Socket>(s), false);
  return static_cast<Socket>(s);
}

Socket UdpBind(uint16_t port, const char* address, bool reuse) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return kInvalidSocket;
  BOOL one = TRUE;
  // Must come before bind(); it lets several sockets share the port.
  if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in sa = MakeAddress(address, port);
  if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    closesocket(s);
    return kInvalidSocket;
  }
  SetNonBlocking(static_cast<Socket>(s), true);
  return static_cast<Socket>(s);
}

uint16_t LocalPort(Socket s) {
  sockaddr_in sa{};
  int len = sizeof sa;
  if (getsockname(S(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

bool SetNonBlocking(Socket s, bool on) {
  u_long mode = on ? 1 : 0;
  return ioctlsocket(S(s), FIONBIO, &mode) == 0;
}

bool SetBroadcast(Socket s, bool on) {
  BOOL value = on ? TRUE : FALSE;
  // Without this option Winsock refuses to send to a broadcast address.
  return setsockopt(S(s), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

// Turns off Nagle's algorithm, which would hold small writes back while earlier data is
// unacknowledged.
bool SetNoDelay(Socket s) {
  BOOL one = TRUE;
  return setsockopt(S(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one) == 0;
}

void AckPromptly(Socket s) {
  // Every segment acknowledged (Windows 8 and later; elsewhere the call fails and nothing changes).
  const DWORD kSioTcpSetAckFrequency = 0x98000017;  // _WSAIOW(IOC_VENDOR, 23)
  DWORD frequency = 1;
  DWORD returned = 0;
  WSAIoctl(S(s), kSioTcpSetAckFrequency, &frequency, sizeof frequency, nullptr, 0, &returned, nullptr, nullptr);
}

bool SetReceiveTimeout(Socket s, int ms) {
  // Winsock takes milliseconds in a DWORD here, not a timeval; 0 means no limit. A receive that
  // times out fails with WSAETIMEDOUT, so Recv reports kFailed and not kWouldBlock.
  DWORD v = static_cast<DWORD>(ms);
  return setsockopt(S(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&v), sizeof v) == 0;
}

int Recv(Socket s, void* buffer, int size) {
  int n = recv(S(s), static_cast<char*>(buffer), size, 0);
  // On a TCP socket 0 means that the peer has ended its sending side.
  if (n >= 0) return n;
  return WouldBlock() ? kWouldBlock : kFailed;
}

int Send(Socket s, const void* data, int size) {
  int n = send(S(s), static_cast<const char*>(data), size, 0);
  // May be less than size on a non-blocking socket; the caller has to send the rest itself.
  if (n >= 0) return n;
  return WouldBlock() ? kWouldBlock : kFailed;
}

int RecvFrom(Socket s, void* buffer, int size, Address* from) {
  sockaddr_in sa{};
  int len = sizeof sa;
  int n = recvfrom(S(s), static_cast<char*>(buffer), size, 0, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) {
    int err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return kWouldBlock;
    // Winsock reports a datagram larger than the buffer as an error although it has filled the
    // buffer and the sender's address.
    if (err != WSAEMSGSIZE) return kFailed;
    n = size;  // a longer datagram, cut to the buffer
  }
  if (from) *from = FromSockaddr(sa);
  return n;
}

int SendTo(Socket s, const void* data, int size, const Address& to) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(to.port);
  sa.sin_addr.s_addr = htonl(to.ip);
  int n = sendto(S(s), static_cast<const char*>(data), size, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (n >= 0) return n;
  return WouldBlock() ? kWouldBlock : kFailed;
}

Address LocalAddress(Socket s) {
  sockaddr_in sa{};
  int len = sizeof sa;
  if (getsockname(S(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return Address();
  return FromSockaddr(sa);
}

// The peer sees the end of the stream, while data it still sends can be read.
void ShutdownSend(Socket s) {
  if (s != kInvalidSocket) shutdown(S(s), SD_SEND);
}

void ShutdownBoth(Socket s) {
  if (s != kInvalidSocket) shutdown(S(s), SD_BOTH);
}

void Close(Socket s) {
  if (s != kInvalidSocket) closesocket(S(s));
}

// Returns the number of items with something to report, 0 on timeout and -1 on failure; a negative
// timeout waits without limit. An empty list also gives -1, as Winsock's select() refuses sets
// without a socket.
int Poll(PollItem* items, int count, int timeoutMs) {
  // FD_SET silently drops a socket once a set is full, so too long a list is refused up front.
  if (count < 0 || count > kMaxPollItems) return -1;
  fd_set r, w, e;
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  for (int i = 0; i < count; ++i) {
    if (items[i].wantRead) FD_SET(S(items[i].socket), &r);
    if (items[i].wantWrite) FD_SET(S(items[i].socket), &w);
    FD_SET(S(items[i].socket), &e);
  }
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // Winsock ignores the first argument, which POSIX systems need. On return the sets hold only the
  // sockets that are ready.
  int n = select(0, &r, &w, &e, timeoutMs < 0 ? nullptr : &tv);
  if (n == SOCKET_ERROR) return -1;
  int ready = 0;
  for (int i = 0; i < count; ++i) {
    items[i].readable = FD_ISSET(S(items[i].socket), &r) != 0;
    items[i].writable = FD_ISSET(S(items[i].socket), &w) != 0;
    items[i].failed = FD_ISSET(S(items[i].socket), &e) != 0;
    // Counts an item once, whereas select() counts a socket again for each set it is in.
    if (items[i].readable || items[i].writable || items[i].failed) ++ready;
  }
  return ready;
}

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return std::string();
  char utf8[4 * (MAX_COMPUTERNAME_LENGTH + 1)] = {};
  // On success size is the length without the ending zero, so the converted text has none either.
  // Four bytes per UTF-16 unit are ample, since a unit takes at most three in UTF-8.
  int n = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(size), utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8, n > 0 ? static_cast<size_t>(n) : 0);
}

// Goes through UTF-16, as Windows has no direct conversion. Each step is called twice, first for
// the size and then for the text; characters the system code page lacks are replaced or
// approximated.
std::string AnsiText(const std::string& utf8) {
  if (utf8.empty()) return std::string();
  const int length = static_cast<int>(utf8.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return std::string();
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string ansi(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), wide, ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}

}  // namespace hubnet
