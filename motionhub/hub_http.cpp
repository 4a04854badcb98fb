// Request heads, public paths and the upgrade check.
#include "hub_http.h"

#include "websocket.h"

#include <cstdio>

#include "common/ascii.h"
#include "common/hex.h"

namespace hub {

namespace {

// Lines are cut at the line feed, so a CR may remain at the back but is not expected in front. The
// result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 2;  // "127" and what follows its dot
  for (size_t i = 4; i < host.size(); ++i) {
    if (host[i] == '.')
      ++parts;
    else if (host[i] < '0' || host[i] > '9')
      return false;
  }
  return parts == 4;
}

}  // namespace

// When a header is repeated, the first one wins. The pointer refers into headers and holds only
// while that list is unchanged.
const std::string* HttpRequest::Header(std::string_view name) const {
  for (const auto& h : headers)
    if (vk::EqualNoCase(h.first, name)) return &h.second;
  return nullptr;
}

// Returns the offset just past the blank line, or 0 when there is none yet. Bare line feeds count
// as well as CR LF: "a\r\n\r\n" gives 5. The longest sequence matched is three bytes, so a caller
// searching piecewise must step back at least two bytes before the new ones.
size_t FindHeadEnd(std::string_view b) {
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '\n') continue;
    if (i + 1 < b.size() && b[i + 1] == '\n') return i + 2;
    if (i + 2 < b.size() && b[i + 1] == '\r' && b[i + 2] == '\n') return i + 3;
  }
  return 0;
}

bool ParseRequestHead(std::string_view head, HttpRequest* out) {
  *out = HttpRequest();
  size_t lineEnd = head.find('\n');
  std::string_view line = Trim(head.substr(0, lineEnd));
  size_t s1 = line.find(' ');
  if (s1 == std::string_view::npos) return false;
  size_t s2 = line.find(' ', s1 + 1);
  // Moves s1 to the last space before the target: in "GET  /a HTTP/1.1" s1 goes from 3 to 4 and s2
  // from 4 to 7, which leaves "/a".
  while (s2 == s1 + 1) {  // extra spaces
    s1 = s2;
    s2 = line.find(' ', s1 + 1);
  }
  if (s2 == std::string_view::npos) return false;
  // The first space is searched again because s1 may have moved past it.
  out->method = std::string(line.substr(0, line.find(' ')));
  out->target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
  out->version = std::string(Trim(line.substr(s2 + 1)));
  if (out->method.empty() || out->target.empty() || out->version.rfind("HTTP/", 0) != 0) return false;
  while (lineEnd != std::string_view::npos && lineEnd + 1 < head.size()) {
    size_t start = lineEnd + 1;
    lineEnd = head.find('\n', start);
    std::string_view h =
        Trim(head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start));
    if (h.empty()) break;
    size_t colon = h.find(':');
    // A line without a colon or without a name is skipped; it does not fail the request.
    if (colon == std::string_view::npos || colon == 0) continue;
    out->headers.emplace_back(std::string(Trim(h.substr(0, colon))), std::string(Trim(h.substr(colon + 1))));
  }
  return true;
}

// Turns a request target into a path relative to the public folder, decoding escapes exactly once.
// The output may be partly filled on refusal, so use it only with kPathOk.
PathResult MapPublicPath(std::string_view target, std::string* relative) {
  relative->clear();
  size_t end = target.find_first_of("?#");
  std::string_view path = target.substr(0, end);
  if (path.empty() || path.front() != '/') return kPathForbidden;
  std::vector<std::string> segments(1);
  for (size_t i = 1; i < path.size(); ++i) {
    char c = path[i];
    bool escaped = false;
    if (c == '%') {
      // Both digits must lie inside the path, so a cut-off escape such as "%4" is refused; "%41"
      // gives 4 * 16 + 1 = 65, 'A'.
      int hi = i + 2 < path.size() ? vk::HexDigit(path[i + 1]) : -1;
      int lo = i + 2 < path.size() ? vk::HexDigit(path[i + 2]) : -1;
      if (hi < 0 || lo < 0) return kPathForbidden;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
      escaped = true;
    }
    // Only a literal slash separates segments. A decoded one falls through to the refusal below,
    // as do backslash, colon and control characters.
    if (c == '/' && !escaped) {
      segments.emplace_back();
      continue;
    }
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return kPathForbidden;
    segments.back() += c;
  }
  // A target ending in a slash names the folder's index: "/" gives "index.html" and "/docs/" gives
  // "docs/index.html".
  if (segments.back().empty()) segments.back() = "index.html";
  for (const std::string& s : segments) {
    // Checked after decoding, so "%2e%2e" is refused like "..". An empty segment, as in "/a//b",
    // is refused too.
    if (s.empty() || s.find("..") != std::string::npos || s == ".") return kPathForbidden;
    if (!relative->empty()) *relative += '/';
    *relative += s;
  }
  return kPathOk;
}

