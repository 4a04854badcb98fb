#include "hub_test_support.h"
#include "websocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <malloc.h>
#include <unistd.h>
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator answers this (declared here: g++ ships no header for it).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizers' own name
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using hubtest::RunningHub;
using hubtest::TestClient;

const std::string kEmptyList = "{\"name\":\"gmsensors\",\"data\":{\"count\":0,\"sensors\":[]}}\n";
const std::string kTriggerList =
    "{\"name\":\"gmsensors\",\"data\":{\"count\":1,\"sensors\":[{\"name\":\"---\",\"type\":2}]}}\n";

// Waits until the server lists this many connections (so that broadcasts reach them all).
bool Connections(RunningHub& hub, int n) {
#ifdef _WIN32
  // Wine's select() now and then misses a peer's close that comes as its wait begins (about one
  // run in fifty of the hostile peers' test under load: a closed connection counted for over
  // 30 s, until the next client's arrival ended the wait and the next wait saw the close at once).
  // Windows reports it; here a wake-up now and then starts a new wait. A bounded wait inside the
  // hub is no way round it: Wine's server then fails an assertion when an event and the time-out
  // meet, and every program it serves goes with it.
  auto last = std::chrono::steady_clock::now();
  return hubtest::WaitFor([&] {
    if (hub.server->GetConnectionCount() == n) return true;
    if (std::chrono::steady_clock::now() - last > std::chrono::milliseconds(500)) {
      hub.server->WakeUp();
      last = std::chrono::steady_clock::now();
    }
    return false;
  });
#else
  return hubtest::WaitFor([&] { return hub.server->GetConnectionCount() == n; });
#endif
}

TEST(HubServer, TypicalExchangeBetweenFrontEndTriggerAppAndPage) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient frontEnd, trigger, page;
  ASSERT_TRUE(frontEnd.Connect(hub.Port()));
  ASSERT_TRUE(page.Connect(hub.Port()));
  ASSERT_TRUE(page.Upgrade());
  ASSERT_TRUE(Connections(hub, 2));

  // 1. The front-end's greeting, in one piece: the list goes to every connection.
  ASSERT_TRUE(frontEnd.Send("[\"register\",{\"name\":\"Range-PC\"}][\"filter\",{\"notify\":1}][\"gmsensors\",null]"));
  std::string line;
  ASSERT_TRUE(frontEnd.ReadLine(&line));
  EXPECT_EQ(line, kEmptyList);
  int op = 0;
  std::string payload;
  ASSERT_TRUE(page.ReadFrame(&op, &payload));
  EXPECT_EQ(op, hubws::kText);
  EXPECT_EQ(payload, kEmptyList);

  // 2. The trigger app registers as the sensor.
  ASSERT_TRUE(trigger.Connect(hub.Port()));
  ASSERT_TRUE(Connections(hub, 3));
  ASSERT_TRUE(trigger.Send("[\"addsensor\",{\"type\":2}]\n"));
  for (TestClient* c : {&frontEnd, &trigger}) {
    ASSERT_TRUE(c->ReadLine(&line));
    EXPECT_EQ(line, kTriggerList);
  }
  ASSERT_TRUE(page.ReadFrame(&op, &payload));
  EXPECT_EQ(payload, kTriggerList);
  EXPECT_TRUE(hubtest::WaitFor([&] { return hub.agent.GetSensorCount() == 1; }));

  // 3. A target is launched: every connection hears it, the trigger app included.
  ASSERT_TRUE(frontEnd.Send("[\"targetlaunched\",{\"flags\":5}]"));
  const std::string launched = "{\"name\":\"targetlaunched\",\"flags\":5}\n";
  for (TestClient* c : {&frontEnd, &trigger}) {
    ASSERT_TRUE(c->ReadLine(&line));
    EXPECT_EQ(line, launched);
  }
  ASSERT_TRUE(page.ReadFrame(&op, &payload));
  EXPECT_EQ(payload, launched);

  // 4. Samples reach the front-end (notify 1) with CR LF, not the page that never filtered.
  const std::string sample =
      "[\"gm\",{\"m\":1,\"time\":0.125,\"q\":{\"w\":0,\"x\":0,\"y\":0,\"z\":0},\"acc\":{\"x\":0.01,\"y\":-1,\"z\":0}}]";
  ASSERT_TRUE(trigger.Send(sample + "\n" + sample + "\n"));
  ASSERT_TRUE(frontEnd.ReadUntil(sample + "\r\n" + sample + "\r\n"));
  EXPECT_EQ(frontEnd.Received(), sample + "\r\n" + sample + "\r\n");
  frontEnd.Received().clear();

  // 5. The target ends; then the page asks for info over WebSocket.
  ASSERT_TRUE(frontEnd.Send("[\"targetended\",null]"));
  ASSERT_TRUE(trigger.ReadLine(&line));
  EXPECT_EQ(line, "{\"name\":\"targetended\"}\n");
  ASSERT_TRUE(page.ReadFrame(&op, &payload));
  EXPECT_EQ(payload, "{\"name\":\"targetended\"}\n");
  ASSERT_TRUE(page.SendFrame(hubws::kText, "[\"info\"]"));
  ASSERT_TRUE(page.ReadFrame(&op, &payload));
  EXPECT_EQ(payload, "{\"name\":\"info\",\"info\":{\"name\":\"Range-PC\"}}\n");
  EXPECT_EQ(trigger.Received(), "");

  // 6. The trigger app goes: the others hear an empty list.
  trigger.Close();
  ASSERT_TRUE(frontEnd.ReadUntil(kEmptyList));
  ASSERT_TRUE(page.ReadFrame(&op, &payload));
  EXPECT_EQ(payload, kEmptyList);
  EXPECT_TRUE(Connections(hub, 2));
}

