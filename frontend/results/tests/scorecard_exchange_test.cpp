// The score-card service's exchange: hosts, web links, forms, answers, the upload's steps and the
// upload dialog's OK rule, with a poster that records what would be sent.
#include "results/scorecard_exchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/web_hosts.h"

namespace {

// One setting and what is expected of it. For a rejected setting only `valid` and `link` are
// compared, so its `host` and `secure` values are fillers.
struct HostCase {
  const wchar_t* setting;
  bool valid;
  const wchar_t* host;
  bool secure;
  const wchar_t* link;
};

TEST(ScorecardExchange, HostSettingsAndTheirLinks) {
  // The table keeps bare pointers from c_str(), so both strings must be declared before it and
  // stay unchanged while it is in use.
  const std::wstring fallback = kScorecardsHostDefault;
  const std::wstring fallbackLink = L"https://" + fallback;
  const HostCase cases[] = {
      {L"*h", true, L"h", true, L"https://h"},
      {L"!127.0.0.1:8080", true, L"127.0.0.1:8080", false, L"http://127.0.0.1:8080"},
      {L"!localhost", true, L"localhost", false, L"http://localhost"},
      {L"!example.org", false, L"", true, L""},
      {L"h", true, L"h", true, L"https://h"},
      {L"h:444", true, L"h:444", true, L"https://h:444"},
      {L"", true, fallback.c_str(), true, fallbackLink.c_str()},
      {L"  ", true, fallback.c_str(), true, fallbackLink.c_str()},
      {L"h/x", false, L"", true, L""},
      {L"*", false, L"", true, L""},
      {L"!", false, L"", true, L""},
      {L"h:0", false, L"", true, L""},
      {L"user@h", false, L"", true, L""},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(CString(c.setting).ToUtf8());
    ScorecardEndpoint at;
    ASSERT_EQ(ParseScorecardHost(c.setting, &at), c.valid);
    if (c.valid) {
      EXPECT_EQ(at.host, CString(c.host));
      EXPECT_EQ(at.secure, c.secure);
    }
    // Checked for rejected settings too: they must give an empty link, not a half-built one.
    EXPECT_EQ(ScorecardWebLink(c.setting), CString(c.link));
  }
}

// Decodes a form body the way a server does ("+" a blank, "%XX" a byte; UTF-8).
std::vector<std::pair<std::string, std::string>> DecodeScorecardForm(const std::string& body) {
  auto decode = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out += ' ';
      } else if (s[i] == '%' && i + 2 < s.size()) {
        // A "%" without two characters after it never gets here and is kept as it stands. In "%40"
        // at i = 0 the digits "40" give byte 0x40, "@".
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        // Skips the two digits; the loop's own ++i passes the "%".
        i += 2;
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  // With <= a body ending in "&" still yields its last, empty field: for "a=1&" start becomes 4,
  // equal to the size, and one more round runs. After "a=1" start is 4 against a size of 3 and the
  // loop ends.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string item = body.substr(start, end - start);
    const size_t eq = item.find('=');
    // Names and values are decoded after the split, so an encoded "&" or "=" inside a value can't
    // be taken for a separator.
    fields.emplace_back(decode(item.substr(0, eq)), eq == std::string::npos ? "" : decode(item.substr(eq + 1)));
    start = end + 1;
  }
  return fields;
}

