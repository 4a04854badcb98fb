#include "ballistics/win/program_folder.h"

#include <vector>

namespace trajex {

std::wstring ProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      const size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring BesideProgram(const wchar_t* fileName) { return ProgramFolder() + fileName; }

HMODULE LoadTrajexBesideProgram() {
  const std::wstring path = BesideProgram(L"Trajex.DLL");
  // With a full path and the altered search order, the library's own dependencies are also
  // looked for beside it before the current folder.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace trajex
