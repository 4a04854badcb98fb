// The web client: HTTP(S) POST to our web services over WinINet. Synchronous: the calling
// thread waits until the reply is read (connect time-out 10 s, send and receive 30 s).
//
// A form (name=value fields, each URL-encoded as UTF-8):
//
//   CHttpFormPost form;
//   form.AddField(L"filename", name);
//   form.AddUnsignedField(L"serial", serial);
//   if (form.Post(host, L"/layoutupload", kWebPostHttps) < 0) -> no internet session (last error)
//   form.GetStatus() == 200 -> form.GetResponseText()
//
// Bytes the caller has formatted (JSON and the like):
//
//   CWebClient web;
//   if (web.Open() == 0 && web.Post(host, L"/scores", json.c_str(), -1, kWebPostHttps) == 0)
//       ... web.GetResponseText() ...
//   web.Close();
//
// Host texts are "host" or "host:port" (ParseWebHost; take them from the settings with
// ResolveWebHost); a text that is not valid is refused and no request is made
// (last error ERROR_INTERNET_INVALID_URL). HTTPS checks the server's certificate chain and its
// name and refuses the server when either fails: nothing is retried without the check.
// A 200 reply's body is read to its end, chunked or not, up to a limit (a longer reply fails
// with last error kWebErrorReplyTooLarge). Its text is the body as UTF-8 when it is valid UTF-8,
// else in the system's ANSI code page.
//
// Tests put their own WebSessionFactory in place of WinINet (SetWebSessionFactory) so callers
// run without a network.
#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/text_list.h"
#include "platform/core/cstring.h"

// Flags of both Post operations.
enum WebPostFlags {
  kWebPostOctetStream = 1,      // "Content-Type: application/octet-stream"
  kWebPostHttps = 2,            // HTTPS, port 443 unless the host names one; else HTTP, port 80
  kWebPostFollowRedirects = 4,  // let WinINet follow redirections; else they come back as 30x
};

inline constexpr std::size_t kDefaultMaxReplyBytes = 4 * 1024 * 1024;
// Last error of a reply whose body is longer than the limit.
inline constexpr DWORD kWebErrorReplyTooLarge = ERROR_FILE_TOO_LARGE;
// Last error of a request refused before it was made (host or path not valid).
inline constexpr DWORD kWebErrorInvalidRequest = 12005;  // ERROR_INTERNET_INVALID_URL

struct WebRequest {
  CString hostName;
  int port = 0;  // 0: 443 for HTTPS, 80 for HTTP
  CString path;
  const char* data = nullptr;
  std::size_t length = 0;
  const wchar_t* contentType = nullptr;  // the header's value, or none
  int flags = 0;                         // WebPostFlags
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
};

struct WebReply {
  int status = 0;      // 0: no reply
  CString statusText;  // the status code as the server sent it
  CString location;    // Location of a 301, 302, 303, 307 or 308 reply
  std::string body;    // of a 200 reply
  DWORD lastError = 0;
};

enum class WebExchange {
  Completed,     // a reply came (any status) and what it carries was read
  NoConnection,  // the host could not be connected to
  NotSent,       // the request could not be sent (a refused server among others)
  NotRead,       // the reply could not be read, or was longer than the limit
};

// One internet session (WinINet: the internet handle). Post may be called more than once.
class WebSession {
 public:
  virtual ~WebSession() = default;
  virtual WebExchange Post(const WebRequest& request, WebReply& reply) = 0;
};

class WebSessionFactory {
 public:
  virtual ~WebSessionFactory() = default;
  // Null when no session can be opened (*lastError: the system's error).
  virtual std::unique_ptr<WebSession> Open(const CString& userAgent, DWORD* lastError) = 0;
};

// WinINet with the system's proxy configuration.
WebSessionFactory& SystemWebSessions();
// The factory every CHttpFormPost and CWebClient uses from now on; null: the system's again.
void SetWebSessionFactory(WebSessionFactory* factory);
WebSessionFactory& CurrentWebSessions();

