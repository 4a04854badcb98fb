// The Wine tests' copy of a folder into the test's own install or data folder, and its removal.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

// Copies a file over `to` unless `to` already holds a copy of it, of the same size and write time
// (CopyFileW keeps the time): the copy an earlier case left is not made again. Each copy costs tens
// of milliseconds under qemu-i386, and a shipped folder holds hundreds of files.
inline bool CopyFileIfChanged(const std::wstring& from, const std::wstring& to) {
  WIN32_FILE_ATTRIBUTE_DATA source{}, copy{};
  if (GetFileAttributesExW(from.c_str(), GetFileExInfoStandard, &source) &&
      GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &copy) && source.nFileSizeHigh == copy.nFileSizeHigh &&
      source.nFileSizeLow == copy.nFileSizeLow && CompareFileTime(&source.ftLastWriteTime, &copy.ftLastWriteTime) == 0)
    return true;
  return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// Copies a folder's files and its sub-folders, replacing files of the same name (but for copies
// made before and left unchanged).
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
      CopyFileIfChanged(from + L"\\" + n, to + L"\\" + n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

inline std::wstring CommonDataFolder(const wchar_t* name) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\" + name;
}

// Removes a file, or a folder with everything in it.
inline void RemoveTree(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring n = fd.cFileName;
      if (n != L"." && n != L"..") RemoveTree(path + L"\\" + n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}

// Each entry of a folder whose name `keep` refuses, removed (with everything in it).
template <typename Keep>
void RemoveEntriesBut(const std::wstring& folder, const Keep& keep) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> gone;
  do {
    const std::wstring n = fd.cFileName;
    if (n != L"." && n != L".." && !keep(n, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) gone.push_back(n);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  for (const std::wstring& n : gone) RemoveTree(folder + L"\\" + n);
}

// The folder `to` made the same as `from`: its files copied over (but for unchanged copies), and
// whatever `from` does not hold removed.
inline void MirrorTree(const std::wstring& from, const std::wstring& to) {
  RemoveEntriesBut(to, [&](const std::wstring& n, bool folder) {
    const DWORD a = GetFileAttributesW((from + L"\\" + n).c_str());
    if (a == INVALID_FILE_ATTRIBUTES || ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
    if (folder) MirrorTree(from + L"\\" + n, to + L"\\" + n);
    return true;
  });
  CopyTree(from, to);
}
