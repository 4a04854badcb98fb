// The web client against real servers on 127.0.0.1 (web_test_servers.py): form encoding,
// content types, statuses, redirections, bodies of every shape, the reply limit, and HTTPS
// that refuses an unknown authority and a certificate for another host.
#include <gtest/gtest.h>

#include <string>

#include "foundation/win/web_client.h"
#include "web_test_support.h"
#include "memory_platform.h"

namespace {

using vk::testing::HttpServer;
using vk::testing::HttpsServer;
using vk::testing::ServerPattern;

using vk::testing::U8;

// The form as the server's own form parser (Python's urllib) reads it, as JSON.
TEST(WebClient, FormFieldsReachTheServerAsGiven) {
  // The values hold the characters that delimit a form body: a bare & would start a new field, =
  // would split a name from its value, and + would be read back as a space. U+1F600 lies outside
  // the 16-bit range, so it takes two wchar_t units that have to be encoded together as one
  // character.
  CHttpFormPost form;
  form.AddField(L"name", L"Ann & Bob = 100%");
  form.AddField(L"e-mail", L"ann+bob@example.org");
  form.AddField(L"empty", L"");
  form.AddTextField(L"text", L"caf\u00E9 \u20AC5 \U0001F600\r\nnext line");
  form.AddField(L"a b", L"x=y&z");
  form.AddIntField(L"c", -42);
  // 4000000000 is above the largest signed 32-bit value, 2147483647; formatted as an int it would
  // arrive as -294967296.
  form.AddUnsignedField(L"serial", 4000000000u);
  // A return of 0 does not mean the server accepted the form: later tests get 0 for refused and
  // unreachable hosts too. Success has to be read from Succeeded, GetStatus and GetLastError.
  ASSERT_EQ(form.Post(HttpServer(), L"/form", 0), 0);
  EXPECT_TRUE(form.Succeeded());
  EXPECT_EQ(form.GetStatus(), 200);
  EXPECT_EQ(U8(form.GetResponseText()),
            "[[\"name\", \"Ann & Bob = 100%\"], [\"e-mail\", \"ann+bob@example.org\"], [\"empty\", \"\"], "
            "[\"text\", \"caf\\u00e9 \\u20ac5 \\ud83d\\ude00\\r\\nnext line\"], [\"a b\", \"x=y&z\"], "
            "[\"c\", \"-42\"], [\"serial\", \"4000000000\"]]");
}

TEST(WebClient, TheBodyIsTheFieldsJoinedAndNothingMore) {
  CHttpFormPost form;
  form.AddField(L"a", L"b");
  form.AddField(L"c", L"d");
  EXPECT_EQ(form.GetBodyLength(), 7);  // "a=b&c=d": two 3-character items and one "&"
  ASSERT_EQ(form.Post(HttpServer(), L"/echo", 0), 0);
  // The echo is the Content-Type the server got, a line feed, and the bytes it got.
  EXPECT_EQ(U8(form.GetResponseText()), "application/x-www-form-urlencoded\na=b&c=d");
  // Posting leaves the fields in the form, so the same seven bytes go out again and the flag
  // changes nothing but the content type.
  ASSERT_EQ(form.Post(HttpServer(), L"/echo", kWebPostOctetStream), 0);
  EXPECT_EQ(U8(form.GetResponseText()), "application/octet-stream\na=b&c=d");
}

TEST(WebClient, DataIsSentAsGivenWithItsTypeOnlyWhenThereIsData) {
  // A length of -1 sends up to the first null, so "abc\0def" goes out as "abc", while 7 sends the
  // null and what follows it. With a length of 0 or a null pointer the body is empty and the type
  // is left out even though the flag asks for it. Unlike the form, a post with flags 0 names no
  // type.
  struct Case {
    const char* data;
    int length;
    int flags;
    // This is a std::string so that an expected echo can hold a null. That row gives its length
    // explicitly: 24 characters of type, 1 line feed and 7 data bytes make 32.
    std::string echo;
  } cases[] = {
      {"{\"a\":1}", -1, kWebPostOctetStream, std::string("application/octet-stream\n{\"a\":1}")},
      {"abc\0def", 7, kWebPostOctetStream, std::string("application/octet-stream\nabc\0def", 32)},
      {"abc\0def", -1, 0, std::string("\nabc")},
      {"abc", 0, kWebPostOctetStream, std::string("\n")},
      {nullptr, -1, kWebPostOctetStream, std::string("\n")},
  };
  // One opened client serves every row, so each reply has to replace the one before it.
  CWebClient web;
  ASSERT_EQ(web.Open(), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(web.Post(HttpServer(), L"/echo", c.data, c.length, c.flags), kWebClientOk);
    EXPECT_EQ(web.GetResponseBytes(), c.echo);
    EXPECT_EQ(web.GetStatusCode(), 200);
    // The status text is the number in decimal, not the server's reason phrase.
    EXPECT_EQ(U8(web.GetStatusText()), "200");
  }
}

TEST(WebClient, StatusesAndRedirections) {
  const std::string landing = "http://127.0.0.1:" + U8(HttpServer()).substr(10) + "/landing";
  // Without the follow flag, 301, 302 and 303 come back as they are with their location and count
  // as kWebClientOk, while 307 counts as another status and gives no location. 204 is not a
  // success either, although it is in the 2xx range. With the flag, the post is repeated at the
  // new place as a GET, as the landing text shows.
  struct Case {
    const wchar_t* path;
    int flags;
    int status;
    const char* text;
    std::string location;
    int webResult;
  } cases[] = {
      {L"/status/404", 0, 404, "", "", kWebClientOtherStatus},
      {L"/nowhere", 0, 404, "", "", kWebClientOtherStatus},
      {L"/status/500", 0, 500, "", "", kWebClientOtherStatus},
      {L"/status/204", 0, 204, "", "", kWebClientOtherStatus},
      {L"/redirect/301", 0, 301, "", landing, kWebClientOk},
      {L"/redirect/302", 0, 302, "", landing, kWebClientOk},
      {L"/redirect/303", 0, 303, "", landing, kWebClientOk},
      {L"/redirect/307", 0, 307, "", "", kWebClientOtherStatus},
      {L"/redirect/301", kWebPostFollowRedirects, 200, "landed GET", "", kWebClientOk},
      {L"/redirect/302", kWebPostFollowRedirects, 200, "landed GET", "", kWebClientOk},
      {L"/redirect/303", kWebPostFollowRedirects, 200, "landed GET", "", kWebClientOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.path) + (c.flags ? " followed" : ""));
    CHttpFormPost form;
    form.AddField(L"x", L"1");
    ASSERT_EQ(form.Post(HttpServer(), c.path, c.flags), 0);
    EXPECT_EQ(form.GetStatus(), c.status);
    // The form is stricter than the client: an unfollowed 302 gives kWebClientOk below, but
    // Succeeded is true for status 200 alone.
    EXPECT_EQ(form.Succeeded(), c.status == 200);
    EXPECT_EQ(U8(form.GetResponseText()), c.text);
    EXPECT_EQ(U8(form.GetLocation()), c.location);

    CWebClient web;
    ASSERT_EQ(web.Open(), 0);
    EXPECT_EQ(web.Post(HttpServer(), c.path, "x=1", -1, c.flags), c.webResult);
    EXPECT_EQ(web.GetStatusCode(), c.status);
    EXPECT_EQ(U8(web.GetResponseText()), c.text);
    EXPECT_EQ(U8(web.GetLocation()), c.location);
  }
}

