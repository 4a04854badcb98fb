// The hub against raw WebSocket frames and HTTP heads over real sockets: what RFC 6455 says a
// server must refuse is closed with the RFC's code, what it must take is relayed; requests that do
// not name this computer are refused; clients over the limit are told why.
#include "hub_http.h"
#include "hub_test_support.h"
#include "websocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hubtest::RunningHub;
using hubtest::TestClient;

const uint8_t kKey[4] = {0x11, 0x22, 0x33, 0x44};

// One frame as a client sends it; rsv goes into bits 4-6 of the first byte.
std::string Frame(int opcode, std::string_view payload, bool fin = true, bool masked = true, int rsv = 0) {
  std::string f = hubws::EncodeFrameHeader(opcode, payload.size(), masked ? kKey : nullptr, fin);
  f[0] = static_cast<char>(f[0] | (rsv << 4));
  for (size_t i = 0; i < payload.size(); ++i)
    f += masked ? static_cast<char>(payload[i] ^ static_cast<char>(kKey[i % 4])) : payload[i];
  return f;
}

std::string Code(int code) { return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 255)}; }

std::string Event(int flags) { return "[\"targetlaunched\",{\"flags\":" + std::to_string(flags) + "}]"; }
std::string Relayed(int flags) { return "{\"name\":\"targetlaunched\",\"flags\":" + std::to_string(flags) + "}\n"; }

struct RawCase {
  const char* rule;
  std::string frames;
  int closeCode;  // the hub's close code, or 0 when the connection stays
  int relayed;    // flags of the event the other clients receive, or 0 for none
};

std::vector<RawCase> RawCases() {
  const std::string big(hubws::kMaxPayload - Event(41).size(), ' ');
  return {
      {"a whole text message", Frame(hubws::kText, Event(1)), 0, 1},
      {"an unmasked frame", Frame(hubws::kText, Event(2), true, false), 1002, 0},
      {"fragments with a ping between them",
       Frame(hubws::kText, "[\"targetlaunched\",", false) + Frame(hubws::kPing, "p") +
           Frame(hubws::kContinuation, "{\"flags\":", false) + Frame(hubws::kContinuation, "3}]"),
       0, 3},
      {"a first fragment that is whole JSON is not acted on alone",
       Frame(hubws::kText, Event(4), false) + Frame(hubws::kContinuation, " "), 0, 4},
      {"a continuation with no message open", Frame(hubws::kContinuation, Event(5)), 1002, 0},
      {"a new data frame while a message is open",
       Frame(hubws::kText, "[\"target", false) + Frame(hubws::kText, Event(6)), 1002, 0},
      {"text that is not UTF-8", Frame(hubws::kText, "[\"targetlaunched\",{\"flags\":7,\"x\":\"\xC0\xAF\"}]"), 1007, 0},
      {"UTF-8 cut between fragments is whole again",
       Frame(hubws::kText, "[\"targetlaunched\",{\"x\":\"\xE2\x82", false) +
           Frame(hubws::kContinuation, "\xAC\",\"flags\":8}]"),
       0, 8},
      {"a surrogate in UTF-8", Frame(hubws::kText, "[\"targetlaunched\",\"\xED\xA0\x80\"]"), 1007, 0},
      {"RSV1 set", Frame(hubws::kText, Event(9), true, true, 4), 1002, 0},
      {"RSV3 set", Frame(hubws::kText, Event(9), true, true, 1), 1002, 0},
      {"opcode 3", Frame(3, Event(9)), 1002, 0},
      {"opcode 0xB", Frame(0xB, ""), 1002, 0},
      {"a ping of 126 bytes", Frame(hubws::kPing, std::string(126, 'p')), 1002, 0},
      {"a fragmented ping", Frame(hubws::kPing, "p", false), 1002, 0},
      {"a close with one byte", Frame(hubws::kClose, "\x03"), 1002, 0},
      {"close code 999", Frame(hubws::kClose, Code(999)), 1002, 0},
      {"close code 1004", Frame(hubws::kClose, Code(1004)), 1002, 0},
      {"close code 1005", Frame(hubws::kClose, Code(1005)), 1002, 0},
      {"close code 1006", Frame(hubws::kClose, Code(1006)), 1002, 0},
      {"close code 1015", Frame(hubws::kClose, Code(1015)), 1002, 0},
      {"close code 1016", Frame(hubws::kClose, Code(1016)), 1002, 0},
      {"close code 2999", Frame(hubws::kClose, Code(2999)), 1002, 0},
      {"close code 5000", Frame(hubws::kClose, Code(5000)), 1002, 0},
      {"a close reason that is not UTF-8", Frame(hubws::kClose, Code(1000) + "\xFF"), 1007, 0},
      {"a message of exactly 64 KiB", Frame(hubws::kText, Event(41) + big), 0, 41},
      {"a frame over 64 KiB", Frame(hubws::kText, Event(10) + big + " "), 1009, 0},
      {"fragments over 64 KiB together",
       Frame(hubws::kText, Event(11) + std::string(40000, ' '), false) +
           Frame(hubws::kContinuation, std::string(30000, ' ')),
       1009, 0},
      {"a 64-bit length with its top bit set", hubws::EncodeFrameHeader(hubws::kText, 0x8000000000000001ull, kKey),
       1002, 0},
  };
}

