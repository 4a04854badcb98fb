// The hub's small HTTP side: request heads, files from "Public", the WebSocket upgrade.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hub {

// Largest request head the hub collects; a longer one ends the connection.
constexpr size_t kMaxRequestHead = 4096;

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, values trimmed
  // First header of that name, compared without regard to case; null when absent.
  const std::string* Header(std::string_view name) const;
};

// Parses a complete head (request line and header lines, CR LF or LF). False when the request
// line is not "METHOD TARGET VERSION".
bool ParseRequestHead(std::string_view head, HttpRequest* out);
// Index just after the blank line that ends a head ("\r\n\r\n" or "\n\n"), or 0 while incomplete.
size_t FindHeadEnd(std::string_view bytes);

enum PathResult { kPathOk, kPathForbidden };
// Maps a request target to a file below the public folder ("/" separators, UTF-8). Query and
// fragment are dropped, %-escapes decoded; anything that could name a file elsewhere ("..",
// encoded separators, backslashes, drive letters, control characters, empty segments) is
// forbidden. "/" and folder paths ending in "/" name their "index.html".
PathResult MapPublicPath(std::string_view target, std::string* relative);

const char* ContentTypeFor(std::string_view fileName);
const char* StatusText(int status);
// "HTTP/1.1 ..." with Content-Type and Content-Length, ended by the blank line.
std::string ResponseHead(int status, const char* contentType, uint64_t length);
// A complete answer whose body is "<h1>" status text "</h1>\r\n".
std::string ErrorResponse(int status);
// The answer to an HTTP request over the client limit; the hub closes the connection after it.
std::string ServiceUnavailableResponse();

// True when the header value lists the token (comma-separated, without regard to case).
bool HeaderHasToken(std::string_view value, std::string_view token);

// Host part of "host", "host:port" or "[v6]:port", lower case, without a trailing dot.
std::string HostPart(std::string_view hostAndPort);
// True when the host part names this computer: a loopback address, "localhost", or one of the
// names given (the computer's names and the address a connection reached it on, lower case).
bool IsThisComputer(const std::string& hostPart, const std::vector<std::string>& names);

// Every request must be meant for this computer, so that a page of another site cannot reach the
// hub through a name that it makes resolve here (DNS rebinding): Host names this computer (only
// an HTTP/1.0 request may leave it out), and so does an Origin when one is sent ("null" and other
// opaque origins are refused).
enum HostCheck { kHostAllowed, kHostMissing, kHostForeign };
HostCheck CheckHostAndOrigin(const HttpRequest& request, const std::vector<std::string>& names);

enum UpgradeCheck { kNoUpgrade, kUpgradeAccepted, kUpgradeBadRequest };
// A request with Sec-WebSocket-Key asks for WebSocket; it is accepted only with a valid key,
// Upgrade: websocket, Connection: Upgrade and version 13 (Host and Origin are checked before).
UpgradeCheck CheckUpgrade(const HttpRequest& request);
std::string UpgradeResponse(std::string_view key);

}  // namespace hub