// Bodies longer than one read, without Content-Length, and chunked are read to their end.
TEST(WebClient, BodiesAreReadToTheirEnd) {
  struct Case {
    const wchar_t* path;
    std::size_t size;
  } cases[] = {
      {L"/sized/10", 10},         {L"/sized/200000", 200000}, {L"/unsized/10000", 10000},
      {L"/chunked/50000", 50000}, {L"/sized/0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.path));
    CWebClient web;
    ASSERT_EQ(web.Open(), 0);
    ASSERT_EQ(web.Post(HttpServer(), c.path, nullptr, 0, 0), kWebClientOk);
    EXPECT_EQ(web.GetResponseBytes(), ServerPattern(c.size));
    // The pattern has to decode to one wchar_t per byte for this to hold, so a read that dropped
    // or doubled a block would show here as well.
    EXPECT_EQ(web.GetResponseText().GetLength(), static_cast<int>(c.size));

    CHttpFormPost form;
    ASSERT_EQ(form.Post(HttpServer(), c.path, 0), 0);
    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ(U8(form.GetResponseText()), ServerPattern(c.size));
  }
}

// A reply longer than the limit is refused whole, however it is sent; one of exactly the
// limit is read.
TEST(WebClient, RepliesLongerThanTheLimitAreRefused) {
  constexpr std::size_t kLimit = 65536;
  // The sizes sit on both sides of the limit, 65536 and 65537. The unsized and chunked rows
  // announce no total length in advance, so the limit has to hold against the bytes as they
  // arrive, not just against a Content-Length header.
  struct Case {
    const wchar_t* path;
    bool fits;
  } cases[] = {
      {L"/sized/65536", true},    {L"/chunked/65536", true},  {L"/unsized/65536", true},    {L"/sized/65537", false},
      {L"/chunked/65537", false}, {L"/unsized/65537", false}, {L"/chunked/1000000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.path));
    CWebClient web;
    web.SetMaxReplyBytes(kLimit);
    ASSERT_EQ(web.Open(), 0);
    // kWebClientNotSent also covers a reply that was refused after the request went out. Nothing
    // of that reply is kept: the bytes are empty and the status is 0, so only GetLastError tells
    // this case from a failed connection.
    EXPECT_EQ(web.Post(HttpServer(), c.path, nullptr, 0, 0), c.fits ? kWebClientOk : kWebClientNotSent);
    EXPECT_EQ(web.GetResponseBytes().size(), c.fits ? kLimit : 0u);
    EXPECT_EQ(web.GetStatusCode(), c.fits ? 200 : 0);
    EXPECT_EQ(web.GetLastError(), c.fits ? 0 : kWebErrorReplyTooLarge);

    CHttpFormPost form;
    form.SetMaxReplyBytes(kLimit);
    ASSERT_EQ(form.Post(HttpServer(), c.path, 0), 0);
    EXPECT_EQ(form.Succeeded(), c.fits);
    EXPECT_EQ(form.GetResponseText().GetLength(), c.fits ? static_cast<int>(kLimit) : 0);
    EXPECT_EQ(form.GetLastError(), c.fits ? 0 : kWebErrorReplyTooLarge);
  }
}

TEST(WebClient, ReplyTextIsUtf8WhenItIsElseTheAnsiCodePage) {
  CWebClient web;
  ASSERT_EQ(web.Open(), 0);
  ASSERT_EQ(web.Post(HttpServer(), L"/utf8", nullptr, 0, 0), kWebClientOk);
  EXPECT_EQ(U8(web.GetResponseText()), "caf\xC3\xA9 \xE2\x82\xAC");
  // The byte E9 opens a three-byte sequence in UTF-8 and nothing follows it here, so the body is
  // not valid UTF-8 and the fallback is used.
  ASSERT_EQ(web.Post(HttpServer(), L"/latin1", nullptr, 0, 0), kWebClientOk);
  ASSERT_EQ(web.GetResponseBytes(), "caf\xE9");
  wchar_t e = 0;
  const char latin = '\xE9';
  // The expected character is computed at run time because the ANSI code page depends on the
  // machine's settings; a fixed U+00E9 would fail on some of them.
  MultiByteToWideChar(CP_ACP, 0, &latin, 1, &e, 1);  // the ANSI code page's own reading
  EXPECT_EQ(web.GetResponseText(), CString(L"caf") + e);
}

// HTTPS with the port of the host text; the certificate must come from a trusted authority and
// name the host. A refused server gets nothing: the servers count what reaches them.
TEST(WebClient, HttpsRefusesUnknownAuthoritiesAndOtherHostsCertificates) {
  struct Case {
    CString host;
    const char* server;
    bool accepted;
    DWORD error;
  } cases[] = {
      {HttpsServer(), "https", true, 0},
      {vk::testing::UntrustedServer(), "untrusted", false, 12045},  // ERROR_INTERNET_INVALID_CA
      {vk::testing::WrongNameServer(), "wrongname", false, 12038},  // ERROR_INTERNET_SEC_CERT_CN_INVALID
  };
  // Other tests post to this server too, so its count is compared with a starting value instead of
  // with a fixed number.
  const int trustedBefore = vk::testing::ServerPostCount("https");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    CHttpFormPost form;
    form.AddField(L"secret", L"password");
    ASSERT_EQ(form.Post(c.host, L"/echo", kWebPostHttps), 0);
    EXPECT_EQ(form.Succeeded(), c.accepted);
    EXPECT_EQ(form.GetStatus(), c.accepted ? 200 : 0);
    EXPECT_EQ(U8(form.GetResponseText()), c.accepted ? "application/x-www-form-urlencoded\nsecret=password" : "");
    EXPECT_EQ(form.GetLastError(), c.error);

    CWebClient web;
    ASSERT_EQ(web.Open(), 0);
    // The flags are bits and can be combined: one selects HTTPS, the other the content type.
    EXPECT_EQ(web.Post(c.host, L"/echo", "{}", -1, kWebPostHttps | kWebPostOctetStream),
              c.accepted ? kWebClientOk : kWebClientNotSent);
    EXPECT_EQ(web.GetStatusCode(), c.accepted ? 200 : 0);
    EXPECT_EQ(web.GetLastError(), c.error);
  }
  // Two posts reached the trusted server, none the refused ones.
  EXPECT_EQ(vk::testing::ServerPostCount("https"), trustedBefore + 2);
  // These two counts are absolute, so a test added elsewhere that gets a post through to either
  // server would break them.
  EXPECT_EQ(vk::testing::ServerPostCount("untrusted"), 0);
  EXPECT_EQ(vk::testing::ServerPostCount("wrongname"), 0);
}

TEST(WebClient, HttpsFollowsRedirectionsOnTheSameServer) {
  CHttpFormPost form;
  ASSERT_EQ(form.Post(HttpsServer(), L"/redirect/303", kWebPostHttps | kWebPostFollowRedirects), 0);
  EXPECT_EQ(form.GetStatus(), 200);
  EXPECT_EQ(U8(form.GetResponseText()), "landed GET");
}

// Host texts that are not host[:port] and paths that could carry more than a path are refused
// before anything is sent.
TEST(WebClient, InvalidHostsAndPathsAreRefusedUnsent) {
  // A host that works is the base of several rows, so the part added to it, or the path beside it,
  // is the only reason for the refusal.
  const CString good = HttpServer();
  // The line break in a path would add a header of its own, and the space would end the path early
  // in the request line. Port 0 cannot be connected to, and 99999 is above 65535, the highest
  // port.
  struct Case {
    CString host;
    const wchar_t* path;
  } cases[] = {
      {L"http://" + good, L"/echo"},
      {good + L"/echo", L"/echo"},
      {L"", L"/echo"},
      {L"127.0.0.1:0", L"/echo"},
      {good, L"echo"},
      {good, L"/echo\r\nX-Extra: 1"},
      {good, L"/echo two"},
      {L"127.0.0.1:99999", L"/echo"},
  };
  // The recorder is declared before the scope that uses it, so it is destroyed after it.
  vk::testing::RecordingWebSessions sessions;
  vk::testing::ScopedWebSessions scope(sessions);
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.host) + " " + U8(c.path));
    CHttpFormPost form;
    form.AddField(L"a", L"b");
    // Post still returns 0 for a request it refuses to send; the refusal shows in the error code
    // and the status of 0.
    EXPECT_EQ(form.Post(c.host, c.path, 0), 0);
    EXPECT_EQ(form.GetStatus(), 0);
    EXPECT_FALSE(form.Succeeded());
    EXPECT_EQ(form.GetLastError(), kWebErrorInvalidRequest);

    CWebClient web;
    ASSERT_EQ(web.Open(), 0);
    EXPECT_EQ(web.Post(c.host, c.path, "a", -1, 0), kWebClientNotSent);
    EXPECT_EQ(web.GetLastError(), kWebErrorInvalidRequest);
  }
  EXPECT_TRUE(sessions.sent.empty());
}

