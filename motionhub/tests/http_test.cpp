/*
 * Checks the hub's HTTP functions on fixed strings, with no socket and no running server. Request
 * heads go through ParseRequestHead, and the HttpRequest it fills is then judged by
 * CheckHostAndOrigin or CheckUpgrade; path mapping, content types and answers are tested on plain
 * text. The larger tests walk a table and print the failing input, so a new rule usually needs
 * just a new row. The tests share no state and can run in any order.
 */
#include "hub_http.h"

#include <gtest/gtest.h>

namespace {

// A doubtful target is refused, not tidied up: "/a/.." would end inside the folder and is still
// forbidden, as are "/./a" and "/a//b". Escapes are judged by what they decode to, so "%2e%2e"
// counts as ".." and "%2f" as a slash that may not appear inside a name. The query and fragment
// are cut off, and a target ending in "/" gets "index.html" appended.
TEST(HubHttp, PublicPathsNeverLeaveTheFolder) {
  struct Case {
    const char* target;
    const char* file;  // null: forbidden
  } cases[] = {
      {"/index.html", "index.html"},
      {"/", "index.html"},
      {"/sub/", "sub/index.html"},
      {"/img/logo.PNG?v=2#top", "img/logo.PNG"},
      {"/%69ndex.html", "index.html"},
      {"/a%20b.html", "a b.html"},
      {"/../secret.txt", nullptr},
      {"/a/../../secret.txt", nullptr},
      {"/a/..", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/.%2E/secret.txt", nullptr},
      {"/a%2fb", nullptr},
      {"/a%2F..%2Fb", nullptr},
      {"/a%5cb", nullptr},
      {"/a\\b", nullptr},
      {"/..\\secret", nullptr},
      {"/C:/Windows/win.ini", nullptr},
      {"/c%3a/x", nullptr},
      {"//server/share/x", nullptr},
      {"/a//b", nullptr},
      {"/./a", nullptr},
      {"secret.txt", nullptr},
      {"http://host/index.html", nullptr},
      {"/a%00.html", nullptr},
      {"/a%0d%0aSet-Cookie:x", nullptr},
      {"/a%zz", nullptr},
      {"/a%2", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string file;
    hub::PathResult r = hub::MapPublicPath(c.target, &file);
    EXPECT_EQ(r, c.file ? hub::kPathOk : hub::kPathForbidden) << c.target;
    // The file name is compared only after a successful mapping, so a wrong result is reported
    // once and not again as a wrong name.
    if (c.file && r == hub::kPathOk) {
      EXPECT_EQ(file, c.file);
    }
  }
}

// The last extension decides, in either letter case: "x.png.txt" is plain text and "logo.PNG" a
// PNG image. A name without an extension, such as "README", falls back to text/html.
TEST(HubHttp, ContentTypesAndHeads) {
  const char* types[][2] = {{"a.jpg", "image/jpeg"}, {"logo.PNG", "image/png"},   {"index.html", "text/html"},
                            {"README", "text/html"}, {"x.png.txt", "text/plain"}, {"app.js", "text/javascript"}};
  for (auto& t : types) EXPECT_STREQ(hub::ContentTypeFor(t[0]), t[1]) << t[0];

  EXPECT_EQ(hub::ResponseHead(200, "text/html", 1234),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1234\r\n\r\n");
  // Content-Length must count the closing CR LF of the body too: 4 + 13 + 5 characters of
  // "<h1>Access denied</h1>" plus 2 give 24.
  EXPECT_EQ(
      hub::ErrorResponse(403),
      "HTTP/1.1 403 Access denied\r\nContent-Type: text/html\r\nContent-Length: 24\r\n\r\n<h1>Access denied</h1>\r\n");
  EXPECT_EQ(hub::ErrorResponse(404),
            "HTTP/1.1 404 Not found\r\nContent-Type: text/html\r\nContent-Length: 20\r\n\r\n<h1>Not found</h1>\r\n");
}

TEST(HubHttp, HeadEndAndParsing) {
  // The result is the offset just past the empty line, where the body would begin: 14 + 2 for the
  // request line, 7 + 2 for Host and 2 for the empty line give 27. With bare LF line ends it is
  // 24, and 0 means that the head is not complete yet.
  EXPECT_EQ(hub::FindHeadEnd("GET / HTTP/1.1\r\nHost: x\r\n\r\nrest"), 27u);
  EXPECT_EQ(hub::FindHeadEnd("GET / HTTP/1.1\nHost: x\n\nrest"), 24u);
  EXPECT_EQ(hub::FindHeadEnd("GET / HTTP/1.1\r\nHost: x\r\n"), 0u);
  hub::HttpRequest r;
  // Two spaces after the method, a header without a value and blanks around a value are all
  // accepted; the blanks are trimmed.
  ASSERT_TRUE(hub::ParseRequestHead(
      "GET  /a.html HTTP/1.1\r\nHost: hub:11711\r\nX-Empty:\r\nsec-websocket-key:  k  \r\n\r\n", &r));
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.target, "/a.html");
  EXPECT_EQ(r.version, "HTTP/1.1");
  ASSERT_NE(r.Header("Sec-WebSocket-Key"), nullptr);
  EXPECT_EQ(*r.Header("Sec-WebSocket-Key"), "k");
  // A header that is present but empty gives a pointer to an empty string, while an absent one
  // gives null, so callers can tell the two apart.
  EXPECT_EQ(*r.Header("x-empty"), "");
  EXPECT_EQ(r.Header("Origin"), nullptr);
  EXPECT_FALSE(hub::ParseRequestHead("GET /\r\n\r\n", &r));
  EXPECT_FALSE(hub::ParseRequestHead("GET / FTP/1\r\n\r\n", &r));
}

// Loopback names are accepted although the list does not hold them, and letter case, a final dot
// and the port play no part. Names are compared whole: "127.0.0.1.evil.example" begins like a
// loopback address and is still foreign. An empty Host counts as foreign, not as missing.
TEST(HubHttp, RequestsMustNameThisComputerInHostAndOrigin) {
  // This computer is "hubpc" (and "hubpc.local"), reached on 192.168.1.20.
  const std::vector<std::string> names = {"hubpc", "hubpc.local", "192.168.1.20"};
  struct Case {
    std::string head;
    hub::HostCheck expected;
  } cases[] = {
      {"Host: 127.0.0.1:11711\r\n", hub::kHostAllowed},  // loopback Host, no Origin
      {"Host: localhost:11711\r\nOrigin: http://127.0.0.1:11711\r\n", hub::kHostAllowed},
      {"Host: localhost.\r\nOrigin: http://localhost:8080\r\n", hub::kHostAllowed},
      {"Host: [::1]:11711\r\nOrigin: http://[::1]:11711\r\n", hub::kHostAllowed},
      {"Host: HubPC:11711\r\nOrigin: http://hubpc:11711\r\n", hub::kHostAllowed},  // this computer's name
      {"Host: hubpc.local:11711\r\n", hub::kHostAllowed},
      {"Host: 192.168.1.20:11711\r\nOrigin: http://192.168.1.20:11711/page.html\r\n", hub::kHostAllowed},
      {"Host: evil.example:11711\r\n", hub::kHostForeign},  // a foreign Host (a rebound name)
      {"Host: 192.168.1.21\r\n", hub::kHostForeign},
      {"Host: 127.0.0.1:11711\r\nOrigin: http://evil.example\r\n", hub::kHostForeign},  // a foreign Origin
      // The same foreign name in both, as a page of a rebinding site sends them.
      {"Host: evil.example:11711\r\nOrigin: http://evil.example:11711\r\n", hub::kHostForeign},
      {"Host: 127.0.0.1\r\nOrigin: http://127.0.0.1.evil.example\r\n", hub::kHostForeign},
      {"Host: 127.0.0.1\r\nOrigin: http://localhost.evil.example\r\n", hub::kHostForeign},
      {"Host: 127.0.0.1\r\nOrigin: null\r\n", hub::kHostForeign},
      {"Host: hubpc.evil.example\r\n", hub::kHostForeign},
      {"Host: \r\n", hub::kHostForeign},
      {"", hub::kHostMissing},  // HTTP/1.1 requires Host
  };
  for (const Case& c : cases) {
    hub::HttpRequest r;
    // Each row brings its own line ends, so the CR LF added here forms the empty line that ends
    // the head, also for the row without headers.
    ASSERT_TRUE(hub::ParseRequestHead("GET / HTTP/1.1\r\n" + c.head + "\r\n", &r));
    EXPECT_EQ(hub::CheckHostAndOrigin(r, names), c.expected) << c.head;
  }
  hub::HttpRequest old;
  ASSERT_TRUE(hub::ParseRequestHead("GET / HTTP/1.0\r\n\r\n", &old));
  EXPECT_EQ(hub::CheckHostAndOrigin(old, names), hub::kHostAllowed);  // HTTP/1.0 has no Host
}

// The key header decides whether a request counts as an upgrade at all: without it the result is
// kNoUpgrade even if the other headers are there. Once it is present, anything missing or wrong
// among the rest is a bad request.
TEST(HubHttp, WebSocketUpgradeNeedsEveryHeader) {
  const std::string base = "GET / HTTP/1.1\r\nHost: hubpc:11711\r\n";
  const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  const std::string up = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  const std::string v13 = "Sec-WebSocket-Version: 13\r\n";
  struct Case {
    std::string head;
    hub::UpgradeCheck expected;
  } cases[] = {
      {base + key + up + v13, hub::kUpgradeAccepted},
      {base + key + "Upgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n" + v13, hub::kUpgradeAccepted},
      {base + key + v13, hub::kUpgradeBadRequest},
      {base + key + "Upgrade: websocket\r\n" + v13, hub::kUpgradeBadRequest},
      {base + key + "Upgrade: h2c\r\nConnection: Upgrade\r\n" + v13, hub::kUpgradeBadRequest},
      {base + key + up, hub::kUpgradeBadRequest},
      {base + key + up + "Sec-WebSocket-Version: 8\r\n", hub::kUpgradeBadRequest},
      {base + "Sec-WebSocket-Key: short\r\n" + up + v13, hub::kUpgradeBadRequest},
      {base + up + v13, hub::kNoUpgrade},
  };
  for (const Case& c : cases) {
    hub::HttpRequest r;
    ASSERT_TRUE(hub::ParseRequestHead(c.head + "\r\n", &r));
    EXPECT_EQ(hub::CheckUpgrade(r), c.expected) << c.head;
  }
  // Key and accept value are the sample pair of RFC 6455, so the hash is checked against a result
  // from outside this code.
  EXPECT_EQ(hub::UpgradeResponse("dGhlIHNhbXBsZSBub25jZQ=="),
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
}

}  // namespace