class Conformance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub.Start(std::string(), 300));
    ASSERT_TRUE(consumer.Connect(hub.Port()));
  }
  // The next event the consumer receives is this one.
  bool ConsumerGets(int flags) {
    const std::string e = Relayed(flags);
    if (!consumer.ReadUntil(e)) return false;
    const bool first = consumer.Received().rfind(e, 0) == 0;
    consumer.Received().erase(0, consumer.Received().find(e) + e.size());
    return first;
  }
  RunningHub hub;
  TestClient consumer;  // a plain TCP client: events come to every connection
  int next = 100;
};

TEST_F(Conformance, RawFramesGetTheRfcsCloseCodeOrAreRelayed) {
  for (const RawCase& c : RawCases()) {
    SCOPED_TRACE(c.rule);
    TestClient page;
    ASSERT_TRUE(page.Connect(hub.Port()));
    ASSERT_TRUE(page.Upgrade());
    ASSERT_TRUE(page.Send(c.frames));
    if (c.closeCode != 0) {
      int opcode = 0;
      std::string payload;
      ASSERT_TRUE(page.ReadFrame(&opcode, &payload));  // a close frame, never a bare reset
      if (opcode == hubws::kPong) {
        ASSERT_TRUE(page.ReadFrame(&opcode, &payload));
      }
      EXPECT_EQ(opcode, hubws::kClose);
      EXPECT_EQ(payload, Code(c.closeCode));
      page.SendFrame(hubws::kClose, Code(c.closeCode));  // the close is answered; the hub ends TCP
      EXPECT_TRUE(page.WaitClosed());
    }
    if (c.relayed != 0) {
      EXPECT_TRUE(ConsumerGets(c.relayed));
    }
    // Nothing else was relayed: the next event is the next one sent.
    TestClient sender;
    ASSERT_TRUE(sender.Connect(hub.Port()));
    ASSERT_TRUE(sender.Send(Event(++next)));
    EXPECT_TRUE(ConsumerGets(next));
    if (c.closeCode == 0) {
      // The page is still served: its ping is answered.
      ASSERT_TRUE(page.SendFrame(hubws::kPing, "still"));
      int opcode = 0;
      std::string payload;
      do ASSERT_TRUE(page.ReadFrame(&opcode, &payload));
      while (opcode != hubws::kPong || payload != "still");
    }
  }
}

TEST_F(Conformance, ValidCloseCodesAreEchoed) {
  for (int code : {1000, 1001, 1003, 1007, 1011, 1014, 3000, 4999}) {
    TestClient page;
    ASSERT_TRUE(page.Connect(hub.Port()));
    ASSERT_TRUE(page.Upgrade());
    ASSERT_TRUE(page.Send(Frame(hubws::kClose, Code(code) + "bye")));
    int opcode = 0;
    std::string payload;
    ASSERT_TRUE(page.ReadFrame(&opcode, &payload)) << code;
    EXPECT_EQ(opcode, hubws::kClose);
    EXPECT_EQ(payload, Code(code));
    EXPECT_TRUE(page.WaitClosed()) << code;
  }
}

