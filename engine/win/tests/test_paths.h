// Where a test program that loads the engine finds things: its own folder and the programs'
// folder above it (where VKGraph.dll lies), both with a trailing backslash.
#pragma once

#include <windows.h>

#include <string>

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
