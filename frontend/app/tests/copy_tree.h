// The Wine tests' copy of a folder into the test's own install or data folder.
#pragma once
#include <windows.h>

#include <string>

// Copies a folder's files and its sub-folders, replacing files of the same name.
inline void CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((from + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CopyTree(from + L"\\" + n, to + L"\\" + n);
    else
      CopyFileW((from + L"\\" + n).c_str(), (to + L"\\" + n).c_str(), FALSE);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}
