// Load measurement of the hub's relay: one sensor sending samples at a fixed rate to many
// consumers (half over TCP, half over WebSocket), against the hub and against a minimal
// broadcast server written over the same socket layer.
//
//   hub_load measure [--seconds S] [--clients N] [--rate R] [--runs K] [--check]
//       starts itself as a server K times each (the hub and the reference, in turn: the first of
//       each run alternates, so that a drift of the machine's load falls on both alike), drives
//       each for S seconds and prints relay latency (median, 99th percentile, maximum), the
//       server's CPU time, how late the sensor's samples left against their schedule (the
//       machine's own scheduling noise, which no server causes) and the ratios of each run;
//       with more than one run, the median of each ratio. Both servers do the same work: every
//       sample read as JSON and written again as the hub relays it, to every consumer, none back
//       to the sensor, what one read brought sent together; a consumer that leaves as much unread
//       as the hub allows a peer is dropped by both.
//       With --check the exit status is 1 unless every consumer received every sample in order
//       from every server.
//   hub_load serve hub|reference <port-file>
//       serves on a free port of 127.0.0.1 (written to the file) until its input closes.
#include "hub_agent.h"
#include "hub_connection.h"
#include "hub_protocol.h"
#include "hub_server.h"
#include "net/hub_socket.h"
#include "websocket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// ---- the reference: accept, upgrade WebSocket clients, and copy every "gm" line to the consumers

struct RefClient {
  hubnet::Socket s = hubnet::kInvalidSocket;
  bool ws = false;
  bool head = true;       // still deciding: a "GET" starts a WebSocket handshake
  bool consumer = false;  // asked for the samples with a "filter": the sensor never does
  std::string in;
  std::string out;  // what the socket did not take yet, sent when it can take more
  hubws::CWebSocketDecoder decoder;
};

// As much as a consumer may leave unread before it is dropped: the hub's own bound.
constexpr size_t kMaxUnsent = CHubConnection::kMaxQueuedOutput;

void CloseClient(RefClient& c) {
  hubnet::Close(c.s);
  c.s = hubnet::kInvalidSocket;
  c.out.clear();
}

// Sends what the socket takes now; the rest waits behind whatever already waits, for the socket to
// be writable again (as the hub queues a connection's output): a full buffer never stalls the loop.
void Flush(RefClient& c) {
  size_t sent = 0;
  while (sent < c.out.size()) {
    const int n = hubnet::Send(c.s, c.out.data() + sent, static_cast<int>(c.out.size() - sent));
    if (n == hubnet::kWouldBlock) break;
    if (n <= 0) {
      CloseClient(c);
      return;
    }
    sent += static_cast<size_t>(n);
  }
  c.out.erase(0, sent);
}

void Queue(RefClient& c, const std::string& bytes) {
  const bool idle = c.out.empty();
  c.out += bytes;
  if (idle) Flush(c);
  if (c.out.size() > kMaxUnsent) CloseClient(c);
}

bool IsFilter(const std::string& text) { return text.compare(0, 9, "[\"filter\"") == 0; }

// A sensor's line as the hub relays it: read as one JSON value and, when it is a "gm" with its
// arguments, written again as compact JSON with the hub's line end; empty for anything else.
std::string RelayedSample(const std::string& line) {
  CJsonParser parser;
  const int r = parser.Parse(line.data(), static_cast<int>(line.size()));
  if (r < 0 || (!parser.IsComplete() && parser.Finish() < 0) || !parser.IsComplete()) return std::string();
  hub::CHubMessage message;
  message.value = parser.DetachRoot();
  CString name;
  if (!message.GetCommandName(&name) || name != L"gm" || message.ArgumentObject() == nullptr) return std::string();
  return message.ToRelayText(L"\r\n").ToUtf8();
}

