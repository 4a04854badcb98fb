/*
 * Encodes text for URLs and forms, and checks hosts, paths and share tokens before they are used
 * in a request. Both public encoders share PercentEncode and differ only in how a blank is
 * written. The checks compare against explicit ASCII ranges, so the user's locale has no influence
 * on what is accepted.
 */
#include "foundation/web_text.h"

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

CString PercentEncode(const CString& text, bool blankAsPlus) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string bytes = text.ToUtf8();
  CString out;
  for (unsigned char c : bytes) {
    if (IsUnreserved(c)) {
      out += static_cast<wchar_t>(c);
    } else if (c == ' ' && blankAsPlus) {
      out += L'+';
    } else {
      out += L'%';
      // High half first, then low: '&' is 0x26, so kHex[2] and kHex[6] give "%26". A character of
      // several UTF-8 bytes gives one such group per byte.
      out += static_cast<wchar_t>(kHex[c >> 4]);
      out += static_cast<wchar_t>(kHex[c & 15]);
    }
  }
  return out;
}

bool IsAsciiAlnum(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
}

bool IsHostName(std::wstring_view name) {
  if (name.empty() || name.size() > 253) return false;
  size_t labelStart = 0;
  // Runs one step past the end so that the last label is checked like those closed by a dot. For
  // "a.bc" the labels close at i = 1 and i = 4, with lengths 1 and 2. A trailing dot leaves a
  // label of length 0 and is refused.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && name[i] != L'.') {
      if (!IsAsciiAlnum(name[i]) && name[i] != L'-') return false;
      continue;
    }
    const size_t length = i - labelStart;
    if (length == 0 || length > 63) return false;
    if (name[labelStart] == L'-' || name[i - 1] == L'-') return false;
    labelStart = i + 1;
  }
  return true;
}

}  // namespace

CString UrlEncodeFormText(const CString& text) { return PercentEncode(text, true); }

CString PercentEncodeUrlPart(const CString& text) { return PercentEncode(text, false); }

bool ParseWebHost(std::wstring_view text, WebHost* host) {
  const size_t colon = text.find(L':');
  // Without a colon, substr takes the whole text and port stays 0.
  const std::wstring_view name = text.substr(0, colon);
  if (!IsHostName(name)) return false;
  int port = 0;
  if (colon != std::wstring_view::npos) {
    const std::wstring_view digits = text.substr(colon + 1);
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
    if (digits.empty() || digits.size() > 5) return false;
    for (wchar_t c : digits) {
      if (c < L'0' || c > L'9') return false;
      port = port * 10 + (c - L'0');
    }
    if (port < 1 || port > 65535) return false;
  }
  // Filled only after every check has passed, so a refused text leaves the caller's host as it
  // was.
  if (host) {
    host->name = CString(name);
    host->port = port;
  }
  return true;
}

bool IsWebPath(std::wstring_view path) {
  if (path.empty() || path[0] != L'/') return false;
  for (wchar_t c : path)
    if (c <= L' ' || c >= 0x7F || c == L'#') return false;
  return true;
}

bool IsShareToken(std::wstring_view token) {
  if (token.empty() || token.size() > static_cast<size_t>(kMaxShareTokenLength)) return false;
  for (wchar_t c : token)
    if (!IsAsciiAlnum(c) && c != L'_' && c != L'-') return false;
  return true;
}

CString TrimShareToken(const CString& reply) {
  CString token = reply;
  token.Trim(L" \t\r\n");
  return token;
}

CString BuildShareLink(const CString& host, const CString& token) {
  return L"https://" + host + L"/velkoralayouts2?t=" + PercentEncodeUrlPart(token);
}
