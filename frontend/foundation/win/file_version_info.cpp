/*
 * Reads the version strings of a program file, or of the running program, once at construction.
 * The path is set first, so it is known even when the file has no version resource; the strings
 * then stay empty.
 */
#include "foundation/win/file_version_info.h"

#include <windows.h>

#include <vector>

#include "foundation/date_parts.h"

namespace {

// Leaves out unchanged when the block has no such string.
bool Query(std::vector<BYTE>& block, const wchar_t* name, CString& out) {
  CString key = CString(L"\\StringFileInfo\\040904b0\\") + name;
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&value), &length) || !value) return false;
  // The length counts the ending zero when there is one.
  while (length > 0 && value[length - 1] == L'\0') --length;
  out = CString(value, static_cast<int>(length));
  return true;
}

}  // namespace

CFileVersionInfo::CFileVersionInfo(const wchar_t* file) {
  if (file && *file) {
    path = file;
  } else {
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    path = self;
  }
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return;
  // The block must outlive the queries, since the values found point into it.
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return;
  if (Query(block, L"ProductName", productName)) Query(block, L"ProductVersion", productVersion);
  Query(block, L"LegalCopyright", legalCopyright);
  Query(block, L"FileVersion", fileVersion);
  // Comes last because it is derived from the product version read above.
  packedVersion = PackProductVersion(productVersion);
}