void RunReference(hubnet::Socket listener, const std::atomic<bool>& stop) {
  std::vector<RefClient> clients;
  while (!stop.load()) {
    std::vector<hubnet::PollItem> items(1 + clients.size());
    items[0].socket = listener;
    items[0].wantRead = true;
    for (size_t i = 0; i < clients.size(); ++i) {
      items[i + 1].socket = clients[i].s;
      items[i + 1].wantRead = true;
      items[i + 1].wantWrite = !clients[i].out.empty();
    }
    if (hubnet::Poll(items.data(), static_cast<int>(items.size()), 100) <= 0) continue;
    if (items[0].readable) {
      hubnet::Socket s;
      while ((s = hubnet::Accept(listener, nullptr)) != hubnet::kInvalidSocket) {
        hubnet::SetNonBlocking(s, true);
        hubnet::SetNoDelay(s);
        clients.emplace_back();
        clients.back().s = s;
      }
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i + 1 < items.size(); ++i) {  // the clients of this wait
      RefClient& c = clients[i];
      if (items[i + 1].writable && c.s != hubnet::kInvalidSocket) Flush(c);
      if ((!items[i + 1].readable && !items[i + 1].failed) || c.s == hubnet::kInvalidSocket) continue;
      char buf[4096];
      int n = hubnet::Recv(c.s, buf, sizeof buf);
      if (n <= 0) {
        if (n != hubnet::kWouldBlock) CloseClient(c);
        continue;
      }
      c.in.append(buf, static_cast<size_t>(n));
      if (c.head && c.in.size() >= 3) {
        if (c.in.compare(0, 3, "GET") != 0) {
          c.head = false;
        } else if (size_t end = c.in.find("\r\n\r\n"); end != std::string::npos) {
          size_t k = c.in.find("Sec-WebSocket-Key: ");
          std::string key = c.in.substr(k + 19, c.in.find("\r\n", k) - k - 19);
          Queue(c,
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                "Upgrade\r\nSec-WebSocket-Accept: " +
                    hubws::AcceptKey(key) + "\r\n\r\n");
          c.in.erase(0, end + 4);
          c.ws = true;
          c.head = false;
        }
      }
      if (c.head) continue;
      if (c.ws) {  // a consumer's frames: its "filter"
        while (!c.in.empty()) {
          size_t used = 0;
          const auto result = c.decoder.Feed(c.in.data(), c.in.size(), &used);
          c.in.erase(0, used);
          if (result != hubws::CWebSocketDecoder::kFrameComplete) break;
          if (IsFilter(c.decoder.Frame().payload)) c.consumer = true;
          c.decoder.Next();
        }
        continue;
      }
      if (c.consumer || IsFilter(c.in)) {  // a TCP consumer's "filter" (no line end): nothing more to read
        c.consumer = true;
        c.in.clear();
        continue;
      }
      size_t lf;
      while ((lf = c.in.find('\n')) != std::string::npos) {
        std::string line = c.in.substr(0, lf);
        c.in.erase(0, lf + 1);
        std::string relayed = RelayedSample(line);
        if (!relayed.empty()) lines.push_back(std::move(relayed));
      }
    }
    // The lines of this wait go out together, one send a consumer (as the hub sends what one read
    // brought).
    std::string plain, framed;
    for (const std::string& line : lines) {
      plain += line;
      framed += hubws::EncodeFrameHeader(hubws::kText, line.size()) + line;
    }
    if (!plain.empty())
      for (RefClient& c : clients)
        if (c.s != hubnet::kInvalidSocket && c.consumer) Queue(c, c.ws ? framed : plain);
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [](const RefClient& c) { return c.s == hubnet::kInvalidSocket; }),
                  clients.end());
  }
  for (RefClient& c : clients) hubnet::Close(c.s);
}

int Serve(const std::string& kind, const std::string& portFile) {
  hubnet::Startup();
  std::atomic<bool> stop{false};
  std::unique_ptr<CRovAzovezServer> server;
  CRovAzovezAgent agent;
  std::thread reference;
  hubnet::Socket listener = hubnet::kInvalidSocket;
  uint16_t port = 0;
  if (kind == "hub") {
    CRovAzovezServer::Options o;
    o.port = 0;
    o.discoveryPort = 0;
    o.bindAddress = "127.0.0.1";
    server = CRovAzovezServer::Create(o);
    if (!server) return 1;
    agent.RegisterCommands(server.get());
    agent.StartThread();
    server->Start();
    port = server->GetPort();
  } else {
    listener = hubnet::TcpListen(0, "127.0.0.1", 64);
    if (listener == hubnet::kInvalidSocket) return 1;
    port = hubnet::LocalPort(listener);
    reference = std::thread([&] { RunReference(listener, stop); });
  }
  std::ofstream(portFile) << port << "\n";
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  stop.store(true);
  if (reference.joinable()) reference.join();
  hubnet::Close(listener);
  if (server) server->Stop();
  agent.StopThread();
  return 0;
}