TEST(HubServer, CommandsAndTheirAnswers) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient a, b;
  ASSERT_TRUE(a.Connect(hub.Port()));
  ASSERT_TRUE(b.Connect(hub.Port()));
  ASSERT_TRUE(Connections(hub, 2));
  struct Case {
    std::string send;
    std::string toSender;  // what the sender reads next
    std::string toOther;   // what the other client reads next ("" nothing)
  } cases[] = {
      {"[\"info\"]", "{\"name\":\"info\",\"info\":{\"name\":\"\"}}\n", ""},
      {"[\"nosuch\",{\"a\":1}]", "?\n", ""},
      {"Info\r\n", "?\n", ""},  // names are case-sensitive
      {"[\"targetlaunched\",null]", "{\"name\":\"targetlaunched\",\"flags\":0}\n",
       "{\"name\":\"targetlaunched\",\"flags\":0}\n"},
      {"{\"name\":\"targetlaunched\",\"data\":{\"flags\":3}}", "{\"name\":\"targetlaunched\",\"flags\":3}\n",
       "{\"name\":\"targetlaunched\",\"flags\":3}\n"},
      {"[\"realtime\",null]", "{\"name\":\"realtime\",\"enable\":1}\n", "{\"name\":\"realtime\",\"enable\":1}\n"},
      {"realtime {\"enable\":0}\n", "{\"name\":\"realtime\",\"enable\":0}\n", "{\"name\":\"realtime\",\"enable\":0}\n"},
      {"[\"zerogm\",null]", "{\"name\":\"zerogm\"}\n", "{\"name\":\"zerogm\"}\n"},
      {"gmsensors\r\n", kEmptyList, kEmptyList},
      {"[\"register\",{\"name\":\"Hub \\\"1\\\"\"}][\"info\"]",
       "{\"name\":\"info\",\"info\":{\"name\":\"Hub \\\"1\\\"\"}}\n", ""},
      {"[\"register\",{}][\"info\"]", "{\"name\":\"info\",\"info\":{\"name\":\"Hub \\\"1\\\"\"}}\n", ""},
      // Without arguments a sample is not relayed (and b never asked for samples anyway).
      {"gm\r\n\"fire\"[\"gm\"][\"info\"]", "{\"name\":\"info\",\"info\":{\"name\":\"Hub \\\"1\\\"\"}}\n", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(a.Send(c.send));
    std::string line;
    ASSERT_TRUE(a.ReadLine(&line)) << c.send;
    EXPECT_EQ(line, c.toSender) << c.send;
    if (!c.toOther.empty()) {
      ASSERT_TRUE(b.ReadLine(&line)) << c.send;
      EXPECT_EQ(line, c.toOther) << c.send;
    }
  }
  b.Drain(50);
  EXPECT_EQ(b.Received(), "");
  EXPECT_EQ(a.Received(), "");
}