// The text of a reply body (UTF-8 when valid, else the system's ANSI code page).
CString WebReplyText(const std::string& body);
// Bytes in a Windows code page (CP_ACP, CP_THREAD_ACP, ...) as text.
CString TextFromCodePage(std::string_view bytes, UINT codePage);

class CHttpFormPost {
 public:
  CHttpFormPost();
  ~CHttpFormPost();
  CHttpFormPost(const CHttpFormPost&) = delete;
  CHttpFormPost& operator=(const CHttpFormPost&) = delete;

  void AddField(const wchar_t* name, const wchar_t* value);
  void AddTextField(const wchar_t* name, const wchar_t* value) { AddField(name, value); }
  void AddIntField(const wchar_t* name, int value);
  void AddUnsignedField(const wchar_t* name, unsigned value);

  // Sends the form ("Content-Type: application/x-www-form-urlencoded" unless flag 1 asks for
  // the octet-stream type). -1 when no internet session could be opened (last error set);
  // otherwise 0 once the exchange is over, whatever its outcome: the caller reads the status
  // (0: no reply), the response text (of a 200 reply) and the location.
  int Post(const wchar_t* host, const wchar_t* path, int flags);

  int GetStatus() const { return m_status; }
  // True when the last Post got a 200 reply and read its body whole. A status of 200 alone
  // is not enough: a reply cut short keeps its status.
  bool Succeeded() const { return m_completed && m_status == 200; }
  DWORD GetLastError() const { return m_lastError; }
  const CString& GetResponseText() const { return m_responseText; }
  const CString& GetLocation() const { return m_location; }
  // The body as sent: the fields joined with "&".
  const CString& GetBody() { return m_fields.Join(L"&"); }
  int GetBodyLength() const { return m_bodyLength; }
  void SetMaxReplyBytes(std::size_t bytes) { m_maxReplyBytes = bytes; }

 private:
  CString m_userAgent;
  int m_status = 0;
  DWORD m_lastError = 0;
  CString m_responseText;
  CString m_location;
  CTextList m_fields;
  int m_bodyLength = 0;
  bool m_completed = false;
  std::size_t m_maxReplyBytes = kDefaultMaxReplyBytes;
};

// Results of CWebClient::Post.
enum WebClientResult {
  kWebClientNoConnection = -1,  // no internet session, or no connection to the host
  kWebClientOk = 0,             // 200 with its body read, or a redirection with its Location
  kWebClientNotSent = 1,        // refused, not sent, or the reply not read
  kWebClientOtherStatus = 2,    // another status (GetStatusCode)
};

class CWebClient {
 public:
  CWebClient();
  ~CWebClient();
  CWebClient(const CWebClient&) = delete;
  CWebClient& operator=(const CWebClient&) = delete;

  // Opens the internet session: 0, or -1 (last error set).
  int Open();
  // Posts dataLength bytes (negative: up to the terminating zero byte); the octet-stream
  // header of flag 1 goes only with data. A WebClientResult.
  int Post(const wchar_t* host, const wchar_t* path, const char* data, int dataLength, int flags);
  void Close();

  int GetStatusCode() const { return m_status; }
  DWORD GetLastError() const { return m_lastError; }
  const CString& GetResponseText() const { return m_responseText; }
  const std::string& GetResponseBytes() const { return m_responseBytes; }
  const CString& GetLocation() const { return m_location; }
  const CString& GetStatusText() const { return m_statusText; }
  void SetMaxReplyBytes(std::size_t bytes) { m_maxReplyBytes = bytes; }

 private:
  CString m_responseText;
  std::string m_responseBytes;
  CString m_location;
  CString m_statusText;
  CString m_userAgent;
  int m_status = 0;
  DWORD m_lastError = 0;
  std::unique_ptr<WebSession> m_session;
  std::size_t m_maxReplyBytes = kDefaultMaxReplyBytes;
};