const char* ContentTypeFor(std::string_view name) {
  // Without a dot the extension stays empty, matches no entry and ends as text/html.
  size_t dot = name.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  static const struct {
    const char* ext;
    const char* type;
  } kTypes[] = {
      {"jpg", "image/jpeg"},        {"png", "image/png"},     {"js", "text/javascript"}, {"css", "text/css"},
      {"json", "application/json"}, {"svg", "image/svg+xml"}, {"ico", "image/x-icon"},   {"txt", "text/plain"},
  };
  for (const auto& t : kTypes)
    if (vk::EqualNoCase(ext, t.ext)) return t.type;
  return "text/html";
}

const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad request";
    case 403:
      return "Access denied";
    case 404:
      return "Not found";
    case 503:
      return "Service Unavailable";
    default:
      return "";
  }
}

// The head is cut off if it outgrows the buffer, so contentType must stay short.
std::string ResponseHead(int status, const char* contentType, uint64_t length) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %llu\r\n\r\n", status,
                StatusText(status), contentType, static_cast<unsigned long long>(length));
  return buf;
}

std::string ErrorResponse(int status) {
  // The length is taken from the finished body: for 400 it is 4 + 11 + 5 + 2 = 22 bytes.
  std::string body = std::string("<h1>") + StatusText(status) + "</h1>\r\n";
  return ResponseHead(status, "text/html", body.size()) + body;
}

// Compares whole list elements without regard to case: "keep-alive, Upgrade" holds "upgrade", but
// "upgrades" does not.
bool HeaderHasToken(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    size_t comma = value.find(',');
    if (vk::EqualNoCase(Trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Reduces a host with an optional port to the form IsThisComputer compares: "Localhost.:8080"
// becomes "localhost". A bracketed IPv6 address keeps its brackets, since its own colons would
// otherwise be taken for the port's.
std::string HostPart(std::string_view s) {
  std::string_view h = s;
  if (!h.empty() && h.front() == '[') {
    size_t close = h.find(']');
    h = close == std::string_view::npos ? h : h.substr(0, close + 1);
  } else {
    size_t colon = h.find(':');
    if (colon != std::string_view::npos) h = h.substr(0, colon);
  }
  if (!h.empty() && h.back() == '.') h.remove_suffix(1);
  std::string out;
  for (char c : h) out += vk::AsciiLower(c);
  return out;
}

// The comparison is exact, so names must already be lower case.
bool IsThisComputer(const std::string& host, const std::vector<std::string>& names) {
  if (host.empty()) return false;
  if (IsLoopbackHost(host)) return true;
  for (const std::string& n : names)
    if (!n.empty() && host == n) return true;
  return false;
}

// Host and, when sent, Origin must both name this computer; their ports are ignored. Only an
// HTTP/1.0 request may leave Host out.
HostCheck CheckHostAndOrigin(const HttpRequest& r, const std::vector<std::string>& names) {
  const std::string* host = r.Header("Host");
  if (!host) return r.version == "HTTP/1.0" ? kHostAllowed : kHostMissing;
  if (!IsThisComputer(HostPart(*host), names)) return kHostForeign;
  if (const std::string* origin = r.Header("Origin")) {
    std::string_view o = *origin;
    const size_t scheme = o.find("://");
    if (scheme == std::string_view::npos) return kHostForeign;  // "null" and other opaque origins
    o.remove_prefix(scheme + 3);
    o = o.substr(0, o.find('/'));
    if (!IsThisComputer(HostPart(o), names)) return kHostForeign;
  }
  return kHostAllowed;
}

// The key header alone decides whether this is an upgrade attempt. Once it is there, any other
// failed condition is a bad request, not a plain file request.
UpgradeCheck CheckUpgrade(const HttpRequest& r) {
  const std::string* key = r.Header("Sec-WebSocket-Key");
  if (!key) return kNoUpgrade;
  const std::string* upgrade = r.Header("Upgrade");
  const std::string* connection = r.Header("Connection");
  const std::string* version = r.Header("Sec-WebSocket-Version");
  if (!vk::EqualNoCase(r.method, "GET") || !hubws::IsValidKey(*key) || !upgrade ||
      !HeaderHasToken(*upgrade, "websocket") || !connection || !HeaderHasToken(*connection, "upgrade") || !version ||
      *version != "13")
    return kUpgradeBadRequest;
  return kUpgradeAccepted;
}

// Builds its own head because ResponseHead has no Connection header.
std::string ServiceUnavailableResponse() {
  std::string body = std::string("<h1>") + StatusText(503) + "</h1>\r\n";
  return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The key should have passed CheckUpgrade. No body follows the blank line; the next bytes on the
// stream are WebSocket frames.
std::string UpgradeResponse(std::string_view key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         hubws::AcceptKey(key) + "\r\n\r\n";
}

}  // namespace hub
