// Shared by the web tests: the servers started by web_test_servers.py around the test program,
// and the test certificate authority, trusted for the current user while the program runs.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/win/web_client.h"
#include "platform/core/cstring.h"

namespace vk::testing {

// "127.0.0.1:<port>" of a server named by its environment variable (VELKORA_WEB_HTTP_PORT, ...).
// Empty, with a test failure, when the program was not started by web_test_servers.py.
CString TestServerHost(const char* portVariable);

inline CString HttpServer() { return TestServerHost("VELKORA_WEB_HTTP_PORT"); }
inline CString HttpsServer() { return TestServerHost("VELKORA_WEB_HTTPS_PORT"); }
inline CString WrongNameServer() { return TestServerHost("VELKORA_WEB_WRONG_NAME_PORT"); }
inline CString UntrustedServer() { return TestServerHost("VELKORA_WEB_UNTRUSTED_PORT"); }

// A POST of the bytes to the plain server's path; the reply's text ("" on failure).
std::string AskHttpServer(const wchar_t* path, const std::string& body = std::string());

// How many POSTs the server of that name ("http", "https", "wrongname", "untrusted") has
// answered so far; -1 when the plain server cannot be asked.
int ServerPostCount(const char* server);

// The body the servers send for /sized/n, /unsized/n and /chunked/n.
std::string ServerPattern(std::size_t n);

// Records each request and answers with a reply the test sets.
class RecordingWebSessions : public WebSessionFactory {
 public:
  struct Sent {
    CString userAgent, hostName, path;
    int port = 0, flags = 0;
    std::string body;
    CString contentType;  // "(none)" when the request had no Content-Type
  };
  bool refuseOpen = false;
  WebExchange result = WebExchange::Completed;
  WebReply reply;
  std::vector<Sent> sent;

  std::unique_ptr<WebSession> Open(const CString& userAgent, DWORD* lastError) override;
};

// Puts a factory in place for the lifetime of the object.
class ScopedWebSessions {
 public:
  explicit ScopedWebSessions(WebSessionFactory& factory) { SetWebSessionFactory(&factory); }
  ~ScopedWebSessions() { SetWebSessionFactory(nullptr); }
};

}  // namespace vk::testing