TEST_F(Conformance, APeerThatDoesNotAnswerTheCloseIsDropped) {
  TestClient page;
  ASSERT_TRUE(page.Connect(hub.Port()));
  ASSERT_TRUE(page.Upgrade());
  ASSERT_TRUE(hubtest::WaitFor([&] { return hub.server->GetConnectionCount() == 2; }));
  ASSERT_TRUE(page.Send(Frame(hubws::kText, Event(1), true, false)));
  int opcode = 0;
  std::string payload;
  ASSERT_TRUE(page.ReadFrame(&opcode, &payload));
  EXPECT_EQ(payload, Code(1002));
  // The page keeps its side open and says nothing more; the hub lets it go after its time-out.
  EXPECT_TRUE(page.WaitClosed());
  EXPECT_TRUE(hubtest::WaitFor([&] { return hub.server->GetConnectionCount() == 1; }));
  // Broadcasts no longer reach a closing connection: nothing followed the close frame.
  EXPECT_TRUE(page.Received().empty());
}

// A request's Host, and its Origin when there is one, must name this computer.
TEST_F(Conformance, HostAndOriginMustNameThisComputer) {
  std::string name = hubnet::ComputerName();
  ASSERT_FALSE(name.empty());
  const std::string port = std::to_string(hub.Port());
  struct Case {
    const char* what;
    std::string headers;
    bool allowed;
  } cases[] = {
      {"loopback Host, no Origin", "Host: 127.0.0.1:" + port + "\r\n", true},
      {"loopback Origin", "Host: localhost:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n", true},
      {"this computer's name", "Host: " + name + ":" + port + "\r\nOrigin: http://" + name + ":" + port + "\r\n", true},
      {"a foreign Host", "Host: evil.example:" + port + "\r\n", false},
      {"a foreign Origin", "Host: 127.0.0.1:" + port + "\r\nOrigin: http://evil.example\r\n", false},
      {"a foreign Origin equal to a foreign Host",
       "Host: evil.example:" + port + "\r\nOrigin: http://evil.example:" + port + "\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The upgrade.
    TestClient ws;
    ASSERT_TRUE(ws.Connect(hub.Port()));
    ASSERT_TRUE(ws.Send("GET / HTTP/1.1\r\n" + c.headers +
                        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n"));
    ASSERT_TRUE(ws.ReadUntil("\r\n\r\n"));
    EXPECT_EQ(ws.Received().rfind(c.allowed ? "HTTP/1.1 101 " : "HTTP/1.1 403 ", 0), 0u) << ws.Received();
    // A plain request for a file (none is served here: 404 once the host is accepted).
    TestClient http;
    ASSERT_TRUE(http.Connect(hub.Port()));
    ASSERT_TRUE(http.Send("GET /index.html HTTP/1.1\r\n" + c.headers + "\r\n"));
    ASSERT_TRUE(http.ReadUntil("\r\n\r\n"));
    EXPECT_EQ(http.Received().rfind(c.allowed ? "HTTP/1.1 404 " : "HTTP/1.1 403 ", 0), 0u) << http.Received();
  }
}

TEST(HubServerLimit, RequestsOverTheLimitAreToldTheHubIsBusy) {
  RunningHub hub;
  ASSERT_TRUE(hub.Start());
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < CRovAzovezServer::kMaxClients; ++i) {
    clients.push_back(std::make_unique<TestClient>());
    ASSERT_TRUE(clients.back()->Connect(hub.Port()));
  }
  ASSERT_TRUE(hubtest::WaitFor([&] { return hub.server->GetConnectionCount() == CRovAzovezServer::kMaxClients; }));
  const std::string upgrade =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  for (const std::string& request : {std::string("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), upgrade}) {
    TestClient browser;
    ASSERT_TRUE(browser.Connect(hub.Port()));
    ASSERT_TRUE(browser.Send(request));
    EXPECT_TRUE(browser.WaitClosed());
    EXPECT_EQ(browser.Received(), hub::ServiceUnavailableResponse());
  }
  // A plain client gets nothing and is closed.
  TestClient plain;
  ASSERT_TRUE(plain.Connect(hub.Port()));
  ASSERT_TRUE(plain.Send("[\"info\"]"));
  EXPECT_TRUE(plain.WaitClosed());
  EXPECT_TRUE(plain.Received().empty());
  EXPECT_EQ(hub.server->GetConnectionCount(), CRovAzovezServer::kMaxClients);
}

}  // namespace