TEST(HubServer, OneSensorAtATime) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient first, second, consumer;
  for (TestClient* c : {&first, &second, &consumer}) ASSERT_TRUE(c->Connect(hub.Port()));
  ASSERT_TRUE(Connections(hub, 3));
  ASSERT_TRUE(first.Send("[\"addsensor\",{\"type\":2,\"name\":\"VKTrigger\"}]\n"));
  const std::string list =
      "{\"name\":\"gmsensors\",\"data\":{\"count\":1,\"sensors\":[{\"name\":\"VKTrigger\",\"type\":2}]}}\n";
  ASSERT_TRUE(consumer.ReadUntil(list));
  // A second sensor is disconnected; the first stays registered.
  ASSERT_TRUE(second.Send("[\"addsensor\",{\"type\":1}]\n"));
  EXPECT_TRUE(second.WaitClosed());
  ASSERT_TRUE(consumer.Send("[\"gmsensors\",null]"));
  consumer.Received().clear();
  ASSERT_TRUE(consumer.ReadUntil(list));
  EXPECT_EQ(hub.agent.GetSensorCount(), 1);
  // "rmsensor" from a client that is no sensor disconnects that client.
  ASSERT_TRUE(consumer.Send("[\"rmsensor\",null]"));
  EXPECT_TRUE(consumer.WaitClosed());
  EXPECT_EQ(hub.agent.GetSensorCount(), 1);
  // The sensor removes itself: the list is empty, its connection stays.
  ASSERT_TRUE(first.Send("[\"removesensor\",{\"type\":2}]\n"));
  first.Received().clear();
  ASSERT_TRUE(first.ReadUntil(kEmptyList));
  EXPECT_TRUE(Connections(hub, 1));
}

TEST(HubServer, ControlCommandsComeOnlyFromThisComputer) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  hubtest::RecordingWindow window;
  hub.server->SetWindow(&window);
  TestClient bystander;
  ASSERT_TRUE(bystander.Connect(hub.Port()));
  ASSERT_TRUE(Connections(hub, 1));
  // A peer on another computer: the same connection class, its peer address elsewhere.
  hubnet::Socket a, b;
  ASSERT_TRUE(hubtest::LoopbackPair(&a, &b));
  auto remote = std::make_shared<CHubConnection>(a, hub.server.get(), false);
  TestClient remotePeer;
  remotePeer.Adopt(b);
  auto send = [&](const char* json) { ASSERT_EQ(remote->ReceiveBlock(json, static_cast<int>(std::strlen(json))), 0); };

  send("[\"register\",{\"name\":\"hijacked\"}]");
  send("[\"restart\",null]");
  send("[\"shutdown\",null]");
  send("[\"info\"]");
  ASSERT_TRUE(remotePeer.ReadUntil("\n"));
  EXPECT_EQ(remotePeer.Received(), "{\"name\":\"info\",\"info\":{\"name\":\"\"}}\n");
  EXPECT_FALSE(window.closeRequested.load());
  // Samples and events from elsewhere are still relayed.
  send("[\"targetended\",null]");
  ASSERT_TRUE(bystander.ReadUntil("{\"name\":\"targetended\"}\n"));
  EXPECT_TRUE(Connections(hub, 1));
  bystander.Received().clear();

  // The same commands from this computer act.
  ASSERT_TRUE(bystander.Send("[\"register\",{\"name\":\"Range\"}][\"info\"]"));
  ASSERT_TRUE(bystander.ReadUntil("{\"name\":\"info\",\"info\":{\"name\":\"Range\"}}\n"));
  ASSERT_TRUE(bystander.Send("[\"shutdown\",null]"));
  EXPECT_TRUE(hubtest::WaitFor([&] { return window.closeRequested.load(); }));
  EXPECT_TRUE(bystander.WaitClosed());
  hub.server->SetWindow(nullptr);
}