// ---- the measuring side

struct Consumer {
  hubnet::Socket s = hubnet::kInvalidSocket;
  bool ws = false;
  std::string in;
  int64_t next = 0;  // next sequence number expected
  int64_t outOfOrder = 0;
  std::vector<int64_t> latencies;
};

bool SendText(hubnet::Socket s, const std::string& text) {
  hubnet::SetNonBlocking(s, false);
  size_t sent = 0;
  while (sent < text.size()) {
    int n = hubnet::Send(s, text.data() + sent, static_cast<int>(text.size() - sent));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool ReadHead(hubnet::Socket s, std::string* rest) {
  hubnet::SetReceiveTimeout(s, 5000);
  std::string in;
  char buf[4096];
  while (in.find("\r\n\r\n") == std::string::npos) {
    int n = hubnet::Recv(s, buf, sizeof buf);
    if (n <= 0) return false;
    in.append(buf, static_cast<size_t>(n));
  }
  *rest = in.substr(in.find("\r\n\r\n") + 4);
  return in.rfind("HTTP/1.1 101", 0) == 0;
}

// Takes "time":<seq>,"t":<ns> out of one relayed sample.
void Take(Consumer& c, const std::string& sample) {
  size_t q = sample.find("\"seq\":");
  size_t t = sample.find("\"t\":");
  if (q == std::string::npos || t == std::string::npos) return;
  int64_t seq = std::strtoll(sample.c_str() + q + 6, nullptr, 10);
  int64_t sent = std::strtoll(sample.c_str() + t + 4, nullptr, 10);
  if (seq != c.next) ++c.outOfOrder;
  c.next = seq + 1;
  c.latencies.push_back(NowNs() - sent);
}

void Consume(Consumer& c) {
  if (c.ws) {
    for (;;) {
      hubws::CWebSocketDecoder d;
      size_t used = 0;
      if (c.in.empty() || d.Feed(c.in.data(), c.in.size(), &used) != hubws::CWebSocketDecoder::kFrameComplete) return;
      Take(c, d.Frame().payload);
      c.in.erase(0, used);
    }
  }
  size_t lf;
  while ((lf = c.in.find('\n')) != std::string::npos) {
    Take(c, c.in.substr(0, lf));
    c.in.erase(0, lf + 1);
  }
}

long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  size_t pos = close + 2;
  while (pos < text.size()) {
    size_t sp = text.find(' ', pos);
    fields.push_back(text.substr(pos, sp - pos));
    if (sp == std::string::npos) break;
    pos = sp + 1;
  }
  // utime and stime are fields 14 and 15 of the whole line (12 and 13 after the name).
  return fields.size() > 12
             ? std::strtol(fields[11].c_str(), nullptr, 10) + std::strtol(fields[12].c_str(), nullptr, 10)
             : 0;
}

struct Result {
  double median = 0, p99 = 0, max = 0;  // ms
  double cpuPercent = 0;
  double lateP99 = 0;  // ms: how late the sensor's samples left against their schedule
  int64_t expected = 0, received = 0, outOfOrder = 0;
  bool complete = false;
};

Result Measure(const std::string& self, const std::string& kind, int seconds, int clients, int rate) {
  Result r;
  char portFile[] = "/tmp/hub_load_portXXXXXX";
  int fd = mkstemp(portFile);
  if (fd >= 0) close(fd);
  int toChild[2];
  if (pipe(toChild) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    close(toChild[1]);
    execl(self.c_str(), self.c_str(), "serve", kind.c_str(), portFile, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  uint16_t port = 0;
  for (int i = 0; i < 500 && port == 0; ++i) {
    std::ifstream f(portFile);
    int p = 0;
    if (f >> p)
      port = static_cast<uint16_t>(p);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::remove(portFile);
  std::vector<Consumer> consumers(static_cast<size_t>(clients));
  hubnet::Socket sensor = hubnet::kInvalidSocket;
  if (port != 0) {
    for (int i = 0; i < clients; ++i) {
      Consumer& c = consumers[static_cast<size_t>(i)];
      c.s = hubnet::TcpConnect("127.0.0.1", port, 5000);
      c.ws = i % 2 == 1;
      if (c.s == hubnet::kInvalidSocket) continue;
      if (c.ws) {
        SendText(c.s,
                 "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        ReadHead(c.s, &c.in);
        const uint8_t key[4] = {1, 2, 3, 4};
        SendText(c.s, hubws::EncodeFrame(hubws::kText, "[\"filter\",{\"notify\":1}]", key));
      } else {
        SendText(c.s, "[\"filter\",{\"notify\":1}]");
      }
      hubnet::SetNonBlocking(c.s, true);
    }
    sensor = hubnet::TcpConnect("127.0.0.1", port, 5000);
    SendText(sensor, "[\"addsensor\",{\"type\":2}]\n");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // filters handled before the first sample

  const int64_t total = static_cast<int64_t>(seconds) * rate;
  r.expected = total * clients;
  std::atomic<bool> sending{true};
  const long ticksBefore = CpuTicks(pid);
  const auto start = Clock::now();
  std::vector<int64_t> late;
  late.reserve(static_cast<size_t>(total));
  std::thread feeder([&] {
    for (int64_t i = 0; i < total && sensor != hubnet::kInvalidSocket; ++i) {
      const auto due = start + std::chrono::nanoseconds(i * 1000000000LL / rate);
      std::this_thread::sleep_until(due);
      late.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - due).count());
      char sample[256];
      std::snprintf(sample, sizeof sample,
                    "[\"gm\",{\"m\":1,\"seq\":%lld,\"t\":%lld,\"q\":{\"w\":0,\"x\":0,\"y\":0,\"z\":0},\"acc\":{\"x\":0."
                    "0123,\"y\":-0.98,\"z\":0.05},"
                    "\"gyro\":{\"x\":0.5,\"y\":-0.25,\"z\":0.125}}]\n",
                    static_cast<long long>(i), static_cast<long long>(NowNs()));
      SendText(sensor, sample);
    }
    sending.store(false);
  });
  // Samples still on their way are waited for as long as they keep coming: on a loaded machine a
  // server falls seconds behind without losing any.
  auto deadline = start + std::chrono::seconds(seconds) + std::chrono::seconds(5);
  auto allIn = [&] {
    for (const Consumer& c : consumers)
      if (c.s != hubnet::kInvalidSocket && static_cast<int64_t>(c.latencies.size()) < total) return false;
    return true;
  };
  std::vector<hubnet::PollItem> items(consumers.size());
  while (Clock::now() < deadline && !(allIn() && !sending.load())) {
    for (size_t i = 0; i < consumers.size(); ++i) {
      items[i].socket = consumers[i].s;
      items[i].wantRead = consumers[i].s != hubnet::kInvalidSocket;
    }
    if (hubnet::Poll(items.data(), static_cast<int>(items.size()), 50) <= 0) continue;
    for (size_t i = 0; i < consumers.size(); ++i) {
      if (!items[i].readable) continue;
      char buf[65536];
      int n = hubnet::Recv(consumers[i].s, buf, sizeof buf);
      if (n > 0) {
        consumers[i].in.append(buf, static_cast<size_t>(n));
        Consume(consumers[i]);
        deadline = std::max(deadline, Clock::now() + std::chrono::seconds(5));
      }
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const long ticksAfter = CpuTicks(pid);
  feeder.join();

  std::vector<int64_t> all;
  r.complete = true;
  for (Consumer& c : consumers) {
    r.received += static_cast<int64_t>(c.latencies.size());
    r.outOfOrder += c.outOfOrder;
    if (c.s == hubnet::kInvalidSocket || static_cast<int64_t>(c.latencies.size()) != total || c.outOfOrder)
      r.complete = false;
    all.insert(all.end(), c.latencies.begin(), c.latencies.end());
    hubnet::Close(c.s);
  }
  hubnet::Close(sensor);
  std::sort(all.begin(), all.end());
  std::sort(late.begin(), late.end());
  if (!late.empty()) r.lateP99 = static_cast<double>(late[std::min(late.size() - 1, late.size() * 99 / 100)]) / 1e6;
  if (!all.empty()) {
    r.median = static_cast<double>(all[all.size() / 2]) / 1e6;
    r.p99 = static_cast<double>(all[std::min(all.size() - 1, all.size() * 99 / 100)]) / 1e6;
    r.max = static_cast<double>(all.back()) / 1e6;
  }
  r.cpuPercent =
      100.0 * static_cast<double>(ticksAfter - ticksBefore) / static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed;
  close(toChild[1]);  // the server ends when its input closes
  int status = 0;
  for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return r;
}

void Print(const char* name, const Result& r) {
  std::printf(
      "%-10s received %lld of %lld (out of order %lld)  latency median %.3f ms  p99 %.3f ms  max %.3f ms  server CPU "
      "%.1f %%  samples sent late p99 %.3f ms\n",
      name, static_cast<long long>(r.received), static_cast<long long>(r.expected),
      static_cast<long long>(r.outOfOrder), r.median, r.p99, r.max, r.cpuPercent, r.lateP99);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A whole number given on the command line; -1 for anything else, which the caller refuses.
int Count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  return end == text || *end != '\0' || errno != 0 || v < 0 || v > INT_MAX ? -1 : static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  hubnet::Startup();
  if (argc >= 4 && std::strcmp(argv[1], "serve") == 0) return Serve(argv[2], argv[3]);
  int seconds = 20, clients = 60, rate = 1000, runs = 1;
  bool checkAll = false;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
      seconds = Count(argv[++i]);
    else if (!std::strcmp(argv[i], "--clients") && i + 1 < argc)
      clients = Count(argv[++i]);
    else if (!std::strcmp(argv[i], "--rate") && i + 1 < argc)
      rate = Count(argv[++i]);
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
      runs = Count(argv[++i]);
    else if (!std::strcmp(argv[i], "--check"))
      checkAll = true;
  }
  if (argc < 2 || std::strcmp(argv[1], "measure") != 0 || seconds <= 0 || clients <= 0 || rate <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: hub_load measure [--seconds S] [--clients N] [--rate R] [--runs K] [--check]\n");
    return 2;
  }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 2;
  self[n] = 0;
  std::printf("%d consumers (half TCP, half WebSocket), one sensor at %d samples/s for %d s, %d run(s)\n", clients,
              rate, seconds, runs);
  bool complete = true;
  std::vector<double> medians, p99s, cpus;
  for (int run = 1; run <= runs; ++run) {
    Result hub, ref;
    // Alternating which server goes first: a change of the machine's load meets both in turn.
    for (int k = 0; k < 2; ++k) {
      const bool hubNow = (run % 2 == 1) == (k == 0);
      Result& r = hubNow ? hub : ref;
      r = Measure(self, hubNow ? "hub" : "reference", seconds, clients, rate);
      Print(hubNow ? "hub" : "reference", r);
    }
    complete = complete && hub.complete && ref.complete;
    if (ref.median > 0 && ref.p99 > 0 && ref.cpuPercent > 0) {
      medians.push_back(hub.median / ref.median);
      p99s.push_back(hub.p99 / ref.p99);
      cpus.push_back(hub.cpuPercent / ref.cpuPercent);
      std::printf("run %d ratio hub/reference: latency median %.2f, p99 %.2f, CPU %.2f\n", run, medians.back(),
                  p99s.back(), cpus.back());
    }
  }
  if (runs > 1 && !medians.empty())
    std::printf("median of %zu runs' ratios hub/reference: latency median %.2f, p99 %.2f, CPU %.2f\n", medians.size(),
                Median(medians), Median(p99s), Median(cpus));
  if (checkAll && !complete) {
    std::printf("FAILED: not every consumer received every sample in order\n");
    return 1;
  }
  return 0;
}
