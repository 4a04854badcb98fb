/*
 * Looks up an executable image in the plug-in's resources, and runs an image given as bytes
 * through a temporary file, because CreateProcessA starts programs from a file.
 */
#include "embedded_program.h"

#include <string>

#include "plugin_call.h"

namespace zeb {

// exitCode is written only once the process has ended, so read it only when the result is 0.
DWORD RunProgramBytes(const void* bytes, DWORD size, DWORD* exitCode) {
  char folder[MAX_PATH], path[MAX_PATH];
  // Passing 0 makes GetTempFileNameA create the file, so each later way out has to delete it.
  if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "ZEB", 0, path)) return GetLastError();
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileA(path);
    return error;
  }
  DWORD written = 0;
  const bool whole = WriteFile(file, bytes, size, &written, nullptr) && written == size;
  DWORD error = whole ? 0 : (GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
  // The handle shares nothing; left open, it would make the start fail with a sharing violation.
  CloseHandle(file);
  if (whole) {
    std::string line = std::string("\"") + path + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A console program: without a console window of its own, which would stand over the
    // installer's window for as long as it runs.
    if (CreateProcessA(path, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &process)) {
      if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0)
        error = GetLastError() ? GetLastError() : static_cast<DWORD>(WAIT_TIMEOUT);
      else if (!GetExitCodeProcess(process.hProcess, exitCode))
        error = GetLastError();
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    } else {
      error = GetLastError();
    }
  }
  // Comes after the wait, since Windows refuses to delete a running program's file.
  DeleteFileA(path);
  return error;
}

// The bytes belong to the loaded module: don't free them or use them after it unloads.
const void* EmbeddedRestartProgram(DWORD* size) {
  HRSRC found = FindResourceA(PluginInstance(), "RSTCLS64", "EXE");
  HGLOBAL loaded = found ? LoadResource(PluginInstance(), found) : nullptr;
  *size = found ? SizeofResource(PluginInstance(), found) : 0;
  return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace zeb