TEST(HubServer, RestartClosesEveryClientAndSensorsCanComeBack) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient sensor, frontEnd;
  ASSERT_TRUE(sensor.Connect(hub.Port()));
  ASSERT_TRUE(frontEnd.Connect(hub.Port()));
  // The front end hears of the sensor only once the hub has accepted it (a loaded hub may not yet).
  ASSERT_TRUE(Connections(hub, 2));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2}]"));
  ASSERT_TRUE(frontEnd.ReadUntil(kTriggerList));
  ASSERT_TRUE(frontEnd.Send("[\"restart\",null]"));
  EXPECT_TRUE(sensor.WaitClosed());
  EXPECT_TRUE(frontEnd.WaitClosed());
  EXPECT_TRUE(Connections(hub, 0));
  EXPECT_EQ(hub.agent.GetSensorCount(), 0);
  TestClient again;
  ASSERT_TRUE(again.Connect(hub.Port()));
  ASSERT_TRUE(again.Send("[\"addsensor\",{\"type\":2}]"));
  EXPECT_TRUE(again.ReadUntil(kTriggerList));
}

TEST(HubServer, DiscoveryAnswersWithTheHubsName) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  const uint16_t port = hub.server->GetDiscoveryPort();
  ASSERT_NE(port, 0);
  hubnet::Socket udp = hubnet::UdpBind(0, "127.0.0.1", false);
  ASSERT_NE(udp, hubnet::kInvalidSocket);
  hubnet::Address to{0x7F000001, port};
  auto ask = [&](const std::string& request) {
    hubnet::SendTo(udp, request.data(), static_cast<int>(request.size()), to);
    std::string answer;
    hubtest::WaitFor(
        [&] {
          char buf[512];
          int n = hubnet::RecvFrom(udp, buf, sizeof buf, nullptr);
          if (n > 0) answer.assign(buf, static_cast<size_t>(n));
          return n > 0;
        },
        request.rfind("gm?", 0) == 0 ? hubtest::kWaitMs : 200);
    return answer;
  };
  std::string computer = hubnet::ComputerName();
  EXPECT_EQ(ask("gm?"), "0 " + (computer.empty() ? std::string("?") : computer));
  EXPECT_EQ(ask("gm"), "");
  EXPECT_EQ(ask("gmx"), "");
  TestClient c;
  ASSERT_TRUE(c.Connect(hub.Port()));
  const std::string longName(400, 'N');
  ASSERT_TRUE(c.Send("[\"register\",{\"name\":\"" + longName + "\"}][\"info\"]"));
  ASSERT_TRUE(c.ReadUntil("\n"));
  EXPECT_EQ(ask("gm?and more bytes than are read"), "0 " + longName.substr(0, hub::kMaxDiscoveryAnswer - 2));
  hubnet::Close(udp);
}

TEST(HubServer, ClientsOverTheLimitAreRefused) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < CRovAzovezServer::kMaxClients; ++i) {
    clients.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(clients.back()->Connect(hub.Port()));
  }
  ASSERT_TRUE(Connections(hub, CRovAzovezServer::kMaxClients));
  TestClient extra;
  ASSERT_TRUE(extra.Connect(hub.Port()));  // the system accepts; the hub closes it at once
  EXPECT_TRUE(extra.WaitClosed());
  // Every client is served: each one asks, each one gets its answer.
  for (auto& c : clients) ASSERT_TRUE(c->Send("[\"info\"]"));
  for (auto& c : clients) EXPECT_TRUE(c->ReadUntil("\"info\":{\"name\":\"\"}}\n"));
  // A place that frees up can be taken again.
  clients.front()->Close();
  ASSERT_TRUE(Connections(hub, CRovAzovezServer::kMaxClients - 1));
  TestClient next;
  ASSERT_TRUE(next.Connect(hub.Port()));
  ASSERT_TRUE(next.Send("[\"info\"]"));
  EXPECT_TRUE(next.ReadUntil("\n"));
}

