// The system's web sessions: WinINet with the system's proxy configuration.
#include <windows.h>
#include <wininet.h>

#include "foundation/win/web_client.h"

namespace {

constexpr DWORD kConnectTimeoutMs = 10000;
constexpr DWORD kTransferTimeoutMs = 30000;
// A longer Location comes back empty, though the exchange still counts as completed.
constexpr DWORD kMaxLocationChars = 8192;

// Nulling the handle makes a second call harmless; Post and the destructor both rely on this.
void CloseHandleOf(HINTERNET& handle) {
  if (handle) InternetCloseHandle(handle);
  handle = nullptr;
}

// Owns three nested handles. The internet handle lasts as long as the session, while the
// connection and request are replaced by each Post; children are closed before their parents.
class WinInetSession : public WebSession {
 public:
  explicit WinInetSession(HINTERNET internet) : m_internet(internet) {}
  ~WinInetSession() override {
    CloseHandleOf(m_request);
    CloseHandleOf(m_connect);
    CloseHandleOf(m_internet);
  }

  WebExchange Post(const WebRequest& request, WebReply& reply) override {
    // Clears what an earlier exchange left, so a failure before the status is read leaves status
    // 0.
    reply = WebReply();
    CloseHandleOf(m_request);
    CloseHandleOf(m_connect);
    const bool https = (request.flags & kWebPostHttps) != 0;
    const INTERNET_PORT port = static_cast<INTERNET_PORT>(request.port ? request.port
                                                          : https      ? INTERNET_DEFAULT_HTTPS_PORT
                                                                       : INTERNET_DEFAULT_HTTP_PORT);
    m_connect = InternetConnectW(m_internet, request.hostName, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!m_connect) return Failed(WebExchange::NoConnection, reply);

    // The certificate's chain and name are always checked: no flag here ignores either.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;
    if (https) flags |= INTERNET_FLAG_SECURE;
    // With this flag a 30x reply reaches the code below, which passes its Location to the caller.
    if (!(request.flags & kWebPostFollowRedirects)) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    m_request = HttpOpenRequestW(m_connect, L"POST", request.path, nullptr, nullptr, nullptr, flags, 0);
    if (!m_request) return Failed(WebExchange::NotSent, reply);
    // The time-outs are set on this request's handle, so they must come after it is opened and
    // before it is sent.
    SetTimeout(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    SetTimeout(INTERNET_OPTION_SEND_TIMEOUT, kTransferTimeoutMs);
    SetTimeout(INTERNET_OPTION_RECEIVE_TIMEOUT, kTransferTimeoutMs);

    CString header;
    if (request.contentType) header = CString(L"Content-Type: ") + request.contentType + L"\r\n";
    // A header length of -1 tells WinINet to measure the zero-terminated text itself. The
    // const_cast is there because the parameter is not const.
    if (!HttpSendRequestW(m_request, header.IsEmpty() ? nullptr : header.GetString(),
                          header.IsEmpty() ? 0 : static_cast<DWORD>(-1), const_cast<char*>(request.data),
                          static_cast<DWORD>(request.length)))
      return Failed(WebExchange::NotSent, reply);

    reply.statusText = QueryText(HTTP_QUERY_STATUS_CODE, 20);
    reply.status = StatusOf(reply.statusText);
    // Only a 200 reply's body is read. If that fails, status stays 200, so the caller must look at
    // the result and not at the status alone.
    if (reply.status == 200 && !ReadBody(request.maxReplyBytes, reply)) return WebExchange::NotRead;
    if (reply.status >= 300 && reply.status < 400) reply.location = QueryText(HTTP_QUERY_LOCATION, kMaxLocationChars);
    reply.lastError = 0;
    return WebExchange::Completed;
  }

 private:
  HINTERNET m_internet;
  HINTERNET m_connect = nullptr;
  HINTERNET m_request = nullptr;

  // Takes the error at once, before another system call can change it.
  static WebExchange Failed(WebExchange result, WebReply& reply) {
    reply.lastError = ::GetLastError();
    return result;
  }

  void SetTimeout(DWORD option, DWORD ms) { InternetSetOptionW(m_request, option, &ms, sizeof ms); }

  // A header's text of at most maxChars characters; empty when it is absent or longer.
  CString QueryText(DWORD info, DWORD maxChars) {
    DWORD bytes = 0;
    // Called without a buffer only to learn the size in bytes, terminator included: "200" needs 8
    // bytes. The limit therefore allows one character more than maxChars.
    HttpQueryInfoW(m_request, info, nullptr, &bytes, nullptr);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0 || bytes / sizeof(wchar_t) > maxChars + 1)
      return CString();
    CString text;
    wchar_t* buffer = text.GetBufferSetLength(static_cast<int>(bytes / sizeof(wchar_t)));
    if (!HttpQueryInfoW(m_request, info, buffer, &bytes, nullptr)) bytes = 0;
    // On success bytes no longer counts the terminator: 6 bytes for "200" give length 3. A failed
    // query gives empty text.
    text.ReleaseBuffer(static_cast<int>(bytes / sizeof(wchar_t)));
    return text;
  }

  // Takes exactly three digits, "404" building up as 4, 40, 404. Anything else gives 0, the value
  // for no reply.
  static int StatusOf(const CString& text) {
    if (text.GetLength() != 3) return 0;
    int status = 0;
    for (int i = 0; i < 3; ++i) {
      if (text[i] < L'0' || text[i] > L'9') return 0;
      status = status * 10 + (text[i] - L'0');
    }
    return status;
  }

  // Reads to the end of the body, whatever Content-Length says and however it is sent.
  bool ReadBody(std::size_t maxBytes, WebReply& reply) {
    char buffer[16384];
    for (;;) {
      DWORD got = 0;
      // Drops what has already arrived, so a body cut short is not mistaken for a whole one.
      if (!InternetReadFile(m_request, buffer, sizeof buffer, &got)) {
        reply.lastError = ::GetLastError();
        reply.body.clear();
        return false;
      }
      if (got == 0) return true;
      // body never exceeds maxBytes, so the subtraction cannot wrap. With a limit of 20000, a
      // first piece of 16384 leaves room for 3616; one byte more is refused, while exactly 3616
      // passes.
      if (got > maxBytes - reply.body.size()) {
        reply.lastError = kWebErrorReplyTooLarge;
        reply.body.clear();
        return false;
      }
      reply.body.append(buffer, got);
    }
  }
};

class WinInetSessions : public WebSessionFactory {
 public:
  std::unique_ptr<WebSession> Open(const CString& userAgent, DWORD* lastError) override {
    // The last argument, 0, leaves out asynchronous mode, so each call in Post has its result when
    // it returns.
    HINTERNET internet = InternetOpenW(userAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (lastError) *lastError = internet ? 0 : ::GetLastError();
    if (!internet) return nullptr;
    // From here the session owns the handle and closes it.
    return std::make_unique<WinInetSession>(internet);
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers that store it.
WebSessionFactory& SystemWebSessions() {
  static WinInetSessions sessions;
  return sessions;
}
