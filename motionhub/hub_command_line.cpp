// VKMotion's command line.
#include "hub_command_line.h"

#include <cwchar>

// Each switch is looked up by its first occurrence, so their order does not matter; a null line or
// an absent switch leaves that field's default.
HubCommandLine ParseHubCommandLine(const wchar_t* commandLine) {
  HubCommandLine c;
  if (!commandLine) return c;
  if (const wchar_t* p = std::wcsstr(commandLine, L"/p:")) {
    p += 3;
    if (*p >= L'0' && *p <= L'9') {
      unsigned long v = 0;
      while (*p >= L'0' && *p <= L'9' && v <= 65535) v = v * 10 + static_cast<unsigned long>(*p++ - L'0');
      // Port 0 or past 65535 is no port: the default stays.
      if (v >= 1 && v <= 65535) c.port = static_cast<uint16_t>(v);
    }
  }
  if (const wchar_t* s = std::wcsstr(commandLine, L"/s:")) {
    s += 3;
    // The suffix runs to the first space or the end; quotes get no special treatment.
    const wchar_t* end = s;
    while (*end && *end != L' ') ++end;
    c.suffix = CString(s, static_cast<int>(end - s));
  }
  return c;
}

CString HubServiceType(const CString& suffix) { return L"_vkmotion" + suffix + L"._tcp."; }

CString HubWindowTitle(const CString& suffix) {
  if (suffix.IsEmpty()) return L"VKMotion";
  return L"VKMotion (" + suffix + L")";
}