TEST(WebClient, FailuresBeforeAReply) {
  CWebClient web;
  EXPECT_EQ(web.Post(HttpServer(), L"/echo", "a", -1, 0), kWebClientNoConnection);  // not opened
  ASSERT_EQ(web.Open(), 0);
  web.Close();
  EXPECT_EQ(web.Post(HttpServer(), L"/echo", "a", -1, 0), kWebClientNoConnection);  // closed

  // Nothing listens on port 1.
  ASSERT_EQ(web.Open(), 0);
  // The same client works again after Close and a new Open. Open names no host, so an unreachable
  // server shows up only at Post, as kWebClientNotSent and not kWebClientNoConnection.
  EXPECT_EQ(web.Post(L"127.0.0.1:1", L"/echo", "a", -1, 0), kWebClientNotSent);
  EXPECT_EQ(web.GetStatusCode(), 0);
  EXPECT_EQ(web.GetLastError(), 12029u);  // ERROR_INTERNET_CANNOT_CONNECT
  CHttpFormPost form;
  EXPECT_EQ(form.Post(L"127.0.0.1:1", L"/echo", 0), 0);
  EXPECT_EQ(form.GetStatus(), 0);
  EXPECT_EQ(form.GetLastError(), 12029u);
}

// Callers are tested without a network through the session factory.
TEST(WebClient, CallersCanPutTheirOwnSessionsInPlace) {
  vk::testing::RecordingWebSessions sessions;
  vk::testing::ScopedWebSessions scope(sessions);
  sessions.reply.status = 200;
  sessions.reply.body = "ok \xE2\x82\xAC";
  CHttpFormPost form;
  form.AddField(L"k", L"v w");
  ASSERT_EQ(form.Post(L"services.velkora.example", L"/login", kWebPostHttps), 0);
  ASSERT_EQ(sessions.sent.size(), 1u);
  // This refers to an element of sessions.sent, so its checks come before the next Post, which
  // adds another element and could move this one.
  const auto& s = sessions.sent[0];
  EXPECT_EQ(U8(s.userAgent), "Velkora Front-end V4.0");
  EXPECT_EQ(U8(s.hostName), "services.velkora.example");
  // Port 0 means the host text named none; it is not replaced by the HTTPS default at this level.
  // The post further down, with ":8443", records 8443.
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(U8(s.path), "/login");
  EXPECT_EQ(s.flags, kWebPostHttps);
  EXPECT_EQ(s.body, "k=v+w");
  EXPECT_EQ(U8(s.contentType), "application/x-www-form-urlencoded");
  EXPECT_EQ(U8(form.GetResponseText()), "ok \xE2\x82\xAC");

  sessions.result = WebExchange::NotRead;  // a reply cut short keeps its status, not its text
  EXPECT_EQ(form.Post(L"services.velkora.example:8443", L"/login", 0), 0);
  EXPECT_EQ(sessions.sent.back().port, 8443);
  // The prepared reply still says 200, so Succeeded needs a completely read reply as well as the
  // status.
  EXPECT_EQ(form.GetStatus(), 200);
  EXPECT_FALSE(form.Succeeded());
  EXPECT_EQ(U8(form.GetResponseText()), "");

  sessions.refuseOpen = true;
  // A session that cannot be opened is the one case in these tests where Post returns -1 instead
  // of 0.
  EXPECT_EQ(form.Post(L"services.velkora.example", L"/login", 0), -1);
  EXPECT_EQ(form.GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  CWebClient web;
  EXPECT_EQ(web.Open(), -1);
  // Only the two earlier posts were recorded; the one whose session was refused never reached the
  // sending step.
  EXPECT_EQ(sessions.sent.size(), 2u);
}

}  // namespace