TEST(HubServer, SingleInstanceByMarkerAndProbe) {
  hubtest::TempFolder temp;
  const std::filesystem::path marker = std::filesystem::path(temp.Path()) / "VKMotion.tmp";
  CRovAzovezServer::Options o;
  o.port = 0;
  o.discoveryPort = 0;
  o.bindAddress = "127.0.0.1";
  o.markerPath = marker;
  auto first = CRovAzovezServer::Create(o);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::filesystem::exists(marker));
  o.port = first->GetPort();
  EXPECT_FALSE(CRovAzovezServer::Create(o));  // marker and an answering port: another hub
  first->DeleteMarkerFile();
  EXPECT_FALSE(std::filesystem::exists(marker));
  first.reset();
  // A marker left behind with nobody on the port does not stop a new hub.
  std::ofstream(marker) << "";
  auto second = CRovAzovezServer::Create(o);
  ASSERT_TRUE(second);
  EXPECT_TRUE(std::filesystem::exists(marker));
  // A port that is taken cannot be served, marker or not.
  std::filesystem::remove(marker);
  EXPECT_FALSE(CRovAzovezServer::Create(o));
}

TEST(HubServer, ClientsEarlierThanStartWaitForTheCommands) {
  CRovAzovezServer::Options o;
  o.port = 0;
  o.discoveryPort = 0;
  o.bindAddress = "127.0.0.1";
  auto server = CRovAzovezServer::Create(o);
  ASSERT_TRUE(server);
  TestClient early;
  ASSERT_TRUE(early.Connect(server->GetPort()));  // waits in the listening socket's backlog
  ASSERT_TRUE(early.Send("[\"info\"]"));
  CRovAzovezAgent agent;
  agent.RegisterCommands(server.get());
  agent.StartThread();
  server->Start();
  EXPECT_TRUE(early.ReadUntil("{\"name\":\"info\",\"info\":{\"name\":\"\"}}\n"));  // not "?"
  server->Stop();
  agent.StopThread();
}

// Commands still queued for the agent when the server stops (the shutdown command stops it from
// the agent's own thread) are handled after the stop, with their entries.
TEST(HubServer, CommandsQueuedAtStopAreHandledAfterIt) {
  CRovAzovezServer::Options o;
  o.port = 0;
  o.discoveryPort = 0;
  o.bindAddress = "127.0.0.1";
  auto server = CRovAzovezServer::Create(o);
  ASSERT_TRUE(server);
  CRovAzovezAgent agent;
  agent.RegisterCommands(server.get());
  server->Start();
  TestClient client;
  ASSERT_TRUE(client.Connect(server->GetPort()));
  ASSERT_TRUE(client.Send("[\"info\"][\"gmsensors\",null]"));
  ASSERT_TRUE(hubtest::WaitFor([&] { return agent.PendingCommands() == 2; }));
  server->Stop();
  agent.StartThread();
  agent.StopThread();
  EXPECT_EQ(agent.PendingCommands(), 0u);
}

TEST(HubServer, StopJoinsTheThreadAndClosesEveryClient) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient a, b;
  ASSERT_TRUE(a.Connect(hub.Port()));
  ASSERT_TRUE(b.Connect(hub.Port()));
  ASSERT_TRUE(Connections(hub, 2));
  hub.server->Stop();
  EXPECT_EQ(hub.server->GetConnectionCount(), 0);
  EXPECT_TRUE(a.WaitClosed());
  EXPECT_TRUE(b.WaitClosed());
  hub.server->Stop();                   // a second call does nothing
  hub.server->Broadcast(L"late\n", 0);  // nothing is left to send to
  TestClient c;
  EXPECT_FALSE(c.Connect(hub.Port()));
}

// Bytes the process holds on its heap now (freed memory that a sanitizer keeps aside for its
// checks is not counted).
long long HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  return static_cast<long long>(mallinfo2().uordblks);
#else
  return -1;  // not measurable here (the Windows build): the object count below still holds
#endif
}

#ifdef __linux__
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
#endif