TEST(ScorecardExchange, FormsEncodeEveryValue) {
  EXPECT_EQ(ScorecardFormBody(ScorecardLoginForm(L"ann@x.org", L"a b&c")).ToUtf8(),
            "email=ann%40x.org&password=a+b%26c");
  // U+0141 is the two UTF-8 bytes C5 81, each escaped on its own.
  EXPECT_EQ(ScorecardFormBody(ScorecardLoginForm(L"a", L"\u0141x")).ToUtf8(), "email=a&password=%C5%81x");
  EXPECT_EQ(ScorecardFormBody(ScorecardLoginForm(L"a&b=c+d%e", L"p")).ToUtf8(), "email=a%26b%3Dc%2Bd%25e&password=p");

  // The card holds the form's own separators, "&", "=", "+" and "%", besides quotes and a line
  // end, so a value left unencoded would change the fields found below.
  const CString json = L"[{\"discipline\":\"d&t=l+%\",\"date\":\"05/03/2026\"}]\n";
  const std::string body = ScorecardFormBody(ScorecardUploadForm(L"a&b=c", L"p w", json)).ToUtf8();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(body.rfind("email=", 0), 0u);
  const auto fields = DecodeScorecardForm(body);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"email", "a&b=c"}));
  EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"password", "p w"}));
  EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"json", json.ToUtf8()}));
}

// One outcome of a post with the results expected from three readers of it: the web client's
// answer, the upload's step and code, and the test login.
struct AnswerCase {
  const char* name;
  ScorecardPostOutcome outcome;
  int webAnswer;
  int uploadStep;
  int uploadCode;
  int login;
};

TEST(ScorecardExchange, AnswersOfTheService) {
  // The upload and the login read a 200 differently. The upload is refused on a leading "-" and
  // takes "OK" or an empty answer as done; the login accepts only the row starting with "1". A 200
  // that was not read whole counts as no connection.
  const AnswerCase cases[] = {
      {"200 1...", {true, true, 200, L"1 ok"}, 0, kUploadDone, 0, 0},
      {"200 -...", {true, true, 200, L"-wrong password"}, 0, kUploadRefused, 0, 1},
      {"200 other", {true, true, 200, L"OK"}, 0, kUploadDone, 0, 1},
      {"200 empty", {true, true, 200, L""}, 0, kUploadDone, 0, 1},
      {"302", {true, true, 302, L""}, 0, kUploadFailed, 2, 1},
      {"404", {true, true, 404, L""}, 2, kUploadFailed, 2, -2},
      {"no connection", {true, false, 0, L""}, 1, kUploadFailed, 1, -1},
      {"200 not read whole", {true, false, 200, L""}, 1, kUploadFailed, 1, -1},
      {"no session", {false, false, 0, L""}, -1, kUploadFailed, 1, -1},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScorecardWebClientAnswer(c.outcome), c.webAnswer);
    const ScorecardAnswer a = ClassifyScorecardUpload(c.outcome);
    EXPECT_EQ(a.step, c.uploadStep);
    EXPECT_EQ(a.code, c.uploadCode);
    EXPECT_EQ(ClassifyScorecardTestLogin(c.outcome), c.login);
  }
}

// Stands in for the network: it keeps each request with its body already encoded, and returns
// `reply`, which a test may change between calls.
class RecordingScorecardPoster : public ScorecardPoster {
 public:
  struct Sent {
    CString host, path, body;
    bool secure;
  };
  std::vector<Sent> sent;
  ScorecardPostOutcome reply{true, true, 200, L"1"};
  ScorecardPostOutcome Post(const ScorecardEndpoint& at, const wchar_t* path,
                            const ScorecardFormFields& fields) override {
    sent.push_back({at.host, path, ScorecardFormBody(fields), at.secure});
    return reply;
  }
};

TEST(ScorecardExchange, UploadPostsTheCardOnceToAHostItMayGoTo) {
  struct Case {
    const wchar_t* setting;
    // The steps reported during the run, followed by the step of the final answer.
    std::vector<int> steps;
    bool sent;
    bool secure;
  };
  const Case cases[] = {
      {L"*h", {2, 3, 4}, true, true},
      {L"!127.0.0.1:8080", {2, 3, 4}, true, false},
      {L"!example.org", {2, 5}, false, true},
      {L"h/x", {2, 5}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.setting).ToUtf8());
    RecordingScorecardPoster poster;
    std::vector<int> steps;
    const ScorecardAnswer a =
        RunScorecardUpload(poster, c.setting, L"e@x", L"pw", L"[]\n", [&](int step) { steps.push_back(step); });
    // The callback doesn't report the final step, so it is added here: 2 and 3 come from the run
    // and 4 from the answer, or 2 and then 5 for a refused host.
    steps.push_back(a.step);
    EXPECT_EQ(steps, c.steps);
    // Fatal on a mismatch, because sent[0] is read next. A refused host must leave the list empty:
    // nothing may be posted.
    ASSERT_EQ(poster.sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(poster.sent[0].path, CString(L"/velkora/upload"));
      EXPECT_EQ(poster.sent[0].secure, c.secure);
      EXPECT_EQ(poster.sent[0].body, CString(L"email=e%40x&password=pw&json=%5B%5D%0A"));
    }
  }
}

