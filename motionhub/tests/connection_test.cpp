#include "hub_test_support.h"
#include "hub_http.h"
#include "websocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hubtest::TestClient;

// Records what the connection dispatches.
class RecordingHost : public IConnectionHost {
 public:
  std::vector<std::string> dispatched;  // "name|relay text"
  std::string folder;
  void DispatchCommand(const std::shared_ptr<CHubConnection>&, const CString& name, hub::CHubMessage message) override {
    dispatched.push_back(name.ToUtf8() + "|" + message.ToRelayText(L"").ToUtf8());
  }
  std::filesystem::path PublicFolder() const override { return folder; }
  void WakeUp() override {}
};

// A connection whose peer is a test client on the other end of a loopback pair.
struct Fixture {
  RecordingHost host;
  std::shared_ptr<CHubConnection> connection;
  TestClient peer;
  Fixture() {
    hubnet::Socket a, b;
    if (!hubtest::LoopbackPair(&a, &b)) return;
    connection = std::make_shared<CHubConnection>(a, &host, true);
    peer.Adopt(b);
  }
  int Feed(const std::string& segment) {
    return connection->ReceiveBlock(segment.data(), static_cast<int>(segment.size()));
  }
  // Pushes queued output out while the peer reads (what the server thread does).
  bool PeerReads(size_t bytes) {
    return hubtest::WaitFor([&] {
      connection->FlushOutput();
      peer.Drain(1);
      return peer.Received().size() >= bytes;
    });
  }
};

struct FramingCase {
  std::vector<std::string> segments;
  std::vector<std::string> dispatched;
};

const FramingCase kFramingCases[] = {
    // The front-end's greeting: three messages back to back in one segment.
    {{"[\"register\",{\"name\":\"VK2\"}][\"filter\",{\"notify\":1}][\"gmsensors\",null]"},
     {"register|[\"register\",{\"name\":\"VK2\"}]", "filter|[\"filter\",{\"notify\":1}]",
      "gmsensors|[\"gmsensors\",null]"}},
    // One message over three segments: dispatched once, after the third.
    {{"[\"targetla", "unched\",{\"fla", "gs\":3}]\n"}, {"targetlaunched|[\"targetlaunched\",{\"flags\":3}]"}},
    {{"{\"name\":\"info\"}\"info\"  \r\n[\"info\"]"}, {"info|{\"name\":\"info\"}", "info|\"info\"", "info|[\"info\"]"}},
    // Leading words.
    {{"gmsensors\r\n"}, {"gmsensors|[\"gmsensors\"]"}},
    {{"filter {\"notify\":1}\n"}, {"filter|[\"filter\",{\"notify\":1}]"}},
    {{"fil", "ter", "   ", "{\"notify\"", ":1}\n"}, {"filter|[\"filter\",{\"notify\":1}]"}},
    {{"info\ninfo\r\n"}, {"info|[\"info\"]", "info|[\"info\"]"}},
    // Messages without a usable name are dropped silently.
    {{"{\"x\":1}[5][][\"info\"]"}, {"info|[\"info\"]"}},
    // A syntax error drops the rest of its line; reading goes on after the line feed.
    {{"[1,,2] [\"lost\"]\n[\"info\"]"}, {"info|[\"info\"]"}},
    {{"\n[\"bad\" \"x\"]\n[\"info\"]"}, {"info|[\"info\"]"}},
    {{"[\"a\",", "}] still the same line", " and more\n[\"info\"]"}, {"info|[\"info\"]"}},
    {{"info x\n[\"info\"]"}, {"info|[\"info\"]"}},
    // A line feed inside a string is the malformed byte and ends the bad message's line: the
    // next line is read, whether the line feed came alone or with it.
    {{"[\"", "\n", "info\n[\"info\"]"}, {"info|[\"info\"]", "info|[\"info\"]"}},
    {{"[1,\n", ",2] lost\ninfo\n"}, {"info|[\"info\"]"}},
};

TEST(HubConnection, FramingAcrossSplitAndMergedSegments) {
  for (const FramingCase& c : kFramingCases) {
    std::string all;
    for (const auto& s : c.segments) all += s;
    for (int split = 0; split < 2; ++split) {
      Fixture f;
      ASSERT_TRUE(f.connection);
      if (split == 0) {
        for (const auto& s : c.segments) ASSERT_EQ(f.Feed(s), 0) << s;
      } else {  // every byte on its own
        for (char ch : all) ASSERT_EQ(f.Feed(std::string(1, ch)), 0);
      }
      EXPECT_EQ(f.host.dispatched, c.dispatched) << all << (split ? " byte by byte" : "");
    }
  }
}