// Hostile peers (garbage, huge lengths, half-open and slow connections, a client that never
// reads, many short connections) while a consumer goes on receiving every event.
TEST(HubServer, HostilePeersLeaveTheOthersServed) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient consumer;
  ASSERT_TRUE(consumer.Connect(hub.Port()));
  ASSERT_TRUE(consumer.Send("[\"filter\",{\"notify\":1}]"));
  int event = 0;
  auto eventReaches = [&] {
    TestClient sender;
    if (!sender.Connect(hub.Port())) return false;
    const std::string e = "{\"name\":\"targetlaunched\",\"flags\":" + std::to_string(++event) + "}\n";
    if (!sender.Send("[\"targetlaunched\",{\"flags\":" + std::to_string(event) + "}]")) return false;
    bool ok = consumer.ReadUntil(e);
    consumer.Received().clear();
    return ok;
  };
  ASSERT_TRUE(eventReaches());

  struct Hostile {
    const char* what;
    std::string bytes;
    bool closedByHub;
  } hostile[] = {
      {"binary garbage", std::string("\x00\xff\xfe{[\"\x01\x02 garbage\n", 18) + std::string(5000, '\xAB'), true},
      {"endless word", std::string(100000, 'w'), true},
      {"huge JSON", "[\"gm\",\"" + std::string(200000, 'x'), true},
      {"huge request head", "GET /" + std::string(100000, 'a'), true},
      {"huge frame length",
       "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
       "dGhlIHNhbXBsZSBub25jZQ==\r\n"
       "Sec-WebSocket-Version: 13\r\n\r\n" +
           hubws::EncodeFrameHeader(hubws::kText, 0xFFFFFFFFFFFFull),
       true},
      {"deep nesting", std::string(5000, '['), false},  // a syntax error: the line is dropped, the client stays
  };
  for (const Hostile& h : hostile) {
    TestClient bad;
    ASSERT_TRUE(bad.Connect(hub.Port()));
    bad.Send(h.bytes);
    if (h.closedByHub) {
      EXPECT_TRUE(bad.WaitClosed()) << h.what;
    }
    EXPECT_TRUE(eventReaches()) << h.what;
  }

  // Half-open connections and a slow sender hold nothing up.
  std::vector<std::unique_ptr<TestClient>> idle;
  for (int i = 0; i < 10; ++i) {
    idle.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(idle.back()->Connect(hub.Port()));
    idle.back()->Send("[\"targetlaunched\",{\"fl");  // and never more
  }
  TestClient slow;
  ASSERT_TRUE(slow.Connect(hub.Port()));
  const std::string slowMessage = "[\"zerogm\",null]";
  for (size_t i = 0; i < slowMessage.size(); ++i) {
    slow.Send(slowMessage.substr(i, 1));
    if (i % 4 == 0) {
      EXPECT_TRUE(eventReaches());
    }
  }
  EXPECT_TRUE(consumer.ReadUntil("{\"name\":\"zerogm\"}\n"));
  consumer.Received().clear();

  // A client that asks for samples and never reads is dropped once its output passes the
  // cap; the consumer receives every sample in order meanwhile.
  TestClient deaf;
  ASSERT_TRUE(deaf.Connect(hub.Port(), 4096));
  ASSERT_TRUE(deaf.Send("[\"filter\",{\"notify\":1}]"));
  TestClient sensor;
  ASSERT_TRUE(sensor.Connect(hub.Port()));
  const std::string pad(2000, 'p');
  size_t total = 0;
  const int samples = 6000;  // 12 MB: more than the output cap and the socket buffers together
  // The consumer is read by this thread, which a loaded machine may hold up: the sensor keeps at
  // most this much ahead of it, so that the hub drops the deaf client only, never the consumer.
  constexpr size_t kAhead = 768 * 1024;  // under the hub's cap of queued output (1 MB)
  std::atomic<size_t> consumed{0};
  std::atomic<bool> reading{true};
  std::thread feed([&] {
    size_t sent = 0;
    for (int i = 0; i < samples && reading; ++i) {
      while (sent > consumed + kAhead && reading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const std::string sample = "[\"gm\",{\"i\":" + std::to_string(i) + ",\"p\":\"" + pad + "\"}]\n";
      sensor.Send(sample);
      sent += sample.size();
    }
  });
  for (int i = 0; i < samples; ++i)
    total += ("[\"gm\",{\"i\":" + std::to_string(i) + ",\"p\":\"" + pad + "\"}]\r\n").size();
  // Read while samples keep coming, however slowly: only a long stall (or the hub's close) fails.
  bool all = true;
  while (all && consumer.Received().size() < total) {
    all = consumer.ReadBytes(consumer.Received().size() + 1);
    consumed = consumer.Received().size();
  }
  reading = false;
  feed.join();
  ASSERT_TRUE(all);
  size_t pos = 0;
  for (int i = 0; i < samples; ++i) {
    const std::string s = "[\"gm\",{\"i\":" + std::to_string(i) + ",\"p\":\"" + pad + "\"}]\r\n";
    ASSERT_EQ(consumer.Received().compare(pos, s.size(), s), 0) << "sample " << i;
    pos += s.size();
  }
  consumer.Received().clear();
  EXPECT_TRUE(deaf.WaitClosed()) << "the deaf client stays";
  EXPECT_TRUE(Connections(hub, 1 + 10 + 1 + 1));  // the consumer, the idle ones, the slow one, the sensor
  EXPECT_TRUE(eventReaches());

  // 100 connect/disconnect cycles, some mid-message: nothing stays behind.
  idle.clear();
  slow.Close();
  sensor.Close();
  ASSERT_TRUE(Connections(hub, 1));
  // The hub refuses clients beyond its limit, and it counts a connection until it has seen it
  // closed: a hub held up by a loaded machine (or the thread checker) may accept a whole burst of
  // rounds from its listen queue before it sees any of them closed, and refuse the rest, the next
  // sender of an event among them. So the rounds come in groups well under the limit, each group
  // accepted (a later connection served: the hub accepts in the order they came) and seen closed
  // before the next.
  constexpr int kGroup = 20;
  static_assert(kGroup + 2 < CRovAzovezServer::kMaxClients, "a group, the consumer and a sender");
  auto cycles = [&](int count) {
    for (int round = 0; round < count; ++round) {
      TestClient c;
      ASSERT_TRUE(c.Connect(hub.Port()));
      // Commands still queued when their connection goes: answered into nothing, never
      // registered for a connection that is gone.
      if (round % 3 == 0) c.Send("[\"info\"][\"gmsensors\",null][\"targetended\",null]");
      if (round % 3 == 1) c.Send("[\"info\"");
      if (round % 3 == 2) c.Send("[\"addsensor\",{\"type\":2}]");
      c.Close();
      if (round % kGroup == kGroup - 1 || round == count - 1) {
        ASSERT_TRUE(eventReaches()) << "round " << round;
        ASSERT_TRUE(Connections(hub, 1)) << "round " << round << ": " << hub.server->GetConnectionCount()
                                         << " connections";
      }
    }
    EXPECT_TRUE(hubtest::WaitFor([&] {
      return hub.agent.GetSensorCount() == 0 && hub.agent.PendingCommands() == 0 && CHubConnection::LiveCount() == 1;
    })) << CHubConnection::LiveCount()
        << " connections alive";
  };
  // A first round lets every container of the hub reach its working size.
  cycles(30);
  consumer.Drain(50);
  consumer.Received().clear();
  consumer.Received().shrink_to_fit();
  const long long heapBefore = HeapInUse();
#ifdef __linux__
  const long residentBefore = ResidentKiB();
#endif
  cycles(100);
  consumer.Drain(50);
  consumer.Received().clear();
  consumer.Received().shrink_to_fit();
  // Nothing of 100 connections stays behind: no connection object, and the heap no larger than
  // the slack of a queue's or list's block.
  EXPECT_EQ(CHubConnection::LiveCount(), 1);
  if (heapBefore >= 0) {
    EXPECT_LT(HeapInUse() - heapBefore, 16 * 1024) << "the heap grew over 100 short connections";
  }
#ifdef __linux__
  // The process as a whole (a sanitizer's store of freed memory included) stays within bounds.
  EXPECT_LT(ResidentKiB() - residentBefore, 4096) << "memory grew over 100 short connections";
#endif
  EXPECT_TRUE(eventReaches());
}

