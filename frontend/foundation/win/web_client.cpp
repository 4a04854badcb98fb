/*
 * Posts data to web hosts through a replaceable session factory and decodes the replies.
 * CHttpFormPost collects encoded fields and opens a session for each post, while CWebClient keeps
 * one session from Open to Close and sends raw data. Both check host and path through
 * PrepareRequest and clear the previous results before sending. Redirections are handed back as a
 * location for the caller to follow.
 */
#include "foundation/win/web_client.h"

#include <cstring>

#include "foundation/web_text.h"

namespace {

constexpr wchar_t kUserAgent[] = L"Velkora Front-end V4.0";

// Not owned: the factory must outlive its use here; null selects the system's sessions.
WebSessionFactory* g_factory = nullptr;

bool IsRedirection(int status) { return status == 301 || status == 302 || status == 303; }

// The parts of a request that both clients fill alike; false when the host or the path is
// not valid (the request is then not made).
bool PrepareRequest(const wchar_t* host, const wchar_t* path, int flags, std::size_t maxReplyBytes,
                    WebRequest& request) {
  WebHost parsed;
  // Both are checked before the request is filled.
  if (!host || !path || !ParseWebHost(host, &parsed) || !IsWebPath(path)) return false;
  request.hostName = parsed.name;
  request.port = parsed.port;
  request.path = path;
  request.flags = flags;
  request.maxReplyBytes = maxReplyBytes;
  return true;
}

}  // namespace

void SetWebSessionFactory(WebSessionFactory* factory) { g_factory = factory; }

WebSessionFactory& CurrentWebSessions() { return g_factory ? *g_factory : SystemWebSessions(); }

CString WebReplyText(const std::string& body) {
  std::string_view bytes(body.c_str());  // up to the first zero byte
  // UTF-8 is tried first because other encodings seldom pass the check: a lone byte 0xE9 fails it
  // and is read in the ANSI code page. Plain ASCII reads the same either way.
  if (IsValidUtf8(bytes)) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return CString::FromUtf8(bytes);
  }
  return TextFromCodePage(bytes, CP_ACP);
}

CString TextFromCodePage(std::string_view bytes, UINT codePage) {
  CString text;
  // The view need not end in a zero, so its size is passed and n counts no terminator. An empty
  // view is handled apart because the system call rejects length 0.
  const int n =
      bytes.empty() ? 0 : MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n > 0) {
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.GetBufferSetLength(n), n);
    text.ReleaseBuffer(n);
  }
  return text;
}

// ---- CHttpFormPost ------------------------------------------------------------------------

CHttpFormPost::CHttpFormPost() : m_userAgent(kUserAgent) {}

CHttpFormPost::~CHttpFormPost() = default;

void CHttpFormPost::AddField(const wchar_t* name, const wchar_t* value) {
  // Name and value are encoded separately, so an "&" or "=" inside them cannot split the item.
  // After "a=1" the length is 3; adding "b=22" makes it 3 + 4 + 1 = 8.
  const CString item = UrlEncodeFormText(name ? name : L"") + L"=" + UrlEncodeFormText(value ? value : L"");
  // The body is the items joined with "&": one separator before every item but the first.
  m_bodyLength += item.GetLength() + (m_fields.GetCount() > 0 ? 1 : 0);
  m_fields.Add(item);
}

void CHttpFormPost::AddIntField(const wchar_t* name, int value) {
  CString text;
  text.Format(L"%d", value);
  AddField(name, text);
}

void CHttpFormPost::AddUnsignedField(const wchar_t* name, unsigned value) {
  CString text;
  text.Format(L"%u", value);
  AddField(name, text);
}

int CHttpFormPost::Post(const wchar_t* host, const wchar_t* path, int flags) {
  m_status = 0;
  m_completed = false;
  m_responseText.Empty();
  m_location.Empty();
  WebRequest request;
  if (!PrepareRequest(host, path, flags, m_maxReplyBytes, request)) {
    m_lastError = kWebErrorInvalidRequest;
    // The result is 0 here too; -1 means only that no session opened. Callers learn the outcome
    // from the status, the completed flag and the last error.
    return 0;
  }
  std::unique_ptr<WebSession> session = CurrentWebSessions().Open(m_userAgent, &m_lastError);
  if (!session) return -1;

  // The request points into this string, so it must live until the post returns.
  const std::string body = GetBody().ToUtf8();  // ASCII: every field is encoded
  request.data = body.data();
  request.length = body.size();
  request.contentType =
      (flags & kWebPostOctetStream) ? L"application/octet-stream" : L"application/x-www-form-urlencoded";
  WebReply reply;
  const WebExchange result = session->Post(request, reply);
  m_status = reply.status;
  m_lastError = reply.lastError;
  if (result == WebExchange::Completed) {
    m_completed = true;
    if (m_status == 200) m_responseText = WebReplyText(reply.body);
    if (IsRedirection(m_status)) m_location = reply.location;
  }
  return 0;
}

// ---- CWebClient ---------------------------------------------------------------------------

CWebClient::CWebClient() : m_userAgent(kUserAgent) {}

CWebClient::~CWebClient() { Close(); }

int CWebClient::Open() {
  // Opening again replaces the session held before, even when the new one fails.
  m_session = CurrentWebSessions().Open(m_userAgent, &m_lastError);
  return m_session ? 0 : -1;
}

int CWebClient::Post(const wchar_t* host, const wchar_t* path, const char* data, int dataLength, int flags) {
  m_status = 0;
  m_responseText.Empty();
  m_responseBytes.clear();
  m_location.Empty();
  m_statusText.Empty();
  // Open must have succeeded first; the last error is left as it was.
  if (!m_session) return kWebClientNoConnection;
  WebRequest request;
  if (!PrepareRequest(host, path, flags, m_maxReplyBytes, request)) {
    m_lastError = kWebErrorInvalidRequest;
    return kWebClientNotSent;
  }
  // A negative length means zero-terminated data: "abc" with -1 sends 3 bytes. Null data sends
  // none, whatever the length.
  const std::size_t length = !data ? 0 : dataLength < 0 ? std::strlen(data) : static_cast<std::size_t>(dataLength);
  request.data = data;
  request.length = length;
  // Otherwise the content type stays as WebRequest sets it.
  if ((flags & kWebPostOctetStream) && length > 0) request.contentType = L"application/octet-stream";

  WebReply reply;
  const WebExchange result = m_session->Post(request, reply);
  m_lastError = reply.lastError;
  // On the early returns the status stays 0, since no complete reply came.
  switch (result) {
    case WebExchange::NoConnection:
      return kWebClientNoConnection;
    case WebExchange::NotSent:
    case WebExchange::NotRead:
      return kWebClientNotSent;
    case WebExchange::Completed:
      break;
  }
  m_status = reply.status;
  m_statusText = reply.statusText;
  if (m_status == 200) {
    // The raw bytes are kept as well because the text stops at the first zero byte.
    m_responseBytes = reply.body;
    m_responseText = WebReplyText(reply.body);
    return kWebClientOk;
  }
  if (IsRedirection(m_status)) {
    m_location = reply.location;
    // The same result as for a 200 reply, so callers tell a redirection by the status. Codes such
    // as 307 count as another status.
    return kWebClientOk;
  }
  return kWebClientOtherStatus;
}

// May be repeated; a later Post reports no connection until Open is called again.
void CWebClient::Close() { m_session.reset(); }
