/*
 * Turns the host setting into an endpoint, builds the login and upload forms, and reduces a post's
 * outcome to small result codes. RunScorecardUpload and RunScorecardTestLogin tie this together:
 * they parse the setting, post the form through the given poster and classify the outcome. Both
 * classifiers start from ScorecardWebClientAnswer, then look at the status and the first character
 * of the body. No state is kept between calls, and a setting that fails to parse ends the run
 * before the poster is called.
 */
#include "results/scorecard_exchange.h"

#include <algorithm>
#include <cerrno>

#include "foundation/web_hosts.h"
#include "foundation/web_text.h"

namespace {

bool IsLoopbackHostName(const CString& name) {
  return name.Compare(L"127.0.0.1") == 0 || name.CompareNoCase(L"localhost") == 0;
}

}  // namespace

bool ParseScorecardHost(const CString& setting, ScorecardEndpoint* endpoint) {
  CString text = setting;
  text.Trim();
  ScorecardEndpoint at;
  bool plain = false;
  if (!text.IsEmpty() && (text[0] == L'*' || text[0] == L'!')) {
    plain = text[0] == L'!';
    text = text.Mid(1);
    // A bare mark names no host: it is not the default's.
    if (text.IsEmpty()) return false;
  }
  // Blank text gets here only without a mark, so the default host is parsed like a typed one and
  // stays HTTPS.
  if (text.IsEmpty()) text = kScorecardsHostDefault;
  WebHost host;
  if (!ParseWebHost(text.View(), &host)) return false;
  // The check uses the parsed name, not the raw text: "!localhost" passes, "!somehost" is refused.
  if (plain && !IsLoopbackHostName(host.name)) return false;
  at.host = text;
  at.secure = !plain;
  // Written only on success, so a failed parse leaves the caller's endpoint as it was; null just
  // tests the setting.
  if (endpoint != nullptr) *endpoint = at;
  return true;
}

CString ScorecardWebLink(const CString& setting) {
  ScorecardEndpoint at;
  if (!ParseScorecardHost(setting, &at)) return CString();
  return CString(at.secure ? L"https://" : L"http://") + at.host;
}

ScorecardFormFields ScorecardLoginForm(const CString& email, const CString& password) {
  return {{L"email", email}, {L"password", password}};
}

ScorecardFormFields ScorecardUploadForm(const CString& email, const CString& password, const CString& json) {
  ScorecardFormFields fields = ScorecardLoginForm(email, password);
  fields.emplace_back(L"json", json);
  return fields;
}

CString ScorecardFormBody(const ScorecardFormFields& fields) {
  CString body;
  for (const auto& [name, value] : fields) {
    if (!body.IsEmpty()) body += L'&';
    // Both halves are encoded before joining, so an "&" or "=" inside a password cannot split its
    // pair.
    body += UrlEncodeFormText(name) + L"=" + UrlEncodeFormText(value);
  }
  return body;
}

int ScorecardWebClientAnswer(const ScorecardPostOutcome& outcome) {
  if (!outcome.session) return kScorecardNoSession;
  // A reply that was not completed counts as not sent, even with status 200.
  if (!outcome.completed || outcome.status == 0) return kScorecardNotSent;
  if (outcome.status == 200 || (outcome.status >= 301 && outcome.status <= 303)) return kScorecardAnswered;
  return kScorecardOtherStatus;
}

ScorecardAnswer ClassifyScorecardUpload(const ScorecardPostOutcome& outcome) {
  const int answer = ScorecardWebClientAnswer(outcome);
  // The answer alone is not enough, as it also covers 301 to 303: a 302 falls through to code 2
  // below.
  if (answer == kScorecardAnswered && outcome.status == 200) {
    if (!outcome.body.IsEmpty() && outcome.body[0] == L'-') return {kUploadRefused, 0};
    return {kUploadDone, 0};
  }
  // No session counts as 1, as a request that could not be sent; a redirect as another status.
  if (answer == kScorecardNoSession || answer == kScorecardNotSent) return {kUploadFailed, 1};
  return {kUploadFailed, kScorecardOtherStatus};
}

int ClassifyScorecardTestLogin(const ScorecardPostOutcome& outcome) {
  const int answer = ScorecardWebClientAnswer(outcome);
  if (answer == kScorecardAnswered) {
    return outcome.status == 200 && !outcome.body.IsEmpty() && outcome.body[0] == L'1' ? 0 : 1;
  }
  // The service was not asked: that is no refusal of the login.
  if (answer == kScorecardNoSession) return -kScorecardNotSent;
  // Negating keeps these apart from 1, a refused login: status 500 gives answer 2 and so -2.
  return -answer;
}

ScorecardAnswer RunScorecardUpload(ScorecardPoster& poster, const CString& hostSetting, const CString& email,
                                   const CString& password, const CString& json,
                                   const std::function<void(int step)>& progress) {
  if (progress) progress(kUploadConnecting);
  ScorecardEndpoint at;
  // Code 0 marks a refused host; failures of the post itself carry 1 or 2.
  if (!ParseScorecardHost(hostSetting, &at)) return {kUploadFailed, 0};
  if (progress) progress(kUploadSending);
  return ClassifyScorecardUpload(poster.Post(at, kScorecardUploadPath, ScorecardUploadForm(email, password, json)));
}

int RunScorecardTestLogin(ScorecardPoster& poster, const CString& hostSetting, const CString& email,
                          const CString& password) {
  ScorecardEndpoint at;
  if (!ParseScorecardHost(hostSetting, &at)) return -kScorecardNotSent;
  return ClassifyScorecardTestLogin(poster.Post(at, kScorecardTestLoginPath, ScorecardLoginForm(email, password)));
}

int ScorecardFilePath(CString& path, int maxChars) {
  const int slash = path.FindOneOf(L"\\/") >= 0 ? std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) : -1;
  const int dot = path.ReverseFind(L'.');
  CString full = path;
  // A dot counts only after the last slash: "a.b/card" has dot 1 and slash 3, so it becomes
  // "a.b/card.dsf". With neither, both are -1 and the extension is added too.
  if (dot <= slash) full += L".dsf";
  // Measured with the extension, and before the assignment, so path is unchanged on failure.
  if (full.GetLength() > maxChars) return ENAMETOOLONG;
  path = full;
  return 0;
}