// Short form of the load measurement: one sensor, TCP and WebSocket consumers; every consumer
// receives every sample, in order.
TEST(HubServer, EverySampleReachesEveryConsumerInOrder) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  constexpr int kConsumers = 40;
  constexpr int kSamples = 400;
  std::vector<std::unique_ptr<TestClient>> consumers;
  for (int i = 0; i < kConsumers; ++i) {
    consumers.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(consumers.back()->Connect(hub.Port()));
    if (i % 2) {
      ASSERT_TRUE(consumers.back()->Upgrade());
    }
    if (i % 2)
      ASSERT_TRUE(consumers.back()->SendFrame(hubws::kText, "[\"filter\",{\"notify\":1}]"));
    else {
      ASSERT_TRUE(consumers.back()->Send("[\"filter\",{\"notify\":1}]"));
    }
  }
  TestClient sensor;
  ASSERT_TRUE(sensor.Connect(hub.Port()));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2}]\n"));
  // The sensor list tells each consumer that its filter (sent before) has been handled.
  for (size_t k = 0; k < consumers.size(); ++k) {
    int op = 0;
    std::string payload;
    if (k % 2) {
      ASSERT_TRUE(consumers[k]->ReadFrame(&op, &payload));
    } else {
      ASSERT_TRUE(consumers[k]->ReadLine(&payload));
    }
    ASSERT_EQ(payload, kTriggerList);
  }
  std::thread feed([&] {
    for (int i = 0; i < kSamples; ++i) {
      sensor.Send("[\"gm\",{\"m\":1,\"time\":" + std::to_string(i) + ".000}]\n");
      if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  for (size_t k = 0; k < consumers.size(); ++k) {
    TestClient& c = *consumers[k];
    for (int i = 0; i < kSamples; ++i) {
      const std::string expected = "[\"gm\",{\"m\":1,\"time\":" + std::to_string(i) + ".000}]\r\n";
      std::string got;
      int op = 0;
      if (k % 2) {
        ASSERT_TRUE(c.ReadFrame(&op, &got)) << k << " " << i;
      } else {
        ASSERT_TRUE(c.ReadLine(&got)) << k << " " << i;
      }
      ASSERT_EQ(got, expected) << "consumer " << k;
    }
  }
  feed.join();
}

// Samples relayed at once and commands handled on the agent's thread keep the order in which they
// were sent, however they share a block: a sample sent after an event never arrives before it.
TEST(HubServer, SamplesKeepTheirPlaceAmongOtherCommands) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  TestClient plain, page, sensor;
  ASSERT_TRUE(plain.Connect(hub.Port()));
  ASSERT_TRUE(page.Connect(hub.Port()));
  ASSERT_TRUE(page.Upgrade());
  ASSERT_TRUE(sensor.Connect(hub.Port()));
  ASSERT_TRUE(plain.Send("[\"filter\",{\"notify\":1}]"));
  ASSERT_TRUE(page.SendFrame(hubws::kText, "[\"filter\",{\"notify\":1}]"));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2}]\n"));
  std::string line;
  int op = 0;
  ASSERT_TRUE(plain.ReadLine(&line));
  ASSERT_EQ(line, kTriggerList);
  ASSERT_TRUE(page.ReadFrame(&op, &line));
  ASSERT_EQ(line, kTriggerList);

  auto gm = [](int i) { return "[\"gm\",{\"i\":" + std::to_string(i) + "}]"; };
  std::string block;
  std::vector<std::string> expected;
  for (int round = 0; round < 20; ++round) {
    const int i = round * 4;
    block +=
        gm(i) + "[\"targetlaunched\",{\"flags\":3}]" + gm(i + 1) + gm(i + 2) + "[\"targetended\",null]" + gm(i + 3);
    for (const std::string& s :
         {gm(i) + "\r\n", std::string("{\"name\":\"targetlaunched\",\"flags\":3}\n"), gm(i + 1) + "\r\n",
          gm(i + 2) + "\r\n", std::string("{\"name\":\"targetended\"}\n"), gm(i + 3) + "\r\n"})
      expected.push_back(s);
  }
  ASSERT_TRUE(sensor.Send(block));
  for (const std::string& want : expected) {
    ASSERT_TRUE(plain.ReadLine(&line));
    ASSERT_EQ(line, want);
    ASSERT_TRUE(page.ReadFrame(&op, &line));
    ASSERT_EQ(op, hubws::kText);
    ASSERT_EQ(line, want);
  }
}

}  // namespace
