// Socket layer over BSD sockets (the native build).
#include "hub_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace hubnet {

namespace {

// A null address keeps INADDR_ANY, so the socket takes traffic on every interface. Only numeric
// dotted text is converted; a host name is not looked up.
sockaddr_in MakeAddress(const char* address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (address) inet_pton(AF_INET, address, &sa.sin_addr);
  return sa;
}

Address FromSockaddr(const sockaddr_in& sa) {
  Address a;
  a.ip = ntohl(sa.sin_addr.s_addr);
  a.port = ntohs(sa.sin_port);
  return a;
}

// Reads errno, so it must come straight after the failed call, before another one can overwrite
// it. EINPROGRESS is there for TcpConnect: a non-blocking connect reports it while the handshake
// is still running.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }

}  // namespace

bool Startup() {
  // The static initialiser runs once even when several threads call together; later calls just
  // return the stored result.
  static const bool ok = [] {
    // A peer that vanishes must not end the process on a write.
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  return ok;
}

Socket TcpListen(uint16_t port, const char* address, int backlog) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kInvalidSocket;
  // Lets a restarted hub bind while old connections linger; a second listener still fails.
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = MakeAddress(address, port);
  if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(s, backlog) != 0) {
    close(s);
    return kInvalidSocket;
  }
  // With a blocking listener, a client that gave up between Poll and Accept could leave the
  // accepting thread stuck. Non-blocking, Accept returns kInvalidSocket instead.
  SetNonBlocking(s, true);
  return s;
}

Socket Accept(Socket listener, Address* peer) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // The new socket does not inherit the listener's non-blocking mode on Linux. It starts out
  // blocking, and a caller that needs otherwise must call SetNonBlocking.
  int s = accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  if (s < 0) return kInvalidSocket;
  if (peer) *peer = FromSockaddr(sa);
  return s;
}

Socket TcpConnect(const char* address, uint16_t port, int timeoutMs, int receiveBuffer) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kInvalidSocket;
  // Must precede connect, because TCP settles its window scaling in the handshake.
  if (receiveBuffer > 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  // Non-blocking only for the handshake, so that poll below can bound the wait; a plain connect
  // would wait as long as the system likes.
  SetNonBlocking(s, true);
  sockaddr_in sa = MakeAddress(address, port);
  int r = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (r != 0 && WouldBlock()) {
    pollfd p{s, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // POLLOUT reports that the attempt has ended, not that it succeeded, so SO_ERROR decides. A
    // refused port wakes poll with err set to ECONNREFUSED; a time-out makes poll return 0. Either
    // way r stays -1 and the socket is closed.
    if (poll(&p, 1, timeoutMs) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
  }
  if (r != 0) {
    close(s);
    return kInvalidSocket;
  }
  SetNonBlocking(s, false);
  return s;
}

Socket UdpBind(uint16_t port, const char* address, bool reuse) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kInvalidSocket;
  int one = 1;
  if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = MakeAddress(address, port);
  if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(s);
    return kInvalidSocket;
  }
  SetNonBlocking(s, true);
  return s;
}

// Tells which port the system picked after a bind to port 0. Returns 0 on failure, which is no
// usable port.
uint16_t LocalPort(Socket s) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

bool SetNonBlocking(Socket s, bool on) {
  // Reads the flags first so that only O_NONBLOCK changes and the others survive.
  int flags = fcntl(static_cast<int>(s), F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(static_cast<int>(s), F_SETFL, flags) == 0;
}

bool SetBroadcast(Socket s, bool on) {
  int value = on ? 1 : 0;
  return setsockopt(static_cast<int>(s), SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

bool SetNoDelay(Socket s) {
  int one = 1;
  return setsockopt(static_cast<int>(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

void AckPromptly(Socket s) {
#ifdef TCP_QUICKACK
  int one = 1;
  setsockopt(static_cast<int>(s), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#else
  (void)s;
#endif
}

bool SetReceiveTimeout(Socket s, int ms) {
  // timeval wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us. 0 ms turns the
  // time-out off.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  return setsockopt(static_cast<int>(s), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

int Recv(Socket s, void* buffer, int size) {
  ssize_t n = recv(static_cast<int>(s), buffer, static_cast<size_t>(size), 0);
  if (n >= 0) return static_cast<int>(n);
  return WouldBlock() ? kWouldBlock : kFailed;
}

// The count may be smaller than size when the send buffer fills up; the caller keeps the rest and
// sends it later.
int Send(Socket s, const void* data, int size) {
  ssize_t n = send(static_cast<int>(s), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  if (n >= 0) return static_cast<int>(n);
  return WouldBlock() ? kWouldBlock : kFailed;
}

// Here 0 means an empty datagram, not kClosed, since UDP has no end of stream. The sender is
// written only on success.
int RecvFrom(Socket s, void* buffer, int size, Address* from) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ssize_t n =
      recvfrom(static_cast<int>(s), buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) return WouldBlock() ? kWouldBlock : kFailed;
  if (from) *from = FromSockaddr(sa);
  return static_cast<int>(n);
}

int SendTo(Socket s, const void* data, int size, const Address& to) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(to.port);
  sa.sin_addr.s_addr = htonl(to.ip);
  ssize_t n = sendto(static_cast<int>(s), data, static_cast<size_t>(size), MSG_NOSIGNAL,
                     reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  if (n >= 0) return static_cast<int>(n);
  return WouldBlock() ? kWouldBlock : kFailed;
}

Address LocalAddress(Socket s) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return Address();
  return FromSockaddr(sa);
}

void ShutdownSend(Socket s) {
  if (s != kInvalidSocket) shutdown(static_cast<int>(s), SHUT_WR);
}

// The descriptor stays open and still needs Close.
void ShutdownBoth(Socket s) {
  if (s != kInvalidSocket) shutdown(static_cast<int>(s), SHUT_RDWR);
}

void Close(Socket s) {
  if (s != kInvalidSocket) close(static_cast<int>(s));
}

int Poll(PollItem* items, int count, int timeoutMs) {
  if (count < 0 || count > kMaxPollItems) return -1;
  std::vector<pollfd> fds(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // poll skips negative descriptors, so an item holding kInvalidSocket comes back with its three
    // results false.
    fds[static_cast<size_t>(i)].fd = static_cast<int>(items[i].socket);
    fds[static_cast<size_t>(i)].events =
        static_cast<short>((items[i].wantRead ? POLLIN : 0) | (items[i].wantWrite ? POLLOUT : 0));
  }
  int r;
  // A signal that interrupts the wait is no failure; poll is simply called again.
  do r = poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
  while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  for (int i = 0; i < count; ++i) {
    short re = fds[static_cast<size_t>(i)].revents;
    items[i].readable = (re & POLLIN) != 0;
    items[i].writable = (re & POLLOUT) != 0;
    // poll reports these three even when events is 0, so an item that wants neither reading nor
    // writing can still come back failed.
    items[i].failed = (re & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }
  return r;
}

std::string ComputerName() {
  char name[256] = {};
  // The last byte is held back and stays zero, since a name cut to fit may arrive without a
  // terminator.
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::string AnsiText(const std::string& utf8) { return utf8; }

}  // namespace hubnet