TEST(ScorecardExchange, TestLoginAsksTheLoginPath) {
  RecordingScorecardPoster poster;
  poster.reply = {true, true, 200, L"1"};
  EXPECT_EQ(RunScorecardTestLogin(poster, L"!localhost:81", L"e", L"a b&c"), 0);
  ASSERT_EQ(poster.sent.size(), 1u);
  EXPECT_EQ(poster.sent[0].path, CString(L"/testlogin"));
  EXPECT_EQ(poster.sent[0].body, CString(L"email=e&password=a+b%26c"));
  poster.reply = {true, true, 200, L"0"};
  EXPECT_EQ(RunScorecardTestLogin(poster, L"!localhost:81", L"e", L"x"), 1);
  // A refused host gives the same -1 as a failed connection, but without a post, so the count
  // below stays at two.
  EXPECT_EQ(RunScorecardTestLogin(poster, L"!example.org", L"e", L"x"), -1);
  EXPECT_EQ(poster.sent.size(), 2u);
}

TEST(ScorecardExchange, UploadDialogOkRule) {
  ScorecardUploadState state;
  // Before any upload the button simply follows the argument.
  EXPECT_FALSE(state.OkEnabled(false));
  EXPECT_TRUE(state.OkEnabled(true));
  state.Start();
  EXPECT_FALSE(state.OkEnabled(true));
  state.OnStep(kUploadConnecting);
  state.OnStep(kUploadSending);
  EXPECT_FALSE(state.OkEnabled(true));
  // A refusal or a failure ends the busy time, and the button follows the argument again so that
  // the user can retry.
  state.OnStep(kUploadRefused);
  EXPECT_TRUE(state.OkEnabled(true));
  EXPECT_FALSE(state.OkEnabled(false));
  state.Start();
  state.OnStep(kUploadFailed);
  EXPECT_TRUE(state.OkEnabled(true));
  state.Start();
  state.OnStep(kUploadDone);
  // After success the state stays busy, yet OK is enabled whatever the argument.
  EXPECT_TRUE(state.busy);
  EXPECT_TRUE(state.OkEnabled(false));
}

TEST(ScorecardExchange, FileNamesGetTheirExtensionWithinTheLimit) {
  struct Case {
    const wchar_t* in;
    int limit;
    int error;
    const wchar_t* out;
  };
  // Only a dot after the last backslash counts as an extension, so "my.cards\round" still gets
  // one. The limit counts characters of the finished path: "C:\abcdef" has 9, and 4 more make
  // exactly 13, while one letter more makes 14 and fails.
  const Case cases[] = {
      {L"C:\\cards\\round", 260, 0, L"C:\\cards\\round.dsf"},
      {L"C:\\cards\\round.txt", 260, 0, L"C:\\cards\\round.txt"},
      {L"C:\\my.cards\\round", 260, 0, L"C:\\my.cards\\round.dsf"},
      {L"C:\\abcdef", 13, 0, L"C:\\abcdef.dsf"},
      {L"C:\\abcdefg", 13, ENAMETOOLONG, L"C:\\abcdefg"},
  };
  for (const Case& c : cases) {
    CString path = c.in;
    EXPECT_EQ(ScorecardFilePath(path, c.limit), c.error);
    // On the error the path must come back as it was, without the extension.
    EXPECT_EQ(path, CString(c.out));
  }
}

}  // namespace
