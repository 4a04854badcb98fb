// CFileVersionInfo: the version strings of a program file's version resource (US English,
// Unicode: "\StringFileInfo\040904b0\..."), shown in the about box, reports and logs.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

class CFileVersionInfo {
 public:
  // The running program when no path is given.
  explicit CFileVersionInfo(const wchar_t* path = nullptr);

  CString productName;
  CString productVersion;
  std::uint32_t packedVersion = 0;  // product version one byte per part, the first on top
  CString fileVersion;
  CString legalCopyright;
  CString path;
};
