// The exchange with the online score-card service, without windows: where the host setting
// sends a request, the login form, what the service's answers mean and the upload dialog's
// state. The dialogs post through a ScorecardPoster (the web client on Windows; tests record).
//
//   ScorecardEndpoint at;
//   if (!ParseScorecardHost(setting, &at)) -> status 225, nothing sent
//   ScorecardAnswer a = RunScorecardUpload(poster, setting, email, password, json, progress);
//   a.step: kUploadDone, kUploadFailed (a.code), kUploadRefused
#pragma once
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/cstring.h"

// Where the host setting sends a request. "*host" and "host" are HTTPS; "!host" is plain HTTP,
// which carries the password in clear and so is kept to this machine (127.0.0.1, localhost).
struct ScorecardEndpoint {
  CString host;  // "name" or "name:port", as ParseWebHost takes it
  bool secure = true;
};
// False when the setting names no host the card may go to (nothing is then sent). An empty
// setting is the service's default host.
bool ParseScorecardHost(const CString& setting, ScorecardEndpoint* endpoint);

// The service's web site for the setting ("https://host", "http://host" only for a "!" host);
// empty when the setting names no host.
CString ScorecardWebLink(const CString& setting);

inline constexpr wchar_t kScorecardUploadPath[] = L"/velkora/upload";
inline constexpr wchar_t kScorecardTestLoginPath[] = L"/testlogin";

// The fields of a form in the order they are sent; each name and value is form-encoded (UTF-8)
// when the form is posted.
using ScorecardFormFields = std::vector<std::pair<CString, CString>>;
ScorecardFormFields ScorecardLoginForm(const CString& email, const CString& password);
ScorecardFormFields ScorecardUploadForm(const CString& email, const CString& password, const CString& json);
// The body as posted: "name=value" pairs joined with "&".
CString ScorecardFormBody(const ScorecardFormFields& fields);

// What a post came to.
struct ScorecardPostOutcome {
  bool session = true;     // false: no internet session could be opened
  bool completed = false;  // a reply came and was read
  int status = 0;          // of the reply; 0 without one
  CString body;            // of a 200 reply
};

// The web client's answer for an outcome: -1 no session, 1 not sent (or no reply read),
// 2 another status, 0 for 200 or a redirect (301 to 303).
enum ScorecardWebAnswer : int {
  kScorecardNoSession = -1,
  kScorecardAnswered = 0,
  kScorecardNotSent = 1,
  kScorecardOtherStatus = 2,
};
int ScorecardWebClientAnswer(const ScorecardPostOutcome& outcome);

// The steps the upload reports (the status line shows message 220 + step).
enum ScorecardUploadStep : int {
  kUploadConnecting = 2,
  kUploadSending = 3,
  kUploadDone = 4,
  kUploadFailed = 5,
  kUploadRefused = 6,
};
struct ScorecardAnswer {
  int step = kUploadFailed;
  int code = 0;  // of a failure: the web client's answer (1 for no session), 0 for a refused host
};
// Only a 200 reply read whole is an answer of the service: "-..." refuses the login, anything
// else takes the card. A redirect is a failure: the card did not reach the service.
ScorecardAnswer ClassifyScorecardUpload(const ScorecardPostOutcome& outcome);

// The login test: 0 accepted (200 with a body beginning "1"), 1 refused (the service answered
// otherwise), negative when it could not be asked (-1 not sent or no connection, -2 another
// status).
int ClassifyScorecardTestLogin(const ScorecardPostOutcome& outcome);

class ScorecardPoster {
 public:
  virtual ~ScorecardPoster() = default;
  // One POST of the form (form content type) to the path; may take long (time-outs).
  virtual ScorecardPostOutcome Post(const ScorecardEndpoint& at, const wchar_t* path,
                                    const ScorecardFormFields& fields) = 0;
};

// The upload: the steps before the answer go to progress (may be empty); the answer last.
ScorecardAnswer RunScorecardUpload(ScorecardPoster& poster, const CString& hostSetting, const CString& email,
                                   const CString& password, const CString& json,
                                   const std::function<void(int step)>& progress);
// The login test (ClassifyScorecardTestLogin); -1 for a setting that names no host.
int RunScorecardTestLogin(ScorecardPoster& poster, const CString& hostSetting, const CString& email,
                          const CString& password);

// The upload dialog's state. Read and written on the window thread; atomic so that a worker
// may look at it.
struct ScorecardUploadState {
  std::atomic<bool> busy{false};  // an upload runs, or one was done
  std::atomic<bool> done{false};
  std::atomic<bool> automatic{false};

  // OK: while nothing runs and a password is typed, or once done (it then closes).
  bool OkEnabled(bool havePassword) const { return (!busy && havePassword) || done; }
  // A step arrived: done keeps busy; a failure or refusal lets the user try again.
  void OnStep(int step) {
    if (step == kUploadDone) {
      done = true;
    } else if (step == kUploadFailed || step == kUploadRefused) {
      busy = false;
    }
  }
  // OK pressed before done: an upload starts.
  void Start() {
    busy = true;
    done = false;
  }
};

// The score-card file: ".dsf" appended to a name without extension. 0, or an error number
// (ENAMETOOLONG) when the name would not fit in maxChars characters (terminator not counted).
int ScorecardFilePath(CString& path, int maxChars);
