// VKMotion's command line: "/p:" with the TCP port, "/s:" with a name suffix, searched anywhere
// in the whole text.
#pragma once
#include "platform/core/cstring.h"

#include <cstdint>

struct HubCommandLine {
  uint16_t port = 11711;
  CString suffix;
};

HubCommandLine ParseHubCommandLine(const wchar_t* commandLine);
// "_vkmotion%s._tcp." with the suffix.
CString HubServiceType(const CString& suffix);
// "VKMotion", or "VKMotion (%s)" with a suffix.
CString HubWindowTitle(const CString& suffix);