TEST(HubConnection, PeersPassingTheCapsAreDisconnected) {
  struct Case {
    std::string input;
    int result;
  } cases[] = {
      {std::string(CHubConnection::kMaxWord, 'w') + "\n", 0},
      {std::string(CHubConnection::kMaxWord + 1, 'w'), -1},
      {"[\"gm\",\"" + std::string(CHubConnection::kMaxMessage, 'x') + "\"]", -1},
      {"GET /" + std::string(hub::kMaxRequestHead, 'a'), -1},
      {"GET /" + std::string(hub::kMaxRequestHead - 60, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.connection);
    int r = 0;
    for (size_t pos = 0; pos < c.input.size() && r == 0; pos += 1000) r = f.Feed(c.input.substr(pos, 1000));
    EXPECT_EQ(r, c.result) << c.input.substr(0, 40);
  }
}

TEST(HubConnection, ServesFilesOnlyFromThePublicFolder) {
  hubtest::TempFolder root;
  root.Write("Public/index.html", "<p>hub</p>");
  root.Write("Public/logo.PNG", std::string("\x89PNG\r\n\x1a\n", 8));
  root.Write("Public/sub/big.jpg", std::string(200000, 'j'));
  root.Write("secret.txt", "secret");
  const std::string publicFolder = root.Path() + "/Public";
  struct Case {
    std::string request;
    std::string expected;
  } cases[] = {
      {"GET /index.html HTTP/1.1\r\nHost: localhost:11711\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\n\r\n<p>hub</p>"},
      {"get / HTTP/1.0\n\n", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10\r\n\r\n<p>hub</p>"},
      {"GET /logo.PNG HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 8\r\n\r\n" + std::string("\x89PNG\r\n\x1a\n", 8)},
      {"GET /sub/big.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'j')},
      {"GET /../secret.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", hub::ErrorResponse(403)},
      {"GET /%2e%2e/secret.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", hub::ErrorResponse(403)},
      {"GET /missing.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", hub::ErrorResponse(404)},
      {"GET /sub HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", hub::ErrorResponse(404)},  // a folder is no file
      {"GET\r\n\r\n", hub::ErrorResponse(400)},
      {"GET x\r\n\r\n", hub::ErrorResponse(400)},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.host.folder = publicFolder;
    ASSERT_EQ(f.Feed(c.request), 0);
    if (!c.expected.empty()) {
      ASSERT_TRUE(f.PeerReads(c.expected.size())) << c.request;
    }
    f.peer.Drain(20);
    EXPECT_TRUE(f.peer.Received() == c.expected) << c.request << " got " << f.peer.Received().substr(0, 200);
    // The connection reads messages again afterwards.
    f.host.dispatched.clear();
    ASSERT_EQ(f.Feed("[\"info\"]"), 0);
    EXPECT_EQ(f.host.dispatched, std::vector<std::string>{"info|[\"info\"]"}) << c.request;
  }
}

TEST(HubConnection, WebSocketHandshakeFramesPingAndClose) {
  Fixture f;
  ASSERT_TRUE(f.connection);
  ASSERT_EQ(f.Feed("GET / HTTP/1.1\r\nHost: 127.0.0.1:11711\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"),
            0);
  const std::string accept = hub::UpgradeResponse("dGhlIHNhbXBsZSBub25jZQ==");
  ASSERT_TRUE(f.PeerReads(accept.size()));
  EXPECT_EQ(f.peer.Received(), accept);
  f.peer.Received().clear();
  EXPECT_TRUE(f.connection->IsUpgraded());

  const uint8_t key[4] = {1, 2, 3, 4};
  // Text frames with 7-, 16- and 64-bit lengths, one JSON value each.
  struct Frame {
    size_t length;
    bool masked;
  } frames[] = {{20, true}, {126, true}, {4000, true}, {65536, true}};
  for (const Frame& fr : frames) {
    std::string json = "[\"info\"]";
    json += std::string(fr.length - json.size(), ' ');
    std::string wire = hubws::EncodeFrameHeader(hubws::kText, fr.length, fr.masked ? key : nullptr);
    for (size_t i = 0; i < json.size(); ++i)
      wire += fr.masked ? static_cast<char>(json[i] ^ static_cast<char>(key[i % 4])) : json[i];
    f.host.dispatched.clear();
    for (size_t pos = 0; pos < wire.size(); pos += 4096) ASSERT_EQ(f.Feed(wire.substr(pos, 4096)), 0);
    EXPECT_EQ(f.host.dispatched, std::vector<std::string>{"info|[\"info\"]"}) << fr.length << " " << fr.masked;
  }
  // A ping with 3 bytes gets a pong with the same 3 bytes; the next text frame is read as usual.
  f.host.dispatched.clear();
  ASSERT_EQ(f.Feed(hubws::EncodeFrame(hubws::kPing, "abc", key) + hubws::EncodeFrame(hubws::kText, "\"info\"", key)),
            0);
  const std::string pong = hubws::EncodeFrame(hubws::kPong, "abc");
  ASSERT_TRUE(f.PeerReads(pong.size()));
  EXPECT_EQ(f.peer.Received(), pong);
  f.peer.Received().clear();
  EXPECT_EQ(f.host.dispatched, std::vector<std::string>{"info|\"info\""});
  // Messages that are not one JSON value, and binary ones, are dropped.
  f.host.dispatched.clear();
  ASSERT_EQ(
      f.Feed(hubws::EncodeFrame(hubws::kText, "[\"info\"][\"info\"]", key) +
             hubws::EncodeFrame(hubws::kText, "[\"info\"", key) +
             hubws::EncodeFrame(hubws::kBinary, "[\"info\"]", key) + hubws::EncodeFrame(hubws::kText, "info", key)),
      0);
  EXPECT_TRUE(f.host.dispatched.empty());
  // The hub frames what it sends: 126 bytes take the 16-bit length.
  const std::string text(125, 'x');
  ASSERT_EQ(f.connection->SendText(CString::FromUtf8(text + "\n")), 0);
  ASSERT_TRUE(f.PeerReads(130));
  EXPECT_EQ(f.peer.Received(), hubws::EncodeFrame(hubws::kText, text + "\n"));
  EXPECT_EQ(static_cast<unsigned char>(f.peer.Received()[1]), 126u);
  f.peer.Received().clear();
  // A close frame is answered with the peer's code and ends the connection.
  EXPECT_EQ(f.Feed(hubws::EncodeFrame(hubws::kClose, std::string("\x03\xe8", 2), key)), -1);
  ASSERT_TRUE(f.PeerReads(4));
  EXPECT_EQ(f.peer.Received(), hubws::EncodeFrame(hubws::kClose, std::string("\x03\xe8", 2)));
}

TEST(HubConnection, OversizedFramesAndRefusedUpgrades) {
  const uint8_t key[4] = {9, 8, 7, 6};
  const std::string handshake =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
      "dGhlIHNhbXBsZSBub25jZQ==\r\n"
      "Sec-WebSocket-Version: 13\r\n";
  // Refused from the header alone with a close frame; what follows is read and dropped, and the
  // hub's sending side ends after the close frame.
  struct Oversized {
    uint64_t length;
    int code;
  } oversized[] = {{hubws::kMaxPayload + 1, 1009}, {0x7FFFFFFFFFFFFFFFull, 1009}, {0x8000000000000000ull, 1002}};
  for (const Oversized& o : oversized) {
    Fixture f;
    ASSERT_EQ(f.Feed(handshake + "\r\n"), 0);
    ASSERT_TRUE(f.PeerReads(hub::UpgradeResponse("dGhlIHNhbXBsZSBub25jZQ==").size()));
    f.peer.Received().clear();
    EXPECT_EQ(f.Feed(hubws::EncodeFrameHeader(hubws::kText, o.length, key) + std::string(5000, 'x')), 0);
    EXPECT_TRUE(f.connection->IsClosing());
    const std::string close =
        hubws::EncodeFrame(hubws::kClose, std::string{static_cast<char>(o.code >> 8), static_cast<char>(o.code & 255)});
    ASSERT_TRUE(f.PeerReads(close.size())) << o.length;
    EXPECT_EQ(f.peer.Received(), close);
    EXPECT_TRUE(f.peer.WaitClosed()) << "no FIN after the close frame";
    EXPECT_EQ(f.connection->SendText(L"late\n"), -1);                  // nothing more goes out
    EXPECT_EQ(f.Feed(hubws::EncodeFrame(hubws::kClose, "", key)), 0);  // framing is lost: dropped too
  }
  struct Refused {
    std::string head;
    int status;
  } refused[] = {
      {handshake + "Origin: http://evil.example\r\n\r\n", 403},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: "
       "13\r\n\r\n",
       400},
  };
  for (const Refused& r : refused) {
    Fixture f;
    ASSERT_EQ(f.Feed(r.head), 0);
    const std::string expected = hub::ErrorResponse(r.status);
    ASSERT_TRUE(f.PeerReads(expected.size()));
    EXPECT_EQ(f.peer.Received(), expected);
    EXPECT_FALSE(f.connection->IsUpgraded());
  }
}

TEST(HubConnection, SendingAfterCloseFails) {
  Fixture f;
  ASSERT_TRUE(f.connection);
  EXPECT_EQ(f.connection->SendRaw("a", 1), 0);
  f.connection->Close();
  EXPECT_EQ(f.connection->SendRaw("b", 1), -1);
  EXPECT_EQ(f.connection->ReadSocket(), -1);
  EXPECT_TRUE(f.peer.ReadUntil("a"));
  EXPECT_TRUE(f.peer.WaitClosed());
}

}  // namespace
