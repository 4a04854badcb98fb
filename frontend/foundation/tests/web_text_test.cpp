// Form encoding, service hosts, paths, share tokens and links, and the host settings taken
// from the configuration object.
#include <gtest/gtest.h>

#include <string>

#include "foundation/app_data.h"
#include "foundation/web_hosts.h"
#include "foundation/web_text.h"
#include "memory_platform.h"

namespace {

using vk::testing::U8;

// Expected encodings worked out by hand from the UTF-8 bytes of each text.
TEST(WebText, FormTextIsItsUtf8BytesPercentEncoded) {
  // The two encoders differ only in the space: "+" in form text, "%20" in a URL part. Every other
  // row expects the same from both, so a literal "+" has to become "%2B" or it would read back as
  // a space. The euro sign gives three escaped bytes and the 5 after it stays plain. U+1F600 takes
  // two wchar_t units on Windows and must still come out as one four-byte sequence, not as two
  // encoded surrogates.
  struct Case {
    const wchar_t* text;
    const char* form;  // UrlEncodeFormText
    const char* url;   // PercentEncodeUrlPart
  } cases[] = {
      {L"", "", ""},
      {L"abcXYZ019-._~", "abcXYZ019-._~", "abcXYZ019-._~"},
      {L"a b", "a+b", "a%20b"},
      {L"a&b=c+d%e", "a%26b%3Dc%2Bd%25e", "a%26b%3Dc%2Bd%25e"},
      {L"/?#\"'<>", "%2F%3F%23%22%27%3C%3E", "%2F%3F%23%22%27%3C%3E"},
      {L"\r\n\t", "%0D%0A%09", "%0D%0A%09"},
      {L"\u00E9", "%C3%A9", "%C3%A9"},
      {L"\u20AC5", "%E2%82%AC5", "%E2%82%AC5"},
      {L"\U0001F600", "%F0%9F%98%80", "%F0%9F%98%80"},
      {L"C:\\Layouts\\Trap 1.vkl", "C%3A%5CLayouts%5CTrap+1.vkl", "C%3A%5CLayouts%5CTrap%201.vkl"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(UrlEncodeFormText(c.text)), c.form) << U8(c.text);
    EXPECT_EQ(U8(PercentEncodeUrlPart(c.text)), c.url) << U8(c.text);
  }
}

// Port 0 in the result means that none was written; a written port has to lie between 1 and 65535,
// with leading zeros allowed, so "080" is 80. A scheme, path, user name, blank or line break is
// refused, which keeps a setting from reaching into another part of the URL or adding a header
// line. Empty labels are refused as well, and with them a leading or trailing dot.
TEST(WebText, HostIsANameOrAddressWithAnOptionalDecimalPort) {
  struct Case {
    const wchar_t* text;
    bool valid;
    const wchar_t* name;
    int port;
  } cases[] = {
      {L"layouts.velkora.example", true, L"layouts.velkora.example", 0},
      {L"127.0.0.1:8443", true, L"127.0.0.1", 8443},
      {L"a:1", true, L"a", 1},
      {L"x-y.Z9:65535", true, L"x-y.Z9", 65535},
      {L"LOCALHOST:080", true, L"LOCALHOST", 80},
      {L"", false, nullptr, 0},
      {L":80", false, nullptr, 0},
      {L"host:", false, nullptr, 0},
      {L"host:0", false, nullptr, 0},
      {L"host:65536", false, nullptr, 0},
      {L"host:123456", false, nullptr, 0},
      {L"host:8a", false, nullptr, 0},
      {L"host:-1", false, nullptr, 0},
      {L"host:80:81", false, nullptr, 0},
      {L"https://host", false, nullptr, 0},
      {L"host/path", false, nullptr, 0},
      {L"user@host", false, nullptr, 0},
      {L"ho st", false, nullptr, 0},
      {L"host\r\nX-Injected: 1", false, nullptr, 0},
      {L"-host", false, nullptr, 0},
      {L"host-", false, nullptr, 0},
      {L"a..b", false, nullptr, 0},
      {L".host", false, nullptr, 0},
      {L"host.", false, nullptr, 0},
      {L"[::1]:443", false, nullptr, 0},
      {L"h\u00E9st", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    WebHost h;
    // A value no parse can give. Starting from 0 would hide a refused host that still reset the
    // port.
    h.port = -7;
    EXPECT_EQ(ParseWebHost(c.text, &h), c.valid) << U8(c.text);
    if (c.valid) {
      EXPECT_EQ(U8(h.name), U8(c.name));
      EXPECT_EQ(h.port, c.port);
    } else {
      EXPECT_EQ(h.port, -7) << "a refused host leaves the result alone";
    }
  }
  // Labels of up to 63 characters, names of up to 253.
  const CString label63(L'a', 63);
  // The result pointer may be null when only the check is wanted. One more "a" makes the label 64
  // characters long.
  EXPECT_TRUE(ParseWebHost((label63 + L".b").View(), nullptr));
  EXPECT_FALSE(ParseWebHost((label63 + L"a.b").View(), nullptr));
  // 3 * 63 + 3 dots + 61 = 253. The last label is short on purpose: with one more "b" it has 62
  // characters and is still legal, so only the total of 254 can cause the refusal.
  CString name253 = label63 + L"." + label63 + L"." + label63 + L"." + CString(L'b', 61);
  ASSERT_EQ(name253.GetLength(), 253);
  EXPECT_TRUE(ParseWebHost(name253.View(), nullptr));
  EXPECT_FALSE(ParseWebHost((name253 + L"b").View(), nullptr));
}

// A path may carry a query and percent escapes but must start with "/". A space would end the
// target in the HTTP request line, a line break would begin a new header, and "#" starts a
// fragment, which is not sent to a server. Characters outside ASCII have to be escaped beforehand.
TEST(WebText, PathsAreAbsoluteAndPrintable) {
  struct Case {
    const wchar_t* path;
    bool valid;
  } cases[] = {
      {L"/layoutupload", true},
      {L"/a/b?x=1&y=%41", true},
      {L"/", true},
      {L"", false},
      {L"layoutupload", false},
      {L"/a b", false},
      {L"/a\r\nHost: x", false},
      {L"/a#b", false},
      {L"/\u00E9", false},
      {L"/a\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebPath(c.path), c.valid) << U8(c.path);
}

// Only the ends of a reply are trimmed, so a blank or line break between characters remains and is
// refused. The "<html>" row stands for a page received in place of a token. "%" is refused too, so
// a token never holds an escape that could be decoded later.
TEST(WebText, ShareTokensAreStrictAndGoIntoTheLinkEncoded) {
  struct Case {
    const wchar_t* reply;
    bool valid;
  } cases[] = {
      {L"Ab3_x-9", true}, {L"  Ab3_x-9\r\n", true},  // the line end of the reply is not part of the token
      {L"", false},       {L" \r\n", false},        {L"abc def", false}, {L"a/b", false},
      {L"a?b", false},    {L"a&t=x", false},        {L"a\"b", false},    {L"a%41", false},
      {L"..", false},     {L"a\nb", false},         {L"\u00E9", false},  {L"<html>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsShareToken(TrimShareToken(c.reply).View()), c.valid) << U8(c.reply);
  // Both sides of the limit are built from the constant, so the test follows a change of it.
  EXPECT_TRUE(IsShareToken(CString(L'z', kMaxShareTokenLength).View()));
  EXPECT_FALSE(IsShareToken(CString(L'z', kMaxShareTokenLength + 1).View()));

  // A port in the host goes into the link as it is. The token of the last check is one
  // IsShareToken would refuse, so the encoding is shown to work without that check.
  EXPECT_EQ(U8(BuildShareLink(L"layouts.velkora.example", L"Ab3_x-9")),
            "https://layouts.velkora.example/velkoralayouts2?t=Ab3_x-9");
  EXPECT_EQ(U8(BuildShareLink(L"127.0.0.1:8443", L"k")), "https://127.0.0.1:8443/velkoralayouts2?t=k");
  // Whatever reaches the link is encoded: nothing can end the query or the argument.
  EXPECT_EQ(U8(BuildShareLink(L"h", L"a b\"&#")), "https://h/velkoralayouts2?t=a%20b%22%26%23");
}

// Each refused group breaks a different rule: a sequence cut short, a longer form than needed, a
// surrogate, a value past the last code point, or a byte that cannot stand where it does. C0 AF
// carries the bits of 0x2F, so a lenient decoder would produce a "/" that a search of the bytes
// had missed. In the Latin-1 row E9 announces two continuation bytes, and "t" is not one.
TEST(WebText, Utf8IsCheckedStrictly) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xC3", false},
      {"\xE2\x82", false},
      {"\xF0\x9F\x98", false},
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong '/'
      {"\xF0\x80\x80\xAF", false},  // overlong '/'
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},
      {"a\xFF", false},
      {"\xE9t\xE9", false},  // Latin-1 text
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(WebHosts, HostsComeFromTheSettingsWithTheirDefaults) {
  vk::testing::StartedApp s;
  CAppData& a = *s.app;
  EXPECT_EQ(U8(a.LayoutShareHost), U8(kLayoutShareHostDefault));
  EXPECT_EQ(U8(a.OnlineScorecardsHost), U8(kScorecardsHostDefault));
  EXPECT_EQ(U8(a.WebServicesHost), U8(kWebServicesHostDefault));

  // Built once, before the rows change the settings, so they pass only if each lookup reads the
  // current values.
  AppDataWebHosts hosts(a);
  // Keys match without regard to case, blanks around a setting are dropped, and an empty setting
  // means the default. A refused setting is still handed back, so a caller can show it; an unknown
  // key gives an empty host.
  struct Case {
    const wchar_t* key;
    const wchar_t* setting;  // null: the default of SetDefaults
    bool valid;
    const wchar_t* host;
  } cases[] = {
      {kLayoutShareHostKey, nullptr, true, kLayoutShareHostDefault},
      {kWebServicesHostKey, nullptr, true, kWebServicesHostDefault},
      {kOnlineScorecardsHostKey, nullptr, true, kScorecardsHostDefault},
      {L"layoutsharehost", L"127.0.0.1:9000", true, L"127.0.0.1:9000"},
      {kLayoutShareHostKey, L"", true, kLayoutShareHostDefault},
      {kLayoutShareHostKey, L"  share.example.org  ", true, L"share.example.org"},
      {kLayoutShareHostKey, L"http://share.example.org", false, L"http://share.example.org"},
      {kLayoutShareHostKey, L"share.example.org:99999", false, L"share.example.org:99999"},
      {kWebServicesHostKey, L"a b", false, L"a b"},
      {L"NoSuchHost", nullptr, false, L""},
  };
  for (const Case& c : cases) {
    // Puts the settings back before each row, so none sees the value of the row before.
    a.SetDefaults(2);
    if (c.setting) {
      // Compared without case because one row writes its key in lower case. No row changes the
      // scorecards host; one that does needs its own line here.
      if (CString(c.key).CompareNoCase(kLayoutShareHostKey) == 0) a.LayoutShareHost = c.setting;
      if (CString(c.key).CompareNoCase(kWebServicesHostKey) == 0) a.WebServicesHost = c.setting;
    }
    // The starting text appears in no row, so a lookup that fails without writing the host is
    // noticed.
    CString host = L"unchanged";
    EXPECT_EQ(ResolveWebHost(hosts, c.key, &host), c.valid) << U8(c.key) << " " << (c.setting ? U8(c.setting) : "");
    EXPECT_EQ(U8(host), U8(c.host));
  }
}

TEST(WebHosts, AHostWrittenInTheSettingsFileIsTheOneUsed) {
  vk::testing::StartedApp s;
  // The file is added after the first start, so the program is restarted before it reads the
  // settings.
  s.platform.files.AddFile(L"C:\\ProgramData\\Velkora\\velkora.ini",
                           vk::testing::TextModeBytes("LayoutShareHost=127.0.0.1:8443\nWebServicesHost=\n"));
  auto app = s.Restart();
  app->ReadIniFile();  // true only for a file that holds ShooterToWall
  CString host;
  AppDataWebHosts hosts(*app);
  EXPECT_TRUE(ResolveWebHost(hosts, kLayoutShareHostKey, &host));
  EXPECT_EQ(U8(host), "127.0.0.1:8443");
  // The key is in the file with nothing after "=", which counts as not set.
  EXPECT_TRUE(ResolveWebHost(hosts, kWebServicesHostKey, &host));
  EXPECT_EQ(U8(host), U8(kWebServicesHostDefault));
}

}  // namespace
