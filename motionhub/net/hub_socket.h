// The hub's socket layer: the few socket calls the hub makes, over BSD sockets natively and
// Winsock in the Windows build. IPv4. Portable header (no system headers).
#pragma once
#include <cstdint>
#include <string>

namespace hubnet {

using Socket = std::intptr_t;
constexpr Socket kInvalidSocket = -1;

// Results of Recv, Send, RecvFrom besides a byte count.
enum : int {
  kClosed = 0,  // Recv: the peer closed its side
  kFailed = -1,
  kWouldBlock = -2,
};

// A peer's address (IPv4).
struct Address {
  uint32_t ip = 0;    // host order
  uint16_t port = 0;  // host order
};

bool IsLoopback(const Address& a);
std::string ToString(const Address& a);
// Dotted form without the port.
std::string IpToString(const Address& a);

// Once per process before any other call (Winsock 2.2); true when sockets can be used.
bool Startup();

// TCP listener, non-blocking, on the port (0: any free port) of the address ("127.0.0.1", or
// null for every interface). Exclusive: no second listener can take the same port.
Socket TcpListen(uint16_t port, const char* address, int backlog);
// Accepts one pending client (non-blocking listener): the socket, or kInvalidSocket.
Socket Accept(Socket listener, Address* peer);
// Blocking connect with a time-out; the socket stays blocking. kInvalidSocket on failure. A
// receive buffer size other than 0 is set before connecting (a test's slow reader keeps it small).
Socket TcpConnect(const char* address, uint16_t port, int timeoutMs, int receiveBuffer = 0);
// UDP socket bound to the port (0: any) of the address; shared with other sockets of that port
// when reuse is set. Non-blocking.
Socket UdpBind(uint16_t port, const char* address, bool reuse);
uint16_t LocalPort(Socket s);
// The address of this computer that a connected socket was reached on.
Address LocalAddress(Socket s);

bool SetNonBlocking(Socket s, bool on);
// Lets a UDP socket send to broadcast addresses.
bool SetBroadcast(Socket s, bool on);
bool SetNoDelay(Socket s);
// Acknowledges what arrived at once instead of after the delayed-acknowledgement timer. A peer
// that streams small writes with Nagle's algorithm on waits for each acknowledgement; a hub that
// never answers it would hold every sample up to that timer (40 ms here, 200 ms on Windows).
// Called after each read (the native setting does not last); set once in the Windows build.
void AckPromptly(Socket s);
// Receive time-out of a blocking socket (tests and probes).
bool SetReceiveTimeout(Socket s, int ms);

int Recv(Socket s, void* buffer, int size);
int Send(Socket s, const void* data, int size);
// A datagram longer than the buffer is cut to it.
int RecvFrom(Socket s, void* buffer, int size, Address* from);
int SendTo(Socket s, const void* data, int size, const Address& to);
// Ends the sending side (FIN after what was sent); the socket still reads.
void ShutdownSend(Socket s);
// Ends both sides: a thread waiting on the socket wakes (it reads the end), the peer sees it close.
void ShutdownBoth(Socket s);
void Close(Socket s);

struct PollItem {
  Socket socket = kInvalidSocket;
  bool wantRead = false;
  bool wantWrite = false;
  // Out:
  bool readable = false;
  bool writable = false;
  bool failed = false;  // an error or hang-up on the socket: reading it tells which
};
constexpr int kMaxPollItems = 128;
// Waits until an item is ready or the time-out (ms, -1: none) passes. Number of ready items, or
// -1 on failure.
int Poll(PollItem* items, int count, int timeoutMs);

// The computer's name as UTF-8; empty when it cannot be read.
std::string ComputerName();

// UTF-8 text in the system's ANSI code page, the bytes the hub's Windows readers take (a
// character the code page lacks becomes its default character). Unchanged where that code page
// is UTF-8 itself (POSIX). Never longer than the UTF-8 text.
std::string AnsiText(const std::string& utf8);

}  // namespace hubnet
