// Where a test program that loads the engine finds things: its own folder and the programs'
// folder above it (where VKGraph.dll lies), both with a trailing backslash.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline std::string Folder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p = path;
  return p.substr(0, p.find_last_of('\\') + 1);
}

inline std::string Parent(const std::string& folder) {
  std::string f = folder.substr(0, folder.size() - 1);
  return f.substr(0, f.find_last_of('\\') + 1);
}

// The whole of a file; empty when it cannot be read.
inline std::vector<char> FileBytes(const std::string& path) {
  std::vector<char> bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
      bytes.clear();
  }
  CloseHandle(file);
  return bytes;
}

// Copies a file unless the target holds the same bytes already: a build tree used again keeps
// no stale copy, and a copy that is in use (loaded by a running test) and current is left alone.
inline bool CopyIfDifferent(const std::string& from, const std::string& to) {
  const std::vector<char> source = FileBytes(from);
  if (source.empty()) return false;
  if (FileBytes(to) == source) return true;
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}
