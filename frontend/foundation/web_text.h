// Texts of the web client and of layout sharing that must be exactly right: form encoding,
// host names of the services, paths, share tokens and share links. Portable.
//
//   UrlEncodeFormText(L"a b&c")          -> "a+b%26c"   (UTF-8 bytes, as a form field)
//   ParseWebHost(L"127.0.0.1:8443", &h)  -> h.name "127.0.0.1", h.port 8443
//   IsShareToken(L"Ab3_x-9")             -> true; anything outside [A-Za-z0-9_-] -> false
//   BuildShareLink(L"layouts.velkora.example", token)
//                                        -> "https://layouts.velkora.example/velkoralayouts2?t=..."
#pragma once
#include <string>
#include <string_view>

#include "common/utf.h"
#include "platform/core/cstring.h"

// A form field's name or value as sent: its UTF-8 bytes, letters, digits and "-._~" as they
// are, a blank as "+", every other byte as "%XX".
CString UrlEncodeFormText(const CString& text);

// A piece of a URL (a query value): as UrlEncodeFormText, but a blank is "%20".
CString PercentEncodeUrlPart(const CString& text);

// A host of a web service: a host name (letters, digits, '-' and '.', labels of 1 to 63
// characters, at most 253 in all) or a dotted address, optionally followed by ':' and a decimal
// port from 1 to 65535. No scheme, user, path or blank.
struct WebHost {
  CString name;
  int port = 0;  // 0: the default port of the scheme
};
bool ParseWebHost(std::wstring_view text, WebHost* host);

// A path of a request: begins with '/', printable ASCII without blanks or '#'.
bool IsWebPath(std::wstring_view path);

// A share token as the layout-sharing service sends it: 1 to 128 characters of
// [A-Za-z0-9_-]. Blanks and line ends around it are not part of it (see TrimShareToken).
inline constexpr int kMaxShareTokenLength = 128;
bool IsShareToken(std::wstring_view token);
CString TrimShareToken(const CString& reply);

// The share page of a token on the layout-sharing host (a valid host, a valid token).
CString BuildShareLink(const CString& host, const CString& token);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
using vk::IsValidUtf8;
